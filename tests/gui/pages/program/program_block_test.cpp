// The block item: construction, copies, shapes and their geometry, pin texts and arguments,
// and its tool tip, on a scene of a page that shows a subprogram.
#include "items_fixture.h"

#include "gui/framework/block_description.h"
#include "zelta7/debugger/break_point.h"
#include "zelta7/program/block.h"

#include <QGraphicsView>
#include <QScrollBar>
#include <QTextDocument>

#include <optional>
#include <vector>

using items_test::items_fixture;

namespace {

// The items fixture unchanged: blocks go onto the bare scene of the page showing the second
// subprogram.
class program_block_test : public items_fixture {};

QString tip(const std::string& plain)
{
    // Tool tips are compared as Qt turns plain text into HTML, so expected tips are written as
    // plain text with newlines.
    return Qt::convertFromPlainText(QString::fromStdString(plain));
}

std::string description(std::uint32_t type)
{
    // The type's description as plain lines, the part that ends every tool tip of a schema block.
    return block_html_description(block_type(type), "\n", -1).text;
}

} // namespace

TEST_F(program_block_test, a_new_block_takes_its_types_inputs_and_one_output)
{
    // OP_MEMORY takes three arguments; each becomes an input pin "0", not inverted, fed from
    // output 0.
    program_block* m = add(OP_MEMORY, "m1");
    ASSERT_EQ(m->inputs.size(), 3u);
    ASSERT_EQ(m->outputs.size(), 1u);
    for (const block_pin& p : m->inputs) {
        EXPECT_EQ(p.text, "0");
        EXPECT_FALSE(p.inv);
        EXPECT_EQ(p.source_output, 0u);
    }
    EXPECT_EQ(m->outputs[0].text, "0");
    EXPECT_EQ(m->stored_width, 80);
    EXPECT_EQ(m->stored_height, 80);
    EXPECT_EQ(m->width(), 80);
    // The stored size is 80 by 80, but the height is 40 × (3 inputs + 1) = 160; the AND block
    // below with 5 inputs gives 40 × 6 = 240.
    EXPECT_EQ(m->height(), 160);
    // The tip reads name = TYPE(arguments), the pin texts joined by ";".
    EXPECT_EQ(m->toolTip(), tip("m1 = MEMORY(0;0;0)\n\n" + description(OP_MEMORY)));
    EXPECT_EQ(m->dtype.value(), 0u);
    EXPECT_EQ(m->color, 0xFFFF);
    EXPECT_TRUE(m->is_small);
    EXPECT_FALSE(m->is_public || m->has_point || m->is_new || m->route_pending);
    EXPECT_EQ(m->resize_state, -1);
    EXPECT_EQ(m->hover_kind, -1);
    EXPECT_EQ(m->hover_input, -1);
    EXPECT_EQ(m->hover_output, -1);
    EXPECT_EQ(m->code.size(), 2u);
    // The code entry's parent is this block's own code list; the copy test checks the same for
    // copies and assigned targets.
    EXPECT_EQ(m->code.at(0).parent(), &m->code);
    EXPECT_FALSE(m->debug_watch.is_readed);
    EXPECT_TRUE(m->acceptHoverEvents());
    EXPECT_EQ(m->cacheMode(), QGraphicsItem::DeviceCoordinateCache);
    const auto flags = QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsFocusable
        | QGraphicsItem::ItemSendsGeometryChanges | QGraphicsItem::ItemSendsScenePositionChanges;
    EXPECT_EQ(m->flags(), flags);

    // The wide block types and the comment box.
    EXPECT_EQ(add(OP_EXCEPTION_STOP, "s")->stored_width, 200);
    // OP_EXCEPTION_RUN makes a comment box: no pins, 200 by 80, no tool tip, and bounds that are
    // the body alone.
    program_block* c = add(OP_EXCEPTION_RUN, "Comment1");
    EXPECT_TRUE(c->is_comment());
    EXPECT_TRUE(c->inputs.empty());
    EXPECT_TRUE(c->outputs.empty());
    EXPECT_EQ(QSizeF(c->width(), c->height()), QSizeF(200, 80));
    EXPECT_EQ(c->toolTip(), QString());
    EXPECT_EQ(c->boundingRect(), QRectF(0, 0, 200, 80));
    // A type without arguments has only its output.
    program_block* none = add(OP_SYS_ERROR, "e");
    EXPECT_TRUE(none->inputs.empty());
    EXPECT_EQ(none->outputs.size(), 1u);
}

