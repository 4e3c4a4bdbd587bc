// A block under the mouse: its regions and cursors, the fold corner, double clicks on the
// marker, an input's point and label, the name and the body, renaming through the links, pin
// edits that relink (inversion reset after the first input), and the scene's bounds while it
// moves.
#include "gesture_fixture.h"

#include "gui/pages/program/pin_dlg.h"
#include "zelta7/program/program.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>

using namespace scene_test;

namespace {

// Fixture with block lookups, a scripted pin dialog, and a reading of the override cursor.
class block_interaction_test : public gesture_fixture {
protected:
    program_block* block(const char* name) { return scene->find_block(name); }

    // The pin dialog's answer: its text typed, OK; the dialog's own text is kept.
    void answer_pin(const QString& typed, QString* shown = nullptr)
    {
        // The lambda copies typed and the pointer, so shown must still be alive when the dialog is
        // answered; each test passes a local that is.
        answer_dialog([typed, shown](QDialog& d) {
            EXPECT_STREQ(d.metaObject()->className(), "pin_dlg");
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("name"));
            if (shown)
                *shown = edit->text();
            edit->setText(typed);
            return int(QDialog::Accepted);
        });
    }

    // BitmapCursor stands for "no override", since no case expects that shape.
    Qt::CursorShape cursor() const
    {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? c->shape() : Qt::BitmapCursor;
    }
};

} // namespace

// Points are in the block's own coordinates. hit_test stores its result in hover_kind, hover_input
// and hover_output, with -1 where no input or output is involved. Example: (2, 82) on a two-input
// gate is input 1's point.
TEST_F(block_interaction_test, regions_under_item_points)
{
    program_block* b = add(OP_AND, "gate", QPointF(600, 400));
    b->inputs.resize(2);
    // OP_NONE named after a channel: this block has only a body region.
    program_block* reference = add(OP_NONE, "DI1.1", QPointF(1000, 400));
    struct hit_case {
        program_block* block;
        QPointF at;
        int kind;
        int input;
        int output;
    };
    const hit_case cases[] = {
        {b, QPointF(0, 40), program_block::region_point, 0, -1},
        {b, QPointF(2, 82), program_block::region_point, 1, -1},
        {b, QPointF(-40, 80), program_block::region_input_end, 1, -1},
        {b, QPointF(-20, 26), program_block::region_label, 0, -1},
        {b, QPointF(-20, 0), program_block::region_marker, -1, -1},
        {b, QPointF(40, -10), program_block::region_name, -1, -1},
        {b, QPointF(120, 40), program_block::region_output_end, -1, 0},
        {b, QPointF(40, 100), program_block::region_body, -1, -1},
        {b, QPointF(400, 400), program_block::region_none, -1, -1},
        // A channel's block has neither a marker nor a name to edit.
        {reference, QPointF(-20, 0), program_block::region_none, -1, -1},
        {reference, QPointF(40, -10), program_block::region_none, -1, -1},
        {reference, QPointF(40, 40), program_block::region_body, -1, -1},
    };
    for (const hit_case& c : cases) {
        c.block->hit_test(c.at);
        EXPECT_EQ(c.block->hover_kind, c.kind) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(c.block->hover_input, c.input) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(c.block->hover_output, c.output) << c.at.x() << "," << c.at.y();
    }
}

