// The scene's keys, the wheel's zoom, fresh names, numbering, selection helpers, alignment,
// break points, removal with its question about public blocks and the block-limit question.
#include "scene_fixture.h"

#include "gui/pages/program/block_removal.h"
#include "zelta7/program/program.h"
#include "zelta7/schemes/msch_enums.h"

#include <QAction>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QSignalSpy>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace scene_test;

namespace {

using strings = std::vector<std::string>;

// Fixture helpers that drive the scene with synthetic input and read back its blocks, so each case
// can compare plain name lists.
class scene_edit_test : public scene_fixture {
protected:
    // sendEvent delivers the press at once, so the scene has handled the key when this returns and
    // the checks can follow straight after.
    void key(int k, Qt::KeyboardModifiers mods)
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QCoreApplication::sendEvent(scene, &e);
    }

    // Ctrl is the default because only Ctrl turns the wheel into zoom. The target scene is a
    // parameter so the zoom test can drive both the scene and the diagram.
    void wheel(program_scene* s, int delta, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QGraphicsSceneWheelEvent e(QEvent::GraphicsSceneWheel);
        e.setDelta(delta);
        e.setModifiers(mods);
        QCoreApplication::sendEvent(s, &e);
    }

    // The items element_changed named, in order.
    std::vector<const QGraphicsItem*> changes;
    // The connection stays for the rest of the test, so call this after the setup steps whose
    // emissions should not be counted.
    void record_changes()
    {
        QObject::connect(scene, &program_scene::element_changed, [this](const QGraphicsItem* item) { changes.push_back(item); });
    }

    // The order follows scene->blocks(), which keeps the order of adding, so callers can compare
    // with a fixed expected list.
    strings names(bool selected_only) const
    {
        strings out;
        for (const program_block* b : scene->blocks())
            if (!selected_only || b->isSelected())
                out.push_back(b->name);
        return out;
    }

    // Blocks without inputs and with short names are 230 by 100 with their labels; b is taller
    // (three inputs), the long-named one wider.
    void three_blocks()
    {
        // Clearing the inputs gives the short-named block the 230 by 100 size that the alignment
        // expectations are computed from.
        add(OP_AND, "a", QPointF(400, 400))->inputs.clear();
        // Three inputs make b 180 high with its labels; the relative bottom expectation 320 is 400
        // + 100 - 180.
        add(OP_AND, "b", QPointF(800, 600))->inputs.resize(3);
        // The long name makes this block 303 wide with its labels; the right expectation 327 is
        // 400 + 230 - 303.
        add(OP_AND, "a_long_block_name", QPointF(1200, 200))->inputs.clear();
    }
};

} // namespace

// Each case rebuilds the same four blocks, selects some, sends one key, and compares the names
// left and the names still selected.
TEST_F(scene_edit_test, keys_by_selection_and_debug_state)
{
    // selected lists the names selected before the key, left lists the names remaining in the
    // scene's order, and selected_after lists those still selected.
    struct key_case {
        const char* what;
        strings selected;
        int key;
        Qt::KeyboardModifiers mods;
        bool debugging;
        strings left;
        strings selected_after;
    };
    const key_case cases[] = {
        {"delete", {"b"}, Qt::Key_Delete, Qt::NoModifier, false, {"a", "c", "Comment1"}, {}},
        {"delete with modifiers", {"a", "c"}, Qt::Key_Delete, Qt::ShiftModifier, false, {"b", "Comment1"}, {}},
        {"delete without selection", {}, Qt::Key_Delete, Qt::NoModifier, false, {"a", "b", "c", "Comment1"}, {}},
        {"escape", {"a", "b"}, Qt::Key_Escape, Qt::NoModifier, false, {"a", "b", "c", "Comment1"}, {}},
        // All blocks, comments too.
        {"select all", {"a"}, Qt::Key_A, Qt::ControlModifier, false, {"a", "b", "c", "Comment1"},
         {"a", "b", "c", "Comment1"}},
        {"select all needs Ctrl alone", {}, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, false,
         {"a", "b", "c", "Comment1"}, {}},
        // A running program's schema takes no key.
        {"delete while debugging", {"b"}, Qt::Key_Delete, Qt::NoModifier, true, {"a", "b", "c", "Comment1"}, {"b"}},
        {"escape while debugging", {"b"}, Qt::Key_Escape, Qt::NoModifier, true, {"a", "b", "c", "Comment1"}, {"b"}},
        {"select all while debugging", {}, Qt::Key_A, Qt::ControlModifier, true, {"a", "b", "c", "Comment1"}, {}},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every item is deleted so that each case starts from an empty scene.
        for (QGraphicsItem* item : scene->items())
            delete item;
        add(OP_AND, "a", QPointF(400, 400));
        // b's first input reads "a", so rebuild_arrows draws an arrow from a to b; deleting b must
        // take that arrow along and leave a.
        add(OP_OR, "b", QPointF(800, 400))->inputs[0].text = "a";
        add(OP_NOT, "c", QPointF(1200, 400));
        // OP_EXCEPTION_RUN acts as a comment block here; the select-all case shows that it is
        // selected with the rest.
        add(OP_EXCEPTION_RUN, "Comment1", QPointF(400, 800));
        scene->rebuild_arrows();
        // Selection is applied by name after the arrows are rebuilt, so an empty list leaves
        // nothing selected.
        for (const std::string& n : c.selected)
            scene->find_block(n)->setSelected(true);
        // In the three debugging cases the expectations equal the state before the key, selection
        // included.
        root->debug.run_state = c.debugging ? debug_data::running : debug_data::not_running;
        key(c.key, c.mods);
        // The run state is reset straight after the key, so the next case is set up in a program
        // that is not running.
        root->debug.run_state = debug_data::not_running;
        EXPECT_EQ(names(false), c.left);
        EXPECT_EQ(names(true), c.selected_after);
    }
}

