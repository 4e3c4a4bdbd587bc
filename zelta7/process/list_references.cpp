/*
 * Finds where a regulator, table, stage or programmed task is referred to in a configuration, and
 * renumbers those references after its list is reordered. reference_usage_report collects lines
 * from stages, panels, channel limits and regulators under a translated header. block_usage_report
 * names the subprograms whose blocks use the element. renumber_references takes a map from old to
 * new index, where a negative entry marks a removed element, and moves each reference of that kind
 * to its new place. It then empties every subprogram whose by-id arguments name one of the
 * program's ids of that kind, before or after the move.
 */
#include "zelta7/process/list_references.h"

#include "common/string_case.h"
#include "common/translation.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/channels/channels.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/bar_screen.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/program/block.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <array>

namespace {

// The first argument of a REF block that asks for every regulator, or every table.
constexpr float ref_all_regulators = 6.0f;
constexpr float ref_all_tables = 5.0f;

bool names(const cnumber& ref, std::uint32_t code, std::size_t i)
{
    // A reference names element i when its group code matches and its 0-based index equals i.
    return ref.group == code && ref.index == i;
}

std::string with_header(process_list kind, std::size_t i, const std::string& lines)
{
    // When there are no reference lines the report is empty, with no header.
    if (lines.empty())
        return lines;
    // Headers number from 1, so regulator 0 is shown as "Control 1".
    const int shown = static_cast<int>(i) + 1;
    switch (kind) {
    case process_list::regulators: return tr_format("cyclo", "Control %d used in:", shown) + "\n" + lines;
    case process_list::tables: return tr_format("cyclo", "Table %d used in:", shown) + "\n" + lines;
    case process_list::stages: return tr_format("cyclo", "Stage %d used in:", shown) + "\n" + lines;
    case process_list::tasks: break;
    }
    // tasks falls out of the switch, so every path returns, also for a value outside the enum.
    return tr_format("cyclo", "Prog task %d used in:", shown) + "\n" + lines;
}

// The scheme screens of a panel whose elements may name a regulator: its schemes, then its
// faceplates.
template <class Panel, class F>
void for_each_scheme(Panel& p, F f)
{
    for (std::size_t s = 0; s < p.screens.mschs().size(); ++s)
        f(p.screens.mschs().at(s));
    for (std::size_t s = 0; s < p.screens.faces().size(); ++s)
        f(p.screens.faces().at(s));
}

// The limits a table number in a cell ties to a table: on, editable and set by hand.
bool reads_table(const limit_param& limit)
{
    return limit.enabled && limit.editable && limit.is_hand;
}

// Every analog input's, then every analog output's limits, disabled channels included.
template <class Channels, class F>
void for_each_analog_limits(Channels& chans, F f)
{
    chans.analog_inputs().for_each_channel([&](auto& ch) { f(ch, ch.limits); });
    chans.analog_outputs().for_each_channel([&](auto& ch) { f(ch, ch.limits); });
}

std::string regulator_references(const zelta7& root, std::size_t i)
{
    // Regulator references are cnumbers with the regulator group code.
    const std::uint32_t code = cnumber::regulator_code;
    std::string lines;
    for (std::size_t s = 0; s < root.stages.size(); ++s) {
        const stage& st = root.stages.at(s);
        // Each stage parameter whose channel names the regulator adds one line.
        for (std::size_t k = 0; k < st.size(); ++k)
            if (names(st.at(k).chan, code, i))
                lines += tr_format("cyclo", " - %s: %s chan", st.display_name(), st.at(k).display_name()) + "\n";
    }
    for (std::size_t n = 0; n < root.panels.size(); ++n) {
        // A panel with no module at first_panel_address plus its position is not reported, though
        // renumber_regulators still updates it.
        if (root.modules.find_by_address(first_panel_address + static_cast<std::uint32_t>(n)) == nullptr)
            continue;
        const panel& p = root.panels[n];
        const bar_screens& bars = p.screens.bars();
        // The panel's bar screen cells are checked first, then its scheme elements.
        for (std::size_t b = 0; b < bars.size(); ++b)
            for (const cnumber& cell : bars.at(b).items)
                if (names(cell, code, i))
                    lines += tr_format("cyclo", " - %s %s: %s chan", p.id_text(), bars.at(b).caption, cell.to_text())
                        + "\n";
        for_each_scheme(p, [&](const msch_screen& scheme) {
            for (std::size_t e = 0; e < scheme.size(); ++e)
                if (names(scheme.at(e).channel, code, i))
                    lines += tr_format("cyclo", " - %s %s: %s chan", p.id_text(), scheme.caption, scheme.at(e).id_text())
                        + "\n";
        });
    }
    return lines;
}

std::string table_references(const zelta7& root, std::size_t i)
{
    std::string lines;
    for_each_analog_limits(root.chans, [&](const auto& ch, const analog_limits& limits) {
        // Every limit code the channel holds is checked, whatever the processor letter.
        for (std::uint32_t code = 0; code < limits.size(); ++code) {
            const limit_param& limit = limits[code];
            // tbl_num is 1-based while i is 0-based: tbl_num 3 matches i 2, and 0 matches no
            // table.
            if (reads_table(limit) && limit.tbl_num >= 1 && limit.tbl_num - 1 == i)
                lines += tr_format("cyclo", " - %s: %s chan", ch.id_text(), limit_code::caption(code)) + "\n";
        }
    });
    return lines;
}

std::string task_references(const zelta7& root, std::size_t i)
{
    const std::uint32_t code = cnumber::task_code;
    std::string lines;
    for (std::size_t r = 0; r < root.regs.size(); ++r) {
        const regulator& reg = root.regs.at(r);
        // The regulator's active task channel is checked, then each task channel of its panel;
        // taskers are numbered by position from 1.
        if (names(reg.task_chan, code, i))
            lines += tr_format("cyclo", " - %s: active task chan", reg.display_name()) + "\n";
        int position = 0;
        for (const task_comp_item& item : reg.panel.task_chans) {
            ++position;
            if (names(item.cnum, code, i))
                lines += tr_format("cyclo", " - %s: tasker %d", reg.display_name(), position) + "\n";
        }
    }
    return lines;
}

bool uses_element(const block& b, process_list kind, std::size_t i)
{
    // A block without arguments uses nothing.
    if (b.args.size() == 0)
        return false;
    const block_arg& first = b.args[0];
    const std::uint32_t op = b.algorithm.value();
    // A REF block matches any i when its first argument is the number for all regulators or for
    // all tables.
    if (op == OP_REF)
        return first.is_number() && first.number() == (kind == process_list::regulators ? ref_all_regulators : ref_all_tables);
    static const std::array<std::uint32_t, 4> regulator_ops { OP_REG_GETPAR, OP_REG_SETPAR, OP_REG_MODE_ENABLE,
        OP_REG_MODE_DISABLE };
    static const std::array<std::uint32_t, 3> table_ops { OP_TBL_SEL, OP_TBL_APPROX, OP_TBL_WRITE };
    // Any other block must be of a type that takes this kind and must name element i by reference
    // in its first argument.
    const bool typed = kind == process_list::regulators
        ? std::find(regulator_ops.begin(), regulator_ops.end(), op) != regulator_ops.end()
        : std::find(table_ops.begin(), table_ops.end(), op) != table_ops.end();
    return typed && first.is_ref() && names(first.ref(), process_list_code(kind), i);
}

// The reference's new place; no reference for a removed element or a position the old list
// did not have.
void follow(cnumber& ref, const std::vector<int>& old_to_new)
{
    // Example with old_to_new {1, 0, -1}: index 0 becomes 1 and index 1 becomes 0, while indexes 2
    // and 5 lose both group and index.
    const int moved = ref.index < old_to_new.size() ? old_to_new[ref.index] : -1;
    if (moved >= 0) {
        ref.index = static_cast<std::uint32_t>(moved);
    } else {
        ref.index = cnumber::none;
        ref.group = cnumber::none;
    }
}

void follow_if(cnumber& ref, std::uint32_t code, const std::vector<int>& old_to_new)
{
    // References of other groups are left alone.
    if (ref.group == code)
        follow(ref, old_to_new);
}

bool subprogram_names(const subprogram& s, const std::vector<cnumber>& refs)
{
    for (std::size_t k = 0; k < s.size(); ++k)
        for (const block_arg& a : s.at(k).args)
            if (a.by_id && a.is_ref()) {
                const cnumber r = a.ref();
                if (std::any_of(refs.begin(), refs.end(), [&](const cnumber& x) { return x == r; }))
                    return true;
            }
    return false;
}

void renumber_program_ids(program& prog, std::uint32_t code, const std::vector<int>& old_to_new)
{
    // involved holds each program id of the given kind both before and after it moves; a removed
    // id contributes only its old value.
    std::vector<cnumber> involved;
    for (prog_id& id : prog.ids) {
        if (id.ref.group != code)
            continue;
        involved.push_back(id.ref);
        follow(id.ref, old_to_new);
        if (id.ref.group == code)
            involved.push_back(id.ref);
    }
    // With no id of this kind, the subprograms stay as they are.
    if (involved.empty())
        return;
    for (std::size_t s = 0; s < prog.size(); ++s) {
        subprogram& sub = prog.at(s);
        if (!subprogram_names(sub, involved))
            continue;
        // A subprogram that names any involved reference is marked invalid and loses all its
        // blocks.
        sub.valid = false;
        sub.clear_blocks();
    }
}

void renumber_regulators(zelta7& root, const std::vector<int>& old_to_new)
{
    const std::uint32_t code = cnumber::regulator_code;
    for (std::size_t s = 0; s < root.stages.size(); ++s) {
        stage& st = root.stages.at(s);
        for (std::size_t k = 0; k < st.size(); ++k)
            follow_if(st.at(k).chan, code, old_to_new);
    }
    // Unlike the report, every panel is renumbered, whether or not its module is present; bar
    // screens come after the schemes here.
    for (std::size_t n = 0; n < root.panels.size(); ++n) {
        panel& p = root.panels[n];
        for_each_scheme(p, [&](msch_screen& scheme) {
            for (std::size_t e = 0; e < scheme.size(); ++e)
                follow_if(scheme.at(e).channel, code, old_to_new);
        });
        bar_screens& bars = p.screens.bars();
        for (std::size_t b = 0; b < bars.size(); ++b)
            for (cnumber& cell : bars.at(b).items)
                follow_if(cell, code, old_to_new);
    }
}

void renumber_tables(zelta7& root, const std::vector<int>& old_to_new)
{
    for_each_analog_limits(root.chans, [&](auto&, analog_limits& limits) {
        for (limit_param& limit : limits) {
            // Only enabled, editable, hand-set limits hold a table; a tbl_num of 0 or one past the
            // map is skipped.
            if (!reads_table(limit) || limit.tbl_num < 1 || limit.tbl_num - 1 >= old_to_new.size())
                continue;
            const int moved = old_to_new[limit.tbl_num - 1];
            // A removed table leaves tbl_num as it was. A moved one keeps the 1-based form, so old
            // table 3 mapped to index 0 becomes 1.
            if (moved >= 0)
                limit.tbl_num = static_cast<std::uint32_t>(moved) + 1;
        }
    });
}

void renumber_tasks(zelta7& root, const std::vector<int>& old_to_new)
{
    const std::uint32_t code = cnumber::task_code;
    for (std::size_t r = 0; r < root.regs.size(); ++r) {
        regulator& reg = root.regs.at(r);
        // Both the active task channel and every panel task channel follow the map.
        follow_if(reg.task_chan, code, old_to_new);
        for (task_comp_item& item : reg.panel.task_chans)
            follow_if(item.cnum, code, old_to_new);
    }
}

std::string stage_references(const zelta7& root, std::size_t i)
{
    const std::uint32_t code = cnumber::stage_code;
    // Stages are referred to by 1-based numbers in next and cycle_stage, but by 0-based index in
    // channel references.
    const std::uint32_t number = static_cast<std::uint32_t>(i) + 1;
    std::string lines;
    for (std::size_t s = 0; s < root.stages.size(); ++s) {
        const stage& st = root.stages.at(s);
        // A stage whose next stage is this one adds a line.
        if (st.next == number)
            lines += tr_format("cyclo", " - %s Next stage", st.display_name()) + "\n";
        for (std::size_t k = 0; k < st.size(); ++k)
            if (names(st.at(k).chan, code, i))
                lines += tr_format("cyclo", " - %s: %s chan", st.display_name(), st.at(k).display_name()) + "\n";
    }
    for (std::size_t r = 0; r < root.regs.size(); ++r) {
        const regulator& reg = root.regs.at(r);
        // The second regulator of a cascade pair runs in its master's stage.
        if (!reg.is_cascade_slave() && reg.cycle_stage == number)
            lines += tr_format("cyclo", " - %s cycle stage", reg.display_name()) + "\n";
    }
    for (std::size_t n = 0; n < root.panels.size(); ++n) {
        if (root.modules.find_by_address(first_panel_address + static_cast<std::uint32_t>(n)) == nullptr)
            continue;
        const panel& p = root.panels[n];
        for_each_scheme(p, [&](const msch_screen& scheme) {
            for (std::size_t e = 0; e < scheme.size(); ++e)
                if (names(scheme.at(e).channel, code, i))
                    lines += tr_format("cyclo", " - %s %s: %s chan", p.id_text(), scheme.caption, scheme.at(e).id_text())
                        + "\n";
        });
    }
    return lines;
}

// A 1-based stage number (0 for none) after the stages changed places.
void follow_number(std::uint32_t& number, const std::vector<int>& old_to_new)
{
    if (number == 0)
        return;
    // Example with old_to_new {2, 0, 1}: number 1 becomes 3 and number 3 becomes 2; a removed
    // stage, or a number past the map, becomes 0.
    const int moved = number - 1 < old_to_new.size() ? old_to_new[number - 1] : -1;
    number = moved >= 0 ? static_cast<std::uint32_t>(moved) + 1 : 0;
}

void renumber_stages(zelta7& root, const std::vector<int>& old_to_new)
{
    const std::uint32_t code = cnumber::stage_code;
    for (std::size_t s = 0; s < root.stages.size(); ++s) {
        stage& st = root.stages.at(s);
        follow_number(st.next, old_to_new);
        for (std::size_t k = 0; k < st.size(); ++k)
            follow_if(st.at(k).chan, code, old_to_new);
    }
    // Every regulator's cycle stage follows the map, cascade slaves included.
    for (std::size_t r = 0; r < root.regs.size(); ++r)
        follow_number(root.regs.at(r).cycle_stage, old_to_new);
    // Only the scheme elements of panels refer to stages here; bar screen cells are not changed.
    for (std::size_t n = 0; n < root.panels.size(); ++n)
        for_each_scheme(root.panels[n], [&](msch_screen& scheme) {
            for (std::size_t e = 0; e < scheme.size(); ++e)
                follow_if(scheme.at(e).channel, code, old_to_new);
        });
}

} // namespace

