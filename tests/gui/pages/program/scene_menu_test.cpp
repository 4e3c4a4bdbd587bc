// The scene's context menu by what a right press hits, and its commands: copy and paste
// between scenes through the shared clipboard, duplicate, comments, the public flag, watches,
// break point conditions and the jump to an input's source.
#include "gesture_fixture.h"

#include "zelta7/channels/analog_output.h"
#include "zelta7/program/program.h"

#include <QSignalSpy>

#include <utility>

using namespace scene_test;

namespace {

// An entry that is enabled and, if asked, checked; off gives one that is shown but disabled.
menu_entry on(const char* text, bool checked = false)
{
    return {text, true, checked};
}
menu_entry off(const char* text)
{
    return {text, false, false};
}
const menu_entry sep {"-", true, false};

class scene_menu_test : public gesture_fixture {
protected:
    // The analog output needs its hand flag so that "Set hand value" can appear in a menu while
    // debugging.
    scene_menu_test()
    {
        // The analog output takes hand values.
        auto* ao = dynamic_cast<analog_output*>(root->chans.find_channel(cnumber(120, 0)));
        ao->enabled = true;
        ao->is_hand = true;
    }

    // a feeds b's first input; blocks of an analog output, a discrete input and a regulator;
    // a comment.
    void blocks()
    {
        add(OP_AND, "a", QPointF(200, 200));
        // b's first input names a, so rebuilding the arrows makes one link from a to b, and that
        // link is arrows().front() in the cases below.
        add(OP_SUB, "b", QPointF(600, 200))->inputs[0].text = "a";
        add(OP_NONE, "AO1.1", QPointF(200, 600));
        add(OP_NONE, "DI1.1", QPointF(600, 600));
        add(OP_NONE, "REG1", QPointF(1000, 600));
        // The comment sits far below the other blocks in z.
        program_block* note = add(OP_EXCEPTION_RUN, "Comment1", QPointF(1000, 200));
        note->setZValue(-5000);
        scene->rebuild_arrows();
        // Routing gives the link a path, whose midpoint the link cases press on.
        scene->on_route();
    }
    program_block* block(const char* name) { return scene->find_block(name); }

    // The entries of the menu a right press at p shows.
    menu_entries right_click(QPointF p)
    {
        // The move sets the hover first; the menus are cleared so that back() is this press's
        // menu; choosing "" closes the menu without running a command.
        move(p);
        menus.clear();
        choose("");
        press(p, Qt::RightButton);
        release(p, Qt::RightButton);
        // Returns a one-entry sentinel when no menu was shown, so a case that expects entries
        // fails with a readable difference.
        return menus.empty() ? menu_entries {{"no menu", false, false}} : menus.back();
    }

    // Names of the blocks of a scene in order.
    static std::vector<std::string> names(const program_scene* s)
    {
        std::vector<std::string> out;
        for (const program_block* b : s->blocks())
            out.push_back(b->name);
        return out;
    }
};

} // namespace

