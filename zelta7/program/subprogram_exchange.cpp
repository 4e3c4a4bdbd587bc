/*
 * Moves a subprogram between projects as an XML storage tree. Export saves the subprogram and
 * appends one entry per block argument that refers by identifier or names a public block, building
 * the blocks on a copy of the whole configuration when the subprogram has only text. Import reads
 * those entries, registers the identifiers p lacks and the public names it does not know, loads
 * the subprogram and checks its caption. Any exception restores the target and p's identifier and
 * name lists. After a success only the temporary names are dropped, and a changed caption is
 * carried over to group rows and name records.
 */
#include "zelta7/program/subprogram_exchange.h"

#include "common/exception.h"
#include "common/s11n_xml.h"
#include "common/translation.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_records.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/format.hpp>

#include <memory>
#include <sstream>

namespace {

// Counted in UTF-8 characters by utf8_characters, not in bytes.
constexpr std::size_t max_caption_characters = 31;

// The owner under which names a file brings are registered while it loads; no subprogram has it.
const char* const loading_owner = "sdsdsd";

// Counts every byte that is not a continuation byte (10xxxxxx), so each multi-byte character
// counts once: a two-letter Cyrillic text of 4 bytes gives 2.
std::size_t utf8_characters(const std::string& text)
{
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

[[noreturn]] void refuse(const std::string& text)
{
    THROW_LOGGED(exception(text));
}


// Group rows and name records that follow a subprogram from one caption to another.
void move_caption(program& p, const std::string& from_caption, const std::string& to_caption)
{
    // Only the hashes are compared, so two captions that hash alike count as unchanged and nothing
    // moves.
    const std::uint32_t from = name_hash(from_caption);
    const std::uint32_t to = name_hash(to_caption);
    if (from == to)
        return;
    for (subprogram& g : p) {
        if (g.type.value() != SUBPROGRAM_GROUP)
            continue;
        for (block& member : g) {
            std::uint32_t h = 0;
            // A group row whose first argument carries the old caption's hash gets the new hash,
            // stored as a float argument.
            if (first_arg_hash(member, h) && h == from)
                member.args[0] = block_arg(static_cast<float>(to));
        }
    }
    for (name_hash_record& r : p.names)
        if (r.cap_hash == from)
            r.cap_hash = to;
}

void check_caption(const program& p, const subprogram& target)
{
    // Emptiness and uniqueness use the trimmed caption, but the length check uses the caption as
    // stored, so surrounding blanks count toward the 31 characters.
    const std::string trimmed = boost::algorithm::trim_copy(target.caption());
    if (trimmed.empty())
        refuse(tr_utf8("subprogram_editor", "Caption must be not empty"));
    if (utf8_characters(target.caption()) > max_caption_characters)
        refuse((boost::format(tr_utf8("subprogram_editor", "Caption must be not longer than %d characters")) % max_caption_characters).str());
    const std::uint32_t hash = name_hash(trimmed);
    // Captions are compared by the hash of their trimmed text; the target itself is skipped by
    // address, not by caption.
    for (const subprogram& other : p)
        if (&other != &target && name_hash(boost::algorithm::trim_copy(other.caption())) == hash)
            refuse(tr_utf8("subprogram_editor", "Same caption already exist"));
}

// Registers the file's identifiers that p lacks; refuses one that p gives to another
// reference, and a reference that p names otherwise (other subprograms use that name).
void take_identifiers(program& p, const std::vector<id_name_entry>& entries)
{
    for (const id_name_entry& e : entries) {
        // Entries with an empty name register nothing; export writes such entries for arguments
        // whose reference has no identifier in p.
        if (e.name.empty())
            continue;
        // The name is already known in p, so it must point at the same reference as in the file.
        const cnumber f = p.find_prog_id(false, e.name);
        if (f.is_valid()) {
            if (f != e.ref)
            {
                std::string message = tr_utf8("subprogram_editor", "Identiifcator %1 channel not matching");
                message.replace(message.find("%1"), 2, e.name);
                refuse(message);
            }
            continue;
        }
        const prog_id existing = p.get_prog_id(e.ref, false);
        // The name is new to p, so the reference may only be set when it has no identifier yet or
        // already has this one.
        if (!existing.id.empty() && existing.id != e.name)
            refuse((boost::format(tr_utf8("subprogram_editor", "Channel %s already has the identifier %s")) % e.ref.to_text() % existing.id).str());
        p.set_prog_id(e.ref, e.name);
    }
}

} // namespace

void id_name_entry::save(s11n::storage& node) const
{
    node.put("cnum", ref.to_text());
    node.put("name", name);
}

void id_name_entry::load(const s11n::storage& node)
{
    try {
        get_signal_ref(node, "cnum", ref);
    } catch (const std::out_of_range&) {
        ref = cnumber();
    }
    node.get("name", name);
}

void id_name_entry::read_all(const s11n::storage& node, const std::string& key, std::vector<id_name_entry>& out)
{
    std::size_t read = 0;
    for (const s11n::storage& child : node) {
        if (child.name() != key)
            continue;
        // Only children named key are counted, and the check fires on the (max_entries + 1)-th of
        // them, so exactly max_entries are appended at most.
        if (read++ == max_entries)
            break;
        id_name_entry e;
        e.load(child);
        out.push_back(e);
    }
}

s11n::storage export_subprogram(const program& p, const subprogram& s)
{
    std::vector<id_name_entry> ids;
    std::vector<id_name_entry> globals;
    auto collect = [&](const subprogram& with_blocks) {
        for (const block& b : with_blocks)
            for (const block_arg& a : b.args) {
                if (!a.is_ref())
                    continue;
                const cnumber ref = a.ref();
                if (a.by_id) {
                    // The identifier is looked up in p; an empty one is still written and is later
                    // skipped on import.
                    ids.push_back({ ref, p.get_prog_id(ref, false).id });
                } else if (ref.is_subprogram()) {
                    const std::string name = p.name_by_hash(ref.index);
                    if (!name.empty())
                        globals.push_back({ ref, name });
                }
            }
    };
    const int index = s.index();
    // Blocks are built only when there are none, there is text, and the index lies within p;
    // otherwise the blocks are used as they are.
    if (s.size() == 0 && !s.get_text().empty() && index >= 0 && static_cast<std::size_t>(index) < p.size()) {
        // The parser reads identifiers, names and channels through the subprogram's parents:
        // the blocks are built in a copy of the whole configuration, which stays as it is.
        auto scratch = std::make_unique<zelta7>();
        if (const zelta7* r = p.root())
            *scratch = *r;
        else
            scratch->prog = p;
        subprogram& built = scratch->prog.at(static_cast<std::size_t>(index));
        // A text that does not parse throws here and ends the export.
        built.rebuild_blocks();
        collect(built);
    } else {
        collect(s);
    }

    s11n::storage root;
    root.name() = "subprogram";
    s.save(root);
    for (const id_name_entry& e : ids)
        e.save(root.add_child("id_names"));
    for (const id_name_entry& e : globals)
        e.save(root.add_child("global_names"));
    return root;
}

bool import_subprogram(program& p, subprogram& target, const std::string& text)
{
    s11n::storage root;
    std::istringstream in(text);
    s11n::xml::read(in, root);
    // Another document (a project file, say) would load as a subprogram that keeps what the
    // file lacks.
    if (root.name() != "subprogram")
        refuse(tr_utf8("subprogram_editor", "The text is no exported subprogram"));
    const int index = target.index();
    // Checked before anything is changed: the target must be the very object p holds at its own
    // index.
    if (index < 0 || static_cast<std::size_t>(index) >= p.size() || &p.at(static_cast<std::size_t>(index)) != &target)
        return false;

    std::vector<id_name_entry> ids;
    std::vector<id_name_entry> globals;
    id_name_entry::read_all(root, "id_names", ids);
    id_name_entry::read_all(root, "global_names", globals);

    // Snapshots for the rollback in the catch block.
    const std::vector<prog_id> ids_before = p.ids;
    const std::vector<name_hash_record> names_before = p.names;
    const subprogram before(target);
    try {
        take_identifiers(p, ids);
        for (const id_name_entry& g : globals)
            if (!g.name.empty() && p.find_name_record(g.name, std::string()) == nullptr)
                p.register_name(g.name, loading_owner, false);
        target.load(root);
        check_caption(p, target);
    } catch (...) {
        // Each of the three is restored, the subprogram names are refreshed, and the exception
        // passes on.
        target = before;
        p.ids = ids_before;
        p.names = names_before;
        update_subprogram_names(p);
        throw;
    }
    // Restoring names drops the loading names, while the identifiers from take_identifiers stay;
    // it runs before move_caption so that the restored records get the new caption hash.
    p.names = names_before;
    move_caption(p, before.caption(), target.caption());
    update_subprogram_names(p);
    return true;
}
