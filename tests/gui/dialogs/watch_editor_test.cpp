// zcfg7: own translation unit (the dialog tests give their file-local helpers common names).
// The debugger's watch table against the root's watch list: the kinds offered, filling by run
// state with the current cell kept, the cell editors, rows added, removed and moved within
// the list's capacity, channel drops, the read-back, and the hand-value request.
#include "gui/dialogs/watch_editor.h"

#include "gui/framework/units_toolbar.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/debugger/debug_enums.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

namespace {

using kind_list = QList<QPair<QString, int>>;

// Looks the reference up in the root's channels and downcasts it to T. A missing channel, or one
// of another kind, throws with the reference in the message, so a wrong fixture reference fails
// the test at once instead of dereferencing null.
template <class T>
T& channel_at(zelta7& root, const char* ref)
{
    auto* ch = dynamic_cast<T*>(root.chans.find_channel(cnumber::parse(ref)));
    if (ch == nullptr)
        throw std::runtime_error(std::string("no channel ") + ref);
    return *ch;
}

// Builds a watch that was never read, with the Type text and code and the Param text and code. The
// Param code defaults to 0, as for a channel reference.
watch make_watch(const char* type_f, std::int32_t type_s, const char* str_f, std::int32_t str_s = 0)
{
    watch w;
    w.type_f = type_f;
    w.type_s = type_s;
    w.str_f = str_f;
    w.str_s = str_s;
    return w;
}

// Takes its own copy and sets value, status and the read flag, as the debugger would after reading
// the watch back.
watch read_watch(watch w, float value, std::int32_t status)
{
    w.value = value;
    w.status = status;
    w.is_readed = true;
    return w;
}

// A configuration with two regulators, two tables, a group between two subprograms, the
// analog input AI1.1 (flat address 640) with LL and HH settable, an analog output whose only
// limit is not settable, and an analog output AO1.2 that takes hand values.
class watch_editor_test : public testing::Test {
protected:
    // Two regulators give Type codes 1000 and 1001 and two tables give 2000 and 2001. The three
    // subprograms give 3000 and 3002, because the group in the middle is left out of the list.
    void SetUp() override
    {
        root = std::make_unique<zelta7>();
        root->regs.push_back(regulator());
        root->regs.push_back(regulator());
        root->tables.push_back(table());
        root->tables.push_back(table());
        subprogram first;
        first.set_caption("Pumps");
        subprogram group;
        group.set_caption("Group");
        // Marking the middle subprogram as a group is what removes it from the kind list.
        group.type = subprogram_type(SUBPROGRAM_GROUP);
        subprogram last;
        last.set_caption("Valves");
        root->prog.push_back(first);
        root->prog.push_back(group);
        root->prog.push_back(last);

        auto& ai = channel_at<analog_input>(*root, "AI1.1");
        ai.enabled = true;
        // Only limits that are both enabled and editable add a service-table entry, so these two
        // give the two entries with code 5017.
        for (std::uint32_t code : { limit_definition::LL, limit_definition::HH }) {
            ai.limits[code].enabled = true;
            ai.limits[code].editable = true;
        }
        ai.limits[limit_definition::H].enabled = true; // not settable: no entry
        auto& ao_fixed = channel_at<analog_output>(*root, "AO1.1");
        ao_fixed.enabled = true;
        // Enabled but not editable, so AO1.1 adds nothing to the kind list.
        ao_fixed.limits[limit_definition::L].enabled = true;

        auto& ao = channel_at<analog_output>(*root, "AO1.2");
        ao.enabled = true;
        // The hand flag on AO1.2 drives the Value-cell marking and the hand-value request tests.
        ao.is_hand = true;
        channel_at<discrete_input>(*root, "DI1.1").enabled = true;

        // The editor is sized and shown so that items have rectangles inside the viewport, which
        // the drop and mouse-click tests aim at.
        editor.resize(600, 900);
        editor.show();
    }

    watch_table& view() { return *editor.table(); }
    // A cell without an item reads as an empty string rather than dereferencing null.
    QString text(int r, int c) { return view().item(r, c) ? view().item(r, c)->text() : QString(); }
    // Type and Param codes are kept under Qt::UserRole. A cell without an item gives an invalid
    // QVariant, which the insert test checks for.
    QVariant code(int r, int c) { return view().item(r, c) ? view().item(r, c)->data(Qt::UserRole) : QVariant(); }
    // Every test changes the run state or the watch list and then calls this, because the table
    // only reflects the root when it is refilled.
    void fill() { editor.set_watches(root.get(), root->debug.watches); }
    void set_rows(const std::vector<watch>& rows)
    {
        root->debug.watches.clear();
        for (const watch& w : rows)
            root->debug.watches.push_back(w);
        fill();
    }
    watchComboBoxDelegate& delegate()
    {
        // The static_cast assumes column 0 carries the watch delegate. The first test checks this
        // and checks that column 1 shares the same delegate.
        return *static_cast<watchComboBoxDelegate*>(view().itemDelegateForColumn(0));
    }
    // The enabled state of Add, Remove, Move item up and Move item down.
    std::vector<bool> action_states()
    {
        // The order matches the comment above, and the tests compare against four-element vectors
        // in that order.
        const units_toolbar& bar = *editor.toolbar();
        return { bar.insert_action->isEnabled(), bar.remove_action->isEnabled(), bar.move_up_action->isEnabled(),
            bar.move_down_action->isEnabled() };
    }
    // Column 1 holds the Param text, so this lists the rows in table order for the insert and move
    // checks.
    std::vector<std::string> params()
    {
        std::vector<std::string> out;
        for (int r = 0; r < view().rowCount(); ++r)
            out.push_back(text(r, 1).toStdString());
        return out;
    }

