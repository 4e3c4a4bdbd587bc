// The module list's checks: every rule on both sides of its condition, with the whole list
// of messages (text, kind, object, field) it leaves.
#include "zelta7/devices/module_list_validation.h"

#include "common/validator.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/zelta7.h"

#include "support/device_test_support.h"
#include "support/validator_rows.h"

#include "module_test_support.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/address_v4.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using boost::asio::ip::make_address_v4;
using ct = channel_type_definition;
using test::error_row;
using test::message_row;
using test::rows_of;
using test::warning_row;
using rows = std::vector<message_row>;

// Expected texts are built from the module table's own caption, so they follow whatever caption a
// type number carries.
std::string caption(std::uint32_t type)
{
    return module_modif(type).caption();
}

// Looks the channel up by its parsed number; the failed expectation carries the name, so the log
// shows which lookup missed.
channel& channel_at(zelta7& config, const char* name)
{
    channel* ch = config.chans.find_channel(cnumber::parse(name));
    EXPECT_NE(ch, nullptr) << name;
    return *ch;
}

// The cast does not check the channel's kind, so callers pass only DO names here.
discrete_output& output_at(zelta7& config, const char* name)
{
    return static_cast<discrete_output&>(channel_at(config, name));
}

// Each test starts from a freshly made configuration whose default module list already carries the
// processor, as the first test and collect_group_users show.
class module_list_validation : public registry_sandbox {
protected:
    // Runs only the module list's checks against a store made for the whole configuration, so
    // messages from other parts of the configuration never reach the compared rows; the tests
    // compare the rows in order.
    rows validate()
    {
        validator store(root.get());
        root->modules.validate(store);
        return rows_of(store);
    }

    // The version is rebuilt from the module type first and the letter written afterwards, since
    // assigning the whole version replaces any letter set before it.
    void set_processor(std::uint32_t type, char letter)
    {
        root->cpu.ver = version(module_modif(type));
        root->cpu.ver.modpo = static_cast<std::uint8_t>(letter);
    }

    // Rows raised by the list as a whole point at this object, so expected rows pass it; its
    // address changes whenever root is replaced.
    const unit* list() const { return &root->modules; }

    // The registry comes up before the configuration is made, as the field's comment requires;
    // reversing the two steps would build processors and panels before their registry exists.
    void SetUp() override
    {
        test::temp_registry::SetUp();
        root = std::make_unique<zelta7>();
    }

    // Made once the test's registry is in place: processors and panels read link settings.
    std::unique_ptr<zelta7> root;
};

// Both the default processor and an 801 at letter 'R' give no rows when nothing else is in the
// list.
TEST_F(module_list_validation, a_list_with_only_the_processor_passes)
{
    EXPECT_EQ(validate(), rows());
    set_processor(801, 'R');
    EXPECT_EQ(validate(), rows());
}

// Only the second module at 3 and the one at 0 are reported, not their earlier partners; address 0
// clashes with an entry already in the list, and its text stops after "address ". The last number
// is the later module's place, counting the processor as 1: DI2 is third, DI3 fourth. DI4 at 4 is
// unique.
TEST_F(module_list_validation, duplicate_addresses_name_the_later_module)
{
    add(root->modules, 273, 3).set_group(ct::di, "DI1");
    add(root->modules, 273, 3).set_group(ct::di, "DI2");
    add(root->modules, 273, 0).set_group(ct::di, "DI3");
    add(root->modules, 273, 4).set_group(ct::di, "DI4");
    EXPECT_EQ(validate(), rows({ error_row("Duplicate address 3", list(), 3),
                                 error_row("Duplicate address ", list(), 4) }));
}

// Address 42 is shown as "Panel 2" instead of a number; the row still belongs to the second added
// module, third in the list.
TEST_F(module_list_validation, a_panel_address_shows_as_panel)
{
    add(root->modules, 273, 42).set_group(ct::di, "DI1");
    add(root->modules, 273, 42).set_group(ct::di, "DI2");
    EXPECT_EQ(validate(), rows({ error_row("Duplicate address Panel 2", list(), 3) }));
}

