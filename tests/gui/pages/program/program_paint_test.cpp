// Painting of blocks and arrows into an image: bodies and their fills, pins, markers, keys,
// comments, arrow heads and the colours a running debugger gives, and the pen an arrow keeps
// after it was painted.
#include "items_fixture.h"

#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"

#include <QPainterPath>

#include <cstdlib>
#include <vector>

using items_test::items_fixture;

namespace {

// The scene window every test paints: blocks stand at (1000, 1000).
const QRectF window_rect(800, 800, 600, 500);

class program_paint_test : public items_fixture {
protected:
    // Paints the window and keeps the image. The items keep device caches: like the scene's
    // update timer, the test invalidates them after changing what they show. An arrow takes the
    // pen and path it paints with into its geometry, and a comment its opacity, at a paint that
    // then asks for the next one: the second paint is what the screen shows.
    void paint()
    {
        for (int round = 0; round < 2; ++round) {
            for (QGraphicsItem* item : scene->items())
                item->update();
            image_ = render(window_rect);
        }
    }

    QColor at(double x, double y) const
    {
        return image_.pixelColor(static_cast<int>(x - window_rect.x()), static_cast<int>(y - window_rect.y()));
    }

    // Whether some pixel of the scene rectangle r is within tolerance of c.
    bool shows(const QRectF& r, const QColor& c, int tolerance = 24) const
    {
        for (int y = static_cast<int>(r.top()); y < static_cast<int>(r.bottom()); ++y)
            for (int x = static_cast<int>(r.left()); x < static_cast<int>(r.right()); ++x) {
                const QColor p = at(x, y);
                if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance
                    && std::abs(p.blue() - c.blue()) <= tolerance)
                    return true;
            }
        return false;
    }

    bool inked(const QRectF& r) const
    {
        for (int y = static_cast<int>(r.top()); y < static_cast<int>(r.bottom()); ++y)
            for (int x = static_cast<int>(r.left()); x < static_cast<int>(r.right()); ++x)
                if (at(x, y).lightness() < 140)
                    return true;
        return false;
    }

    QImage image_;
};

const QColor white(Qt::white);
const QColor light_yellow = QColor(Qt::yellow).lighter(160);

} // namespace

TEST_F(program_paint_test, bodies_are_filled_by_their_state)
{
    program_block* b = add(OP_ADD, "adder");
    const QPointF inside(1040, 1060);

    paint();
    EXPECT_EQ(at(inside.x(), inside.y()), white);
    // The outline, the input line and the output line.
    EXPECT_TRUE(inked(QRectF(999, 1050, 3, 3)));
    EXPECT_TRUE(inked(QRectF(975, 1039, 3, 3)));
    EXPECT_TRUE(inked(QRectF(1100, 1039, 3, 3)));

    b->is_public = true;
    paint();
    EXPECT_EQ(at(inside.x(), inside.y()), QColor(Qt::green));

    b->setSelected(true);
    paint();
    EXPECT_EQ(at(997, 1060), QColor(150, 210, 255));
    b->setSelected(false);

    // Stopped here by the debugger: light yellow, and the halt arrow left of the marker.
    shown().set_caption("Main");
    root->debug.stop_point = break_point(break_point::at_block, 1, 0, "", "adder");
    paint();
    EXPECT_EQ(at(inside.x(), inside.y()), light_yellow);
    // The arrow reaches past the item's bounds, which cut it 60 units left of the body.
    EXPECT_EQ(at(950, 1000), light_yellow);
    root->debug.stop_point.snum = 0;
    paint();
    EXPECT_EQ(at(inside.x(), inside.y()), QColor(Qt::green));
    EXPECT_EQ(at(950, 1000), white);
}

