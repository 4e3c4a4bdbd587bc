// Panel users and access rights: the defaults and their setting, the project file (order of
// keys, older and damaged files, passwords kept out of messages and the exceptions log), the
// users' block byte by byte in its three layouts, the comparison of what a layout carries, the
// validation lists and the rights texts.
#include "panel_test_support.h"

#include "common/s11n.h"
#include "common/s11n_registry.h"
#include "common/validator.h"
#include "support/exceptions_log.h"
#include "support/temp_registry.h"
#include "support/through_xml.h"
#include "support/validator_texts.h"
#include "zelta7/panels/rig_list.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/stage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace panel_test;

namespace {

// Text bytes first, zeros after, cut at the field's size.
rig_password rig_pass_of(const std::string& text)
{
    rig_password p {};
    std::memcpy(p.data(), text.data(), std::min<std::size_t>(text.size(), p.size()));
    return p;
}

std::string text_of(const rig_password& p)
{
    // Takes every byte of the field, zeros included, so the result is as long as the field (16 in
    // the defaults check below).
    return std::string(p.begin(), p.end());
}

// A panel of the type and version in a root of its own, its module at its bus address.
struct owned_panel {
    explicit owned_panel(std::uint32_t modif, std::uint8_t modpo, std::uint8_t verpo = 1)
    {
        // Only the three panel types get a module at bus address 41; other codes, such as 801 in
        // the layout cases, get the version alone.
        if (modif == device_code::panel_1553 || modif == device_code::panel_1585 || modif == device_code::panel_1601) {
            module& m = root.modules.make_module(modif, false);
            m.address = 41;
        }
        // This constructor takes modpo before verpo, the reverse of panel_version.
        pn().set_version(panel_version(modif, verpo, modpo));
    }
    panel& pn() { return root.panels[0]; }
    rig_list& rigs() { return pn().rigs; }
    zelta7 root;
};

// Every field of the list away from its default; user 1 carries the packed-digit password.
void configure(rig_list& list)
{
    // Header values: switch on, auto logon user 2, logoff cnumber(81, 2), which the file saves as
    // DO2.3 and the block codes as 13.
    list.enabled = true;
    list.auto_logon_user = 2;
    list.logoff = cnumber(81, 2);
    rig& u = list.at(0);
    u.enabled = true;
    u.set_caption("Operator");
    // Sixteen digits: a packed layout keeps only the first eight, 12345678.
    u.pass = rig_pass_of("1234567890123456");
    u.timeout = 300;
    u.logon = cnumber(80, 0);
    u.mnemos[0] = attribute_type_definition::edit;
    u.mnemos[7] = attribute_type_definition::view;
    u.bars[0] = attribute_type_definition::view;
    u.bars[23] = attribute_type_definition::edit;
    u.trends[0] = attribute_type_definition::full;
    u.trends[23] = attribute_type_definition::edit;
    u.infos[15] = attribute_type_definition::edit;
    u.states[3] = attribute_type_definition::view;
    u.regs = attribute_type_definition::full;
    u.cycle = attribute_type_definition::edit;
    u.curr_err = attribute_type_definition::view;
    u.hoz = attribute_type_definition::view;
    u.lims = attribute_type_definition::edit;
    u.time = attribute_type_definition::edit;
    rig& v = list.at(1);
    v.set_caption("Night shift");
    v.pass = rig_pass_of("Secret-pass-0016");
    v.logon = cnumber(119, 9);
    // 70000 exceeds 16 bits, so all four timeout bytes must be carried.
    v.timeout = 70000;
}

// block_size is the whole block in bytes; packed means the password is stored as digit nibbles.
struct layout_case {
    std::uint32_t modif;
    std::uint8_t modpo;
    std::uint32_t block_size;
    bool packed;
};

// The block as the panel expects it, built field by field from the record table.
std::vector<std::uint8_t> expected_block(const rig_list& list, const layout_case& c)
{
    // Six records follow a 4-byte header: 652 gives 108, 700 gives 116, 772 gives 128; only 128 is
    // the full layout.
    const std::uint32_t record = (c.block_size - 4) / 6;
    const bool full = record == 128;
    // The password sits at offset 20, after the 20-byte caption: four packed bytes end at 24,
    // sixteen text bytes at 36, so the enabled flag is at 24 or 36 and the levels start one byte
    // later.
    const std::uint32_t flags = full ? 36 : 24;
    const std::uint32_t levels = full ? 37 : 25;
    std::vector<std::uint8_t> b(c.block_size, 0);
    // Header: the switch, the auto logon user and the logoff channel's code, with byte 3 left
    // zero.
    b[0] = 1;
    b[1] = 2;
    b[2] = 13; // DO2.3
    for (std::size_t i = 0; i < list.size(); ++i) {
        const rig& u = list.at(i);
        std::uint8_t* r = b.data() + 4 + i * record;
        std::string caption = u.caption();
        // Padded with spaces, or cut, to exactly 20 bytes.
        caption.resize(20, ' ');
        std::memcpy(r, caption.data(), 20);
        if (c.packed)
            for (int j = 0; j < 4; ++j)
                r[20 + j] = static_cast<std::uint8_t>(((u.pass[2 * j + 1] - '0') << 4) | (u.pass[2 * j] - '0'));
        else
            std::memcpy(r + 20, u.pass.data(), 16);
        r[flags] = u.enabled ? 1 : 0;
        // Level bytes in block order: 8 mnemos, 24 bars, 24 trends, 16 infos, 4 states and 6
        // singles, 82 in all; bars come before trends here, the reverse of the file's key order.
        for (int k = 0; k < 8; ++k)
            r[levels + k] = static_cast<std::uint8_t>(u.mnemos[k].value());
        for (int k = 0; k < 24; ++k) {
            r[levels + 8 + k] = static_cast<std::uint8_t>(u.bars[k].value());
            r[levels + 32 + k] = static_cast<std::uint8_t>(u.trends[k].value());
        }
        for (int k = 0; k < 16; ++k)
            r[levels + 56 + k] = static_cast<std::uint8_t>(u.infos[k].value());
        for (int k = 0; k < 4; ++k)
            r[levels + 72 + k] = static_cast<std::uint8_t>(u.states[k].value());
        const access_level singles[] = {u.regs, u.cycle, u.curr_err, u.hoz, u.lims, u.time};
        for (int k = 0; k < 6; ++k)
            r[levels + 76 + k] = static_cast<std::uint8_t>(singles[k].value());
        // Only 116- and 128-byte records carry a timeout and a logon, starting one byte past the
        // last level: 25 + 82 = 107 leads to 108, 37 + 82 = 119 to 120.
        if (record > 108) {
            const std::uint32_t t = full ? 120 : 108;
            for (int k = 0; k < 4; ++k)
                r[t + k] = static_cast<std::uint8_t>(u.timeout >> (8 * k));
            // Code 0 for no channel, else flat index minus 960 plus one, stored low byte first;
            // cnumber(80, 0) gives 1 and cnumber(119, 9) gives 400, as the code checks below
            // expect.
            const std::uint32_t code = u.logon.is_empty() ? 0 : static_cast<std::uint32_t>(u.logon.flat_index() - 960 + 1);
            r[t + 4] = static_cast<std::uint8_t>(code);
            r[t + 5] = static_cast<std::uint8_t>(code >> 8);
        }
    }
    return b;
}

class rig_block : public ::testing::TestWithParam<layout_case> {};

// The messages of the panel users among a panel's.
std::vector<std::string> rig_texts(const validator& v)
{
    std::vector<std::string> out;
    for (const std::string& t : test::texts_of(v))
        if (t.rfind("Rigs_list: ", 0) == 0)
            out.push_back(t);
    return out;
}

std::vector<std::string> children_of(const s11n::storage& node)
{
    std::vector<std::string> out;
    // Each child as name=value in stored order, so repeated keys such as the sixteen pass keys
    // stay separate.
    for (const s11n::storage& c : node)
        out.push_back(c.name() + "=" + c.value());
    return out;
}

} // namespace

