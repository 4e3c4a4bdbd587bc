// The block-identifier history: what the processor runs, as it was last written or read.
// For every counted block its identifier, statement text and subprogram; the identifiers in
// use; one block-store record per object that generates blocks; and the program itself.
// The block store keeps one such history for the open configuration (saved with the
// project as "history"), the block-identifier manager another.
#pragma once

#include "zelta7/history/block_store_record.h"
#include "zelta7/program/block.h"
#include "zelta7/program/program.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace s11n {
class storage;
}

// The history keeps a block when it is not empty, or when it is one of the four operations
// that take no argument: SYS_ERROR, ALARM, EXIT and RETURN.
bool is_counted_block(const block& b);

struct history_record {
    bool done = false;
    // A record read without "id" has identifier 0: no identifier, so a hot update renews it.
    std::uint16_t id = 0;
    std::string str;
    std::string name;
    std::int32_t sidx = -1;
    ::block block;

    // "name", "str", "id", "done", "sidx" (-1 written as 4294967295), each always.
    void save(s11n::storage& node) const;
    // Each key only when present.
    void load(const s11n::storage& node);
};

class history_data {
public:
    static constexpr std::size_t id_count = 65536;

    history_data();
    history_data(const history_data&);
    history_data(history_data&&) noexcept;
    history_data& operator=(const history_data&);
    history_data& operator=(history_data&&) noexcept;
    ~history_data();

    std::vector<history_record> records;
    // Bit n marks identifier n + 3; never saved.
    std::bitset<id_count> used_ids;
    block_store_map gen_map;
    ::program program;
    // The program of the configuration the history belongs to; only the load reads it.
    const ::program* program_ref = nullptr;

    // "gen_map" with 2378 "flag" children, a "block" per record, then "program". Saving
    // refreshes the texts of the records' formula subprograms.
    void save(s11n::storage& node);
    // Reads "gen_map" and the records. The history's own "program" child, when it loads,
    // becomes program (its subprograms rebuilt from their texts, the list of subprogram
    // captions untouched); otherwise program_ref's program serves. The records of each user
    // subprogram then get that program's counted blocks in order. Returns whether the own
    // "program" child loaded. The map is expected as a new history holds it, all records at
    // their defaults: an entry of the same text as an earlier one takes a copy of its record.
    bool load(const s11n::storage& node);

    // Gives the records of each user subprogram of p, k-th record to k-th counted block, a
    // copy of that block; records without a block keep theirs.
    void refill_blocks(const ::program& p);

private:
    void save_map(s11n::storage& map);
};
