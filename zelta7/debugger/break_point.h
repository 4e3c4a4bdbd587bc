// A break point of the debugger with its conditions. The project file keeps them in the
// root's "debugger" node and in the diagram records of the blocks they stand at.
#pragma once

#include "common/array.h"
#include "common/s11n.h"
#include "zelta7/debugger/debug_enums.h"

#include <cstdint>
#include <string>

// One condition: object ltype (left names it) compared by op with the value right, read as
// the property rtype of the object.
struct dbg_condition {
    std::uint32_t op = dbg_cond_operator_definition::equal;
    std::uint32_t ltype = dbg_cond_operand_type_definition::block;
    std::uint32_t rtype = dbg_cond_operand_type_definition::value;
    // A channel reference for Chan, a block title for Block, a number for CycleStage, empty
    // for Time.
    std::string left;
    // The value compared against, as a number; for a State property the state value.
    std::string right;

    // "op", "ltype", "rtype" as their keys, then "left", "right". A code that is no row of
    // its table: the enumeration's std::out_of_range.
    void save(s11n::storage& node) const;
    // Keys present only; the codes' keys are matched ignoring case, an unknown one fails with
    // the enumeration's std::out_of_range and leaves this condition unchanged.
    void load(const s11n::storage& node);

    friend bool operator==(const dbg_condition& a, const dbg_condition& b);
    friend bool operator!=(const dbg_condition& a, const dbg_condition& b) { return !(a == b); }
};

struct break_point {
    // One limit for loading and adding alike: the debug-point request that carries the
    // conditions then always fits one frame.
    static constexpr std::size_t max_conds = 10;
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    // The only kind of point there is: at a block.
    static constexpr std::uint32_t at_block = 0;

    std::uint32_t type = none;
    // The subprogram number; none for the blocks the program generates.
    std::uint32_t snum = none;
    // The name hash of the block's title.
    std::uint32_t hash = none;
    // The program line where the point stands.
    std::string str;
    // The block's title.
    std::string bname;
    dbg_operator join;
    array<dbg_condition, max_conds> conds;

    break_point() = default;
    break_point(std::uint32_t type_, std::uint32_t snum_, std::uint32_t hash_, std::string str_,
                std::string bname_);
    break_point(const break_point&) = default;
    break_point& operator=(const break_point&) = default;
    // A moved-from point keeps its numbers and join; its texts and conditions go with the move.
    break_point(break_point&& other) noexcept;
    break_point& operator=(break_point&& other) noexcept;

    // Appends a condition; false, leaving the list as it was, when it already holds max_conds.
    bool add_condition(const dbg_condition& c);

    // "type", "snum", "hash" as unsigned numbers, "str", "bname", then a "conds" child per
    // condition. The join is not saved.
    void save(s11n::storage& node) const;
    // Keys present only; the conditions found replace the list, the first max_conds of them.
    // The join becomes OR. A failure leaves the point unchanged.
    void load(const s11n::storage& node);

    // type, snum, hash, str and bname; the join and the conditions do not count.
    friend bool operator==(const break_point& a, const break_point& b);
    friend bool operator!=(const break_point& a, const break_point& b) { return !(a == b); }
};

// The conditions of p for the code editor and the diagram's tooltips: the translated
// "Condition: " followed by each condition in parentheses, joined by the join's caption.
std::string condition_text(const break_point& p);
