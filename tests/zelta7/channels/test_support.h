// Small helpers shared by the channel tests.
#pragma once

#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/validator.h"
#include "support/inert_unit.h"
#include "support/through_xml.h"
#include "support/validator_texts.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/program/program.h"
#include "zelta7/unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace channels_test {

// A stand-in owner for messages that have no channel to name.
class named_leaf : public test::inert<leaf_unit> {
public:
    explicit named_leaf(std::string name = "owner") : name_(std::move(name)) {}
    std::string display_name() const override { return name_; }
    unit* clone() const override { return new named_leaf(*this); }

private:
    std::string name_;
};

// One message as the validator window shows it.
struct message {
    std::string text;
    int kind;
    int field;
    friend bool operator==(const message& a, const message& b)
    {
        return a.text == b.text && a.kind == b.kind && a.field == b.field;
    }
    friend std::ostream& operator<<(std::ostream& out, const message& m)
    {
        return out << "{" << m.text << ", " << m.kind << ", " << m.field << "}";
    }
};
using messages = std::vector<message>;

const int E = validator::error;
const int W = validator::warning;

inline messages messages_of(const validator& v)
{
    messages out;
    for (const validator_message& m : v.messages)
        out.push_back({m.text, static_cast<int>(m.kind), m.field});
    return out;
}

// The names and values of a node's children, "name=value" in order.
inline std::vector<std::string> children_of(const s11n::storage& node)
{
    std::vector<std::string> out;
    for (const s11n::storage& c : node)
        out.push_back(c.name() + "=" + c.value());
    return out;
}

using test::texts_of;

// A device whose whole memory is one byte array; every other exchange is a fault of the code
// under test.
class memory_protocol : public protocol {
public:
    explicit memory_protocol(std::size_t size = 65536) : protocol(nullptr), memory(size, 0) {}

    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override
    {
        reads.push_back({address, size});
        ASSERT_LE(std::size_t(address) + size, memory.size());
        std::memcpy(buffer, memory.data() + address, size);
    }
    void write_memory(std::uint32_t address, const void* data, std::uint32_t size) override
    {
        writes.push_back({address, size});
        ASSERT_LE(std::size_t(address) + size, memory.size());
        std::memcpy(memory.data() + address, data, size);
    }
    void command_d1(std::uint8_t) override { unexpected(); }
    void restart(bool) override { unexpected(); }
    std::vector<std::uint8_t> read_id() override { return unexpected(), std::vector<std::uint8_t>(); }
    void save_mod() override { unexpected(); }
    std::vector<std::uint8_t> read_module_stat() override { return unexpected(), std::vector<std::uint8_t>(); }
    void write_time(const boost::posix_time::ptime&) override { unexpected(); }
    boost::posix_time::ptime read_time() override { return unexpected(), boost::posix_time::ptime(); }
    void pulse() override { unexpected(); }
    void clear_trends(const std::uint8_t*, std::uint32_t) override { unexpected(); }
    void command_d3() override { unexpected(); }
    void clear_arch() override { unexpected(); }
    void clear_stat(const std::uint8_t*, std::uint32_t, std::uint32_t) override { unexpected(); }

    struct access {
        std::uint32_t address, size;
    };
    std::vector<std::uint8_t> memory;
    std::vector<access> writes, reads;

private:
    static void unexpected() { ADD_FAILURE() << "only memory is expected"; }
};

// Stands in for the configuration around the channels: the processor, ports of modules by
// group name, modules by bus address, nodes, links and the reference lists of a verification.
class fake_environment : public channel_environment {
public:
    std::uint32_t type_code = 785;
    char letter = 'S';
    std::map<std::string, channel_port> qx_ports;     // by group id text
    std::map<std::string, channel_port> other_ports;  // by group id text
    std::map<std::string, std::uint32_t> group_modules;
    std::map<std::string, std::uint32_t> output_modules;
    std::map<std::uint32_t, std::uint32_t> modules;   // bus address -> type code
    std::vector<std::string> node_groups;
    std::vector<std::uint32_t> links;
    std::map<std::uint32_t, const channel_groups*> references;

