/*
 * Gives every block of a program a 16-bit identifier and keeps those identifiers stable across
 * edits by comparing the program with a stored history. feed records the history, and cold_update
 * only removes duplicate and zero identifiers. update_changed is the full pass: it marks
 * identifiers in use, matches subprogram blocks by signature and generated blocks by name and key,
 * and resets everything else. It then spreads resets through change records and through the block
 * references that blocks hold. Resets, change records, cached readers and the identifier cursor
 * are shared manager state, and some of it is valid only inside update_changed. Progress goes to
 * whatever process_hook a block_history_hook_guard has installed.
 */
#include "zelta7/history/block_id_manager.h"

#include "comm/process_hook.h"
#include "common/exception.h"
#include "common/float_equal.h"
#include "common/translation.h"
#include "zelta7/image/generated_blocks.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/zelta7.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

// ---- the process-wide objects ---------------------------------------------------------------

block_id_manager& program_write_store()
{
    // Large (a whole history): on the heap, made once, destroyed at exit.
    static const std::unique_ptr<block_id_manager> store = std::make_unique<block_id_manager>();
    return *store;
}

namespace {
// The hook that progress reports go to. While it is null every report helper below does nothing.
process_hook* current_hook = nullptr;
}

process_hook* block_history_hook() noexcept
{
    return current_hook;
}

// Guards nest: each one saves the hook it replaces, so guards must be destroyed in the reverse
// order of their creation.
block_history_hook_guard::block_history_hook_guard(process_hook* hook) noexcept : previous_(current_hook)
{
    current_hook = hook;
}

block_history_hook_guard::~block_history_hook_guard()
{
    current_hook = previous_;
}

// ---- helpers --------------------------------------------------------------------------------

namespace {

// Phase texts are translated under the hot_verify context. Like the other forwarders here, it is a
// no-op without a hook, so an update runs the same with or without a progress display.
void phase(const char* text)
{
    if (process_hook* h = block_history_hook())
        h->set_phase_text(tr_utf8("hot_verify", text));
}

void next_phase()
{
    if (process_hook* h = block_history_hook())
        h->next_phase();
}

void stage_range(std::size_t n)
{
    if (process_hook* h = block_history_hook())
        h->set_stage_range(static_cast<int>(n));
}

void stage_text(const std::string& text)
{
    if (process_hook* h = block_history_hook())
        h->set_stage_text(text);
}

void next_stage()
{
    if (process_hook* h = block_history_hook())
        h->next_stage();
}

// Falls back to the default configuration when the program has no root, so callers always get a
// zelta7 to read channels and regulators from.
const zelta7& root_of(const program& p)
{
    const zelta7* r = p.root();
    return r ? *r : zelta7::default_instance();
}

// Finds s by address among p's top-level subprograms, giving the same index that feed stores as
// sidx. Returns -1 when none of them is s itself.
std::int32_t subprogram_index(const program& p, const subprogram& s)
{
    for (std::size_t i = 0; i < p.size(); ++i)
        if (&p.at(i) == &s)
            return static_cast<std::int32_t>(i);
    return -1;
}

// A block's statement, without and with its name; position is where it stands in its
// subprogram, which every caller walking one knows.
std::string plain_text_at(const block& b, std::size_t position)
{
    return program_parser::str_at(b, position, false, false, true, std::string());
}

std::string named_text_at(const block& b, std::size_t position)
{
    return program_parser::str_at(b, position, true, false, true, std::string());
}

// True only for a reference that has an index and whose group code is below channel_codes. Numbers
// and references to other groups give false.
bool is_single_channel(const block_arg& a)
{
    if (!a.is_ref())
        return false;
    const cnumber r = a.ref();
    return r.index != cnumber::none && r.group < cnumber::channel_codes;
}

// Generated blocks count when they are not empty, and empty ones still count when their operation
// is OP_SYS_ERROR or OP_RETURN.
bool generated_counted(const block& b)
{
    return !b.is_empty() || b.algorithm.value() == OP_SYS_ERROR || b.algorithm.value() == OP_RETURN;
}

// Visits the top-level subprograms in order and then the generated one. It passes the subprogram
// and position rather than the block, so that callers can reset by position.
template <class F>
void for_each_block(program& p, F f)
{
    for (subprogram& s : p)
        for (std::size_t i = 0; i < s.size(); ++i)
            f(s, i);
    subprogram& g = p.generated();
    for (std::size_t i = 0; i < g.size(); ++i)
        f(g, i);
}

// The limit of a SET_LIM block's first argument.
std::optional<std::uint32_t> set_lim_limit(const block& b)
{
    // With no numeric limit the change record carries no limit, and times_read then counts any
    // matching ASK_LIM once.
    if (!b.args.at(0).is_number())
        return std::nullopt;
    // The value is rounded to a step of 0.00001 before it becomes an integer, so a stored 1.0
    // gives 1 and maps to L, and 129.0 maps to H.
    const auto n = static_cast<std::int64_t>(round_to_step(b.args.at(0).number(), 0.00001f));
    switch (n) {
    case 0: return limit_definition::LT;
    case 1: return limit_definition::L;
    case 2: return limit_definition::LL;
    case 128: return limit_definition::HT;
    case 129: return limit_definition::H;
    case 130: return limit_definition::HH;
    // Any code outside the six listed falls back to LL.
    default: return limit_definition::LL;
    }
}

} // namespace

