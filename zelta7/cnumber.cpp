/*
 * Converts a reference between its forms: the (group, index) pair, a flat index, a packed 32-bit
 * word, text, and the object it names in the configuration. Group codes below 160 are channel
 * groups, 40 per kind, starting at 0, 40, 80 and 120 for di, ai, do and ao. Named codes cover
 * regulators, tables, tasks, stages, blocks, arguments and subprograms. The from_* functions build
 * references from objects by their list position. parse and to_text read and write the text, and
 * resolve and is_enabled look the reference up in a root.
 */
#include "zelta7/cnumber.h"

#include "common/s11n.h"
#include "common/std_numbers.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/stage.h"
#include "zelta7/process/table.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/unit.h"
#include "zelta7/zelta7.h"

#include <cstring>
#include <regex>

namespace {

// unit::index answers -1 for an object outside a list; as an index that is "none".
std::uint32_t position_of(const unit& u)
{
    return static_cast<std::uint32_t>(u.index());
}

// Base group code of each channel kind, in channel_type_definition order; none for the
// kinds that have no group list of their own.
std::uint32_t kind_base(std::uint32_t kind) noexcept
{
    switch (kind) {
    case channel_type_definition::di: return 0;
    case channel_type_definition::ai: return 40;
    case channel_type_definition::do_: return 80;
    case channel_type_definition::ao: return 120;
    default: return cnumber::none;
    }
}

} // namespace

cnumber cnumber::from_group(std::uint32_t group_code) noexcept
{
    // A code at or past channel_codes gives the pair (none, none).
    return cnumber(group_code < channel_codes ? group_code : none, none);
}

std::uint32_t cnumber::group_code(std::uint32_t position, std::uint32_t kind) noexcept
{
    const std::uint32_t base = kind_base(kind);
    // A group position of 40 or more does not fit its kind. For example, position 3 of kind ai
    // gives 40 + 3 = 43.
    if (base == none || position >= 40)
        return none;
    return base + position;
}

std::uint32_t cnumber::channel_kind(std::uint32_t group_code) noexcept
{
    // The inverse of group_code's base: 43 is ai, 85 is do, and 160 and above give none.
    if (group_code < 40)
        return channel_type_definition::di;
    if (group_code < 80)
        return channel_type_definition::ai;
    if (group_code < 120)
        return channel_type_definition::do_;
    if (group_code < 160)
        return channel_type_definition::ao;
    return none;
}

cnumber cnumber::from_channel(const channel& ch)
{
    const unit* group = ch.parent();
    // A channel's parent is its group, and the group's parent is the list whose channel type gives
    // the kind. Anything else gives the empty reference.
    const auto* list = group ? dynamic_cast<const channel_groups*>(group->parent()) : nullptr;
    if (!list)
        return cnumber();
    const std::uint32_t code = group_code(position_of(*group), list->channel_type());
    const std::uint32_t index = position_of(ch);
    if (code == none || index == none)
        return cnumber();
    return cnumber(code, index);
}

cnumber cnumber::from_regulator(const regulator& r)
{
    return cnumber(regulator_code, position_of(r));
}

cnumber cnumber::from_table(const table& t)
{
    return cnumber(table_code, position_of(t));
}

cnumber cnumber::from_task(const prog_task& t)
{
    return cnumber(task_code, position_of(t));
}

cnumber cnumber::from_stage(const stage& s)
{
    return cnumber(stage_code, position_of(s));
}

cnumber cnumber::from_block(const unit& block)
{
    return cnumber(block_code, position_of(block));
}

cnumber cnumber::from_subprogram(const std::string& name)
{
    return cnumber(subprogram_code, name_hash(name));
}

std::uint32_t cnumber::group_index() const noexcept
{
    const std::uint32_t base = kind_base(channel_kind(group));
    // The group's position within its kind: code 43 gives 3. Codes that are not channel codes give
    // 0.
    return base == none ? 0 : group - base;
}

// ---- flat and packed forms ---------------------------------------------------------------

std::int32_t cnumber::flat_index() const noexcept
{
    std::uint32_t address;
    // Each channel kind takes a fixed stride per group: 16 for di, 8 for ai, 10 for do and 8 for
    // ao. For example, group 41, index 2 gives ai_base + 1 * 8 + 2. Codes without a range give -1.
    if (group < 40)
        address = group * 16 + index;
    else if (group < 80)
        address = ai_base + (group - 40) * 8 + index;
    else if (group < 120)
        address = do_base + (group - 80) * 10 + index;
    else if (group < 160)
        address = ao_base + (group - 120) * 8 + index;
    else if (group == regulator_code)
        address = regulator_base + index;
    else if (group == table_code)
        address = table_base + index;
    else if (group == task_code)
        address = task_base + index;
    else if (group == stage_code)
        address = stage_base + index;
    else if (group == block_code)
        address = block_base + index;
    else
        return -1;
    return static_cast<std::int32_t>(address);
}