// Each case sets only the processor's letter on its default type, adds one module at address 1 and
// compares the full rows; the pulse module 354 is refused under B and C but not D, while the 337
// input passes under B.
TEST_F(module_list_validation, input_and_output_modules)
{
    struct io_case {
        const char* name;
        std::uint32_t type;
        std::uint32_t group_type;
        const char* group;
        char processor_letter;
        rows expected;
    };
    // A missing group gives a warning built on the module's caption, whereas the pulse text is
    // fixed and does not follow any caption.
    const std::string empty_273 = caption(273) + ": channel group empty";
    const std::string empty_657 = caption(657) + ": channel group empty";
    const std::string pulse = "162: in this version of proc this module not compatible";
    // The objects stay null in the table because list() points into a root that every case
    // replaces; under B with no group, the warning comes ahead of the compatibility error.
    const io_case cases[] = {
        { "input with group", 273, ct::di, "DI1", 'S', {} },
        { "input without group", 273, ct::di, "", 'S', { warning_row(empty_273, nullptr, 2) } },
        { "output without group", 657, ct::ao, "", 'S', { warning_row(empty_657, nullptr, 2) } },
        { "pulse module under C", 354, ct::pi, "AI1", 'C', { error_row(pulse, nullptr, 2) } },
        { "pulse module under D", 354, ct::pi, "AI1", 'D', {} },
        { "pulse module without group under B", 354, ct::pi, "", 'B',
          { warning_row(caption(354) + ": channel group empty", nullptr, 2), error_row(pulse, nullptr, 2) } },
        { "other input under B", 337, ct::ai, "AI1", 'B', {} },
    };
    // A fresh configuration per case keeps one case's module out of the next case's list.
    for (const io_case& c : cases) {
        root = std::make_unique<zelta7>();
        root->cpu.ver.modpo = static_cast<std::uint8_t>(c.processor_letter);
        add(root->modules, c.type, 1).set_group(c.group_type, c.group);
        // The copy leaves the table untouched while each row gets this case's list as its object.
        rows expected = c.expected;
        for (message_row& r : expected)
            r.object = list();
        EXPECT_EQ(validate(), expected) << c.name;
    }
}

// An in16 slot needs both of its group names, an in8 slot only the first, and a slot typed none is
// not looked at. Slot 0 lacks its second name and slot 1 its first, giving one warning each in
// slot order with the group numbered from 1; slot 3 is full.
TEST_F(module_list_validation, comm_module_slots_need_their_group_names)
{
    qxc_module& q = add_qxc(root->modules, 1169, 2);
    q.at(0).type = rvm_module_definition::in16;
    q.at(0).names = { "AI1", "" };
    q.at(1).type = rvm_module_definition::in8;
    q.at(1).names = { "", "AI9" }; // the second name does not count for in8
    q.at(2).type = rvm_module_definition::none;
    q.at(2).names = { "", "" };
    q.at(3).type = rvm_module_definition::in16;
    q.at(3).names = { "AI2", "AI3" };
    const std::string in16 = rvm_module_type(rvm_module_definition::in16).caption();
    const std::string in8 = rvm_module_type(rvm_module_definition::in8).caption();
    EXPECT_EQ(validate(), rows({ warning_row(caption(1169) + ": " + in16 + " : channel group 2 empty", list(), 2),
                                 warning_row(caption(1169) + ": " + in8 + " : channel group 1 empty", list(), 2) }));
}

