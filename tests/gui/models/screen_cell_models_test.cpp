// The cell tables of bar, info and state screens: their geometry and cell numbering, what a
// cell shows, typed texts, the drop formats, and a dropped channel group filling cells down
// the columns or along the rows, with the Active filter, the overwrite answer and channels
// that do not fit.
#include "gui/models/screen_cell_models.h"

#include "gui/framework/mime_data.h"
#include "gui/framework/user_input.h"
#include "gui/models/proxy_model.h"

#include "process_models_support.h"
#include "support/gui_model_tester.h"

#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QMessageBox>
#include <QSignalSpy>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using cells = std::map<std::size_t, std::string>;

// Every cell of the screen that holds a reference, by its text.
template <class Screen>
cells filled(const Screen& s)
{
    // A std::map keeps cells ordered by index, so comparing two maps checks the indices and the
    // texts together.
    cells out;
    for (std::size_t i = 0; i < s.items.size(); ++i)
        if (!s.items[i].is_empty())
            out[i] = s.items[i].to_text();
    return out;
}

// Cells first..first + count - 1 holding the group's channels from channel from on.
cells run(std::size_t first, const std::string& group, int from, int count)
{
    // For example, run(11, "DI1", 1, 16) maps cells 11 to 26 to "DI1.1" to "DI1.16".
    cells out;
    for (int i = 0; i < count; ++i)
        out[first + static_cast<std::size_t>(i)] = group + "." + std::to_string(from + i);
    return out;
}

// std::map::insert keeps existing keys, so where both maps name a cell, the text from a wins.
cells merged(cells a, const cells& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Row and column are -1 and the target cell is passed as the parent index, the one form of a copy
// that the models write; the overwrite test checks the other forms.
bool drop(QAbstractItemModel& model, const cnumber& ref, int row, int column)
{
    unit_mime_data data(ref);
    return model.dropMimeData(&data, Qt::CopyAction, -1, -1, model.index(row, column));
}

// proxy_model::active is a static flag shared by every model, so it is reset before and after each
// test.
class screen_cells : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Panel 0 gets one info, one state and one bar screen, and the accessors below reach them
        // at index 0.
        proxy_model::active = false;
        screens().infos().push_back(info_screen());
        screens().states().push_back(state_screen());
        screens().bars().push_back(bar_screen());
    }
    void TearDown() override
    {
        proxy_model::active = false;
        // Some drop cases pin Alt, so the modifiers are released so that later tests see none.
        unpin_keyboard_modifiers();
    }
    panel_screens& screens() { return root_.panels[0].screens; }
    info_screen& info() { return screens().infos().at(0); }
    state_screen& state() { return screens().states().at(0); }
    bar_screen& bar() { return screens().bars().at(0); }

    zelta7 root_;
};

} // namespace

// A normal info screen is 8 rows by 6 columns, and its cell at row r, column c is item r + 8c.
TEST_F(screen_cells, tables_take_the_layout_of_their_screen)
{
    info_screen_model infos(nullptr, &info());
    test::attach_model_tester(&infos);
    EXPECT_EQ(infos.rowCount(), 8);
    EXPECT_EQ(infos.columnCount(), 6);
    info().items[6] = cnumber(40, 0);
    info().items[13] = cnumber(40, 1);
    // set_kind writes the screen's own kind and reshapes the table to 6 rows by 4 columns.
    infos.set_kind(info_screen_kind_definition::large);
    EXPECT_EQ(info().kind.value(), info_screen_kind_definition::large);
    EXPECT_EQ(infos.rowCount(), 6);
    EXPECT_EQ(infos.columnCount(), 4);
    // Numbering keeps eight cells per column: row 5, column 1 is item 5 + 8 = 13, which holds
    // cnumber(40, 1).
    EXPECT_EQ(test::cell(infos, 5, 1), QStringLiteral("AI1.2"));
    EXPECT_FALSE(infos.index(6, 0).isValid());
    // Shrinking the table leaves item 6 in place, so it shows again once the screen is normal.
    EXPECT_EQ(info().items[6], cnumber(40, 0));
    infos.set_kind(info_screen_kind_definition::normal);
    EXPECT_EQ(test::cell(infos, 6, 0), QStringLiteral("AI1.1"));

    state().items[274] = cnumber(120, 3);
    // State group 2 is a 10 by 10 table starting at item 200, so row 4, column 7 is item 200 + 4 +
    // 70 = 274.
    state_screen_group_model group2(nullptr, &state(), 2);
    test::attach_model_tester(&group2);
    EXPECT_EQ(group2.rowCount(), 10);
    EXPECT_EQ(group2.columnCount(), 10);
    EXPECT_EQ(test::cell(group2, 4, 7), QStringLiteral("AO1.4"));
    EXPECT_EQ(group2.data(group2.index(4, 7), Qt::SizeHintRole).toSize(), QSize(100, 30));

    bar_screen_model bars(nullptr, &bar());
    test::attach_model_tester(&bars);
    // A bar table has a single "Channel" column, with 6, 8 or 12 rows depending on the
    // orientation; the vertical header counts from 1.
    EXPECT_EQ(bars.rowCount(), 6);
    bars.set_orientation(bar_orientation_definition::vert8);
    EXPECT_EQ(bars.rowCount(), 8);
    bars.set_orientation(bar_orientation_definition::horz12);
    EXPECT_EQ(bars.rowCount(), 12);
    EXPECT_FALSE(bars.index(0, 1).isValid());
    EXPECT_EQ(test::header(bars, 0), QStringLiteral("Channel"));
    EXPECT_EQ(bars.headerData(3, Qt::Vertical).toString(), QStringLiteral("4"));
}