TEST_F(program_paint_test, a_channel_that_takes_hand_values_is_shown_as_watched)
{
    auto& out = dynamic_cast<analog_output&>(*root->chans.find_channel(cnumber::parse("AO1.1")));
    out.enabled = true;
    out.is_hand = true;
    program_block* b = add(OP_NONE, "AO1.1");
    paint();
    EXPECT_EQ(at(1040, 1060), white);
    start_debugging();
    paint();
    EXPECT_EQ(at(1040, 1060), QColor(205, 240, 238));
    // A channel without the hand flag is not.
    out.is_hand = false;
    paint();
    EXPECT_EQ(at(1040, 1060), white);
    (void)b;
}

TEST_F(program_paint_test, markers_left_of_the_body)
{
    program_block* b = add(OP_ADD, "adder");
    const QPointF marker(980, 1000);
    paint();
    EXPECT_EQ(at(marker.x() - 3, marker.y() + 3), white);

    b->has_point = true;
    paint();
    EXPECT_EQ(at(marker.x() - 3, marker.y() + 3), QColor(Qt::red));
    EXPECT_EQ(at(marker.x(), marker.y()), QColor(Qt::red));
    // A condition puts a white cross over it.
    dbg_condition c;
    c.left = "AI1.1";
    c.right = "1";
    b->bpoint.add_condition(c);
    paint();
    EXPECT_EQ(at(marker.x() - 3, marker.y() + 3), QColor(Qt::red));
    EXPECT_TRUE(shows(QRectF(marker.x() - 1, marker.y() + 2, 3, 2), white, 10));

    // While debugging a block without a break point gets the grey debug marker.
    b->has_point = false;
    start_debugging();
    paint();
    EXPECT_EQ(at(marker.x() - 3, marker.y() + 3), QColor(Qt::lightGray));

    // A flow node never shows the red marker.
    root->debug.run_state = debug_data::not_running;
    program_block* node = add(OP_NONE, "node", QPointF(1200, 1000));
    node->set_diagram_type(block_diagram_type(2));
    node->has_point = true;
    paint();
    EXPECT_EQ(at(1180 - 3, 1000 + 3), white);

    // The block of the last go-to gets the yellow pointer.
    scene->selected_symbol = "adder";
    paint();
    EXPECT_EQ(at(950, 1020), QColor(Qt::yellow));
}

TEST_F(program_paint_test, inverted_inputs_and_labels)
{
    program_block* b = add(OP_ADD, "adder");
    paint();
    EXPECT_FALSE(inked(QRectF(996, 1035, 3, 3)));
    b->inputs[0].inv = true;
    paint();
    EXPECT_TRUE(inked(QRectF(996, 1035, 3, 3)));

    // The label ends 5 units before the body; a label running into a neighbour's area is cut.
    b->inputs[0].text = "level";
    paint();
    EXPECT_TRUE(inked(QRectF(975, 1020, 20, 20)));
    EXPECT_FALSE(inked(QRectF(996, 1022, 2, 14)));
}

// The leftmost column of the scene rectangle r with ink in it; r.right() when none.
int leftmost_ink(const QImage& image, const QRectF& window, const QRectF& r)
{
    for (int x = static_cast<int>(r.left()); x < static_cast<int>(r.right()); ++x)
        for (int y = static_cast<int>(r.top()); y < static_cast<int>(r.bottom()); ++y)
            if (image.pixelColor(static_cast<int>(x - window.x()), static_cast<int>(y - window.y())).lightness() < 140)
                return x;
    return static_cast<int>(r.right());
}

TEST_F(program_paint_test, labels_are_cut_before_a_neighbour_and_names_are_bold)
{
    program_block* b = add(OP_ADD, "adder");
    b->inputs[0].text = "pressure_after_the_pump";
    const QRectF band(801, 1018, 195, 18);
    paint();
    const int alone = leftmost_ink(image_, window_rect, band);
    EXPECT_LT(alone, 860);

    // A block whose area (80 beyond its body) reaches x = 860: the label now starts after it.
    add(OP_ADD, "left", QPointF(700, 1000));
    paint();
    const int cut = leftmost_ink(image_, window_rect, band);
    EXPECT_GE(cut, 860);
    EXPECT_LT(cut, 990);
    // A comment is no neighbour.
    scene->clear();
    b = add(OP_ADD, "adder");
    b->inputs[0].text = "pressure_after_the_pump";
    add(OP_EXCEPTION_RUN, "Comment1", QPointF(600, 1000));
    paint();
    EXPECT_EQ(leftmost_ink(image_, window_rect, band), alone);

    // A public name of the program is written bold, in dark green.
    root->prog.register_name("level", "", false);
    b->inputs[0].text = "level";
    paint();
    EXPECT_TRUE(shows(QRectF(940, 1018, 55, 20), QColor(Qt::darkGreen), 40));
    b->inputs[0].text = "other";
    paint();
    EXPECT_FALSE(shows(QRectF(940, 1018, 55, 20), QColor(Qt::darkGreen), 40));
}

