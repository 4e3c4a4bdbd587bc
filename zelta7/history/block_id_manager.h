// The single keeper of block identifiers. The processor keeps the state of a running program
// per block identifier: a hot load must leave every block whose meaning did not change its
// identifier and give every other block one that the running program does not use; a cold
// load only needs unique identifiers. The manager holds the history of the program last
// written or read and makes these decisions for the program's write and for hot
// verification.
#pragma once

#include "zelta7/history/generated_compare.h"
#include "zelta7/history/history_data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class process_hook;
class program;
class subprogram;
class zelta7;

// A block whose identifier a hot update renewed, with its statement text and name.
struct reset_record {
    ::block block;
    std::string text;
};

class block_id_manager {
public:
    std::vector<change_record> changes;
    std::vector<reset_record> resets;
    history_data history;

    block_id_manager();
    block_id_manager(const block_id_manager&) = delete;
    block_id_manager& operator=(const block_id_manager&) = delete;
    ~block_id_manager();

    // The program's counted blocks become the history; the block-store records are built
    // from its configuration and the program is copied.
    void feed(const program& p);
    // The lowest identifier from 3 that is free, marked as used. None free up to 65535:
    // program::block_id_overflow "Block ID overflow".
    std::uint32_t find_new_id();
    // Every block of the program gets a unique non-zero identifier; unique ones stay.
    void cold_update(program& p);
    // Gives a fresh identifier to every block whose identifier an earlier block holds.
    void test_ids(program& p);

    // The hot update: unchanged blocks keep the identifiers of the history, changed ones and
    // those that read something changed get fresh ones.
    void update_changed(program& p);
    // The cnumber texts of the flat addresses whose records differ from history_map; the
    // comparison's change records go into changes.
    std::vector<std::string> collect_changed_signals(const block_store_map& history_map, const zelta7& root,
                                                     const program& p, std::vector<change_record>& changes);
    // The writer blocks of the history (RESULT, PHY_DSC, PHY_ANALOG of a channel) that the
    // program no longer has.
    std::vector<history_record> collect_changed_blocks(const program& p) const;
    // The generated-block keys of every object whose record did not change.
    std::vector<std::uint32_t> collect_unchanged_generated_keys(const block_store_map& history_map,
                                                                const zelta7& root, const program& p);
    // Resets b when it reads what the record says changed.
    void reset_by_change(subprogram& owner, block& b, const change_record& record);
    // Matches the blocks of one user subprogram against the history.
    void update_subprogram(const std::vector<std::string>& changed, subprogram& s, const zelta7& root,
                           const program& p);
    // Matches the generated blocks by their keys (their names).
    void update_generated(subprogram& g, const std::vector<std::uint32_t>& unchanged_keys);
    // A fresh identifier for b, its consequences noted, and the blocks of owner that take
    // it as an argument reset after it, depth first. A block reset once in an update keeps
    // the identifier it got.
    void reset_id(block& b, subprogram& owner, const std::string& guard = std::string());

    // The record comparison of one channel for an ASK_LIM block: the asked limit only when
    // there is one.
    bool limit_changed(const zelta7& root, const block_store_map& current, const cnumber& ref, bool one_limit,
                       std::uint32_t code);

private:
    class ref_matcher;
    // How many times reset_by_change resets b for the record: once per argument that reads it.
    static std::size_t times_read(const block& b, const change_record& record, const ref_matcher& names);
    void reset_at(subprogram& owner, std::size_t position, const std::string& guard);
    void mark_used(std::uint32_t id);
    // The records of root's configuration: during an update the ones it built at its start,
    // else built into own.
    const block_store_map& current_map(const zelta7& root, const program& p,
                                       std::unique_ptr<block_store_map>& own) const;
    void begin_step();
    bool was_reset(const block& b) const { return reset_blocks_.count(&b) != 0; }

    // The positions of the blocks that take block p of a subprogram as an argument.
    typedef std::vector<std::vector<std::size_t>> readers_list;
    const readers_list& readers_of(const subprogram& owner);

    std::unordered_set<const block*> reset_blocks_;
    std::unordered_map<const subprogram*, readers_list> readers_;
    std::unique_ptr<block_store_map> update_map_;
    // During an update, every identifier below this one is in use.
    std::size_t free_from_ = 0;
    bool in_update_ = false;
};

// The one manager of the process, made on first use.
block_id_manager& program_write_store();

// The progress hook that the block-history code reports to; null when none.
process_hook* block_history_hook() noexcept;

// Points block_history_hook at a hook for a scope; what it was comes back at the end, also
// when the scope ends by an exception.
class block_history_hook_guard {
public:
    explicit block_history_hook_guard(process_hook* hook) noexcept;
    block_history_hook_guard(const block_history_hook_guard&) = delete;
    block_history_hook_guard& operator=(const block_history_hook_guard&) = delete;
    ~block_history_hook_guard();

private:
    process_hook* previous_;
};
