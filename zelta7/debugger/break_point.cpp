/*
 * Saves, loads and compares debugger conditions and break points as storage nodes, and renders a
 * point's conditions as one line of text. Both load methods read into a copy of the object and
 * assign it only at the end, so anything that throws part way leaves the object as it was. The
 * move operations copy the numbers and the join and move the texts and conditions, then empty the
 * source's condition list. condition_text walks a point's conditions, and condition_right_text
 * turns each right value into a state caption, a stage caption, an hh:mm:ss time or the raw text,
 * depending on the operand types.
 */
#include "zelta7/debugger/break_point.h"

#include "common/translation.h"

#include <climits>
#include <cstdio>
#include <utility>

// ---- dbg_condition --------------------------------------------------------------------------

void dbg_condition::save(s11n::storage& node) const
{
    dbg_cond_operator::save(node.add_child("op"), op);
    dbg_cond_operand_type::save(node.add_child("ltype"), ltype);
    dbg_cond_operand_type::save(node.add_child("rtype"), rtype);
    node.put("left", left, true);
    node.put("right", right, true);
}

void dbg_condition::load(const s11n::storage& node)
{
    // Starting from a copy of *this, a key missing from the node keeps the value this condition
    // already had.
    dbg_condition loaded(*this);
    s11n::storage::const_iterator it;
    if (node.find("op", false, it))
        dbg_cond_operator::load(*it, loaded.op);
    if (node.find("ltype", false, it))
        dbg_cond_operand_type::load(*it, loaded.ltype);
    if (node.find("rtype", false, it))
        dbg_cond_operand_type::load(*it, loaded.rtype);
    node.get("left", loaded.left);
    node.get("right", loaded.right);
    *this = std::move(loaded);
}

bool operator==(const dbg_condition& a, const dbg_condition& b)
{
    return a.op == b.op && a.ltype == b.ltype && a.rtype == b.rtype && a.left == b.left && a.right == b.right;
}

// ---- break_point ----------------------------------------------------------------------------

break_point::break_point(std::uint32_t type_, std::uint32_t snum_, std::uint32_t hash_, std::string str_,
                         std::string bname_)
    : type(type_), snum(snum_), hash(hash_), str(std::move(str_)), bname(std::move(bname_))
{
}

break_point::break_point(break_point&& other) noexcept
    : type(other.type),
      snum(other.snum),
      hash(other.hash),
      str(std::move(other.str)),
      bname(std::move(other.bname)),
      join(other.join),
      conds(std::move(other.conds))
{
    // Emptied explicitly so the source never keeps conditions after the move, whatever the array's
    // own move leaves behind.
    other.conds.clear();
}

break_point& break_point::operator=(break_point&& other) noexcept
{
    type = other.type;
    snum = other.snum;
    hash = other.hash;
    // Guards the string and list moves against self-assignment; the plain numbers and the join are
    // harmless to assign to themselves.
    if (this != &other) {
        str = std::move(other.str);
        bname = std::move(other.bname);
    }
    join = other.join;
    if (this != &other) {
        conds = std::move(other.conds);
        other.conds.clear();
    }
    return *this;
}

bool break_point::add_condition(const dbg_condition& c)
{
    if (conds.full())
        return false;
    conds.push_back(c);
    return true;
}

void break_point::save(s11n::storage& node) const
{
    node.put("type", type);
    node.put("snum", snum);
    node.put("hash", hash);
    node.put("str", str, true);
    node.put("bname", bname, true);
    for (const dbg_condition& c : conds)
        c.save(node.add_child("conds"));
}

void break_point::load(const s11n::storage& node)
{
    break_point loaded(*this);
    node.get("type", loaded.type);
    node.get("snum", loaded.snum);
    node.get("hash", loaded.hash);
    node.get("str", loaded.str);
    node.get("bname", loaded.bname);
    // The join is never saved, so every loaded point joins its conditions with OR, whatever it
    // held before.
    loaded.join = dbg_operator(dbg_operator_definition::op_or);
    // Drops the conditions copied from *this, so the file's conditions replace the list instead of
    // being appended to it.
    loaded.conds.clear();
    for (const s11n::storage& child : node) {
        // Children past the tenth "conds" are ignored without an error, and children with other
        // names are skipped.
        if (loaded.conds.full())
            break;
        if (child.name() != "conds")
            continue;
        dbg_condition c;
        c.load(child);
        loaded.conds.push_back(c);
    }
    *this = std::move(loaded);
}

bool operator==(const break_point& a, const break_point& b)
{
    // debug_data uses this equality to refuse duplicate points, so two points that differ only in
    // their conditions count as the same.
    return a.type == b.type && a.snum == b.snum && a.hash == b.hash && a.str == b.str && a.bname == b.bname;
}

// ---- condition text -------------------------------------------------------------------------

namespace {

bool condition_blank(char ch) noexcept
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// The whole text as a decimal integer, blanks around it allowed; anything else counts as 0.
int condition_integer(const std::string& text)
{
    // Blanks at both ends are trimmed first; for example " -42 " gives -42, while "12a", "+" or an
    // empty text give 0.
    std::size_t i = 0;
    std::size_t end = text.size();
    while (i < end && condition_blank(text[i]))
        ++i;
    while (end > i && condition_blank(text[end - 1]))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i == end)
        return 0;
    long long value = 0;
    for (; i < end; ++i) {
        const char ch = text[i];
        if (ch < '0' || ch > '9')
            return 0;
        value = value * 10 + (ch - '0');
        // The check stops at 2147483648, the magnitude of INT_MIN, so the long long never
        // overflows; "-2147483648" is accepted, while "2147483648" is rejected by the range check
        // below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return 0;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return 0;
    return static_cast<int>(value);
}

std::string condition_right_text(const dbg_condition& c)
{
    using operand = dbg_cond_operand_type_definition;
    if (c.rtype == operand::state) {
        // A State value is shown as the caption of a channel state or a block state; any other
        // left type gives an empty text.
        const auto state = static_cast<std::uint32_t>(condition_integer(c.right));
        if (c.ltype == operand::chan)
            return dbg_chan_state(state).caption();
        if (c.ltype == operand::block)
            return dbg_block_state(state).caption();
        return std::string();
    }
    if (c.ltype == operand::cycle_stage)
        return dbg_stage_state(static_cast<std::uint32_t>(condition_integer(c.right))).caption();
    if (c.ltype == operand::time) {
        const int s = condition_integer(c.right);
        char text[64];
        // The value is a number of seconds, so "3725" becomes 01:02:05 (3725/3600 = 1, 125/60 = 2,
        // remainder 5).
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
        return text;
    }
    return c.right;
}

} // namespace

std::string condition_text(const break_point& p)
{
    std::string text;
    for (const dbg_condition& c : p.conds) {
        // From the second condition on, the join's caption and a space go in front; with no
        // conditions the result is just the translated prefix.
        if (!text.empty())
            text += p.join.caption() + " ";
        text += "(" + dbg_cond_operand_type(c.ltype).caption() + " " + c.left + " "
                + dbg_cond_operand_type(c.rtype).caption() + " " + dbg_cond_operator(c.op).caption() + " "
                + condition_right_text(c) + ")";
    }
    return tr_utf8("debugger", "Condition: ") + text;
}
