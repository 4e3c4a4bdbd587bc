/*
 * Implements the program class: lookups over the subprograms keyed by the name hash of their
 * captions, the identifier list in ids, the public name records in names, the conversion of old
 * builds' CRC keys into name_hash keys, and saving and loading through project file storage.
 * Loading reads into a fresh program and takes its lists over only once everything has loaded. The
 * shared caption list returned by subprogram_names() is filled during loading and then read by
 * converted_hash. For that reason, captions are stored before any hash conversion runs, and the
 * old-file conversion runs after the subprograms have loaded.
 */
#include "zelta7/program/program.h"

#include "common/string_case.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/image/estimates.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/program/name_hash.h"

#include <boost/format.hpp>

#include <algorithm>
#include <regex>

namespace {

// Upper limit on the prog_ids records read from a file; load_fields ignores any records past it.
const std::size_t max_prog_ids = 2035;

// An identifier may be given to single channels, process objects and named subprograms; a
// whole-group reference has no index within its group and is refused.
bool identifiable(const cnumber& ref)
{
    // A reference counts when its group is below 166 and its index lies inside that group's size,
    // or when it belongs to the subprogram group.
    return (ref.group < 166 && ref.index < cnumber::group_size(ref.group))
        || ref.group == cnumber::subprogram_code;
}


bool first_arg_is(const block& b, std::uint32_t hash)
{
    std::uint32_t h;
    // h is read only when first_arg_hash succeeded, because && stops at a false first operand.
    return first_arg_hash(b, h) && h == hash;
}

void convert_first_arg(block& b)
{
    std::uint32_t old_value;
    if (!first_arg_hash(b, old_value))
        return;
    // Written back as a float; when no caption matches, converted_hash returns the old value, so
    // the argument stays the same number.
    b.args[0].value = static_cast<float>(program::converted_hash(old_value));
}

} // namespace

bool first_arg_hash(const block& b, std::uint32_t& hash)
{
    if (b.args.size() == 0 || !b.args[0].is_number())
        return false;
    // Casting the float to int64 truncates toward zero, and casting to uint32 keeps the low 32
    // bits: 12345.7 gives 12345, and -1.0 gives 0xFFFFFFFF.
    hash = static_cast<std::uint32_t>(static_cast<std::int64_t>(b.args[0].number()));
    return true;
}

program::program() : generated_(true)
{
    link_children();
}

program::~program() = default;

void program::link_child(std::size_t i)
{
    unit::link_child(i);
    subprogram& s = at(i);
    // Only an empty caption is replaced, and it is numbered from 1 by position: the subprogram at
    // index 2 becomes "Subprogram 3".
    if (s.caption().empty())
        s.set_caption((boost::format("%s %d") % tr_utf8("program", "Subprogram") % (i + 1)).str());
}

std::string program::display_name() const
{
    return tr_utf8("program", "Program");
}

unit* program::clone() const
{
    return new program(*this);
}

bool operator==(const program& a, const program& b)
{
    // header and device_tables take no part in equality.
    return static_cast<const program::items_type&>(a) == static_cast<const program::items_type&>(b)
        && a.generated_ == b.generated_ && a.ids == b.ids && a.names == b.names
        && a.insert_id == b.insert_id;
}

// ---- structure ------------------------------------------------------------------------------

program program::grouped_copy() const
{
    program copy(*this);
    // The copy keeps ids, names and the other fields; only the subprogram list is rebuilt.
    copy.items_.clear();
    for (const subprogram& s : *this) {
        if (s.type.value() == SUBPROGRAM_GROUP) {
            copy.items_.push_back(s);
            for (const block& b : s) {
                std::uint32_t hash;
                if (!first_arg_hash(b, hash))
                    continue;
                // Each member follows its group in the order of the group's blocks. A subprogram
                // named by two group blocks is pushed twice, and a hash that matches no caption
                // adds nothing.
                if (const subprogram* member = find_subprogram_by_hash(hash))
                    copy.items_.push_back(*member);
            }
        } else if (!group_member_block(name_hash(s.caption()))) {
            copy.items_.push_back(s);
        }
    }
    // Relinks the copied subprograms to the copy, so they do not point back at this program.
    copy.link_children();
    return copy;
}

