/*
 * Tests the table model of a program's subprograms and the model of the calls held by one group
 * subprogram. Both are built over a zelta7 root and a page widget whose host window records each
 * view call the models make. The fixture appends subprograms straight into root.prog before a
 * model is built. Later changes go through the models, or through begin_reset and end_reset. Tests
 * clear the recorded calls just before the step they check, so any begin_reset, end_reset and
 * expand seen afterwards come from that step alone. A group row names the subprogram it calls by
 * storing that subprogram's name hash as a float in its first argument.
 */
#include "gui/framework/mime_data.h"
#include "gui/models/program_model.h"
#include "gui/models/unit_model.h"

#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/program/block.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QSignalSpy>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// A text other than `avoid` whose name hash equals that of `target`.
std::string hash_twin(const std::string& target, const std::string& avoid = std::string())
{
    // Tries x0, x1, x2 and so on in order and returns the first one whose hash matches. The loop
    // has no bound, so the call returns only once such a candidate turns up.
    const std::uint32_t wanted = name_hash(target);
    for (int i = 0;; ++i) {
        const std::string candidate = "x" + std::to_string(i);
        if (candidate != target && candidate != avoid && name_hash(candidate) == wanted)
            return candidate;
    }
}

class program_model_test : public ::testing::Test {
protected:
    // Returns the element stored in root.prog rather than the local s, so edits made through the
    // result reach the list the models read.
    subprogram& add(const std::string& caption, std::uint32_t type = SUBPROGRAM_USUAL, std::size_t blocks = 0)
    {
        subprogram s;
        s.set_caption(caption);
        s.type = type;
        for (std::size_t i = 0; i < blocks; ++i)
            s.add_block(OP_AND);
        root.prog.push_back(s);
        return root.prog.at(root.prog.size() - 1);
    }

    // A group row calling the subprogram captioned `caption`.
    static block call_of(const std::string& caption)
    {
        // The group model reads this first argument as the hash of the called subprogram, as the
        // UserRole checks below show.
        block b(OP_NONE, 0);
        b.args.push_back(block_arg(static_cast<float>(name_hash(caption))));
        return b;
    }

    // Captions in list order, for comparing the order left after a removal.
    std::vector<std::string> captions() const
    {
        std::vector<std::string> result;
        for (const subprogram& s : root.prog)
            result.push_back(s.caption());
        return result;
    }

    zelta7 root;
    test::host_window window;
    // Parented to the host window, so Qt deletes it with the window. The models take this page as
    // their parent.
    QWidget* page = new QWidget(&window);
};

TEST_F(program_model_test, lists_captions_block_counts_and_group_icons)
{
    add("Pumps", SUBPROGRAM_USUAL, 3);
    add("All", SUBPROGRAM_GROUP);
    program_model model(page, &root.prog);
    test::attach_model_tester(&model);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Caption"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Block count"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Pumps"));
    // Column 1 gives the number of blocks, which is the 3 that add appended.
    EXPECT_EQ(model.data(model.index(0, 1)).toUInt(), 3u);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    // Only the group row has an icon, and only in column 0.
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::DecorationRole).isValid());
    // A table: a subprogram's blocks are no rows here.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.columnCount(model.index(0, 0)), 0);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    // index_of maps a subprogram to column 0 of its row. A block inside a subprogram has no index
    // here.
    EXPECT_EQ(model.index_of(&root.prog.at(1)), model.index(1, 0));
    EXPECT_FALSE(model.index_of(&root.prog.at(0).at(0)).isValid());
    // The subprogram page selects a subprogram in the project tree through such a model.
    window.clear_calls();
    // Emitting the model's signal reaches the host's set_curr_index, which records the
    // subprogram's pointer in u.
    emit model.set_curr_index(root.prog.at(1));
    ASSERT_EQ(window.call_names(), (std::vector<std::string> { "set_curr_index" }));
    EXPECT_EQ(window.calls()[0].u, &root.prog.at(1));
}