// Removing blocks out of order must not reorder the rest, and a block added afterwards must come
// last.
TEST_F(scene_edit_test, items_keep_the_order_they_were_added_in_after_removals)
{
    // Qt's plain item list sorts itself by address at the first removal; the scene's lists
    // keep the order of adding, on which its records rely.
    std::vector<program_block*> made;
    // Twelve blocks, 200 apart on one row, named b0 to b11.
    for (int i = 0; i < 12; ++i)
        made.push_back(add(OP_AND, "b" + std::to_string(i), QPointF(400 + 200 * i, 400)));
    // Indices 7, 2 and 9 are removed out of order, so any reordering among the remaining blocks
    // would show.
    for (int i : {7, 2, 9}) {
        // Only one block is selected for each removal; the one removed the round before has left
        // the scene and its selection with it.
        made[static_cast<std::size_t>(i)]->setSelected(true);
        scene->on_menu_rem();
    }
    program_block* later = add(OP_OR, "later", QPointF(400, 800));
    strings expected;
    for (int i = 0; i < 12; ++i)
        if (i != 7 && i != 2 && i != 9)
            expected.push_back("b" + std::to_string(i));
    expected.push_back("later");
    EXPECT_EQ(names(false), expected);
    // The newest block is also the last entry of blocks(), not only the last name.
    EXPECT_EQ(scene->blocks().back(), later);
}

// Accepting a ShortcutOverride makes Qt deliver the key to the scene as a press instead of firing
// the window's shortcut for it.
TEST_F(scene_edit_test, the_copy_and_paste_keys_are_the_scenes_before_the_windows_shortcuts)
{
    struct shortcut_case {
        int key;
        Qt::KeyboardModifiers mods;
        bool taken;
    };
    // Ctrl+C and Ctrl+Insert copy, while Ctrl+V and Shift+Insert paste. An extra Shift, a bare V
    // and Ctrl+Z stay with the window.
    const shortcut_case cases[] = {
        {Qt::Key_C, Qt::ControlModifier, true},
        {Qt::Key_Insert, Qt::ControlModifier, true},
        {Qt::Key_V, Qt::ControlModifier, true},
        {Qt::Key_Insert, Qt::ShiftModifier, true},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_V, Qt::NoModifier, false},
        {Qt::Key_Z, Qt::ControlModifier, false},
    };
    for (const shortcut_case& c : cases) {
        QKeyEvent e(QEvent::ShortcutOverride, c.key, c.mods);
        // A new event starts accepted, so it is ignored first; isAccepted then reports only what
        // the scene decided.
        e.ignore();
        // sendEvent returns true only if the scene handled the event, and taken requires both that
        // and the acceptance.
        const bool filtered = QCoreApplication::sendEvent(scene, &e);
        EXPECT_EQ(filtered && e.isAccepted(), c.taken) << c.key << " " << c.mods;
    }
}