    std::unique_ptr<zelta7> root;
    // Members are destroyed in reverse order, so the editor goes before the configuration it was
    // filled from.
    watch_editor editor;
};

TEST_F(watch_editor_test, builds_the_tool_bar_above_the_four_column_table)
{
    auto* layout = qobject_cast<QVBoxLayout*>(editor.layout());
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), editor.toolbar());
    EXPECT_EQ(layout->itemAt(1)->widget(), editor.table());
    // Before any fill the table has no rows.
    EXPECT_EQ(editor.rowCount(), 0);

    ASSERT_EQ(view().columnCount(), 4);
    const char* const headers[] = { "Type", "Param", "Value", "Status" };
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(view().horizontalHeaderItem(c)->text(), QString::fromLatin1(headers[c]));
    EXPECT_EQ(view().horizontalHeaderItem(0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(view().horizontalHeaderItem(1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(view().selectionMode(), QAbstractItemView::SingleSelection);
    // CurrentChanged is why merely making a Type cell current opens its combo box in the
    // type-choice test.
    EXPECT_EQ(view().editTriggers(), QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    EXPECT_TRUE(view().acceptDrops());
    EXPECT_NE(view().itemDelegateForColumn(0), nullptr);
    // Type and Param share one delegate, and Value has none. The delegate is parented to the
    // editor, not to the table.
    EXPECT_EQ(view().itemDelegateForColumn(1), view().itemDelegateForColumn(0));
    EXPECT_EQ(view().itemDelegateForColumn(2), nullptr);
    EXPECT_EQ(view().itemDelegateForColumn(0)->parent(), &editor);
    // The tool bar holds five actions, of which action_states reads four.
    EXPECT_EQ(editor.toolbar()->actions().size(), 5);
}

TEST_F(watch_editor_test, the_type_list_offers_every_kind_of_the_configuration_in_order)
{
    // The list starts with an empty entry (code 0), then regulators, tables, non-group
    // subprograms, the generated subprogram, and finally one entry per settable limit.
    const kind_list expected {
        { QString(), 0 },
        { QString::fromStdString(root->regs.child(0).display_name()), 1000 },
        { QString::fromStdString(root->regs.child(1).display_name()), 1001 },
        { QString::fromStdString(root->tables.child(0).display_name()), 2000 },
        { QString::fromStdString(root->tables.child(1).display_name()), 2001 },
        // The group at index 1 is left out; the subprogram after it keeps its index.
        { QString::fromStdString(root->prog.child(0).display_name()), 3000 },
        { QString::fromStdString(root->prog.child(2).display_name()), 3002 },
        { QStringLiteral("Generated subprogram"), 4000 },
        // LL and HH of AI1.1: (6 * 640 + 0) / 256 = (6 * 640 + 5) / 256 = 15, after 2 tables.
        { QStringLiteral("service tbl18"), 5017 },
        { QStringLiteral("service tbl18"), 5017 },
    };
    EXPECT_EQ(watchComboBoxDelegate::kinds(root.get()), expected);
    // Without a configuration only the empty entry is offered.
    EXPECT_EQ(watchComboBoxDelegate::kinds(nullptr), kind_list() << qMakePair(QString(), 0));

    // An analog output's settable limits follow those of the inputs; a disabled channel
    // offers none.
    auto& ao = channel_at<analog_output>(*root, "AO2.1"); // flat address 1368
    ao.enabled = true;
    ao.limits[limit_definition::LT].enabled = true;
    ao.limits[limit_definition::LT].editable = true;
    // Disabling AI1.1 removes both of its entries, leaving 8 base entries plus the one from AO2.1.
    channel_at<analog_input>(*root, "AI1.1").enabled = false;
    const kind_list after = watchComboBoxDelegate::kinds(root.get());
    ASSERT_EQ(after.size(), 9);
    EXPECT_EQ(after.back(), (QPair<QString, int>(QStringLiteral("service tbl35"), 5034))); // (6*1368+2)/256 = 32

    // The Type editor is that list, its popup at least 30 characters wide.
    fill();
    const QModelIndex type_cell = view().model()->index(0, 0);
    std::unique_ptr<QWidget> w(delegate().createEditor(view().viewport(), QStyleOptionViewItem(), type_cell));
    auto* combo = qobject_cast<QComboBox*>(w.get());
    ASSERT_NE(combo, nullptr);
    kind_list offered;
    for (int i = 0; i < combo->count(); ++i)
        offered.append({ combo->itemText(i), combo->itemData(i).toInt() });
    EXPECT_EQ(offered, watchComboBoxDelegate::kinds(root.get()));
    // The popup is made wide enough for about 30 average characters, so long names are not cut
    // off.
    EXPECT_GE(combo->view()->minimumWidth(), QFontMetrics(combo->font()).averageCharWidth() * 30);
}

// A fresh root's watch list yields 25 rows. Every cell has an item with empty text, and both codes
// are zero.
TEST_F(watch_editor_test, a_new_configuration_fills_25_empty_rows)
{
    fill();
    ASSERT_EQ(view().rowCount(), 25);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 4; ++c) {
            ASSERT_NE(view().item(r, c), nullptr) << r << "," << c;
            EXPECT_TRUE(text(r, c).isEmpty()) << r << "," << c;
        }
        EXPECT_EQ(code(r, 0).toInt(), 0);
        EXPECT_EQ(code(r, 1).toInt(), 0);
        // The Value cell is enabled but neither selectable nor editable, and the Status cell has
        // no flags at all.
        EXPECT_EQ(view().item(r, 2)->flags(), Qt::ItemIsEnabled);
        EXPECT_EQ(view().item(r, 3)->flags(), Qt::NoItemFlags);
        EXPECT_TRUE(view().item(r, 0)->flags().testFlag(Qt::ItemIsEditable));
        // Param cells can be dragged from, and Type cells open an editor.
        EXPECT_TRUE(view().item(r, 1)->flags().testFlag(Qt::ItemIsDragEnabled));
    }
    EXPECT_EQ(action_states(), (std::vector<bool> { true, true, true, true }));
}

TEST_F(watch_editor_test, value_and_status_texts_follow_the_run_state)
{
    // The row with a Type but an empty Param text stays blank in both states. The unread AI1.1 row
    // keeps question marks even at a break.
    const std::vector<watch> rows {
        read_watch(make_watch("", 0, "AI1.1"), 2.5f, 0x0088),
        read_watch(make_watch("REG1", 1000, "", 3), 1.0f, 0),
        read_watch(make_watch("", 0, "REG2"), 7.0f, 0),
        make_watch("", 0, "AI1.1"), // never read
        read_watch(make_watch("", 0, "DI1.1"), 1.0f, 0),
        read_watch(make_watch("Pumps", 3000, "pump_start"), 1e7f, 1),
        read_watch(make_watch("Pumps", 3000, "pump_stop"), 2.0f, 130),
        read_watch(make_watch("T", 2000, "4"), 12.0f, 0),
    };
    struct expected_row {
        const char* value;
        const char* status;
    };

    // While the debugger is not running every watch with a Param text shows question marks,
    // whatever was read.
    root->debug.run_state = debug_data::not_running;
    set_rows(rows);
    const expected_row stopped[] = { { "???????", "???????" }, { "", "" }, { "???????", "???????" },
        { "???????", "???????" }, { "???????", "???????" }, { "???????", "???????" }, { "???????", "???????" },
        { "???????", "???????" } };
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(text(r, 2).toStdString(), stopped[r].value) << r;
        EXPECT_EQ(text(r, 3).toStdString(), stopped[r].status) << r;
    }

    // At a break, read values are formatted: 7.0 prints as "7", 1e7 as "1e+07", and a discrete
    // value of 1 as "on". The status of the pump_stop row turns both cells into asterisks.
    root->debug.run_state = debug_data::stopped;
    fill();
    const expected_row at_break[] = {
        { "2.5", "norm, LA" },
        { "", "" },
        { "7", "norm" },           // a regulator reference reports no status of its own
        { "???????", "???????" },
        { "on", "norm" },
        { "1e+07", "norm" },
        { "*******", "*******" },
        { "12", "norm" },
    };
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(text(r, 2).toStdString(), at_break[r].value) << r;
        EXPECT_EQ(text(r, 3).toStdString(), at_break[r].status) << r;
        // Refilling in another run state leaves the Type and Param texts and codes matching the
        // watch.
        EXPECT_EQ(text(r, 0).toStdString(), rows[r].type_f) << r;
        EXPECT_EQ(code(r, 0).toInt(), rows[r].type_s) << r;
        EXPECT_EQ(text(r, 1).toStdString(), rows[r].str_f) << r;
        EXPECT_EQ(code(r, 1).toInt(), rows[r].str_s) << r;
    }
}

