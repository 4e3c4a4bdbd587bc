/*
 * Tests the part of a channel that every channel type shares, using a list of discrete inputs:
 * saving and loading the common keys, channel and group names, display names built from panel
 * captions and program identifiers, blank collapsing, validation of panel captions and network
 * addresses, and the common comparison. Each fixture test installs a fake environment through a
 * scoped override for the life of the test. The modules, ports and links set on env therefore
 * change what validation and comparison see. Channels are picked by zero-based group and channel
 * index, while their names count from one, so di(1, 2) is DI2.3.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <memory>

using namespace channels_test;
using strings = std::vector<std::string>;

namespace {

// The discrete-input list with another type, so that its channels count as analog.
class analog_typed_groups : public discrete_input_groups {
public:
    // Reporting the ai type makes every channel of this list count as analog. This produces the
    // "Group type" difference and the analog cases of the network parameter check.
    tagged_enum<channel_type_definition> type() const override { return channel_type_definition::ai; }
    // The clone has to return the derived type so that a copy keeps the ai type.
    unit* clone() const override { return new analog_typed_groups(*this); }
};

class channel_base : public ::testing::Test {
protected:
    fake_environment env;
    // Declared after env, so the override is built once env exists and, since members are
    // destroyed in reverse order, it is removed before env goes away.
    channel_environment::scoped_override use {env};
    std::unique_ptr<discrete_input_groups> list = std::make_unique<discrete_input_groups>();

    // Both indexes are zero-based: di(39, 15) is the last channel, DI40.16.
    discrete_input& di(std::size_t g, std::size_t i) { return list->item(g).item(i); }
};

TEST_F(channel_base, new_channel_saves_the_common_keys)
{
    s11n::storage node;
    di(0, 0).save(node);
    const strings keys = children_of(node);
    // Only the first seven children are compared, so the common keys must come first and in this
    // order. "psettings=" and "net_par=" are nodes with an empty value that hold children.
    const strings common(keys.begin(), keys.begin() + 7);
    EXPECT_EQ(common, (strings {"enabled=0", "del_on=0", "del_off=0", "arch=0", "is_name_eq=1",
                                "psettings=", "net_par="}));
    // One child for each of the eight panel records, indexes 0 to 7.
    EXPECT_EQ(node.get_child("psettings").size(), 8u);
    EXPECT_EQ(children_of(node.get_child("net_par")),
              (strings {"dev_addr=1", "data_space=0x3", "data_size=REAL", "single_poll=0",
                        "reverse_analog=Order1", "par_addr=1"}));
}

TEST_F(channel_base, save_and_load_of_the_common_keys)
{
    discrete_input& a = di(1, 2);
    a.enabled = true;
    // The double and trailing blanks check that descr is stored in panel form: the saved value is
    // compared with to_panel_text of the same text.
    a.set_descr("Pump  1 ");
    a.del_on = 1.5f;
    a.del_off = 0.33333333f;
    a.arch = true;
    a.psettings.name_eq = false;
    a.psettings.items[4].enabled = true;
    a.net_par.dev_addr = 12;
    s11n::storage node;
    a.save(node);
    EXPECT_EQ(node.get_child("descr").value(), to_panel_text("Pump  1 "));
    // del_off is written with five significant digits, so 0.33333333 is saved as "0.33333" and
    // reloads as 0.33333f, not as the original value.
    EXPECT_EQ(node.get_child("del_off").value(), "0.33333");

    discrete_input& b = di(1, 3);
    // The node is passed through through_xml before loading, so the values must survive as text.
    b.load(through_xml(node));
    EXPECT_TRUE(b.enabled);
    EXPECT_EQ(b.descr, a.descr);
    EXPECT_EQ(b.del_on, 1.5f);
    EXPECT_EQ(b.del_off, 0.33333f);
    EXPECT_TRUE(b.arch);
    EXPECT_FALSE(b.psettings.name_eq);
    EXPECT_TRUE(b.psettings.items[4].enabled);
    EXPECT_EQ(b.net_par.dev_addr, 12u);
}

TEST_F(channel_base, load_keeps_what_the_node_lacks)
{
    discrete_input& c = di(0, 5);
    c.psettings.name_eq = false;
    c.psettings.items[7].set_caption("Kept");
    c.net_par.par_addr = 77;
    c.del_on = 3.0f;
    c.set_descr("old");
    s11n::storage node;
    // is_name_eq is read only together with a "psettings" child, so name_eq stays false here.
    node.put("is_name_eq", true); // without "psettings" it is not read
    c.load(node);
    EXPECT_FALSE(c.psettings.name_eq);
    EXPECT_EQ(c.psettings.items[7].caption, "Kept");
    EXPECT_EQ(c.net_par.par_addr, 77u);
    EXPECT_EQ(c.del_on, 3.0f);
    EXPECT_EQ(c.descr, ""); // the description is always reset

    s11n::storage bad;
    // "fast" does not parse as a number. The error is reported as load_error and its text starts
    // with the channel name, DI1.6 for di(0, 5).
    bad.put("del_on", "fast", true);
    try {
        c.load(bad);
        ADD_FAILURE();
    } catch (const unit::load_error& e) {
        // rfind with position 0 returns 0 only when the message starts with the given prefix.
        EXPECT_EQ(std::string(e.what()).rfind("DI1.6: load error. ", 0), 0u) << e.what();
    }
}

TEST_F(channel_base, names_and_patterns)
{
    EXPECT_EQ(di(0, 0).id_text(), "DI1.1");
    EXPECT_EQ(di(39, 15).id_text(), "DI40.16");
    EXPECT_EQ(channel::name(39, channel_type_definition::ao, 7), "AO40.8");
    EXPECT_EQ(channel::name(2, channel_type_definition::ai, 7), "AI3.8");
    EXPECT_EQ(channel_group::name(0, channel_type_definition::pi), "PI1");
    EXPECT_EQ(channel_group::name(0, channel_type_definition::err), "ERR1");
    // Group type 7 has no entry, so building the name throws std::out_of_range.
    EXPECT_THROW(channel_group::name(0, 7), std::out_of_range);
    EXPECT_EQ(channel::group_name_regex(), "([daDA][ioIO])(\\d+)");
    EXPECT_EQ(channel::name_regex(false), "([daDA][ioIO])(\\d+)[.](\\d+)");
    // With true, the pattern also takes an optional tail that starts with an underscore, as in
    // DI1.2_x.
    EXPECT_EQ(channel::name_regex(true), "([daDA][ioIO])(\\d+)[.](\\d+)(_.+)?");
    EXPECT_TRUE(di(3, 3).is_discrete());
    EXPECT_EQ(di(3, 3).type(), channel_type_definition::di);
}

TEST_F(channel_base, display_names)
{
    struct name_case {
        const char* caption;
        int panel; // -1: no enabled record
        const char* expected;
    };
    // Runs of blanks collapse and leading blanks drop. In the two split cases, a space is inserted
    // after ten characters, and Cyrillic letters count one each just like Latin ones.
    const name_case cases[] = {
        {"", -1, "DI1.1"},
        {"Pump", 0, "DI1.1 - Pump"},
        {"Pump      station", 2, "DI1.1 - Pump station"},
        {"Boilerhouse", 7, "DI1.1 - Boilerhous e"},
        {"  Lead", 1, "DI1.1 - Lead"},
        {"Насос воды", 0, "DI1.1 - Насос воды"},
        {"Насосная станция", 0, "DI1.1 - Насосная с танция"},
    };
    for (const name_case& c : cases) {
        discrete_input& ch = di(0, 0);
        // Each case starts from a default channel, so no panel record from an earlier case is left
        // enabled.
        ch = discrete_input();
        ch.enabled = true;
        if (c.panel >= 0) {
            ch.psettings.items[c.panel].enabled = true;
            ch.psettings.items[c.panel].set_caption(c.caption);
        }
        // A caption of a panel that does not show the channel is not used.
        ch.psettings.items[0].caption = c.panel == 0 ? ch.psettings.items[0].caption : "Hidden";
        EXPECT_EQ(ch.display_name(), c.expected) << c.caption;
    }
}

// The program identifier comes from the configuration holding the channel, and only for an
// enabled channel.
TEST(channel_display_name, program_identifier_of_an_enabled_channel)
{
    // The whole configuration is needed because the program identifier is looked up in the program
    // of the configuration that holds the channel.
    auto root = std::make_unique<zelta7>();
    channel& ch = *root->chans.find_channel(cnumber::parse("DI1.1"));
    root->prog.set_prog_id(cnumber::from_channel(ch), "PUMP1");
    struct id_case {
        bool enabled;
        const char* caption; // null: no enabled panel record
        const char* expected;
    };
    const id_case cases[] = {
        {true, "Pump", "DI1.1(PUMP1) - Pump"},
        {true, nullptr, "DI1.1(PUMP1)"},
        {false, "Pump", "DI1.1 - Pump"},
        {false, nullptr, "DI1.1"},
        {true, "Boilerhouse", "DI1.1(PUMP1) - Boilerhous e"},
    };
    for (const id_case& c : cases) {
        ch.enabled = c.enabled;
        // Panel record 4 is enabled only when the case has a caption.
        ch.psettings.items[4].enabled = c.caption != nullptr;
        ch.psettings.items[4].set_caption(c.caption ? c.caption : "");
        EXPECT_EQ(ch.display_name(), c.expected);
    }
    // Another channel of the same configuration has no identifier.
    channel& other = *root->chans.find_channel(cnumber::parse("DI1.2"));
    other.enabled = true;
    EXPECT_EQ(other.display_name(), "DI1.2");
}

TEST(channel_text, collapse_blanks)
{
    // Only spaces collapse, tabs are kept, leading spaces are removed and trailing spaces shrink
    // to one instead of disappearing, as "  a b  " becomes "a b ".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},          {"   ", ""},        {"a  b", "a b"},       {"  a b  ", "a b "},
        {"a\t\tb", "a\t\tb"}, {"Pump      station", "Pump station"}, {" x ", "x "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(collapse_blanks(c.first), c.second) << "'" << c.first << "'";
}

TEST_F(channel_base, panel_caption_size_and_missing_panels)
{
    // Module entries are keyed by address, with panel n at address 40 + n.
    env.modules[41] = 1553; // panel 1
    env.modules[43] = 273;  // something that is no panel at the address of panel 3
    discrete_input& ch = di(0, 0);
    ch.enabled = true;
    ch.psettings.items[0].enabled = true;
    ch.psettings.items[0].set_caption(std::string(20, 'x'));
    // A record whose panel address has no module produces no message, even with a 30-character
    // caption.
    ch.psettings.items[1].enabled = true; // no module at 42: skipped
    ch.psettings.items[1].set_caption(std::string(30, 'y'));
    // Panel 3 is enabled with an empty caption, but the module at its address is not a panel,
    // which gives the "not existing panel" message.
    ch.psettings.items[2].enabled = true;
    validator v;
    list->validate(v);
    EXPECT_EQ(texts_of(v), (strings {"Channel DI1.1 is active in not existing panel 3"}));
    EXPECT_EQ(v.messages[0].kind, 0u);

    // Twenty characters passed above, so 21 is the first size that is reported.
    ch.psettings.items[0].set_caption(std::string(21, 'x'));
    ch.psettings.items[2].set_caption("Привет мир, всё хорошо"); // 22 code units
    v.clear();
    list->validate(v);
    // Messages follow the record order, and panel numbers in them are one-based.
    EXPECT_EQ(texts_of(v), (strings {"Channel DI1.1 panel settings 1 caption memory size is exceeded",
                                     "Channel DI1.1 is active in not existing panel 3",
                                     "Channel DI1.1 panel settings 3 caption memory size is exceeded"}));
    for (const validator_message& m : v.messages) {
        // Caption and panel messages carry field 0, while the network address messages below carry
        // field -1.
        EXPECT_EQ(m.field, 0);
        EXPECT_EQ(m.object, &ch);
    }
}

TEST_F(channel_base, network_address_bounds_by_port)
{
    struct bounds_case {
        const char* what;
        bool qx;
        channel_port port;
        std::uint32_t dev, par;
        strings messages;
    };
    // Bounds depend on the port: for "modbus", dev 1..255 and par up to 65535. For "controllers",
    // dev up to 31 and par up to 999. For "converters", dev 8..23 and par 1..999. Without a port
    // nothing is checked. On another module's port, dev 256 and par 0 are rejected, but par 65536
    // is accepted.
    const bounds_case cases[] = {
        {"modbus dev 0", true, fake_environment::port(1073, 2, 0), 0, 0, {"Dev addr out of bounds"}},
        {"modbus top", true, fake_environment::port(1073, 2, 0), 255, 65535, {}},
        {"modbus over", true, fake_environment::port(1074, 2, 1), 256, 65536,
         {"Dev addr out of bounds", "Chan addr out of bounds"}},
        {"controllers", true, fake_environment::port(1073, 1, 1), 31, 999, {}},
        {"controllers over", true, fake_environment::port(1073, 1, 1), 32, 1000,
         {"Dev addr out of bounds", "Chan addr out of bounds"}},
        {"converters low", true, fake_environment::port(1074, 1, 0), 8, 1, {}},
        {"converters high", true, fake_environment::port(1074, 1, 0), 23, 999, {}},
        {"converters 7", true, fake_environment::port(1074, 1, 0), 7, 1, {"Dev addr out of bounds"}},
        {"converters 24", true, fake_environment::port(1074, 1, 0), 24, 0,
         {"Dev addr out of bounds", "Chan addr out of bounds"}},
        {"no port", false, channel_port(), 0, 100000, {}},
        // Another module's port: only what the record cannot carry.
        {"qx410 zelbus fits", false, fake_environment::port(1089, 0, 0), 255, 65536, {}},
        {"qx410 zelbus par 0", false, fake_environment::port(1089, 0, 0), 256, 0,
         {"Dev addr out of bounds", "Chan addr out of bounds"}},
    };
    for (const bounds_case& c : cases) {
        // Both maps are cleared each round so that a port from the previous case cannot stay. The
        // key is DI2 because the channel is di(1, 0).
        env.qx_ports.clear();
        env.other_ports.clear();
        (c.qx ? env.qx_ports : env.other_ports)["DI2"] = c.port;
        discrete_input& ch = di(1, 0);
        ch.enabled = true;
        ch.net_par.dev_addr = c.dev;
        ch.net_par.par_addr = c.par;
        validator v;
        list->validate(v);
        EXPECT_EQ(texts_of(v), c.messages) << c.what;
        for (const validator_message& m : v.messages)
            EXPECT_EQ(m.field, -1);
    }
    // A Modbus link behind a qx410 port carries the address as it is.
    env.qx_ports.clear();
    env.other_ports["DI2"] = fake_environment::port(1089, 0, 0);
    // With env.links set and dev_addr 2, the limits reverse the "qx410 zelbus" cases: 65536 is
    // rejected and par 0 is accepted. The channel is still enabled from the loop.
    env.links = {1, 2};
    discrete_input& ch = di(1, 0);
    ch.net_par.dev_addr = 2;
    ch.net_par.par_addr = 65536;
    validator v;
    list->validate(v);
    EXPECT_EQ(texts_of(v), (strings {"Chan addr out of bounds"}));
    ch.net_par.par_addr = 0;
    v.clear();
    list->validate(v);
    EXPECT_TRUE(v.empty());
}

TEST_F(channel_base, common_comparison)
{
    discrete_input& a = di(0, 0);
    discrete_input& b = list->item(0).item(1);
    validator v;
    a.descr = "x";
    a.psettings.items[3].enabled = true;
    // With a validator, two disabled channels are equal and nothing else is compared. Without one,
    // descr and the panel records are compared too.
    EXPECT_TRUE(a.channel::compare(&v, b, false)); // verification: both disabled, nothing more
    EXPECT_FALSE(a.channel::compare(nullptr, b, false)); // plain equality sees the rest
    a.descr.clear();
    EXPECT_FALSE(a.channel::compare(nullptr, b, false)); // panel settings
    a.psettings.items[3].enabled = false;
    EXPECT_TRUE(a.channel::compare(nullptr, b, false));

    a.enabled = true;
    a.arch = true;
    // Only the first difference is recorded: Enabled is reported and Arch is not.
    EXPECT_FALSE(a.channel::compare(&v, b, false));
    EXPECT_EQ(texts_of(v), (strings {"Enabled"}));

    b.enabled = true;
    v.clear();
    EXPECT_FALSE(a.channel::compare(&v, b, false));
    EXPECT_EQ(texts_of(v), (strings {"Arch"}));
    v.clear();
    // With true as the last argument, the same pair compares equal, so the Arch difference is not
    // checked.
    EXPECT_TRUE(a.channel::compare(&v, b, true));

    // Another list type.
    analog_typed_groups other;
    // The copy keeps a's settings, so the only difference is the list type, and it is reported as
    // "Group type".
    other.item(0).item(0) = a;
    v.clear();
    EXPECT_FALSE(a.channel::compare(&v, other.item(0).item(0), false));
    EXPECT_EQ(texts_of(v), (strings {"Group type"}));
}

TEST_F(channel_base, network_parameters_are_compared_on_qx_ports_only)
{
    discrete_input& a = di(2, 0);
    discrete_input& b = di(2, 1);
    a.enabled = b.enabled = true;
    b.net_par.dev_addr = 9;
    validator v;
    EXPECT_TRUE(a.channel::compare(&v, b, false));
    // A port held by another module does not make the network parameters count.
    env.other_ports["DI3"] = fake_environment::port(1089, 0, 0);
    EXPECT_TRUE(a.channel::compare(&v, b, false));
    // Only once the group DI3 has a qx port is the Dev addr difference found.
    env.qx_ports["DI3"] = fake_environment::port(1073, 2, 0);
    EXPECT_FALSE(a.channel::compare(&v, b, false));
    EXPECT_EQ(texts_of(v), (strings {"Dev addr"}));
}

TEST_F(channel_base, network_parameter_comparison_steps)
{
    analog_typed_groups analog;
    struct check_case {
        const char* what;
        bool analog_channel;
        std::uint32_t protocol; // of the qx port; 0: no qx port
        net_par other;
        strings messages;
    };
    // Builds a default net_par and lets the lambda change only the fields that a case needs.
    auto with = [](auto f) {
        net_par p;
        f(p);
        return p;
    };
    const net_par size_differs = with([](net_par& p) { p.data_size = 1; });
    const net_par all_differ = with([](net_par& p) {
        p.dev_addr = 3;
        p.data_space = 0;
        p.data_size = 1;
        p.par_addr = 3;
    });
    // Data size is compared only for analog channels on protocol 2. Protocol 1 reports Par addr
    // but not data_space, and writes "dev addr" in lower case. Protocol 2 checks Dev addr first
    // and Addr space before Par addr. Without a port, Poll is still compared.
    const check_case cases[] = {
        {"discrete modbus", false, 2, size_differs, {}},
        {"analog modbus", true, 2, size_differs, {"Data size"}},
        {"analog zelbus", true, 1, size_differs, {}},
        {"zelbus addresses", true, 1, with([](net_par& p) { p.par_addr = 5; p.data_space = 0; }),
         {"Par addr"}},
        {"zelbus dev", false, 1, all_differ, {"dev addr"}},
        {"modbus dev first", true, 2, all_differ, {"Dev addr"}},
        {"no port", true, 0, with([](net_par& p) { p.single_poll = true; }), {"Poll"}},
        {"reverse", true, 2, with([](net_par& p) { p.reverse_analog = 2; }), {"Reverse"}},
        {"space", false, 2, with([](net_par& p) { p.data_space = 1; p.par_addr = 9; }),
         {"Addr space"}},
    };
    for (const check_case& c : cases) {
        env.qx_ports.clear();
        if (c.protocol)
            env.qx_ports[c.analog_channel ? "AI1" : "DI1"] = fake_environment::port(1073, c.protocol, 1);
        const channel& ch = c.analog_channel ? static_cast<const channel&>(analog.item(0).item(0))
                                             : static_cast<const channel&>(di(0, 0));
        validator v;
        const net_par mine;
        // The result is checked with and without a validator, so recording messages must not
        // change the answer.
        EXPECT_EQ(mine.check(&v, c.other, ch), c.messages.empty()) << c.what;
        EXPECT_EQ(texts_of(v), c.messages) << c.what;
        EXPECT_EQ(mine.check(nullptr, c.other, ch), c.messages.empty()) << c.what;
    }
}

} // namespace