// ---- defaults and their setting ----------------------------------------------------------------

class rig_defaults : public test::temp_registry {};

TEST_F(rig_defaults, six_disabled_users_named_and_numbered)
{
    owned_panel o(device_code::panel_1553, 75);
    const rig_list& list = o.rigs();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_FALSE(list.enabled);
    EXPECT_EQ(list.auto_logon_user, 0u);
    EXPECT_TRUE(list.logoff.is_empty());
    EXPECT_EQ(list.display_name(), "Rigs_list");
    for (std::size_t i = 0; i < 6; ++i) {
        const rig& u = list.at(i);
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(u.display_name(), "User " + n);
        EXPECT_EQ(u.caption(), "User " + n);
        // Each default password is sixteen copies of the user's number, e.g. user 3 gets
        // "3333333333333333".
        EXPECT_EQ(text_of(u.pass), std::string(16, n[0]));
        EXPECT_FALSE(u.enabled);
        EXPECT_TRUE(u.logon.is_empty());
        EXPECT_EQ(u.timeout, 0u);
        // Areas 0 to 10 at level index 0 all start at value 0.
        for (int area = 0; area <= 10; ++area)
            EXPECT_EQ(u.level(area, 0)->value(), 0u);
    }
    // The panel's copies keep their users and know their own panel.
    const panel copy(o.pn());
    // The copied list's owner is the copy, not the panel it came from.
    EXPECT_EQ(copy.rigs.owner(), &copy);
    EXPECT_EQ(copy.rigs.at(3).caption(), "User 4");

    rig_list& enabled = o.rigs();
    enabled.enabled = true;
    validator v(&o.root);
    o.pn().validate(v);
    // Enabling a list whose users are all disabled gives exactly one message.
    EXPECT_EQ(rig_texts(v), std::vector<std::string>({"Rigs_list: All user are disabled"}));
}