TEST_F(watch_editor_test, only_a_row_taking_hand_values_is_marked_while_debugging)
{
    // AO1.3 takes hand values but has a formula, and the expected marks leave it unmarked. AO1.4
    // is never enabled, and DI1.1 is not an output.
    auto& formula_out = channel_at<analog_output>(*root, "AO1.3");
    formula_out.enabled = true;
    formula_out.is_hand = true;
    formula_out.formula.text = "AI1.1";
    const std::vector<watch> rows { make_watch("", 0, "AO1.2"), make_watch("", 0, "AO1.3"),
        make_watch("", 0, "DI1.1"), make_watch("", 0, "AO1.4") };
    const bool marked[] = { true, false, false, false };

    set_rows(rows);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(view().item(r, 2)->background().style(), Qt::NoBrush) << r;

    for (std::uint32_t state : { debug_data::running, debug_data::stopped }) {
        root->debug.run_state = state;
        fill();
        for (int r = 0; r < 4; ++r) {
            const QBrush b = view().item(r, 2)->background();
            // Both running and stopped mark only the AO1.2 row with this colour.
            EXPECT_EQ(b.style() != Qt::NoBrush && b.color() == QColor(205, 240, 238, 255), marked[r]) << r;
        }
    }
}

TEST_F(watch_editor_test, a_refill_keeps_the_current_type_or_param_cell)
{
    set_rows({ make_watch("", 0, "AI1.1"), make_watch("", 0, "AI1.2"), make_watch("", 0, "AI1.3"),
        make_watch("", 0, "AI1.4") });
    // Making (3,1) current keeps that exact item through the refill. Its text and code stay
    // "AI1.4" and 0 although the watch now says Kp and 3.
    view().setCurrentCell(3, 1);
    QTableWidgetItem* kept = view().item(3, 1);
    QTableWidgetItem* replaced_type = view().item(3, 0);
    QTableWidgetItem* replaced_value = view().item(3, 2);

    root->debug.watches[3] = make_watch("REG1", 1000, "Kp", 3);
    root->debug.watches[2] = make_watch("REG2", 1001, "Ti", 4);
    fill();
    EXPECT_EQ(view().item(3, 1), kept);
    EXPECT_EQ(text(3, 1), QStringLiteral("AI1.4"));
    EXPECT_EQ(code(3, 1).toInt(), 0);
    // The other cells of the current row are replaced with new items holding the new watch, and
    // rows that are not current (row 2) are updated fully.
    EXPECT_NE(view().item(3, 0), replaced_type);
    EXPECT_EQ(text(3, 0), QStringLiteral("REG1"));
    EXPECT_EQ(code(3, 0).toInt(), 1000);
    EXPECT_NE(view().item(3, 2), replaced_value);
    EXPECT_EQ(text(2, 1), QStringLiteral("Ti"));
    EXPECT_EQ(code(2, 1).toInt(), 4);

    // A watch the debugger marked as not to be shown leaves its row alone.
    root->debug.watches[1] = make_watch("T", 2000, "9");
    // With run_flag cleared the refill skips the row, so it keeps AI1.1's texts and a zero Type
    // code.
    root->debug.watches[1].run_flag = false;
    fill();
    EXPECT_EQ(text(1, 1), QStringLiteral("AI1.2"));
    EXPECT_EQ(code(1, 0).toInt(), 0);
}