// Whether a reference argument names what the record's text names. A text that parses into
// the reference's canonical form compares as that reference. Parsing a text costs far more
// than comparing references, and an update asks many blocks about the same record, so one
// matcher serves them all.
class block_id_manager::ref_matcher {
public:
    // canonical_ holds only when the text parses to a non-empty reference that formats back to
    // exactly the same text. Any other text is compared as text.
    explicit ref_matcher(const std::string& text)
        : text_(text), target_(cnumber::parse(text)), canonical_(!target_.is_empty() && target_.to_text() == text)
    {
    }
    // A canonical matcher compares references directly. A non-canonical one formats each reference
    // it is asked about and compares strings.
    bool matches(const cnumber& r) const { return canonical_ ? r == target_ : r.to_text() == text_; }
    // The one reference the text names, when only its equals match.
    const cnumber* target() const { return canonical_ ? &target_ : nullptr; }

private:
    std::string text_;
    cnumber target_;
    bool canonical_;
};

// ---- the manager ----------------------------------------------------------------------------

block_id_manager::block_id_manager() = default;
block_id_manager::~block_id_manager() = default;

// readers_ caches each subprogram's readers and reset_blocks_ holds the blocks reset so far.
// Inside an update both persist across every pass, which is how a block is reset at most once per
// update.
void block_id_manager::begin_step()
{
    // Outside an update every call starts afresh: blocks and arguments may have changed.
    if (!in_update_) {
        readers_.clear();
        reset_blocks_.clear();
    }
}

// Identifiers 0 to 2 are never tracked. Bit n stands for identifier n + 3, so identifier 3 is bit
// 0, and identifiers at or past id_count + 3 are ignored.
void block_id_manager::mark_used(std::uint32_t id)
{
    if (id >= 3 && id - 3 < history_data::id_count)
        history.used_ids.set(id - 3);
}

// Replaces the whole history with p. Each counted block becomes a record holding its identifier,
// plain statement, title, subprogram index and a copy of the block.
void block_id_manager::feed(const program& p)
{
    history.records.clear();
    history.used_ids.reset();
    // Blocks of a subprogram flagged as generated, and of p.generated(), are recorded with sidx
    // -1, which is what update_generated looks for.
    auto add = [&](const subprogram& s, std::int32_t sidx) {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const block& b = s.at(i);
            if (!is_counted_block(b))
                continue;
            history_record r;
            r.id = b.id();
            r.str = plain_text_at(b, i);
            r.name = b.title_at(i);
            r.sidx = sidx;
            r.block = b;
            history.records.push_back(std::move(r));
            // Marking the identifier here keeps find_new_id from handing it out again while this
            // history stands.
            mark_used(b.id());
        }
    };
    for (std::size_t i = 0; i < p.size(); ++i)
        add(p.at(i), p.at(i).is_generated() ? -1 : static_cast<std::int32_t>(i));
    add(p.generated(), -1);
    // gen_map is built from the root's channels and is the "before" side that the hot update
    // compares generated blocks against.
    rebuild_gen_map(history.gen_map, root_of(p).chans, &p);
    // The full program, uncounted blocks included, is kept so that block references in history
    // blocks resolve by the same positions later.
    history.program = p;
}

// The search scans bits from 0 up to n = 65532, which is identifier 65535.
std::uint32_t block_id_manager::find_new_id()
{
    // Identifiers stay within 16 bits: 3 to 65535. An update only ever marks identifiers, so
    // the search goes on from where its last one stopped.
    for (std::size_t n = in_update_ ? free_from_ : 0; n + 3 <= 0xFFFFu; ++n) {
        if (!history.used_ids.test(n)) {
            history.used_ids.set(n);
            if (in_update_)
                free_from_ = n + 1;
            // For example, the first clear bit 0 yields identifier 3, and in an update the next
            // search starts at bit 1.
            return static_cast<std::uint32_t>(n + 3);
        }
    }
    // Reached only when every identifier from 3 to 65535 is marked used.
    THROW_LOGGED(program::block_id_overflow());
}

// Marks every identifier in the history and the top-level blocks first, so the fresh identifiers
// handed out below collide with neither.
void block_id_manager::cold_update(program& p)
{
    for (const history_record& r : history.records)
        mark_used(r.id);
    for (const subprogram& s : p)
        for (const block& b : s)
            mark_used(b.id());
    // One flag per possible 16-bit identifier.
    std::vector<bool> seen(0x10000, false);
    auto pass = [&](subprogram& s) {
        for (block& b : s) {
            // The first holder of a non-zero identifier keeps it and later holders get fresh ones.
            // Any zero identifier is then replaced by the check below, so no block of these passes
            // leaves with 0.
            if (b.id() != 0 && seen[b.id()])
                b.set_id(static_cast<std::uint16_t>(find_new_id()));
            else
                seen[b.id()] = true;
            if (b.id() == 0)
                b.set_id(static_cast<std::uint16_t>(find_new_id()));
        }
    };
    for (subprogram& s : p)
        pass(s);
    pass(p.generated());
    // A last sweep over the result for identifiers shared across subprograms.
    test_ids(p);
}