TEST_F(rig_defaults, the_setting_gives_the_default_passwords)
{
    s11n::storage settings;
    settings.put("default_pass2", "Shift-B");
    settings.put_binary("default_pass3", {'0', '0', '4', '2'});
    settings.put("default_pass4", "seventeen-letters");
    // The defaults are read from panel_users under the program's registry key, one value per user
    // number.
    s11n::registry::write(settings, s11n::registry::program_key() + "\\panel_users");

    // Built after the registry write, so its users take the new defaults; user 1 has no value and
    // keeps sixteen '1's.
    const rig_list list;
    EXPECT_EQ(text_of(list.at(0).pass), std::string(16, '1'));
    EXPECT_EQ(list.at(1).pass, rig_pass_of("Shift-B"));
    // The binary value fills four bytes and leaves the rest of the field zero.
    EXPECT_EQ(list.at(2).pass, rig_pass_of("0042"));
    // A password the field cannot hold leaves the default.
    EXPECT_EQ(text_of(list.at(3).pass), std::string(16, '4'));
    // A user made while loading starts from zero bytes.
    EXPECT_EQ(rig().pass, rig_password {});
}

// ---- project file ----------------------------------------------------------------------------

TEST(rig_file, keys_in_order_and_back_through_xml)
{
    owned_panel o(device_code::panel_1601, 78);
    configure(o.rigs());
    // A byte above 127 in the second user's password, to check its signed form in the file.
    o.rigs().at(1).pass[15] = 0xF0;

    s11n::storage node;
    o.rigs().save(node);
    const std::vector<std::string> head = children_of(node);
    // Three list keys followed by six rig children.
    ASSERT_EQ(head.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(head.begin(), head.begin() + 3),
              std::vector<std::string>({"enabled=1", "auto_logon_user=2", "logoff=DO2.3"}));
    s11n::storage::const_iterator first;
    ASSERT_TRUE(node.find("rig", true, first));
    const std::vector<std::string> keys = children_of(*first);
    // 102 keys per user: enabled, caption, 16 pass bytes, timeout, logon, 76 area levels (8 + 24 +
    // 24 + 16 + 4) and 6 singles.
    ASSERT_EQ(keys.size(), 2u + 16 + 2 + 76 + 6);
    EXPECT_EQ(keys[0], "enabled=1");
    EXPECT_EQ(keys[1], "caption=Operator");
    // Each password byte is saved as its decimal value: '1' is 49 and the sixteenth character '6'
    // is 54.
    EXPECT_EQ(keys[2], "pass=49");
    EXPECT_EQ(keys[17], "pass=54");
    EXPECT_EQ(keys[18], "timeout=300");
    EXPECT_EQ(keys[19], "logon=DO1.1");
    EXPECT_EQ(keys[20], "mnemos=edit");
    EXPECT_EQ(keys[27], "mnemos=view");
    // File order is mnemos from 20, trends from 28, bars from 52, infos from 76 and states from
    // 92; a level left at 0 is written as nine.
    EXPECT_EQ(keys[28], "trends=full");
    EXPECT_EQ(keys[52], "bars=view");
    EXPECT_EQ(keys[75], "bars=edit");
    EXPECT_EQ(keys[76], "infos=nine");
    EXPECT_EQ(keys[92], "states=nine");
    EXPECT_EQ(std::vector<std::string>(keys.end() - 6, keys.end()),
              std::vector<std::string>({"regs=full", "cycle=edit", "curr_err=view", "hoz=view", "lims=edit", "time=edit"}));
    // Bytes above 127 as signed numbers; an empty logon channel is written too.
    s11n::storage::const_iterator second = std::next(first);
    // 0xF0 is saved as -16.
    EXPECT_EQ(children_of(*second)[17], "pass=-16");
    s11n::storage::const_iterator third = std::next(second);
    EXPECT_EQ(children_of(*third)[19], "logon=");

    panel other;
    other.set_version(o.pn().ver);
    // Loading back through XML into a panel of the same version keeps the list equal, the 0xF0
    // byte and the timeout above 16 bits included.
    other.rigs.load(test::through_xml(node));
    EXPECT_TRUE(o.rigs().compare(nullptr, other.rigs));
    EXPECT_EQ(other.rigs.at(1).pass, o.rigs().at(1).pass);
    EXPECT_EQ(other.rigs.at(1).timeout, 70000u);

    // The panel carries them under "rigs".
    s11n::storage panel_node;
    o.pn().save(panel_node);
    panel loaded;
    loaded.load(test::through_xml(panel_node));
    EXPECT_EQ(loaded.rigs.at(0).caption(), "Operator");
    EXPECT_TRUE(loaded.rigs.enabled);
    // After the load the list's owner is the loaded panel.
    EXPECT_EQ(loaded.rigs.owner(), &loaded);
}