subprogram* program::find_subprogram_by_hash(std::uint32_t hash)
{
    // Delegates to the const overload, so the search is written only once.
    return const_cast<subprogram*>(static_cast<const program*>(this)->find_subprogram_by_hash(hash));
}

const subprogram* program::find_subprogram_by_hash(std::uint32_t hash) const
{
    // A linear scan in list order: when two captions share a hash, the earlier subprogram wins.
    for (const subprogram& s : *this)
        if (name_hash(s.caption()) == hash)
            return &s;
    return nullptr;
}

program::block_place program::find_block_by_name(const std::string& name) const
{
    for (std::size_t i = 0; i < size(); ++i) {
        const subprogram& s = at(i);
        for (std::size_t j = 0; j < s.size(); ++j)
            if (s.at(j).title_at(j) == name)
                return block_place(static_cast<int>(i), static_cast<int>(j));
    }
    return block_place(-1, -1);
}

const block* program::group_member_block(std::uint32_t hash, const block* excluded) const
{
    for (const subprogram& s : *this) {
        if (s.type.value() != SUBPROGRAM_GROUP)
            continue;
        for (const block& b : s)
            if (&b != excluded && first_arg_is(b, hash))
                return &b;
    }
    return nullptr;
}

subprogram* program::group_of_hash(std::uint32_t hash)
{
    for (subprogram& s : *this) {
        if (s.type.value() != SUBPROGRAM_GROUP)
            continue;
        for (const block& b : s)
            if (first_arg_is(b, hash))
                return &s;
    }
    return nullptr;
}

void program::remove_from_groups(std::uint32_t hash)
{
    for (subprogram& s : *this) {
        if (s.type.value() != SUBPROGRAM_GROUP)
            continue;
        for (std::size_t j = 0; j < s.size(); ++j)
            if (first_arg_is(s.at(j), hash)) {
                // Only the first matching block of each group is removed. The break also stops the
                // index loop after removal shifts the later blocks, and the outer loop still
                // visits the remaining groups.
                s.remove(j);
                break;
            }
    }
}

std::size_t program::total_blocks() const
{
    // The generated blocks count toward the total even though they are not in the list.
    std::size_t n = generated_block_count();
    for (const subprogram& s : *this)
        n += s.size();
    return n;
}

std::size_t program::generated_block_count() const
{
    return ::generated_block_count(*this);
}

bool program::equals(const program& other, validator* store, const unit* owner) const
{
    bool ok = true;
    // Identifiers are compared only when there is no store. verify is the left operand, so it runs
    // even when the ids differ and all subprogram differences reach the store.
    if (!store)
        ok = prog_ids_equal(ids, other.ids);
    return items_type::verify(store, other, owner) && ok;
}

// ---- program identifiers --------------------------------------------------------------------

void program::set_prog_id(const cnumber& ref, const std::string& text)
{
    if (!identifiable(ref))
        return;
    for (auto it = ids.begin(); it != ids.end(); ++it) {
        if (it->ref != ref)
            continue;
        if (text.empty())
            ids.erase(it);
        else
            it->id = text;
        return;
    }
    // An empty text with no existing record changes nothing.
    if (!text.empty())
        ids.push_back(prog_id(ref, text));
}

prog_id program::get_prog_id(const cnumber& ref, bool only_valid) const
{
    for (const prog_id& r : ids)
        if (r.ref == ref)
            return only_valid && !prog_id_valid(r) ? prog_id() : r;
    return prog_id();
}