// A 310 with no names gets one warning for the module; its sixteen names split into two ports of
// eight, indexes 0 to 7 and 8 to 15.
TEST_F(module_list_validation, qx310_ports)
{
    qxc_module& q = add_qxc(root->modules, 1073, 1);
    EXPECT_EQ(validate(), rows({ warning_row(caption(1073) + ": channel groups empty", list(), 2) }));

    // Port 0 speaks zelbus: analog-output groups are refused there, whole groups and
    // channels alike; port 1 speaks Modbus and takes them.
    q.qx310.protocol_types = { protocol_type(1u), protocol_type(2u) };
    // Both "ao2" and the channel "AO3.4" are refused on the Zelbus port, so the analog-output
    // match ignores case here, while "AO5" on the Modbus port passes. The first port ending at
    // index 3 and the second starting at 8 is no gap.
    q.qx310.names = { "DI1", "ao2", "AO3.4", "DO1", "", "", "", "", "AO5", "DI2", "", "", "", "", "", "" };
    EXPECT_EQ(validate(), rows({ error_row("AO groups can't be assigned to ZELBUS", list(), 2),
                                 error_row("AO groups can't be assigned to ZELBUS", list(), 2) }));

    // Gaps: a name after an empty one in the same port.
    q.qx310.protocol_types = { protocol_type(2u), protocol_type(2u) };
    // DI3 follows an empty slot in the first port, reported as Port 1; the second port is filled
    // from its start.
    q.qx310.names = { "DI1", "", "DI3", "", "", "", "", "", "DI4", "DI5", "", "", "", "", "", "" };
    EXPECT_EQ(validate(), rows({ error_row("Module 310: Port 1 Groups has spaces", list(), 2) }));
    // The second port holds only index 15 after seven empty slots, reported as Port 2.
    q.qx310.names = { "DI1", "DI3", "", "", "", "", "", "", "", "", "", "", "", "", "", "DI4" };
    EXPECT_EQ(validate(), rows({ error_row("Module 310: Port 2 Groups has spaces", list(), 2) }));
    // Empty slots after the last name in a port are allowed, so nothing is reported.
    q.qx310.names = { "DI1", "DI3", "", "", "", "", "", "", "DI4", "DI5", "", "", "", "", "", "" };
    EXPECT_EQ(validate(), rows());
}

// Only enabled outputs typed PWM or RIM are refused when their group sits on a link module, each
// row on the output itself with field -1: DO3.6 is PWM but disabled and DO3.7 is enabled with its
// default type, so neither is reported.
TEST_F(module_list_validation, pwm_and_rim_outputs_on_link_modules)
{
    discrete_output& pwm = output_at(*root, "DO3.2");
    pwm.type = out_type_definition::pwm;
    pwm.enabled = true;
    discrete_output& rim = output_at(*root, "DO3.5");
    rim.type = out_type_definition::rim;
    rim.enabled = true;
    discrete_output& disabled = output_at(*root, "DO3.6");
    disabled.type = out_type_definition::pwm;
    output_at(*root, "DO3.7").enabled = true; // a signal output
    const std::string text = "Discrete output assigned to 310 can't be PWM or RIM";
    const rows expected = { error_row(text, &pwm, -1), error_row(text, &rim, -1) };

    // Each link module alone in the list.
    const auto only = [this](std::uint32_t type) -> qxc_module& {
        root->modules = module_list();
        return add_qxc(root->modules, type, 1);
    };
    // Index 8 is the first slot of the 310's second port.
    only(1073).qx310.names[8] = "DO3";
    EXPECT_EQ(validate(), expected);

    // The 320 is refused by the default processor, so an 801 is set first; index 32 starts its
    // third port of sixteen, and the lowercase "do3" still finds DO3.
    set_processor(801, 'S');
    only(1074).qx320.names[16 * 2] = "do3";
    EXPECT_EQ(validate(), expected);

    // With the 410, each enabled output in DO3 also gets a link row; the link rows for all three
    // come first, then the PWM and RIM rows.
    only(1089).qx410.names[0] = "DO3";
    // The 410 also checks the links the enabled outputs name: link 1 has no address yet.
    discrete_output& signal = output_at(*root, "DO3.7");
    EXPECT_EQ(validate(), rows({ error_row("Link 1 used is unspecified", &pwm, -1),
                                 error_row("Link 1 used is unspecified", &rim, -1),
                                 error_row("Link 1 used is unspecified", &signal, -1), error_row(text, &pwm, -1),
                                 error_row(text, &rim, -1) }));

    // Disabling PWM and RIM removes their rows, and giving links.at(0) an address clears DO3.7's
    // row, so link 1 is the vector's first entry.
    pwm.enabled = false;
    rim.enabled = false;
    root->links.at(0).addr = make_address_v4("10.0.0.5");
    EXPECT_EQ(validate(), rows());
}