// Renumbers every block whose identifier was already seen earlier in the walk, top-level
// subprograms first and then the generated one.
void block_id_manager::test_ids(program& p)
{
    // Among top-level blocks the first one with identifier 0 keeps it, because 0 is recorded like
    // any other value.
    std::vector<bool> seen(0x10000, false);
    for (subprogram& s : p)
        for (block& b : s) {
            if (seen[b.id()])
                b.set_id(static_cast<std::uint16_t>(find_new_id()));
            else
                seen[b.id()] = true;
        }
    // In the generated subprogram a zero is never recorded, so zeros there are renumbered only
    // when a top-level block already holds 0.
    for (block& b : p.generated()) {
        if (seen[b.id()])
            b.set_id(static_cast<std::uint16_t>(find_new_id()));
        else if (b.id() != 0)
            seen[b.id()] = true;
    }
}

// ---- the hot update -------------------------------------------------------------------------

void block_id_manager::update_changed(program& p)
{
    // Runs ten numbered steps. It marks used identifiers, gathers change records, matches each
    // subprogram and the generated blocks against the history, adds records for changed
    // regulators, stages and tables, resets every reader of a changed record, renumbers remaining
    // zeros and removes duplicates.
    const zelta7& root = root_of(p);
    // The update starts with empty caches whatever the previous calls left behind.
    reset_blocks_.clear();
    readers_.clear();
    // The blocks' arguments stay as they are during the update; the readers found once serve.
    // So do the configuration's records: they depend on the channels and on the program's
    // names, never on the identifiers that the update hands out.
    struct forget {
        block_id_manager& m;
        ~forget()
        {
            m.readers_.clear();
            m.update_map_.reset();
            m.in_update_ = false;
            m.free_from_ = 0;
        }
    } end_of_update {*this};
    // In update mode current_map returns the one map built here, begin_step keeps its caches and
    // find_new_id resumes from free_from_.
    in_update_ = true;
    free_from_ = 0;
    update_map_ = make_block_store_map();
    build_gen_map(root.chans, *update_map_, &p);

    // 1.
    for (const history_record& r : history.records)
        mark_used(r.id);
    // Top-level blocks are marked after the history's identifiers; the generated blocks'
    // identifiers are left unmarked here.
    for (const subprogram& s : p)
        for (const block& b : s)
            mark_used(b.id());

    // 2.
    changes.clear();

    // 3.
    phase("Get changed");
    // changed holds the texts of objects whose generated blocks differ between the history map and
    // the current map, and the same call appends change records to changes.
    const std::vector<std::string> changed = collect_changed_signals(history.gen_map, root, p, changes);
    // A history writer of a single channel that no current block writes the same way means the
    // channel lost its writer, so a result change is recorded for it and its readers get reset.
    for (const history_record& r : collect_changed_blocks(p))
        if (r.block.args.size() > 0 && is_single_channel(r.block.args.at(0)))
            add_change(changes, change_record::result(r.block.args.at(0).ref().to_text()));
    next_phase();

    // 4.
    for (subprogram& s : p) {
        // One phase per top-level subprogram.
        phase("Update changed");
        update_subprogram(changed, s, root, p);
        next_phase();
    }

    // 5, 6.
    phase("No changes list");
    // Keys of generated blocks whose objects did not change; update_generated keeps history
    // identifiers only for those keys.
    const std::vector<std::uint32_t> keys = collect_unchanged_generated_keys(history.gen_map, root, p);
    next_phase();
    phase("Update generated");
    update_generated(p.generated(), keys);
    next_phase();

    // 7.
    phase("Check changed");
    // Texts that are not regulator, stage or table references add nothing here.
    stage_range(changed.size());
    const regulator_list& regs = root.regulators();
    for (const std::string& text : changed) {
        stage_text(text);
        const cnumber ref = cnumber::parse(text);
        // References past the end of the regulator list are skipped.
        if (ref.group == cnumber::regulator_code && ref.index < regs.size()) {
            const std::size_t i = ref.index;
            std::size_t m = i;
            // An odd-indexed regulator whose even predecessor is cascaded has that predecessor as
            // its master. For example, a change to regulator 5 with regulator 4 cascaded records
            // regulator 4, while a change to regulator 4 records regulator 4 itself, since 3 is
            // odd.
            if (i > 0) {
                const std::size_t prev = i - 1;
                if (prev % 2 == 0 && prev + 1 < regs.size() && regs.at(prev).casc)
                    m = prev;
            }
            const regulator& master = regs.at(m);
            add_change(changes, change_record::result(cnumber(cnumber::regulator_code, static_cast<std::uint32_t>(m)).to_text()));
            // A diff valve master records its plus, minus and stop channels where valid; any other
            // master records only its output if valid.
            if (master.valve.value() == regulator_valve_definition::diff) {
                for (const cnumber* out : {&master.out_plus, &master.out_min, &master.stop_chan})
                    if (out->is_valid())
                        add_change(changes, change_record::result(out->to_text()));
            } else if (master.output.is_valid()) {
                add_change(changes, change_record::result(master.output.to_text()));
            }
        } else if (ref.group == cnumber::stage_code || ref.group == cnumber::table_code) {
            add_change(changes, change_record::result(text));
        }
        next_stage();
    }

    // 8. Records that resets add on the way are walked too. A block reads what a record
    // names only through a reference argument equal to it, so the blocks are listed once by
    // the references they hold, in the order of the walk, and a record naming one reference
    // asks only those; the walk over every block is for the texts that name none. In an
    // update a block is reset once, so one reset for all it reads is the same.
    next_phase();
    phase("Find and reset");
    struct place {
        subprogram* owner;
        std::size_t position;
    };
    // walk lists every block in for_each_block order. holders maps a reference key to the walk
    // positions of blocks holding that reference, each block at most once.
    std::vector<place> walk;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> holders;
    // Packs the group into the high 32 bits and the index into the low ones, for example group 2
    // and index 7 give 0x0000000200000007.
    const auto ref_key = [](const cnumber& r) { return (std::uint64_t {r.group} << 32) | r.index; };
    for_each_block(p, [&](subprogram& s, std::size_t k) {
        const std::size_t at = walk.size();
        walk.push_back(place {&s, k});
        const block& b = s.at(k);
        for (std::size_t i = 0; i < b.args.size(); ++i) {
            const block_arg& a = b.args.at(i);
            if (!a.is_ref())
                continue;
            std::vector<std::size_t>& list = holders[ref_key(a.ref())];
            // A block's arguments are visited together, so checking the last entry is enough to
            // list the block once however often it holds the reference.
            if (list.empty() || list.back() != at)
                list.push_back(at);
        }
    });
    const auto reset_if_read = [&](const place& x, const change_record& record, const ref_matcher& names) {
        if (times_read(x.owner->at(x.position), record, names) > 0)
            reset_at(*x.owner, x.position, std::string());
    };
    // Resets append records to changes while this loop runs. The loop therefore goes by index
    // against the current size, and the record is copied because a push_back may move the vector's
    // storage.
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const change_record record = changes[i];
        // The range is set again on every record because the list can grow during the loop.
        stage_range(changes.size());
        stage_text(record.ref_text);
        const ref_matcher names(record.ref_text);
        // A canonical text asks only the blocks holding that exact reference; any other text asks
        // every block in the walk.
        if (const cnumber* target = names.target()) {
            const auto it = holders.find(ref_key(*target));
            if (it != holders.end())
                for (const std::size_t at : it->second)
                    reset_if_read(walk[at], record, names);
        } else {
            for (const place& x : walk)
                reset_if_read(x, record, names);
        }
        next_stage();
    }

    // 9.
    next_phase();
    // Blocks still at identifier 0 after matching get a fresh identifier, and their readers are
    // reset with them.
    for_each_block(p, [&](subprogram& s, std::size_t k) {
        if (s.at(k).id() == 0)
            reset_at(s, k, std::string());
    });

    // 10.
    test_ids(p);
}

