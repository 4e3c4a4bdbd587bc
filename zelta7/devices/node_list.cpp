/*
 * Holds a processor's network nodes and moves them between the project file, the device and
 * validation. do_write and do_read transfer the whole node area in one memory call, with one
 * fixed-size record per slot. An 801 processor uses the 168-byte records and a 785 the 164-byte
 * ones, and other types transfer nothing. Loading and reading both clear the list first.
 */
#include "zelta7/devices/node_list.h"

#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/memory_map.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <vector>

node_list::node_list() = default;

node_list::~node_list() = default;

std::string node_list::display_name() const
{
    return tr_utf8("zelta7", "Nodes");
}

unit* node_list::clone() const
{
    return new node_list(*this);
}

std::size_t node_list::capacity(std::uint32_t processor_type) noexcept
{
    // Eight slots for an 801 processor and four for any other type, including types without a node
    // area.
    return processor_type == device_code::processor_801 ? 8 : 4;
}

bool node_list::has_group(const cnumber& ref) const
{
    for (const node& n : *this)
        for (const node_item& item : n)
            if (item.own.group == ref.group)
                return true;
    return false;
}

int node_list::find_channel_node(const std::string& text) const
{
    // An empty text matches no line. Otherwise the result is the index of the first node with a
    // line of that own text.
    if (text.empty())
        return -1;
    for (std::size_t i = 0; i < size(); ++i)
        for (const node_item& item : items_[i])
            if (item.own.to_text() == text)
                return static_cast<int>(i);
    return -1;
}

void node_list::do_save(s11n::storage& node) const
{
    for (const class node& n : *this)
        n.save(node.add_child("node"));
}

void node_list::do_load(const s11n::storage& node)
{
    items_.clear();
    for (const s11n::storage& child : node) {
        // Loading stops after max_loaded nodes, and children with other names are skipped without
        // being counted.
        if (size() >= max_loaded)
            break;
        if (child.name() != "node")
            continue;
        class node n;
        n.load(child);
        push_back(n);
    }
}

namespace {

// Only the two processors with a node area exchange nodes.
bool has_node_area(std::uint32_t type) noexcept
{
    return type == device_code::processor_785 || type == device_code::processor_801;
}

std::size_t record_size(std::uint32_t type) noexcept
{
    return type == device_code::processor_801 ? node::items_record_size : node::header_record_size;
}

} // namespace

void node_list::do_write(protocol& p)
{
    const std::uint32_t type = config_processor_type(p.root);
    if (!has_node_area(type))
        return;
    const std::size_t records = capacity(type);
    const std::size_t step = record_size(type);
    // The area starts zeroed, so slots without a node are written as zero records, which do_read
    // then skips.
    std::vector<std::uint8_t> area(records * step, 0);
    // Nodes beyond the area are refused by validation; a write made anyway keeps to the area.
    for (std::size_t i = 0; i < size() && i < records; ++i) {
        if (type == device_code::processor_801)
            pack_node_items(p.root, items_[i], area.data() + i * step);
        else
            pack_node_header(p.root, items_[i], area.data() + i * step);
    }
    p.write_memory(image_area_base(image_area::nodes, type), area.data(),
                   static_cast<std::uint32_t>(area.size()));
}

void node_list::do_read(protocol& p)
{
    items_.clear();
    const std::uint32_t type = config_processor_type(p.root);
    if (!has_node_area(type))
        return;
    const std::size_t records = capacity(type);
    const std::size_t step = record_size(type);
    std::vector<std::uint8_t> area(records * step, 0);
    p.read_memory(image_area_base(image_area::nodes, type), area.data(),
                  static_cast<std::uint32_t>(area.size()));
    for (std::size_t i = 0; i < records; ++i) {
        class node n;
        if (type == device_code::processor_801)
            unpack_node_items(p.root, n, area.data() + i * step);
        else
            unpack_node_header(p.root, n, area.data() + i * step);
        // A slot with no lines and a zero address counts as empty, while one with either is kept.
        // After an empty slot, later nodes therefore take lower positions in the list.
        if (n.empty() && n.address.to_uint() == 0)
            continue;
        push_back(n);
    }
}

void node_list::do_verify(validator& report, protocol&)
{
    // Without a device copy nothing is verified.
    if (const zelta7* device = zelta7::device_copy())
        items_type::verify(&report, device->nodes, this);
}

void node_list::do_validate(validator& store)
{
    const std::uint32_t type = config_processor_type(store.root);
    // When the count check fails, the nodes themselves are not validated.
    if (!store.add(size() <= capacity(type), tr_utf8("node_list", "Total nodes count exceeded"),
                   this, -1, validator::error))
        return;
    for (class node& n : *this)
        n.validate(store);
}
