// The reference by which one configuration object names another: a channel, a whole
// channel group, a regulator, a value table, a programmed task, a stage, a program block,
// an argument of a subprogram or a subprogram (by the hash of its name).
//
// A plain value of two words, a group code and an index inside the group. Besides the
// value it has a text form (DI3.12, AO1, REG5 ...), kept in project files and shown to the
// user, a flat address (one number per signal across all groups) and a packed 32-bit form
// (group code in the high half).
#pragma once

#include <cstdint>
#include <string>

class unit;
class zelta7;
class channel;
class regulator;
class table;
class prog_task;
class stage;
namespace s11n {
class storage;
}

// lo <= v < hi on unsigned 32-bit values.
constexpr bool in_range(std::uint32_t lo, std::uint32_t v, std::uint32_t hi) noexcept
{
    return lo <= v && v < hi;
}

class cnumber {
public:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;

    // Group codes past the four channel ranges (0-39 DI, 40-79 AI, 80-119 DO, 120-159 AO).
    static constexpr std::uint32_t channel_codes = 160;
    static constexpr std::uint32_t regulator_code = 160;
    static constexpr std::uint32_t table_code = 161;
    static constexpr std::uint32_t task_code = 162;
    static constexpr std::uint32_t stage_code = 163;
    static constexpr std::uint32_t block_code = 164;
    static constexpr std::uint32_t argument_code = 165;
    static constexpr std::uint32_t special_code = 65533;
    static constexpr std::uint32_t subprogram_code = 65534;

    // Base flat address of each kind; flat addresses 0 to 2369 are the 2370 signals.
    static constexpr std::uint32_t ai_base = 640;
    static constexpr std::uint32_t do_base = 960;
    static constexpr std::uint32_t ao_base = 1360;
    static constexpr std::uint32_t regulator_base = 1680;
    static constexpr std::uint32_t table_base = 1780;
    static constexpr std::uint32_t task_base = 2035;
    static constexpr std::uint32_t stage_base = 2290;
    static constexpr std::uint32_t block_base = 2370;

    std::uint32_t index = none; // position inside the group; none: the whole group, or nothing
    std::uint32_t group = none; // group code; none: no reference

    constexpr cnumber() noexcept = default;
    constexpr cnumber(std::uint32_t group_code, std::uint32_t index_in_group) noexcept
        : index(index_in_group), group(group_code)
    {
    }

    // ---- construction -------------------------------------------------------------------
    static cnumber from_group(std::uint32_t group_code) noexcept;
    static cnumber from_channel(const channel& ch);
    static cnumber from_regulator(const regulator& r);
    static cnumber from_table(const table& t);
    static cnumber from_task(const prog_task& t);
    static cnumber from_stage(const stage& s);
    // Any unit that sits in a subprogram's block list; its position is the index.
    static cnumber from_block(const unit& block);
    static cnumber from_argument(std::uint32_t n) noexcept { return cnumber(argument_code, n); }
    static cnumber from_subprogram(const std::string& name);
    static cnumber from_special(std::uint32_t n) noexcept { return cnumber(special_code, n); }

    // The group code of channel group `position` (0-39) of channel kind `kind` (a
    // channel_type_definition value: 0 di, 1 ai, 4 do, 5 ao); none for anything else.
    static std::uint32_t group_code(std::uint32_t position, std::uint32_t kind) noexcept;

    void reset() noexcept { *this = cnumber(); }

    // ---- queries on the stored fields ------------------------------------------------------
    bool is_empty() const noexcept { return index == none && group == none; }
    bool is_di() const noexcept { return group < 40; }
    bool is_ai() const noexcept { return in_range(40, group, 80); }
    bool is_do() const noexcept { return in_range(80, group, 120); }
    bool is_ao() const noexcept { return in_range(120, group, 160); }
    bool is_group() const noexcept { return index == none && group < channel_codes; }
    bool is_channel() const noexcept { return index != none && group < channel_codes; }
    bool is_input() const noexcept { return index != none && group < 80; }
    bool is_output() const noexcept { return index != none && in_range(80, group, 160); }
    bool is_regulator() const noexcept { return group == regulator_code; }
    bool is_table() const noexcept { return group == table_code; }
    bool is_task() const noexcept { return group == task_code; }
    bool is_stage() const noexcept { return group == stage_code; }
    bool is_block() const noexcept { return group == block_code; }
    bool is_argument() const noexcept { return group == argument_code; }
    bool is_subprogram() const noexcept { return group == subprogram_code; }
    bool is_valid() const noexcept
    {
        return (group < 166 && index < group_size(group)) || group == subprogram_code;
    }
    explicit operator bool() const noexcept { return is_valid(); }

    // Members per group of a group code; 0 for codes without members.
    static constexpr std::uint32_t group_size(std::uint32_t group_code) noexcept
    {
        if (group_code < 40)
            return 16;
        if (group_code < 80)
            return 8;
        if (group_code < 120)
            return 10;
        if (group_code < 160)
            return 8;
        switch (group_code) {
        case regulator_code: return 100;
        case table_code: return 255;
        case task_code: return 255;
        case stage_code: return 80;
        case block_code: return 65535;
        case argument_code: return 65535;
        default: return 0;
        }
    }
    constexpr std::uint32_t group_size() const noexcept { return group_size(group); }

    // The group's number inside its channel kind (0-39); 0 for every other code.
    std::uint32_t group_index() const noexcept;

    // The channel_type_definition value of a channel group code (0, 1, 4 or 5); none for
    // every other code.
    static std::uint32_t channel_kind(std::uint32_t group_code) noexcept;

    // ---- conversions -----------------------------------------------------------------------
    std::int32_t flat_index() const noexcept;
    static cnumber from_flat_index(std::uint32_t address) noexcept;

    std::uint32_t pack() const noexcept;
    static cnumber unpack(std::uint32_t word) noexcept;

    std::string to_text() const;
    std::string to_display_text() const;

    // Never fails on a malformed text (that gives the empty reference); a number too large
    // for 32 bits raises std::out_of_range "stoul argument out of range".
    static cnumber parse(const std::string& text);

    void save(s11n::storage& node) const;
    static cnumber load(const s11n::storage& node);

    // The designated object in the configuration, or null.
    unit* resolve(zelta7* root) const;
    const unit* resolve(const zelta7* root) const;
    // Whether the designated object exists and is in use.
    bool is_enabled(const zelta7* root) const;

    friend constexpr bool operator==(const cnumber& a, const cnumber& b) noexcept
    {
        return a.group == b.group && a.index == b.index;
    }
    friend constexpr bool operator!=(const cnumber& a, const cnumber& b) noexcept
    {
        return !(a == b);
    }
};

// Reading a reference from its text form with s11n::storage::get and get_n.
void read_value(const s11n::storage& node, cnumber& out);
// An optional reference key: when node has a child named key, out becomes the reference its
// text names (the empty one for a text naming none) and the answer is true; otherwise out
// stays as it was.
bool get_signal_ref(const s11n::storage& node, const std::string& key, cnumber& out);
