/*
 * Default answers to the questions channel code asks about its surroundings, plus a process-wide
 * switch to another environment. current() returns the installed environment, or else a static
 * default whose answers mean "none": null pointers, zero codes and empty ports. scoped_override
 * installs an environment for its own lifetime and puts the previous one back on destruction, so
 * overrides nest when destroyed in reverse order. The free port helpers and is_network_bound read
 * the environment through current() at each call.
 */
#include "zelta7/channel_environment.h"

#include "zelta7/module_catalogue.h"
#include "zelta7/unit.h"
#include "zelta7/version.h"

namespace {

// Null means the built-in default is in use; the pointed-to environment must outlive the
// scoped_override that installed it.
const channel_environment* installed = nullptr;

} // namespace

channel_environment::~channel_environment() = default;

std::uint32_t channel_environment::processor_type_code(const zelta7*) const { return 785; }

char channel_environment::processor_letter(const zelta7*) const
{
    // Built once on the first call from the same processor code that processor_type_code returns;
    // later calls reuse it.
    static const version v {module_modif(785)};
    return static_cast<char>(v.modpo);
}

const zelta7* channel_environment::root_of(const unit& u) const { return u.root(); }

const program* channel_environment::configuration_program(const unit&) const { return nullptr; }

std::uint32_t channel_environment::module_type_at(const unit&, std::uint32_t) const { return 0; }

channel_port channel_environment::qx_port_of(const channel&) const { return channel_port(); }

channel_port channel_environment::module_port_of(const channel&) const { return channel_port(); }

std::uint32_t channel_environment::group_module_type(const channel&) const { return 0; }

std::uint32_t channel_environment::output_module_type_of(const channel&) const { return 0; }

bool channel_environment::node_refers_to_group(const channel&) const { return false; }

std::vector<std::uint32_t> channel_environment::link_protocols(const unit&) const { return {}; }

const channel_groups* channel_environment::reference_groups(std::uint32_t) const { return nullptr; }

const channel_environment& channel_environment::current()
{
    // Created on the first call and shared by every later call that finds nothing installed.
    static const channel_environment own;
    return installed ? *installed : own;
}

channel_environment::scoped_override::scoped_override(const channel_environment& env)
    : previous_(installed)
{
    installed = &env;
}

channel_environment::scoped_override::~scoped_override() { installed = previous_; }

// A qx port wins whenever it converts to true; only otherwise is the module port returned, which
// may itself be empty.
channel_port channel_port_of(const channel& ch)
{
    if (channel_port p = qx_port_of(ch))
        return p;
    return module_port_of(ch);
}

bool qx_port_mode_1(const channel& ch)
{
    const channel_port p = qx_port_of(ch);
    return p && p.protocol == 1 && p.bus_dev_type == 1;
}

bool qx_port_mode_2(const channel& ch)
{
    const channel_port p = qx_port_of(ch);
    return p && p.protocol == 2;
}

// True as soon as any of the four tests holds: qx mode 1, qx mode 2, a module port, or a node
// referring to the group.
bool is_network_bound(const channel& ch)
{
    const channel_environment& env = channel_environment::current();
    return qx_port_mode_1(ch) || qx_port_mode_2(ch) || bool(env.module_port_of(ch))
        || env.node_refers_to_group(ch);
}