// Sweeps every flat index of the block store map, testing each reference with an empty visited
// list.
std::vector<std::string> block_id_manager::collect_changed_signals(const block_store_map& history_map,
                                                                   const zelta7& root, const program& p,
                                                                   std::vector<change_record>& out_changes)
{
    std::unique_ptr<block_store_map> own;
    // own must outlive current, because outside an update current refers to the map that own
    // holds.
    const block_store_map& current = current_map(root, p, own);
    stage_range(block_store_record::map_size);
    std::vector<std::string> changed;
    for (std::uint32_t i = 0; i < block_store_record::map_size; ++i) {
        const cnumber ref = cnumber::from_flat_index(i);
        // Indices from 2374 upward get an empty text; update_subprogram drops it before any
        // argument is compared against it.
        const std::string text = i < 2374 ? ref.to_text() : std::string();
        stage_text(text);
        std::vector<cnumber> visited;
        if (generated_blocks_changed(root, out_changes, visited, history_map, current, ref, false, 0))
            changed.push_back(text);
        next_stage();
    }
    return changed;
}

// Inside an update it returns the shared map. Otherwise it builds a fresh map into own, which the
// caller keeps for as long as it uses the result.
const block_store_map& block_id_manager::current_map(const zelta7& root, const program& p,
                                                    std::unique_ptr<block_store_map>& own) const
{
    if (in_update_ && update_map_)
        return *update_map_;
    own = make_block_store_map();
    build_gen_map(root.chans, *own, &p);
    return *own;
}

// Uses the same sweep as collect_changed_signals but keeps the opposite outcome, collecting
// generated block keys for unchanged references.
std::vector<std::uint32_t> block_id_manager::collect_unchanged_generated_keys(const block_store_map& history_map,
                                                                             const zelta7& root, const program& p)
{
    std::unique_ptr<block_store_map> own;
    const block_store_map& current = current_map(root, p, own);
    stage_range(block_store_record::map_size);
    std::vector<std::uint32_t> keys;
    // Change records found here are thrown away; only the unchanged keys matter.
    std::vector<change_record> scratch;
    for (std::uint32_t i = 0; i < block_store_record::map_size; ++i) {
        const cnumber ref = cnumber::from_flat_index(i);
        stage_text(i < 2374 ? ref.to_text() : std::string());
        std::vector<cnumber> visited;
        if (!generated_blocks_changed(root, scratch, visited, history_map, current, ref, false, 0))
            generated_block_keys(root, ref, current, history_map, keys);
        next_stage();
    }
    return keys;
}