TEST_F(scene_edit_test, showing_a_subprogram_starts_its_history_and_its_coordinates_label)
{
    add(OP_AND, "a", QPointF(400, 400));
    // Storing first writes block a into the shown subprogram, so the load has content to start the
    // history from.
    scene->store(shown());
    // A non-zero press point shows that loading resets it to the origin.
    scene->press_point = QPointF(120, 80);
    scene->load_subprogram(&shown());
    EXPECT_EQ(scene->press_point, QPointF());
    ASSERT_NE(scene->coords_label, nullptr);
    EXPECT_EQ(scene->coords_label->scene(), scene);
    // The history restarts with exactly one entry: the loaded content, owned by the subprogram's
    // identity and carrying its caption and poses.
    EXPECT_EQ(scene->history.entries.size(), 1u);
    EXPECT_EQ(scene->history.entries[0].owner, shown().identity());
    EXPECT_EQ(scene->history.entries[0].content.caption(), "Pumps");
    EXPECT_TRUE(scene->history.entries[0].content.poses == shown().poses);
    // Loading starts the update timer, which runs every 250 ms.
    EXPECT_TRUE(scene->update_timer.isActive());
    EXPECT_EQ(scene->update_timer.interval(), 250);
}

TEST_F(scene_edit_test, delete_removes_a_selected_arrow_and_its_input_reads_zero_again)
{
    program_block* a = add(OP_AND, "a", QPointF(400, 400));
    program_block* b = add(OP_OR, "b", QPointF(800, 400));
    // link ties a's output to b's input 0, and on_route then lays the arrow's route into the grid
    // cells.
    program_arrow* ab = link(a, b, 0);
    scene->on_route();
    // The history count is taken after routing, so only the deletion's own snapshot is counted.
    const std::size_t snapshots = scene->history.entries.size();
    record_changes();
    ab->setSelected(true);
    key(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(scene->arrows().empty());
    // With its arrow gone, b's input falls back to the text "0".
    EXPECT_EQ(b->inputs[0].text, "0");
    EXPECT_EQ(scene->history.entries.size(), snapshots + 1);
    // One element_changed signal, carrying nullptr rather than an item, is expected for the
    // deletion.
    EXPECT_EQ(changes, (std::vector<const QGraphicsItem*> {nullptr}));
    // Its route's points are free again, a's output column stays a's.
    EXPECT_EQ(scene->grid.cells[static_cast<std::size_t>(cell(16, 11))], route_cell());
    // The vertical owner of cell (13, 12), in a's output column, is still a after the arrow has
    // gone.
    EXPECT_EQ(scene->grid.cells[static_cast<std::size_t>(cell(13, 12))].v_owner, a);
}

TEST_F(scene_edit_test, removing_public_blocks_that_other_subprograms_read_asks_once)
{
    program& prog = root->prog;
    // pump and fan are registered as public names of the Pumps subprogram, so other subprograms'
    // lines can resolve to them.
    prog.register_name("pump", "Pumps", false);
    prog.register_name("fan", "Pumps", false);
    prog.at(0).set_caption("Main");
    // Main reads both pump and fan, yet the question must name Main only once.
    prog.at(0).set_text("y = not(pump)\nz = not(fan)", true, true);
    subprogram third;
    third.set_caption("Fans");
    // The third subprogram, Fans, reads only fan and is expected after Main in the list.
    prog.push_back(third);
    prog.at(2).set_text("w = not(fan)", true, true);
    // This confirms that parsing resolved Main's first argument to a reference into another
    // subprogram, on which the question depends.
    ASSERT_TRUE(prog.at(0).at(0).args[0].ref().is_subprogram());

    program_block* pump = add(OP_AND, "pump", QPointF(400, 400));
    program_block* fan = add(OP_AND, "fan", QPointF(400, 800));
    program_block* plain = add(OP_AND, "plain", QPointF(800, 400));
    pump->is_public = true;
    fan->is_public = true;
    // scripted_prompt answers the message boxes and records every box shown, so the count of boxes
    // grows across rounds.
    test::scripted_prompt prompt;
    // The "No" round must leave everything in place, so the same three blocks are there to be
    // selected again for the "Yes" round.
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        for (program_block* b : {pump, fan, plain})
            b->setSelected(true);
        const std::size_t snapshots = scene->history.entries.size();
        prompt.answer_button(QString::fromUtf8(answer));
        scene->on_menu_rem();
        // One box per removal attempt: one after the "No" round, two in all after the "Yes" round.
        ASSERT_EQ(prompt.boxes().size(), std::string(answer) == "No" ? 1u : 2u);
        const prompt_box& box = prompt.boxes().back();
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title, QStringLiteral("Used globals"));
        // Each reading subprogram once, in program order.
        EXPECT_EQ(box.text, QStringLiteral("This blocks used in subs: \n - Main\n - Fans\nRemove block?"));
        // Yes comes before No in the box, and the box is shown without a parent window.
        EXPECT_EQ(box.buttons, (QStringList {QStringLiteral("Yes"), QStringLiteral("No")}));
        EXPECT_EQ(box.flags, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        EXPECT_EQ(prompt.parents().back(), nullptr);
        if (std::string(answer) == "No") {
            // Refusing removes nothing, not even the unread plain block, and adds no snapshot.
            EXPECT_EQ(scene->blocks().size(), 3u);
            EXPECT_EQ(scene->history.entries.size(), snapshots);
        } else {
            // Agreeing removes all three selected blocks, plain included, with a single snapshot.
            EXPECT_TRUE(scene->blocks().empty());
            EXPECT_EQ(scene->history.entries.size(), snapshots + 1);
        }
    }

    // Blocks no other subprogram reads go without a question.
    add(OP_AND, "lone", QPointF(400, 400))->setSelected(true);
    scene->on_menu_rem();
    EXPECT_TRUE(scene->blocks().empty());
    // The count of boxes is unchanged at 2, so the lone block's removal asked no question.
    EXPECT_EQ(prompt.boxes().size(), 2u);
}