// A new item is placed twice its first size (from a stored size of 0) beyond the scroll bars of
// the scene's first view, or beyond 0 without a view.
TEST_F(program_block_test, a_new_block_is_placed_by_the_first_views_scroll_bars)
{
    program_block alone(scene, block_type(OP_ADD), "b1");
    // 0 wide: labels 50 + 10 left, the name's 40 right; 80 high for one input, and 20 above.
    EXPECT_EQ(alone.pos(), QPointF(2 * 110, 2 * 100));
    // An item on no scene is placed the same, at (220, 200).
    program_block without_scene(nullptr, block_type(OP_ADD), "b1");
    EXPECT_EQ(without_scene.pos(), QPointF(220, 200));

    QGraphicsView view(scene);
    view.resize(400, 300);
    view.show();
    // The view's scroll values of 700 and 900 shift the placement by as much: (920, 1100).
    view.horizontalScrollBar()->setValue(700);
    view.verticalScrollBar()->setValue(900);
    program_block placed(scene, block_type(OP_ADD), "b1");
    EXPECT_EQ(placed.pos(), QPointF(700 + 220, 900 + 200));
    // A comment box goes at the horizontal scroll value itself and 2 × 40 below the vertical one.
    program_block comment(scene, block_type(OP_EXCEPTION_RUN), "Comment1");
    EXPECT_EQ(comment.pos(), QPointF(700, 900 + 2 * 40));
}

// Expected geometry of one diagram shape: its size, where input 0 ends and meets the body, and for
// outputs 0 to 2 where each meets the body and where it ends.
struct shape_case {
    const char* what;
    std::uint32_t shape;
    double width, height;
    QPointF input_end, input_point;
    // Outputs 0, 1 and 2: point, then end.
    QPointF out[3][2];
    std::size_t inputs, outputs;
};

TEST_F(program_block_test, sizes_and_pin_points_of_every_shape)
{
    // The origin, expected for output 2 of the two shapes with only two outputs.
    const QPointF o;
    const std::vector<shape_case> cases = {
        {"init", 1, 160, 40, {80, -40}, {80, 0}, {{{80, 40}, {80, 80}}, {{120, 40}, {120, 80}}, {{160, 40}, {160, 80}}}, 0, 1},
        {"rect_any", 2, 160, 80, {80, -40}, {80, 0}, {{{80, 80}, {80, 120}}, {{120, 80}, {120, 120}}, {{160, 80}, {160, 120}}}, 1, 1},
        {"DYNGOTO", 3, 320, 160, {160, -40}, {160, 0}, {{{160, 160}, {160, 200}}, {{200, 160}, {200, 200}}, {{240, 160}, {240, 200}}}, 1, 1},
        {"ROMB_IF", 4, 320, 160, {160, -40}, {160, 0}, {{{0, 80}, {-40, 80}}, {{320, 80}, {360, 80}}, {o, o}}, 1, 2},
        {"ROMB_DYNIFGOTO", 5, 320, 160, {160, -40}, {160, 0}, {{{160, 160}, {160, 200}}, {{320, 80}, {360, 80}}, {o, o}}, 1, 2},
        {"ROMB_TIMEOUT", 6, 320, 160, {160, -40}, {160, 0}, {{{320, 80}, {360, 80}}, {{320, 80}, {360, 80}}, {{320, 80}, {360, 80}}}, 1, 1},
    };
    for (const shape_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Given a shape, the block's type stays 0 while dtype holds the shape number.
        program_block* b = add(OP_NONE, "n");
        b->set_diagram_type(block_diagram_type(c.shape));
        EXPECT_EQ(b->type.value(), 0u);
        EXPECT_EQ(b->dtype.value(), c.shape);
        EXPECT_EQ(b->inputs.size(), c.inputs);
        EXPECT_EQ(b->outputs.size(), c.outputs);
        EXPECT_EQ(b->width(), c.width);
        EXPECT_EQ(b->height(), c.height);
        EXPECT_EQ(b->input_end(0), c.input_end);
        EXPECT_EQ(b->input_point(0), c.input_point);
        // Below the body the outputs lie 40 apart from the middle, e.g. 80, 120, 160 for the
        // 160-wide init; the diamonds put outputs at the side corners, 40 beyond.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(b->output_point(i), c.out[i][0]) << i;
            EXPECT_EQ(b->output_end(i), c.out[i][1]) << i;
        }
        // Nodes are entered from above: the second input lies 40 further up.
        EXPECT_EQ(b->input_end(1), c.input_end - QPointF(0, 40));
        EXPECT_EQ(b->body_rect(), QRectF(0, 0, c.width, c.height));
    }
    // Shape 1 also renames its block to "_init".
    program_block* start = add(OP_NONE, "start");
    start->set_diagram_type(block_diagram_type(1));
    EXPECT_EQ(start->name, "_init");
}

