// Helpers of the tests of directly reached devices: a registry of the test's own, the child
// names of a saved node, a device that answers only its identification, a hook that
// records phase ranges, a network node made in one call, and a tree through a project file.
#pragma once

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "support/quiet_hook.h"
#include "support/recording_protocol.h"
#include "support/temp_registry.h"
#include "support/through_xml.h"
#include "zelta7/devices/node.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address_v4.hpp>
#include <boost/filesystem.hpp>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Every test gets an empty registry in a folder of its own, so that the link settings of
// whoever runs the tests never reach a new processor or panel.
using registry_sandbox = test::temp_registry;

using test::through_xml;

// The names of a node's children, in order.
inline std::vector<std::string> names(const s11n::storage& node)
{
    std::vector<std::string> out;
    for (const s11n::storage& c : node)
        out.push_back(c.name());
    return out;
}

// Answers read_id with a preset identification; every other exchange is a fault of the code
// under test, which moves no device memory.
class id_protocol : public recording_protocol {
public:
    explicit id_protocol(bytes id = {}) : recording_protocol(std::move(id)) { only = "read_id"; }
};

class phase_hook : public test::quiet_hook {
public:
    void set_phase_range(int count) override { ranges.push_back(count); }

    std::vector<int> ranges;
};

// A node at the address with the lines given, reached through LAN2 when asked.
inline node make_node(const char* address, std::vector<node_item> items, bool lan2 = false)
{
    node n;
    n.address = boost::asio::ip::make_address_v4(address);
    for (const node_item& item : items)
        n.push_back(item);
    n.lan = ether_lan_type(lan2 ? ether_lan_type_definition::lan2 : ether_lan_type_definition::lan1);
    return n;
}