// The 320 is refused by the default processor with field 0 and accepted by an 801 at 'S'; its
// names run in four ports of sixteen.
TEST_F(module_list_validation, qx320_ports_and_count)
{
    qxc_module& q = add_qxc(root->modules, 1074, 1);
    q.qx320.names[0] = "DI1";
    EXPECT_EQ(validate(), rows({ error_row("Module 320 not compatable with proc 510", list(), 0) }));

    set_processor(801, 'S');
    EXPECT_EQ(validate(), rows());

    q.qx320.names[0] = "";
    EXPECT_EQ(validate(), rows({ warning_row(caption(1074) + ": channel groups empty", list(), 0) }));

    // Zelbus port 1 with an analog-output group: no item, and the context of the 320.
    q.qx320.protocol_types[1] = 1u;
    q.qx320.protocol_types[2] = 2u;
    // Index 16 is the first slot of the Zelbus port, so AO1 is refused; index 32 lies in a Modbus
    // port, so AO2 passes without a row.
    q.qx320.names[16] = "AO1";
    q.qx320.names[32] = "AO2";
    EXPECT_EQ(validate(), rows({ error_row("AO groups can't be assigned to ZELBUS", list(), -1) }));

    // 17 names over the four ports, the last port with a gap.
    q.qx320.names = {};
    // Ports 1 to 3 take DI1 to DI15 in their first five slots, and port 4 takes DI16 at 48 and
    // DI17 at 50, leaving 49 empty.
    for (int i = 0; i < 5; ++i)
        q.qx320.names[i] = "DI" + std::to_string(i + 1);
    for (int i = 0; i < 5; ++i)
        q.qx320.names[16 + i] = "DI" + std::to_string(i + 6);
    for (int i = 0; i < 5; ++i)
        q.qx320.names[32 + i] = "DI" + std::to_string(i + 11);
    q.qx320.names[48] = "DI16";
    q.qx320.names[50] = "DI17";
    q.qx320.protocol_types = { protocol_type(2u), protocol_type(2u), protocol_type(2u), protocol_type(2u) };
    // The gap row comes before the count row, and both use field 2.
    EXPECT_EQ(validate(), rows({ error_row("Module 320: Port 4 Groups has spaces", list(), 2),
                                 error_row("Module 320: Groups count assigned exceeded 16", list(), 2) }));
    // Clearing DI17 removes the gap and leaves exactly 16 names, which the limit allows.
    q.qx320.names[50] = "";
    EXPECT_EQ(validate(), rows());
}

// The default processor accepts a 410, letter 'D' refuses it and 'E' accepts it; a 410 without
// names gets the empty warning ahead of the version error.
TEST_F(module_list_validation, qx410_interface_and_version)
{
    qxc_module& q = add_qxc(root->modules, 1089, 1);
    q.qx410.names[0] = "AI1";
    EXPECT_EQ(validate(), rows());

    root->cpu.ver.modpo = 'D';
    q.qx410.names[0] = "";
    EXPECT_EQ(validate(), rows({ warning_row("Module 410: channel groups empty", list(), 0),
                                 error_row("Module 410 not compatable with proc: version must be 1.4", list(), 0) }));

    root->cpu.ver.modpo = 'E';
    q.qx410.names[0] = "AI1";
    q.qx410.net.hostname = make_address_v4("0.0.0.0");
    q.qx410.net.gateway = make_address_v4("0.0.0.0");
    EXPECT_EQ(validate(), rows({ error_row("Module 410 IP address is empty", list(), 2),
                                 error_row("Module 410 IP address is not valid", list(), 2),
                                 error_row("gateway IP address is empty", list(), 2) }));

    q.qx410.net.hostname = make_address_v4("192.168.0.255");
    q.qx410.net.gateway = make_address_v4("192.168.0.1");
    EXPECT_EQ(validate(), rows({ error_row("Module 410 IP address is not valid", list(), 2) }));
}

