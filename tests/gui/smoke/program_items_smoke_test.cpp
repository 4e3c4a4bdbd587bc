// zcfg7: own translation unit (its helpers would meet the window smoke test's in one batch).
// Block and arrow items on the real screen: a page of the host window views a schema and a flow
// diagram with every shape, arrow style and marker while a debug session runs, the window is
// grabbed to build/smoke/program_items.png, and the colours of bodies, markers and arrows are
// checked in the grab.
#include "gui/framework/gui_helpers.h"
#include "gui/pages/program/items_fixture.h"

#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"

#include "support/build_paths.h"

#include <QDir>
#include <QGraphicsView>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

class program_items_smoke : public items_test::items_fixture {
protected:
    program_block* node(std::uint32_t shape, const std::string& name, QPointF at)
    {
        program_block* b = add(OP_NONE, name, at);
        b->set_diagram_type(block_diagram_type(shape));
        b->name = name;
        return b;
    }

    // The colour of the grab at a scene point.
    QColor grabbed(const QImage& image, const QGraphicsView& view, QPointF scene_point) const
    {
        const QPoint in_window = view.viewport()->mapTo(&window, view.mapFromScene(scene_point));
        return image.pixelColor(in_window);
    }
};

bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST_F(program_items_smoke, every_shape_arrow_and_marker_on_the_screen)
{
    program& prog = root->prog;
    prog.set_prog_id(cnumber::parse("AI1.2"), "temp");
    auto& hand = dynamic_cast<analog_output&>(*root->chans.find_channel(cnumber::parse("AO1.1")));
    hand.enabled = true;
    hand.is_hand = true;
    shown().scheme_settings.show_dbg_values = true;

    // Schema blocks: public, a conditional break point, halted here, marked by a go-to, a
    // channel that takes hand values, a selected block, a comment.
    program_block* adder = add(OP_ADD, "adder", QPointF(140, 80));
    adder->is_public = true;
    adder->inputs[0].text = "AI1.2";
    adder->inputs.push_back(block_pin {0, true, "x"});
    adder->comment = "adds the inlet temperature";
    adder->debug_watch.is_readed = true;
    adder->debug_watch.status = 0;
    adder->debug_watch.value = 1.0f;
    program_block* selector = add(OP_TBL_SEL, "selector", QPointF(440, 80));
    selector->inputs[0].text = "adder";
    selector->has_point = true;
    dbg_condition c;
    c.left = "AI1.1";
    c.right = "5";
    selector->bpoint.add_condition(c);
    selector->debug_watch.is_readed = true;
    selector->debug_watch.status = 0;
    selector->debug_watch.value = 0.0f;
    program_block* pump = add(OP_NOT, "pump", QPointF(760, 80));
    pump->inputs[0].text = "selector";
    root->debug.stop_point = break_point(break_point::at_block, 1, 0, "", "pump");
    program_block* marked = add(OP_AND, "marked", QPointF(1060, 80));
    scene->selected_symbol = "marked";
    program_block* out = add(OP_NONE, "AO1.1", QPointF(1360, 80));
    out->inputs.push_back(block_pin {0, false, "pump"});
    program_block* comment = add(OP_EXCEPTION_RUN, "Comment1", QPointF(140, 340));
    comment->color = 0xFE0F; // light blue: red 15, green 48, blue 31
    comment->comment = "Flow diagram below";
    comment->comment2 = "schema above";
    program_block* jump = add(OP_GOTO, "jump", QPointF(560, 340));
    jump->inputs[0].text = "adder";
    program_block* chosen = add(OP_OR, "chosen", QPointF(900, 340));
    chosen->inputs[0].text = "marked";
    chosen->setSelected(true);
    program_block* timeout = node(6, "wait", QPointF(1220, 320));
    timeout->inputs[0].text = "chosen";

    // Flow nodes of every shape.
    program_block* start = node(1, "_init", QPointF(80, 700));
    program_block* step = node(2, "step", QPointF(320, 660));
    step->code.at(0).set_text("a = add(1; 2)\nb = not(a)\nc = or(a; b)", false, false);
    step->is_small = false;
    step->inputs[0].text = "_init";
    program_block* go = node(3, "go", QPointF(560, 640));
    program_block* branch = node(4, "branch", QPointF(960, 640));
    // The rhombus right after the start is greyed.
    branch->inputs[0].text = "_init";
    program_block* dynamic = node(5, "dynamic", QPointF(1340, 640));

    link(adder, selector, 0);
    program_arrow* routed = link(selector, pump, 0);
    QPainterPath route;
    route.moveTo(640, 120);
    route.lineTo(680, 120);
    route.lineTo(680, 160);
    route.lineTo(720, 160);
    route.lineTo(720, 120);
    routed->set_path(route);
    routed->junctions = {static_cast<int>(3 * 501 + 17)};
    link(pump, out, 0);
    link(adder, jump, 0);
    link(marked, chosen, 0);
    link(chosen, timeout, 0);
    link(start, step, 0);
    link(step, go, 0);
    link(go, branch, 0);
    link(branch, dynamic, 0, 1);
    program_arrow* left = link(branch, go, 0, 0);
    left->hovered = false;
    start_debugging();
    for (program_block* b : scene->blocks())
        b->update_tooltip();

    auto* view = new QGraphicsView(scene);
    view->setRenderHint(QPainter::Antialiasing, false);
    view->scale(0.75, 0.75);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    window.resize(1260, 780);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
    // Comments take their opacity at the first paint, arrows their pens: the second shows it.
    for (int round = 0; round < 2; ++round) {
        scene->update();
        QTest::qWait(100);
    }

    const QPixmap grab = window.grab();
    const QString output = QString::fromStdString(test::build_dir() + "/smoke");
    QDir().mkpath(output);
    ASSERT_TRUE(grab.save(QDir(output).filePath(QStringLiteral("program_items.png"))));
    const QImage image = grab.toImage();

    // Bodies: public green, halted light yellow, a hand-value channel watched, a rhombus white,
    // the rhombus after the start grey.
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(180, 150)), QColor(Qt::green)));
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(800, 150)), QColor(Qt::yellow).lighter(160)));
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(1400, 150)), QColor(205, 240, 238)));
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(1500, 720)), QColor(Qt::white)));
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(1120, 720)), QColor(Qt::lightGray)));
    // A comment: its colour at half opacity over the white background.
    const QColor comment_colour = color565_to_qcolor(comment->color);
    const QColor half((comment_colour.red() + 255) / 2, (comment_colour.green() + 255) / 2, (comment_colour.blue() + 255) / 2);
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(300, 410)), half, 16));
    // Markers: the red break point, the grey debug marker, the go-to pointer, the halt arrow.
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(440 - 24, 80 + 4)), QColor(Qt::red)));
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(140 - 24, 80 + 4)), QColor(Qt::lightGray)));
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(1060 - 40, 80 + 20)), QColor(Qt::yellow)));
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(760 - 52, 80)), QColor(Qt::yellow).lighter(160)));
    // The selection halo around a selected block.
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(900 - 3, 400)), QColor(150, 210, 255)));
    // Arrows coloured by their sources' values: 1 in the trace-1 colour (red), 0 in trace-0's.
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(300, 120)), QColor(255, 0, 0), 40));
    EXPECT_TRUE(near(grabbed(image, *view, QPointF(660, 120)), QColor(0, 0, 255), 40));
}