TEST_F(program_model_test, a_subprogram_a_group_calls_shows_grey_and_disabled_until_the_call_goes)
{
    add("Pumps", SUBPROGRAM_USUAL, 1);
    subprogram& group = add("All", SUBPROGRAM_GROUP);
    group.push_back(call_of("Pumps"));
    program_model model(page, &root.prog);
    test::attach_model_tester(&model);
    // Checked on column 1. Pumps, which is called by the group, is grey and not enabled but can
    // still be selected. The group's own row is unchanged.
    const QModelIndex pumps = model.index(0, 1);
    EXPECT_EQ(model.data(pumps, Qt::ForegroundRole).value<QColor>(), QColor(Qt::lightGray));
    EXPECT_FALSE(model.flags(pumps) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model.flags(pumps) & Qt::ItemIsSelectable);
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model.flags(model.index(1, 0)) & Qt::ItemIsEnabled);

    // A group model over the same group removes the only call. The program model, which is not
    // rebuilt, then shows Pumps as ordinary again, so its state follows the group's current calls.
    subprogram_group_model rows(page, &group);
    test::attach_model_tester(&rows);
    ASSERT_TRUE(rows.removeRows(0, 1));
    EXPECT_FALSE(model.data(pumps, Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model.flags(pumps) & Qt::ItemIsEnabled);
}

TEST_F(program_model_test, insertion_adds_one_subprogram_and_resets_the_main_windows_views)
{
    add("Pumps");
    auto* model = new program_model(page, &root.prog);
    test::attach_model_tester(model);
    window.clear_calls();
    // A count of 5 still adds a single row. The host sees a reset followed by expand, and the last
    // call is given the program list.
    ASSERT_TRUE(model->insertRows(1, 5));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(window.call_names(), (std::vector<std::string> { "begin_reset", "end_reset", "expand" }));
    EXPECT_EQ(window.calls().back().u, &root.prog);
    EXPECT_EQ(root.prog.at(1).type.value(), SUBPROGRAM_USUAL);
    EXPECT_EQ(root.prog.at(1).size(), 0u);
    // Inserting before a row leaves every existing caption alone.
    ASSERT_TRUE(model->insertRows(0, 1));
    EXPECT_EQ(root.prog.at(1).caption(), "Pumps");
    // The row added first keeps its caption after it shifts down to row 2.
    EXPECT_EQ(root.prog.at(2).caption(), "Subprogram 2");

    window.clear_calls();
    // A row equal to the count appends, as at row 1 above, but row 4 with 3 rows is refused. A
    // negative row, a count of 0 and a child parent are refused as well, and none of these reach
    // the window.
    EXPECT_FALSE(model->insertRows(4, 1));
    EXPECT_FALSE(model->insertRows(-1, 1));
    EXPECT_FALSE(model->insertRows(0, 0));
    EXPECT_FALSE(model->insertRows(0, 1, model->index(0, 0)));
    EXPECT_TRUE(window.calls().empty());
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(program_model_test, a_new_caption_takes_suffixes_until_its_name_hash_is_free)
{
    add("A");
    add("B");
    add("C");
    program_model model(page, &root.prog);
    test::attach_model_tester(&model);
    ASSERT_TRUE(model.insertRows(3, 1));
    // With A, B and C present, the new fourth row is captioned Subprogram 4.
    EXPECT_EQ(root.prog.at(3).caption(), "Subprogram 4");

    // The same caption, then one that only hashes alike.
    root.prog.at(0).set_caption("Subprogram 5");
    // Row 0 now holds exactly Subprogram 5, so the next caption takes the _2 suffix.
    ASSERT_TRUE(model.insertRows(4, 1));
    EXPECT_EQ(root.prog.at(4).caption(), "Subprogram 5_2");
    // Row 1 differs in text from Subprogram 6 but shares its hash, and that alone counts as a
    // clash.
    root.prog.at(1).set_caption(hash_twin("Subprogram 6"));
    ASSERT_TRUE(model.insertRows(5, 1));
    EXPECT_EQ(root.prog.at(5).caption(), "Subprogram 6_2");

    // A clash met only after the first suffix, with a caption listed before the first clash:
    // one pass in list order would leave the new caption sharing a hash.
    root.prog.at(0).set_caption(hash_twin("Subprogram 7_2"));
    root.prog.at(1).set_caption(hash_twin("Subprogram 7"));
    // Trace: Subprogram 7 meets row 1's twin, so Subprogram 7_2 is tried. That meets row 0's twin,
    // so one more suffix gives Subprogram 7_2_2, which is free.
    ASSERT_TRUE(model.insertRows(6, 1));
    EXPECT_EQ(root.prog.at(6).caption(), "Subprogram 7_2_2");
    // Checks every pair, so no two captions in the list share a hash.
    for (std::size_t i = 0; i < root.prog.size(); ++i)
        for (std::size_t j = i + 1; j < root.prog.size(); ++j)
            EXPECT_NE(name_hash(root.prog.at(i).caption()), name_hash(root.prog.at(j).caption())) << i << " " << j;
}

TEST_F(program_model_test, removal_takes_one_subprogram_and_refuses_rows_outside)
{
    add("A");
    add("B");
    add("C");
    program_model model(page, &root.prog);
    test::attach_model_tester(&model);
    window.clear_calls();
    // Row 3 equals the count and is refused here, although insertion accepts the same row to
    // append.
    EXPECT_FALSE(model.removeRows(3, 1));
    EXPECT_FALSE(model.removeRows(-1, 1));
    EXPECT_FALSE(model.removeRows(0, 0));
    EXPECT_TRUE(window.calls().empty());
    // A count of 5 still removes only B.
    ASSERT_TRUE(model.removeRows(1, 5));
    EXPECT_EQ(captions(), (std::vector<std::string> { "A", "C" }));
    EXPECT_EQ(window.call_names(), (std::vector<std::string> { "begin_reset", "end_reset", "expand" }));
    // C, moved up to row 1, still reports the program list as its parent.
    EXPECT_EQ(root.prog.at(1).parent(), &root.prog);
}

class subprogram_group_model_test : public program_model_test {
protected:
    // Pumps, Fans and Heaters have 2, 4 and 1 blocks. The group calls Pumps and then Fans, which
    // leaves Heaters free as a target for edits and drops. The calls recorded while building are
    // cleared.
    void SetUp() override
    {
        add("Pumps", SUBPROGRAM_USUAL, 2);
        add("Fans", SUBPROGRAM_USUAL, 4);
        add("Heaters", SUBPROGRAM_USUAL, 1);
        group = &add("All", SUBPROGRAM_GROUP);
        group->push_back(call_of("Pumps"));
        group->push_back(call_of("Fans"));
        model = new subprogram_group_model(page, group);
        test::attach_model_tester(model);
        window.clear_calls();
    }

    // Column 0 text of each row, in row order.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> result;
        for (int r = 0; r < model->rowCount(); ++r)
            result.push_back(model->data(model->index(r, 0)).toString().toStdString());
        return result;
    }

    subprogram* group = nullptr;
    subprogram_group_model* model = nullptr;
};