// Returns copies of history writer records, of results and physical outputs, whose single channel
// no current block writes with the same operation and a first argument that passes check.
std::vector<history_record> block_id_manager::collect_changed_blocks(const program& p) const
{
    std::vector<history_record> out;
    auto is_writer = [](std::uint32_t op) { return op == OP_RESULT || op == OP_PHY_DSC || op == OP_PHY_ANALOG; };
    // A writer of the program matches a record only with the same operation and first
    // reference: the program's writers are listed by those once, and each record asks only
    // the writers under its own.
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::vector<const block*>> writers;
    // Writers are grouped by operation plus the group and index of their first reference, so each
    // record compares only with candidates that already agree on those.
    auto list = [&](const block& b) {
        const std::uint32_t op = b.algorithm.value();
        if (is_writer(op) && b.args.size() > 0 && b.args.at(0).is_ref()) {
            const cnumber r = b.args.at(0).ref();
            writers[std::make_tuple(op, r.group, r.index)].push_back(&b);
        }
    };
    for (const block& b : p.generated())
        list(b);
    for (const subprogram& s : p)
        for (const block& b : s)
            list(b);
    auto has_writer = [&](const history_record& r) {
        // Reached only for records that passed the filters below, so the first argument exists and
        // is a reference.
        const block_arg& first = r.block.args.at(0);
        const cnumber ref = first.ref();
        const auto it = writers.find(std::make_tuple(r.block.algorithm.value(), ref.group, ref.index));
        if (it == writers.end())
            return false;
        for (const block* b : it->second)
            if (b->args.at(0).check(nullptr, first, *b, 0))
                return true;
        return false;
    };
    for (const history_record& r : history.records) {
        const std::uint32_t op = r.block.algorithm.value();
        if (!is_writer(op))
            continue;
        if (r.block.args.size() == 0 || !is_single_channel(r.block.args.at(0)))
            continue;
        if (!has_writer(r))
            out.push_back(r);
    }
    return out;
}

// Calls reset_id once for each time the block reads the record.
void block_id_manager::reset_by_change(subprogram& owner, block& b, const change_record& record)
{
    const std::size_t times = times_read(b, record, ref_matcher(record.ref_text));
    for (std::size_t i = 0; i < times; ++i)
        reset_id(b, owner);
}

// Counts how often block b reads what the record changes, which depends on the record's opcode.
// Opcodes other than the four handled count 0.
std::size_t block_id_manager::times_read(const block& b, const change_record& record, const ref_matcher& names)
{
    const std::uint32_t op = b.algorithm.value();
    const std::size_t n = b.args.size();
    std::size_t times = 0;
    switch (record.opcode) {
    case OP_RESULT:
        // Result records count every non-block reference that names the record, so a block reading
        // the same channel in two arguments gives 2.
        for (std::size_t i = 0; i < n; ++i) {
            const block_arg& a = b.args.at(i);
            if (a.is_ref() && a.ref().group != cnumber::block_code && names.matches(a.ref()))
                ++times;
        }
        break;
    case OP_SET_LIM:
        if (op == OP_ASK_LIM && n > 1 && is_single_channel(b.args.at(1)) && names.matches(b.args.at(1).ref())) {
            // With a numeric mask and a known limit, each code from limits_from_mask that equals
            // the record's limit counts once. Otherwise a matching ASK_LIM counts once.
            if (b.args.at(0).is_number() && record.limit) {
                const auto mask = static_cast<std::uint32_t>(static_cast<std::int64_t>(b.args.at(0).number()));
                for (std::uint32_t code : limits_from_mask(mask))
                    if (code == *record.limit)
                        ++times;
            } else {
                ++times;
            }
        }
        break;
    case OP_REG_SETPAR:
        // A parameter read counts only when its regulator matches and its parameter number equals
        // the one that was written.
        if (op == OP_REG_GETPAR && n > 1 && b.args.at(0).is_ref() && b.args.at(0).ref().group == cnumber::regulator_code
            && names.matches(b.args.at(0).ref()) && b.args.at(1).is_number()
            && b.args.at(1).number() == static_cast<float>(record.number))
            ++times;
        break;
    case OP_TBL_WRITE:
        // A table select counts once when its first argument is the written table.
        if (op == OP_TBL_SEL && n > 0 && b.args.at(0).is_ref() && b.args.at(0).ref().group == cnumber::table_code
            && names.matches(b.args.at(0).ref()))
            ++times;
        break;
    default:
        break;
    }
    return times;
}