std::uint32_t process_list_code(process_list kind)
{
    switch (kind) {
    case process_list::regulators: return cnumber::regulator_code;
    case process_list::tables: return cnumber::table_code;
    case process_list::stages: return cnumber::stage_code;
    case process_list::tasks: break;
    }
    // tasks, and any value outside the enum, map to the task code.
    return cnumber::task_code;
}

std::string reference_usage_report(const zelta7& root, process_list kind, std::size_t i)
{
    switch (kind) {
    case process_list::regulators: return with_header(kind, i, regulator_references(root, i));
    case process_list::tables: return with_header(kind, i, table_references(root, i));
    case process_list::stages: return with_header(kind, i, stage_references(root, i));
    case process_list::tasks: break;
    }
    // Every kind's lines pass through with_header, so a kind with no references gives an empty
    // string.
    return with_header(kind, i, task_references(root, i));
}

namespace {

// Which stage a block that reports a stage's state asks for is known only at run time.
std::string stage_block_report(const program& prog, std::size_t i)
{
    std::string lines;
    for (std::size_t s = 0; s < prog.size(); ++s) {
        const subprogram& sub = prog.at(s);
        for (std::size_t k = 0; k < sub.size(); ++k) {
            const block& b = sub.at(k);
            // Only blocks of the stage-state type count, whatever their arguments, and the first
            // one adds the subprogram's line.
            if (b.algorithm.value() != OP_STAGE_STATE)
                continue;
            lines += tr_format("subprogram", " - %s %s used", sub.caption(), to_upper(b.algorithm.key())) + "\n";
            break;
        }
    }
    if (lines.empty())
        return lines;
    return tr_format("cyclo", "Stage %d may be used in:", static_cast<int>(i) + 1) + "\n" + lines;
}

} // namespace