TEST_F(watch_editor_test, programmatic_row_changes_announce_no_cell_edits)
{
    // Fill, insert, remove and move write cells while the table's signals are blocked. Afterwards
    // both signal states must be restored, or user edits would go unannounced.
    QSignalSpy cells(&view(), &QTableWidget::cellChanged);
    set_rows({ make_watch("", 0, "AI1.1"), make_watch("REG1", 1000, "Kp", 3) });
    editor.insert_unit_clicked();
    editor.remove_unit_clicked();
    view().setCurrentCell(1, 0);
    editor.move_up_unit_clicked();
    EXPECT_EQ(cells.count(), 0);
    EXPECT_FALSE(editor.signalsBlocked());
    EXPECT_FALSE(view().signalsBlocked());
}

TEST_F(watch_editor_test, the_read_back_sizes_the_list_and_keeps_the_values_in_place)
{
    // Run-time fields (value, status, read flag, bname) come from the existing list entry at the
    // same index. They are not taken from the table.
    root->debug.watches[0] = read_watch(make_watch("", 0, "AI1.1"), 4.5f, 8);
    root->debug.watches[0].bname = "kept";
    fill();
    // Growing to 30 rows leaves rows 25 to 29 without items. Row 27 then gets hand-made Type and
    // Param items with codes.
    view().setRowCount(30);
    view().setItem(27, 0, new QTableWidgetItem(QStringLiteral("REG2")));
    view().item(27, 0)->setData(Qt::UserRole, 1001);
    view().setItem(27, 1, new QTableWidgetItem(QStringLiteral("Kp")));
    view().item(27, 1)->setData(Qt::UserRole, 3);
    view().item(5, 1)->setText(QStringLiteral("AO1.2"));

    // The list is resized to the row count. Texts and codes are taken from the cells, and rows
    // without items become default watches.
    editor.get_watches(root->debug.watches);
    const auto& list = root->debug.watches;
    ASSERT_EQ(list.size(), 30u);
    EXPECT_EQ(list[0].str_f, "AI1.1");
    EXPECT_EQ(list[0].value, 4.5f);
    EXPECT_EQ(list[0].status, 8);
    EXPECT_TRUE(list[0].is_readed);
    EXPECT_EQ(list[0].bname, "kept");
    EXPECT_EQ(list[5].str_f, "AO1.2");
    EXPECT_EQ(list[27].type_f, "REG2");
    EXPECT_EQ(list[27].type_s, 1001);
    EXPECT_EQ(list[27].str_f, "Kp");
    EXPECT_EQ(list[27].str_s, 3);
    // Rows without items read as default watches; the run-time index holds the table count.
    EXPECT_EQ(list[28].type_s, 0);
    EXPECT_TRUE(list[28].str_f.empty());
    EXPECT_EQ(list[29].value, watch::not_read_value);
    for (const watch& w : list)
        EXPECT_EQ(w.run_index, 2);

    // Fewer rows drop the surplus watches at the end.
    view().setRowCount(3);
    editor.get_watches(root->debug.watches);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].bname, "kept");
}

