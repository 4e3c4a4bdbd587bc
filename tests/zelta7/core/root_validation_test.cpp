// The validation of a whole configuration: public names, recompilation, and the checks
// across parts (IP and network addresses used twice, panel buttons used by the program).
#include "zelta7/devices/configuration_validation.h"

#include "common/exception.h"
#include "common/validator.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/temp_registry.h"
#include "support/validator_rows.h"

#include <gtest/gtest.h>

#include <boost/algorithm/string/trim.hpp>

#include <boost/asio/ip/address_v4.hpp>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using boost::asio::ip::make_address_v4;
using ct = channel_type_definition;
using test::error_row;
using test::message_row;
using test::rows_of;
using test::warning_row;
using rows = std::vector<message_row>;

// Every test gets an empty registry of its own: the processor and panels read link settings.
class root_validation : public test::temp_registry {
protected:
    void prepare()
    {
        // Addresses no default part uses, so that each test sets up only its own conflicts.
        root->cpu.net_master.hostname = make_address_v4("10.1.0.1");
        root->cpu.net_master.gateway = make_address_v4("10.1.0.254");
        root->cpu.net_master.netmask = make_address_v4("255.255.255.0");
    }

    rows validate()
    {
        validator store(root.get());
        root->validate(store);
        return rows_of(store);
    }

    subprogram& add_text(const std::string& caption, const std::string& text)
    {
        subprogram s;
        s.set_caption(caption);
        s.set_text(text, false, true);
        root->prog.push_back(s);
        return root->prog.at(root->prog.size() - 1);
    }

    // A panel module of the type in slot i, the panel's firmware as given.
    panel& panel_on_bus(std::size_t i, std::uint32_t type = 1553, char letter = 'K', std::uint8_t verpo = 1)
    {
        module& m = root->modules.make_module(type, true);
        m.address = static_cast<std::uint32_t>(41 + i);
        m.set_group(ct::di, "DI" + std::to_string(i + 1));
        panel& p = root->panels[i];
        p.set_version(version(module_modif(type)));
        p.ver.modpo = static_cast<std::uint8_t>(letter);
        p.ver.verpo = verpo;
        return p;
    }

    const unit* modules() const { return &root->modules; }

    // The texts of the IP conflicts alone, where the parts' own checks do not matter.
    std::vector<std::string> ip_conflicts()
    {
        std::vector<std::string> out;
        for (const message_row& r : validate())
            if (r.text.rfind("Duplication IP", 0) == 0)
                out.push_back(r.text);
        return out;
    }

    void SetUp() override
    {
        test::temp_registry::SetUp();
        root = std::make_unique<zelta7>();
        prepare();
    }

    // Made once the test's registry is in place: processors and panels read link settings.
    std::unique_ptr<zelta7> root;
};

// Each public name with the hash of its subprogram's caption.
std::vector<std::pair<std::string, std::uint32_t>> public_names(const program& p)
{
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const name_hash_record& r : p.names)
        out.emplace_back(r.name, r.cap_hash);
    return out;
}

TEST_F(root_validation, a_new_configuration_passes)
{
    EXPECT_EQ(validate(), rows());
}

TEST_F(root_validation, public_declarations_are_rebuilt_from_the_subprograms)
{
    add_text("Main", "  public   x1 = NOT(1)\n"
                     "public y\n"
                     "a = NOT(1) // public b = 2\n"
                     "publicz=ADD(1; 2)\n"
                     "public w = NOT(2)\r\n");
    add_text("Plain", "a = NOT(1)\n");
    subprogram drawing;
    drawing.set_caption("Drawn");
    drawing.view = SUBPROGRAM_SCHEMA;
    schema_block open;
    open.name = "level";
    open.is_public = true;
    schema_block closed;
    closed.name = "inner";
    drawing.poses = { open, closed };
    root->prog.push_back(drawing);
    root->prog.register_name("stale", "Gone", false);

    check_public_declarations(root->prog);
    EXPECT_EQ(public_names(root->prog),
              (std::vector<std::pair<std::string, std::uint32_t>>{ { "x1", name_hash("Main") },
                                                                  { "z", name_hash("Main") },
                                                                  { "w", name_hash("Main") },
                                                                  { "level", name_hash("Drawn") } }));
}