    std::uint32_t processor_type_code(const zelta7*) const override { return type_code; }
    char processor_letter(const zelta7*) const override { return letter; }
    std::uint32_t module_type_at(const unit&, std::uint32_t address) const override
    {
        auto it = modules.find(address);
        return it == modules.end() ? 0 : it->second;
    }
    channel_port qx_port_of(const channel& ch) const override { return find(qx_ports, ch); }
    channel_port module_port_of(const channel& ch) const override { return find(other_ports, ch); }
    std::uint32_t group_module_type(const channel& ch) const override { return find(group_modules, ch); }
    std::uint32_t output_module_type_of(const channel& ch) const override
    {
        return find(output_modules, ch);
    }
    bool node_refers_to_group(const channel& ch) const override
    {
        for (const std::string& g : node_groups)
            if (g == group_of(ch))
                return true;
        return false;
    }
    std::vector<std::uint32_t> link_protocols(const unit&) const override { return links; }
    const channel_groups* reference_groups(std::uint32_t type) const override
    {
        auto it = references.find(type);
        return it == references.end() ? nullptr : it->second;
    }

    static channel_port port(std::uint32_t module, std::uint32_t protocol, std::uint32_t bus_dev,
                             std::uint32_t index = 0)
    {
        channel_port p;
        p.module_type = module;
        p.port = index;
        p.protocol = protocol;
        p.bus_dev_type = bus_dev;
        return p;
    }

private:
    static std::string group_of(const channel& ch)
    {
        return ch.parent() ? ch.parent()->id_text() : std::string();
    }
    template <class M>
    static typename M::mapped_type find(const M& map, const channel& ch)
    {
        auto it = map.find(group_of(ch));
        return it == map.end() ? typename M::mapped_type() : it->second;
    }
};

// Stands in for the configuration the checks look into: the channels and the program (the
// root's own while unset), tables by their value counts, regulators and the nodes that hold
// channel groups.
class fake_checks : public check_environment {
public:
    channels* chans = nullptr;
    const program* prog = nullptr;
    std::vector<std::size_t> tables; // values per table
    std::vector<regulator_view> regulators;
    std::map<std::string, int> nodes; // by group id text

    channels* config_channels(const zelta7* root) const override
    {
        return chans ? chans : check_environment::config_channels(root);
    }
    const program* config_program(const zelta7* root) const override
    {
        return prog ? prog : check_environment::config_program(root);
    }
    std::size_t table_count(const zelta7*) const override { return tables.size(); }
    std::size_t table_value_count(const zelta7*, std::size_t i) const override
    {
        return i < tables.size() ? tables[i] : 0;
    }
    std::size_t regulator_count(const zelta7*) const override { return regulators.size(); }
    regulator_view regulator(const zelta7*, std::size_t i) const override
    {
        return i < regulators.size() ? regulators[i] : regulator_view();
    }
    int find_channel_node(const zelta7*, const std::string& group) const override
    {
        auto it = nodes.find(group);
        return it == nodes.end() ? -1 : it->second;
    }
};

// A fixture with the fake environment installed and two lists of one channel kind: the
// project's and another (a device's, or the other side of a comparison).
template <class Groups>
class groups_test : public ::testing::Test {
protected:
    fake_environment env;
    channel_environment::scoped_override use {env};
    std::unique_ptr<Groups> list = std::make_unique<Groups>();
    std::unique_ptr<Groups> other = std::make_unique<Groups>();
};

// A fixture with the fake environment installed and the checks looking into a whole channel
// set and a program of the test's own.
class channel_set_test : public ::testing::Test {
protected:
    channel_set_test()
    {
        checks.chans = chans.get();
        checks.prog = &prog;
    }

    fake_environment env;
    channel_environment::scoped_override use {env};
    fake_checks checks;
    check_environment::scoped_override use_checks {checks};
    std::unique_ptr<channels> chans = std::make_unique<channels>();
    program prog;
};

using test::through_xml;

} // namespace channels_test