TEST_F(watch_editor_test, rows_stay_within_the_list_capacity)
{
    // One below capacity, so a single insert reaches 100 rows. That is the capacity these
    // assertions prove.
    std::vector<watch> rows(debug_data::max_watches - 1, make_watch("", 0, "AI1.1"));
    set_rows(rows);
    EXPECT_EQ(action_states(), (std::vector<bool> { true, true, true, true }));
    editor.insert_unit_clicked();
    ASSERT_EQ(view().rowCount(), 100);
    // At capacity Add is disabled, and a further direct insert is refused.
    EXPECT_EQ(action_states(), (std::vector<bool> { false, true, true, true }));
    editor.insert_unit_clicked();
    EXPECT_EQ(view().rowCount(), 100);

    // A table grown past the capacity by other means still stores no more than the list holds.
    view().setRowCount(105);
    editor.get_watches(root->debug.watches);
    EXPECT_EQ(root->debug.watches.size(), 100u);
}

TEST_F(watch_editor_test, insert_remove_and_move_rows)
{
    set_rows({ make_watch("", 0, "A"), make_watch("", 0, "B"), make_watch("", 0, "C") });
    using list = std::vector<std::string>;

    // Without a current row a new row goes to the top; else after the current row.
    view().setCurrentItem(nullptr);
    // A new row gets value and status cells with the same flags as filled rows. Its Type cell has
    // no stored code at all, not even 0.
    editor.insert_unit_clicked();
    EXPECT_EQ(params(), (list { "", "A", "B", "C" }));
    EXPECT_EQ(view().item(0, 2)->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(view().item(0, 3)->flags(), Qt::NoItemFlags);
    EXPECT_FALSE(code(0, 0).isValid());
    view().setCurrentCell(2, 1);
    editor.insert_unit_clicked();
    EXPECT_EQ(params(), (list { "", "A", "B", "", "C" }));

    view().setCurrentCell(0, 1);
    // Remove takes out the current row.
    editor.remove_unit_clicked();
    EXPECT_EQ(params(), (list { "A", "B", "", "C" }));

    view().setCurrentCell(3, 1);
    // The moved row keeps being current, moving to column 0 of its new position, as the checks
    // after the move up show.
    editor.move_down_unit_clicked(); // the last row stays
    EXPECT_EQ(params(), (list { "A", "B", "", "C" }));
    editor.move_up_unit_clicked();
    EXPECT_EQ(params(), (list { "A", "B", "C", "" }));
    EXPECT_EQ(view().currentRow(), 2);
    EXPECT_EQ(view().currentColumn(), 0);
    view().setCurrentCell(0, 1);
    editor.move_up_unit_clicked(); // the first row stays
    EXPECT_EQ(params(), (list { "A", "B", "C", "" }));
    editor.move_down_unit_clicked();
    EXPECT_EQ(params(), (list { "B", "A", "C", "" }));
    EXPECT_EQ(view().currentRow(), 1);

    // Moving takes the whole row with it, codes and value cell included.
    view().setCurrentItem(nullptr);
    set_rows({ make_watch("REG1", 1000, "Kp", 3), make_watch("", 0, "AI1.1") });
    view().setCurrentCell(0, 1);
    editor.move_down_unit_clicked();
    EXPECT_EQ(text(1, 0), QStringLiteral("REG1"));
    EXPECT_EQ(code(1, 0).toInt(), 1000);
    EXPECT_EQ(code(1, 1).toInt(), 3);
    EXPECT_EQ(view().item(1, 2)->flags(), Qt::ItemIsEnabled);
    // After the move the stored list follows the new row order, including the moved Param code.
    editor.get_watches(root->debug.watches);
    EXPECT_EQ(root->debug.watches[0].str_f, "AI1.1");
    EXPECT_EQ(root->debug.watches[1].str_s, 3);
}

TEST_F(watch_editor_test, actions_follow_the_run_state_and_the_row_count)
{
    set_rows({ make_watch("", 0, "A") });
    // With fewer than two rows only Add is enabled. Yet a direct remove on one current row still
    // removes it, leaving an empty table.
    EXPECT_EQ(action_states(), (std::vector<bool> { true, false, false, false }));
    view().setCurrentCell(0, 1);
    editor.remove_unit_clicked();
    EXPECT_EQ(view().rowCount(), 0);
    EXPECT_EQ(action_states(), (std::vector<bool> { true, false, false, false }));
    editor.insert_unit_clicked();
    editor.insert_unit_clicked();
    EXPECT_EQ(action_states(), (std::vector<bool> { true, true, true, true }));

    set_rows({ make_watch("", 0, "A"), make_watch("", 0, "B") });
    root->debug.run_state = debug_data::running;
    // While running every action is disabled. The slots also check the state themselves, so direct
    // calls leave the rows unchanged.
    fill();
    EXPECT_EQ(action_states(), (std::vector<bool> { false, false, false, false }));
    // While running the slots refuse even when called directly.
    view().setCurrentCell(1, 1);
    editor.insert_unit_clicked();
    editor.remove_unit_clicked();
    editor.move_up_unit_clicked();
    EXPECT_EQ(params(), (std::vector<std::string> { "A", "B" }));

    root->debug.run_state = debug_data::stopped;
    fill();
    EXPECT_EQ(action_states(), (std::vector<bool> { true, true, true, true }));
    // At a break editing is allowed again, and row 1, still current, moves up.
    editor.move_up_unit_clicked();
    EXPECT_EQ(params(), (std::vector<std::string> { "B", "A" }));
}

TEST_F(watch_editor_test, the_param_editor_follows_the_row_kind)
{
    // Type code 1000 makes row 0 a regulator row. Type 0 makes row 1 a free-text row.
    set_rows({ make_watch("REG1", 1000, "Task", 0), make_watch("", 0, "AI1.1", 0) });
    QAbstractItemModel* model = view().model();

    // A regulator row offers the sixteen parameters with their field numbers.
    const QModelIndex reg_param = model->index(0, 1);
    std::unique_ptr<QWidget> w(delegate().createEditor(view().viewport(), QStyleOptionViewItem(), reg_param));
    auto* combo = qobject_cast<QComboBox*>(w.get());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 16);
    const char* const captions[] = { "Task", "Valve", "K0", "Kp", "Ti", "Td", "algK0", "algKp", "algTi", "algD1",
        "algD2", "Conf", "mode", "grp", "Tf", "alg" };
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(combo->itemText(i), QString::fromLatin1(captions[i]));
        EXPECT_EQ(combo->itemData(i).toInt(), i);
    }
    // The editor selects the caption matching the cell text, so "Task" gives index 0.
    delegate().setEditorData(combo, reg_param);
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setCurrentIndex(3);
    // Committing writes both the caption and its index, the field number, into the cell.
    delegate().setModelData(combo, model, reg_param);
    EXPECT_EQ(text(0, 1), QStringLiteral("Kp"));
    EXPECT_EQ(code(0, 1).toInt(), 3);

    // Any other row gets a line edit; its text is stored with its number, or -1.
    const QModelIndex chan_param = model->index(1, 1);
    w.reset(delegate().createEditor(view().viewport(), QStyleOptionViewItem(), chan_param));
    auto* edit = qobject_cast<QLineEdit*>(w.get());
    ASSERT_NE(edit, nullptr);
    delegate().setEditorData(edit, chan_param);
    EXPECT_EQ(edit->text(), QStringLiteral("AI1.1"));
    struct typed {
        const char* text;
        std::int32_t str_s;
    };
    // The Param code is the text read as an integer. Text that is not a number, or empty text,
    // stores -1, and negative numbers are kept.
    for (const typed& t : { typed { "12", 12 }, typed { "AI1.1", -1 }, typed { "", -1 }, typed { "-7", -7 } }) {
        edit->setText(QString::fromLatin1(t.text));
        delegate().setModelData(edit, model, chan_param);
        editor.get_watches(root->debug.watches);
        EXPECT_EQ(root->debug.watches[1].str_f, t.text);
        EXPECT_EQ(root->debug.watches[1].str_s, t.str_s) << t.text;
    }

    // Value and Status have no editor.
    EXPECT_EQ(delegate().createEditor(view().viewport(), QStyleOptionViewItem(), model->index(1, 2)), nullptr);
    EXPECT_EQ(delegate().createEditor(view().viewport(), QStyleOptionViewItem(), model->index(1, 3)), nullptr);
}