// A name after an empty slot is a gap, and a slot whose name does not parse as a group counts as
// empty.
TEST_F(module_list_validation, qx410_gaps)
{
    qxc_module& q = add_qxc(root->modules, 1089, 1);
    const rows gap = { error_row("Module 410: Groups has spaces", list(), 2) };
    q.qx410.names[0] = "";
    q.qx410.names[1] = "AI1";
    EXPECT_EQ(validate(), gap);
    q.qx410.names[0] = "XX1"; // names no group
    EXPECT_EQ(validate(), gap);
    q.qx410.names[0] = "DI99999999999"; // nor does a number beyond 32 bits
    EXPECT_EQ(validate(), gap);
    // A real group in the first slot closes the gap.
    q.qx410.names[0] = "AI2";
    EXPECT_EQ(validate(), rows());
}

// A channel's dev_addr picks a link counted from 1, so dev_addr 4 names links.at(3). Link 2 is
// Modbus with an address, link 3 Zelbus with one, and link 4 Modbus without one.
TEST_F(module_list_validation, qx410_channels_and_their_links)
{
    qxc_module& q = add_qxc(root->modules, 1089, 1);
    q.qx410.names = { "DI1", "AO1", "AI1" };
    lnk& modbus = root->links.at(1);
    modbus.addr = make_address_v4("10.0.0.2");
    modbus.ptype = protocol_type_definition::modbus;
    lnk& zelbus = root->links.at(2);
    zelbus.addr = make_address_v4("10.0.0.3");
    zelbus.ptype = protocol_type_definition::zelbus;
    lnk& unset = root->links.at(3);
    unset.ptype = protocol_type_definition::modbus;

    // DI1.1 on the Modbus link with data space 2 fails the function-code check, while DI1.2 with
    // space 1 passes.
    channel& di_wrong_space = channel_at(*root, "DI1.1");
    di_wrong_space.enabled = true;
    di_wrong_space.net_par.dev_addr = 2;
    di_wrong_space.net_par.data_space = 2u;
    channel& di_right_space = channel_at(*root, "DI1.2");
    di_right_space.enabled = true;
    di_right_space.net_par.dev_addr = 2;
    di_right_space.net_par.data_space = 1u;
    // With dev_addr 0 neither the link nor the function code is checked, though space 3 is refused
    // on DI1.6 below.
    channel& di_no_link = channel_at(*root, "DI1.3");
    di_no_link.enabled = true;
    di_no_link.net_par.dev_addr = 0;
    di_no_link.net_par.data_space = 3u;
    // A dev_addr of 33 gives no row, just like 0.
    channel& di_past_links = channel_at(*root, "DI1.4");
    di_past_links.enabled = true;
    di_past_links.net_par.dev_addr = 33;
    // Disabled channels are skipped even with a link and a refused space.
    channel& di_disabled = channel_at(*root, "DI1.5");
    di_disabled.net_par.dev_addr = 2;
    di_disabled.net_par.data_space = 3u;
    // The link without an address still counts as Modbus, so DI1.6 gets both the unspecified-link
    // row and the function-code row.
    channel& di_unset_link = channel_at(*root, "DI1.6");
    di_unset_link.enabled = true;
    di_unset_link.net_par.dev_addr = 4;
    di_unset_link.net_par.data_space = 3u;

    // Only an analog output on the Zelbus link is refused: AO1.2 on Modbus and AI1.1 on Zelbus
    // pass.
    channel& ao_zelbus = channel_at(*root, "AO1.1");
    ao_zelbus.enabled = true;
    ao_zelbus.net_par.dev_addr = 3;
    channel& ao_modbus = channel_at(*root, "AO1.2");
    ao_modbus.enabled = true;
    ao_modbus.net_par.dev_addr = 2;

    // AI1.8 keeps its default data space and gets only the link row.
    channel& ai_unset_link = channel_at(*root, "AI1.8");
    ai_unset_link.enabled = true;
    ai_unset_link.net_par.dev_addr = 4;
    channel& ai_zelbus = channel_at(*root, "AI1.1");
    ai_zelbus.enabled = true;
    ai_zelbus.net_par.dev_addr = 3;

    // Rows follow the 410's names order DI1, AO1, AI1; within DI1 the link row comes before the
    // function-code rows, each row on its channel with field -1.
    EXPECT_EQ(validate(),
              rows({ error_row("Link 4 used is unspecified", &di_unset_link, -1),
                     error_row("Modbus settings function code is invalid value", &di_wrong_space, -1),
                     error_row("Modbus settings function code is invalid value", &di_unset_link, -1),
                     error_row("Analog output can't have zelbus link", &ao_zelbus, -1),
                     error_row("Link 4 used is unspecified", &ai_unset_link, -1) }));
}