TEST_F(program_block_test, diagram_shapes_keep_existing_pins_and_add_new_ones)
{
    program_block* b = add(OP_AND, "x");
    b->inputs[0].text = "a";
    b->inputs[0].inv = true;
    b->outputs[0].text = "next";
    // Shape 4 has two outputs: the existing pins keep their text and inversion, and the added
    // output gets "0"; a shaped block's tool tip is its name.
    b->set_diagram_type(block_diagram_type(4));
    ASSERT_EQ(b->inputs.size(), 1u);
    EXPECT_EQ(b->inputs[0].text, "a");
    EXPECT_TRUE(b->inputs[0].inv);
    ASSERT_EQ(b->outputs.size(), 2u);
    EXPECT_EQ(b->outputs[0].text, "next");
    EXPECT_EQ(b->outputs[1].text, "0");
    EXPECT_EQ(b->toolTip(), tip("x"));
    // A shape without a row is none, which keeps the pins.
    b->set_diagram_type(block_diagram_type(9));
    EXPECT_EQ(b->dtype.value(), 0u);
    EXPECT_EQ(b->outputs.size(), 2u);
}

TEST_F(program_block_test, schema_blocks_grow_with_their_inputs)
{
    program_block* b = add(OP_AND, "a");
    // Five inputs: 40 × (5 + 1) = 240 high; a larger set height wins.
    b->inputs.resize(5);
    EXPECT_EQ(b->height(), 240);
    b->set_height(400);
    EXPECT_EQ(b->height(), 400);
    b->set_width(120);
    EXPECT_EQ(b->width(), 120);
    // Pin i lies at y = 40 × (i + 1) whatever the counts of pins: index 4 gives 200, index 2 gives
    // 120; outputs end 40 beyond the 120-wide body.
    EXPECT_EQ(b->output_end(4), QPointF(160, 200));
    EXPECT_EQ(b->input_end(4), QPointF(-40, 200));
    EXPECT_EQ(b->input_point(2), QPointF(0, 120));
}

TEST_F(program_block_test, code_nodes_are_sized_by_their_text)
{
    struct code_case {
        const char* code;
        const char* run;
        bool small;
        double width, height;
    };
    // Height is 40 per line, at least 80: three code lines give 120 and five give 200, but a small
    // block with three lines stays 80; with run text the width is 800, and four run lines give
    // 160.
    const code_case cases[] = {
        {"abc\nabcdefghijk", "", false, 240, 80},
        {"abc\nabcdefghijk\nx", "", false, 240, 120},
        {"abc\nabcdefghijk\nx", "", true, 240, 80},
        {"", "", false, 160, 80},
        {"", "running", true, 800, 80},
        {"", "a\nb\nc\nd", true, 800, 160},
        // The longest line counts in characters: n = 21 / 2 = 10, even, so 400. Empty lines
        // inside the code count (around it the code keeps none).
        {"abcdefghijklmnopqrstu\n\nx", "", false, 400, 120},
        {"a\n\n\n\nb", "", false, 160, 200},
    };
    for (const code_case& c : cases) {
        SCOPED_TRACE(c.code);
        program_block* b = add(OP_NONE, "n");
        b->set_diagram_type(block_diagram_type(2));
        b->code.at(0).set_text(c.code, false, false);
        b->run_text = c.run;
        b->is_small = c.small;
        EXPECT_EQ(b->width(), c.width);
        EXPECT_EQ(b->height(), c.height);
    }
}

