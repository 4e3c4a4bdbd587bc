/*
 * Keeps one process-wide history_data, made on the first call of instance(). snapshot, restore,
 * replace and reset swap the whole of it, and block_store_restore ties a snapshot to a scope.
 * Single records are reached through a reference's flat index, bounded by both map_size and the
 * map's size. hot_verify_config runs the hot-load check under a real_mode_guard and a store
 * restore: it keeps the changed DO and AO channels whose records are enabled and physical, then
 * previews changed blocks against the device history, regenerates the blocks, and adds the
 * channels that changed RESULT or physical-writer blocks touch.
 */
#include "zelta7/history/block_store.h"

#include "comm/process_hook.h"
#include "common/translation.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/program_changed_blocks.h"
#include "zelta7/program/block_type.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

history_data& block_store::instance()
{
    // The pointer is const but the history it owns is not, so every caller edits the one object;
    // it lives until the process ends.
    static const std::unique_ptr<history_data> store = std::make_unique<history_data>();
    return *store;
}

std::unique_ptr<history_data> block_store::snapshot()
{
    return std::make_unique<history_data>(instance());
}

void block_store::restore(std::unique_ptr<history_data> copy)
{
    // A null copy leaves the store as it is; otherwise the copy's content is moved in and the
    // empty pointer is dropped with the argument.
    if (copy)
        instance() = std::move(*copy);
}

void block_store::replace(const history_data& h)
{
    instance() = h;
}

void block_store::replace(history_data&& h)
{
    instance() = std::move(h);
}

void block_store::reset()
{
    instance() = history_data();
}

block_store_record block_store::get_record(const cnumber& ref)
{
    return get_store_record(instance().gen_map, ref);
}

void block_store::set_record(const cnumber& ref, const block_store_record& record)
{
    // flat_index is signed; a negative value becomes a large unsigned one, so none and negative
    // addresses fail the bound check below.
    const std::uint32_t f = static_cast<std::uint32_t>(ref.flat_index());
    history_data& h = instance();
    if (f < block_store_record::map_size && f < h.gen_map.size())
        h.gen_map[f] = record;
}

// The snapshot is taken at construction and moved back in the destructor, so edits made in the
// scope are undone even when it ends by an exception.
block_store_restore::block_store_restore() : saved_(block_store::snapshot()) {}

block_store_restore::~block_store_restore()
{
    block_store::restore(std::move(saved_));
}

// ---- the hot-load check -------------------------------------------------------------------

namespace {

// True only for a first argument that is a reference with an index other than none and a group
// below channel_codes; out is written before the check, so it may hold a reference even when false
// is returned.
bool first_arg_channel(const block& b, cnumber& out)
{
    if (b.args.size() == 0 || !b.args.at(0).is_ref())
        return false;
    out = b.args.at(0).ref();
    return out.index != cnumber::none && out.group < cnumber::channel_codes;
}

void append_unique(std::vector<channel*>& result, channel* ch)
{
    if (ch && std::find(result.begin(), result.end(), ch) == result.end())
        result.push_back(ch);
}

// The channels that blocks write physically, each once, for asking about many channels.
class physical_writers {
public:
    // block_of turns one element of the range into its block, so plain blocks and history records
    // can share this class.
    template <class Blocks, class BlockOf>
    physical_writers(const Blocks& blocks, BlockOf block_of)
    {
        for (const auto& x : blocks) {
            const block& b = block_of(x);
            const std::uint32_t op = b.algorithm.value();
            cnumber first;
            // Only PHY_DSC and PHY_ANALOG blocks count, and each channel is kept once as a (group,
            // index) pair.
            if ((op == OP_PHY_DSC || op == OP_PHY_ANALOG) && first_arg_channel(b, first))
                channels_.emplace(first.group, first.index);
        }
    }
    bool writes(const cnumber& c) const { return channels_.count({c.group, c.index}) != 0; }

private:
    std::set<std::pair<std::uint32_t, std::uint32_t>> channels_;
};

} // namespace