TEST_F(screen_cells, a_cell_shows_its_channel_and_takes_a_typed_reference)
{
    root_.regs.resize(3);
    root_.regs.at(2).enabled = true;
    // This enabled channel is the one the text "DI2.5" names, as the first setData below shows.
    channel& ch = *root_.chans.find_channel(cnumber(1, 4));
    ch.enabled = true;
    info_screen_model infos(nullptr, &info());
    bar_screen_model bars(nullptr, &bar());

    // Row 2, column 1 is item 2 + 8 = 10.
    ASSERT_TRUE(infos.setData(infos.index(2, 1), QStringLiteral("DI2.5")));
    EXPECT_EQ(info().items[10], cnumber(1, 4));
    // The display role shows the channel's display name; UserRole gives back the reference as
    // text.
    EXPECT_EQ(test::cell(infos, 2, 1), QString::fromStdString(ch.display_name()));
    EXPECT_EQ(test::cell(infos, 2, 1, Qt::UserRole), QStringLiteral("DI2.5"));
    EXPECT_TRUE(infos.data(infos.index(2, 1), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(infos.data(infos.index(2, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(infos.flags(infos.index(2, 1)),
              Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
    // A reference that is no channel shows as text; a disabled channel is not bold.
    ASSERT_TRUE(infos.setData(infos.index(3, 1), QStringLiteral("STG3")));
    EXPECT_EQ(test::cell(infos, 3, 1), QStringLiteral("STG3"));
    // DI2.6 is left disabled, so its cell gets no font at all rather than a non-bold one.
    ASSERT_TRUE(infos.setData(infos.index(4, 1), QStringLiteral("DI2.6")));
    EXPECT_FALSE(infos.data(infos.index(4, 1), Qt::FontRole).isValid());

    // A text that names nothing, a number too large among them, empties the cell.
    for (const char* text : { "XYZ", "", "DI99999999999.1" }) {
        info().items[10] = cnumber(1, 4);
        EXPECT_TRUE(infos.setData(infos.index(2, 1), QString::fromLatin1(text))) << text;
        EXPECT_TRUE(info().items[10].is_empty()) << text;
    }
    // Only the edit role writes, and row 8 lies past the normal table's eight rows.
    EXPECT_FALSE(infos.setData(infos.index(2, 1), QStringLiteral("DI1.1"), Qt::DisplayRole));
    EXPECT_FALSE(infos.setData(infos.index(8, 0), QStringLiteral("DI1.1")));

    // Bar cells show regulators by their captions and are not centred.
    ASSERT_TRUE(bars.setData(bars.index(0, 0), QStringLiteral("REG3")));
    EXPECT_EQ(test::cell(bars, 0, 0), QString::fromStdString(cnumber(cnumber::regulator_code, 2).to_display_text()));
    EXPECT_TRUE(bars.data(bars.index(0, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(bars.data(bars.index(0, 0), Qt::TextAlignmentRole).isValid());
}

TEST_F(screen_cells, drop_formats_by_screen_kind)
{
    info_screen_model infos(nullptr, &info());
    state_screen_group_model states(nullptr, &state(), 0);
    bar_screen_model bars(nullptr, &bar());
    // Asks each table whether it takes a reference dropped as a copy on cell (0,0).
    const auto takes = [](const QAbstractItemModel& m, const cnumber& ref) {
        unit_mime_data data(ref);
        return m.canDropMimeData(&data, Qt::CopyAction, -1, -1, m.index(0, 0));
    };
    const struct {
        const char* text;
        bool info_and_state;
        bool bar;
    } cases[] = {
        { "DI1.1", true, false }, { "AI1.1", true, true }, { "DO1.1", true, false }, { "AO1.1", true, true },
        { "DI1", true, false }, { "AI1", true, false }, { "DO1", true, false }, { "AO1", true, false },
        { "TBL1", false, false }, { "TSK1", false, false },
    };
    for (const auto& c : cases) {
        const cnumber ref = cnumber::parse(c.text);
        EXPECT_EQ(takes(infos, ref), c.info_and_state) << c.text;
        EXPECT_EQ(takes(states, ref), c.info_and_state) << c.text;
        EXPECT_EQ(takes(bars, ref), c.bar) << c.text;
    }
    // A regulator only on a bar screen that shows regulators, and one that exists.
    root_.regs.resize(1);
    EXPECT_FALSE(takes(infos, cnumber(cnumber::regulator_code, 0)));
    EXPECT_FALSE(takes(states, cnumber(cnumber::regulator_code, 0)));
    EXPECT_TRUE(takes(bars, cnumber(cnumber::regulator_code, 0)));
    EXPECT_FALSE(takes(bars, cnumber(cnumber::regulator_code, 1)));
}

TEST_F(screen_cells, a_dropped_group_fills_cells_from_the_cell_under_the_cursor)
{
    // Channels 1 and 3 of DI3 disabled, the others enabled.
    for (int i = 0; i < 16; ++i)
        root_.chans.find_channel(cnumber(2, static_cast<std::uint32_t>(i)))->enabled = i != 0 && i != 2;
    // Alt held: along the rows (row r, column c is info cell r + 8c).
    cells along_rows;
    // Starting at row 3, column 1, along the rows means: the rest of row 3 (five cells), all of
    // row 4 (six), and five cells of row 5.
    const int order[][2] = { { 3, 1 }, { 3, 2 }, { 3, 3 }, { 3, 4 }, { 3, 5 }, { 4, 0 }, { 4, 1 }, { 4, 2 }, { 4, 3 },
        { 4, 4 }, { 4, 5 }, { 5, 0 }, { 5, 1 }, { 5, 2 }, { 5, 3 }, { 5, 4 } };
    for (int i = 0; i < 16; ++i)
        along_rows[static_cast<std::size_t>(order[i][0] + 8 * order[i][1])] = "DI1." + std::to_string(i + 1);
    // Down the columns from cell 3 + 8 = 11. With the filter on, the disabled DI3.1 and DI3.3
    // leave cells 11 and 13 empty, while DI3.2 still lands on cell 12.
    cells active_down = run(11, "DI3", 1, 16);
    active_down.erase(11);
    active_down.erase(13);

    // In each case, cells that lie past the table's end are dropped, and the rest are written.
    const struct {
        const char* name;
        bool state; // the group 2 table of a state screen, else a "normal" info screen
        std::uint32_t kind;
        int row;
        int column;
        const char* group;
        bool alt;
        bool active;
        cells after;
    } cases[] = {
        { "16 down the columns", false, 0, 3, 1, "DI1", false, false, run(11, "DI1", 1, 16) },
        { "16 along the rows", false, 0, 3, 1, "DI1", true, false, along_rows },
        { "8 on the last cell: one fits", false, 0, 7, 5, "AI2", false, false, run(47, "AI2", 1, 1) },
        { "8 along the last row", false, 0, 7, 3, "AO1", true, false, merged(run(31, "AO1", 1, 1),
                                                                                 merged(run(39, "AO1", 2, 1), run(47, "AO1", 3, 1))) },
        { "6 rows by 4 columns: two fit", false, 1, 4, 3, "DO1", false, false, run(28, "DO1", 1, 2) },
        { "the Active filter leaves the disabled channels' cells", false, 0, 3, 1, "DI3", false, true, active_down },
        { "the filter off takes them all", false, 0, 3, 1, "DI3", false, false, run(11, "DI3", 1, 16) },
        { "a state group: the rest of the last column", true, 0, 5, 9, "DO2", false, false, run(295, "DO2", 1, 5) },
        { "a state group along the rows", true, 0, 9, 8, "AI1", true, false, merged(run(289, "AI1", 1, 1), run(299, "AI1", 2, 1)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's screens are reset for every case, since all cases share one fixture.
        info() = info_screen();
        state() = state_screen();
        info().kind = info_screen_kind(c.kind);
        proxy_model::active = c.active;
        if (c.alt)
            pin_keyboard_modifiers(Qt::AltModifier);
        else
            unpin_keyboard_modifiers();
        std::unique_ptr<screen_cells_model> model;
        if (c.state)
            model = std::make_unique<state_screen_group_model>(nullptr, &state(), 2);
        else
            model = std::make_unique<info_screen_model>(nullptr, &info());
        QSignalSpy questions(model.get(), &screen_cells_model::cell_used);
        QSignalSpy focus(model.get(), &screen_cells_model::clear_focus);
        // Every dropped reference is a whole group, so these cases test filling, not single cells.
        ASSERT_TRUE(cnumber::parse(c.group).is_group());
        EXPECT_TRUE(drop(*model, cnumber::parse(c.group), c.row, c.column));
        EXPECT_EQ(c.state ? filled(state()) : filled(info()), c.after);
        // All targets start empty, so no overwrite question is asked; clear_focus is emitted once
        // per drop.
        EXPECT_EQ(questions.count(), 0);
        EXPECT_EQ(focus.count(), 1);
    }
}

TEST_F(screen_cells, occupied_targets_are_overwritten_as_the_page_answers)
{
    // Dropping DI1 on cell (0,0) of state group 0 targets items 0 to 15, of which only item 1 is
    // occupied.
    const struct {
        const char* name;
        int answer;
        // Cells 1 (held AO5.5 before) and 2 (empty before) afterwards.
        const char* occupied;
        const char* empty;
    } cases[] = {
        { "Yes overwrites", QMessageBox::Yes, "DI1.2", "DI1.3" },
        { "No fills the empty ones", QMessageBox::No, "AO5.5", "DI1.3" },
        { "Cancel writes nothing", QMessageBox::Cancel, "AO5.5", "" },
        { "no answer writes nothing", 0, "AO5.5", "" },
    };
    for (const auto& c : cases) {
        state() = state_screen();
        state().items[1] = cnumber::parse("AO5.5");
        state_screen_group_model model(nullptr, &state(), 0);
        int asked = 0;
        // The answer arrives as an int& that starts at 0; the connected lambda writes the case's
        // button into it.
        QObject::connect(&model, &screen_cells_model::cell_used, [&](int& answer) {
            ++asked;
            EXPECT_EQ(answer, 0);
            answer = c.answer;
        });
        drop(model, cnumber::parse("DI1"), 0, 0);
        EXPECT_EQ(asked, 1) << c.name;
        EXPECT_EQ(state().items[1].to_text(), c.occupied) << c.name;
        EXPECT_EQ(state().items[2].to_text(), c.empty) << c.name;
    }

    // A single channel fills its one cell without a question; so does a foreign text.
    state_screen_group_model model(nullptr, &state(), 0);
    QSignalSpy questions(&model, &screen_cells_model::cell_used);
    EXPECT_TRUE(drop(model, cnumber::parse("AI3.5"), 1, 0));
    EXPECT_EQ(state().items[1].to_text(), "AI3.5");
    // A drop at row 9, column 9 of group 0 lands on item 9 + 90 = 99.
    EXPECT_TRUE(model.dropMimeData(test::foreign("DO2.2").get(), Qt::CopyAction, -1, -1, model.index(9, 9)));
    EXPECT_EQ(state().items[99].to_text(), "DO2.2");
    // Only a copy onto a cell is taken.
    unit_mime_data data(cnumber::parse("AI3.6"));
    // A move action, and a drop given as row and column with no parent cell, both return true but
    // write nothing.
    EXPECT_TRUE(model.dropMimeData(&data, Qt::MoveAction, -1, -1, model.index(2, 0)));
    EXPECT_TRUE(model.dropMimeData(&data, Qt::CopyAction, 2, 0, QModelIndex()));
    EXPECT_TRUE(state().items[2].is_empty());
    EXPECT_EQ(questions.count(), 0);
}