// Space 0 fits cnumber(0, 0); space 1 fits (39, 15) but not (40, 0); space 2 fits (40, 0) but not
// (39, 15); space 3 fits (79, 7) but not (80, 0); space 4 fits nothing tried.
TEST(data_space_fits_group, spaces_by_group_kind)
{
    EXPECT_TRUE(data_space_fits_group(0, cnumber(0, 0)));
    EXPECT_TRUE(data_space_fits_group(1, cnumber(39, 15)));
    EXPECT_FALSE(data_space_fits_group(2, cnumber(39, 15)));
    EXPECT_TRUE(data_space_fits_group(2, cnumber(40, 0)));
    EXPECT_TRUE(data_space_fits_group(3, cnumber(79, 7)));
    EXPECT_FALSE(data_space_fits_group(1, cnumber(40, 0)));
    EXPECT_FALSE(data_space_fits_group(3, cnumber(80, 0)));
    EXPECT_FALSE(data_space_fits_group(4, cnumber(0, 0)));
}

// One row of the panel compatibility rules: the processor, the panel, and what fails.
struct panel_case {
    // The processor fields go through set_processor; the panel type is added at address 41 and its
    // letter set on panels[0].
    std::uint32_t cpu_type;
    char cpu_letter;
    std::uint32_t panel_type;
    char panel_letter;
    // The panel version texts of the failing checks, in order ("" for none); the first
    // processor text is the plain one, 801 from 'R' on shows its letter lowered by 17 in the
    // third check.
    std::vector<std::string> failing;
};

// Each row of the table runs in the fixture's fresh configuration.
class panel_compatibility : public module_list_validation,
                            public ::testing::WithParamInterface<panel_case> {};

// Builds the type's version with its letter shifted down by lower: 801 at 'R' with 17 gets 'A',
// and 1601 at 'L' with 8 gets 'D'.
std::string version_text(std::uint32_t type, char letter, int lower = 0)
{
    version v{ module_modif(type) };
    v.modpo = static_cast<std::uint8_t>(letter - lower);
    return v.to_string();
}

// The panel module at address 41 drives root->panels[0], whose version is set whole before its
// letter, as in set_processor. Compatibility rows point at the list with field -1, and any
// interface rows follow on the panel with field 0.
TEST_P(panel_compatibility, against_the_processor_letter)
{
    const panel_case c = GetParam();
    set_processor(c.cpu_type, c.cpu_letter);
    add(root->modules, c.panel_type, 41).set_group(ct::di, "DI1");
    panel& p = root->panels[0];
    p.set_version(version(module_modif(c.panel_type)));
    p.ver.modpo = static_cast<std::uint8_t>(c.panel_letter);
    // Panels up to F speak over the bus alone: their interface is not checked.
    p.config.net_settings.hostname = make_address_v4("0.0.0.0");
    p.config.net_settings.gateway = make_address_v4("0.0.0.0");

    rows expected;
    for (const std::string& texts : c.failing)
        expected.push_back(error_row(caption(c.cpu_type) + " " + texts + " are not compatabily.", list(), -1));
    // Only panels past F, or any 1601, have their interface checked, so only they give the two
    // address rows.
    if (c.panel_letter > 'F' || c.panel_type == 1601) {
        expected.push_back(error_row("IP address is empty", &p, 0));
        expected.push_back(error_row("gateway IP address is empty", &p, 0));
    }
    EXPECT_EQ(validate(), expected);
}

