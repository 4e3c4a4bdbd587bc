// The network nodes of the configuration, in the order of their device records.
//
// The processor's node area holds 4 records for a 785 processor and 8 for an 801; a project
// file gives at most 8 nodes, and validation refuses more than the processor holds. The
// device write never goes past the area, whatever the list holds.
#pragma once

#include "zelta7/devices/node.h"
#include "zelta7/unit_list.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class node_list : public unit_list<node, unit, std::deque<node>> {
public:
    // The most nodes a project file gives.
    static constexpr std::size_t max_loaded = 8;

    node_list();
    node_list(const node_list&) = default;
    node_list& operator=(const node_list&) = default;
    ~node_list() override;

    std::string display_name() const override;
    unit* clone() const override;

    // The nodes a processor of that type holds: 8 for an 801, 4 for every other type.
    static std::size_t capacity(std::uint32_t processor_type) noexcept;

    // True when a line of some node takes the group of ref as its own (by group code).
    bool has_group(const cnumber& ref) const;
    // The position of the first node with a line whose own text is exactly text; -1 when
    // text is empty or no node has one.
    int find_channel_node(const std::string& text) const;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    // Compares the nodes with those of the device copy of the configuration.
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;
};