// a feeds b's input 0 and full's only input. While a link is drawn, the cursor allows only a
// target that can still take a link: full, whose single input is taken, forbids it, and so does
// any output.
TEST_F(block_interaction_test, cursors_by_region_and_while_a_link_is_drawn)
{
    program_block* a = add(OP_AND, "a", QPointF(200, 400));
    program_block* b = add(OP_SUB, "b", QPointF(600, 400));
    b->inputs[0].text = "a";
    program_block* full = add(OP_NOT, "full", QPointF(1000, 400));
    full->inputs[0].text = "a";
    scene->rebuild_arrows();
    struct cursor_case {
        const char* what;
        std::function<QPointF()> where;
        bool drawing;
        Qt::CursorShape shape;
    };
    const cursor_case cases[] = {
        {"a linked input", [&] { return input(b, 0); }, false, Qt::CrossCursor},
        {"an input reading 0", [&] { return input(b, 1); }, false, Qt::ArrowCursor},
        {"an output", [&] { return output(b); }, false, Qt::CrossCursor},
        {"a body", [&] { return body(b); }, false, Qt::SizeAllCursor},
        {"a name", [&] { return b->mapToScene(QPointF(40, -10)); }, false, Qt::ArrowCursor},
        {"drawing: an input of a block with a free one", [&] { return input(b, 0); }, true, Qt::CrossCursor},
        {"drawing: an input of a block without one", [&] { return input(full, 0); }, true, Qt::ForbiddenCursor},
        {"drawing: an output", [&] { return output(b); }, true, Qt::ForbiddenCursor},
        {"drawing: a body at its most inputs", [&] { return body(b); }, true, Qt::ForbiddenCursor},
        {"drawing: a body below", [&] { return body(a); }, true, Qt::CrossCursor},
    };
    for (const cursor_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A link is started by clicking a's output and ended by clicking the empty point at (1600,
        // 1600).
        if (c.drawing)
            click(output(a));
        move(c.where());
        EXPECT_EQ(cursor(), c.shape);
        if (c.drawing)
            click(QPointF(1600, 1600));
        move(QPointF(1600, 1600));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the leave gives the cursor back";
    }
    // An item deleted under the mouse gives its cursor back too.
    move(body(a));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    delete a;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A three-line node starts folded at 80 high and unfolds to 120. A right click on the corner does
// not toggle it.
TEST_F(block_interaction_test, the_corner_folds_and_unfolds_a_code_node)
{
    show_scene(diagram);
    program_block* step = node(2, "step", QPointF(400, 400), "step = ADD(1)\nx = ADD(2)\ny = ADD(3)");
    ASSERT_TRUE(step->is_small);
    EXPECT_EQ(step->height(), 80);
    // Computed once; the tests expect the corner to stay at the same scene point when the node
    // unfolds.
    const QPointF corner = step->mapToScene(step->corner_rect().center());
    click(corner);
    EXPECT_FALSE(step->is_small);
    EXPECT_EQ(step->height(), 120);
    click(corner);
    EXPECT_TRUE(step->is_small);
    click(corner, Qt::RightButton);
    EXPECT_TRUE(step->is_small);
}

TEST_F(block_interaction_test, double_clicks_by_region)
{
    program_block* a = add(OP_AND, "a", QPointF(200, 400));
    program_block* b = add(OP_SUB, "b", QPointF(600, 400));
    b->inputs[0].text = "a";
    scene->rebuild_arrows();
    scene->push_undo();
    QSignalSpy set(scene, &program_scene::breakpoint_set);

    // The marker: a break point, off again with its conditions.
    std::size_t n = snapshots();
    // The marker toggles a break point, emits breakpoint_set once, and takes one undo step.
    double_click(b->mapToScene(b->point_marker_rect().center()));
    EXPECT_TRUE(b->has_point);
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(snapshots(), n + 1);
    // A condition is added, so turning the point off shows that its conditions are cleared.
    b->bpoint.conds.push_back(dbg_condition());
    double_click(b->mapToScene(b->point_marker_rect().center()));
    EXPECT_FALSE(b->has_point);
    EXPECT_TRUE(b->bpoint.conds.empty());

    // An input's point: the inversion, one step.
    n = snapshots();
    double_click(b->mapToScene(b->input_point(1)));
    EXPECT_TRUE(b->inputs[1].inv);
    EXPECT_EQ(snapshots(), n + 1);

    // An input's label: the pin dialog with its text; the new text relinks.
    QString shown_text;
    answer_pin(QStringLiteral("5"), &shown_text);
    double_click(b->mapToScene(b->input_label_rect(0).center()));
    EXPECT_EQ(shown_text, QStringLiteral("a"));
    // The constant replaces the name, so b's link from a is gone.
    EXPECT_EQ(b->inputs[0].text, "5");
    EXPECT_TRUE(scene->arrows(b).empty());

    // The name: the pin dialog with the name.
    answer_pin(QStringLiteral("gate"), &shown_text);
    double_click(a->mapToScene(QPointF(40, -10)));
    EXPECT_EQ(shown_text, QStringLiteral("a"));
    EXPECT_EQ(a->name, "gate");

    // The body: the block dialog.
    answer_dialog([](QDialog& d) {
        EXPECT_STREQ(d.metaObject()->className(), "block_dlg");
        return int(QDialog::Rejected);
    });
    double_click(body(a));
    EXPECT_TRUE(dialogs.empty());

    // While debugging only the marker answers.
    root->debug.run_state = debug_data::running;
    double_click(b->mapToScene(b->input_point(1)));
    double_click(body(a));
    EXPECT_TRUE(b->inputs[1].inv);
    double_click(b->mapToScene(b->point_marker_rect().center()));
    EXPECT_TRUE(b->has_point);
}

// a feeds b's input 1 and c's input 0. A rename rewrites both readers' pin texts, keeps both links
// from a, and takes one step.
TEST_F(block_interaction_test, renaming_rewrites_the_pins_at_both_ends_of_the_links)
{
    program_block* a = add(OP_AND, "a", QPointF(200, 400));
    program_block* b = add(OP_SUB, "b", QPointF(600, 400));
    b->inputs[1].text = "a";
    program_block* c = add(OP_OR, "c", QPointF(600, 800));
    c->inputs[0].text = "a";
    scene->rebuild_arrows();
    const std::size_t n = snapshots();
    a->rename("pump", false);
    EXPECT_EQ(a->name, "pump");
    EXPECT_EQ(b->inputs[1].text, "pump");
    EXPECT_EQ(c->inputs[0].text, "pump");
    // Arrows whose source is a.
    EXPECT_EQ(scene->arrows(nullptr, a).size(), 2u);
    EXPECT_EQ(snapshots(), n + 1);
    // An empty name or the same one renames nothing.
    a->rename("", true);
    a->rename("pump", false);
    EXPECT_EQ(a->name, "pump");
    EXPECT_EQ(snapshots(), n + 1);

    // A flow node's exits that lead to a renamed node follow it.
    program_block* from = node(2, "from", QPointF(400, 400));
    program_block* to = node(2, "to", QPointF(400, 800));
    lead(from, to);
    to->rename("target", false);
    EXPECT_EQ(from->outputs[0].text, "target");
}

// The identifier start_btn is bound to the channel that the DI1.2 block shows, so typing it links
// that block. A new text on input 1 clears its inversion while input 0 keeps its own. "0,5" is
// stored as "0.5" with no link.
TEST_F(block_interaction_test, a_new_pin_text_relinks_and_clears_the_inversion_after_the_first_input)
{
    program_block* a = add(OP_AND, "a", QPointF(200, 400));
    program_block* c = add(OP_OR, "c", QPointF(200, 800));
    add(OP_NONE, "DI1.2", QPointF(200, 1200));
    root->prog.set_prog_id(cnumber(0, 1), "start_btn");
    program_block* b = add(OP_AND, "b", QPointF(600, 400));
    b->inputs.resize(2);
    b->inputs[0] = block_pin {0, true, "a"};
    b->inputs[1] = block_pin {0, true, "a"};
    scene->rebuild_arrows();
    ASSERT_EQ(scene->arrows(b).size(), 2u);

    struct pin_case {
        int pin;
        const char* text;
        const char* source;
        bool inv;
    };
    const pin_case cases[] = {
        {1, "c", "c", false},
        {0, "c", "c", true},
        {0, "start_btn", "DI1.2", true},
        {1, "0,5", nullptr, false},
    };
    for (const pin_case& p : cases) {
        SCOPED_TRACE(std::to_string(p.pin) + " " + p.text);
        const std::size_t n = snapshots();
        // Each case takes one step and leaves exactly one link into the pin, or none for a number.
        b->pin_editing_finished(QString::fromLatin1(p.text), p.pin);
        EXPECT_EQ(b->inputs[static_cast<std::size_t>(p.pin)].inv, p.inv);
        const std::vector<program_arrow*> into = scene->arrows(b, nullptr, p.pin);
        if (p.source) {
            EXPECT_EQ(b->inputs[static_cast<std::size_t>(p.pin)].text, p.text);
            ASSERT_EQ(into.size(), 1u);
            EXPECT_EQ(into[0]->source, scene->find_block(p.source));
        } else {
            EXPECT_EQ(b->inputs[static_cast<std::size_t>(p.pin)].text, "0.5");
            EXPECT_TRUE(into.empty());
        }
        EXPECT_EQ(snapshots(), n + 1);
    }
    // The same text again changes nothing and takes no step.
    const std::size_t n = snapshots();
    // start_btn is already input 0's text from the third case.
    b->pin_editing_finished(QStringLiteral("start_btn"), 0);
    EXPECT_EQ(snapshots(), n);
    (void)a;
    (void)c;
}

// setPos clamps a block inside the scene. A gate keeps at least 80 on the left and 40 on top. The
// note keeps 5 on both sides and also at the far edges, after its 200 by 80 size.
TEST_F(block_interaction_test, a_moving_block_stays_inside_the_scene_with_its_group)
{
    program_block* b = add(OP_AND, "b", QPointF(600, 400));
    program_block* note = add(OP_EXCEPTION_RUN, "Comment1", QPointF(600, 800));
    struct limit_case {
        program_block* block;
        QPointF wanted;
        QPointF got;
    };
    const limit_case cases[] = {
        {b, QPointF(-300, 10), QPointF(80, 40)},
        {b, QPointF(30000, 40000), QPointF(20000 - 80 - 80, 30000 - 80)},
        {b, QPointF(500, 500), QPointF(500, 500)},
        {note, QPointF(-300, 0), QPointF(5, 5)},
        {note, QPointF(30000, 40000), QPointF(20000 - 200 - 5, 30000 - 80 - 5)},
    };
    for (const limit_case& c : cases) {
        c.block->setPos(c.wanted);
        EXPECT_EQ(c.block->pos(), c.got) << c.wanted.x() << "," << c.wanted.y();
    }
    // Dragged with another block 280 to its left, b keeps that one inside too.
    program_block* left = add(OP_AND, "left", QPointF(320, 400));
    b->setPos(600, 400);
    b->setSelected(true);
    left->setSelected(true);
    // Dragging 700 to the left would put "left" at -380. It stops at 80, and b keeps its 280
    // offset, ending at 360.
    drag(body(b), body(b) - QPointF(700, 0));
    EXPECT_EQ(left->pos().x(), 80);
    EXPECT_EQ(b->pos().x(), 80 + 280);
    // The group margins are cleared once the drag ends.
    EXPECT_EQ(b->group_margins, (std::array<double, 4> {}));
}