TEST_F(subprogram_group_model_test, rows_show_the_called_subprogram_its_hash_and_block_count)
{
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Elements"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Elements"));
    // Column 0 shows the display_name of the called subprogram, not the caption stored in the
    // block.
    EXPECT_EQ(calls(), (std::vector<std::string> { root.prog.at(0).display_name(), root.prog.at(1).display_name() }));
    // UserRole gives the called subprogram's hash, while column 1 gives its block count and has no
    // UserRole.
    EXPECT_EQ(model->data(model->index(1, 0), Qt::UserRole).toUInt(), name_hash("Fans"));
    EXPECT_EQ(model->data(model->index(1, 1)).toUInt(), 4u);
    EXPECT_FALSE(model->data(model->index(1, 1), Qt::UserRole).isValid());
    // Only column 0 can be edited or dropped on. Column 1 carries no flags at all.
    EXPECT_EQ(model->flags(model->index(0, 0)),
        Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
    EXPECT_EQ(model->flags(model->index(0, 1)), Qt::NoItemFlags);
    EXPECT_EQ(model->mimeTypes(), QStringList { QStringLiteral("SUB") });
}

TEST_F(subprogram_group_model_test, a_new_row_calls_nothing_and_count_adds_only_one)
{
    // The new call is appended as index 2, even though row 0 was asked for and the count was 5.
    ASSERT_TRUE(model->insertRows(0, 5));
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(window.call_names(), (std::vector<std::string> { "begin_reset", "end_reset", "expand" }));
    EXPECT_EQ(window.calls().back().u, group);
    const block& added = group->at(2);
    EXPECT_EQ(added.algorithm.value(), OP_NONE);
    ASSERT_EQ(added.args.size(), 1u);
    EXPECT_EQ(added.args[0].number(), 4294967296.0f);
    // 2^32 truncates to a hash of 0, which no caption here has.
    ASSERT_NE(name_hash("Heaters"), 0u);
    // A row whose hash matches no caption shows None, a UserRole of 4294967295 and a block count
    // of 0.
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), QStringLiteral("None"));
    EXPECT_EQ(model->data(model->index(2, 0), Qt::UserRole).toUInt(), 4294967295u);
    EXPECT_EQ(model->data(model->index(2, 1)).toUInt(), 0u);

    window.clear_calls();
    // Row 4 is beyond the count of 3 and is refused for insertion, and row 3 is refused for
    // removal. A count of 0 is refused for both.
    EXPECT_FALSE(model->insertRows(4, 1));
    EXPECT_FALSE(model->insertRows(0, 0));
    EXPECT_FALSE(model->removeRows(3, 1));
    EXPECT_FALSE(model->removeRows(0, 0));
    EXPECT_TRUE(window.calls().empty());
    // A count of 5 removes just one row, taking the count from 3 back to 2.
    ASSERT_TRUE(model->removeRows(0, 5));
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(subprogram_group_model_test, choosing_a_subprogram_rewrites_the_row_and_reports_the_cells)
{
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // An EditRole value of 2 selects root.prog.at(2), Heaters, by its position in the program
    // list. The row's argument becomes that subprogram's hash, and column 1 now reads Heaters' 1
    // block.
    ASSERT_TRUE(model->setData(model->index(0, 0), 2, Qt::EditRole));
    EXPECT_EQ(group->at(0).args[0].number(), static_cast<float>(name_hash("Heaters")));
    EXPECT_EQ(model->data(model->index(0, 1)).toUInt(), 1u);
    // One dataChanged spans both cells of the row, from column 0 to column 1.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model->index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model->index(0, 1));
    // UserRole is also accepted: 0 selects Pumps.
    ASSERT_TRUE(model->setData(model->index(1, 0), 0, Qt::UserRole));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::UserRole).toUInt(), name_hash("Pumps"));

    changed.clear();
    // The list holds 4 subprograms, so 4 is out of range. -1, a text value, column 1, DisplayRole
    // and an invalid index are refused too, and none of these emit dataChanged or call the window.
    EXPECT_FALSE(model->setData(model->index(0, 0), 4, Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 0), -1, Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("Fans"), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 1), 1, Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 0), 1, Qt::DisplayRole));
    EXPECT_FALSE(model->setData(QModelIndex(), 1, Qt::EditRole));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(window.calls().empty());
}

