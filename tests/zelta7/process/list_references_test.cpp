// Who uses a regulator, a table or a programmed task (the reports a list page shows before a
// removal or a move), and how every reference follows its element after the list changed:
// stage parameters, bar cells, scheme and faceplate elements, analog limits, task sources,
// program identifiers and the subprograms that name them.
#include "zelta7/process/list_references.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/panels/bar_screen.h"
#include "zelta7/panels/panel.h"
#include "zelta7/program/block.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/schemes/screen_buttons.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These are short names for the regulator, table and programmed-task group codes used in
// references.
constexpr std::uint32_t reg = cnumber::regulator_code;
constexpr std::uint32_t tbl = cnumber::table_code;
constexpr std::uint32_t tsk = cnumber::task_code;

// A default reference is what renumbering leaves behind for a removed or dangling reference.
const cnumber none;

analog_input& ai(zelta7& root, std::uint32_t group, std::uint32_t index)
{
    return dynamic_cast<analog_input&>(*root.chans.find_channel(cnumber(40 + group, index)));
}

analog_output& ao(zelta7& root, std::uint32_t group, std::uint32_t index)
{
    return dynamic_cast<analog_output&>(*root.chans.find_channel(cnumber(120 + group, index)));
}

// Adds n regulators, tables and tasks, so indexes 0 to n−1 resolve in every list.
void fill_lists(zelta7& root, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        root.regs.push_back(regulator());
        root.tables.push_back(table());
        root.tasks.push_back(prog_task());
    }
}

// Returns the element stored in `root.stages`, not the local `s`, so later checks see what
// renumbering does to the root.
stage& add_stage(zelta7& root, const std::vector<cnumber>& chans)
{
    stage s;
    for (const cnumber& c : chans) {
        stage_param p;
        p.chan = c;
        s.push_back(p);
    }
    root.stages.push_back(s);
    return root.stages.at(root.stages.size() - 1);
}

// Serves both plain schemes and faceplates: `Screen` picks the type built, and `Group` is the list
// it goes into.
template <class Screen, class Group>
msch_screen& append(Group& group, const std::string& caption, const std::vector<cnumber>& chans)
{
    Screen s;
    s.caption = caption;
    for (const cnumber& c : chans) {
        msch_element e;
        e.channel = c;
        s.push_back(e);
    }
    group.push_back(s);
    return group.at(group.size() - 1);
}

msch_screen& add_scheme(panel& p, const std::string& caption, const std::vector<cnumber>& chans, bool face = false)
{
    return face ? append<msch_face>(p.screens.faces(), caption, chans)
                : append<msch_screen>(p.screens.mschs(), caption, chans);
}

// The cells fill `items` in order, so there must be no more cells than `items` holds.
bar_screen& add_bars(panel& p, const std::string& caption, const std::vector<cnumber>& cells)
{
    bar_screen b;
    b.caption = caption;
    for (std::size_t i = 0; i < cells.size(); ++i)
        b.items[i] = cells[i];
    p.screens.bars().push_back(b);
    return p.screens.bars().at(p.screens.bars().size() - 1);
}

subprogram& add_subprogram(zelta7& root, const std::string& caption, const std::vector<block>& blocks)
{
    subprogram s;
    s.set_caption(caption);
    for (const block& b : blocks)
        s.push_back(b);
    root.prog.push_back(s);
    return root.prog.at(root.prog.size() - 1);
}

// `by_id` marks the first argument as naming its target through a program identifier; the last
// test's "channel text" case leaves it false.
block ref_block(std::uint32_t op, const cnumber& first, bool by_id = false)
{
    block b(op);
    b.add_ref_arg(first);
    b.args[0].by_id = by_id;
    return b;
}

block number_block(std::uint32_t op, float first)
{
    block b(op);
    b.add_value_arg(first);
    return b;
}

// Makes a module with address 41 + position; in the first test this is what brings the panel at
// that position into the usage reports.
void panel_on_bus(zelta7& root, std::uint32_t position)
{
    root.modules.make_module(1553, false).address = 41 + position;
}

// The table number is one-based: `tbl_num` 5 is the table at index 4, reported as "Table 5".
limit_param& hand_limit(analog_limits& limits, std::uint32_t code, std::uint32_t table_number)
{
    limit_param& l = limits[code];
    l.enabled = l.editable = l.is_hand = true;
    l.tbl_num = table_number;
    return l;
}

