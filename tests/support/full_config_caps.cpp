#include "support/full_config_caps.h"

#include "zelta7/devices/module.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_records.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <boost/asio/ip/address_v4.hpp>

#include <string>

namespace test {

namespace {

// The processor module on the bus is the configured processor; the interfaces the settings
// block carries without their net addresses take those of the first LAN, as a device read
// gives them.
void fill_processor_consistency(zelta7& root)
{
    root.modules.at(0).modif = module_modif(root.cpu.type_code());
    // The device keeps port time-outs in tenths of a second.
    for (std::size_t i = 0; i < root.modules.size(); ++i)
        if (auto* qx = dynamic_cast<qxc_module*>(&root.modules.at(i)))
            for (float& t : qx->qx320.timeouts)
                t = static_cast<float>(static_cast<int>(t * 10.0f + 0.5f)) / 10.0f;
    processor& cpu = root.cpu;
    cpu.lan2_net_master.addr = cpu.net_master.addr;
    cpu.lan2_net_reserv.addr = cpu.net_reserv.addr;
    cpu.vlan1.addr = cpu.net_master.addr;
    cpu.vlan2.addr = cpu.net_master.addr;
}

// Discrete input modules at the free bus addresses, panels at the panels' 43 to 48; the
// panel at 42 stays off the bus, so that a panel slot without its module stays covered.
void fill_modules(zelta7& root)
{
    for (std::uint32_t address = 1; address < 64 && root.modules.size() < module_list::capacity; ++address) {
        if (address == 42 || root.modules.find_by_address(address) != nullptr)
            continue;
        const bool panel = address >= 43 && address <= 48;
        module& m = root.modules.make_module(panel ? 1553 : 273, false);
        m.address = address;
    }
    // As a loaded project holds them.
    root.modules.sort_by_address();
}

template <class List>
void grow_by_copies(List& list, std::size_t count)
{
    const std::size_t seeds = list.size();
    if (seeds == 0)
        return;
    for (std::size_t i = seeds; i < count; ++i)
        list.push_back(list.at(i % seeds));
}

void fill_lists(zelta7& root)
{
    grow_by_copies(root.regs, regulator_list::capacity);
    for (std::size_t i = 4; i < root.regs.size(); ++i)
        root.regs.at(i).caption = "Loop copy " + std::to_string(i);
    grow_by_copies(root.stages, cyclogram::capacity);
    // Small tasks and tables beyond the seeds, so that the program area keeps room.
    while (root.tasks.size() < prog_tasks_list::capacity) {
        prog_task t;
        t.caption = "Task " + std::to_string(root.tasks.size());
        t.set_count(2);
        t.point(1).time = 30;
        t.point(1).value = static_cast<float>(root.tasks.size());
        root.tasks.push_back(t);
    }
    while (root.tables.size() < max_user_tables(static_cast<char>(root.cpu.ver.modpo))) {
        table t;
        t.caption = "Table " + std::to_string(root.tables.size());
        t.set_count(2);
        t.set_value(1, static_cast<float>(root.tables.size()));
        root.tables.push_back(t);
    }
    for (std::size_t n = root.nodes.size(); n < node_list::capacity(root.cpu.type_code()); ++n) {
        node item = root.nodes.at(n % 4);
        item.address = boost::asio::ip::address_v4(0xC0A80040u + static_cast<std::uint32_t>(n));
        root.nodes.push_back(item);
    }
    grow_by_copies(root.valves, valve_list::capacity);
}

// A long program: a last subprogram, after the group, of a thousand lines of arithmetic over
// the analog inputs.
void fill_long_program(zelta7& root)
{
    subprogram sub;
    sub.set_caption("Long_program");
    std::string text = "long = ADD(AI1.1; 1)";
    for (int line = 0; line < 1000; ++line)
        text += "\nlong" + std::to_string(line) + " = ADD(AI" + std::to_string(line % 40 + 1) + "."
                + std::to_string(line % 8 + 1) + "; " + std::to_string(line) + ")";
    sub.set_text(text, false, false);
    root.prog.push_back(sub);
    subprogram& added = root.prog.at(root.prog.size() - 1);
    added.rebuild_blocks();
    update_subprogram_names(root.prog);
}

} // namespace

void fill_caps(zelta7& root)
{
    fill_processor_consistency(root);
    fill_modules(root);
    fill_lists(root);
    fill_long_program(root);
    root.link_children();
}

} // namespace test