// Compares one reference between the history map and the current map, restricted to one limit code
// when one_limit is set; change records found are dropped.
bool block_id_manager::limit_changed(const zelta7& root, const block_store_map& current, const cnumber& ref,
                                     bool one_limit, std::uint32_t code)
{
    std::vector<change_record> scratch;
    std::vector<cnumber> visited;
    return generated_blocks_changed(root, scratch, visited, history.gen_map, current, ref, one_limit, code);
}

namespace {

// A list of blocks compared position by position, with the block itself first.
typedef std::vector<const block*> signature;

// What a block computes: the block, and the blocks it reads by reference (positions in
// list) or by public name.
signature block_signature(const block& b, const std::vector<const block*>& list, const program& p)
{
    // Entries follow the argument order, which is what lets signatures_equal compare them by
    // position.
    signature sig;
    sig.push_back(&b);
    for (std::size_t i = 0; i < b.args.size(); ++i) {
        const block_arg& a = b.args.at(i);
        if (!a.is_ref())
            continue;
        const cnumber r = a.ref();
        // A name reference adds every block in the program whose title equals the name behind the
        // hash. A hash with no name adds nothing.
        if (r.group == cnumber::subprogram_code) {
            const std::string name = p.name_by_hash(r.index);
            if (name.empty())
                continue;
            for (const subprogram& s : p)
                for (std::size_t k = 0; k < s.size(); ++k)
                    if (s.at(k).title_at(k) == name)
                        sig.push_back(&s.at(k));
        } else if (r.group == cnumber::block_code && r.index < list.size()) {
            // A block reference resolves by position in list, and positions outside list add
            // nothing.
            const block* target = list[r.index];
            bool held = false;
            for (const block* x : sig)
                if (x->check_algorithm(nullptr, *target, *x)) {
                    held = true;
                    break;
                }
            if (!held)
                sig.push_back(target);
        }
    }
    return sig;
}

// Such arguments name blocks that appear themselves in the signature, so signatures_equal compares
// only their inversion.
bool by_name_or_block(const block_arg& a)
{
    return a.is_ref() && (a.ref().group == cnumber::block_code || a.ref().group == cnumber::subprogram_code);
}

// Equal when both signatures have the same length and, pair by pair, the same operation and
// argument count. Paired arguments must both be block or name references with the same inversion,
// or else pass check.
bool signatures_equal(const signature& a, const signature& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const block& x = *a[k];
        const block& y = *b[k];
        if (x.algorithm.value() != y.algorithm.value() || x.args.size() != y.args.size())
            return false;
        for (std::size_t i = 0; i < x.args.size(); ++i) {
            const block_arg& p = x.args.at(i);
            const block_arg& q = y.args.at(i);
            if (by_name_or_block(p) && by_name_or_block(q)) {
                if (p.inverted != q.inverted)
                    return false;
            } else if (!p.check(nullptr, q, x, static_cast<int>(i))) {
                return false;
            }
        }
    }
    return true;
}

// True when any non-block reference argument names a text in changed.
bool uses_changed_signal(const block& b, const std::unordered_set<std::string>& changed)
{
    for (std::size_t i = 0; i < b.args.size(); ++i) {
        const block_arg& a = b.args.at(i);
        if (a.is_ref() && a.ref().group != cnumber::block_code && changed.count(a.ref().to_text()))
            return true;
    }
    return false;
}

} // namespace

