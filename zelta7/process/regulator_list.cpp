/*
 * Keeps the configuration's regulators as a list and moves them between project files and the
 * processor's image. do_load builds the new list in a temporary and swaps it in. read_records does
 * the same after unpacking the device records in slot order, so a failure part way leaves the old
 * items in place. do_write reads the device's own records first, packs each project regulator
 * against the device record of the same slot, then writes the record area and finally the count.
 * Every path that replaces items_ (construction, assignment, load, read) ends with link_children.
 */
#include "zelta7/process/regulator_list.h"

#include "comm/datfile.h"
#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/string_case.h"
#include "common/validator.h"
#include "zelta7/devices/memory_map.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/process/regulator_record.h"
#include "zelta7/zelta7.h"

#include <set>
#include <utility>
#include <vector>

regulator_list::regulator_list()
{
    link_children();
}

regulator_list::regulator_list(const regulator_list& other) : unit_list(other)
{
    link_children();
}

regulator_list& regulator_list::operator=(const regulator_list& other)
{
    if (this != &other) {
        unit_list::operator=(other);
        // Links the items only after the base assignment has replaced them.
        link_children();
    }
    return *this;
}

regulator_list::~regulator_list() = default;

std::string regulator_list::display_name() const
{
    return tr_utf8("regulators", "Regulators");
}

void regulator_list::link_child(std::size_t i)
{
    unit::link_child(i);
    regulator& r = items_[i];
    // Stores caption_or_default back as the caption, so an unnamed regulator carries its default
    // caption once it is linked.
    r.set_caption(r.caption_or_default());
}

unit* regulator_list::clone() const
{
    return new regulator_list(*this);
}

regulator* regulator_list::find(const cnumber& ref)
{
    // The index is checked against the current size, so a reference of group REG past the last
    // regulator yields null.
    if (ref.group != cnumber::regulator_code || ref.index >= size())
        return nullptr;
    return &items_[ref.index];
}

const regulator* regulator_list::find(const cnumber& ref) const
{
    // Delegates to the non-const overload; the lookup itself changes nothing.
    return const_cast<regulator_list*>(this)->find(ref);
}

regulator* regulator_list::find(const std::string& text)
{
    // Both sides are upper-cased, so an identifier typed in lower case still matches. The first
    // regulator with that identifier is returned.
    const std::string wanted = to_upper(text);
    for (regulator& r : items_)
        if (to_upper(r.id_text()) == wanted)
            return &r;
    return nullptr;
}

const regulator* regulator_list::find(const std::string& text) const
{
    return const_cast<regulator_list*>(this)->find(text);
}

void regulator_list::do_save(s11n::storage& node) const
{
    for (const regulator& r : items_)
        r.save(node.add_child("regulator"));
}

void regulator_list::do_load(const s11n::storage& node)
{
    // Filled separately so that items_ is replaced only after every child has loaded; a throwing
    // child leaves this list as it was.
    regulator_list loaded;
    for (const s11n::storage& child : node) {
        // Children past the hundredth are ignored. Elements with other names are skipped and do
        // not count toward the limit.
        if (loaded.size() >= capacity)
            break;
        if (child.name() != "regulator")
            continue;
        regulator r;
        r.load(child);
        loaded.push_back(r);
    }
    items_ = std::move(loaded.items_);
    link_children();
}