TEST(list_references, a_regulator_report_lists_stages_and_the_screens_of_panels_on_the_bus)
{
    zelta7 root;
    fill_lists(root, 4);
    // Stage parameters 0 and 3 point at regulator 2. The table 2 and regulator 1 entries must not
    // match.
    const stage& st = add_stage(root, { cnumber(reg, 2), cnumber(tbl, 2), cnumber(reg, 1), cnumber(reg, 2) });
    // Panel 1 (position 0) is on the bus, panel 2 is not.
    panel_on_bus(root, 0);
    panel& first = root.panels[0];
    panel& second = root.panels[1];
    // Both REG3 cells are listed, so a reference that appears twice on one screen gives two lines.
    add_bars(first, "Bars A", { cnumber(reg, 2), cnumber(reg, 0), cnumber(reg, 2) });
    const msch_screen& scheme = add_scheme(first, "Plant", { cnumber(40, 0), cnumber(reg, 2) });
    const msch_screen& face = add_scheme(first, "Face", { cnumber(reg, 2) }, true);
    add_scheme(second, "Hidden", { cnumber(reg, 2) });

    const std::string expected = "Control 3 used in:\n"
        " - " + st.display_name() + ": " + st.at(0).display_name() + " chan\n"
        " - " + st.display_name() + ": " + st.at(3).display_name() + " chan\n"
        " - " + first.id_text() + " Bars A: REG3 chan\n"
        " - " + first.id_text() + " Bars A: REG3 chan\n"
        " - " + first.id_text() + " Plant: " + scheme.at(1).id_text() + " chan\n"
        " - " + first.id_text() + " Face: " + face.at(0).id_text() + " chan\n";
    EXPECT_EQ(reference_usage_report(root, process_list::regulators, 2), expected);
    // An index that nothing references gives an empty string, not a header.
    EXPECT_EQ(reference_usage_report(root, process_list::regulators, 3), "");

    // Panel 2's scheme counts once its module is on the bus.
    panel_on_bus(root, 1);
    EXPECT_NE(reference_usage_report(root, process_list::regulators, 2).find(second.id_text() + " Hidden: "),
              std::string::npos);
}

TEST(list_references, table_and_task_reports_name_limits_and_task_sources)
{
    zelta7 root;
    fill_lists(root, 6);
    hand_limit(ai(root, 0, 1).limits, limit_definition::H, 5);
    // Disabled channel or not, the H limit of input 40/1 is still reported.
    ai(root, 0, 1).enabled = false; // disabled channels count too
    hand_limit(ao(root, 2, 0).limits, limit_definition::LL, 5);
    limit_param& not_by_hand = hand_limit(ai(root, 1, 0).limits, limit_definition::L, 5);
    // With `is_hand` false this limit reads no table, so it is left out of the report.
    not_by_hand.is_hand = false;
    EXPECT_EQ(reference_usage_report(root, process_list::tables, 4),
              "Table 5 used in:\n"
              " - " + ai(root, 0, 1).id_text() + ": H chan\n"
              " - " + ao(root, 2, 0).id_text() + ": LL chan\n");
    EXPECT_EQ(reference_usage_report(root, process_list::tables, 3), "");

    // A regulator's `task_chan` is reported as "active task chan". A tasker entry is reported by
    // its one-based position, so the second entry appears as "tasker 2".
    root.regs.at(1).task_chan = cnumber(tsk, 2);
    root.regs.at(3).panel.task_chans.push_back({ cnumber(40, 0) });
    root.regs.at(3).panel.task_chans.push_back({ cnumber(tsk, 2) });
    EXPECT_EQ(reference_usage_report(root, process_list::tasks, 2),
              "Prog task 3 used in:\n"
              " - " + root.regs.at(1).display_name() + ": active task chan\n"
              " - " + root.regs.at(3).display_name() + ": tasker 2\n");
    // With no subprograms, a block report is empty.
    EXPECT_EQ(block_usage_report(root.prog, process_list::tasks, 2), "");
}

