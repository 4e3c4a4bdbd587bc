/*
 * Answers the channel code's questions about the surrounding configuration by reading the root
 * zelta7, its modules, nodes and links, and the device copy of a verification. current() hands out
 * one default environment unless a scoped_override has installed another. Overrides nest, each
 * restoring on destruction the one it replaced. The free helpers at the end all go through
 * current(), so an installed test environment changes their answers too.
 */
#include "zelta7/channels/channel_environment.h"

#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/module_lookups.h"
#include "zelta7/devices/module_unit.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/devices/version.h"
#include "zelta7/unit.h"
#include "zelta7/zelta7.h"

namespace {

// The environment of the innermost live scoped_override; null means current() falls back to its
// own default.
const channel_environment* installed = nullptr;

// The module and port that a lookup found, with the port's settings on a qx310 or qx320.
channel_port port_of(const module_port& found)
{
    channel_port p;
    // A failed lookup returns all zeros, so the result tests false.
    if (!found)
        return p;
    p.module_type = found.module->modif.value();
    p.port = found.port;
    // Protocol and bus device type are read only from a qxc_module whose modification is qx310 or
    // qx320. Any other module leaves both at 0, which qx_port_mode_1 and qx_port_mode_2 then
    // reject.
    if (const auto* qx = dynamic_cast<const qxc_module*>(found.module)) {
        if (p.module_type == device_code::qx310 || p.module_type == device_code::qx320) {
            const port_mode mode = p.module_type == device_code::qx310 ? qx->qx310_port(found.port)
                                                         : qx->qx320_port(found.port);
            p.protocol = mode.protocol.value();
            p.bus_dev_type = mode.bus_dev_type.value();
        }
    }
    return p;
}

} // namespace

channel_environment::~channel_environment() = default;

std::uint32_t channel_environment::processor_type_code(const zelta7* root) const
{
    // Without a root the processor is type 785.
    return root ? root->cpu.type_code() : device_code::processor_785;
}

char channel_environment::processor_letter(const zelta7* root) const
{
    if (root)
        return static_cast<char>(root->cpu.ver.modpo);
    // For the rootless case the letter comes from a version built once from the 785 modification
    // and reused on later calls.
    static const version v {module_modif(device_code::processor_785)};
    return static_cast<char>(v.modpo);
}

const zelta7* channel_environment::root_of(const unit& u) const { return u.root(); }

const program* channel_environment::configuration_program(const unit& u) const
{
    const zelta7* root = u.root();
    return root ? &root->prog : nullptr;
}

std::uint32_t channel_environment::module_type_at(const unit& u, std::uint32_t bus_address) const
{
    std::uint32_t type = 0;
    // Addresses above 0xFF cannot fit the 8-bit lookup and give 0, as a failed lookup does. For
    // example, 300 returns 0 without any search.
    if (bus_address > 0xFFu || !find_bus_module_type(u, static_cast<std::uint8_t>(bus_address), type))
        return 0;
    return type;
}

channel_port channel_environment::qx_port_of(const channel& ch) const
{
    return port_of(find_qx_port(ch));
}

channel_port channel_environment::module_port_of(const channel& ch) const
{
    return port_of(find_module_port(ch));
}

std::uint32_t channel_environment::group_module_type(const channel& ch) const
{
    return find_group_module(ch);
}

std::uint32_t channel_environment::output_module_type_of(const channel& ch) const
{
    const zelta7* root = ch.root();
    const channel_group* g = ch.group();
    // 0 when the channel is outside a configuration or outside a group.
    return root && g ? root->modules.output_module_type(*g) : 0;
}

bool channel_environment::node_refers_to_group(const channel& ch) const
{
    const zelta7* root = ch.root();
    // The node table is asked by the cnumber derived from the channel.
    return root && root->nodes.has_group(cnumber::from_channel(ch));
}

std::vector<std::uint32_t> channel_environment::link_protocols(const unit& u) const
{
    std::vector<std::uint32_t> types;
    // Empty when u has no root; otherwise there is one entry per link, in link order.
    if (const zelta7* root = u.root())
        for (const lnk& l : root->links)
            types.push_back(l.ptype.value());
    return types;
}

const channel_groups* channel_environment::reference_groups(std::uint32_t type) const
{
    // The list comes from zelta7::device_copy(), not from any unit's root, so the answer follows
    // whichever device copy is present.
    const zelta7* copy = zelta7::device_copy();
    return copy ? copy->chans.group_list(type) : nullptr;
}

const channel_environment& channel_environment::current()
{
    static const channel_environment own;
    // own is built on first use and kept for the rest of the program; an installed override always
    // takes precedence.
    return installed ? *installed : own;
}

// Keeps the pointer it replaces so that nested overrides unwind in reverse order. env must outlive
// this object.
channel_environment::scoped_override::scoped_override(const channel_environment& env)
    : previous_(installed)
{
    installed = &env;
}

channel_environment::scoped_override::~scoped_override() { installed = previous_; }

channel_port channel_port_of(const channel& ch)
{
    // A qx310 or qx320 port takes precedence over any other module's port.
    if (channel_port p = qx_port_of(ch))
        return p;
    return module_port_of(ch);
}

bool qx_port_mode_1(const channel& ch)
{
    const channel_port p = qx_port_of(ch);
    // Mode 1 needs protocol 1 and bus device type 1; mode 2 needs only protocol 2, whatever the
    // bus device type.
    return p && p.protocol == 1 && p.bus_dev_type == 1;
}

bool qx_port_mode_2(const channel& ch)
{
    const channel_port p = qx_port_of(ch);
    return p && p.protocol == 2;
}

bool is_network_bound(const channel& ch)
{
    const channel_environment& env = channel_environment::current();
    // Tested in order: the qx modes first, then another module's port, then a node naming the
    // group. A qx port with any other protocol does not count by itself.
    return qx_port_mode_1(ch) || qx_port_mode_2(ch) || bool(env.module_port_of(ch))
        || env.node_refers_to_group(ch);
}
