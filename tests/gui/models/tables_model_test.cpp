/*
 * Checks two models over processing tables. tables_model lists the configuration's tables with a
 * name column and an editable item count, adds tables through a reset that the host window sees,
 * and limits the number of tables by the processor's version letter. table_model shows one table's
 * values, one row per value in use. Its insertions and removals rotate the fixed slots in place
 * rather than shifting the count alone, and they keep the count between 1 and 256. The
 * tables-model tests share a fixture whose window records the calls the models send to it.
 */
#include "gui/models/tables_model.h"

#include "process_models_support.h"
#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

// Owns a host window and a configuration root; models made here hang under a page widget of that
// window, so their resets and expands reach it.
class tables_model_test : public ::testing::Test {
protected:
    tables_model* make()
    {
        // The page widget is owned by the window and the model by the page, so the fixture's
        // window cleans both up. The version is passed in because the table limit depends on it.
        auto* model = new tables_model(new QWidget(&window), &root.tables, &root.cpu.ver);
        test::attach_model_tester(model);
        return model;
    }

    test::host_window window;
    zelta7 root;
};

// A table whose value i is i + 1 in every slot, counting 5.
table numbered(std::uint32_t count)
{
    table t;
    // The count is raised to the maximum first so that every slot is written. The slots beyond the
    // final count then hold known values, which the rotation tests read back.
    t.set_count(table::max_values);
    for (std::size_t i = 0; i < table::max_values; ++i)
        t.set_value(i, static_cast<float>(i + 1));
    t.set_count(count);
    return t;
}

// Reads the first n raw slots straight from the container, past the count in use, to see where
// rotation moved the values.
std::vector<float> slot_values(const table& t, std::size_t n)
{
    std::vector<float> result;
    for (std::size_t i = 0; i < n; ++i)
        result.push_back(t.container().elems[i]);
    return result;
}

} // namespace

TEST_F(tables_model_test, lists_tables_with_their_counts_and_edits_the_count)
{
    tables_model* model = make();
    ASSERT_TRUE(model->insertRow(0));
    ASSERT_TRUE(model->insertRow(0));
    EXPECT_EQ(test::header(*model, 0), QStringLiteral("Name"));
    EXPECT_EQ(test::header(*model, 1), QStringLiteral("Item count"));
    EXPECT_EQ(test::cell(*model, 1, 0).toStdString(), root.tables.at(1).display_name());
    // A newly added table counts one value.
    EXPECT_EQ(model->data(model->index(0, 1)).toUInt(), 1u);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    struct count_case {
        QVariant value;
        std::uint32_t stored;
    };
    // Each case is written to row 1 in turn. Values above 256, and -1, store 256. Zero is raised
    // to 1. Text that is no number stores 256.
    const count_case cases[] = { { 5, 5 }, { 300, 256 }, { -1, 256 }, { 256, 256 }, { 0, 1 }, { QStringLiteral("x"), 256 } };
    for (const count_case& c : cases) {
        EXPECT_TRUE(model->setData(model->index(1, 1), c.value)) << c.value.toString().toStdString();
        EXPECT_EQ(root.tables.at(1).count(), c.stored) << c.value.toString().toStdString();
    }
    // Six calls, six signals: every accepted write reports a change, even when the stored count
    // differs from the one asked for.
    EXPECT_EQ(changed.count(), 6);
    EXPECT_FALSE(model->setData(model->index(1, 0), 5));
    // Only the edit role writes a count; the name column and other roles refuse.
    EXPECT_FALSE(model->setData(model->index(1, 1), 5, Qt::DisplayRole));
}

TEST_F(tables_model_test, the_table_limit_follows_the_processors_letter)
{
    struct limit_case {
        char letter;
        int limit;
    };
    // The limit is read from cpu.ver.modpo when the model is made: 228 tables for 'B' and 215 for
    // 'C'. Filling to one below the limit lets exactly one more insertion succeed.
    for (const limit_case c : { limit_case { 'B', 228 }, limit_case { 'C', 215 } }) {
        root.tables.resize(0);
        root.cpu.ver.modpo = static_cast<std::uint8_t>(c.letter);
        tables_model* model = make();
        EXPECT_EQ(model->max_tables(), c.limit);
        root.tables.resize(static_cast<std::size_t>(c.limit - 1));
        EXPECT_TRUE(model->insertRow(0)) << c.letter;
        EXPECT_FALSE(model->insertRow(0)) << c.letter;
        EXPECT_EQ(root.tables.size(), static_cast<std::size_t>(c.limit));
    }
}