TEST_F(watch_editor_test, choosing_a_type_announces_the_change_and_commits_it)
{
    // Row 1 names a regulator with code 1008, while the configuration has only two, so that text
    // is absent from the Type list.
    set_rows({ make_watch("", 0, "AI1.1"), make_watch("REG9", 1008, "Kp", 3) });
    QSignalSpy changed(&editor, &watch_editor::changed);
    QSignalSpy cells(&view(), &QTableWidget::cellChanged);

    // The real road: the current cell opens the Type box, a choice is written at once.
    view().setCurrentCell(0, 0);
    // Making the Type cell current opens the combo in the viewport through the CurrentChanged
    // trigger. It shows the empty entry for code 0.
    auto* combo = view().viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 0);
    const int before = changed.count();
    // Index 2 is the second regulator (code 1001). The choice is committed immediately: one
    // changed signal, and a single cellChanged for both text and code.
    combo->setCurrentIndex(2);
    EXPECT_EQ(changed.count(), before + 1);
    EXPECT_EQ(text(0, 0).toStdString(), root->regs.child(1).display_name());
    EXPECT_EQ(code(0, 0).toInt(), 1001);
    EXPECT_EQ(cells.count(), 1); // text and code in one announcement

    // Passing a Type cell whose text the list no longer holds keeps what the cell holds.
    view().setCurrentCell(1, 0);
    view().setCurrentCell(0, 1);
    editor.get_watches(root->debug.watches);
    EXPECT_EQ(root->debug.watches[1].type_f, "REG9");
    EXPECT_EQ(root->debug.watches[1].type_s, 1008);
    EXPECT_EQ(root->debug.watches[0].type_s, 1001);
}