// Joins the processor's and the panel's version texts as the message shows them, each side lowered
// on its own.
std::string pair(std::uint32_t cpu_type, char cpu_letter, std::uint32_t panel_type, char panel_letter,
                 int cpu_lower = 0, int panel_lower = 0)
{
    return version_text(cpu_type, cpu_letter, cpu_lower) + " and panel "
           + version_text(panel_type, panel_letter, panel_lower);
}

// Neighbouring rows sit on both sides of a boundary, such as 785 'O' taking panel 1553 'J' where
// 'P' refuses it, so each rule is seen passing and failing.
INSTANTIATE_TEST_SUITE_P(
    table, panel_compatibility,
    ::testing::Values(
        // Below B anything goes.
        panel_case{ 785, 'A', 1553, 'B', {} },
        panel_case{ 785, 'A', 1553, 'L', {} },
        // B: B or C.
        panel_case{ 785, 'B', 1553, 'B', {} },
        panel_case{ 785, 'B', 1553, 'C', {} },
        panel_case{ 785, 'B', 1553, 'D', { pair(785, 'B', 1553, 'D') } },
        panel_case{ 785, 'B', 1601, 'C', {} },
        // C: D or E.
        panel_case{ 785, 'C', 1553, 'C', { pair(785, 'C', 1553, 'C') } },
        panel_case{ 785, 'C', 1553, 'D', {} },
        panel_case{ 785, 'C', 1585, 'E', {} },
        panel_case{ 785, 'C', 1553, 'F', { pair(785, 'C', 1553, 'F') } },
        // D and later: F to L, or any 1601.
        panel_case{ 785, 'D', 1553, 'E', { pair(785, 'D', 1553, 'E') } },
        panel_case{ 785, 'D', 1553, 'F', {} },
        panel_case{ 785, 'E', 1585, 'L', {} },
        panel_case{ 785, 'E', 1553, 'M', { pair(785, 'E', 1553, 'M') } },
        panel_case{ 785, 'E', 1601, 'C', {} },
        // P and later: 1601 from M (shown lowered by 8), others from K.
        panel_case{ 785, 'O', 1553, 'J', {} },
        panel_case{ 785, 'P', 1553, 'J', { pair(785, 'P', 1553, 'J') } },
        panel_case{ 785, 'P', 1553, 'K', {} },
        panel_case{ 785, 'P', 1601, 'L', { pair(785, 'P', 1601, 'L', 0, 8) } },
        panel_case{ 785, 'P', 1601, 'M', {} },
        // 801 from R: the processor shown lowered by 17; 1601 from O, others from L.
        panel_case{ 785, 'S', 1553, 'K', {} },
        panel_case{ 801, 'R', 1553, 'K', { pair(801, 'R', 1553, 'K', 17) } },
        panel_case{ 801, 'R', 1553, 'L', {} },
        panel_case{ 801, 'S', 1601, 'N', { pair(801, 'S', 1601, 'N', 17, 8) } },
        panel_case{ 801, 'S', 1601, 'O', {} },
        panel_case{ 801, 'S', 1553, 'A',
                    { pair(801, 'S', 1553, 'A'), pair(801, 'S', 1553, 'A'), pair(801, 'S', 1553, 'A', 17) } }));

// A 1553 at 'K' has its interface checked, and its default settings pass.
TEST_F(module_list_validation, panel_interface_needs_address_and_gateway)
{
    add(root->modules, 1553, 41).set_group(ct::di, "DI1");
    panel& p = root->panels[0];
    p.ver.modpo = 'K';
    EXPECT_EQ(validate(), rows());
    // A zero gateway is allowed while not_use_gate is set.
    p.config.net_settings.gateway = make_address_v4("0.0.0.0");
    p.config.net_settings.not_use_gate = true;
    EXPECT_EQ(validate(), rows());
    // Using the gate again while the gateway is still zero, together with a zeroed host, gives
    // both address rows on the panel.
    p.config.net_settings.not_use_gate = false;
    p.config.net_settings.hostname = make_address_v4("0.0.0.0");
    EXPECT_EQ(validate(), rows({ error_row("IP address is empty", &p, 0), error_row("gateway IP address is empty", &p, 0) }));
}