TEST_F(tables_model_test, adds_removes_and_moves_inside_resets)
{
    tables_model* model = make();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(model->insertRow(0));
    // Renaming table 0 to "Table 4" means the next table's default caption collides with it, so
    // the new table gets the "_2" suffix.
    root.tables.at(0).caption = "Table 4";
    window.clear_calls();
    // The row argument is ignored for placement: the new table is appended at index 3, and the
    // model reports it through a reset followed by an expand.
    ASSERT_TRUE(model->insertRow(0));
    EXPECT_EQ(root.tables.at(3).caption, "Table 4_2");
    EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand" }));
    root.tables.at(1).set_count(7);
    // At this point rows 1 and 2 hold "Table 2" and "Table 3". Moving row 1 down swaps them, and
    // the count of 7 travels with its table.
    ASSERT_TRUE(model->move_down(1));
    EXPECT_EQ(root.tables.at(2).count(), 7u);
    EXPECT_EQ(root.tables.at(2).caption, "Table 2");
    ASSERT_TRUE(model->move_up(1));
    EXPECT_EQ(root.tables.at(0).caption, "Table 3");
    EXPECT_FALSE(model->move_up(0));
    EXPECT_FALSE(model->move_down(3));
    // Removing "Table 4" at row 1 leaves three tables, so row 3 is out of range.
    ASSERT_TRUE(model->removeRow(1));
    EXPECT_FALSE(model->removeRow(3));
    names captions;
    for (const table& t : root.tables)
        captions.push_back(t.caption);
    EXPECT_EQ(captions, (names { "Table 3", "Table 2", "Table 4_2" }));
    // A save-and-load round trip must give back equal tables, including the changed count.
    const auto back = test::through_project_file(root);
    EXPECT_TRUE(back->tables == root.tables);
    EXPECT_EQ(back->tables.at(1).count(), 7u);
}

TEST(table_model, shows_the_values_in_use_rounded)
{
    table t = numbered(3);
    t.set_value(1, 2.000004f);
    table_model model(nullptr, &t);
    test::attach_model_tester(&model);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(test::header(model, 0), QStringLiteral("Value"));
    EXPECT_FLOAT_EQ(model.data(model.index(1, 0)).toFloat(), 2.0f);
    EXPECT_EQ(model.data(model.index(1, 0)).toFloat(), 2.0f);
    // Values are offered only in the display role; an edit-role read gives nothing.
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::EditRole).isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(model.index(2, 0), 7.5));
    EXPECT_EQ(t.value(2), 7.5f);
    EXPECT_EQ(changed.count(), 1);
    // Row 3 equals the count of 3, so it lies past the rows in use and cannot be set.
    EXPECT_FALSE(model.setData(model.index(3, 0), 1.0));
    EXPECT_FALSE(model.setData(model.index(0, 0), 1.0, Qt::UserRole));
}

TEST(table_model, inserts_and_removes_at_a_row_by_rotating_the_slots)
{
    // Each case inserts or removes one row of a five-value table. It checks the new count, seven
    // slots (two past the count), and a single signal whose first and last row both equal the
    // case's row.
    for (const test::rotation_case& c : test::rotation_cases()) {
        table t = numbered(5);
        table_model model(nullptr, &t);
        test::attach_model_tester(&model);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        ASSERT_TRUE(c.insert ? model.insertRow(c.row) : model.removeRow(c.row)) << c.name;
        EXPECT_EQ(t.count(), c.count) << c.name;
        EXPECT_EQ(slot_values(t, 7), c.after) << c.name;
        QSignalSpy& spy = c.insert ? inserted : removed;
        ASSERT_EQ(spy.count(), 1) << c.name;
        // Arguments 1 and 2 of rowsInserted and rowsRemoved are the first and last rows.
        EXPECT_EQ(spy[0][1].toInt(), c.row) << c.name;
        EXPECT_EQ(spy[0][2].toInt(), c.row) << c.name;
    }
}

TEST(table_model, counts_stay_between_one_and_256)
{
    // Two slots are left before the 256 limit.
    table t = numbered(254);
    table_model model(nullptr, &t);
    test::attach_model_tester(&model);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Four asked, two fit: only those are announced.
    ASSERT_TRUE(model.insertRows(10, 4));
    EXPECT_EQ(t.count(), 256u);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 10);
    EXPECT_EQ(inserted[0][2].toInt(), 11);
    // Rotating two slots in at row 10 brings in the values of slots 254 and 255, which are 255 and
    // 256. The old value of slot 10, 11, moves to slot 12.
    EXPECT_EQ(t.value(10), 255.0f);
    EXPECT_EQ(t.value(11), 256.0f);
    EXPECT_EQ(t.value(12), 11.0f);
    EXPECT_FALSE(model.insertRow(0));
    // Inserting fails once the table is full, and also at a row past the end.
    EXPECT_FALSE(model.insertRow(300));

    table one = numbered(1);
    table_model single(nullptr, &one);
    test::attach_model_tester(&single);
    // A table never drops below one value.
    EXPECT_FALSE(single.removeRow(0));
    // Raising the count shows what the slots beyond it hold.
    table fresh;
    table_model grown(nullptr, &fresh);
    test::attach_model_tester(&grown);
    fresh.set_value(0, 4.0f);
    ASSERT_TRUE(grown.insertRows(1, 4));
    EXPECT_EQ(fresh.count(), 5u);
    EXPECT_EQ(grown.data(grown.index(4, 0)).toFloat(), 0.0f);
    // A removal past the end takes what is in use, keeping one value.
    ASSERT_TRUE(grown.removeRows(0, 9));
    EXPECT_EQ(fresh.count(), 1u);
    EXPECT_EQ(fresh.value(0), 0.0f);
}