TEST(rig_file, counts_cases_and_unknown_levels)
{
    s11n::storage node;
    node.put("enabled", true);
    for (int i = 0; i < 3; ++i) {
        s11n::storage& r = node.add_child("rig");
        r.put("caption", "U" + std::to_string(i));
    }
    rig_list list;
    list.load(node);
    // The list takes as many users as the file has.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.at(2).caption(), "U2");
    // Users made by the load start with zero password bytes.
    EXPECT_EQ(list.at(0).pass, rig_password {});

    s11n::storage eight;
    for (int i = 0; i < 8; ++i)
        eight.add_child("rig");
    list.load(eight);
    // Eight rig children still give six users.
    EXPECT_EQ(list.size(), 6u);

    s11n::storage user;
    // Ten mnemos keys for eight slots: the eight "VIEW" texts fill them regardless of case, and
    // the two bogus texts past the array raise no error.
    for (int i = 0; i < 10; ++i)
        user.put("mnemos", i < 8 ? "VIEW" : "bogus");
    user.put("states", "Edit");
    rig r;
    r.load(user);
    for (const access_level& l : r.mnemos)
        EXPECT_EQ(l.value(), attribute_type_definition::view);
    EXPECT_EQ(r.states[0].value(), attribute_type_definition::edit);

    // A text that names no level fails and keeps the list.
    s11n::storage broken;
    broken.put("enabled", false);
    // "read" names no level, so the load throws.
    broken.add_child("rig").put("regs", "read");
    const rig_list before(list);
    EXPECT_THROW(list.load(broken), unit::load_error);
    // The failed load leaves the list as it was, its six users included.
    EXPECT_TRUE(list.compare(nullptr, before));
    EXPECT_EQ(list.size(), 6u);
}

TEST(rig_file, a_bad_password_byte_is_named_without_its_value)
{
    zelta7 root;
    panel& p = root.panels[2];
    p.set_version(panel_version(device_code::panel_1601, 1, 80));
    s11n::storage node;
    p.save(node);
    s11n::storage::iterator rigs;
    ASSERT_TRUE(node.find("rigs", true, rigs));
    s11n::storage::iterator user;
    ASSERT_TRUE(rigs->find("rig", true, user));
    auto pass = std::find_if(user->begin(), user->end(), [](const s11n::storage& c) { return c.name() == "pass"; });
    ASSERT_NE(pass, user->end());
    // The first user's first password key gets a text that is no number.
    pass->value() = "Xq7SECRETz";

    const panel before(p);
    try {
        p.load(node);
        FAIL() << "a password byte that is no number must fail the load";
    } catch (const unit::load_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.find("Xq7SECRETz"), std::string::npos) << what;
        // The message names the key's path but not its value, and the exceptions log does not hold
        // the value either.
        EXPECT_NE(what.find("rigs.rig.pass"), std::string::npos) << what;
    }
    EXPECT_EQ(test::read_log().find("Xq7SECRETz"), std::string::npos);
    // The failed load leaves the panel's users unchanged.
    EXPECT_TRUE(p.rigs.compare(nullptr, before.rigs));
    EXPECT_EQ(p.rigs.at(0).pass, before.rigs.at(0).pass);
}

// ---- the users' block ------------------------------------------------------------------------