TEST_F(scene_menu_test, entries_and_their_states_by_what_the_press_hits)
{
    blocks();
    // The menu on a single block with an empty clipboard: everything enabled except Paste.
    const menu_entries plain {on("Copy"), off("Paste"), on("Remove"), on("Dublicate"), sep, on("Route"), sep,
                              on("Public"), sep, on("Add to watches"), on("Props")};
    struct menu_case {
        const char* what;
        std::vector<const char*> selected;
        std::function<QPointF()> where;
        bool debugging;
        bool clipboard;
        menu_entries entries;
    };
    // The points are computed when each case runs, from the blocks as they are then.
    const auto body_of = [this](const char* n) {
        return [this, n] { return body(block(n)); };
    };
    const auto name_of = [this](const char* n) {
        // A point above the block's body, where its name is drawn.
        return [this, n] { return block(n)->mapToScene(QPointF(20, -10)); };
    };
    // A point far from every block and from the link.
    const auto empty = [] { return QPointF(1400, 1000); };
    const auto on_link = [this] { return scene->arrows().front()->route_path.pointAtPercent(0.5); };
    const menu_case cases[] = {
        {"empty space", {}, empty, false, false, {on("Add comment")}},
        {"empty space, blocks copied", {}, empty, false, true, {on("Paste"), sep, on("Add comment")}},
        {"a block", {}, body_of("a"), false, false, plain},
        {"a block, blocks copied", {}, body_of("a"), false, true,
         {on("Copy"), on("Paste"), on("Remove"), on("Dublicate"), sep, on("Route"), sep, on("Public"), sep,
          on("Add to watches"), on("Props")}},
        {"one of two selected blocks", {"a", "b"}, body_of("a"), false, false,
         {on("Copy"), off("Paste"), on("Remove"), on("Dublicate"), sep, on("Route"), sep, off("Public"), sep,
          on("Add to watches"), off("Props")}},
        {"a comment", {}, body_of("Comment1"), false, false,
         {on("Copy"), off("Paste"), on("Remove"), on("Dublicate"), sep, on("Route"), sep, off("Public"), sep,
          off("Add to watches"), on("Props")}},
        {"the name of an unselected block beside a selected one", {"a"}, name_of("b"), false, true,
         {on("Paste"), sep, on("Add comment")}},
        {"a discrete input's block", {}, body_of("DI1.1"), false, false, {on("Remove"), on("Add to watches")}},
        {"a regulator's block", {}, body_of("REG1"), false, false, {on("Remove")}},
        {"a link", {}, on_link, false, false, {on("Remove")}},
        // A running program's schema: watches, hand values and break points only.
        {"empty space while debugging", {}, empty, true, true, {}},
        {"a block while debugging", {}, body_of("a"), true, false, {on("Add to watches")}},
        {"an analog output's block while debugging", {}, body_of("AO1.1"), true, false,
         {on("Add to watches"), on("Set hand value")}},
        {"a discrete input's block while debugging", {}, body_of("DI1.1"), true, false, {on("Add to watches")}},
        {"a regulator's block while debugging", {}, body_of("REG1"), true, false, {}},
        {"a link while debugging", {}, on_link, true, false, {}},
    };
    for (const menu_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty clipboard; a case that wants one filled copies b, and
        // then the selection is cleared so the copy's selection does not carry into the case.
        block_clipboard::entries().clear();
        if (c.clipboard) {
            block("b")->setSelected(true);
            scene->on_menu_copy();
        }
        scene->clearSelection();
        for (const char* n : c.selected)
            block(n)->setSelected(true);
        // The run state is set only for this case's press and reset right after, so the next case
        // starts without debugging.
        root->debug.run_state = c.debugging ? debug_data::running : debug_data::not_running;
        EXPECT_EQ(right_click(c.where()), c.entries);
        root->debug.run_state = debug_data::not_running;
        // The press left the menu's point for new comments and pastes.
        EXPECT_EQ(scene->press_point, c.where());
    }
}

TEST_F(scene_menu_test, the_input_under_the_mouse_adds_the_jump_to_its_source_and_a_break_point_its_edit)
{
    blocks();
    program_block* b = block("b");
    // Public makes the "Public" entry checked and puts "public" at the head of b's text line.
    b->is_public = true;
    // b's first input label, which names a.
    const QPointF label = b->mapToScene(b->input_label_rect(0).center());
    // The jump entry comes first, then a separator, then the block's own entries.
    EXPECT_EQ(right_click(label),
              (menu_entries {on("Go to syms a"), sep, on("Copy"), off("Paste"), on("Remove"), on("Dublicate"), sep,
                             on("Route"), sep, on("Public", true), sep, on("Add to watches"), on("Props")}));
    // Chosen, it asks the page for the symbol with the block's line.
    std::vector<std::pair<std::string, std::string>> asked;
    // Every go_to signal is recorded with its symbol and the block's line.
    QObject::connect(scene, &program_scene::go_to,
                     [&asked](const std::string& sym, const std::string& body) { asked.emplace_back(sym, body); });
    move(label);
    choose("Go to syms a");
    // The press alone runs the chosen entry, without a release.
    press(label, Qt::RightButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, "a");
    EXPECT_EQ(asked[0].second, "public b = sub(a; 0)");

    // The regulator's break point, even while debugging.
    program_block* reg = block("REG1");
    // The point marker can be hit only while the block has a point; while debugging it is the only
    // entry.
    reg->has_point = true;
    root->debug.run_state = debug_data::running;
    EXPECT_EQ(right_click(reg->mapToScene(reg->point_marker_rect().center())), (menu_entries {on("Edit point..")}));
}

