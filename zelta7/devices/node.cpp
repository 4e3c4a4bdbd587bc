/*
 * Implements a network node's comparison, project-file storage, validation and device record. Both
 * record formats start with the table built by pack_table: four address bytes, then one byte per
 * own group holding the external group plus one, where zero means no line. The 168-byte form adds
 * a LAN byte after it. do_load and unpack_table admit only whole-group lines. do_validate checks
 * the address against the mask of the LAN through which the node is reached, then checks each line
 * for missing, wrong, mismatched and repeated groups, and finally checks for groups the modules
 * already bind.
 */
#include "zelta7/devices/node.h"

#include "common/s11n.h"
#include "common/text_encoding.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/ip_address_check.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/modules.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

namespace {

// A line's references name a channel group when they are whole groups: the configuration
// holds every group of every kind, so a whole-group reference always finds its group, and
// the group's channel kind is that of its code.
bool names_group(const cnumber& ref) noexcept
{
    return ref.is_group();
}

// The mask under which the node's address is judged: the processor's interface on the LAN
// through which the node is reached. Without a configuration, the mask of a new processor.
boost::asio::ip::address_v4 node_netmask(const zelta7* root, const node& n)
{
    if (root == nullptr)
        return boost::asio::ip::address_v4(0xFFFFFF00u);
    const processor& cpu = root->cpu;
    // Only an 801 processor has a second LAN. For any other type the first LAN's mask applies,
    // even when lan says lan2.
    if (cpu.type_code() == device_code::processor_801 && n.lan.value() == ether_lan_type_definition::lan2)
        return cpu.lan2_net_master.netmask;
    return cpu.net_master.netmask;
}

void pack_table(const node& n, std::uint8_t* record)
{
    // The table is zeroed first, so a group without a line reads back as having no line.
    std::memset(record, 0, node::header_record_size);
    const auto bytes = n.address.to_bytes();
    std::copy(bytes.begin(), bytes.end(), record);
    // The own group selects the byte, and the ext group plus one becomes its value, so ext group 0
    // is stored as 1. When two lines share an own group, the later line's byte is the one that
    // stays.
    for (const node_item& item : n)
        if (item.is_transferable())
            record[4 + item.own.group] = static_cast<std::uint8_t>(item.ext.group + 1);
}

void unpack_table(node& n, const std::uint8_t* record)
{
    boost::asio::ip::address_v4::bytes_type bytes;
    std::copy(record, record + 4, bytes.begin());
    n.address = boost::asio::ip::address_v4(bytes);
    for (std::uint32_t g = 0; g < node::table_groups; ++g) {
        const std::uint32_t b = record[4 + g];
        // Byte 0 and values above table_groups are skipped. A byte of 3 at table position 5
        // becomes the line with own group 5 and ext group 2. Lines come out in own-group order.
        if (b >= 1 && b <= node::table_groups)
            n.push_back({ cnumber::from_group(g), cnumber::from_group(b - 1) });
    }
}

} // namespace

// ---- node_item ------------------------------------------------------------------------------

bool node_item::compare(validator* store, const node_item& other, const unit* owner,
                        std::size_t i) const
{
    const validator::scope s(store, owner,
                             tr_format("node_item", "Item %d", static_cast<int>(i + 1)));
    bool ok = s.check(own.group == other.own.group && own.index == other.own.index,
                      tr_utf8("node_item", "Own"));
    ok = s.check(ext.group == other.ext.group && ext.index == other.ext.index,
                 tr_utf8("node_item", "Ext")) && ok;
    return ok;
}

std::string node_caption(int index)
{
    return tr_format("zelta7", "Node %d", index + 1);
}

// ---- node -----------------------------------------------------------------------------------

node::node() = default;

node::~node() = default;

std::string node::display_name() const
{
    return node_caption(index());
}

unit* node::clone() const
{
    return new node(*this);
}

bool node::compare(validator* store, const node& other) const
{
    const validator::scope s(store, this);
    bool ok = s.check(address == other.address, tr_utf8("node", "Address"));
    // With a store the path is left out, because the device record holds none to compare against.
    if (store == nullptr)
        ok = s.check(config == other.config, tr_utf8("node", "Config")) && ok;
    ok = s.check(size() == other.size(), tr_utf8("node", "Items count")) && ok;
    ok = s.check(lan.value() == other.lan.value(), tr_utf8("node", "Lan")) && ok;
    if (store == nullptr) {
        // Equality is of the lines as the project file holds them, in order: matched by own
        // group, a node whose file gives a group twice would never equal its own copy.
        return ok && std::equal(begin(), end(), other.begin(), other.end(), [](const node_item& a, const node_item& b) {
            return a.own == b.own && a.ext == b.ext;
        });
    }
    for (std::size_t i = 0; i < size(); ++i) {
        const node_item& item = items_[i];
        // std::find uses node_item's ==, which matches the own group only, so the ext group is
        // checked afterwards by item.compare.
        const auto found = std::find(other.begin(), other.end(), item);
        if (found == other.end())
            ok = s.check(false, tr_format("node", "%s not match",
                                          tr_format("node_item", "Item %d", static_cast<int>(i + 1))))
                && ok;
        else
            ok = item.compare(store, *found, this, i) && ok;
    }
    return ok;
}