void hot_verify_config(std::vector<channel*>& result, zelta7& root, const history_data& device_history)
{
    // 1.
    const real_mode_guard theory(0);
    // Together with the guard above, this makes the check leave the store and real mode as they
    // were.
    const block_store_restore keep_store;
    result.clear();
    const history_data& store = block_store::instance();
    process_hook* hook = block_history_hook();

    // 2, 3.
    if (hook) {
        // Three phases; next_phase is called after the change search and again at the end.
        hook->set_phase_range(3);
        hook->set_phase_text(tr_utf8("hot_verify", "Find changed"));
    }
    block_id_manager& manager = program_write_store();
    std::vector<change_record> further;
    std::vector<std::string> texts = manager.collect_changed_signals(store.gen_map, root, root.prog, further);

    // 4, 5.
    if (hook) {
        hook->next_phase();
        hook->set_phase_text(tr_utf8("hot_verify", "Check changed"));
        hook->set_stage_range(static_cast<int>(texts.size()));
    }
    for (const change_record& r : further)
        texts.push_back(r.ref_text);

    // 6.
    for (const std::string& text : texts) {
        if (hook)
            hook->set_stage_text(text);
        const cnumber ref = cnumber::parse(text);
        // A DO counts when its record is enabled and either physical or of type rim; an AO counts
        // when it is enabled and physical.
        if (ref.is_channel() && ref.is_do()) {
            const block_store_record r = get_store_record(store.gen_map, ref);
            if (r.enabled && (r.dout_phy || r.dout_type.value() == out_type_definition::rim))
                result.push_back(root.chans.find_channel(ref));
        } else if (ref.is_channel() && ref.is_ao()) {
            const block_store_record r = get_store_record(store.gen_map, ref);
            if (r.enabled && r.aout_phy)
                result.push_back(root.chans.find_channel(ref));
        }
        if (hook)
            hook->next_stage();
    }
    // find_channel can return null, and those entries are dropped here, before the block preview
    // starts adding channels.
    result.erase(std::remove(result.begin(), result.end(), nullptr), result.end());

    // 7.
    std::vector<reset_record> preview = root.prog.changed_blocks(device_history);
    // 8.
    program::generate_blocks(root, root.prog.generated());
    // 9.
    for (const history_record& r : manager.collect_changed_blocks(root.prog)) {
        cnumber c;
        // Only history writers whose first argument is a channel reach the preview, with the text
        // "name = str".
        if (first_arg_channel(r.block, c))
            preview.push_back(reset_record {r.block, (boost::format("%s = %s") % r.name % r.str).str()});
    }

    // 10.
    const physical_writers generated(root.prog.generated(), [](const block& b) -> const block& { return b; });
    // The history's writer set is built only when the first RESULT channel that the generated
    // blocks do not write physically shows up.
    std::optional<physical_writers> recorded;
    for (const reset_record& entry : preview) {
        const block& b = entry.block;
        const std::uint32_t op = b.algorithm.value();
        cnumber c;
        if (op == OP_NONE || !first_arg_channel(b, c))
            continue;
        // A RESULT channel is added if it uses physical output, even if it is already in the list,
        // and then once more through append_unique if a physical writer exists for it.
        if (op == OP_RESULT) {
            channel* ch = root.chans.find_channel(c);
            if (ch && c.is_do()) {
                if (static_cast<const discrete_output*>(ch)->use_phys)
                    result.push_back(ch);
            } else if (ch && c.is_ao()) {
                if (static_cast<const analog_output*>(ch)->use_phys)
                    result.push_back(ch);
            }
            if (generated.writes(c)) {
                append_unique(result, ch);
            } else {
                if (!recorded)
                    recorded.emplace(store.records, [](const history_record& r) -> const block& { return r.block; });
                if (recorded->writes(c))
                    append_unique(result, ch);
            }
        } else if (op == OP_PHY_DSC || op == OP_PHY_ANALOG) {
            // A changed physical writer touches its channel directly; null from find_channel is
            // ignored by append_unique.
            append_unique(result, root.chans.find_channel(c));
        }
    }

    // 11.
    if (hook)
        hook->next_phase();
}