std::string block_usage_report(const program& prog, process_list kind, std::size_t i)
{
    // Program blocks are not searched for programmed tasks.
    if (kind == process_list::tasks)
        return std::string();
    if (kind == process_list::stages)
        return stage_block_report(prog, i);
    std::string lines;
    for (std::size_t s = 0; s < prog.size(); ++s) {
        const subprogram& sub = prog.at(s);
        for (std::size_t k = 0; k < sub.size(); ++k) {
            const block& b = sub.at(k);
            if (!uses_element(b, kind, i))
                continue;
            // The catalogue's name of the type, as the program text's keywords are written.
            lines += tr_format("subprogram", " - %s %s used", sub.caption(), to_upper(b.algorithm.key())) + "\n";
            // One line per subprogram, at its first matching block.
            break;
        }
    }
    return with_header(kind, i, lines);
}

void renumber_references(zelta7& root, process_list kind, const std::vector<int>& old_to_new)
{
    switch (kind) {
    case process_list::regulators:
        renumber_regulators(root, old_to_new);
        // Each kind first renumbers its references in the configuration, then the program's ids of
        // that kind, which may empty subprograms.
        renumber_program_ids(root.prog, cnumber::regulator_code, old_to_new);
        return;
    case process_list::tables:
        renumber_tables(root, old_to_new);
        renumber_program_ids(root.prog, cnumber::table_code, old_to_new);
        return;
    case process_list::tasks:
        renumber_tasks(root, old_to_new);
        renumber_program_ids(root.prog, cnumber::task_code, old_to_new);
        return;
    case process_list::stages:
        renumber_stages(root, old_to_new);
        renumber_program_ids(root.prog, cnumber::stage_code, old_to_new);
        return;
    }
}
