// What the channel objects read of the configuration around them: the processor, the
// modules and their ports, the network nodes, the links, the program and the reference
// configuration of a device verification.
//
// Every such question goes through one channel_environment, so that the channel code reads
// the same whatever holds the answer, and so that tests can stand in for a configuration.
// The configuration's own environment finds no link yet, as the root holds none; without a
// root the processor is that of a new configuration (type 785, letter 'S').
#pragma once

#include <cstdint>
#include <vector>

class channel;
class channel_groups;
class program;
class unit;
class zelta7;

// A module port that carries a channel's group, with the port's settings when the module is
// a qx310 or qx320 (protocol 1 zelbus or 2 Modbus; bus device type 1 "Controllers").
struct channel_port {
    std::uint32_t module_type = 0; // 0: no module carries the group
    std::uint32_t port = 0;
    std::uint32_t protocol = 0;
    std::uint32_t bus_dev_type = 0;

    explicit operator bool() const { return module_type != 0; }
};

class channel_environment {
public:
    virtual ~channel_environment();

    // The processor of a configuration (null: the one serving a protocol without a root).
    virtual std::uint32_t processor_type_code(const zelta7* root) const;
    // The software modification letter (modpo) of that processor.
    virtual char processor_letter(const zelta7* root) const;

    // The configuration holding u; null outside one.
    virtual const zelta7* root_of(const unit& u) const;
    // The program of the configuration holding u; null outside a configuration.
    virtual const program* configuration_program(const unit& u) const;
    // The device type code of the module at a bus address of the configuration holding u;
    // 0 when there is none (operator panel i sits at 41 + i).
    virtual std::uint32_t module_type_at(const unit& u, std::uint32_t bus_address) const;

    // The qx310 port, else the qx320 port, of the channel's group.
    virtual channel_port qx_port_of(const channel& ch) const;
    // The port of another module (not a qx310 or qx320) that carries the group.
    virtual channel_port module_port_of(const channel& ch) const;
    // The type code of the module that holds the group in its group assignment; 0 none.
    virtual std::uint32_t group_module_type(const channel& ch) const;
    // The type code of the output module whose port carries an output's group; 0 none.
    virtual std::uint32_t output_module_type_of(const channel& ch) const;
    // A network node of the configuration refers to the channel's group.
    virtual bool node_refers_to_group(const channel& ch) const;
    // The protocol type (ptype) of each link of the configuration holding u, in order.
    virtual std::vector<std::uint32_t> link_protocols(const unit& u) const;

    // The group list of a channel type in the reference configuration into which the
    // processor's verification has read the device; null when there is none.
    virtual const channel_groups* reference_groups(std::uint32_t type) const;

    // The environment in use: the configuration's own unless a test installed another.
    static const channel_environment& current();

    // Puts another environment in place for its lifetime.
    class scoped_override {
    public:
        explicit scoped_override(const channel_environment& env);
        ~scoped_override();
        scoped_override(const scoped_override&) = delete;
        scoped_override& operator=(const scoped_override&) = delete;

    private:
        const channel_environment* previous_;
    };
};

// Shorthands for the questions of the environment in use.
inline channel_port qx_port_of(const channel& ch)
{
    return channel_environment::current().qx_port_of(ch);
}
inline channel_port module_port_of(const channel& ch)
{
    return channel_environment::current().module_port_of(ch);
}
// The qx310 port, else the qx320 port, else another module's port.
channel_port channel_port_of(const channel& ch);
// The qx port's protocol is zelbus and its bus devices are controllers (mode 1), or its
// protocol is Modbus (mode 2).
bool qx_port_mode_1(const channel& ch);
bool qx_port_mode_2(const channel& ch);
// The channel's value comes over a network: a qx port in mode 1 or 2, another module's port,
// or a network node that names its group.
bool is_network_bound(const channel& ch);