TEST_F(root_validation, subprograms_without_blocks_are_compiled)
{
    subprogram& s = add_text("Main", "a = NOT(1)\npublic b = NOT(a)\n");
    s.valid = false;
    EXPECT_EQ(validate(), rows());
    EXPECT_EQ(s.size(), 2u);
    EXPECT_TRUE(s.valid);
    // The text is kept as the project file gives it back, without the line feed at its end.
    EXPECT_EQ(s.get_text(), "a = NOT(1)\npublic b = NOT(a)");
    ASSERT_NE(root->prog.find_name_record("b", "Main"), nullptr);

    // Blocks whose subprogram references resolve stay as they are, whatever the text says.
    s.set_text("a = NOT(1)\n", false, true);
    EXPECT_EQ(validate(), rows());
    EXPECT_EQ(s.size(), 2u);

    // A diagram is compiled from its records, and keeps their text.
    subprogram drawing;
    drawing.set_caption("Drawn");
    drawing.view = SUBPROGRAM_SCHEMA;
    schema_block record;
    record.body = "c = NOT(1)";
    drawing.poses = { record, record };
    drawing.poses[1].body = "d = NOT(c)";
    root->prog.push_back(drawing);
    EXPECT_EQ(validate(), rows());
    const subprogram& drawn = root->prog.at(1);
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn.get_text(), "c = NOT(1)\nd = NOT(c)");
}

TEST_F(root_validation, unresolved_subprogram_references_are_compiled_again)
{
    add_text("Lib", "public level = NOT(1)\n");
    subprogram& user = add_text("User", "a = ADD(level; 1)\n");
    EXPECT_EQ(validate(), rows());
    ASSERT_EQ(user.size(), 1u);
    ASSERT_TRUE(user.at(0).args[0].ref().is_subprogram());

    // The declaration is gone: the user's blocks no longer resolve, and its compilation fails
    // on the name.
    root->prog.at(0).set_text("other = NOT(1)\n", false, true);
    root->prog.at(0).clear_blocks();
    EXPECT_EQ(validate(), rows({ error_row("Compile error: Block a: Argument name not found: \"level\"", &user, -1),
                                 error_row("Subprogram can't be empty", &user, -1) }));
    EXPECT_TRUE(user.empty());
    EXPECT_EQ(root->prog.at(0).size(), 1u);
}

TEST_F(root_validation, compile_errors_name_their_symbol)
{
    struct compile_case {
        std::string text;
        std::string message;
        std::string symbol;
    };
    std::string many;
    for (int i = 0; i < 33; ++i)
        many += (i ? ";" : "") + std::to_string(i);
    const std::string too_many = "Block " + tagged_enum<block_type_definition>::caption(OP_ADD)
                                 + " too many arguments (max 32)";
    const compile_case cases[] = {
        // The line parsers keep the offending line up to the failing token.
        { "a = NOT(1)\nbad = NOSUCH(1)\n", "Compile error: bad = NOSUCH( - token_error", "bad = NOSUCH(" },
        { "a = NOT(1)\n  this is no statement\n", "Compile error: this is no statement - Last tok",
          "this is no statement" },
        { "a = NOT(1)\n= NOT(2)\n", "Compile error: = NOT - All parser in errors", "= NOT" },
        // The statement parser keeps the statement, which has no "=" here.
        { "a = ADD(" + many + ")\n", "Compile error: Main: syntax error near " + too_many, too_many },
        { "a = ADD(zzz)\n", "Compile error: Block a: Argument name not found: \"zzz\"", "zzz" },
    };
    for (const compile_case& c : cases) {
        root->prog.resize(0);
        subprogram& s = add_text("Main", c.text);
        s.valid = true;
        validator store(root.get());
        root->validate(store);
        // The program's own check then finds the subprogram empty.
        ASSERT_EQ(store.size(), 2u) << c.text;
        EXPECT_EQ(store.messages.back().text, "Subprogram can't be empty");
        const validator_message& m = store.messages.front();
        EXPECT_EQ(m.text, c.message);
        EXPECT_EQ(m.kind, 1u);
        EXPECT_EQ(m.object, &s);
        EXPECT_EQ(m.field, -1);
        EXPECT_EQ(m.symbol, c.symbol) << c.text;
        // The source stays as the text (as the file keeps it); no blocks, and no longer valid.
        EXPECT_EQ(s.get_text(), boost::algorithm::trim_copy(std::string(c.text)));
        EXPECT_TRUE(s.empty());
        EXPECT_FALSE(s.valid);
    }
}