TEST_P(rig_block, byte_exact_and_back)
{
    const layout_case c = GetParam();
    owned_panel o(c.modif, c.modpo);
    rig_list& list = o.rigs();
    configure(list);
    const std::vector<std::uint8_t> block = list.pack(o.pn().ver);
    // The packed size matches the case's block size.
    ASSERT_EQ(block.size(), c.block_size);
    EXPECT_TRUE(block == expected_block(list, c));

    owned_panel back_panel(c.modif, c.modpo);
    rig_list& back = back_panel.rigs();
    // A marker: a layout that carries no timeout must leave it at 5.
    back.at(1).timeout = 5;
    back.unpack(back_panel.pn().ver, block.data());
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.auto_logon_user, 2u);
    EXPECT_EQ(back.logoff, cnumber(81, 2));
    EXPECT_EQ(back.at(0).caption(), "Operator");
    EXPECT_EQ(back.at(0).regs.value(), attribute_type_definition::full);
    EXPECT_EQ(back.at(0).bars[23].value(), attribute_type_definition::edit);
    EXPECT_EQ(back.at(0).trends[0].value(), attribute_type_definition::full);
    if (c.packed) {
        // Eight digits, then the filler's characters.
        EXPECT_EQ(text_of(back.at(0).pass), "12345678" + std::string(rig_password_filler + 8));
    } else {
        EXPECT_EQ(back.at(0).pass, list.at(0).pass);
        EXPECT_EQ(back.at(1).pass, list.at(1).pass);
    }
    if (c.block_size == 652) {
        // Nothing to read: the fields keep their values.
        EXPECT_EQ(back.at(1).timeout, 5u);
        EXPECT_TRUE(back.at(0).logon.is_empty());
    } else {
        EXPECT_EQ(back.at(1).timeout, 70000u);
        EXPECT_EQ(back.at(0).logon, cnumber(80, 0));
        EXPECT_EQ(back.at(1).logon, cnumber(119, 9));
    }
    // Equal in every layout even though packed blocks lose password characters 9 to 16 and the
    // 652-byte block loses timeout and logon, because the comparison checks only what the layout
    // carries.
    EXPECT_TRUE(list.compare(nullptr, back));
}

// Sizes by case: 1553 and 1585 at 74 and 1601 at 76 use 652 bytes, 1553/75, 1585/79 and 1601/77
// use 700, and 1601 from 78 uses 772 with text passwords.
INSTANTIATE_TEST_SUITE_P(
    layouts, rig_block,
    ::testing::Values(layout_case {1553, 74, 652, true}, layout_case {1553, 75, 700, true},
                      layout_case {1585, 74, 652, true}, layout_case {1585, 79, 700, true},
                      layout_case {1601, 76, 652, true}, layout_case {1601, 77, 700, true},
                      layout_case {1601, 78, 772, false}, layout_case {1601, 80, 772, false},
                      // A processor-kind device keeps a full record with a packed password.
                      layout_case {801, 80, 772, true}),
    [](const ::testing::TestParamInfo<layout_case>& info) {
        // Names such as type_1601_78; verpo is 1 in every case here.
        return "type_" + std::to_string(info.param.modif) + "_" + std::to_string(info.param.modpo);
    });

TEST(rig_block_fields, addresses_codes_and_unknown_levels)
{
    const struct {
        std::uint32_t modif;
        std::uint8_t modpo;
        std::uint32_t address;
    } places[] = {{1553, 71, 260260}, {1585, 77, 260260}, {1601, 73, 266660}, {1601, 76, 269060},
                  {1601, 77, 269060}, {1601, 78, 269096}, {1601, 79, 269096}, {1601, 80, 464552}};
    for (const auto& at : places) {
        owned_panel o(at.modif, at.modpo);
        // The address depends on type and version, e.g. 1601 moves at 76, 78 and 80.
        EXPECT_EQ(rig_list::block_address(o.pn()), at.address) << at.modif << " " << int(at.modpo);
    }

    EXPECT_EQ(rig_channel_code(cnumber(80, 0)), 1u);
    EXPECT_EQ(rig_channel_code(cnumber(119, 9)), 400u);
    // No channel and a regulator number both give code 0, and code 0 reads back as no channel.
    EXPECT_EQ(rig_channel_code(cnumber()), 0u);
    EXPECT_EQ(rig_channel_code(cnumber(cnumber::regulator_code, 0)), 0u);
    EXPECT_TRUE(rig_channel_from_code(0).is_empty());
    EXPECT_EQ(rig_channel_from_code(1), cnumber(80, 0));
    EXPECT_EQ(rig_channel_from_code(400), cnumber(119, 9));

    // A list of three users fills three records; level bytes of no row read as 0.
    owned_panel o(device_code::panel_1601, 78);
    rig_list& list = o.rigs();
    // With three users, records 4 to 6 of the block stay zero.
    list.resize(3);
    list.at(2).hoz = attribute_type_definition::view;
    std::vector<std::uint8_t> block = list.pack(o.pn().ver);
    for (std::size_t k = 4 + 3 * 128; k < block.size(); ++k)
        ASSERT_EQ(block[k], 0) << k;
    // User 3's hoz byte: header 4, two 128-byte records, levels from 37, hoz fourth of the singles
    // at 76 + 3; 9 names no level.
    block[4 + 2 * 128 + 37 + 79] = 9;
    list.unpack(o.pn().ver, block.data());
    EXPECT_EQ(list.size(), 3u);
    // The unknown level byte reads as 0, and the list keeps its three users.
    EXPECT_EQ(list.at(2).hoz.value(), 0u);
}

