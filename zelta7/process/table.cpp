/*
 * Implements value tables and their list: naming, comparison, file save and load, and the tables
 * area exchanged with the processor. table_list::do_write builds one byte area from the user
 * tables and then the limit tables, which write_limit_cells fills from the channels. It stores the
 * area's size in the program header and writes the area at the header's tables address.
 * table_list::do_read reads that area back, splits off the trailing limit tables and keeps texts
 * and load flags from the tables already at those positions. Every replacement of items_ is
 * followed by link_children, which fills default captions.
 */
#include "zelta7/process/table.h"

#include "comm/datfile.h"
#include "comm/protocol.h"
#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/string_case.h"
#include "common/validator.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/image/program_header.h"
#include "zelta7/process/area_buffer.h"
#include "zelta7/process/limit_cells.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <algorithm>
#include <utility>

// ---- table ----------------------------------------------------------------------------------

table::table()
{
    // A new table has one value in use; set_count never lets the count drop below one either.
    items_.count = 1;
}

// item_array(other) brings over both the values and the count in use.
table::table(const table& other)
    : leaf_unit(other),
      item_array(other),
      caption(other.caption),
      descr(other.descr),
      is_load(other.is_load)
{
}

table& table::operator=(const table& other)
{
    if (this != &other) {
        leaf_unit::operator=(other);
        items_ = other.items_;
        caption = other.caption;
        descr = other.descr;
        is_load = other.is_load;
    }
    return *this;
}

// The bases receive other as an lvalue, so the unit state, values and count are copied; only the
// two strings are moved.
table::table(table&& other) noexcept
    : leaf_unit(other),
      item_array(other),
      caption(std::move(other.caption)),
      descr(std::move(other.descr)),
      is_load(other.is_load)
{
}

// As in the move constructor, the bases and items_ are copied from other and only the strings are
// moved.
table& table::operator=(table&& other) noexcept
{
    if (this != &other) {
        leaf_unit::operator=(other);
        items_ = other.items_;
        caption = std::move(other.caption);
        descr = std::move(other.descr);
        is_load = other.is_load;
    }
    return *this;
}

table::~table() = default;

