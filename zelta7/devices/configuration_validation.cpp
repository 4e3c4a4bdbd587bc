// The validation of a whole configuration: the program is brought up to date first (public
// names, subprograms whose blocks may be stale), then every part checks itself, then come
// the checks that need more than one part: IP addresses and network addresses used twice,
// and panel buttons whose discrete inputs the program uses.
#include "zelta7/zelta7.h"
#include "zelta7/devices/configuration_validation.h"

#include "common/exception.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/schema_data.h"
#include "zelta7/program/subprogram.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// An address claimed by a device or a link, and the name messages give it.
struct ip_record {
    std::uint32_t address = 0;
    std::string role;
    bool shared = false; // links may share an address with each other
};

struct net_address_record {
    std::uint32_t address = 0;
    std::string name;
};

// Each conflict once per order, reported in text order.
using text_pairs = std::set<std::pair<std::string, std::string>>;

std::string trimmed(const std::string& text)
{
    return boost::algorithm::trim_copy(text);
}

// Step 2: a subprogram whose blocks may not match its source is compiled again. A failure
// leaves it without blocks and not valid, with its source kept as its text.
void recompile_subprograms(program& prog, validator& store)
{
    for (subprogram& s : prog) {
        if (!s.empty() && prog.names_resolved(s))
            continue;
        const bool diagram = s.view.value() == SUBPROGRAM_SCHEMA;
        const std::string source = diagram ? join_record_texts(s.poses) : s.get_text();
        try {
            // The rebuild parses the same source and gives the blocks the identifiers that
            // the project file kept for that source, which a hot load depends on.
            s.rebuild_blocks();
            s.valid = true;
            if (diagram)
                s.set_text(source, false, true);
        } catch (const exception& e) {
            s.clear_blocks();
            s.set_text(source, false, true);
            s.valid = false;
            store.add(false, tr_format("zelta7", "Compile error: %s", trimmed(e.what())), &s, -1,
                      validator::error, compile_error_symbol(e));
        }
    }
}

bool conflicting(const ip_record& a, const ip_record& b)
{
    return a.address == b.address && a.role != b.role && !(a.shared && b.shared);
}

// The panels that have their module on the bus, with their indices.
std::vector<std::size_t> panels_on_bus(const zelta7& root)
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < root.panels.size(); ++i)
        if (root.modules.find_by_address(static_cast<std::uint32_t>(first_panel_address + i)) != nullptr)
            found.push_back(i);
    return found;
}

// Step 4.
void check_ip_addresses(const zelta7& root, validator& store)
{
    std::vector<ip_record> records;
    const auto add = [&records](const boost::asio::ip::address_v4& a, const std::string& role, bool shared) {
        if (a.to_uint() != 0)
            records.push_back({ a.to_uint(), role, shared });
    };

    const processor& cpu = root.cpu;
    add(cpu.net_master.hostname, tr_utf8("validator", "Processor Master"), false);
    if (cpu.reserve)
        add(cpu.net_reserv.hostname, tr_utf8("validator", "Processor Reserv"), false);
    if (cpu.type_code() == device_code::processor_801) {
        add(cpu.lan2_net_master.hostname, tr_utf8("validator", "lan2 Processor Master"), false);
        if (cpu.reserve) {
            add(cpu.lan2_net_reserv.hostname, tr_utf8("validator", "lan2 Processor Reserv"), false);
            if (cpu.has_virt) {
                add(cpu.vlan1.hostname, tr_utf8("validator", "vlan1 Processor"), false);
                add(cpu.vlan2.hostname, tr_utf8("validator", "vlan2 Processor"), false);
            }
        }
    }
    for (const node& n : root.nodes)
        add(n.address, n.display_name(), false);
    for (std::size_t i : panels_on_bus(root)) {
        const panel& pan = root.panels[i];
        if (pan.ver.modpo >= 'G')
            add(pan.config.net_settings.hostname, pan.id_text(), false);
        if (pan.config.con_type.value() == connection_type_definition::z650 && pan.ver.verpo >= 2)
            add(pan.config.con_650ip, pan.id_text() + tr_utf8("panel", "(data bus)"), false);
    }
    for (const module& m : root.modules)
        if (m.modif == device_code::qx410)
            if (const auto* q = dynamic_cast<const qxc_module*>(&m))
                add(q->qx410.net.hostname, tr_format("zelta7", "Module addr %d", m.address), false);
    for (const lnk& l : root.links)
        add(l.addr, l.display_name(), true);

    text_pairs conflicts;
    for (const ip_record& a : records)
        for (const ip_record& b : records)
            if (conflicting(a, b))
                conflicts.emplace(a.role, b.role);
    for (const auto& c : conflicts)
        store.add(false, tr_format("validator", "Duplication IP %s with %s", c.first, c.second), &root.modules, -1,
                  validator::error);
}

