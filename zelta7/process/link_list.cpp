/*
 * Describes each network link (IPv4 address, protocol and device address) and keeps a fixed list
 * of 32 of them. lnk::pack and lnk::unpack convert one link to its 8-byte record. link_list::pack
 * and link_list::unpack lay the 32 records end to end in one area, which do_write and do_read move
 * to or from the device at an address chosen by the processor type. do_verify compares the
 * project's links against those of the configuration read from the device, field by field.
 */
#include "zelta7/process/link_list.h"

#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/ip_address_check.h"
#include "zelta7/devices/memory_map.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <algorithm>

namespace {

std::string numbered(const std::string& word, int i)
{
    // A negative index gives the bare word; otherwise the number is shown from 1, so index 0 gives
    // "Link 1".
    if (i < 0)
        return word;
    return word + (boost::format(" %d") % (i + 1)).str();
}

} // namespace

// ---- lnk ------------------------------------------------------------------------------------

std::string lnk::format_id(std::uint32_t index)
{
    // The number is 1-based: index 0 gives "LNK1".
    return (boost::format("LNK%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string lnk::display_name() const
{
    return numbered(tr_utf8("links", "Link"), index());
}

std::string lnk::id_text() const
{
    return format_id(static_cast<std::uint32_t>(index()));
}

unit* lnk::clone() const
{
    // Only the three link fields are copied into the fresh link.
    lnk* copy = new lnk;
    copy->addr = addr;
    copy->ptype = ptype;
    copy->net_num = net_num;
    return copy;
}

bool lnk::compare(validator* store, const lnk& other) const
{
    const validator::scope s(store, this);
    // Each check runs before "&& ok" is applied, so a first mismatch does not skip the others and
    // every difference reaches the validator.
    bool ok = s.check(addr == other.addr, tr_utf8("link", "Addr"));
    ok = s.check(ptype.value() == other.ptype.value(), tr_utf8("link", "Ptype")) && ok;
    ok = s.check(net_num == other.net_num, tr_utf8("link", "Net num")) && ok;
    return ok;
}

lnk::record lnk::pack() const
{
    record r {};
    const auto octets = addr.to_bytes();
    std::copy(octets.begin(), octets.end(), r.begin());
    // Only the low byte of net_num fits in the record; do_validate flags values above 255.
    r[4] = static_cast<std::uint8_t>(net_num);
    // Any protocol other than Modbus is stored as 0, which unpack reads back as zelbus.
    r[5] = ptype.value() == protocol_type_definition::modbus ? 1 : 0;
    return r;
}

void lnk::unpack(const record& r)
{
    // Bytes 6 and 7 of the record are not read.
    addr = boost::asio::ip::address_v4(boost::asio::ip::address_v4::bytes_type {r[0], r[1], r[2], r[3]});
    net_num = r[4];
    // Only bit 0 of byte 5 decides the protocol; the other bits are ignored.
    ptype = (r[5] & 1) ? protocol_type_definition::modbus : protocol_type_definition::zelbus;
}

void lnk::do_save(s11n::storage& node) const
{
    node.put("addr", ip_text(addr));
    node.put("ptype", ptype);
    node.put("net_num", net_num);
}

void lnk::do_load(const s11n::storage& node)
{
    std::string text;
    // Each field starts from its current value, so a missing key keeps that value. The three
    // results are assigned only after every read, so a throw from make_address_v4 or a get leaves
    // the link unchanged.
    boost::asio::ip::address_v4 a = addr;
    if (node.get("addr", text))
        a = boost::asio::ip::make_address_v4(text);
    tagged_enum<protocol_type_definition> t = ptype;
    node.get("ptype", t);
    std::uint32_t n = net_num;
    node.get("net_num", n);
    addr = a;
    ptype = t;
    net_num = n;
}

// A single link moves no device memory; the list writes and reads all records at once.
void lnk::do_write(protocol&) {}
void lnk::do_read(protocol&) {}
void lnk::do_verify(validator&, protocol&) {}

void lnk::do_validate(validator& store)
{
    store.add(net_num <= 255, tr_utf8("validator", "Net num out of bounds"), this);
    store.add(ptype.value() == protocol_type_definition::zelbus
                  || ptype.value() == protocol_type_definition::modbus,
              tr_utf8("validator", "Ptype must be ZELBUS or MODBUS"), this);
}

// ---- link_list ------------------------------------------------------------------------------

link_list::link_list()
{
    // The list starts with 32 default links, one for each record of the area.
    items_.resize(capacity);
    link_children();
}

link_list::link_list(const link_list& other) : unit_list(other)
{
    link_children();
}

link_list& link_list::operator=(const link_list& other)
{
    if (this != &other) {
        unit_list::operator=(other);
        link_children();
    }
    return *this;
}

link_list::~link_list() = default;

std::string link_list::display_name() const
{
    return tr_utf8("links", "Links");
}

std::string link_list::id_text() const
{
    return display_name();
}

unit* link_list::clone() const
{
    return new link_list(*this);
}

std::array<std::uint8_t, link_list::area_size> link_list::pack() const
{
    std::array<std::uint8_t, area_size> area {};
    // Records past the list's size stay zero, and i < capacity keeps the copy inside the 256-byte
    // area.
    for (std::size_t i = 0; i < size() && i < capacity; ++i) {
        const lnk::record r = items_[i].pack();
        std::copy(r.begin(), r.end(), area.begin() + i * lnk::record_size);
    }
    return area;
}

void link_list::unpack(const std::array<std::uint8_t, area_size>& area)
{
    if (size() < capacity)
        resize(capacity);
    // Only the first 32 links are set; any links past them are left as they were.
    for (std::size_t i = 0; i < capacity; ++i) {
        lnk::record r;
        // Record i starts at byte i * 8, for example record 3 at byte 24.
        std::copy_n(area.begin() + i * lnk::record_size, lnk::record_size, r.begin());
        items_[i].unpack(r);
    }
}

std::uint32_t link_list::area_address(std::uint32_t processor_type)
{
    return image_area_base(image_area::links, processor_type);
}

void link_list::do_save(s11n::storage& node) const
{
    for (const lnk& l : items_)
        l.save(node.add_child("link"));
}

void link_list::do_load(const s11n::storage& node)
{
    // Into a copy: a link that fails leaves the list as it was.
    link_list loaded(*this);
    if (loaded.size() < capacity)
        loaded.resize(capacity);
    std::size_t k = 0;
    for (const s11n::storage& child : node) {
        if (k >= capacity)
            break;
        // Children with another name are skipped without taking a slot, so k counts only "link"
        // children.
        if (child.name() != "link")
            continue;
        loaded.items_[k].load(child);
        ++k;
    }
    // The loaded copy replaces the items only after every child has loaded.
    items_ = std::move(loaded.items_);
    link_children();
}

void link_list::do_write(protocol& p)
{
    const auto area = pack();
    // The whole 256-byte area goes out in one write.
    p.write_memory(area_address(config_processor_type(p.root)), area.data(), area_size);
}

void link_list::do_read(protocol& p)
{
    std::array<std::uint8_t, area_size> area {};
    // The area is zero-filled before the device read fills it.
    p.read_memory(area_address(config_processor_type(p.root)), area.data(), area_size);
    unpack(area);
}

void link_list::do_verify(validator& report, protocol&)
{
    const zelta7* device = zelta7::device_copy();
    if (!device)
        return;
    const link_list& other = device->links;
    const validator::scope s(&report, this);
    // The device always holds 32 records; a list of fewer links leaves the rest empty.
    const lnk empty = [] {
        lnk l;
        l.net_num = 0;
        return l;
    }();
    // A device list shorter than this list fails the count check outright. Otherwise every device
    // link past this list's size must equal the empty link; two lists of 32 have no such links and
    // pass.
    bool rest_empty = other.size() >= size();
    for (std::size_t i = size(); i < other.size(); ++i)
        rest_empty = rest_empty && other.items_[i] == empty;
    s.check(rest_empty, tr_utf8("item_list", "Items count"));
    // Only positions present in both lists are compared field by field.
    const std::size_t n = std::min(size(), other.size());
    for (std::size_t i = 0; i < n; ++i)
        items_[i].compare(&report, other.items_[i]);
}

void link_list::do_validate(validator& store)
{
    for (lnk& l : items_)
        l.validate(store);
}