TEST_F(subprogram_group_model_test, drops_replace_a_row_append_beside_and_skip_what_is_called)
{
    QSignalSpy dropped(model, &subprogram_group_model::dropped);
    // Each drag names the subprogram at row i of root.prog, together with the list that row
    // belongs to.
    const auto drag = [&](int i) { return std::make_unique<group_mime_data>(i, QStringLiteral("x"), &root.prog); };

    // Already called: nothing changes and nothing is announced.
    EXPECT_TRUE(model->dropMimeData(drag(1).get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(dropped.count(), 0);

    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // A drop on row 0 replaces the call to Pumps with one to Heaters. This emits one dataChanged
    // and one dropped, and needs no reset.
    EXPECT_TRUE(model->dropMimeData(drag(2).get(), Qt::CopyAction, -1, -1, model->index(0, 0)));
    EXPECT_EQ(calls(), (std::vector<std::string> { root.prog.at(2).display_name(), root.prog.at(1).display_name() }));
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    window.clear_calls();
    // A drop with no parent index appends. Pumps is uncalled again after the replacement, so it is
    // accepted and goes through a reset.
    EXPECT_TRUE(model->dropMimeData(drag(0).get(), Qt::CopyAction, 5, 0, QModelIndex()));
    EXPECT_EQ(calls(), (std::vector<std::string> { root.prog.at(2).display_name(), root.prog.at(1).display_name(),
                           root.prog.at(0).display_name() }));
    EXPECT_EQ(dropped.count(), 2);
    EXPECT_EQ(window.call_names(), (std::vector<std::string> { "begin_reset", "end_reset", "expand" }));

    // Only copies are taken; any other action of an own drag changes nothing.
    EXPECT_TRUE(model->dropMimeData(drag(1).get(), Qt::MoveAction, -1, -1, model->index(0, 0)));
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->called(0), &root.prog.at(2));
    // dropped is still emitted here, although the row count and row 0 stay the same.
    EXPECT_EQ(dropped.count(), 3);
}

TEST_F(subprogram_group_model_test, drops_of_another_program_or_of_no_subprogram_are_refused)
{
    QSignalSpy dropped(model, &subprogram_group_model::dropped);
    zelta7 other;
    subprogram s;
    s.set_caption("Elsewhere");
    other.prog.push_back(s);
    // Drags whose list belongs to another root, that name no list, or that point at row 9 of a
    // 4-row list.
    const group_mime_data foreign(0, QStringLiteral("Elsewhere"), &other.prog);
    const group_mime_data anonymous(2, QStringLiteral("Heaters"));
    const group_mime_data beyond(9, QStringLiteral("?"), &root.prog);
    QMimeData text;
    // A plain QMimeData in the SUB format, naming Heaters, is refused as well, so carrying the
    // format alone does not make a drop acceptable.
    text.setData(QStringLiteral("SUB"), QByteArray("2"));
    text.setText(QStringLiteral("Heaters"));
    for (const QMimeData* data : std::vector<const QMimeData*> { &foreign, &anonymous, &beyond, &text }) {
        EXPECT_FALSE(model->dropMimeData(data, Qt::CopyAction, -1, -1, QModelIndex()));
        EXPECT_FALSE(model->dropMimeData(data, Qt::CopyAction, -1, -1, model->index(0, 0)));
        EXPECT_FALSE(model->dropMimeData(data, Qt::MoveAction, -1, -1, QModelIndex()));
    }
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::UserRole).toUInt(), name_hash("Pumps"));
    EXPECT_TRUE(window.calls().empty());
}