cnumber cnumber::from_flat_index(std::uint32_t a) noexcept
{
    if (a == none)
        return cnumber();
    // Reverses flat_index range by range: ai_base + 10 gives group 40 + 1 = 41, index 2. Every
    // address from block_base up is a block.
    if (a < ai_base)
        return cnumber(a / 16, a % 16);
    if (a < do_base)
        return cnumber(40 + (a - ai_base) / 8, (a - ai_base) % 8);
    if (a < ao_base)
        return cnumber(80 + (a - do_base) / 10, (a - do_base) % 10);
    if (a < regulator_base)
        return cnumber(120 + (a - ao_base) / 8, (a - ao_base) % 8);
    if (a < table_base)
        return cnumber(regulator_code, a - regulator_base);
    if (a < task_base)
        return cnumber(table_code, a - table_base);
    if (a < stage_base)
        return cnumber(task_code, a - task_base);
    if (a < block_base)
        return cnumber(stage_code, a - stage_base);
    return cnumber(block_code, a - block_base);
}

std::uint32_t cnumber::pack() const noexcept
{
    if (!is_valid())
        return none;
    // The group goes in the upper 16 bits and the low 16 bits of the index below it. Group 41,
    // index 2 gives 0x00290002. An invalid reference packs to none.
    return (group << 16) | (index & 0xFFFFu);
}

cnumber cnumber::unpack(std::uint32_t word) noexcept
{
    if (word == none)
        return cnumber();
    // A word of none unpacks to the empty reference; any other word is split without checking it.
    return cnumber(word >> 16, word & 0xFFFFu);
}

// ---- text form -----------------------------------------------------------------------------

std::string cnumber::to_text() const
{
    if (group < channel_codes) {
        const std::uint32_t kind = channel_kind(group);
        // A channel code whose index is none names the whole group.
        if (index == none)
            return channel_group::name(group_index(), kind);
        return channel::name(group_index(), kind, index);
    }
    switch (group) {
    case regulator_code: return regulator::format_id(index);
    case table_code: return table::format_id(index);
    case task_code: return prog_task::format_id(index);
    case stage_code: return stage::format_id(index);
    case argument_code:
        // Arguments are written counted from 1: index 0 gives "arg1".
        return (boost::format("arg%d") % static_cast<std::int32_t>(index + 1u)).str();
    // Blocks, subprograms and the empty reference have no text, so save writes them as empty and
    // load reads them back as the empty reference.
    default: return std::string();
    }
}

std::string cnumber::to_display_text() const
{
    // Regulators, tables and tasks show their default caption; everything else shows its
    // identifier text.
    switch (group) {
    case regulator_code: return regulator::default_caption(index);
    case table_code: return table::default_caption(index);
    case task_code: return prog_task::default_caption(index);
    default: return to_text();
    }
}