TEST_F(root_validation, a_failing_subprogram_does_not_stop_the_others)
{
    subprogram& bad = add_text("Bad", "a = ADD(nothing)\n");
    subprogram& good = add_text("Good", "b = NOT(1)\n");
    const rows got = validate();
    EXPECT_EQ(got, rows({ error_row("Compile error: Block a: Argument name not found: \"nothing\"", &bad, -1),
                          error_row("Subprogram can't be empty", &bad, -1) }));
    EXPECT_EQ(good.size(), 1u);
}

TEST_F(root_validation, ip_address_used_twice)
{
    node n;
    n.address = make_address_v4("10.1.0.1");
    root->nodes.push_back(n);
    const std::string node_name = root->nodes.at(0).display_name();
    EXPECT_EQ(validate(),
              rows({ error_row("Duplication IP " + node_name + " with Processor Master", modules(), -1),
                     error_row("Duplication IP Processor Master with " + node_name, modules(), -1) }));

    // Links may share their address with each other, not with anything else.
    root->nodes.at(0).address = make_address_v4("10.1.0.9");
    root->links.at(0).addr = make_address_v4("10.1.0.7");
    root->links.at(1).addr = make_address_v4("10.1.0.7");
    EXPECT_EQ(validate(), rows());
    root->links.at(1).addr = make_address_v4("10.1.0.9");
    const std::string link_name = root->links.at(1).display_name();
    EXPECT_EQ(validate(),
              rows({ error_row("Duplication IP " + link_name + " with " + node_name, modules(), -1),
                     error_row("Duplication IP " + node_name + " with " + link_name, modules(), -1) }));
}

TEST_F(root_validation, the_reserve_interface_counts_with_reserve)
{
    processor& cpu = root->cpu;
    cpu.net_reserv = cpu.net_master;
    // On a 785 the second LAN and the virtual interfaces never count.
    cpu.lan2_net_master = cpu.net_master;
    cpu.vlan1 = cpu.net_master;
    cpu.has_virt = true;
    EXPECT_EQ(ip_conflicts(), std::vector<std::string>());
    cpu.reserve = true;
    EXPECT_EQ(ip_conflicts(), (std::vector<std::string>{ "Duplication IP Processor Master with Processor Reserv",
                                                          "Duplication IP Processor Reserv with Processor Master" }));
    // An address of 0 takes part in no comparison.
    cpu.net_master.hostname = make_address_v4("0.0.0.0");
    cpu.net_reserv.hostname = make_address_v4("0.0.0.0");
    EXPECT_EQ(ip_conflicts(), std::vector<std::string>());
}