void block_id_manager::update_subprogram(const std::vector<std::string>& changed, subprogram& s,
                                         const zelta7& root, const program& p)
{
    // Outside an update this clears the caches; inside one it keeps them.
    begin_step();
    std::unique_ptr<block_store_map> own;
    const block_store_map& current = current_map(root, p, own);

    // The limit pass.
    stage_range(s.size());
    // Limit pass: an ASK_LIM whose second argument is a single channel is reset when that
    // channel's limits changed. When the first argument is a number, only the limit it selects is
    // compared.
    for (std::size_t k = 0; k < s.size(); ++k) {
        block& b = s.at(k);
        stage_text(b.title_at(k));
        if (b.algorithm.value() == OP_ASK_LIM && b.args.size() > 0) {
            std::optional<std::uint32_t> asked;
            if (b.args.at(0).is_number())
                asked = limit_from_bit(static_cast<unsigned>(static_cast<std::int64_t>(b.args.at(0).number())));
            if (b.args.size() > 1 && is_single_channel(b.args.at(1))
                && limit_changed(root, current, b.args.at(1).ref(), asked.has_value(), asked.value_or(0)))
                reset_at(s, k, std::string());
        }
        next_stage();
    }

    // The matching pass.
    phase("Update subprogram2");
    // Only history records carrying this subprogram's index take part in matching.
    const std::int32_t si = subprogram_index(p, s);
    std::vector<history_record> old;
    for (const history_record& r : history.records)
        if (r.sidx == si)
            old.push_back(r);
    // Block references of the history's blocks resolve against the subprogram as it was
    // written, uncounted blocks included, so that positions mean the same on both sides; the
    // records alone serve when the history has no such subprogram.
    std::vector<const block*> old_list;
    if (si >= 0 && static_cast<std::size_t>(si) < history.program.size()
        && !history.program.at(static_cast<std::size_t>(si)).empty()) {
        for (const block& b : history.program.at(static_cast<std::size_t>(si)))
            old_list.push_back(&b);
    } else {
        old_list.reserve(old.size());
        for (const history_record& r : old)
            old_list.push_back(&r.block);
    }
    std::vector<const block*> new_list;
    new_list.reserve(s.size());
    for (const block& b : s)
        new_list.push_back(&b);
    // Built lazily, one per record, since each new block may be compared against many records.
    std::vector<std::unique_ptr<signature>> old_sigs(old.size());
    // Objects without a reference text (the network nodes) name nothing an argument reads.
    std::unordered_set<std::string> changed_set(changed.begin(), changed.end());
    // Removing the empty text keeps references with no text from matching it.
    changed_set.erase(std::string());
    // Records already taken are skipped from the front. In a program whose order is unchanged, the
    // first open record usually matches at once.
    std::size_t first_open = 0;

    stage_range(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) {
        block& b = s.at(k);
        stage_text(b.title_at(k));
        if (is_counted_block(b)) {
            const signature sig = block_signature(b, new_list, p);
            history_record* match = nullptr;
            while (first_open < old.size() && old[first_open].done)
                ++first_open;
            // The first open record in history order with the same operation and an equal
            // signature is taken.
            for (std::size_t j = first_open; j < old.size(); ++j) {
                history_record& r = old[j];
                if (r.done || r.block.algorithm.value() != b.algorithm.value())
                    continue;
                if (!old_sigs[j])
                    old_sigs[j] = std::make_unique<signature>(block_signature(r.block, old_list, history.program));
                if (signatures_equal(*old_sigs[j], sig)) {
                    match = &r;
                    break;
                }
            }
            // A block with no counterpart gets a fresh identifier, and its readers are reset too.
            if (!match) {
                reset_at(s, k, std::string());
            } else {
                // A matched record cannot match again. The block takes the record's identifier
                // unless that identifier is 0 or the block reads a changed object, and that
                // identifier was marked used in step 1.
                match->done = true;
                // A block reset by the limit pass keeps its fresh identifier.
                if (was_reset(b))
                    ;
                else if (match->id == 0 || uses_changed_signal(b, changed_set))
                    reset_at(s, k, std::string());
                else
                    b.set_id(match->id);
            }
        }
        next_stage();
    }
}

void block_id_manager::update_generated(subprogram& g, const std::vector<std::uint32_t>& unchanged_keys)
{
    begin_step();
    // The keys collected by collect_unchanged_generated_keys.
    const std::unordered_set<std::uint32_t> keys(unchanged_keys.begin(), unchanged_keys.end());
    // Records by name in history order; a record that a block takes leaves the history.
    std::unordered_map<std::string, std::deque<std::size_t>> by_name;
    // Each name's queue holds record indices in history order, so equal titles are paired in
    // order.
    for (std::size_t i = 0; i < history.records.size(); ++i)
        by_name[history.records[i].name].push_back(i);
    // taken flags the records that blocks claim in this call.
    std::vector<bool> taken(history.records.size(), false);
    // On exit, even by exception, the records a block took are removed from the history and the
    // rest keep their order. It is declared after taken, so it runs while taken still exists.
    struct compact {
        history_data& h;
        std::vector<bool>& taken;
        ~compact()
        {
            std::size_t w = 0;
            for (std::size_t r = 0; r < h.records.size(); ++r)
                if (!taken[r]) {
                    if (w != r)
                        h.records[w] = std::move(h.records[r]);
                    ++w;
                }
            h.records.resize(w);
        }
    } removal {history, taken};

    stage_range(g.size());
    for (std::size_t k = 0; k < g.size(); ++k) {
        block& b = g.at(k);
        const std::string title = b.title_at(k);
        stage_text(title);
        if (generated_counted(b)) {
            // The title must be a number; boost::lexical_cast throws bad_lexical_cast when it is
            // not.
            const auto key = boost::lexical_cast<std::uint32_t>(title);
            // Keys whose top bit is set read as negative here.
            if (static_cast<std::int32_t>(key) < 0) {
                // A block of no object of the records (the valves'): no record can say it is
                // unchanged, so it keeps the identifier of the first unused history block of
                // its name and statement; what it reads changing resets it through the
                // change records all the same.
                const std::string text = plain_text_at(b, k);
                auto it = by_name.find(title);
                bool matched = false;
                if (it != by_name.end()) {
                    for (auto r = it->second.begin(); r != it->second.end(); ++r) {
                        const history_record& h = history.records[*r];
                        // Only generated records, which have sidx -1, with the same statement
                        // qualify.
                        if (h.sidx != -1 || h.str != text)
                            continue;
                        // The first qualifying record is taken even when its identifier is 0, in
                        // which case the block is reset below.
                        taken[*r] = true;
                        if (h.id != 0) {
                            b.set_id(h.id);
                            matched = true;
                        }
                        it->second.erase(r);
                        break;
                    }
                }
                if (!matched)
                    reset_at(g, k, std::string());
            } else if (!keys.count(key)) {
                // The object's blocks changed, so the block gets a fresh identifier.
                reset_at(g, k, std::string());
            } else {
                auto it = by_name.find(title);
                if (it == by_name.end() || it->second.empty()) {
                    reset_at(g, k, std::string());
                } else {
                    // The oldest record with the same title is taken.
                    const std::size_t r = it->second.front();
                    it->second.pop_front();
                    taken[r] = true;
                    if (history.records[r].id != 0)
                        b.set_id(history.records[r].id);
                    else
                        reset_at(g, k, std::string());
                }
            }
        }
        next_stage();
    }
}

