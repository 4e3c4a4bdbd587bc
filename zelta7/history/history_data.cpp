#include "zelta7/history/history_data.h"

#include "common/recent_list.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include <cstddef>
#include <memory>
#include <new>
#include <sstream>
#include <vector>

bool is_counted_block(const block& b)
{
    if (!b.is_empty())
        return true;
    switch (b.algorithm.value()) {
    case OP_SYS_ERROR:
    case OP_ALARM:
    case OP_EXIT:
    case OP_RETURN:
        return true;
    default:
        return false;
    }
}

// ---- one record ---------------------------------------------------------------------------

void history_record::save(s11n::storage& node) const
{
    node.put("name", name, true);
    node.put("str", str, true);
    node.put("id", static_cast<std::uint32_t>(id));
    node.put("done", done ? "1" : "0");
    node.put("sidx", static_cast<std::uint32_t>(sidx));
}

void history_record::load(const s11n::storage& node)
{
    node.get("name", name);
    node.get("str", str);
    std::uint32_t number = 0;
    if (node.get("id", number))
        id = static_cast<std::uint16_t>(number & 0xFFFFu);
    node.get("done", done);
    if (node.get("sidx", number))
        sidx = static_cast<std::int32_t>(number);
}

// ---- the history --------------------------------------------------------------------------

history_data::history_data() : gen_map(block_store_record::map_size) {}
history_data::history_data(const history_data&) = default;
history_data::history_data(history_data&&) noexcept = default;
history_data& history_data::operator=(const history_data&) = default;
history_data& history_data::operator=(history_data&&) noexcept = default;
history_data::~history_data() = default;

void history_data::save_map(s11n::storage& map)
{
    // The map is most of a project file: its thousands of records saved as nodes were most of
    // the time a save took. Each record is saved into a scratch node, which stays in the
    // cache, and kept in the packed form the reader gives its text; the writer makes the same
    // text of it. The records of one kind of channel are mostly alike: the last few are kept
    // as saved, and a record equal to one of them takes a copy of its packed form.
    struct saved_record {
        s11n::storage tree;
        s11n::storage::packed_builder content;
    };
    recent_list<std::unique_ptr<saved_record>, 16> recent;
    // Under the map, so that error texts name a record where it stands. An assigned node
    // keeps its parent, so the scratch stays there when it is made afresh.
    s11n::storage scratch(&map, "flag", std::string());
    s11n::xml::packer packer;
    s11n::storage::packed_builder flags;
    // Packed children stand before the others: after a record that cannot be packed (the
    // first record holds the module and link lists, with texts), the rest are nodes, each
    // holding its children packed.
    bool packing = true;
    const auto stop_packing = [&] {
        if (packing && !flags.hand_to(map))
            throw std::bad_alloc();
        packing = false;
    };
    block_store_record unused;
    for (std::size_t i = 0; i < block_store_record::map_size; ++i) {
        scratch.clear();
        (i < gen_map.size() ? gen_map[i] : unused).save(scratch);
        std::unique_ptr<saved_record>* found = recent.find(
            [&scratch](const std::unique_ptr<saved_record>& r) { return r->tree.same_as(scratch); });
        if (found == nullptr) {
            auto made = std::make_unique<saved_record>();
            if (!packer.pack(scratch, made->content)) {
                // The record goes into the map as saved.
                stop_packing();
                map.add_child("flag") = std::move(scratch);
                scratch = s11n::storage(nullptr, "flag", std::string());
                continue;
            }
            made->tree = std::move(scratch);
            scratch = s11n::storage(nullptr, "flag", std::string());
            found = &recent.add(std::move(made));
        }
        const saved_record& saved = **found;
        if (packing) {
            flags.add_element_copy("flag", saved.content);
            continue;
        }
        // A node holding its children packed.
        if (!saved.content.copy_to(map.add_child("flag")))
            throw std::bad_alloc();
    }
    stop_packing();
}

void history_data::save(s11n::storage& node)
{
    save_map(node.add_child("gen_map"));
    for (const history_record& r : records)
        r.save(node.add_child("block"));
    // Saved from inside a configuration, so that its references resolve as the root's own.
    auto scratch = std::make_unique<zelta7>();
    scratch->prog = program;
    scratch->prog.save(node.add_child("program"));
}

namespace {

// Gives every subprogram that has a text or a diagram but no blocks its blocks back.
void rebuild_missing_blocks(::program& p)
{
    for (subprogram& s : p)
        if (s.empty() && (!s.get_text().empty() || !s.poses.empty()))
            s.rebuild_blocks();
}

// The history's own program, read back inside a scratch configuration; false when the child
// is missing or does not load. The process-wide list of captions stays as it was.
bool load_own_program(const s11n::storage& node, ::program& out)
{
    s11n::storage::const_iterator it;
    if (!node.find("program", false, it))
        return false;
    const std::vector<std::string> captions = subprogram_names();
    bool loaded = false;
    try {
        auto scratch = std::make_unique<zelta7>();
        scratch->prog.load(*it);
        rebuild_missing_blocks(scratch->prog);
        out = scratch->prog;
        loaded = true;
    } catch (const std::exception&) {
        loaded = false;
    }
    subprogram_names() = captions;
    return loaded;
}

} // namespace