TEST_F(scene_edit_test, the_used_block_question_lists_each_name_on_a_line)
{
    test::scripted_prompt prompt;
    prompt.answer_button(QStringLiteral("Yes"));
    // Each name becomes a newline followed by " - " and the name; no names give an empty string.
    EXPECT_EQ(list_lines({"A", "B"}), "\n - A\n - B");
    EXPECT_EQ(list_lines({}), "");
    // The function returns the button that was pressed, and the box text is the prefix, the listed
    // lines, a newline and the caller's question.
    EXPECT_EQ(confirm_used_block_removal({"A", "B"}, QStringLiteral("Go on?")), QMessageBox::Yes);
    EXPECT_EQ(prompt.boxes().back().text, QStringLiteral("This blocks used in subs: \n - A\n - B\nGo on?"));
    prompt.answer_button(QStringLiteral("No"));
    EXPECT_EQ(confirm_used_block_removal({"A"}, QString()), QMessageBox::No);
    // Closed without an answer: nothing is removed.
    prompt.answer_button(QString());
    // An empty answer stands for a box closed without a choice, and it counts as No.
    EXPECT_EQ(confirm_used_block_removal({"A"}, QString()), QMessageBox::No);
}

TEST_F(scene_edit_test, the_block_limit_is_a_question)
{
    test::scripted_prompt prompt;
    prompt.answer_button(QStringLiteral("Yes"));
    // The returned value is the button pressed; the box names 100 as the recommended count of
    // blocks per schema.
    EXPECT_EQ(scene->confirm_block_limit(), QMessageBox::Yes);
    const prompt_box& box = prompt.boxes().back();
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, QStringLiteral("Exceed blocks"));
    EXPECT_EQ(box.text, QStringLiteral("Recommended count blocks 100 for one schema exceeded. Continue?"));
    EXPECT_EQ(prompt.parents().back(), nullptr);
    prompt.answer_button(QStringLiteral("No"));
    EXPECT_EQ(scene->confirm_block_limit(), QMessageBox::No);
}