TEST_F(scene_menu_test, states_are_set_on_the_entries_not_shown_too)
{
    blocks();
    const QPointF on_link = scene->arrows().front()->route_path.pointAtPercent(0.5);
    // The menu is built for a press on the link without being shown, so the states of its hidden
    // entries can be read as well.
    program_scene::context_menu m = scene->build_context_menu(on_link);
    EXPECT_TRUE(m.remove->isEnabled());
    EXPECT_FALSE(m.copy->isEnabled());
    EXPECT_FALSE(m.props->isEnabled());
    EXPECT_FALSE(m.hand_value->isEnabled());
    EXPECT_TRUE(m.go_to->isEnabled());
    EXPECT_TRUE(m.comment->isEnabled());
    EXPECT_EQ(m.menu->title(), QStringLiteral("Context menu"));
    EXPECT_EQ(m.menu->parent(), view);
    // The arrow became the selection.
    EXPECT_TRUE(scene->arrows().front()->isSelected());
}

TEST_F(scene_menu_test, a_right_press_selects_the_block_under_it_and_runs_the_chosen_entry)
{
    blocks();
    // b is selected first, to show that the right press on a replaces the selection.
    block("b")->setSelected(true);
    const std::size_t n = scene->blocks().size();
    move(body(block("a")));
    choose("Dublicate");
    press(body(block("a")), Qt::RightButton);
    // a alone was selected, then duplicated below itself.
    ASSERT_EQ(scene->blocks().size(), n + 1);
    program_block* copy = scene->blocks().back();
    // a stood at (200, 200); its copy comes at (200, 400).
    EXPECT_EQ(copy->pos(), QPointF(200, 400));
    EXPECT_TRUE(copy->isSelected());
    EXPECT_FALSE(block("a")->isSelected());
    EXPECT_FALSE(block("b")->isSelected());
}

// ---- copy, paste, duplicate ---------------------------------------------------------------------

