// The undo ring (wrap, the redo tail, the older history kept when an undone ring is cut, the
// bounds of both walks), and undo and redo on a scene that shows several subprograms, one
// after another, also one made where a removed one stood.
#include "scene_fixture.h"

#include <QKeyEvent>
#include <QTest>

#include <optional>
#include <vector>

using namespace scene_test;

namespace {

std::vector<std::uint64_t> owners(const scene_history& h)
{
    std::vector<std::uint64_t> out;
    for (const scene_snapshot& s : h.entries)
        out.push_back(s.owner);
    return out;
}

// n snapshots owned by first, first + 1, ...
void push(scene_history& h, std::uint64_t first, int n)
{
    for (int i = 0; i < n; ++i) {
        scene_snapshot s;
        s.owner = first + static_cast<std::uint64_t>(i);
        h.push(std::move(s));
    }
}

class scene_undo_test : public scene_fixture {
protected:
    void key(int k, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QKeyEvent e(QEvent::KeyPress, k, mods);
        QCoreApplication::sendEvent(scene, &e);
    }
    QPointF at(const char* name) { return scene->find_block(name)->pos(); }
};

} // namespace

TEST(scene_history, the_ring_wraps_to_its_oldest_entry_once_full)
{
    scene_history h;
    EXPECT_FALSE(h.undo_step());
    EXPECT_FALSE(h.redo_step());
    push(h, 1, scene_history::capacity);
    EXPECT_EQ(h.position, 999);
    EXPECT_EQ(h.entries.size(), 1000u);
    // The next one takes the oldest entry's place.
    push(h, 1001, 1);
    EXPECT_EQ(h.position, 0);
    EXPECT_EQ(h.entries.size(), 1000u);
    EXPECT_EQ(h.entries[0].owner, 1001u);
    EXPECT_EQ(h.entries[1].owner, 2u);
    // Undo walks back across the wrap, at most 999 steps.
    EXPECT_TRUE(h.undo_step());
    EXPECT_EQ(h.position, 999);
    int steps = 1;
    while (h.undo_step())
        ++steps;
    EXPECT_EQ(steps, 999);
    EXPECT_EQ(h.entries[static_cast<std::size_t>(h.position)].owner, 2u);
    // Redo back to the newest, and no further.
    steps = 0;
    while (h.redo_step())
        ++steps;
    EXPECT_EQ(steps, 999);
    EXPECT_EQ(h.offset, 0);
    EXPECT_EQ(h.entries[static_cast<std::size_t>(h.position)].owner, 1001u);
}

TEST(scene_history, an_edit_after_undoing_loses_the_undone_steps_only)
{
    scene_history h;
    push(h, 1, 5);
    ASSERT_TRUE(h.undo_step());
    ASSERT_TRUE(h.undo_step());
    push(h, 100, 1);
    EXPECT_EQ(owners(h), (std::vector<std::uint64_t> {1, 2, 3, 100}));
    EXPECT_EQ(h.offset, 0);
    EXPECT_FALSE(h.redo_step());

    // In a full ring the entries past the newest one are the oldest history, not undone steps:
    // they stay.
    scene_history full;
    push(full, 1, 1010);
    ASSERT_EQ(full.entries[static_cast<std::size_t>(full.position)].owner, 1010u);
    ASSERT_TRUE(full.undo_step());
    ASSERT_TRUE(full.undo_step());
    push(full, 2000, 1);
    ASSERT_EQ(full.entries.size(), 999u);
    EXPECT_EQ(full.entries.front().owner, 11u);
    EXPECT_EQ(full.entries[997].owner, 1008u);
    EXPECT_EQ(full.entries.back().owner, 2000u);
    EXPECT_EQ(full.position, 998);
    int steps = 0;
    while (full.undo_step())
        ++steps;
    EXPECT_EQ(steps, 998);

    full.clear();
    EXPECT_TRUE(full.entries.empty());
    EXPECT_EQ(full.position, -1);
    EXPECT_EQ(full.offset, 0);
}