// ---- comparison ----------------------------------------------------------------------------------

TEST(rig_compare, what_the_layout_carries)
{
    struct compare_case {
        std::uint32_t modif;
        std::uint8_t modpo;
        std::vector<std::string> texts;
    };
    // The second user differs in its timeout, its logon channel and password character 9.
    const compare_case cases[] = {
        {1553, 74, {}},
        {1553, 75, {"Rig: Timeout", "Rig: Logon"}},
        {1601, 77, {"Rig: Timeout", "Rig: Logon"}},
        {1601, 78, {"Rig: Pass", "Rig: Timeout", "Rig: Logon"}},
    };
    // 1553/74 carries no timeout or logon and packs only eight password characters, so character 9
    // shows nowhere; 700-byte layouts add timeout and logon; only the 772-byte text layout reports
    // the password.
    for (const compare_case& c : cases) {
        owned_panel a(c.modif, c.modpo);
        configure(a.rigs());
        // User 2 is enabled because a disabled user compares only its switch.
        a.rigs().at(1).enabled = true;
        owned_panel b(c.modif, c.modpo);
        b.rigs() = a.rigs();
        b.rigs().at(1).timeout = 1;
        b.rigs().at(1).logon = cnumber();
        b.rigs().at(1).pass[9] = '!';
        validator v;
        // compare returns true only when it reports nothing.
        EXPECT_EQ(a.rigs().compare(&v, b.rigs()), c.texts.empty()) << c.modif << " " << int(c.modpo);
        EXPECT_EQ(test::texts_of(v), c.texts) << c.modif << " " << int(c.modpo);
    }

    owned_panel a(device_code::panel_1553, 75);
    configure(a.rigs());
    owned_panel b(device_code::panel_1553, 75);
    b.rigs() = a.rigs();
    // Character 4 lies within the eight packed digits, so it counts on this packed layout.
    b.rigs().at(0).pass[3] = '0';
    b.rigs().at(0).mnemos[5] = attribute_type_definition::full;
    b.rigs().at(0).time = attribute_type_definition::nine;
    // Trailing spaces go unreported, in line with the block's space padding of captions.
    b.rigs().at(0).set_caption("Operator   ");
    b.rigs().auto_logon_user = 1;
    b.rigs().logoff = cnumber(81, 3);
    // Reports come in this order: list fields, then the count, then user 1's fields.
    b.rigs().remove(5);
    validator v;
    EXPECT_FALSE(a.rigs().compare(&v, b.rigs()));
    EXPECT_EQ(test::texts_of(v), std::vector<std::string>({"Rigs: Auto logon user", "Rigs: Logoff", "Items count",
                                                           "Rig: Pass", "Rig: Mnemo", "Rig: Time"}));

    // A disabled list, or a disabled user, compares only its switch.
    b.rigs() = a.rigs();
    b.rigs().at(0).enabled = false;
    validator users;
    EXPECT_FALSE(a.rigs().compare(&users, b.rigs()));
    EXPECT_EQ(test::texts_of(users), std::vector<std::string>({"Rig: Enabled"}));
    a.rigs().enabled = false;
    b.rigs().enabled = false;
    b.rigs().auto_logon_user = 5;
    validator off;
    // With both lists off, the different auto logon user is not reported.
    EXPECT_TRUE(a.rigs().compare(&off, b.rigs()));
    b.rigs().enabled = true;
    EXPECT_FALSE(a.rigs().compare(&off, b.rigs()));
    EXPECT_EQ(test::texts_of(off), std::vector<std::string>({"Rigs: Enabled"}));
}