TEST_F(root_validation, second_lan_and_virtual_interfaces_of_the_801)
{
    processor& cpu = root->cpu;
    cpu.ver = version(module_modif(801));
    cpu.lan2_net_master.hostname = make_address_v4("10.3.0.1");
    cpu.lan2_net_reserv.hostname = make_address_v4("10.3.0.1");
    cpu.vlan1.hostname = make_address_v4("10.3.0.1");
    cpu.vlan2.hostname = make_address_v4("10.4.0.1");
    // Without "reserve" the reserve and virtual interfaces are ignored, also on an 801.
    cpu.has_virt = true;
    EXPECT_EQ(ip_conflicts(), std::vector<std::string>());

    cpu.reserve = true;
    cpu.net_reserv.hostname = make_address_v4("10.2.0.1");
    EXPECT_EQ(ip_conflicts(), (std::vector<std::string>{
                               "Duplication IP lan2 Processor Master with lan2 Processor Reserv",
                               "Duplication IP lan2 Processor Master with vlan1 Processor",
                               "Duplication IP lan2 Processor Reserv with lan2 Processor Master",
                               "Duplication IP lan2 Processor Reserv with vlan1 Processor",
                               "Duplication IP vlan1 Processor with lan2 Processor Master",
                               "Duplication IP vlan1 Processor with lan2 Processor Reserv" }));

    cpu.has_virt = false;
    EXPECT_EQ(ip_conflicts(), (std::vector<std::string>{
                               "Duplication IP lan2 Processor Master with lan2 Processor Reserv",
                               "Duplication IP lan2 Processor Reserv with lan2 Processor Master" }));
}

TEST_F(root_validation, panels_and_ethernet_modules_take_part_with_their_modules)
{
    // A processor letter under which panels of F still pass the module list's checks.
    root->cpu.ver.modpo = 'O';
    panel& off_bus = root->panels[2];
    off_bus.config.net_settings.hostname = make_address_v4("10.1.0.1");
    off_bus.config.addr = root->cpu.net_master.addr;
    EXPECT_EQ(validate(), rows());

    panel& first = panel_on_bus(0, 1553, 'K');
    first.config.net_settings.hostname = make_address_v4("10.1.0.1");
    const std::string name = first.id_text();
    EXPECT_EQ(validate(), rows({ error_row("Duplication IP " + name + " with Processor Master", modules(), -1),
                                 error_row("Duplication IP Processor Master with " + name, modules(), -1) }));

    // Before G the panel has no interface of its own; from verpo 2 its converter counts.
    first.ver.modpo = 'F';
    EXPECT_EQ(validate(), rows());
    panel& big = panel_on_bus(1, 1601, 'P', 2);
    big.config.light_level = 50;
    big.config.con_type = connection_type_definition::z650;
    big.config.con_650ip = make_address_v4("10.1.0.1");
    big.config.net_settings.hostname = make_address_v4("10.5.0.1");
    const std::string bus = big.id_text() + "(data bus)";
    EXPECT_EQ(validate(), rows({ error_row("Duplication IP " + bus + " with Processor Master", modules(), -1),
                                 error_row("Duplication IP Processor Master with " + bus, modules(), -1) }));

    big.config.con_650ip = make_address_v4("10.5.0.2");
    qxc_module& q = dynamic_cast<qxc_module&>(root->modules.make_module(1089, true));
    q.address = 7;
    q.qx410.names[0] = "AI1";
    q.qx410.net.hostname = make_address_v4("10.5.0.1");
    q.qx410.net.gateway = make_address_v4("10.5.0.254");
    q.qx410.net.netmask = make_address_v4("255.255.255.0");
    // In text order: "Module addr 7" before "Panel 2".
    EXPECT_EQ(validate(), rows({ error_row("Duplication IP Module addr 7 with " + big.id_text(), modules(), -1),
                                 error_row("Duplication IP " + big.id_text() + " with Module addr 7", modules(), -1) }));
}

