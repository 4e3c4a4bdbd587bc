/*
 * Fills the root's debugger data with the most watches and break points it holds. Watches cycle
 * through a fixed table of kind codes and texts, and their numbers, names, values and statuses are
 * derived from the index. Break points name subprogram blocks, except at positions ending in 8 and
 * 9, which name generated and service blocks. Each point is filled to the most conditions, whose
 * operands condition_at takes from a running position.
 */
#include "support/full_config_debugger.h"

#include "zelta7/debugger/debug_data.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/zelta7.h"

#include <cstdint>
#include <string>

namespace test {

namespace {

// One table row: the kind code and the two texts a watch receives as type_f and str_f.
struct watch_row {
    std::int32_t type_s;
    const char* type_f;
    const char* str_f;
};

// One watch per kind and per kind of object a watch text can name.
const watch_row watch_rows[] = {
    {1001, "Regulator", "REG1"},
    {2000, "Table", "1"},
    {2004, "Table", "255"},
    {3002, "Block", "x12"},
    {3007, "Block", "AI1.1"},
    {3001, "Block", "pump_on"},
    {3000, "Block", "REG7"},
    {4000, "Main", "x3 = MUL(AI1.4; 3)"},
    {5039, "Service table", "256"},
    {3005, "Block", "DO40.10"},
};

// The condition of a given position: every operand, property and comparison in turn.
dbg_condition condition_at(std::uint32_t n)
{
    using operand = dbg_cond_operand_type_definition;
    // The eight left operand types are cycled by the position; lefts gives the text at the same
    // position and is empty for three of them.
    static const std::uint32_t objects[] = {operand::block, operand::chan, operand::cycle_stage, operand::time,
                                            operand::block_state, operand::chan_state, operand::value,
                                            operand::state};
    static const char* const lefts[] = {"x1", "AI3.4", "12", "", "x2", "DI1.1", "", ""};
    dbg_condition c;
    // The comparison cycles over six values and the left side over eight, while n % 3 picks the
    // right type. For example, n = 4 gives op 4, block_state, "x2", value and "16384".
    c.op = n % 6;
    c.ltype = objects[n % 8];
    c.left = lefts[n % 8];
    c.rtype = n % 3 == 0 ? operand::state : operand::value;
    c.right = n % 4 == 0 ? "16384" : std::to_string(n) + ".125";
    return c;
}

} // namespace

void fill_debugger(zelta7& root)
{
    debug_data& d = root.debug;
    // Cleared first so that only this loop's watches remain.
    d.watches.clear();
    for (std::size_t n = 0; n < debug_data::max_watches; ++n) {
        // The index wraps over the ten rows, so watch 12 takes row 2.
        const watch_row& row = watch_rows[n % (sizeof watch_rows / sizeof watch_rows[0])];
        watch w;
        w.type_s = row.type_s;
        w.type_f = row.type_f;
        w.str_f = row.str_f;
        // The kind is the code divided by 1000, so 1001 gives 1. Watches of the regulator kind get
        // a number in 0..15, and all others get the negated index.
        w.str_s = row.type_s / 1000 == watch::kind_regulator ? static_cast<std::int32_t>(n % 16)
                                                             : -static_cast<std::int32_t>(n);
        // Puts letters beyond ASCII, quotes, an ampersand and angle brackets into the name.
        w.bname = "блок \"" + std::to_string(n) + "\" & <x>";
        w.is_readed = n % 3 != 0;
        // Odd indices get n / 7 and even ones a tiny negative value, which is zero at n = 0.
        w.value = n % 2 ? static_cast<float>(n) / 7.0f : -1.0e-30f * static_cast<float>(n);
        // Every fifth watch has status -1; the others have 0x88 shifted by n % 8 bits, so n = 3
        // gives 0x440.
        w.status = n % 5 == 0 ? -1 : static_cast<std::int32_t>(0x0088u << (n % 8));
        d.add_watch(w);
    }

    d.break_points.clear();
    for (std::uint32_t n = 0; n < debug_data::max_break_points; ++n) {
        const std::uint32_t sub = n % 8;
        const std::string title = "x" + std::to_string(n % 40);
        // Lines of the same block differ by their constant, so every point is distinct.
        break_point p(break_point::at_block, sub, name_hash(title),
                      title + " = MUL(AI1." + std::to_string(n % 8 + 1) + "; " + std::to_string(n) + ")", title);
        // Positions ending in 8 and 9 replace the subprogram block point with one of no
        // subprogram. These name a generated block (1000 + n) or a service block (2000 + n).
        if (n % 10 == 8)
            p = break_point(break_point::at_block, break_point::none, 1000 + n,
                            "generated block " + std::to_string(n), "gen");
        else if (n % 10 == 9)
            p = break_point(break_point::at_block, break_point::none, 2000 + n,
                            "Service block " + std::to_string(n), "srv");
        // The running position n * max_conds + c never repeats, so every condition comes from its
        // own position in condition_at's cycles.
        for (std::uint32_t c = 0; c < break_point::max_conds; ++c)
            p.add_condition(condition_at(n * break_point::max_conds + c));
        d.add_break_point(p);
    }
}

} // namespace test