cnumber program::find_prog_id(bool only_valid, const std::string& text) const
{
    // Both sides are upper-cased, so "tank1" finds "TANK1".
    const std::string wanted = to_upper(text);
    for (const prog_id& r : ids) {
        // Records for whole groups or other unaccepted references are never returned.
        if (!identifiable(r.ref))
            continue;
        if (only_valid && !prog_id_valid(r))
            continue;
        if (to_upper(r.id) == wanted)
            return r.ref;
    }
    return cnumber();
}

std::vector<prog_id> program::prog_ids_with_text(const std::string& text) const
{
    const std::string wanted = to_upper(text);
    std::vector<prog_id> found;
    for (const prog_id& r : ids)
        if (prog_id_valid(r) && to_upper(r.id) == wanted)
            found.push_back(r);
    return found;
}

void program::swap_prog_ids(const cnumber& a, const cnumber& b)
{
    auto find = [this](const cnumber& ref) {
        return std::find_if(ids.begin(), ids.end(), [&](const prog_id& r) { return r.ref == ref; });
    };
    auto ra = find(a);
    auto rb = find(b);
    // When both references have records, only the texts are swapped and each record keeps its
    // reference.
    if (ra != ids.end() && rb != ids.end()) {
        std::swap(ra->id, rb->id);
    } else if (ra != ids.end()) {
        // The text is copied first, because erase invalidates ra. set_prog_id then adds or
        // replaces the record for b under its usual rules.
        const std::string text = ra->id;
        ids.erase(ra);
        set_prog_id(b, text);
    } else if (rb != ids.end()) {
        const std::string text = rb->id;
        ids.erase(rb);
        set_prog_id(a, text);
    }
}

bool program::prog_id_valid(const prog_id& record) const
{
    const zelta7* r = root();
    // Without a configuration root, no record is valid.
    if (!r)
        return false;
    const cnumber& ref = record.ref;
    // A regulator must both resolve and be enabled; a channel only needs to be enabled; a table
    // only needs to resolve; any other reference is invalid.
    if (ref.is_regulator())
        return ref.resolve(r) != nullptr && ref.is_enabled(r);
    if (ref.is_channel())
        return ref.is_enabled(r);
    if (ref.is_table())
        return ref.resolve(r) != nullptr;
    return false;
}

bool program::prog_ids_equal(const std::vector<prog_id>& a, const std::vector<prog_id>& b)
{
    return a == b;
}

int program::check_id_text(const std::string& text, char version_letter)
{
    static const std::regex starts_with_letter("[a-zA-Z].*");
    static const std::regex identifier("[a-zA-Z][a-zA-Z0-9_]*");
    // The checks run in order, so the first failure gives the code: "AI1" returns 1 although it is
    // a well-formed identifier, "1abc" returns 2, and "a-b" returns 3.
    if (text.empty())
        return 0;
    if (!has_no_service_prefix(text, version_letter))
        return 1;
    if (!std::regex_match(text, starts_with_letter))
        return 2;
    if (!std::regex_match(text, identifier))
        return 3;
    return 0;
}

bool program::has_no_service_prefix(const std::string& text, char version_letter)
{
    if (text.empty())
        return true;
    const std::string upper = to_upper(text);
    static const char* const prefixes[] = {"AI", "DI", "AO", "DO", "REG", "STG", "TBL", "TSK"};
    for (const char* p : prefixes)
        if (upper.compare(0, std::char_traits<char>::length(p), p) == 0)
            return false;
    for (const block_info& row : block_type_definition::values()) {
        // The IS_BIT key is reserved only from version letter 'L'; before that, a name that begins
        // with it passes.
        if (row.value == OP_IS_BIT && version_letter < 'L')
            continue;
        const std::string key = to_upper(row.key);
        // The size test keeps compare from matching a key longer than the text itself.
        if (key.size() <= upper.size() && upper.compare(0, key.size(), key) == 0)
            return false;
    }
    return true;
}

std::string program::join_ref_texts(const std::vector<cnumber>& refs)
{
    std::string text;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += refs[i].to_text();
    }
    return text;
}

// ---- public names ---------------------------------------------------------------------------