TEST_F(root_validation, network_addresses_of_panels_and_processor)
{
    root->cpu.net_master.addr = 1;
    root->cpu.net_reserv.addr = 2;
    panel& a = panel_on_bus(0);
    panel& b = panel_on_bus(1);
    panel& c = panel_on_bus(2);
    root->panels[3].config.addr = 1; // its module is missing
    a.config.addr = 1;
    b.config.addr = 5;
    c.config.addr = 5;
    EXPECT_EQ(validate(), rows({ error_row("Duplication net address " + a.id_text() + " with Main Proc", modules(), -1),
                                 error_row("Duplication net address " + b.id_text() + " with " + c.id_text(), modules(), -1),
                                 error_row("Duplication net address " + c.id_text() + " with " + b.id_text(), modules(), -1) }));

    // The reserve counts with "reserve" only.
    c.config.addr = 2;
    EXPECT_EQ(validate(), rows({ error_row("Duplication net address " + a.id_text() + " with Main Proc", modules(), -1) }));
    root->cpu.reserve = true;
    root->cpu.net_reserv.hostname = make_address_v4("10.1.0.2");
    root->cpu.net_reserv.gateway = make_address_v4("10.1.0.254");
    root->cpu.net_reserv.netmask = make_address_v4("255.255.255.0");
    root->cpu.net_reserv.mac = { 0x02, 0, 0, 0, 0, 0x02 };
    root->cpu.net_master.mac = { 0x02, 0, 0, 0, 0, 0x01 };
    EXPECT_EQ(validate(), rows({ error_row("Duplication net address " + a.id_text() + " with Main Proc", modules(), -1),
                                 error_row("Duplication net address " + c.id_text() + " with Res Proc", modules(), -1) }));
}

TEST_F(root_validation, panel_buttons_used_by_the_program)
{
    panel& p = panel_on_bus(0, 1553, 'K');
    root->modules.at(1).set_group(ct::di, "DI3");
    for (std::uint32_t i = 0; i < 4; ++i)
        root->chans.find_channel(cnumber(2, i))->enabled = true;
    add_text("Main", "a = NOT(DI3.2)\nb = NOT(DI3.1)\nc = AND(DI3.3; DI3.4)\n");
    p.config.buttons[0].enabled = true;
    p.config.buttons[0].mode = button_mode_definition::custom;
    EXPECT_EQ(validate(), rows({ warning_row("Button B(DI3.2) not active but used in logic", &p, 0),
                                 warning_row("Button C(DI3.3) not active but used in logic", &p, 0) }));

    p.config.buttons[0].mode = button_mode_definition::dscreen;
    p.config.buttons[1].enabled = true;
    p.config.buttons[2].enabled = true;
    EXPECT_EQ(validate(), rows({ warning_row("Button A(DI3.1) in DScreen mode and used in logic", &p, 0) }));

    p.config.buttons[0].enabled = false;
    EXPECT_EQ(validate(), rows({ warning_row("Button A(DI3.1) not active but used in logic", &p, 0) }));

    // A panel module without a group has nothing to check; its enabled inputs now belong
    // to no module.
    root->modules.at(1).set_group(ct::di, "");
    EXPECT_EQ(validate(), rows({ warning_row("Group DI3 have enabled chans but not assigned to module",
                                             root->chans.find_group(cnumber::from_group(2)), 0) }));
}

TEST(compile_error_symbol, by_kind_of_failure)
{
    subprogram main;
    main.set_caption("Main");
    // The statement form is cut before the character that precedes its first "=".
    EXPECT_EQ(compile_error_symbol(program::syntax_error(main, " x1 = FOO(1)\ny = 2", 3)), "x1");
    EXPECT_EQ(compile_error_symbol(program::syntax_error(main, "x1=FOO(1)", 3)), "x");
    EXPECT_EQ(compile_error_symbol(program::syntax_error(main, "= FOO(1)", 3)), "");
    EXPECT_EQ(compile_error_symbol(program::syntax_error(main, "  no sign here ", 3)), "no sign here");
    // The line form whole; the form with a line number keeps nothing to look for.
    EXPECT_EQ(compile_error_symbol(program::syntax_error("message", " b = NOT( ")), "b = NOT(");
    EXPECT_EQ(compile_error_symbol(program::syntax_error("Main", "b = NOT(", 4)), "");
    EXPECT_EQ(compile_error_symbol(program::argument_not_found("a", " level ")), " level ");
    EXPECT_EQ(compile_error_symbol(exception("other")), "");
}