void regulator_list::do_write(protocol& p)
{
    const std::uint32_t type = config_processor_type(p.root);
    const std::uint32_t step = regulator_record::record_size(type);
    // A processor type with no record size has no regulator area. The error is thrown before
    // anything is read or written.
    if (step == 0)
        THROW_LOGGED(write_error(*this, tr_format("regulators", "No regulators in processor %d", type)));
    if (size() > regulator_record::slots)
        THROW_LOGGED(write_error(*this, tr_utf8("regulators", "Too many regulators")));

    regulator_list device;
    // Read before anything is written, since pack takes the hot-load task and coefficients from
    // the device record of the same slot.
    device.read_device_copy(p);

    regulator_record::write_context context;
    // Without a root the write counts as a cold restart, so no device values are kept. Writing to
    // a data file likewise keeps only project values.
    context.cold_restart = p.root ? p.root->cold_restart() : true;
    context.to_data_file = dynamic_cast<comm::datfile*>(&p) != nullptr;
    context.chans = p.root ? &p.root->chans : nullptr;

    // All 100 slots are written zero-filled, so slots past the list are cleared. On an 801
    // (128-byte records) that is 12800 bytes.
    std::vector<std::uint8_t> area(regulator_record::slots * step, 0);
    const regulator absent;
    // A slot the device did not hold gets a default regulator as its device record.
    for (std::size_t i = 0; i < size(); ++i)
        regulator_record::pack(items_[i], i < device.size() ? device.items_[i] : absent, context,
                               area.data() + i * step);

    const std::uint32_t base = image_area_base(image_area::regulator_header, type);
    p.write_memory(image_area_base(image_area::regulators, type), area.data(),
                   static_cast<std::uint32_t>(area.size()));
    // The count is written after the records, as four little-endian bytes at the header base: 3
    // regulators give 03 00 00 00.
    std::uint8_t count[4];
    for (int i = 0; i < 4; ++i)
        count[i] = static_cast<std::uint8_t>(size() >> (8 * i));
    p.write_memory(base, count, 4);
}

void regulator_list::do_read(protocol& p)
{
    // The device copy of a verification is compared with the project; one that fills a
    // project shows the coefficients as the editor does.
    const zelta7* copy = zelta7::device_copy();
    // for_project is false only when this list belongs to the device copy, which then gets rounded
    // rather than trimmed coefficients.
    read_records(p, !(copy && root() == copy));
}

void regulator_list::read_device_copy(protocol& p)
{
    read_records(p, false);
}

void regulator_list::read_records(protocol& p, bool for_project)
{
    const std::uint32_t type = config_processor_type(p.root);
    // The processor letter decides whether the ramp fields are read from each record.
    const char letter = static_cast<char>(config_processor_modpo(p.root));
    std::uint8_t count_bytes[4] = {};
    p.read_memory(image_area_base(image_area::regulator_header, type), count_bytes, 4);
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i)
        count |= std::uint32_t(count_bytes[i]) << (8 * i);
    // A count above 100 is taken as an empty area rather than read.
    if (count > capacity)
        count = 0;

    // Unpacking into a copy keeps the current items if a read fails. Records are unpacked in slot
    // order, so a cascade slave finds its master already filled.
    regulator_list read(*this);
    read.resize(count);
    const std::uint32_t step = regulator_record::record_size(type);
    // Nothing more is read when the count is 0 or the processor type has no record size.
    if (count != 0 && step != 0) {
        std::vector<std::uint8_t> area(count * step);
        p.read_memory(image_area_base(image_area::regulators, type), area.data(),
                      static_cast<std::uint32_t>(area.size()));
        for (std::uint32_t i = 0; i < count; ++i)
            regulator_record::unpack(area.data() + i * step, read.items_[i], type, letter,
                                     for_project ? regulator_record::reals::trimmed
                                                 : regulator_record::reals::rounded);
    }
    items_ = std::move(read.items_);
    link_children();
}

void regulator_list::do_verify(validator& report, protocol&)
{
    // Verification runs only against a loaded device copy; with none, nothing is reported.
    if (const zelta7* device = zelta7::device_copy())
        items_type::verify(&report, device->regs, this);
}

void regulator_list::do_validate(validator& store)
{
    std::set<std::int32_t> used;
    for (regulator& r : items_) {
        // Only enabled regulators that are not cascade slaves claim an output. The second and each
        // later one on the same flat index is reported; the first is not.
        if (!r.is_cascade_slave() && r.enabled && r.output.is_valid()
            && !used.insert(r.output.flat_index()).second)
            store.add(false, tr_format("validator", "Output %s already used", r.output.to_text()), &r);
        r.validate(store);
    }
}