TEST_F(program_paint_test, the_caption_of_the_input_under_the_mouse)
{
    program_block* b = add(OP_ADD, "adder");
    const QColor hint(240, 240, 240);
    // Right of the name, inside the hint's frame.
    const QRectF place(1060, 991, 20, 8);
    paint();
    EXPECT_FALSE(shows(place, hint, 2));
    b->hover_input = 0;
    b->hover_kind = program_block::region_label;
    paint();
    EXPECT_TRUE(shows(place, hint, 2));
    // The label under the mouse is highlighted too.
    EXPECT_TRUE(shows(QRectF(962, 1022, 26, 16), QColor(222, 232, 255), 2));
    // While a link is drawn the labels are not highlighted.
    program_arrow rubber(b, QPointF(), QPointF(), 0);
    scene->new_arrow = &rubber;
    paint();
    EXPECT_FALSE(shows(QRectF(962, 1022, 26, 16), QColor(222, 232, 255), 2));
    scene->new_arrow = nullptr;
}

TEST(program_paint, heads_at_the_four_exact_angles)
{
    struct head_case {
        const char* what;
        QPointF p;
        // A point inside the head's triangle, relative to q.
        QPointF inside;
        bool drawn;
    };
    const head_case cases[] = {
        {"rightwards", QPointF(-50, 0), QPointF(-7, 2), true},
        {"leftwards", QPointF(50, 0), QPointF(7, -2), true},
        {"downwards", QPointF(0, -50), QPointF(2, -7), true},
        {"upwards", QPointF(0, 50), QPointF(-2, 7), true},
        {"slanted", QPointF(-50, -1), QPointF(-7, 2), false},
        {"nowhere", QPointF(0, 0), QPointF(-7, 2), false},
    };
    for (const head_case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setBrush(Qt::black);
        const QPointF q(50, 50);
        program_arrow::draw_head(&painter, q + c.p, q);
        painter.end();
        const QPointF at = q + c.inside;
        EXPECT_EQ(image.pixelColor(at.toPoint()) == QColor(Qt::black), c.drawn);
    }
}