TEST_F(program_block_test, rectangles_bounds_and_hit_shape)
{
    program_block* b = add(OP_ADD, "b1", QPointF(1000, 2000));
    // A 20 by 20 marker centred on the point: (5, 7) less 10 gives (-5, -3).
    EXPECT_EQ(program_block::pin_marker_rect(QPointF(5, 7)), QRectF(-5, -3, 20, 20));
    // Centred on input 0's point (0, 40).
    EXPECT_EQ(b->input_marker_rect(0), QRectF(-10, 30, 20, 20));
    EXPECT_EQ(b->input_label_rect(0), QRectF(-40, 20, 30, 20));
    // Wider for a longer text; the default width past the last input.
    b->inputs[0].text = "pressure";
    // A label 78 wide for "pressure" ends at the marker's left edge -10, so it starts at -88.
    EXPECT_EQ(b->input_label_rect(0), QRectF(-88, 20, 78, 20));
    // Input 3 lies past the one input: y 140, with the default width 30.
    EXPECT_EQ(b->input_label_rect(3), QRectF(-40, 140, 30, 20));
    EXPECT_EQ(b->name_rect(), QRectF(0, -20, 80, 20));
    EXPECT_EQ(b->corner_rect(), QRectF(60, 0, 20, 20));
    EXPECT_EQ(b->point_marker_rect(), QRectF(-30, -10, 20, 20));
    EXPECT_EQ(b->body_rect(), QRectF(0, 0, 80, 80));
    EXPECT_EQ(b->resize_handle_rect(), QRectF(70, 70, 20, 20));
    // In scene coordinates: the position (1000, 2000) less 80 and 40, 240 by 120.
    EXPECT_EQ(b->area_rect(), QRectF(920, 1960, 240, 120));
    // Labels 78 + 10 to the left, the name 20 above, the output 40 + 10 to the right.
    EXPECT_EQ(b->boundingRect(), QRectF(-88, -20, 80 + 80 + 78 + 20, 100));

    program_block* named = add(OP_ADD, "a_very_long_block_name");
    // The long name makes the name rect 198 wide; the bounds on the left stay at the default
    // label's -60.
    EXPECT_EQ(named->name_rect(), QRectF(0, -20, 198, 20));
    EXPECT_EQ(named->boundingRect(), QRectF(-60, -20, 80 + 198 + 50 + 20, 100));

    program_block* c = add(OP_EXCEPTION_RUN, "Comment1", QPointF(300, 400));
    EXPECT_EQ(c->area_rect(), QRectF(300, 400, 200, 80));

    const QPainterPath hit = b->shape();
    // shape() returns what build_shape() builds.
    EXPECT_EQ(hit, b->build_shape());
    // The end of the input and its label overlap: both are hit there.
    for (const QPointF& in : {QPointF(-40, 40), QPointF(-45, 45), QPointF(-35, 35), QPointF(-20, 30), QPointF(120, 40),
                              QPointF(40, -10), QPointF(40, 40), QPointF(-20, 0)})
        EXPECT_TRUE(hit.contains(in)) << in.x() << " " << in.y();
    // Points beside the output pin, between input markers, below the body and past the output's
    // end are outside the hit shape.
    for (const QPointF& out : {QPointF(100, 40), QPointF(-20, 60), QPointF(40, 95), QPointF(140, 40)})
        EXPECT_FALSE(hit.contains(out)) << out.x() << " " << out.y();
}