// One notch is 120 units and moves the scale by 5, so 75 goes to 80 up or 70 down.
TEST_F(scene_edit_test, ctrl_wheel_zooms_one_step_per_notch_by_the_turns_direction)
{
    struct zoom_case {
        const char* what;
        std::uint32_t scale;
        std::vector<int> deltas;
        Qt::KeyboardModifiers mods;
        std::uint32_t after;
        int announced;
    };
    // Two notches in one event give 85 but one signal. The three half-downs reach -120 after two
    // events, giving 70, and leave -60 over.
    const zoom_case cases[] = {
        {"up", 75, {120}, Qt::ControlModifier, 80, 1},
        {"down", 75, {-120}, Qt::ControlModifier, 70, 1},
        {"two notches at once", 75, {240}, Qt::ControlModifier, 85, 1},
        // A fine wheel: parts of a notch add up; a small turn up never zooms out.
        {"half a notch", 75, {60}, Qt::ControlModifier, 75, 0},
        {"two halves", 75, {60, 60}, Qt::ControlModifier, 80, 1},
        {"half down", 75, {-60, -60, -60}, Qt::ControlModifier, 70, 1},
        {"turning back starts afresh", 75, {60, -120}, Qt::ControlModifier, 70, 1},
        {"at the largest", 200, {120}, Qt::ControlModifier, 200, 1},
        {"at the smallest", 10, {-120}, Qt::ControlModifier, 10, 1},
        {"with other modifiers too", 75, {120}, Qt::ControlModifier | Qt::ShiftModifier, 80, 1},
        {"without Ctrl the view scrolls", 75, {120}, Qt::NoModifier, 75, 0},
    };
    // Every case runs on both scenes, and each scene's spy starts fresh.
    for (const zoom_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (program_scene* s : {static_cast<program_scene*>(scene), static_cast<program_scene*>(diagram)}) {
            // The scene keeps its scale in scheme_settings and the diagram in view_settings.
            schema_settings& record = s == scene ? shown().scheme_settings : shown().view_settings;
            record.grid_scale = c.scale;
            QSignalSpy zoomed(s, &program_scene::scale_changed);
            for (int d : c.deltas)
                wheel(s, d, c.mods);
            // The scale is clamped to 10 through 200, yet a notch at either limit still emits
            // scale_changed once.
            EXPECT_EQ(record.grid_scale, c.after);
            // After these checks, the one-unit turn against the last direction clears any leftover
            // part of a notch, because turning back starts afresh, and one unit is far too small
            // to make a step itself.
            EXPECT_EQ(zoomed.count(), c.announced);
            // A half notch left over must not carry into the next case.
            wheel(s, c.deltas.back() > 0 ? -1 : 1, Qt::ControlModifier);
        }
    }
    // The other view's record is left alone.
    shown().view_settings.grid_scale = 75;
    // Both records start at 75, so a change to the wrong one would show.
    shown().scheme_settings.grid_scale = 75;
    wheel(scene, 120);
    // A Ctrl wheel turn over the scene changes only scheme_settings.
    EXPECT_EQ(shown().view_settings.grid_scale, 75u);
}

TEST_F(scene_edit_test, fresh_names_skip_the_scenes_blocks_and_the_programs_public_names)
{
    add(OP_AND, "block1", QPointF(400, 400));
    add(OP_AND, "block3", QPointF(800, 400));
    // The first free number is chosen, so the gap between block1 and block3 gives block2.
    EXPECT_EQ(scene->unique_block_name(), "block2");
    // A public name of any subprogram, by name ignoring case or by name hash.
    root->prog.register_name("BLOCK2", "Other", false);
    // BLOCK2, public in another subprogram, takes block2 without regard to case; block3 is in the
    // scene, so block4 follows.
    EXPECT_EQ(scene->unique_block_name(), "block4");
    // Names are one without regard to case, as find_block takes them: "Block4" holds
    // "block4".
    add(OP_AND, "Block4", QPointF(400, 800));
    // Block4 holds block4 without regard to case, so block5 is next.
    EXPECT_EQ(scene->unique_block_name(), "block5");
    // add_block takes the fresh name and puts the block into the scene, so the next free name
    // moves on to block6.
    program_block* made = scene->add_block(OP_OR);
    EXPECT_EQ(made->name, "block5");
    EXPECT_EQ(made->scene(), scene);
    EXPECT_EQ(scene->unique_block_name(), "block6");
}