TEST_F(scene_undo_test, ctrl_z_and_ctrl_x_walk_the_snapshots_of_the_shown_subprogram)
{
    add(OP_AND, "a", QPointF(400, 400));
    scene->store(shown());
    scene->load_subprogram(&shown());
    ASSERT_EQ(scene->history.entries.size(), 1u);
    scene->find_block("a")->setPos(800, 400);
    scene->push_undo();
    scene->find_block("a")->setPos(1200, 400);
    scene->push_undo();

    key(Qt::Key_Z);
    EXPECT_EQ(at("a"), QPointF(800, 400));
    key(Qt::Key_Z);
    EXPECT_EQ(at("a"), QPointF(400, 400));
    // At the oldest entry undo does nothing.
    key(Qt::Key_Z);
    EXPECT_EQ(at("a"), QPointF(400, 400));
    key(Qt::Key_X);
    EXPECT_EQ(at("a"), QPointF(800, 400));
    key(Qt::Key_X);
    key(Qt::Key_X);
    EXPECT_EQ(at("a"), QPointF(1200, 400));
    // Other modifiers than Ctrl alone do nothing.
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(at("a"), QPointF(1200, 400));

    // Undo, then an edit: redo has nothing left.
    key(Qt::Key_Z);
    scene->find_block("a")->setPos(1600, 400);
    scene->push_undo();
    key(Qt::Key_X);
    EXPECT_EQ(at("a"), QPointF(1600, 400));
    key(Qt::Key_Z);
    EXPECT_EQ(at("a"), QPointF(800, 400));
}

TEST_F(scene_undo_test, snapshots_are_restored_only_into_the_subprogram_they_were_taken_from)
{
    subprogram& first = root->prog.at(0);
    window.show_page(*page, first);
    add(OP_AND, "a", QPointF(400, 400));
    scene->store(first);
    scene->load_subprogram(&first);
    scene->find_block("a")->setPos(800, 400);
    scene->push_undo();

    // The page shows the other subprogram: undo walks past the first one's snapshots and
    // restores nothing; the history stays where it was.
    window.show_page(*page, shown());
    scene->load_subprogram(&shown());
    EXPECT_TRUE(scene->blocks().empty());
    const int position = scene->history.position;
    key(Qt::Key_Z);
    EXPECT_TRUE(scene->blocks().empty());
    EXPECT_EQ(scene->history.position, position);
    EXPECT_EQ(scene->history.offset, 0);

    // Its own edits undo as ever.
    add(OP_OR, "b", QPointF(400, 800));
    scene->push_undo();
    key(Qt::Key_Z);
    EXPECT_TRUE(scene->blocks().empty());
    key(Qt::Key_X);
    EXPECT_NE(scene->find_block("b"), nullptr);

    // Back on the first, the walk skips the second's snapshots.
    window.show_page(*page, first);
    scene->load_subprogram(&first);
    key(Qt::Key_Z);
    ASSERT_NE(scene->find_block("a"), nullptr);
    EXPECT_EQ(at("a"), QPointF(800, 400));
    key(Qt::Key_Z);
    EXPECT_EQ(at("a"), QPointF(400, 400));

    scene->history.clear();
    key(Qt::Key_Z);
    EXPECT_EQ(at("a"), QPointF(400, 400));
    EXPECT_TRUE(scene->history.entries.empty());
}

TEST_F(scene_undo_test, a_subprogram_made_where_a_removed_one_stood_gets_none_of_its_snapshots)
{
    std::optional<subprogram> slot;
    slot.emplace();
    const subprogram* address = &*slot;
    window.show_page(*page, *slot);
    add(OP_AND, "a", QPointF(400, 400));
    scene->store(*slot);
    scene->load_subprogram(&*slot);
    scene->find_block("a")->setPos(800, 400);
    scene->push_undo();

    slot.reset();
    slot.emplace();
    ASSERT_EQ(&*slot, address);
    window.show_page(*page, *slot);
    scene->load_subprogram(&*slot);
    key(Qt::Key_Z);
    EXPECT_TRUE(scene->blocks().empty());
    key(Qt::Key_X);
    EXPECT_TRUE(scene->blocks().empty());
}
