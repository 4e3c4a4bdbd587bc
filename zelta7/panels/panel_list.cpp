/*
 * Builds the eight default panels, compares, saves, loads and validates them as one list, and maps
 * the module list's operator panel modules to the panel entries they address. Each panel keeps its
 * own settings. The list only loops over them or hands them on. Validation and configured_panels
 * both link a panel to the bus module whose address is first_panel_address plus the panel's index.
 */
#include "zelta7/panels/panel_list.h"

#include "comm/serial_port_snapshot.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_unit.h"
#include "zelta7/devices/modules.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

panel_list::panel_list()
{
    // Each panel's port setting takes the machine's first serial port; one scan serves all.
    const comm::serial_port_snapshot ports;
    // Panel i gets address i + 11 and host 192.168.0.(i + 211); panel 0, for example, gets address
    // 11 and 192.168.0.211.
    for (std::size_t i = 0; i < panel_count; ++i) {
        panel p;
        p.config.addr = static_cast<std::uint8_t>(i + 11);
        p.config.net_settings.hostname =
            boost::asio::ip::make_address_v4((boost::format("192.168.0.%d") % (i + 211)).str());
        p.config.net_settings.gateway = boost::asio::ip::make_address_v4("192.168.0.1");
        p.config.net_settings.netmask = boost::asio::ip::make_address_v4("255.255.255.0");
        push_back(p);
    }
}

std::string panel_list::display_name() const
{
    return tr_utf8("zelta7", "Panels");
}

unit* panel_list::clone() const
{
    return new panel_list(*this);
}

bool panel_list::compare(validator* report, const panel_list& other) const
{
    bool ok = true;
    for (std::size_t i = 0; i < panel_count; ++i)
        ok = (*this)[i].compare(report, other[i]) && ok;
    return ok;
}

void panel_list::do_save(s11n::storage& node) const
{
    for (const panel& p : *this)
        p.save(node.add_child("panel"));
}

void panel_list::do_load(const s11n::storage& node)
{
    std::size_t i = 0;
    // Only "panel" children advance i, so other children are skipped without using up a slot.
    // Children after the eighth panel are ignored.
    for (const s11n::storage& child : node) {
        if (i >= panel_count)
            break;
        if (child.name() == "panel")
            (*this)[i++].load(child);
    }
}

void panel_list::do_validate(validator& store)
{
    for (std::size_t i = 0; i < panel_count; ++i) {
        std::uint32_t code = 0;
        // Only a panel with a module found at its bus address is validated. The type code that
        // comes back is not used.
        if (find_bus_module_type((*this)[i], static_cast<std::uint8_t>(first_panel_address + i), code))
            (*this)[i].validate(store);
    }
}

namespace {

// One body serves the const and non-const overloads. Two panel modules at one address give the
// same panel twice.
template <class Root, class Panel>
std::vector<Panel*> panels_on_bus(Root& root)
{
    std::vector<Panel*> out;
    for (const module& m : root.modules) {
        const std::uint32_t code = m.modif.value();
        if (code != device_code::panel_1553 && code != device_code::panel_1585 && code != device_code::panel_1601)
            continue;
        // The first test keeps the subtraction from going below zero. An address past the last
        // panel is dropped rather than indexed.
        if (m.address < first_panel_address || m.address - first_panel_address >= root.panels.size())
            continue;
        out.push_back(&root.panels[m.address - first_panel_address]);
    }
    return out;
}

} // namespace

std::vector<panel*> configured_panels(zelta7& root)
{
    return panels_on_bus<zelta7, panel>(root);
}

std::vector<const panel*> configured_panels(const zelta7& root)
{
    return panels_on_bus<const zelta7, const panel>(root);
}