TEST_F(scene_menu_test, a_pair_pasted_into_its_own_scene_gets_the_next_free_names_and_its_link)
{
    add(OP_AND, "block1", QPointF(200, 200));
    add(OP_SUB, "block2", QPointF(400, 200))->inputs[0].text = "block1";
    // block3 is free while block4 is taken, so a paste must take block3 and then skip to block5.
    add(OP_OR, "block4", QPointF(200, 600));
    scene->rebuild_arrows();
    block("block1")->setSelected(true);
    block("block2")->setSelected(true);
    // The shortcut fills the clipboard with one entry per block; each offset is taken from the
    // first block, so block2's is (400 − 200, 200 − 200) = (200, 0).
    shortcut(Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(block_clipboard::entries().size(), 2u);
    EXPECT_EQ(block_clipboard::entries()[1].offset, QPointF(200, 0));

    // A press at (1010, 830) is expected to bring the pair's base point to (1000, 840).
    scene->press_point = QPointF(1010, 830);
    // One paste must add exactly one undo snapshot.
    const std::size_t n = snapshots();
    scene->on_menu_paste();
    EXPECT_EQ(names(scene), (std::vector<std::string> {"block1", "block2", "block4", "block3", "block5"}));
    program_block* first = block("block3");
    program_block* second = block("block5");
    // The base point snapped to the nearest grid corner, the pair keeping its spacing.
    EXPECT_EQ(first->pos(), QPointF(1000, 840));
    EXPECT_EQ(second->pos(), QPointF(1200, 840));
    // The copy's input is renamed along with its source, so it reads the copy, not the original.
    EXPECT_EQ(second->inputs[0].text, "block3");
    ASSERT_NE(scene->find_arrow(second, first, 0), nullptr);
    EXPECT_FALSE(scene->find_arrow(second, first, 0)->route_path.isEmpty());
    EXPECT_TRUE(first->isSelected() && second->isSelected());
    EXPECT_FALSE(block("block1")->isSelected());
    EXPECT_EQ(snapshots(), n + 1);
    // The originals keep their link.
    EXPECT_NE(scene->find_arrow(block("block2"), block("block1"), 0), nullptr);

    // A second paste without a press goes to the same place.
    scene->on_menu_paste();
    EXPECT_EQ(scene->blocks().back()->pos(), QPointF(1200, 840));
}

TEST_F(scene_menu_test, blocks_pasted_into_another_subprogram_keep_object_blocks_and_find_their_sources_there)
{
    // The copied group: a discrete input's block, a reader of it, a reader of an identifier and
    // a reader of a block that stays behind.
    root->prog.set_prog_id(cnumber(0, 1), "start_btn");
    // The group copies an object block, a block reading it, a block reading an identifier set on
    // the subprogram list, and a block whose source is left out of the copy.
    add(OP_NONE, "DI1.2", QPointF(200, 200));
    add(OP_AND, "reader", QPointF(400, 200))->inputs[0].text = "DI1.2";
    add(OP_NOT, "by_id", QPointF(400, 400))->inputs[0].text = "start_btn";
    add(OP_OR, "stays", QPointF(200, 600));
    add(OP_NOT, "far", QPointF(400, 600))->inputs[0].text = "stays";
    scene->rebuild_arrows();
    for (const char* n : {"DI1.2", "reader", "by_id", "far"})
        block(n)->setSelected(true);
    scene->on_menu_copy();

    // The other subprogram's scene already shows the discrete input.
    root->prog.push_back(subprogram());
    // The pushed subprogram is the third in the list.
    subprogram& other = root->prog.at(2);
    other.set_caption("Valves");
    // Bound, not shown: showing it would take the window's page away.
    auto* other_page = new test::page<>(&window);
    other_page->bind(&other);
    schema_scene target(other_page);
    // The target already holds a DI1.2 block, so the pasted one is not added again and the pasted
    // readers link to this one.
    auto* existing = new program_block(&target, block_type(OP_NONE), "DI1.2");
    target.addItem(existing);
    existing->setPos(800, 800);
    target.press_point = QPointF(2000, 2000);
    target.on_menu_paste();

    // The pasted blocks take fresh names block1 to block3; only the object block keeps its name
    // and appears once.
    EXPECT_EQ(names(&target), (std::vector<std::string> {"DI1.2", "block1", "block2", "block3"}));
    program_block* reader = target.find_block("block1");
    program_block* by_id = target.find_block("block2");
    program_block* far = target.find_block("block3");
    EXPECT_NE(target.find_arrow(reader, existing, 0), nullptr);
    EXPECT_NE(target.find_arrow(by_id, existing, 0), nullptr);
    EXPECT_EQ(by_id->inputs[0].text, "start_btn");
    // Its source is not there: the text stays, unlinked.
    EXPECT_EQ(far->inputs[0].text, "stays");
    EXPECT_TRUE(target.arrows(far).empty());
    // Just the two links to the existing discrete input are made.
    EXPECT_EQ(target.arrows().size(), 2u);
}

TEST_F(scene_menu_test, a_paste_past_the_recommended_count_asks_and_no_leaves_the_scene)
{
    // Ninety-five blocks laid out twenty per row, 200 apart.
    for (int i = 0; i < 95; ++i)
        add(OP_AND, "n" + std::to_string(i), QPointF(200 + 200 * (i % 20), 200 + 200 * (i / 20)));
    for (int i = 0; i < 6; ++i)
        block(("n" + std::to_string(i)).c_str())->setSelected(true);
    // Six copied on top of 95 would make 101, past the hundred that is asked about.
    scene->on_menu_copy();
    scene->press_point = QPointF(1000, 5000);

    prompt.answer_button(QStringLiteral("No"));
    const std::size_t n = snapshots();
    scene->on_menu_paste();
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Exceed blocks"));
    EXPECT_EQ(scene->blocks().size(), 95u);
    // Answered No: no block is added and no snapshot is taken.
    EXPECT_EQ(snapshots(), n);

    // Five stay within a hundred: no question.
    block_clipboard::entries().pop_back();
    scene->on_menu_paste();
    EXPECT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(scene->blocks().size(), 100u);
}

TEST_F(scene_menu_test, without_a_free_name_paste_and_duplicate_are_refused_before_anything_changes)
{
    add(OP_AND, "a", QPointF(200, 200));
    add(OP_NONE, "DI1.1", QPointF(200, 400));
    block("a")->setSelected(true);
    block("DI1.1")->setSelected(true);
    scene->on_menu_copy();
    // Every name hash is some public name's.
    for (std::uint32_t h = 0; h < 65536; ++h) {
        name_hash_record r;
        r.name = "taken" + std::to_string(h);
        r.name_hash = h;
        root->prog.names.push_back(r);
    }
    const std::size_t n = snapshots();
    scene->on_menu_paste();
    scene->on_menu_dubl();
    EXPECT_EQ(scene->blocks().size(), 2u);
    // Both commands stop before any change: no block, no snapshot, one message box each.
    EXPECT_EQ(snapshots(), n);
    ASSERT_EQ(prompt.boxes().size(), 2u);
    for (const prompt_box& box : prompt.boxes())
        EXPECT_EQ(box.text, QStringLiteral("No free block name is left."));
    EXPECT_EQ(prompt.boxes()[0].title, QStringLiteral("Paste"));
    EXPECT_EQ(prompt.boxes()[1].title, QStringLiteral("Dublicate"));

    // Object blocks keep their names: copying only them needs none.
    scene->clearSelection();
    block("DI1.1")->setSelected(true);
    scene->on_menu_copy();
    auto* other_page = new test::page<>(&window);
    root->prog.push_back(subprogram());
    other_page->bind(&root->prog.at(2));
    schema_scene target(other_page);
    target.on_menu_paste();
    EXPECT_EQ(names(&target), (std::vector<std::string> {"DI1.1"}));
}

TEST_F(scene_menu_test, duplicates_stand_at_the_offsets_unpublished_linked_among_themselves_and_unrouted)
{
    // Duplicates are placed at the subprogram's offsets from their originals: a at (200, 200) goes
    // to (240, 600), b at (600, 200) to (640, 600).
    shown().scheme_settings.off_x = 40;
    shown().scheme_settings.off_y = 400;
    add(OP_AND, "a", QPointF(200, 200))->is_public = true;
    add(OP_SUB, "b", QPointF(600, 200))->inputs[0].text = "a";
    add(OP_NONE, "DI1.1", QPointF(1000, 200));
    block("b")->inputs[1].text = "DI1.1";
    block("b")->setZValue(3);
    scene->rebuild_arrows();
    // DI1.1 is selected too, but as an object block it is not duplicated; b's copy keeps reading
    // the original DI1.1.
    for (const char* n : {"a", "b", "DI1.1"})
        block(n)->setSelected(true);
    const std::size_t n = snapshots();
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(names(scene), (std::vector<std::string> {"a", "b", "DI1.1", "block1", "block2"}));
    program_block* a2 = block("block1");
    program_block* b2 = block("block2");
    EXPECT_EQ(a2->pos(), QPointF(240, 600));
    EXPECT_EQ(b2->pos(), QPointF(640, 600));
    EXPECT_FALSE(a2->is_public);
    EXPECT_TRUE(block("a")->is_public);
    EXPECT_EQ(b2->zValue(), 3);
    EXPECT_EQ(b2->inputs[0].text, "block1");
    EXPECT_EQ(b2->inputs[1].text, "DI1.1");
    ASSERT_NE(scene->find_arrow(b2, a2, 0), nullptr);
    // The copied link has no route yet.
    EXPECT_TRUE(scene->find_arrow(b2, a2, 0)->route_path.isEmpty());
    EXPECT_NE(scene->find_arrow(b2, block("DI1.1"), 1), nullptr);
    EXPECT_TRUE(a2->isSelected() && b2->isSelected());
    EXPECT_FALSE(block("a")->isSelected());
    EXPECT_EQ(snapshots(), n + 1);
    EXPECT_EQ(a2->type.value(), static_cast<std::uint32_t>(OP_AND));
}

// ---- the other commands -------------------------------------------------------------------------

TEST_F(scene_menu_test, comments_take_the_first_free_number_and_go_to_the_menus_point)
{
    // The comment is placed at the menu's press point.
    scene->press_point = QPointF(400, 800);
    scene->on_add_comment();
    program_block* first = block("Comment1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->color, 0xFFFC);
    EXPECT_EQ(first->zValue(), -5000);
    EXPECT_EQ(first->comment, "Comment text");
    EXPECT_EQ(first->pos(), QPointF(400, 800));
    EXPECT_TRUE(first->isSelected());
    scene->on_add_comment();
    ASSERT_NE(block("Comment2"), nullptr);
    block("Comment2")->setSelected(false);
    first->setSelected(true);
    // Removing Comment1 frees its number for the next comment.
    scene->on_menu_rem();
    // The removed number is taken again; the second keeps its own.
    scene->on_add_comment();
    EXPECT_NE(block("Comment1"), nullptr);
    EXPECT_NE(block("Comment2"), nullptr);
    EXPECT_EQ(block("Comment3"), nullptr);
    // Without a press the comment goes to the view's top left corner.
    scene->press_point = QPointF();
    view->horizontalScrollBar()->setValue(400);
    view->verticalScrollBar()->setValue(600);
    scene->on_add_comment();
    EXPECT_EQ(block("Comment3")->pos(), view->mapToScene(QPoint(0, 0)));
}

TEST_F(scene_menu_test, the_public_flag_toggles_for_one_selected_block_in_one_step)
{
    add(OP_AND, "a", QPointF(200, 200));
    add(OP_OR, "b", QPointF(600, 200));
    QSignalSpy changed(scene, &program_scene::element_changed);
    block("a")->setSelected(true);
    const std::size_t n = snapshots();
    // With exactly one block selected the flag flips, with one snapshot and one element_changed
    // signal.
    scene->on_menu_publ();
    EXPECT_TRUE(block("a")->is_public);
    EXPECT_EQ(snapshots(), n + 1);
    ASSERT_EQ(changed.count(), 1);
    // With a second block selected as well, the command changes neither block.
    block("b")->setSelected(true);
    scene->on_menu_publ();
    EXPECT_TRUE(block("a")->is_public);
    EXPECT_FALSE(block("b")->is_public);
}

TEST_F(scene_menu_test, watches_fill_the_slot_after_the_last_used_one)
{
    add(OP_AND, "a", QPointF(200, 200));
    add(OP_OR, "b", QPointF(600, 200));
    root->tables.push_back(table());
    QSignalSpy added(scene, &program_scene::watch_added);
    auto& list = root->debug.watches;
    // A fresh debug state holds 25 watch slots.
    ASSERT_EQ(list.size(), 25u);
    struct slot_case {
        const char* what;
        std::function<void()> prepare;
        std::size_t slot;
        std::size_t size;
    };
    const slot_case cases[] = {
        {"all empty: the first", [&] {}, 0, 25},
        {"after the last used", [&] { list[3].str_f = "x"; }, 4, 25},
        {"the last used is the last: appended", [&] { list[24].str_f = "x"; }, 25, 26},
        {"an empty list: appended", [&] { list.clear(); }, 0, 1},
    };
    for (const slot_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh debug state; list still refers to it, because the member
        // is assigned new contents rather than replaced as an object.
        root->debug = debug_data();
        // Each case leaves the first empty slot at a different place: at the start, after index 3,
        // past the end of a full list, or in an empty list.
        c.prepare();
        scene->clearSelection();
        block("b")->setSelected(true);
        scene->on_menu_add_to_watches();
        ASSERT_EQ(list.size(), c.size);
        const watch& w = list[c.slot];
        EXPECT_EQ(w.str_f, "b");
        EXPECT_EQ(w.bname, "b");
        EXPECT_EQ(w.str_s, -1);
        EXPECT_EQ(w.type_f, shown().display_name());
        // The block of this subprogram (number 1).
        EXPECT_EQ(w.type_s, 3001);
        EXPECT_EQ(w.run_index, 1);
    }
    // Announced also with nothing selected.
    const int before = added.count();
    scene->clearSelection();
    scene->on_menu_add_to_watches();
    EXPECT_EQ(added.count(), before + 1);
}

TEST_F(scene_menu_test, a_break_points_conditions_are_edited_stored_and_announced_in_one_step)
{
    add(OP_AND, "a", QPointF(200, 200));
    program_block* a = block("a");
    a->has_point = true;
    // The hover on the point marker decides which block on_edit_point edits.
    move(a->mapToScene(a->point_marker_rect().center()));
    ASSERT_EQ(a->hover_kind, program_block::region_marker);
    QSignalSpy set(scene, &program_scene::breakpoint_set);
    const std::size_t n = snapshots();
    answer_dialog([](QDialog& d) {
        EXPECT_STREQ(d.metaObject()->className(), "cond_watch_dlg");
        return int(QDialog::Accepted);
    });
    // An accepted dialog stores the point into the shown subprogram's records, with one snapshot
    // and one breakpoint_set signal.
    scene->on_edit_point();
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(snapshots(), n + 1);
    ASSERT_EQ(shown().poses.size(), 1u);
    EXPECT_TRUE(shown().poses[0].has_point);

    // Cancelled: nothing.
    answer_dialog([](QDialog&) { return int(QDialog::Rejected); });
    // A rejected dialog sends no signal and takes no snapshot.
    scene->on_edit_point();
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(snapshots(), n + 1);
    // A block without a point opens nothing.
    a->has_point = false;
    // Without a point, the command opens no dialog.
    scene->on_edit_point();
    EXPECT_TRUE(dialogs.empty());
}