TEST(list_references, a_block_report_has_one_line_per_subprogram)
{
    zelta7 root;
    fill_lists(root, 3);
    add_subprogram(root, "pumps", { ref_block(OP_REG_SETPAR, cnumber(reg, 1)), ref_block(OP_REG_GETPAR, cnumber(reg, 1)) });
    add_subprogram(root, "valves", { ref_block(OP_TBL_SEL, cnumber(tbl, 1)), ref_block(OP_REG_MODE_DISABLE, cnumber(reg, 1)) });
    // These blocks carry only numbers, yet "any" appears in every report of the next test.
    add_subprogram(root, "any", { number_block(OP_REF, 6.0f), number_block(OP_REF, 5.0f) });
    // Neither block of "other" gets it into the regulator 1 report: the `OP_ADD` block names
    // regulator 1 but is not counted, and the GETPAR block names regulator 0.
    add_subprogram(root, "other", { ref_block(OP_REG_GETPAR, cnumber(reg, 0)), ref_block(OP_ADD, cnumber(reg, 1)) });

    // Each subprogram gives one line, naming its first matching block; "pumps" shows SETPAR and
    // not its later GETPAR.
    EXPECT_EQ(block_usage_report(root.prog, process_list::regulators, 1),
              "Control 2 used in:\n - pumps REG_SETPAR used\n - valves REG_MODE_DISABLE used\n - any REF used\n");
    EXPECT_EQ(block_usage_report(root.prog, process_list::regulators, 2), "Control 3 used in:\n - any REF used\n");
    EXPECT_EQ(block_usage_report(root.prog, process_list::tables, 1),
              "Table 2 used in:\n - valves TBL_SEL used\n - any REF used\n");
}

TEST(list_references, regulator_references_follow_a_removal_and_a_move)
{
    zelta7 root;
    fill_lists(root, 5);
    // Two equal captions: each reference still follows its own element.
    root.regs.at(1).caption = root.regs.at(3).caption = "twin";
    stage& st = add_stage(root, { cnumber(reg, 3), cnumber(reg, 4), cnumber(reg, 1), cnumber(tbl, 3), cnumber(reg, 9) });
    // Panel 4 is not on the bus, but its references are renumbered all the same.
    panel& p = root.panels[3]; // not on the bus: renumbered all the same
    bar_screen& bars = add_bars(p, "Bars", { cnumber(reg, 0), cnumber(reg, 3), cnumber(40, 3) });
    msch_screen& face = add_scheme(p, "Face", { cnumber(reg, 4) }, true);
    msch_screen& scheme = add_scheme(p, "Plant", { cnumber(reg, 3), cnumber(reg, 1) });
    root.prog.set_prog_id(cnumber(reg, 1), "R_ONE");
    root.prog.set_prog_id(cnumber(reg, 3), "R_THREE");
    root.prog.set_prog_id(cnumber(tbl, 3), "T_THREE");

    // Removing index 1 of five shifts the higher indexes down by one: 3 becomes 2 and 4 becomes 3.
    // Index 1 itself and the out-of-range 9 both become none.
    renumber_references(root, process_list::regulators, removal_map(5, 1));
    EXPECT_EQ(st.at(0).chan, cnumber(reg, 2));
    EXPECT_EQ(st.at(1).chan, cnumber(reg, 3));
    EXPECT_EQ(st.at(2).chan, none) << "the removed regulator";
    EXPECT_EQ(st.at(3).chan, cnumber(tbl, 3)) << "another list's reference";
    EXPECT_EQ(st.at(4).chan, none) << "a dangling reference";
    EXPECT_EQ(bars.items[0], cnumber(reg, 0));
    EXPECT_EQ(bars.items[1], cnumber(reg, 2));
    EXPECT_EQ(bars.items[2], cnumber(40, 3));
    EXPECT_EQ(face.at(0).channel, cnumber(reg, 3));
    EXPECT_EQ(scheme.at(0).channel, cnumber(reg, 2));
    EXPECT_EQ(scheme.at(1).channel, none);
    ASSERT_EQ(root.prog.ids.size(), 3u);
    // Identifier records are never dropped by a removal; only their reference is cleared.
    EXPECT_EQ(root.prog.ids[0], prog_id(none, "R_ONE")) << "the removed one's record stays without a reference";
    EXPECT_EQ(root.prog.ids[1], prog_id(cnumber(reg, 2), "R_THREE"));
    EXPECT_EQ(root.prog.ids[2], prog_id(cnumber(tbl, 3), "T_THREE"));

    // Positions 2 and 3 (the second twin and the next) change places.
    renumber_references(root, process_list::regulators, exchange_map(4, 2, 3));
    EXPECT_EQ(st.at(0).chan, cnumber(reg, 3));
    EXPECT_EQ(st.at(1).chan, cnumber(reg, 2));
    EXPECT_EQ(face.at(0).channel, cnumber(reg, 2));
    EXPECT_EQ(root.prog.ids[1], prog_id(cnumber(reg, 3), "R_THREE")) << "identifiers follow a move too";
}

