// Whether the generated blocks of one object changed since the program was last written: its
// block-store record in the history (the old map) against the record built from the current
// configuration (the new map), following the objects its blocks read. Along the way it
// notes in a change list what the hot update must carry on to the blocks that read them.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/history/block_store_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class zelta7;

// One pending consequence of a change: the writer kind whose effect changed, for SET_LIM the
// limit, for REG_SETPAR the parameter number (all bits set otherwise), and the reference.
struct change_record {
    static constexpr std::uint32_t no_number = 0xFFFFFFFFu;

    std::uint32_t opcode = 0;
    std::optional<std::uint32_t> limit;
    std::uint32_t number = no_number;
    std::string ref_text;

    static change_record result(const std::string& text);
    static change_record set_lim(std::optional<std::uint32_t> limit, const std::string& text);

    friend bool operator==(const change_record& a, const change_record& b)
    {
        return a.opcode == b.opcode && a.limit == b.limit && a.number == b.number && a.ref_text == b.ref_text;
    }
    friend bool operator!=(const change_record& a, const change_record& b) { return !(a == b); }
};

// Appends the record unless an equal one is there already.
void add_change(std::vector<change_record>& changes, const change_record& record);

// 1 while the program is written for real; 0 while a hot-load check runs, which then compares
// every parameter. Process-wide, GUI thread only.
int real_mode() noexcept;
void set_real_mode(int mode) noexcept;

// Sets real_mode for a scope and puts back what it was, also when the scope ends by an
// exception.
class real_mode_guard {
public:
    explicit real_mode_guard(int mode = 0) noexcept;
    real_mode_guard(const real_mode_guard&) = delete;
    real_mode_guard& operator=(const real_mode_guard&) = delete;
    ~real_mode_guard();

private:
    int previous_;
};

// The limit codes of an ASK_LIM mask, in the order LT, HT, L, H, LL, HH.
std::vector<std::uint32_t> limits_from_mask(std::uint32_t mask);

// The generated-block key of the object at flat address f: (f x 255 + opcode) x 6 + limit.
std::uint32_t generated_key(std::int32_t flat, std::uint32_t opcode, std::uint32_t limit_code);

// True when the object's generated blocks must count as changed; false when unchanged, for
// an invalid reference, or for a kind without generated blocks. with one_limit the inputs and
// analog outputs also ask whether that limit changed. visited is shared by the comparisons
// that this one starts.
bool generated_blocks_changed(const zelta7& root, std::vector<change_record>& changes,
                              std::vector<cnumber>& visited, const block_store_map& old_map,
                              const block_store_map& new_map, const cnumber& ref, bool one_limit,
                              std::uint32_t limit_code);

// Appends the keys of the object's generated blocks.
void generated_block_keys(const zelta7& root, const cnumber& ref, const block_store_map& new_map,
                          const block_store_map& old_map, std::vector<std::uint32_t>& keys);