// Numbering sorts by x, then by y: a at x 400 gets 0, b at (800, 200) gets 1, and c at (800, 400)
// gets 2.
TEST_F(scene_edit_test, blocks_are_numbered_by_x_then_y_without_comments_and_references)
{
    program_block* c = add(OP_AND, "c", QPointF(800, 400));
    program_block* a = add(OP_AND, "a", QPointF(400, 800));
    program_block* b = add(OP_AND, "b", QPointF(800, 200));
    program_block* note = add(OP_EXCEPTION_RUN, "Comment1", QPointF(100, 100));
    program_block* channel = add(OP_NONE, "di1.2", QPointF(200, 200));
    program_block* reg = add(OP_NONE, "REG3", QPointF(300, 300));
    // The comment, the di1.2 channel and REG3 are set to 77 first, so it shows that renumbering
    // leaves them alone.
    for (program_block* x : {note, channel, reg})
        x->order = 77;
    scene->renumber_blocks();
    EXPECT_EQ(a->order, 0u);
    EXPECT_EQ(b->order, 1u);
    EXPECT_EQ(c->order, 2u);
    EXPECT_EQ(note->order, 77u);
    EXPECT_EQ(channel->order, 77u);
    EXPECT_EQ(reg->order, 77u);
    // A group with a channel number after a dot is a reference, and so are REG and tbl with a
    // number.
    for (const char* name : {"DI1.2", "ai3.1", "REG1", "tbl2"})
        EXPECT_TRUE(program_scene::is_reference_name(name)) << name;
    // A whole group and names that are no references.
    for (const char* name : {"DI1", "ai3", "block2", "pump", "", "DI99999999999"})
        EXPECT_FALSE(program_scene::is_reference_name(name)) << name;
}

TEST_F(scene_edit_test, a_dragged_groups_blocks_keep_their_distances_to_the_groups_box)
{
    program_block* a = add(OP_AND, "a", QPointF(400, 400));
    program_block* b = add(OP_AND, "b", QPointF(800, 600));
    b->inputs.resize(3);
    program_block* c = add(OP_AND, "c", QPointF(1200, 200));
    // The box spans the bodies: 400 to 1280 across, 200 to 760 down (b is 160 high).
    scene->store_group_margins({a, b, c, link(a, b, 0)});
    // Margins run left, top, right, bottom from each body to the box. For a, whose body is 80 by
    // 80 at (400, 400): 0, 200, 1280 - 480 = 800, and 760 - 480 = 280.
    EXPECT_EQ(a->group_margins, (std::array<double, 4> {0, 200, 800, 280}));
    EXPECT_EQ(b->group_margins, (std::array<double, 4> {400, 400, 400, 0}));
    EXPECT_EQ(c->group_margins, (std::array<double, 4> {800, 0, 0, 480}));
    // Without blocks nothing changes.
    scene->store_group_margins({});
    // The earlier margins remain after the empty call.
    EXPECT_EQ(c->group_margins, (std::array<double, 4> {800, 0, 0, 480}));
}

TEST_F(scene_edit_test, routing_needs_two_blocks_and_an_input_that_names_something)
{
    // An empty scene has no links, and neither has a single block whose input names something.
    EXPECT_FALSE(scene->has_links());
    program_block* a = add(OP_AND, "a", QPointF(400, 400));
    a->inputs[0].text = "x";
    EXPECT_FALSE(scene->has_links());
    program_block* b = add(OP_AND, "b", QPointF(800, 400));
    for (const char* text : {"0", "1,5", "-2.5e3", ""}) {
        a->inputs[0].text = text;
        b->inputs[0].text = "1";
        // Numbers in either decimal form, an exponent, a negative value and empty text name
        // nothing.
        EXPECT_FALSE(scene->has_links()) << text;
    }
    b->inputs[0].text = "AI1.1";
    // A channel name in one input is enough once there are two blocks.
    EXPECT_TRUE(scene->has_links());
}

TEST_F(scene_edit_test, selection_helpers_find_blocks_by_name_symbol_and_program_line)
{
    // The view is shown and given a small size so that a far block is outside the viewport and
    // centering can be checked.
    auto* view = new QGraphicsView(scene, page);
    view->resize(400, 300);
    window.show();
    view->show();
    QCoreApplication::processEvents();
    program_block* pump = add(OP_AND, "Pump", QPointF(400, 400));
    // far sits at (15000, 20000), well outside a 400 by 300 viewport centred near the origin.
    program_block* far = add(OP_OR, "far", QPointF(15000, 20000));
    far->inputs[0].text = "AI7.3";
    program_arrow* ab = link(pump, far, 0);

    scene->select_item(ab);
    EXPECT_TRUE(ab->isSelected());
    // select_by_name compares with case, so "pump" matches nothing and the arrow stays selected.
    scene->select_by_name("pump");
    EXPECT_TRUE(ab->isSelected());
    scene->select_by_name("Pump");
    // The exact name selects the block and drops the arrow from the selection.
    EXPECT_TRUE(pump->isSelected());
    EXPECT_FALSE(ab->isSelected());
    scene->select_item(nullptr);
    EXPECT_TRUE(scene->selectedItems().isEmpty());

    // By symbol, ignoring case: marked, selected and brought into view.
    view->centerOn(0, 0);
    // select_symbol ignores case, stores the block's own name as selected_symbol and brings the
    // block into view.
    scene->select_symbol("FAR");
    EXPECT_TRUE(far->isSelected());
    EXPECT_EQ(scene->selected_symbol, "far");
    EXPECT_TRUE(view->mapToScene(view->viewport()->rect()).boundingRect().contains(far->scenePos()));
    // By what its line reads.
    scene->select_by_reference("ai7");
    // "ai7" matches far's input AI7.3 without regard to case and as a part of the text.
    EXPECT_TRUE(far->isSelected());
    scene->select_by_reference("nothing");
    EXPECT_TRUE(far->isSelected());
    // A reference that matches nothing leaves both the selection and selected_symbol as they were.
    EXPECT_EQ(scene->selected_symbol, "far");
    scene->select_and_center(pump);
    EXPECT_TRUE(pump->isSelected());
    EXPECT_TRUE(view->mapToScene(view->viewport()->rect()).boundingRect().contains(pump->scenePos()));
}