TEST(program_block_texts, numbers_in_pin_texts_take_their_short_form)
{
    // Commas become points, trailing zeros go and floats keep six significant digits (12345.678 →
    // 12345.7); names, an empty text, "1e39" and "0x10" stay as typed, and set_pin_text stores the
    // same form.
    const std::pair<const char*, const char*> cases[] = {
        {"0,5", "0.5"},
        {"1,50", "1.5"},
        {"-0,25", "-0.25"},
        {"12300000", "1.23e+07"},
        {"-1.2345678e-5", "-1.2346e-05"},
        {"0.123456789", "0.12346"},
        {"99999.5", "99999.5"},
        {"12345.678", "12345.7"},
        // From 100000 on, the program text's six digits: the value typed stays what it was.
        {"100000", "100000"},
        {"123456", "123456"},
        {"-250000", "-250000"},
        {"123456789", "1.23457e+08"},
        {"1e-05", "1e-05"},
        {"x1", "x1"},
        {"DI1.2", "DI1.2"},
        {"", ""},
        {"1e39", "1e39"},
        {"0x10", "0x10"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(program_block::normalize_pin_text(c.first), c.second) << c.first;
        block_pin pin;
        program_block::set_pin_text(pin, c.first);
        EXPECT_EQ(pin.text, c.second);
    }
}

TEST(program_block_texts, argument_captions_number_runs_of_like_arguments)
{
    struct caption_case {
        std::uint32_t type;
        int i, count;
        const char* caption;
    };
    // A run of like arguments is numbered from 1 (OP_ADD index 4 → Adding5) except bits from 0; an
    // index past the type's arguments, as OP_TRG at 5, gets "".
    const caption_case cases[] = {
        {OP_DSC_PACK, 0, 5, "Bit0"},       {OP_DSC_PACK, 3, 5, "Bit3"},
        {OP_NOFM, 0, 3, "Logic value1"},   {OP_NOFM, 2, 3, "Value count"},   {OP_NOFM, 3, 5, "Logic value4"},
        {OP_ADD, 4, 5, "Adding5"},         {OP_AND, 0, 1, "Logic value1"},   {OP_GET_FIRST, 2, 4, "Logic value3"},
        {OP_MEDIAN_SEL, 6, 7, "Real value7"}, {OP_CALL, 0, 3, "subprogram"}, {OP_CALL, 3, 4, "Arg3"},
        {OP_TRG, 2, 3, "Prioritet value"}, {OP_TRG, 5, 3, ""},               {OP_SYS_ERROR, 0, 0, ""},
        {OP_NONE, 0, 1, ""},               {OP_IF_GOTO, 1, 3, "True"},
    };
    for (const caption_case& c : cases)
        EXPECT_EQ(program_block::argument_caption(block_type(c.type), c.i, c.count), c.caption)
            << c.type << " " << c.i;
}

TEST_F(program_block_test, arguments_of_stored_blocks_become_pins)
{
    program& prog = root->prog;
    // Gives AI1.2 the identifier "temp", which pins shown by identifier use.
    prog.set_prog_id(cnumber::parse("AI1.2"), "temp");
    prog.register_name("level", "Sub", false);
    subprogram& sub = shown();
    // Two blocks, numbered 0 and 1: a block argument 0 shows "first" and 2 is past the end.
    sub.set_text("first = not(1)\nsecond = add(first; 2)", true, false);
    ASSERT_EQ(sub.size(), 2u);

    struct argument_case {
        const char* what;
        std::optional<block_arg> arg;
        std::uint32_t opcode;
        int index;
        const char* text;
        bool inv;
    };
    // The second constructor argument marks the argument inverted, as the "a number" case with
    // true also shows.
    block_arg by_id(cnumber::parse("AI1.2"), true);
    by_id.by_id = true;
    // AI1.3 has no identifier, so its own text shows.
    block_arg unnamed_id(cnumber::parse("AI1.3"));
    unnamed_id.by_id = true;
    const std::vector<argument_case> cases = {
        {"the called subprogram", block_arg(2.0f), OP_CALL, 0, "0", false},
        {"the dynamically called one", block_arg(cnumber::parse("AI1.1")), OP_DYN_CALL, 0, "0", false},
        {"a call's argument", block_arg(2.0f), OP_CALL, 1, "2", false},
        {"no argument", std::nullopt, OP_ADD, 0, "???", false},
        {"an empty argument", block_arg(), OP_ADD, 0, "???", false},
        {"a number", block_arg(2.5f, true), OP_ADD, 0, "2.5", true},
        {"a large number", block_arg(1234567.0f), OP_ADD, 0, "1.23457e+06", false},
        {"a small number", block_arg(0.000012345f), OP_ADD, 0, "1.2345e-05", false},
        {"by identifier", by_id, OP_ADD, 0, "temp", true},
        {"by an identifier no longer registered", unnamed_id, OP_ADD, 0, "AI1.3", false},
        {"a block", block_arg(cnumber(cnumber::block_code, 0)), OP_ADD, 0, "first", false},
        {"a block past the end", block_arg(cnumber(cnumber::block_code, 2)), OP_ADD, 0, "", false},
        {"a public name", block_arg(cnumber::from_subprogram("level")), OP_ADD, 0, "level", false},
        {"an unknown public name", block_arg(cnumber::from_subprogram("nothing")), OP_ADD, 0, "", false},
        {"a channel", block_arg(cnumber::parse("DO2.3")), OP_ADD, 0, "DO2.3", false},
        {"a channel group", block_arg(cnumber::parse("AI4")), OP_ADD, 0, "AI4", false},
        {"a table", block_arg(cnumber::parse("TBL3")), OP_TBL_SEL, 0, "TBL3", false},
        {"a regulator", block_arg(cnumber::parse("REG2")), OP_REG_GETPAR, 0, "REG2", false},
        {"a subprogram argument", block_arg(cnumber::from_argument(2)), OP_ADD, 0, "arg3", false},
        {"a task", block_arg(cnumber(cnumber::task_code, 1)), OP_ADD, 0, "", false},
    };
    for (const argument_case& c : cases) {
        SCOPED_TRACE(c.what);
        const block_pin pin = program_block::pin_from_argument(root.get(), &sub, c.arg ? &*c.arg : nullptr, c.opcode, c.index);
        EXPECT_EQ(pin.text, c.text);
        EXPECT_EQ(pin.inv, c.inv);
        EXPECT_EQ(pin.source_output, 0u);
    }
    // Without a configuration a reference shown by its identifier falls back to its text.
    EXPECT_EQ(program_block::pin_from_argument(nullptr, nullptr, &by_id, OP_ADD, 0).text, "AI1.2");
    // cases[10] is block 0; without a subprogram there is no block name, so the pin is empty.
    EXPECT_EQ(program_block::pin_from_argument(nullptr, nullptr, &cases[10].arg.value(), OP_ADD, 0).text, "");
}

TEST_F(program_block_test, pins_show_references_with_their_identifiers)
{
    root->prog.set_prog_id(cnumber::parse("AI1.2"), "temp");
    program_block* b = add(OP_ADD, "b");
    // A reference shows with its identifier, whether given by number or by identifier; the
    // identifier matches regardless of case and shows as typed.
    EXPECT_EQ(b->pin_display_text("AI1.2"), "AI1.2 temp");
    EXPECT_EQ(b->pin_display_text("temp"), "AI1.2 temp");
    EXPECT_EQ(b->pin_display_text("TEMP"), "AI1.2 TEMP");
    EXPECT_EQ(b->pin_display_text("AI1.3"), "AI1.3");
    EXPECT_EQ(b->pin_display_text("x"), "x");
    EXPECT_EQ(b->pin_display_text("2.5"), "2.5");
    program_block loose(nullptr, block_type(OP_ADD), "b");
    EXPECT_EQ(loose.pin_display_text("AI1.2"), "AI1.2");
    // The label is as wide as what it shows.
    b->inputs[0].text = "temp";
    // "temp" shows as "AI1.2 temp", 10 characters, and the label is 100 wide.
    EXPECT_EQ(b->input_label_rect(0).width(), 11 * 10 - 10);
}

TEST_F(program_block_test, an_edited_block_copied_and_assigned_back_equals_its_source)
{
    program_block* source = add(OP_TRG, "trigger", QPointF(400, 600));
    source->set_width(120);
    source->set_height(160);
    source->is_public = true;
    source->inputs[0].text = "a";
    source->inputs[1].inv = true;
    source->inputs.push_back(block_pin {0, true, "c"});
    source->outputs[0].text = "out";
    source->has_point = true;
    source->bpoint = break_point(0, 1, 7, "", "trigger");
    source->bpoint.add_condition(dbg_condition());
    source->order = 4;
    source->is_new = true;
    source->color = 0x07E0;
    source->route_pending = true;
    source->press_pos = QPointF(3, 4);
    source->start_pos = QPointF(5, 6);
    source->current_pos = QPointF(7, 8);
    source->resize_state = 1;
    source->code.at(0).set_text("x = add(1; 2)", false, false);
    source->run_text = "running";
    source->is_small = false;
    source->comment = "one";
    source->comment2 = "two";
    source->comment3 = "three";
    source->hover_kind = 2;
    source->group_margins = {1, 2, 3, 4};
    source->debug_text = QStringLiteral("trigger = 1");
    source->debug_watch.is_readed = true;

    // A copy leaves out the outputs, the break point data, positions, margins, the hover and
    // resize states, run and debug texts, flags and tool tip; code is copied with its parent set
    // to the copy.
    const program_block copy(*source);
    // What a copy leaves.
    EXPECT_TRUE(copy.outputs.empty());
    EXPECT_TRUE(copy.has_point);
    EXPECT_EQ(copy.bpoint, break_point());
    EXPECT_TRUE(copy.bpoint.conds.empty());
    EXPECT_EQ(copy.start_pos, QPointF());
    EXPECT_EQ(copy.current_pos, QPointF());
    EXPECT_EQ(copy.group_margins, (std::array<double, 4> {}));
    EXPECT_EQ(copy.resize_state, -1);
    EXPECT_EQ(copy.hover_kind, -1);
    EXPECT_EQ(copy.run_text, "");
    EXPECT_TRUE(copy.debug_text.isEmpty());
    EXPECT_FALSE(copy.debug_watch.is_readed);
    EXPECT_TRUE(copy.is_small);
    // No flags: the copy cannot be moved or selected.
    EXPECT_EQ(copy.flags(), QGraphicsItem::GraphicsItemFlags());
    EXPECT_EQ(copy.pos(), QPointF());
    EXPECT_TRUE(copy.toolTip().isEmpty());
    EXPECT_TRUE(copy.acceptHoverEvents());
    EXPECT_EQ(copy.code.at(0).get_text(), "x = add(1; 2)");
    EXPECT_EQ(copy.code.at(0).parent(), &copy.code);

    program_block* target = add(OP_ADD, "other");
    target->outputs[0].text = "kept";
    target->bpoint = break_point(0, 1, 9, "", "other");
    target->is_small = false;
    // Takes the copy's properties, which carry the source's, so target and source must match field
    // by field.
    target->assign_properties(copy);
    EXPECT_EQ(target->name, source->name);
    EXPECT_EQ(target->is_public, source->is_public);
    EXPECT_EQ(target->comment, source->comment);
    EXPECT_EQ(target->comment2, source->comment2);
    EXPECT_EQ(target->comment3, source->comment3);
    EXPECT_EQ(target->type, source->type);
    EXPECT_EQ(target->color, source->color);
    ASSERT_EQ(target->inputs.size(), source->inputs.size());
    for (std::size_t i = 0; i < source->inputs.size(); ++i) {
        EXPECT_EQ(target->inputs[i].text, source->inputs[i].text);
        EXPECT_EQ(target->inputs[i].inv, source->inputs[i].inv);
    }
    EXPECT_EQ(target->order, source->order);
    EXPECT_EQ(target->is_new, source->is_new);
    EXPECT_EQ(target->route_pending, source->route_pending);
    EXPECT_EQ(target->dtype, source->dtype);
    EXPECT_TRUE(target->code == source->code);
    EXPECT_EQ(target->code.at(0).parent(), &target->code);
    EXPECT_EQ(target->has_point, source->has_point);
    EXPECT_EQ(target->press_pos, source->press_pos);
    EXPECT_EQ(target->width(), source->width());
    EXPECT_EQ(target->height(), source->height());
    // Outputs, break point and folding are the target's own.
    EXPECT_EQ(target->outputs[0].text, "kept");
    EXPECT_EQ(target->bpoint.bname, "other");
    EXPECT_FALSE(target->is_small);
}

TEST_F(program_block_test, tool_tips_whole)
{
    program_block* b = add(OP_AND, "b1");
    b->inputs[0].text = "x";
    b->inputs.push_back(block_pin {0, true, "y"});
    b->update_tooltip();
    // An inverted input shows with "~", as "~y".
    EXPECT_EQ(b->toolTip(), tip("b1 = AND(x;~y)\n\n" + description(OP_AND)));

    // A comment wraps before the word that follows more than 60 characters of words.
    b->comment = "first second third fourth fifth sixth seventh eighth ninth tenth eleventh twelfth";
    b->update_tooltip();
    EXPECT_EQ(b->toolTip(), tip("first second third fourth fifth sixth seventh eighth ninth tenth eleventh \ntwelfth \n"
                                "b1 = AND(x;~y)\n\n" + description(OP_AND)));
    // Markup in a comment shows as written.
    b->comment = "<b>pump</b> & <i>valve</i>";
    b->update_tooltip();
    EXPECT_EQ(b->toolTip(), tip("<b>pump</b> & <i>valve</i> \nb1 = AND(x;~y)\n\n" + description(OP_AND)));
    // The comment's markup arrives escaped in the HTML tip.
    EXPECT_TRUE(b->toolTip().contains(QStringLiteral("&lt;b&gt;pump&lt;/b&gt;")));
    EXPECT_TRUE(b->toolTip().contains(QStringLiteral("&amp;")));
    b->comment.clear();

    // A conditional break point adds its conditions; a plain one nothing.
    b->has_point = true;
    b->update_tooltip();
    // A break point without conditions adds nothing to the tip.
    EXPECT_EQ(b->toolTip(), tip("b1 = AND(x;~y)\n\n" + description(OP_AND)));
    dbg_condition c;
    c.left = "AI1.1";
    c.right = "5";
    b->bpoint.add_condition(c);
    b->update_tooltip();
    EXPECT_EQ(b->toolTip(), tip("b1 = AND(x;~y)\n" + condition_text(b->bpoint) + "\n\n" + description(OP_AND)));
    b->has_point = false;

    // While debugging, the debug part follows, with the last value read when there is one.
    start_debugging();
    b->update_tooltip();
    // While debugging the debug part shows even with no value read yet, its value line then empty.
    EXPECT_EQ(b->toolTip(), tip("b1 = AND(x;~y)\n\n*** debug ***\n\n" + description(OP_AND)));
    b->debug_text = QStringLiteral("b1 = 1");
    b->update_tooltip();
    EXPECT_EQ(b->toolTip(), tip("b1 = AND(x;~y)\n\n*** debug ***\nb1 = 1\n\n" + description(OP_AND)));

    // A block named after a reference, a block without inputs, a node and a comment.
    program_block* ref = add(OP_NONE, "AI1.1");
    // A block named after a reference shows only its name and type, no description.
    EXPECT_EQ(ref->toolTip(), tip("AI1.1 = NONE"));
    program_block* tbl = add(OP_TBL_SEL, "TBL2");
    // A type without inputs shows without parentheses.
    EXPECT_EQ(tbl->toolTip(), tip("TBL2 = TBL_SEL"));
    program_block* bare = add(OP_SYS_ERROR, "err");
    // Made before it was on the scene, the item knew nothing of the debugger yet.
    bare->update_tooltip();
    EXPECT_EQ(bare->toolTip(), tip("err = SYS_ERROR\n\n*** debug ***\n\n" + description(OP_SYS_ERROR)));
    program_block* node = add(OP_NONE, "n1");
    node->set_diagram_type(block_diagram_type(2));
    // A node's tip is its name, or its code text once it has code, shown escaped as plain text.
    EXPECT_EQ(node->toolTip(), tip("n1"));
    node->code.at(0).set_text("x = <b>not</b>(1)", false, false);
    node->update_tooltip();
    EXPECT_EQ(node->toolTip(), tip("x = <b>not</b>(1)"));
    program_block* comment = add(OP_EXCEPTION_RUN, "Comment1");
    comment->comment = "note";
    comment->update_tooltip();
    // A comment box keeps an empty tool tip even with a comment set.
    EXPECT_TRUE(comment->toolTip().isEmpty());
}