void program::register_name(const std::string& name, const std::string& caption, bool fake)
{
    // A record matches on the name ignoring case together with the caption's hash.
    const std::string upper = to_upper(name);
    const std::uint32_t cap = name_hash(caption);
    const auto it = std::find_if(names.begin(), names.end(), [&](const name_hash_record& r) {
        return to_upper(r.name) == upper && r.cap_hash == cap;
    });
    if (it != names.end())
        names.erase(it);
    names.push_back(name_hash_record(name, caption, fake));
}

void program::remove_subprogram_names(const std::string& caption)
{
    const std::uint32_t cap = name_hash(caption);
    // Records are matched by caption hash alone, so another caption with the same hash loses its
    // records too.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [cap](const name_hash_record& r) { return r.cap_hash == cap; }),
                names.end());
}

const name_hash_record* program::find_name_record(const std::string& name, const std::string& caption) const
{
    // An empty caption gives 0, which the loop below treats as matching records of any subprogram.
    const std::uint32_t cap = caption.empty() ? 0 : name_hash(caption);
    const std::string upper = to_upper(name);
    for (const name_hash_record& r : names)
        if (to_upper(r.name) == upper && (cap == 0 || r.cap_hash == cap))
            return &r;
    return nullptr;
}

std::string program::name_by_hash(std::uint32_t hash) const
{
    for (const name_hash_record& r : names)
        if (r.name_hash == hash)
            return r.name;
    return std::string();
}

bool program::name_hash_used(const std::string& name) const
{
    const std::uint32_t hash = name_hash(name);
    for (const name_hash_record& r : names)
        if (r.name_hash == hash)
            return true;
    return false;
}

std::string program::public_block_name(int a, int b) const
{
    // Indices are shown from 1: a = 0 and b = 2 give "pb1_3", and later tries give "pb1_3_k1",
    // "pb1_3_k2" and so on.
    const std::string base = (boost::format("pb%d_%d") % (a + 1) % (b + 1)).str();
    for (int k = 0; k <= 9999; ++k) {
        const std::string candidate = k == 0 ? base : (boost::format("%s_k%d") % base % k).str();
        const std::string upper = to_upper(candidate);
        for (const name_hash_record& r : names)
            if (to_upper(r.name) == upper)
                return candidate;
        if (!name_hash_used(candidate))
            return candidate;
    }
    // Reached only after 10000 candidates have each failed both tests.
    return std::string();
}

bool program::names_resolved(const subprogram& s) const
{
    for (const block& b : s)
        for (const block_arg& a : b.args)
            if (a.is_ref() && a.ref().is_subprogram() && name_by_hash(a.ref().index).empty())
                return false;
    return true;
}

// ---- files of old builds --------------------------------------------------------------------

std::uint32_t program::converted_hash(std::uint32_t old_value)
{
    // Reads the captions stored by load_fields, so this gives meaningful results only after they
    // have been set.
    for (const std::string& caption : subprogram_names())
        if ((name_crc16(caption) & 0xFFFFu) == old_value)
            return name_hash(caption);
    return old_value;
}

std::uint32_t program::rehash_break_point(std::uint32_t snum, std::uint32_t old_hash) const
{
    std::uint32_t hash = old_hash;
    // A subprogram number outside the list leaves the hash unchanged.
    if (snum >= size())
        return hash;
    const subprogram& s = at(snum);
    // The loop does not break, so when several titles match, the last one's hash wins.
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::string title = to_upper(s.at(i).title_at(i));
        if (name_crc16(title) == old_hash)
            hash = name_hash(title);
    }
    return hash;
}

void program::convert_old_file()
{
    for (subprogram& s : *this) {
        const bool group = s.type.value() == SUBPROGRAM_GROUP;
        for (block& b : s) {
            // A group's call is converted once, even when it is a CALL block as well.
            if (group || b.algorithm.value() == OP_CALL || b.algorithm.value() == OP_DYN_CALL)
                convert_first_arg(b);
        }
    }
    // Break points of subprogram numbers past the list are left unchanged.
    if (zelta7* r = root())
        for (const auto& point : root_break_point_hashes(*r))
            if (point.first < size())
                *point.second = rehash_break_point(point.first, *point.second);
}