TEST_F(scene_edit_test, alignments_line_the_selected_blocks_up_and_reroute_them)
{
    struct align_case {
        bool relative;
        std::uint32_t how;
        std::vector<QPointF> places;
    };
    using A = msch_rel_align_definition;
    // Places are listed in blocks() order: a, then b, then the long-named block. Relative hcenter
    // puts a's centre at 515; the long block's centre at 363 is 514.5.
    const align_case cases[] = {
        // With the block of the smallest x: a at (400, 400), 230 by 100.
        {true, A::bottom, {QPointF(400, 400), QPointF(800, 320), QPointF(1200, 400)}},
        {true, A::top, {QPointF(400, 400), QPointF(800, 400), QPointF(1200, 400)}},
        {true, A::left, {QPointF(400, 400), QPointF(400, 600), QPointF(400, 200)}},
        {true, A::right, {QPointF(400, 400), QPointF(400, 600), QPointF(327, 200)}},
        {true, A::vcenter, {QPointF(400, 400), QPointF(800, 360), QPointF(1200, 400)}},
        {true, A::hcenter, {QPointF(400, 400), QPointF(400, 600), QPointF(363, 200)}},
        // With the scene; a place off a whole number is truncated. A block stops 80 inside the
        // left edge and 40 below the top, its pins and name inside the scene.
        {false, A::bottom, {QPointF(400, 29900), QPointF(800, 29820), QPointF(1200, 29900)}},
        {false, A::top, {QPointF(400, 40), QPointF(800, 40), QPointF(1200, 40)}},
        {false, A::left, {QPointF(80, 400), QPointF(80, 600), QPointF(80, 200)}},
        {false, A::right, {QPointF(19770, 400), QPointF(19770, 600), QPointF(19697, 200)}},
        {false, A::vcenter, {QPointF(400, 14950), QPointF(800, 14910), QPointF(1200, 14950)}},
        {false, A::hcenter, {QPointF(9885, 400), QPointF(9885, 600), QPointF(9848, 200)}},
        // A value neither table holds is bottom.
        {false, 17, {QPointF(400, 29900), QPointF(800, 29820), QPointF(1200, 29900)}},
    };
    for (const align_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.relative) + " " + std::to_string(c.how));
        // Each case rebuilds the three blocks from an empty scene, with the arrow from a into b.
        for (QGraphicsItem* item : scene->items())
            delete item;
        three_blocks();
        program_arrow* link_ab = link(scene->find_block("a"), scene->find_block("b"), 0);
        ASSERT_NE(link_ab, nullptr);
        scene->on_route();
        // The history count is taken after the first routing, so only the alignment's snapshot is
        // counted.
        const std::size_t snapshots = scene->history.entries.size();
        for (program_block* b : scene->blocks())
            b->setSelected(true);
        // The selected arrow must not stop the blocks from moving; alignment places only the
        // blocks.
        link_ab->setSelected(true);
        QAction action(nullptr);
        // The alignment kind reaches the slot through the action's data, as an int.
        action.setData(static_cast<int>(c.how));
        if (c.relative)
            scene->on_rel_align(&action);
        else
            scene->on_abs_align(&action);
        const std::vector<program_block*> all = scene->blocks();
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i]->pos().x(), c.places[i].x()) << all[i]->name;
            EXPECT_EQ(all[i]->pos().y(), c.places[i].y()) << all[i]->name;
        }
        // The linked blocks' arrow was routed again (a block without arrows has nothing to
        // route and stays pending); the routing took the one snapshot.
        EXPECT_FALSE(all[0]->route_pending);
        EXPECT_FALSE(all[1]->route_pending);
        EXPECT_EQ(scene->history.entries.size(), snapshots + 1);
    }

    // One block: relative alignment has nothing to align with; absolute moves it.
    for (QGraphicsItem* item : scene->items())
        delete item;
    // A single block with cleared inputs is 230 by 100, as in the table above.
    program_block* lone = add(OP_AND, "a", QPointF(400, 400));
    lone->inputs.clear();
    lone->setSelected(true);
    QAction top(nullptr);
    top.setData(static_cast<int>(A::top));
    const std::size_t snapshots = scene->history.entries.size();
    scene->on_rel_align(&top);
    EXPECT_EQ(lone->pos(), QPointF(400, 400));
    // Relative alignment of a lone block neither moves it nor takes a snapshot.
    EXPECT_EQ(scene->history.entries.size(), snapshots);
    scene->on_abs_align(&top);
    // Absolute top puts the lone block 40 below the top edge.
    EXPECT_EQ(lone->pos(), QPointF(400, 40));
}