// Lists, for each position, the positions of blocks whose arguments reference it by block
// reference, one entry per such argument. References past the end of owner are ignored.
const block_id_manager::readers_list& block_id_manager::readers_of(const subprogram& owner)
{
    // The cache is keyed by subprogram address and holds only while positions and arguments stay
    // unchanged.
    auto it = readers_.find(&owner);
    if (it != readers_.end())
        return it->second;
    readers_list readers(owner.size());
    for (std::size_t c = 0; c < owner.size(); ++c) {
        const block& x = owner.at(c);
        for (std::size_t i = 0; i < x.args.size(); ++i) {
            const block_arg& a = x.args.at(i);
            if (a.is_ref() && a.ref().group == cnumber::block_code && a.ref().index < owner.size())
                readers[a.ref().index].push_back(c);
        }
    }
    // References into an unordered_map stay valid when later insertions rehash it.
    return readers_.emplace(&owner, std::move(readers)).first->second;
}

// Finds b by address and resets it with its readers; nothing happens if owner does not hold b.
void block_id_manager::reset_id(block& b, subprogram& owner, const std::string& guard)
{
    begin_step();
    for (std::size_t k = 0; k < owner.size(); ++k)
        if (&owner.at(k) == &b) {
            reset_at(owner, k, guard);
            return;
        }
}

void block_id_manager::reset_at(subprogram& owner, std::size_t position, const std::string& guard)
{
    // Depth first on an explicit stack: each reader is reset, with its own readers, before
    // the next reader of the same block is looked at.
    struct frame {
        std::size_t position;
        std::string guard;
        std::size_t next_reader;
    };
    // Steps 1 to 5 for one block; false when it was reset before in this update.
    auto reset_one = [&](std::size_t p) {
        // The named statement is taken before the new identifier is set, so the reset record keeps
        // the block as it was.
        block& b = owner.at(p);
        if (was_reset(b))
            return false;
        const std::string text = named_text_at(b, p);
        b.set_id(static_cast<std::uint16_t>(find_new_id()));
        reset_blocks_.insert(&b);
        const std::uint32_t op = b.algorithm.value();
        const std::size_t n = b.args.size();
        // A reset writer adds the change record its readers match in step 8: a channel result, a
        // limit set, a regulator parameter set or a table write.
        if (op == OP_RESULT && n >= 1 && is_single_channel(b.args.at(0))) {
            add_change(changes, change_record::result(b.args.at(0).ref().to_text()));
        } else if (op == OP_SET_LIM && n >= 2 && is_single_channel(b.args.at(1))) {
            add_change(changes, change_record::set_lim(set_lim_limit(b), b.args.at(1).ref().to_text()));
        } else if (op == OP_REG_SETPAR && n >= 2 && b.args.at(0).is_ref()
                   && b.args.at(0).ref().group == cnumber::regulator_code && b.args.at(1).is_number()) {
            change_record r;
            r.opcode = OP_REG_SETPAR;
            r.number = static_cast<std::uint32_t>(static_cast<std::int64_t>(b.args.at(1).number()));
            r.ref_text = b.args.at(0).ref().to_text();
            add_change(changes, r);
        } else if (op == OP_TBL_WRITE && n >= 1 && b.args.at(0).is_ref()
                   && b.args.at(0).ref().group == cnumber::table_code) {
            change_record r;
            r.opcode = OP_TBL_WRITE;
            r.ref_text = b.args.at(0).ref().to_text();
            add_change(changes, r);
        }
        // Every reset block is logged with its former statement.
        resets.push_back(reset_record {b, text});
        return true;
    };

    // A block already reset in this update is not reset again, and its readers are not walked.
    if (!reset_one(position))
        return;
    std::vector<frame> stack;
    stack.push_back(frame {position, guard, 0});
    const readers_list* readers = nullptr;
    while (!stack.empty()) {
        // Readers are looked up once, only when there is something to walk; owner is the same for
        // every frame.
        if (!readers)
            readers = &readers_of(owner);
        frame& f = stack.back();
        const std::vector<std::size_t>& list = (*readers)[f.position];
        if (f.next_reader >= list.size()) {
            stack.pop_back();
            continue;
        }
        // The frame's cursor advances before anything else, so a skipped or already reset reader
        // is not visited again.
        const std::size_t c = list[f.next_reader++];
        const std::string text = plain_text_at(owner.at(c), c);
        // The first frame uses the caller's guard and every later frame uses its own block's plain
        // statement, so a reader with the same statement as the block it reads is left alone.
        if (text == f.guard)
            continue;
        // A reader already reset is neither renewed nor descended into, which ends the walk on
        // cycles of block references.
        if (reset_one(c))
            stack.push_back(frame {c, text, 0});
    }
}