// Addresses 49 and 40 take no panel slot, so a panel at 'A', which processor C refuses in the
// table above, raises nothing.
TEST_F(module_list_validation, panel_modules_without_a_panel_slot_get_no_panel_checks)
{
    set_processor(785, 'C');
    root->panels[0].ver.modpo = 'A';
    add(root->modules, 1553, 49).set_group(ct::di, "DI1");
    add(root->modules, 1585, 40).set_group(ct::di, "DI2");
    EXPECT_EQ(validate(), rows());
}

// Module 594 is refused by 785 at 'P' and accepted at 'Q', and an 801 at 'R' takes it; the text
// names the processor's caption and version and then the module's caption.
TEST_F(module_list_validation, transistor_outputs_with_control_line)
{
    add(root->modules, 594, 1).set_group(ct::do_, "DO1");
    const std::string text = "Processor " + caption(785) + " " + version_text(785, 'P') + " and " + caption(594)
                             + " are not compatabily.";
    set_processor(785, 'P');
    EXPECT_EQ(validate(), rows({ error_row(text, list(), -1) }));
    set_processor(785, 'Q');
    EXPECT_EQ(validate(), rows());
    set_processor(801, 'R');
    EXPECT_EQ(validate(), rows());
}

// A group named by more than one module gives one row listing each claim as "module: caption addr:
// n; ", and a module that names it twice is listed twice. DI1 is claimed by the 273 and by both
// ports of the 310; AI2 is claimed by the 410 and by the comm module's in8 slot.
TEST_F(module_list_validation, groups_claimed_by_several_modules)
{
    add(root->modules, 273, 1).set_group(ct::di, "DI1");
    qxc_module& q = add_qxc(root->modules, 1073, 2);
    q.qx310.protocol_types = { protocol_type(2u), protocol_type(2u) };
    q.qx310.names[0] = "DI1";
    q.qx310.names[8] = "DI1";
    add(root->modules, 337, 3).set_group(ct::ai, "AI1");
    add(root->modules, 337, 4).set_group(ct::ai, "ai1"); // names compare exactly
    qxc_module& q410 = add_qxc(root->modules, 1089, 5);
    q410.qx410.names[0] = "AI2";
    qxc_module& rvm = add_qxc(root->modules, 1169, 6);
    rvm.at(0).type = rvm_module_definition::in8;
    rvm.at(0).names = { "AI2", "" };

    const std::string di1 = "module: " + caption(273) + " addr: 1; " + "module: " + caption(1073) + " addr: 2; "
                            + "module: " + caption(1073) + " addr: 2; ";
    const std::string ai2 = "module: " + caption(1089) + " addr: 5; " + "module: " + caption(1169) + " addr: 6; ";
    EXPECT_EQ(validate(), rows({ error_row("Group DI1 assingned in modules: " + di1, list(), 0),
                                 error_row("Group AI2 assingned in modules: " + ai2, list(), 0) }));
}

// collect_group_users adds one entry per name a module carries, without removing repeats.
TEST(collect_group_users, every_name_a_module_carries)
{
    module_list list;
    add(list, 273, 1).set_group(ct::di, "DI1");
    qxc_module& q320 = add_qxc(list, 1074, 2);
    q320.qx320.names[5] = "DI2";
    q320.qx320.names[20] = "DI3";
    q320.qx320.names[21] = "DI2";
    group_users users;
    // Each module of the list, including the processor, adds its own names.
    for (const module& m : list)
        collect_group_users(users, m);
    // The processor's empty name, the plain module's, and the 320's compacted list.
    EXPECT_EQ(users.size(), 5u);
    EXPECT_EQ(users.count(""), 1u);
    // DI2 counts twice, once for slot 5 and once for slot 21, so repeats from one module are kept.
    EXPECT_EQ(users.count("DI2"), 2u);
    EXPECT_EQ(users.count("DI3"), 1u);
}

} // namespace