TEST_F(scene_edit_test, clearing_break_points_clears_every_subprograms_records_and_the_blocks_shown)
{
    schema_block marked;
    marked.name = "x";
    marked.has_point = true;
    // Both stored records in subprogram 0 carry a point, and the shown block carries another one.
    marked.bpoint = break_point(break_point::at_block, 0, 5, "x", "x");
    root->prog.at(0).poses = {marked, marked};
    program_block* shown_block = add(OP_AND, "y", QPointF(400, 400));
    shown_block->has_point = true;
    shown_block->bpoint = break_point(break_point::at_block, 1, 6, "y", "y");
    QSignalSpy set(scene, &program_scene::breakpoint_set);
    scene->clear_breakpoints();
    for (const schema_block& r : root->prog.at(0).poses) {
        EXPECT_FALSE(r.has_point);
        EXPECT_EQ(r.bpoint, break_point());
    }
    EXPECT_FALSE(shown_block->has_point);
    EXPECT_EQ(shown_block->bpoint, break_point());
    // breakpoint_set is emitted once for the whole clearing, not once per point.
    EXPECT_EQ(set.count(), 1);
    // The next store keeps them cleared.
    scene->store(shown());
    // Storing after the clearing writes the shown block without its point.
    EXPECT_FALSE(shown().poses[0].has_point);
}

TEST_F(scene_edit_test, an_edited_break_point_is_stored_as_a_store_stores)
{
    program_block* x = add(OP_NOT, "x", QPointF(400, 400));
    // Storing and then rebuilding give the shown subprogram one parsed block from x's old text.
    scene->store(shown());
    shown().rebuild_blocks();
    ASSERT_EQ(shown().size(), 1u);
    // Only the point with snum 0 may remain afterwards; the other one is dropped because it
    // belongs to the shown subprogram.
    root->debug.break_points.push_back(break_point(break_point::at_block, 1, 1, "x", "x"));
    root->debug.break_points.push_back(break_point(break_point::at_block, 0, 2, "z", "z"));

    // A point toggled with an unstored text change pending: the blocks of the old text go.
    x->inputs[0].text = "DI1.1";
    x->has_point = true;
    record_changes();
    QSignalSpy set(scene, &program_scene::breakpoint_set);
    scene->breakpoint_edited(x);
    // The stored pose takes both the point and the new body, and the blocks parsed from the old
    // text are cleared.
    EXPECT_TRUE(shown().poses[0].has_point);
    EXPECT_EQ(shown().poses[0].body, "x = not(DI1.1)");
    EXPECT_EQ(shown().size(), 0u);
    // The shown subprogram's points leave the debugger's list; the page writes them anew.
    ASSERT_EQ(root->debug.break_points.size(), 1u);
    // The one point left is the one with snum 0, from outside the shown subprogram.
    EXPECT_EQ(root->debug.break_points[0].snum, 0u);
    // element_changed is emitted once, naming x.
    EXPECT_EQ(changes, (std::vector<const QGraphicsItem*> {x}));
    EXPECT_EQ(set.count(), 1);
}