void node::do_save(s11n::storage& node) const
{
    node.put("address", ip_text(address));
    // Kept as UTF-8 whatever the system's narrow encoding, so that a project moves between
    // machines with its node paths intact.
    node.put("config", config.string(), true);
    lan.put(node, "lan");
    s11n::storage& map = node.add_child("map");
    for (const node_item& item : *this)
        if (item.is_transferable())
            map.put(item.own.to_text(), item.ext.to_text());
}

void node::do_load(const s11n::storage& node)
{
    // Only the lines are cleared. address, config and lan keep their current values when their
    // keys are absent.
    items_.clear();
    std::string text;
    if (node.get("address", text))
        address = boost::asio::ip::make_address_v4(text);
    if (node.get("config", text))
        config = utf8_to_path(text);
    node.get("lan", lan);
    for (const s11n::storage& line : node.get_child("map")) {
        // Lines beyond max_lines are dropped without a message.
        if (items_.size() >= max_lines)
            break;
        node_item item;
        try {
            item = { cnumber::parse(line.name()), cnumber::parse(line.value()) };
        } catch (const std::out_of_range&) {
            continue; // a number beyond 32 bits names no group either
        }
        // Lines that parse but are not whole groups are dropped here.
        if (item.is_transferable())
            items_.push_back(item);
    }
}

void node::do_write(protocol&) {}
void node::do_read(protocol&) {}
void node::do_verify(validator&, protocol&) {}

void node::do_validate(validator& store)
{
    // An all-zero address is reported as empty instead of being passed to ip_address_check.
    if (address.to_uint() == 0)
        store.add(false, tr_utf8("node", "IP address is empty"), this, 0);
    else
        store.add(ip_address_check(address, node_netmask(store.root, *this)),
                  tr_utf8("node", "IP address is invalid"), this, 0);

    std::set<std::string> own_seen;
    std::set<std::string> ext_seen;
    int n = 0;
    for (const node_item& item : *this) {
        ++n;
        const std::string own_text = item.own.to_text();
        const std::string ext_text = item.ext.to_text();
        const bool own_found = names_group(item.own);
        const bool ext_found = names_group(item.ext);
        // Messages about a line's ext side carry n + 160 instead of n, which keeps them apart from
        // messages about its own side.
        if (own_text.empty())
            store.add(false, tr_format("node", "String %d not assigned own group", n), this, n);
        else if (!own_found)
            store.add(false, tr_utf8("node", "Should be internal channel group"), this, n);
        if (ext_text.empty())
            store.add(false, tr_format("node", "String %d not assigned ext group", n), this, n + 160);
        else if (!ext_found)
            store.add(false, tr_utf8("node", "Should be external channel group"), this, n + 160);
        if (own_found && ext_found
            && cnumber::channel_kind(item.own.group) != cnumber::channel_kind(item.ext.group))
            store.add(false, tr_utf8("node", "Channel groups type mismatch"), this, n);
        // The check comes before the inserts below, so the first occurrence passes and each later
        // one is flagged. Empty texts are never reported as repeats. A repeated own group is an
        // error, while a repeated ext group is only a warning.
        if (!own_text.empty() && own_seen.count(own_text) != 0)
            store.add(false, tr_utf8("node", "Duplicated internal channel group"), this, n);
        if (!ext_text.empty() && ext_seen.count(ext_text) != 0)
            store.add(false, tr_utf8("node", "Duplicated external channel group"), this, n + 160,
                      validator::warning);
        own_seen.insert(own_text);
        ext_seen.insert(ext_text);
    }

    const module_list* modules = config_modules(store.root);
    // When config_modules gives no list, the binding check is skipped.
    if (modules == nullptr)
        return;
    const std::vector<std::string> bindings = modules->group_bindings();
    const std::set<std::string> bound(bindings.begin(), bindings.end());
    int k = 0;
    // Walks the distinct own texts in sorted order, and k is the position in that order.
    for (const std::string& t : own_seen) {
        ++k;
        if (!t.empty() && bound.count(t) != 0)
            store.add(false, tr_format("node", "Group %s already assigned in modules", t), this, k);
    }
}

// ---- device records -------------------------------------------------------------------------

void pack_node_header(const zelta7*, const node& n, std::uint8_t* record)
{
    pack_table(n, record);
}

void unpack_node_header(const zelta7*, node& n, const std::uint8_t* record)
{
    unpack_table(n, record);
}

void pack_node_items(const zelta7* root, const node& n, std::uint8_t* record)
{
    pack_table(n, record);
    // Bytes 164 to 167 are zeroed, so for a processor other than an 801 the LAN byte stays 0.
    std::memset(record + node::header_record_size, 0,
                node::items_record_size - node::header_record_size);
    if (config_processor_type(root) == device_code::processor_801)
        record[node::header_record_size] = n.lan.value() == ether_lan_type_definition::lan2 ? 1 : 0;
}

void unpack_node_items(const zelta7* root, node& n, const std::uint8_t* record)
{
    unpack_table(n, record);
    // Only bit 0 of the LAN byte is read.
    if (config_processor_type(root) == device_code::processor_801)
        n.lan = ether_lan_type(record[node::header_record_size] & 1u);
}