TEST_F(subprogram_group_model_test, the_elements_views_drag_reaches_the_group)
{
    draggable_unit_model elements(nullptr, &root);
    // The elements view's mimeData for Heaters is accepted and appended as row 2.
    const std::unique_ptr<QMimeData> data(elements.mimeData({ elements.index_of(&root.prog.at(2)) }));
    ASSERT_TRUE(model->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_TRUE(model->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->called(2), &root.prog.at(2));
}

TEST_F(subprogram_group_model_test, moves_swap_neighbours_and_refuse_the_edges)
{
    // The call is pushed straight into the group, so it is wrapped in a reset to keep the model's
    // views in step.
    model->begin_reset();
    group->push_back(call_of("Heaters"));
    model->end_reset();
    const std::string pumps = root.prog.at(0).display_name();
    const std::string fans = root.prog.at(1).display_name();
    const std::string heaters = root.prog.at(2).display_name();

    window.clear_calls();
    // Moving row 2 up swaps it with row 1. This single move records two reset and expand
    // sequences.
    ASSERT_TRUE(model->move_up(2));
    EXPECT_EQ(calls(), (std::vector<std::string> { pumps, heaters, fans }));
    EXPECT_EQ(window.call_names(),
        (std::vector<std::string> { "begin_reset", "end_reset", "expand", "begin_reset", "end_reset", "expand" }));
    // Moving row 0 down swaps it with row 1.
    ASSERT_TRUE(model->move_down(0));
    EXPECT_EQ(calls(), (std::vector<std::string> { heaters, pumps, fans }));
    // Swapped blocks keep the group as their parent.
    for (const block& b : *group)
        EXPECT_EQ(b.parent(), group);

    window.clear_calls();
    // Moving the first row up, the last row down, or a row outside 0 to 2 is refused, and the
    // order and the window stay unchanged.
    EXPECT_FALSE(model->move_up(0));
    EXPECT_FALSE(model->move_up(3));
    EXPECT_FALSE(model->move_down(2));
    EXPECT_FALSE(model->move_down(-1));
    EXPECT_TRUE(window.calls().empty());
    EXPECT_EQ(calls(), (std::vector<std::string> { heaters, pumps, fans }));
}

} // namespace
