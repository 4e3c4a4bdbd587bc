// A network node: another controller on the processor's Ethernet network with which this one
// exchanges whole channel groups. Each line (node_item) pairs a channel group of this
// configuration (own) with one of the node (ext).
//
// Only lines between two whole channel groups reach the project file and the device record;
// other lines live only while the node is being edited, so validation reports them.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/devices/processor.h"
#include "zelta7/item_list.h"
#include "zelta7/unit.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/operators.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class validator;

struct node_item {
    cnumber own; // the group of this configuration
    cnumber ext; // the group of the node

    // Both references are whole channel groups: only such lines are saved and packed.
    bool is_transferable() const noexcept { return own.is_group() && ext.is_group(); }

    // Records "Item %d: Own" and "Item %d: Ext" (i + 1) about owner when there is a store.
    bool compare(validator* store, const node_item& other, const unit* owner, std::size_t i) const;

    // Lines are matched by their own group alone.
    friend bool operator==(const node_item& a, const node_item& b)
    {
        return a.own.group == b.own.group && a.own.index == b.own.index;
    }
    friend bool operator!=(const node_item& a, const node_item& b) { return !(a == b); }
};

// "Node %d" with index + 1 (translated); index -1 gives Node 0.
std::string node_caption(int index);

class node : public leaf_unit,
             public item_list<node_item, std::deque<node_item>>,
             boost::equality_comparable<node> {
public:
    using items_type = item_list<node_item, std::deque<node_item>>;
    using unit::verify;

    // One record of the node area: 164 bytes for a 785 processor, 168 for an 801 (the LAN
    // follows the group table).
    static constexpr std::size_t header_record_size = 164;
    static constexpr std::size_t items_record_size = 168;
    // Groups the record's table covers: every channel group code.
    static constexpr std::uint32_t table_groups = cnumber::channel_codes;
    // The most lines a project file gives a node: the record holds one per group, and twice
    // that leaves room for the repeated groups that validation is there to report.
    static constexpr std::size_t max_lines = 2 * table_groups;

    node();
    node(const node&) = default;
    node& operator=(const node&) = default;
    ~node() override;

    std::string display_name() const override;
    unit* clone() const override;

    // Records each difference about this node when there is a store, lines matched by their
    // own group as the device record keeps them. Without a store it is the project's
    // equality: the project file path counts (the device does not keep it), and the lines in
    // their order.
    bool compare(validator* store, const node& other) const;

    friend bool operator==(const node& a, const node& b) { return a.compare(nullptr, b); }

    boost::asio::ip::address_v4 address;
    // The node's own project file.
    boost::filesystem::path config;
    ether_lan_type lan;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    // The node list transfers and compares its nodes.
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;
};

// The device records of a node. The root decides only whether the 168-byte record carries
// the LAN (an 801 processor); it may be null. Buffers hold a whole record. Unpacking appends
// to the node's lines, so callers start from a node without lines.
void pack_node_header(const zelta7* root, const node& n, std::uint8_t* record);
void unpack_node_header(const zelta7* root, node& n, const std::uint8_t* record);
void pack_node_items(const zelta7* root, const node& n, std::uint8_t* record);
void unpack_node_items(const zelta7* root, node& n, const std::uint8_t* record);