namespace {

std::uint32_t number(const std::ssub_match& digits) { return win_stoul(digits.str(), nullptr, 10); }

// The channel kind of two kind letters (di, ai, do, ao in any case).
std::uint32_t kind_of(const std::ssub_match& letters)
{
    return channel_type::find_key(letters.str()).value;
}

// A numbered object: N counted from 1, valid while N - 1 (unsigned) is below the capacity.
bool numbered(const std::regex& re, const std::string& text, std::uint32_t code, cnumber& out)
{
    std::smatch m;
    if (!std::regex_match(text, m, re))
        return false;
    // A written "0" wraps to the largest unsigned value and fails the capacity test.
    const std::uint32_t n = number(m[2]) - 1u;
    if (n >= cnumber::group_size(code))
        return false;
    out = cnumber(code, n);
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the text is what the channel pattern matches in full (two kind letters, digits, a
// point, digits), found without the pattern: most references in a project file name
// channels, and matching the pattern cost more than the rest of their load. Sets the three
// parts as the pattern's groups would hold them.
bool channel_form(const std::string& text, std::string& letters, std::string& group, std::string& index)
{
    const std::size_t n = text.size();
    // The extra '\0' tests are needed because strchr also finds the string's terminating null, so
    // a null character would otherwise pass as a kind letter.
    if (n < 5 || std::strchr("daDA", text[0]) == nullptr || std::strchr("ioIO", text[1]) == nullptr
        || text[0] == '\0' || text[1] == '\0')
        return false;
    std::size_t p = 2;
    while (p < n && is_digit(text[p]))
        ++p;
    const std::size_t point = p;
    // point == 2 means there are no group digits, and point == n means there is no point.
    if (point == 2 || point == n || text[point] != '.')
        return false;
    for (p = point + 1; p < n; ++p)
        if (!is_digit(text[p]))
            return false;
    // A trailing point with no digits after it is rejected.
    if (point + 1 == n)
        return false;
    letters.assign(text, 0, 2);
    group.assign(text, 2, point - 2);
    index.assign(text, point + 1, std::string::npos);
    return true;
}

// Channel numbers are written as signed 32-bit decimals: a larger one could never be read back
// from the text the reference writes, so it names nothing.
constexpr std::uint32_t max_written_number = 0x7fffffffu;

} // namespace

cnumber cnumber::parse(const std::string& text)
{
    if (text.empty())
        return cnumber();

    {
        std::string letters, group, index;
        if (channel_form(text, letters, group, index)) {
            // For example, "AI2.3" gives kind ai, g = 2 and c = 3. group_code(1, ai) gives 41, so
            // the result is (41, 2). A group of 0 wraps and is refused by group_code, and a
            // channel number of 0 is refused below.
            const std::uint32_t kind = channel_type::find_key(letters).value;
            const std::uint32_t g = win_stoul(group, nullptr, 10);
            const std::uint32_t c = win_stoul(index, nullptr, 10);
            const std::uint32_t code = group_code(g - 1u, kind);
            // A text this fast path rejects, or whose numbers are out of range, still goes through
            // the patterns below.
            if (c != 0 && c <= max_written_number && code != none)
                return cnumber(code, c - 1u);
        }
    }

    // Each pattern is compiled once, on the first call that gets past the fast path.
    static const std::regex channel_re(channel::name_regex(false));
    static const std::regex group_re(channel::group_name_regex());
    static const std::regex regulator_re(regulator::id_pattern(false));
    static const std::regex table_re(table::id_pattern(false));
    static const std::regex task_re(prog_task::id_pattern());
    static const std::regex stage_re(stage::id_pattern());

    // Full matches only: a text with anything around the reference names nothing.
    std::smatch m;
    if (std::regex_match(text, m, channel_re)) {
        const std::uint32_t kind = kind_of(m[1]);
        const std::uint32_t g = number(m[2]);
        const std::uint32_t c = number(m[3]);
        const std::uint32_t code = group_code(g - 1u, kind);
        if (c != 0 && c <= max_written_number && code != none)
            return cnumber(code, c - 1u);
    }
    // A group reference keeps none as its index.
    if (std::regex_match(text, m, group_re)) {
        const std::uint32_t kind = kind_of(m[1]);
        const std::uint32_t code = group_code(number(m[2]) - 1u, kind);
        if (code != none)
            return cnumber(code, none);
    }
    cnumber r;
    // The kinds are tried in this order, and the first pattern that matches with a number within
    // capacity wins.
    if (numbered(regulator_re, text, regulator_code, r) || numbered(table_re, text, table_code, r)
        || numbered(task_re, text, task_code, r) || numbered(stage_re, text, stage_code, r))
        return r;
    return cnumber();
}

void cnumber::save(s11n::storage& node) const { node.set_value(to_text()); }

// The node's value goes through parse, so any text parse does not accept loads as the empty
// reference.
cnumber cnumber::load(const s11n::storage& node) { return parse(node.value()); }

void read_value(const s11n::storage& node, cnumber& out) { out = cnumber::load(node); }

bool get_signal_ref(const s11n::storage& node, const std::string& key, cnumber& out)
{
    std::string text;
    // Returns false only when the key is absent. A present key with unreadable text still returns
    // true, with the empty reference.
    if (!node.get(key, text))
        return false;
    out = cnumber::parse(text);
    return true;
}

// ---- resolution ----------------------------------------------------------------------------
//
// Channels and whole channel groups are found in the configuration's channels; regulators,
// tables, programmed tasks and stages in the root's lists.

const unit* cnumber::resolve(const zelta7* root) const
{
    // Channels and groups are looked up through config_channels; a root without them resolves
    // nothing.
    if (is_channel() || is_group()) {
        const channels* chans = config_channels(root);
        if (!chans)
            return nullptr;
        return is_channel() ? static_cast<const unit*>(chans->find_channel(*this))
                            : static_cast<const unit*>(chans->find_group(*this));
    }
    if (!root)
        return nullptr;
    switch (group) {
    case regulator_code: return root->regs.find(*this);
    // Tables, tasks and stages are looked up by position, with the index checked against the list
    // size. Regulators are left to regs.find.
    case table_code: return index < root->tables.size() ? &root->tables.at(index) : nullptr;
    case task_code: return index < root->tasks.size() ? &root->tasks.at(index) : nullptr;
    case stage_code: return index < root->stages.size() ? &root->stages.at(index) : nullptr;
    default: return nullptr;
    }
}

unit* cnumber::resolve(zelta7* root) const
{
    // Reuses the const lookup and drops const from the object it finds.
    return const_cast<unit*>(resolve(static_cast<const zelta7*>(root)));
}

bool cnumber::is_enabled(const zelta7* root) const
{
    const unit* found = resolve(root);
    // A reference that resolves to nothing counts as disabled.
    if (!found)
        return false;
    if (const auto* ch = dynamic_cast<const channel*>(found))
        return ch->enabled;
    if (const auto* group = dynamic_cast<const channel_group*>(found))
        return group->has_enabled_channels();
    if (const auto* r = dynamic_cast<const regulator*>(found))
        return r->enabled;
    if (const auto* s = dynamic_cast<const stage*>(found))
        return s->is_enabled;
    // Tables and tasks have no enabled flag: they are in use while they exist.
    return true;
}