// Step 5.
void check_net_addresses(const zelta7& root, validator& store)
{
    std::vector<net_address_record> records;
    for (std::size_t i : panels_on_bus(root))
        records.push_back({ root.panels[i].config.addr, root.panels[i].id_text() });

    const processor& cpu = root.cpu;
    const std::uint32_t main = cpu.net_master.addr;
    text_pairs conflicts;
    for (const net_address_record& r : records) {
        if (r.address == main)
            conflicts.emplace(r.name, tr_utf8("validator", "Main Proc"));
        if (cpu.reserve && r.address == cpu.net_reserv.addr)
            conflicts.emplace(r.name, tr_utf8("validator", "Res Proc"));
    }
    for (const net_address_record& a : records)
        for (const net_address_record& b : records)
            if (a.address == b.address && a.name != b.name)
                conflicts.emplace(a.name, b.name);
    for (const auto& c : conflicts)
        store.add(false, tr_format("validator", "Duplication net address %s with %s", c.first, c.second),
                  &root.modules, -1, validator::error);
}

// Step 6: a panel's buttons A, B and C drive the first three discrete inputs of the group its
// module names; the program reading them expects the buttons to be active and, for A, not
// switching screens.
void check_panel_buttons(const zelta7& root, validator& store)
{
    for (const module& m : root.modules) {
        if (m.modif != device_code::panel_1553 && m.modif != device_code::panel_1585)
            continue;
        const std::string& group = m.group(channel_type_definition::di);
        if (group.empty() || m.address < first_panel_address || m.address - first_panel_address >= root.panels.size())
            continue;
        const panel& pan = root.panels[m.address - first_panel_address];
        const std::string letters[3] = { "A", "B", tr_utf8("validator", "C") };
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string channel_name = group + "." + std::to_string(i + 1);
            cnumber ref;
            try {
                ref = cnumber::parse(channel_name);
            } catch (const std::out_of_range&) {
                continue; // a group number beyond 32 bits names no channel
            }
            if (!ref.is_channel() || !channel_used_in_logic(ref, root.prog))
                continue;
            const panel_button& button = pan.config.buttons[i];
            store.add(button.enabled,
                      tr_format("validator", "Button %s(%s) not active but used in logic", letters[i], channel_name),
                      &pan, 0, validator::warning);
            if (i == 0 && button.enabled)
                store.add(button.mode.value() != button_mode_definition::dscreen,
                          tr_format("validator", "Button A(%s) in DScreen mode and used in logic", channel_name),
                          &pan, 0, validator::warning);
        }
    }
}

bool refers_to(const block& b, const cnumber& ref)
{
    for (const block_arg& a : b.args)
        if (a.is_ref() && a.ref() == ref)
            return true;
    return false;
}

} // namespace

std::string compile_error_symbol(const exception& e)
{
    if (const auto* syntax = dynamic_cast<const program::syntax_error*>(&e)) {
        if (!syntax->statement.empty())
            return trimmed(syntax->statement);
        const std::string& near = syntax->near_text;
        const std::size_t eq = near.find('=');
        if (eq == 0)
            return std::string();
        return trimmed(eq == std::string::npos ? near : near.substr(0, eq - 1));
    }
    if (const auto* missing = dynamic_cast<const program::argument_not_found*>(&e))
        return missing->argument;
    return std::string();
}

void check_public_declarations(program& prog)
{
    static const boost::regex declaration("\\s*public\\s*(\\w+)\\s*=.*");
    prog.names.clear();
    for (const subprogram& s : prog) {
        if (s.view.value() == SUBPROGRAM_SCHEMA) {
            for (const schema_block& record : s.poses)
                if (record.is_public)
                    prog.register_name(record.name, s.caption(), false);
            continue;
        }
        const std::string text = s.get_text();
        if (text.find("public") == std::string::npos)
            continue;
        std::size_t from = 0;
        while (from <= text.size()) {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(from, end - from);
            boost::smatch m;
            if (line.find("public") != std::string::npos && boost::regex_match(line, m, declaration))
                prog.register_name(m[1].str(), s.caption(), false);
            from = end + 1;
        }
    }
}

bool channel_used_in_logic(const cnumber& ref, const program& prog)
{
    for (const block& b : prog.generated()) {
        const std::uint32_t opcode = b.algorithm.value();
        if (opcode != OP_DELAY && opcode != OP_SET_LIM && refers_to(b, ref))
            return true;
    }
    for (const subprogram& s : prog)
        for (const block& b : s)
            if (refers_to(b, ref))
                return true;
    return false;
}

void zelta7::do_validate(validator& store)
{
    check_public_declarations(prog);
    recompile_subprograms(prog, store);

    cpu.validate(store);
    nodes.validate(store);
    links.validate(store);
    modules.validate(store);
    chans.validate(store);
    prog.validate(store);
    stages.validate(store);
    tasks.validate(store);
    tables.validate(store);
    regs.validate(store);
    valves.validate(store);
    panels.validate(store);

    check_ip_addresses(*this, store);
    check_net_addresses(*this, store);
    check_panel_buttons(*this, store);
}