TEST_F(program_paint_test, the_preview_is_the_body_and_the_pin_lines)
{
    program_block* b = add(OP_TBL_SEL, "sel");
    b->is_public = true;
    b->has_point = true;
    QImage image(300, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(100, 100);
    b->paint_preview(&painter);
    painter.end();
    // Outline (one unit above the body), white inside, no key or number, the pin lines.
    EXPECT_EQ(image.pixelColor(100, 99), QColor(Qt::black));
    for (int y = 102; y < 178; ++y)
        for (int x = 102; x < 178; ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << " " << y;
    EXPECT_EQ(image.pixelColor(70, 140), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(70, 180), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(210, 140), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(80, 100).alpha(), 0) << "no marker";
}

TEST_F(program_paint_test, keys_are_written_in_parts_with_dots_for_debug_values)
{
    program_block* b = add(OP_TBL_SEL, "sel");
    const QRectF first(1005, 1012, 30, 14);
    const QRectF second(1005, 1032, 30, 14);
    const QColor blue(Qt::darkBlue);
    paint();
    EXPECT_TRUE(shows(first, blue, 40));
    EXPECT_TRUE(shows(second, blue, 40));

    // Debugging with debug values shown and fewer than two inputs: only the first part, with
    // dots.
    b->inputs.resize(1);
    shown().scheme_settings.show_dbg_values = true;
    start_debugging();
    paint();
    EXPECT_TRUE(shows(first, blue, 40));
    EXPECT_TRUE(shows(QRectF(1040, 1012, 30, 14), blue, 40)) << "the dots";
    EXPECT_FALSE(shows(second, blue, 40));

    // A comment draws no key but its comment lines, opaque on its half transparent colour.
    program_block* c = add(OP_EXCEPTION_RUN, "Comment1", QPointF(1100, 1150));
    c->color = 0x07E0;
    c->comment = "WWWWWW";
    paint();
    const QColor body = at(1280, 1220);
    EXPECT_NEAR(body.red(), 127, 3);
    EXPECT_EQ(body.green(), 255);
    EXPECT_NEAR(body.blue(), 127, 3);
    EXPECT_EQ(c->opacity(), 0.5);
    // The comment line, opaque while painted into the item's cache, which the scene then lays
    // over the background at the item's opacity.
    EXPECT_TRUE(inked(QRectF(1110, 1150, 80, 30)));
    c->setSelected(true);
    paint();
    EXPECT_EQ(at(1298, 1228), QColor(255, 255, 128)) << "the yellow handle, half transparent";
}

TEST_F(program_paint_test, order_numbers_and_the_debug_value)
{
    program_block* b = add(OP_ADD, "adder");
    program_block* ref = add(OP_NONE, "REG2", QPointF(1200, 1000));
    b->order = 6;
    ref->order = 2;
    const QRectF number(1050, 1060, 29, 19);
    const QRectF ref_number(1250, 1060, 29, 19);
    paint();
    EXPECT_TRUE(shows(number, QColor(Qt::darkBlue), 40));
    EXPECT_FALSE(shows(ref_number, QColor(Qt::darkBlue), 40));
    shown().scheme_settings.has_order = false;
    paint();
    EXPECT_FALSE(shows(number, QColor(Qt::darkBlue), 40));

    // The value read while debugging, when the settings show values.
    const QRectF value(1005, 1026, 40, 14);
    b->debug_watch.is_readed = true;
    b->debug_watch.status = 0;
    b->debug_watch.value = 12.5f;
    start_debugging();
    paint();
    EXPECT_FALSE(inked(value));
    shown().scheme_settings.show_dbg_values = true;
    paint();
    EXPECT_TRUE(inked(value));
}

TEST_F(program_paint_test, tall_code_nodes_show_their_fold_control)
{
    program_block* node = add(OP_NONE, "n", QPointF(1000, 1000));
    node->set_diagram_type(block_diagram_type(2));
    node->code.at(0).set_text("a = 1", false, false);
    const QColor icon(0x3c, 0x7a, 0x2a);
    const QRectF corner(node->width() + 1000 - 20, 1000, 20, 20);
    paint();
    EXPECT_FALSE(shows(corner, icon, 30));
    node->code.at(0).set_text("a = 1\nb = 2\nc = 3", false, false);
    paint();
    EXPECT_TRUE(shows(corner, icon, 30));
}

TEST_F(program_paint_test, flow_nodes_by_shape)
{
    program_block* start = add(OP_NONE, "s", QPointF(1000, 900));
    start->set_diagram_type(block_diagram_type(1));
    program_block* cond = add(OP_NONE, "c", QPointF(1000, 1000));
    cond->set_diagram_type(block_diagram_type(4));
    paint();
    // A rhombus: the centre is filled, the corners of its box are not.
    EXPECT_EQ(at(1160, 1080), white);
    EXPECT_FALSE(inked(QRectF(1003, 1003, 10, 10)));
    EXPECT_TRUE(inked(QRectF(1000, 1078, 3, 4)));
    // The node right after the start is greyed.
    cond->inputs[0].text = "_init";
    paint();
    EXPECT_EQ(at(1160, 1080), QColor(Qt::lightGray));
}

TEST_F(program_paint_test, arrow_heads_only_along_an_axis)
{
    program_block* a = add(OP_NOT, "a", QPointF(1000, 1000));
    program_block* b = add(OP_NOT, "b", QPointF(1200, 1000));
    program_block* c = add(OP_NOT, "c", QPointF(1200, 1100));
    link(a, b, 0);
    program_arrow* slanted = link(a, c, 0);
    paint();
    // a's output ends at (1120, 1040), b's input at (1160, 1040): the head points right.
    EXPECT_TRUE(inked(QRectF(1152, 1042, 2, 2)));
    EXPECT_TRUE(inked(QRectF(1152, 1036, 2, 2)));
    // Into c the segment is slanted: no head.
    EXPECT_FALSE(inked(QRectF(1152, 1146, 2, 2)));

    // A route whose last two points coincide has no head either.
    QPainterPath route;
    route.moveTo(1120, 1040);
    route.lineTo(1120, 1140);
    route.lineTo(1160, 1140);
    slanted->set_path(route);
    paint();
    EXPECT_TRUE(inked(QRectF(1152, 1142, 2, 2)));
    // A path drops a line to where it stands: the last point is moved onto the one before.
    route.lineTo(1161, 1140);
    route.setElementPositionAt(route.elementCount() - 1, 1160, 1140);
    slanted->set_path(route);
    paint();
    EXPECT_FALSE(inked(QRectF(1152, 1142, 2, 2)));
    // Routed paths are drawn without antialiasing and their junctions as dots.
    slanted->junctions = {static_cast<int>(28 * 501 + 29)};
    paint();
    EXPECT_EQ(scene->grid.point_of(slanted->junctions[0]), QPointF(1160, 1120));
    EXPECT_EQ(at(1160, 1120), QColor(Qt::black));
    EXPECT_EQ(at(1162, 1120), QColor(Qt::black));
}

TEST_F(program_paint_test, arrows_take_the_colours_of_the_debug_values)
{
    struct value_case {
        const char* what;
        float value;
        std::int32_t status;
        QColor colour;
    };
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    const std::vector<value_case> cases = {
        {"one", 1.000004f, 0, red},
        {"zero", 0.0f, 0, blue},
        {"half", 0.5f, 0, QColor(Qt::black)},
        {"one, invalid", 1.0f, 0x8000, QColor(Qt::black)},
        {"one, not read", 1.0f, -1, QColor(Qt::black)},
        // A status whose text is "norm" is good whatever its bits.
        {"zero, no channel, status 1", 0.0f, 0x0001, blue},
    };
    program_block* a = add(OP_NOT, "a", QPointF(1000, 1000));
    program_block* b = add(OP_NOT, "b", QPointF(1200, 1000));
    program_arrow* arrow = link(a, b, 0);
    shown().scheme_settings.show_dbg_values = true;
    start_debugging();
    for (const value_case& c : cases) {
        SCOPED_TRACE(c.what);
        a->debug_watch.value = c.value;
        a->debug_watch.status = c.status;
        paint();
        EXPECT_EQ(arrow->pen().color(), c.colour);
        EXPECT_EQ(arrow->pen().widthF(), 3.0);
        EXPECT_EQ(at(1140, 1040), c.colour);
        EXPECT_EQ(at(1140, 1039), c.colour) << "3 wide";
        EXPECT_EQ(at(1140, 1037), white);
    }
    a->debug_watch.value = 1.0f;
    a->debug_watch.status = 0;
    shown().scheme_settings.trace_1_color = 0x07E0;
    paint();
    EXPECT_EQ(arrow->pen().color(), QColor(0, 255, 0));
    shown().scheme_settings.show_dbg_values = false;
    paint();
    EXPECT_EQ(arrow->pen().color(), QColor(Qt::black));
    EXPECT_EQ(arrow->pen().widthF(), 3.0);
    root->debug.run_state = debug_data::not_running;
    paint();
    EXPECT_EQ(arrow->pen().color(), QColor(Qt::black));
    EXPECT_EQ(arrow->pen().widthF(), 1.0);
}

// The pen an arrow keeps after its paint, by the shape of its source, its output, the mouse,
// the selection and the debugger.
TEST_F(program_paint_test, the_pen_of_each_kind_of_arrow)
{
    struct pen_case {
        const char* what;
        std::uint32_t source_shape;
        std::uint32_t target_type;
        int input, output;
        bool hovered, selected, debugging;
        QColor colour;
        double width;
        Qt::PenStyle style;
    };
    const QColor grey(Qt::lightGray);
    const QColor black(Qt::black);
    const QColor jump(198, 206, 230);
    const std::vector<pen_case> cases = {
        {"plain", 0, OP_ADD, 0, 0, false, false, false, black, 1.0, Qt::SolidLine},
        {"hovered", 0, OP_ADD, 0, 0, true, false, false, grey, 1.0, Qt::SolidLine},
        {"selected", 0, OP_ADD, 0, 0, false, true, false, black, 1.0, Qt::SolidLine},
        {"debugged", 0, OP_ADD, 0, 0, false, false, true, black, 3.0, Qt::SolidLine},
        {"debugged and hovered", 0, OP_ADD, 0, 0, true, false, true, grey, 3.0, Qt::SolidLine},
        {"from rect_any", 2, OP_ADD, 0, 0, false, false, false, black, 3.0, Qt::SolidLine},
        {"from rect_any, hovered", 2, OP_ADD, 0, 0, true, false, false, grey, 3.0, Qt::SolidLine},
        {"from DYNGOTO", 3, OP_ADD, 0, 0, true, false, false, QColor(Qt::darkYellow), 12.0, Qt::DotLine},
        {"from ROMB_DYNIFGOTO", 5, OP_ADD, 0, 1, false, true, true, QColor(Qt::darkYellow), 12.0, Qt::DotLine},
        {"ROMB_IF output 0", 4, OP_ADD, 0, 0, true, false, false, QColor(Qt::blue), 1.0, Qt::SolidLine},
        {"ROMB_IF output 1", 4, OP_ADD, 0, 1, false, false, false, black, 3.0, Qt::SolidLine},
        {"ROMB_IF output 1, hovered", 4, OP_ADD, 0, 1, true, false, false, grey, 3.0, Qt::SolidLine},
        {"from init", 1, OP_ADD, 0, 0, false, false, false, black, 1.0, Qt::SolidLine},
        {"from ROMB_TIMEOUT", 6, OP_ADD, 0, 0, false, false, false, black, 1.0, Qt::SolidLine},
        {"into GOTO", 0, OP_GOTO, 0, 0, true, false, false, jump, 10.0, Qt::DashDotLine},
        {"into DYN_GOTO", 0, OP_DYN_GOTO, 0, 0, false, false, false, jump, 10.0, Qt::DashDotLine},
        {"into IF_GOTO's condition", 0, OP_IF_GOTO, 0, 0, false, false, false, black, 1.0, Qt::SolidLine},
        {"into IF_GOTO's label", 0, OP_IF_GOTO, 1, 0, false, false, true, jump, 10.0, Qt::DashDotLine},
        {"into DYN_IF_GOTO's label", 0, OP_DYN_IF_GOTO, 2, 0, false, false, false, jump, 10.0, Qt::DashDotLine},
        {"from a node into GOTO", 2, OP_GOTO, 0, 0, false, false, false, black, 3.0, Qt::SolidLine},
    };
    for (const pen_case& c : cases) {
        SCOPED_TRACE(c.what);
        scene->clear();
        root->debug.run_state = c.debugging ? debug_data::running : debug_data::not_running;
        program_block* from = add(OP_NOT, "from", QPointF(1000, 1000));
        if (c.source_shape)
            from->set_diagram_type(block_diagram_type(c.source_shape));
        program_block* to = add(c.target_type, "to", QPointF(1200, 1000));
        while (to->inputs.size() < 3)
            to->inputs.push_back(block_pin());
        program_arrow* arrow = link(from, to, c.input, c.output);
        arrow->hovered = c.hovered;
        if (c.selected)
            from->setSelected(true);
        paint();
        EXPECT_EQ(arrow->pen().color(), c.colour);
        EXPECT_EQ(arrow->pen().widthF(), c.width);
        EXPECT_EQ(arrow->pen().style(), c.style);
        // The selection is shown by a halo along the path, never by a frame.
        if (c.selected && c.source_shape == 0) {
            EXPECT_TRUE(shows(QRectF(1138, 1037, 4, 2), QColor(150, 210, 255), 20));
        }
    }
}

TEST_F(program_paint_test, a_jump_is_a_curve_over_its_source_but_hit_along_the_link)
{
    program_block* from = add(OP_NOT, "from", QPointF(1000, 1000));
    program_block* to = add(OP_GOTO, "to", QPointF(1200, 1000));
    program_arrow* arrow = link(from, to, 0);
    const QPainterPath straight = arrow->path();
    paint();
    // The curve leaves the top edge 20 units right of the corner and bends upwards.
    EXPECT_TRUE(shows(QRectF(1015, 990, 10, 8), QColor(198, 206, 230), 10));
    EXPECT_NE(arrow->path(), straight);
    EXPECT_EQ(arrow->base_path(), straight);
    const QPainterPath hit = arrow->shape();
    EXPECT_TRUE(hit.contains(QPointF(1140, 1045)));
    EXPECT_TRUE(hit.contains(QPointF(1140, 1031)));
    EXPECT_FALSE(hit.contains(QPointF(1020, 960)));
    // No head.
    EXPECT_FALSE(inked(QRectF(1152, 1042, 2, 2)));
}

TEST_F(program_paint_test, routes_replace_the_straight_link_and_go_again)
{
    program_block* a = add(OP_NOT, "a", QPointF(1000, 1000));
    program_block* b = add(OP_NOT, "b", QPointF(1200, 1100));
    program_arrow* arrow = link(a, b, 0);
    EXPECT_EQ(arrow->is_link, 1);
    EXPECT_EQ(arrow->route_first, -1);
    EXPECT_EQ(arrow->route_last, -1);
    EXPECT_TRUE(arrow->route_path.isEmpty());
    EXPECT_EQ(arrow->flags(), QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemSendsGeometryChanges);
    QPainterPath straight;
    straight.moveTo(1120, 1040);
    straight.lineTo(1160, 1140);
    EXPECT_EQ(arrow->path(), straight);
    EXPECT_EQ(arrow->base_path(), straight);

    QPainterPath route;
    route.moveTo(1120, 1040);
    route.lineTo(1120, 1140);
    route.lineTo(1160, 1140);
    arrow->junctions = {7};
    arrow->set_path(route);
    EXPECT_TRUE(arrow->junctions.empty());
    EXPECT_EQ(arrow->route_path, route);
    EXPECT_EQ(arrow->path(), route);
    EXPECT_EQ(arrow->base_path(), route);
    EXPECT_TRUE(arrow->shape().contains(QPointF(1129, 1090)));
    EXPECT_FALSE(arrow->shape().contains(QPointF(1140, 1090)));
    arrow->set_path(QPainterPath());
    EXPECT_EQ(arrow->base_path(), straight);
    EXPECT_TRUE(arrow->shape().contains(QPointF(1140, 1090)));

    // The rubber band: both ends on one block, no input, drawn as the scene sets its path.
    program_arrow rubber(a, QPointF(1120, 1040), QPointF(1300, 1300), 0);
    EXPECT_EQ(rubber.source, a);
    EXPECT_EQ(rubber.target, a);
    EXPECT_EQ(rubber.input, -1);
    EXPECT_EQ(rubber.is_link, 0);
    EXPECT_EQ(rubber.start, QPointF(1120, 1040));
    EXPECT_EQ(rubber.end, QPointF(1300, 1300));
    EXPECT_EQ(rubber.flags(), QGraphicsItem::GraphicsItemFlags());
    EXPECT_TRUE(rubber.path().isEmpty());
}