// ---- project file ---------------------------------------------------------------------------

void program::do_save(s11n::storage& node) const
{
    // Rebuilds generated_ (which is mutable) from the current configuration, although it is not
    // written into the node.
    if (const zelta7* r = root())
        generate_blocks(*r, generated_);
    for (const subprogram& s : *this)
        s.save(node.add_child("subprogram"));
    for (const prog_id& r : ids) {
        s11n::storage& child = node.add_child("prog_ids");
        child.put("cnum", r.ref.to_text(), true);
        child.put("id", r.id, true);
    }
    for (const name_hash_record& r : names) {
        s11n::storage& child = node.add_child("public");
        child.put("name", r.name, true);
        child.put("fake", r.fake);
        child.put("cap_hash", r.cap_hash);
        child.put("name_hash", r.name_hash);
    }
    node.put("insert_id", insert_id);
}

void program::do_load(const s11n::storage& node)
{
    // Loading into a separate program leaves this one untouched when a field throws.
    program loaded;
    // The subprograms' loads reach the configuration through the parent.
    loaded.set_parent(parent());
    // Seeding insert_id from the current value keeps it when the file has no insert_id entry.
    loaded.insert_id = insert_id;
    const std::vector<std::string> old_names = subprogram_names();
    try {
        loaded.load_fields(node);
    } catch (...) {
        // Restores the shared caption list that load_fields replaced before rethrowing.
        subprogram_names() = old_names;
        throw;
    }
    items_ = std::move(loaded.items_);
    // The moved subprograms still refer to loaded and must be relinked to this program.
    link_children();
    ids = std::move(loaded.ids);
    names = std::move(loaded.names);
    insert_id = loaded.insert_id;
}

void program::load_fields(const s11n::storage& node)
{
    std::size_t ids_left = max_prog_ids;
    for (const s11n::storage& child : node) {
        // Records past max_prog_ids are skipped without an error.
        if (child.name() != "prog_ids" || ids_left == 0)
            continue;
        prog_id record;
        std::string cnum;
        // A record without cnum keeps the default reference.
        if (child.get("cnum", cnum))
            record.ref = cnumber::parse(cnum);
        child.get("id", record.id);
        ids.push_back(record);
        --ids_left;
    }

    for (const s11n::storage& child : node) {
        if (child.name() != "public")
            continue;
        name_hash_record record;
        child.get("name", record.name);
        child.get("fake", record.fake);
        child.get("cap_hash", record.cap_hash);
        child.get("name_hash", record.name_hash);
        if (record.name_hash == name_hash_record::unset)
            record.name_hash = name_hash(record.name);
        names.push_back(record);
    }

    std::vector<std::string> captions;
    for (const s11n::storage& child : node) {
        if (child.name() != "subprogram")
            continue;
        std::string caption;
        child.get("caption", caption);
        captions.push_back(caption);
    }
    // Swapped in before the conversion below and before the subprograms load, because
    // converted_hash looks its keys up in this list.
    subprogram_names().swap(captions);

    // In old files, name hashes are recomputed from the names and caption CRCs are translated into
    // caption name hashes.
    const bool old_file = loaded_file_version < first_name_hash_build;
    if (old_file)
        for (name_hash_record& r : names) {
            r.name_hash = name_hash(r.name);
            r.cap_hash = converted_hash(r.cap_hash);
        }

    for (const s11n::storage& child : node) {
        if (child.name() != "subprogram")
            continue;
        push_back(subprogram());
        // The subprogram is appended first and then loaded in place at the end of the list.
        at(size() - 1).load(child);
    }

    node.get("insert_id", insert_id);

    if (old_file)
        convert_old_file();
}