namespace {

// An entry of the map as a project file holds an untouched one, and the record it loads
// into. Most of the map's entries are untouched and every project file carries them all, so
// their loading was most of the time a project took to open; an entry of the same text now
// takes a copy of the one record. The text is what the writer makes and the reader gives
// back, so that it compares with a file's entry as it stands in the file's map (packed), or
// node for node where the map's entries are nodes.
struct untouched_entry {
    // A map holding the entry as the reader leaves it, and that entry.
    s11n::storage map;
    s11n::storage::child_view in_map;
    // The entry as a node.
    s11n::storage node;
    block_store_record record;

    untouched_entry()
    {
        s11n::storage saved;
        saved.name() = "gen_map";
        block_store_record().save(saved.add_child("flag"));
        std::stringstream text;
        s11n::xml::write(text, saved);
        s11n::xml::read(text, map);
        s11n::storage::child_walk(map).next(in_map);
        node = s11n::storage(nullptr, in_map);
        // Loading takes keys out of the packed form as nodes; a file's entries compare with
        // the form as it was read.
        const s11n::storage scratch(node);
        record.load(scratch);
    }

    bool same(const s11n::storage::child_view& entry) const
    {
        if (entry.node != nullptr)
            return entry.node->same_as(node);
        return s11n::storage::same_child(entry, in_map);
    }
};

const untouched_entry& untouched()
{
    static const untouched_entry entry;
    return entry;
}

} // namespace

bool history_data::load(const s11n::storage& node)
{
    // Thousands of children are told apart by these names: a comparison of two strings looks
    // at the lengths first.
    static const std::string flag_name = "flag";
    static const std::string block_name = "block";
    typedef s11n::storage::child_view child_view;
    // The map and the records are read where they stand in the tree: a file's are packed
    // entries, and making them all nodes first copied the whole map twice. An entry that
    // loads is made a node alone, under the node that would be its parent, so that its
    // errors name it as before.
    s11n::storage* const self = const_cast<s11n::storage*>(&node);
    child_view map;
    bool has_map = false;
    {
        s11n::storage::child_walk children(node);
        while (!has_map && children.next(map))
            has_map = map.name == "gen_map";
    }
    if (has_map) {
        if (gen_map.size() < block_store_record::map_size)
            gen_map.resize(block_store_record::map_size);
        const untouched_entry& plain = untouched();
        s11n::storage map_parent(self, "gen_map", std::string());
        s11n::storage* const entry_parent = map.node != nullptr ? const_cast<s11n::storage*>(map.node) : &map_parent;
        block_store_record::rebuilt_formulas rebuilt;
        // The other entries repeat one another as well (records of alike channels): an entry
        // equal to one of the last few loaded takes a copy of that one's record. The records
        // all start as the new map's defaults, so equal entries load into equal records.
        struct loaded_entry {
            child_view entry;
            std::size_t index;
        };
        recent_list<loaded_entry, 8> recent;
        std::size_t i = 0;
        s11n::storage::child_walk entries(map);
        child_view flag;
        while (i < block_store_record::map_size && entries.next(flag)) {
            if (flag.name != flag_name)
                continue;
            if (plain.same(flag)) {
                gen_map[i++] = plain.record;
                continue;
            }
            if (const loaded_entry* same = recent.find([&flag](const loaded_entry& e) {
                    return s11n::storage::same_child(flag, e.entry);
                })) {
                gen_map[i++] = gen_map[same->index];
                continue;
            }
            // Loaded from a copy: the keys the record takes out of the packed form as nodes
            // go with the copy, so that the map's thousands of records never hold all their
            // keys as nodes at once.
            const s11n::storage scratch(entry_parent, flag);
            gen_map[i].load(scratch, &rebuilt);
            recent.add(loaded_entry {flag, i++});
        }
    }

    records.clear();
    records.reserve(node.size());
    {
        s11n::storage::child_walk children(node);
        child_view c;
        while (children.next(c)) {
            if (c.name != block_name)
                continue;
            history_record r;
            if (c.node != nullptr)
                r.load(*c.node);
            else
                r.load(s11n::storage(self, c));
            records.push_back(std::move(r));
        }
    }

    ::program own;
    const bool own_loaded = load_own_program(node, own);
    if (own_loaded) {
        program = std::move(own);
        refill_blocks(program);
    } else if (program_ref) {
        // The configuration's program as loaded has no blocks yet; a scratch copy gets them.
        const std::vector<std::string> captions = subprogram_names();
        try {
            auto scratch = std::make_unique<zelta7>();
            scratch->prog = *program_ref;
            rebuild_missing_blocks(scratch->prog);
            refill_blocks(scratch->prog);
        } catch (const std::exception&) {
            // Records keep their default blocks: a hot update then renews them.
        }
        subprogram_names() = captions;
    }
    return own_loaded;
}

void history_data::refill_blocks(const ::program& p)
{
    for (std::size_t si = 0; si < p.size(); ++si) {
        const subprogram& s = p.at(si);
        std::vector<const block*> counted;
        counted.reserve(s.size());
        for (const block& b : s)
            if (is_counted_block(b))
                counted.push_back(&b);
        std::size_t k = 0;
        for (history_record& r : records) {
            if (r.sidx != static_cast<std::int32_t>(si))
                continue;
            if (k >= counted.size())
                break;
            r.block = *counted[k++];
        }
    }
}