std::string table::format_id(std::uint32_t index)
{
    // The unsigned sum is printed as a signed number: index 4 gives "TBL5", and index 0xFFFFFFFF
    // wraps to 0 and gives "TBL0".
    return (boost::format("TBL%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string table::id_pattern(bool with_suffix)
{
    // Group 1 is the prefix in any case and group 2 the digits, so "tbl12" matches; with the
    // suffix group "TBL12_x" also matches.
    std::string re = "([Tt][Bb][Ll])(\\d+)";
    if (with_suffix)
        re += "(_.+)?";
    return re;
}

std::string table::default_caption(std::uint32_t index)
{
    return tr_utf8("tables", "Table")
        + (boost::format(" %d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string table::caption_or_default() const
{
    if (!caption.empty())
        return caption;
    // This builds the same text as default_caption(index()); outside a list index() is -1, which
    // wraps to "Table 0".
    return tr_utf8("tables", "Table")
        + (boost::format(" %d") % static_cast<std::int32_t>(static_cast<std::uint32_t>(index()) + 1u)).str();
}

std::string table::display_name() const
{
    const int i = index();
    // A table outside a list has no number, so only the bare word is shown.
    if (i < 0)
        return tr_utf8("tables", "Table");
    const std::uint32_t n = static_cast<std::uint32_t>(i);
    if (const zelta7* r = root()) {
        const prog_id record = r->prog.get_prog_id(cnumber(cnumber::table_code, n), false);
        // With a valid program identifier record for this table number the name reads, for
        // example, "Table 3(id) - caption"; otherwise it reads "Table 3 - caption".
        if (record.ref.is_valid())
            return (boost::format("%s(%s) - %s") % default_caption(n) % record.id
                    % caption_or_default())
                .str();
    }
    return (boost::format("%s - %s") % default_caption(n) % caption_or_default()).str();
}

std::string table::id_text() const
{
    return format_id(static_cast<std::uint32_t>(index()));
}

unit* table::clone() const
{
    return new table(*this);
}

void table::set_count(std::uint32_t n) noexcept
{
    // 0 becomes 1 and 300 becomes 256; no cell values change.
    items_.count = std::clamp<std::uint32_t>(n, 1, max_values);
}

void table::fill_empty()
{
    // All 256 cells come into use, each holding the empty-cell marker.
    items_.count = max_values;
    for (table_value& v : items_.elems)
        v = limit_cell::empty();
}

void table::set_descr(const std::string& text)
{
    descr = to_panel_text(text);
}

bool table::compare(validator* store, const table& other) const
{
    const validator::scope s(store, this);
    // Each check is evaluated before "&& ok", so every failure is still recorded after an earlier
    // one.
    bool ok = s.check(count() == other.count(), tr_utf8("table", "Counts"));
    if (!store) {
        ok = descr == other.descr && ok;
        ok = panel_text_equal(caption, other.caption) && ok;
        ok = is_load == other.is_load && ok;
    } else if (store->debug_mode) {
        // In debug mode only the count check counts, and no value messages are added.
        return ok;
    }
    // Only the common prefix is compared. With counts 3 and 5, values 1 to 3 are checked and the
    // count mismatch is the only other failure.
    const std::uint32_t n = std::min(count(), other.count());
    for (std::uint32_t i = 0; i < n; ++i)
        ok = s.check(float_equal(items_.elems[i], other.items_.elems[i]),
                     tr_format("table", "Value %d", i + 1))
            && ok;
    return ok;
}

void table::do_save(s11n::storage& node) const
{
    node.put("is_load", is_load);
    node.put("caption", caption, true);
    node.put("descr", descr, true);
    // Iterating the table visits the values in use, giving one repeated "value" key for each.
    for (const table_value& v : *this)
        node.put("value", v);
}

void table::do_load(const s11n::storage& node)
{
    node.get("is_load", is_load);
    node.get("caption", caption);
    node.get("descr", descr);
    table_value read[max_values];
    // get_n returns the end of what it filled, so n is the number of values found, at most 256.
    const table_value* end = node.get_n("value", read, max_values);
    const auto n = static_cast<std::uint32_t>(end - read);
    for (std::uint32_t i = 0; i < max_values; ++i)
        items_.elems[i] = i < n ? read[i] : table_value(0.0f);
    // With no "value" keys the table gets count 1, and its single value is 0.
    items_.count = std::max<std::uint32_t>(n, 1);
}

void table::do_write(protocol&) {}
void table::do_read(protocol&) {}
void table::do_verify(validator&, protocol&) {}
void table::do_validate(validator&) {}

// ---- limits of the tables area --------------------------------------------------------------

std::uint32_t limit_table_count(char version_letter) noexcept
{
    // Below 'C' there are 27 limit tables, so 228 user tables remain; from 'C' on there are 40,
    // leaving 215.
    return version_letter < 'C' ? 27 : 40;
}

std::uint32_t max_user_tables(char version_letter) noexcept
{
    return 255 - limit_table_count(version_letter);
}

// ---- table_list -----------------------------------------------------------------------------

table_list::table_list()
{
    // Runs link_child for each table, so empty captions become "Table N".
    link_children();
}

// The copied tables are run through link_child again, which also fills their default captions.
table_list::table_list(const table_list& other) : unit_list(other), limit_tables(other.limit_tables)
{
    link_children();
}

table_list& table_list::operator=(const table_list& other)
{
    if (this != &other) {
        unit_list::operator=(other);
        limit_tables = other.limit_tables;
        link_children();
    }
    return *this;
}

table_list::~table_list() = default;

std::string table_list::display_name() const
{
    return tr_utf8("tables", "Tables");
}

void table_list::link_child(std::size_t i)
{
    unit::link_child(i);
    table& t = items_[i];
    // This writes the default into the caption itself, so a later save stores "Table N" rather
    // than an empty caption.
    t.caption = t.caption_or_default();
}

unit* table_list::clone() const
{
    return new table_list(*this);
}

table* table_list::find(const std::string& text)
{
    // Both sides are upper-cased and the first match is returned, so "tbl3" finds the third table.
    const std::string wanted = to_upper(text);
    for (table& t : items_)
        if (to_upper(t.id_text()) == wanted)
            return &t;
    return nullptr;
}

const table* table_list::find(const std::string& text) const
{
    // The non-const find modifies nothing, so the cast only reuses it.
    return const_cast<table_list*>(this)->find(text);
}

std::uint32_t table_list::image_size() const
{
    // Limit tables are not counted. Counts 1 and 3 give 1 + (2 + 4) + (2 + 12) = 21 bytes.
    return tables_image_size(begin(), end());
}

void table_list::make_limit_tables(std::vector<table>& tables, char version_letter)
{
    // Any earlier contents of tables are replaced.
    tables.assign(limit_table_count(version_letter), table());
    for (table& t : tables)
        t.fill_empty();
}

void table_list::do_save(s11n::storage& node) const
{
    for (const table& t : items_)
        t.save(node.add_child("table"));
}

void table_list::do_load(const s11n::storage& node)
{
    // Tables are collected in a separate list, and items_ is replaced only after the loop has
    // finished.
    table_list loaded;
    for (const s11n::storage& child : node) {
        // The limit is checked before the name, so reading stops once 255 tables have been taken.
        if (loaded.size() >= capacity)
            break;
        if (child.name() != "table")
            continue;
        table t;
        t.load(child);
        loaded.push_back(t);
    }
    items_ = std::move(loaded.items_);
    link_children();
}

namespace {

void append_record(area_writer& out, const table& t)
{
    // count - 1 fits a byte because counts are 1..256: one value is stored as 0 and 256 values as
    // 255.
    out.u8(t.count() - 1);
    out.u8(0);
    for (std::uint32_t i = 0; i < t.count(); ++i)
        out.real(t.value(i));
}

} // namespace

void table_list::do_write(protocol& p)
{
    const zelta7* config = p.root;
    const char letter = static_cast<char>(config_processor_modpo(config));
    // Without a configuration the write is treated as a cold restart, with no channels and no
    // device tables.
    const bool cold = config ? config->cold_restart() : true;
    const bool to_file = dynamic_cast<comm::datfile*>(&p) != nullptr;
    const table_list* device = config ? &config->prog.device_tables : nullptr;

    // Thrown before any limit cell or memory write.
    if (size() > max_user_tables(letter))
        THROW_LOGGED(write_error(*this, tr_utf8("table_list", "Tables count exceeded max tables")));

    std::vector<table> limits;
    make_limit_tables(limits, letter);
    // Stands in for the channels when there is no configuration, so write_limit_cells always gets
    // a reference.
    static const channels no_channels;
    write_limit_cells(cold, config ? config->chans : no_channels, limits, letter,
                      device ? &device->limit_tables : nullptr, to_file);

    area_writer out;
    // The user limit keeps this byte within 255; for letter 'C', 215 user tables plus 40 limit
    // tables gives 255.
    out.u8(static_cast<std::uint32_t>(size()) + limit_table_count(letter));
    for (std::size_t i = 0; i < size(); ++i) {
        const table& own = items_[i];
        // On a soft restart to the device, a table not marked is_load sends the device's own
        // values when the device has a table at the same position with the same count. A count
        // mismatch, a file target or a cold restart sends the project's values.
        const bool keep_device = !cold && !own.is_load && !to_file && device && i < device->size()
            && device->at(i).count() == own.count();
        append_record(out, keep_device ? device->at(i) : own);
    }
    for (const table& t : limits)
        append_record(out, t);

    program_header& header = *writing_header(p);
    // The size is recorded in the header before the area is sent to the header's tables address.
    header.set_tables_size(out.size());
    p.write_memory(header.tables_address(), out.bytes.data(), out.size());
}

void table_list::do_read(protocol& p)
{
    program_header header;
    header.read(p);
    std::vector<std::uint8_t> area(header.tables_size());
    // An empty area returns before anything is changed, so the list and the limit tables stay as
    // they are.
    if (area.empty())
        return;
    p.read_memory(header.tables_address(), area.data(), static_cast<std::uint32_t>(area.size()));

    // Any malformed or short data calls this handler, which throws. Because the records go into a
    // local deque, items_ is still untouched at that point.
    area_reader in(area, [this] {
        THROW_LOGGED(read_error(*this, tr_utf8("tables", "Invalid tables format")));
    });
    std::deque<table> read;
    const std::uint32_t n = in.u8();
    for (std::uint32_t r = 0; r < n; ++r) {
        table t;
        // The stored byte is count - 1, so 0 gives one value and 255 gives 256.
        t.set_count(in.u8() + 1u);
        // Skips the zero byte that follows the count.
        in.u8();
        for (std::uint32_t i = 0; i < t.count(); ++i)
            t.set_value(i, in.real());
        read.push_back(std::move(t));
    }

    // The device keeps no texts and no load flags: they stay with the positions.
    for (std::size_t i = 0; i < read.size() && i < items_.size(); ++i) {
        read[i].is_load = items_[i].is_load;
        read[i].set_descr(items_[i].descr);
        read[i].caption = items_[i].caption_or_default();
    }

    const char letter = static_cast<char>(config_processor_modpo(p.root));
    const std::size_t limit_count = limit_table_count(letter);
    // The last limit_count records are the limit tables. With letter 'C' and 45 records, 5 user
    // tables remain. With fewer records than that, all of them become user tables and limit_tables
    // keeps its old contents.
    if (read.size() >= limit_count) {
        limit_tables.assign(read.end() - static_cast<std::ptrdiff_t>(limit_count), read.end());
        read.resize(read.size() - limit_count);
        if (zelta7* r = root())
            read_limit_cells(r->chans, limit_tables, letter);
    }
    items_ = std::move(read);
    link_children();
}

void table_list::do_verify(validator& report, protocol&)
{
    // Without a device copy there is nothing to compare, and no messages are added.
    if (const zelta7* device = zelta7::device_copy())
        items_type::verify(&report, device->tables, this);
}

void table_list::do_validate(validator& store)
{
    const char letter = static_cast<char>(config_processor_modpo(store.root));
    // Reported as an error against the whole list; -1 names no single field.
    store.add(size() <= max_user_tables(letter),
              tr_utf8("table_list", "Tables count exceeded max tables"), this, -1, validator::error);
}