TEST(rig_compare, the_panel_compares_users_from_71)
{
    owned_panel a(device_code::panel_1553, 71);
    owned_panel b(device_code::panel_1553, 71);
    b.rigs().enabled = true;
    validator v;
    EXPECT_FALSE(a.pn().compare(&v, b.pn()));
    // From 71 the panel's comparison includes its users.
    EXPECT_EQ(test::texts_of(v), std::vector<std::string>({"Rigs: Enabled"}));
    a.pn().set_version(panel_version(1553, 1, 70));
    b.pn().set_version(panel_version(1553, 1, 70));
    // At 70 the same difference is ignored.
    EXPECT_TRUE(a.pn().compare(nullptr, b.pn()));
}

// ---- validation ----------------------------------------------------------------------------------

TEST(rig_validation, whole_lists_by_password_form)
{
    // Per user: 1 and 2 share a password; 3 is disabled but is the auto logon user; 4 has all-zero
    // bytes; 5 has a letter among its digits and logs on with the logoff channel; 6 has the filler
    // alone.
    const auto setup = [](rig_list& list) {
        list.enabled = true;
        list.auto_logon_user = 3;
        list.logoff = cnumber(80, 0);
        list.at(0).enabled = true;
        // Eight digits, then the filler from index 8: the form a packed panel returns.
        list.at(0).pass = rig_pass_of("11112222" + std::string(rig_password_filler + 8));
        list.at(1).enabled = true;
        list.at(1).pass = list.at(0).pass;
        // Disabled: takes no part in the pairs.
        list.at(2).pass = list.at(0).pass;
        list.at(3).enabled = true;
        list.at(3).pass = rig_password {};
        list.at(4).enabled = true;
        list.at(4).pass = rig_pass_of("12a45678");
        list.at(4).logon = cnumber(80, 0);
        list.at(5).enabled = true;
        list.at(5).pass = rig_pass_of(rig_password_filler);
    };
    owned_panel packed(device_code::panel_1553, 75);
    setup(packed.rigs());
    validator v(&packed.root);
    packed.rigs().validate(v);
    // On the packed 1553 layout user 4 is reported twice, and user 5's letter makes its password
    // not correct.
    EXPECT_EQ(test::texts_of(v), std::vector<std::string>({
                                                   "Rigs_list: Passes User 1 and User 2 equal",
                                                   "Rigs_list: Autologon user User 3 must be enabled",
                                                   "Rigs_list: User 4: Password not correct",
                                                   "Rigs_list: User 4: Password not correct",
                                                   "Rigs_list: User 5: Password not correct",
                                                   "Rigs_list: User 5: Logon channel equels logoff",
                                                   "Rigs_list: User 6: Password not correct",
                                               }));
    // Every message points at the panel, with field -1 and kind 1.
    for (const validator_message& m : v.messages) {
        EXPECT_EQ(m.object, &packed.pn());
        EXPECT_EQ(m.field, -1);
        EXPECT_EQ(m.kind, 1u);
    }

    owned_panel text(device_code::panel_1601, 78);
    setup(text.rigs());
    // Past the six users; the message names User 9 all the same.
    text.rigs().auto_logon_user = 9;
    validator t(&text.root);
    text.pn().validate(t);
    // On the text layout the letter is accepted, so user 5 gets only the logon message and user 4
    // a single message.
    EXPECT_EQ(rig_texts(t), std::vector<std::string>({
                                                 "Rigs_list: Passes User 1 and User 2 equal",
                                                 "Rigs_list: Autologon user User 9 must be enabled",
                                                 "Rigs_list: User 4: Password not correct",
                                                 "Rigs_list: User 5: Logon channel equels logoff",
                                                 "Rigs_list: User 6: Password not correct",
                                             }));

    // Below 71 the panel leaves its users alone; a disabled list is not checked.
    text.pn().set_version(panel_version(1601, 1, 70));
    validator old(&text.root);
    text.pn().validate(old);
    EXPECT_EQ(rig_texts(old), std::vector<std::string>());
    owned_panel off(device_code::panel_1601, 80);
    setup(off.rigs());
    off.rigs().enabled = false;
    validator none(&off.root);
    off.pn().validate(none);
    EXPECT_EQ(rig_texts(none), std::vector<std::string>());
}

// ---- rights texts ------------------------------------------------------------------------------