// Drags are delivered to the table's handlers in viewport coordinates.
class watch_drop_test : public watch_editor_test {
protected:
    // The centre of a cell's rectangle, in the viewport coordinates the drag handlers expect.
    QPoint centre(int r, int c) { return view().visualItemRect(view().item(r, c)).center(); }
    // The event is ignored and proposes CopyAction beforehand, so the accept state and drop action
    // after the call show what the table's handler decided.
    Qt::DropAction move_over(const QPoint& pos, const QString& text, bool* accepted = nullptr)
    {
        QMimeData data;
        data.setText(text);
        QDragMoveEvent event(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(Qt::CopyAction);
        event.ignore();
        view().dragMoveEvent(&event);
        if (accepted)
            *accepted = event.isAccepted();
        return event.dropAction();
    }
    // The event starts ignored, so the return value reports only the handler's own accept.
    bool drop(const QPoint& pos, QMimeData& data)
    {
        QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        view().dropEvent(&event);
        return event.isAccepted();
    }
};

TEST_F(watch_drop_test, only_single_channels_on_the_param_column_are_offered_a_move)
{
    set_rows({ make_watch("", 0, ""), make_watch("", 0, "") });
    struct drag_case {
        int column;
        const char* text;
        Qt::DropAction action;
    };
    // Only a full channel reference (kind, group and index) over a Param cell is offered a move.
    // Any other case gets IgnoreAction, but the event is still accepted.
    const drag_case cases[] = {
        { 1, "DI2.3", Qt::MoveAction },
        { 1, "AO40.8", Qt::MoveAction },
        { 1, "DI2", Qt::IgnoreAction },  // a whole group
        { 1, "REG3", Qt::IgnoreAction },
        { 1, "pump", Qt::IgnoreAction },
        { 1, "AI99999999999.1", Qt::IgnoreAction }, // too long for a reference: no error
        { 0, "DI2.3", Qt::IgnoreAction },
        { 2, "DI2.3", Qt::IgnoreAction },
    };
    for (const drag_case& c : cases) {
        bool accepted = false;
        EXPECT_EQ(move_over(centre(1, c.column), QString::fromLatin1(c.text), &accepted), c.action)
            << c.column << " " << c.text;
        EXPECT_TRUE(accepted);
    }

    // Below the last row nothing is decided.
    bool accepted = true;
    // Two pixels above the viewport's bottom lies below the two rows, which the assertion
    // confirms. There the handler leaves the proposed action and does not accept.
    const QPoint outside(centre(1, 1).x(), view().viewport()->height() - 2);
    ASSERT_EQ(view().itemAt(outside), nullptr);
    EXPECT_EQ(move_over(outside, QStringLiteral("DI2.3"), &accepted), Qt::CopyAction);
    EXPECT_FALSE(accepted);

    QMimeData data;
    data.setText(QStringLiteral("DI2.3"));
    // Entering over any cell, even a Type cell, is accepted. Only entering outside the rows is
    // refused.
    QDragEnterEvent over(centre(0, 0), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    over.ignore();
    view().dragEnterEvent(&over);
    EXPECT_TRUE(over.isAccepted());
    QDragEnterEvent beside(outside, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    beside.ignore();
    view().dragEnterEvent(&beside);
    EXPECT_FALSE(beside.isAccepted());
}

TEST_F(watch_drop_test, a_dropped_channel_becomes_the_param_text_and_reaches_the_window)
{
    // Row 0 is a regulator row with a Param code, to show that a drop leaves Type and code
    // untouched.
    set_rows({ make_watch("REG1", 1000, "Kp", 3), make_watch("", 0, "") });
    QSignalSpy cells(&view(), &QTableWidget::cellChanged);

    QMimeData channel;
    channel.setText(QStringLiteral("DI2.3"));
    // The drop writes the reference as Param text and announces exactly one change, for row 1 and
    // column 1.
    EXPECT_TRUE(drop(centre(1, 1), channel));
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(cells[0][0].toInt(), 1);
    EXPECT_EQ(cells[0][1].toInt(), 1);

    // Type and code stay as they were.
    EXPECT_TRUE(drop(centre(0, 1), channel));
    editor.get_watches(root->debug.watches);
    EXPECT_EQ(root->debug.watches[1].str_f, "DI2.3");
    EXPECT_EQ(root->debug.watches[0].str_f, "DI2.3");
    EXPECT_EQ(root->debug.watches[0].type_f, "REG1");
    EXPECT_EQ(root->debug.watches[0].str_s, 3);

    // Elsewhere, or anything but a channel, changes nothing.
    QMimeData group;
    group.setText(QStringLiteral("AI3"));
    // A group reference, or a drop on a Type cell, is rejected. It changes no text and adds no
    // cellChanged to the two drops counted before.
    EXPECT_FALSE(drop(centre(1, 1), group));
    EXPECT_FALSE(drop(centre(1, 0), channel));
    EXPECT_EQ(text(1, 1), QStringLiteral("DI2.3"));
    EXPECT_TRUE(text(1, 0).isEmpty());
    EXPECT_EQ(cells.count(), 2);
}

// Holds one set_hand_value emission. The reference is copied out of the signal's argument.
struct hand_request {
    cnumber ref;
    QString value;
    QString param;
};

TEST_F(watch_editor_test, a_double_click_on_a_marked_value_asks_for_a_hand_value)
{
    // The identifier "feed" names AO1.2, so a row whose Param text is "Feed" resolves to the same
    // channel.
    root->prog.set_prog_id(cnumber::parse("AO1.2"), "feed");
    set_rows({ make_watch("", 0, "AO1.2"), make_watch("", 0, "DI1.1"), make_watch("", 0, "ao1.2"),
        make_watch("", 0, "Feed"), make_watch("", 0, "AO1.4") });
    std::vector<hand_request> requests;
    QObject::connect(&editor, &watch_editor::set_hand_value,
        [&](cnumber& ref, const QString& value, const QString& param) { requests.push_back({ ref, value, param }); });

    // Not while the debugger is off.
    editor.on_item_dblclicked(view().item(0, 2));
    EXPECT_TRUE(requests.empty());

    root->debug.run_state = debug_data::running;
    root->debug.watches[0] = read_watch(root->debug.watches[0], 42.0f, 0);
    fill();
    // Every cell of every row is double-clicked, and a null item is passed as well. Only the Value
    // cells of the rows naming AO1.2 (by reference, in lower case, or by identifier) yield
    // requests, in row order.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            editor.on_item_dblclicked(view().item(r, c));
    editor.on_item_dblclicked(nullptr);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].ref, cnumber::parse("AO1.2"));
    // The value sent is the Value cell's text, so 42.0 read back goes out as "42".
    EXPECT_EQ(requests[0].value, QStringLiteral("42"));
    EXPECT_EQ(requests[0].param, QStringLiteral("AO1.2"));
    // The parameter text is read in upper case and sent as shown; an identifier names the
    // channel too.
    EXPECT_EQ(requests[1].ref, cnumber::parse("AO1.2"));
    EXPECT_EQ(requests[1].param, QStringLiteral("ao1.2"));
    EXPECT_EQ(requests[2].ref, cnumber::parse("AO1.2"));
    EXPECT_EQ(requests[2].param, QStringLiteral("Feed"));

    // Through the view: a double click on the Value cell.
    requests.clear();
    const QPoint pos = view().visualItemRect(view().item(0, 2)).center();
    // The single click makes the cell current first. The double click that follows then reaches
    // the item-double-click handler through the view and yields one request.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].ref, cnumber::parse("AO1.2"));
}

} // namespace