TEST(list_references, table_limits_follow_and_a_limit_that_cannot_be_placed_stays)
{
    zelta7 root;
    fill_lists(root, 5);
    limit_param& fifth = hand_limit(ai(root, 0, 0).limits, limit_definition::HH, 5);
    limit_param& second = hand_limit(ao(root, 1, 1).limits, limit_definition::L, 2);
    limit_param& disabled = hand_limit(ai(root, 3, 2).limits, limit_definition::LT, 3);
    ai(root, 3, 2).enabled = false;
    limit_param& off = hand_limit(ai(root, 0, 1).limits, limit_definition::L, 3);
    off.enabled = false;
    // Table 9 lies beyond the five tables.
    limit_param& beyond = hand_limit(ai(root, 0, 2).limits, limit_definition::H, 9);

    // Removing index 1 removes table number 2: 5 becomes 4 and 3 becomes 2. Table numbers with no
    // new place, 2 and 9, keep their value rather than being cleared.
    renumber_references(root, process_list::tables, removal_map(5, 1));
    EXPECT_EQ(fifth.tbl_num, 4u);
    EXPECT_EQ(second.tbl_num, 2u) << "the removed table: no place, the number stays";
    EXPECT_EQ(disabled.tbl_num, 2u) << "disabled channels follow too";
    EXPECT_EQ(off.tbl_num, 3u) << "a limit that reads no table is no reference";
    EXPECT_EQ(beyond.tbl_num, 9u);

    // Exchanging indexes 1 and 2 swaps tables 2 and 3, so 2 becomes 3. Table 4 sits at index 3 and
    // is untouched.
    renumber_references(root, process_list::tables, exchange_map(4, 1, 2));
    EXPECT_EQ(disabled.tbl_num, 3u);
    EXPECT_EQ(fifth.tbl_num, 4u);
}

TEST(list_references, task_sources_follow_their_task)
{
    zelta7 root;
    fill_lists(root, 4);
    regulator& r = root.regs.at(2);
    r.task_chan = cnumber(tsk, 1);
    r.panel.task_chans.push_back({ cnumber(tsk, 2) });
    r.panel.task_chans.push_back({ cnumber(40, 1) });
    r.panel.task_chans.push_back({ cnumber(tsk, 1) });

    // Task references in `task_chan` and in the tasker entries are swapped. The 40/1 entry is not
    // a task reference and stays as it was.
    renumber_references(root, process_list::tasks, exchange_map(4, 1, 2));
    EXPECT_EQ(r.task_chan, cnumber(tsk, 2));
    EXPECT_EQ(r.panel.task_chans.at(0).cnum, cnumber(tsk, 1));
    EXPECT_EQ(r.panel.task_chans.at(1).cnum, cnumber(40, 1));
    EXPECT_EQ(r.panel.task_chans.at(2).cnum, cnumber(tsk, 2));

    // Removing task index 2 clears every reference to it. Index 1 is below the removed index and
    // keeps its number.
    renumber_references(root, process_list::tasks, removal_map(4, 2));
    EXPECT_EQ(r.task_chan, none);
    EXPECT_EQ(r.panel.task_chans.at(0).cnum, cnumber(tsk, 1));
    EXPECT_EQ(r.panel.task_chans.at(2).cnum, none);
}

TEST(list_references, subprograms_naming_a_followed_identifier_are_generated_again)
{
    zelta7 root;
    fill_lists(root, 4);
    root.prog.set_prog_id(cnumber(reg, 2), "PUMP");
    root.prog.set_prog_id(cnumber(reg, 0), "FAN");
    subprogram& by_new = add_subprogram(root, "a", { ref_block(OP_REG_GETPAR, cnumber(reg, 1), true) });
    subprogram& by_old = add_subprogram(root, "b", { ref_block(OP_REG_GETPAR, cnumber(reg, 2), true) });
    subprogram& unchanged = add_subprogram(root, "c", { ref_block(OP_REG_GETPAR, cnumber(reg, 0), true) });
    subprogram& by_text = add_subprogram(root, "d", { ref_block(OP_REG_GETPAR, cnumber(reg, 2)) });
    subprogram& table_id = add_subprogram(root, "e", { ref_block(OP_TBL_SEL, cnumber(tbl, 2), true) });

    // Any subprogram with an identifier reference into the regulator list is marked invalid and
    // emptied, to be generated again. References written as channel text are not affected, nor are
    // table identifiers.
    renumber_references(root, process_list::regulators, removal_map(4, 1));
    EXPECT_FALSE(by_new.valid);
    EXPECT_EQ(by_new.size(), 0u);
    EXPECT_FALSE(by_old.valid);
    EXPECT_FALSE(unchanged.valid) << "every identifier of the list counts, changed or not";
    EXPECT_TRUE(by_text.valid) << "a reference written as a channel text needs no new blocks";
    EXPECT_EQ(by_text.size(), 1u);
    EXPECT_TRUE(table_id.valid);
}

} // namespace