TEST(rig_rights, texts_by_area)
{
    // Two regulators and one stage, of which only regulator 0 and the stage are enabled on panel
    // 0, which gets one msch screen.
    zelta7 root;
    root.regs.push_back(regulator());
    root.regs.push_back(regulator());
    root.stages.push_back(stage());
    panel& p = root.panels[0];
    p.set_version(panel_version(device_code::panel_1601, 1, 80));
    p.screens.mschs().push_back(msch_screen());
    root.regs.at(0).panel.panel_enabled[0] = true;
    root.stages.at(0).psettings[0].enabled = true;
    rig_list& list = p.rigs;
    list.enabled = true;
    rig& one = list.at(0);
    one.enabled = true;
    one.mnemos[0] = attribute_type_definition::edit;
    one.states[0] = attribute_type_definition::edit;
    one.regs = attribute_type_definition::full;
    one.cycle = attribute_type_definition::edit;
    one.lims = attribute_type_definition::view;
    one.hoz = attribute_type_definition::view;
    rig& two = list.at(1);
    two.enabled = true;
    two.mnemos[0] = attribute_type_definition::view;
    two.regs = attribute_type_definition::view;
    rig& three = list.at(2);
    // User 3 gets edit everywhere but stays disabled, so it appears in none of the texts.
    for (int area = 0; area <= 10; ++area)
        *three.level(area, 0) = attribute_type_definition::edit;

    // An edit right also lists the user under View; the disabled user 3 is absent.
    EXPECT_EQ(rig_list::rights_text(80, p, rig_area_mnemos, 0), "View: User 1; User 2;  \nEdit: User 1; ");
    // Below 71 there is no text.
    EXPECT_EQ(rig_list::rights_text(70, p, rig_area_mnemos, 0), "");
    // No bar screens, so nobody.
    EXPECT_EQ(rig_list::rights_text(80, p, rig_area_bars, 0), "View: None");
    // Only level 1 counts for a state screen, also where level 2 can be chosen.
    p.screens.states().push_back(state_screen());
    EXPECT_EQ(rig_list::rights_text(80, p, rig_area_states, 0), "View: None");
    EXPECT_EQ(rig_list::rights_text(80, p, rig_area_hoz, -1), "View: User 1; ");
    // CONTROL lists nobody until config.reg_setup is on; then user 1, with full, has it.
    EXPECT_EQ(rig_list::object_rights_text(p, rig_area_regs, 0),
              "regVIEW: User 1; User 2;  \nregEDIT: User 1;  \nregCONTROL: None");
    p.config.reg_setup = true;
    EXPECT_EQ(rig_list::object_rights_text(p, rig_area_regs, 0),
              "regVIEW: User 1; User 2;  \nregEDIT: User 1;  \nregCONTROL: User 1; ");
    // Regulator 1 is not enabled on the panel, so nobody has rights on it.
    EXPECT_EQ(rig_list::object_rights_text(p, rig_area_regs, 1), "regVIEW: None \nregEDIT: None \nregCONTROL: None");
    // User 1's edit on the stage gives start-stop and pause as well as view.
    EXPECT_EQ(rig_list::object_rights_text(p, rig_area_cycle, 0),
              "VIEW: User 1;  \nSTART_STOP: User 1;  \nPAUSE: User 1; ");
    EXPECT_EQ(rig_list::object_rights_text(p, rig_area_lims, -1), "VIEW: User 1;  \nEDIT: None");

    panel& disabled = root.panels[1];
    disabled.set_version(panel_version(device_code::panel_1601, 1, 80));
    panel& old = root.panels[2];
    old.set_version(panel_version(device_code::panel_1553, 1, 70));
    old.rigs = list;
    // Panel 1's list is disabled, so it gives no text.
    EXPECT_EQ(rig_list::rights_text(80, disabled, rig_area_mnemos, 0), "");
    // Only slot 0 contributes, named Panel 1; the disabled list and the version-70 panel are
    // skipped.
    EXPECT_EQ(rig_list::channel_rights_text({&p, &disabled, &old}, rig_area_lims, -1),
              "Panel 1: \nVIEW: User 1;  \nEDIT: None \n\n");
    EXPECT_EQ(rig_list::channel_rights_text({&disabled}, rig_area_lims, -1), "");

    // States offer three choices with true and two without; time's last choice is Allowed with
    // value 2; area 11 gives three.
    EXPECT_EQ(rig_area_choices(rig_area_states, true).size(), 3u);
    EXPECT_EQ(rig_area_choices(rig_area_states, false).size(), 2u);
    EXPECT_EQ(rig_area_choices(rig_area_time, false).back().caption, "Allowed");
    EXPECT_EQ(rig_area_choices(rig_area_time, false).back().value, 2u);
    EXPECT_EQ(rig_area_choices(11, false).size(), 3u);
}