TEST(channel_used_in_logic, references_in_the_program)
{
    program prog;
    const cnumber di(0, 1);
    EXPECT_FALSE(channel_used_in_logic(di, prog));

    // The DELAY and SET_LIM blocks the configuration generates are not the program's logic.
    prog.generated().add_block(OP_DELAY).add_ref_arg(di, false);
    prog.generated().add_block(OP_SET_LIM).add_ref_arg(di, false);
    EXPECT_FALSE(channel_used_in_logic(di, prog));
    prog.generated().add_block(OP_NOT).add_ref_arg(di, true);
    EXPECT_TRUE(channel_used_in_logic(di, prog));

    program other;
    subprogram s;
    s.add_block(OP_DELAY).add_ref_arg(cnumber(0, 2), false);
    s.add_block(OP_NOT).add_value_arg(1.0f, false);
    other.push_back(s);
    // In the user's subprograms every block counts; the whole group or a neighbour does not.
    EXPECT_TRUE(channel_used_in_logic(cnumber(0, 2), other));
    EXPECT_FALSE(channel_used_in_logic(di, other));
    EXPECT_FALSE(channel_used_in_logic(cnumber::from_group(0), other));
}

TEST_F(root_validation, the_full_configuration)
{
    std::unique_ptr<zelta7> full = test::make_full_config();
    const program before = full->prog;
    validator store(full.get());
    full->validate(store);
    const rows got = rows_of(store);

    // Its text subprograms come without blocks, as from a project file: each is compiled,
    // keeps its text and is valid.
    ASSERT_EQ(full->prog.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const subprogram& s = full->prog.at(i);
        EXPECT_FALSE(s.empty()) << s.caption();
        EXPECT_TRUE(s.valid) << s.caption();
        EXPECT_EQ(s.get_text(), before.at(i).get_text()) << s.caption();
    }
    // A public name that no subprogram declares any more is gone.
    ASSERT_NE(before.find_name_record("level", "Sub0"), nullptr);
    EXPECT_EQ(full->prog.find_name_record("level", "Sub0"), nullptr);
    // No address is used twice, and no program reads a panel button: every message is one
    // of a part's own, in the parts' order.
    validator parts(full.get());
    for (unit* part : std::initializer_list<unit*>{ &full->cpu, &full->nodes, &full->links, &full->modules,
                                                    &full->chans, &full->prog, &full->stages, &full->tasks,
                                                    &full->tables, &full->regs, &full->valves, &full->panels })
        part->validate(parts);
    EXPECT_TRUE(got == rows_of(parts));

    // The module list's messages: the modules that fill the list to its cap serve no channel
    // group, and its ports with gaps.
    rows about_modules;
    std::size_t without_groups = 0;
    for (const message_row& r : got) {
        if (r.object != &full->modules)
            continue;
        if (r.text.find("channel group empty") != std::string::npos)
            ++without_groups;
        else
            about_modules.push_back(r);
    }
    EXPECT_GT(without_groups, 0u);
    // Then one message per panel and processor version the compatibility table refuses (the
    // 801 of letter S shows as 1.18, and as R less 17 as 1.01).
    const auto not_compatible = [&](const char* cpu, const char* pnl) {
        return error_row(std::string("321 - Universal processor module 520 ") + cpu + " and panel " + pnl
                             + " are not compatabily.",
                         &full->modules, -1);
    };
    EXPECT_EQ(about_modules,
              rows({ error_row("Module 310: Port 2 Groups has spaces", &full->modules, 7),
                     error_row("Module 320: Port 2 Groups has spaces", &full->modules, 8),
                     error_row("Module 410: Groups has spaces", &full->modules, 9),
                     not_compatible("1.18", "1.06"), not_compatible("1.01", "1.06"),
                     not_compatible("1.18", "1.02"), not_compatible("1.18", "1.02"),
                     not_compatible("1.01", "1.02"), not_compatible("1.01", "1.05"),
                     not_compatible("1.18", "1.05"), not_compatible("1.01", "1.05"),
                     not_compatible("1.18", "1.03"), not_compatible("1.01", "1.03"),
                     not_compatible("1.01", "1.10"), not_compatible("1.18", "1.00"),
                     not_compatible("1.01", "1.00") }));
}

} // namespace
