/*
 * Tests for the processor's checks on IPv4 addresses, the version letters each processor type
 * accepts, and the messages that processor validation produces. The fixture builds a fresh zelta7
 * root for every call, lets the case change its cpu, and validates into a validator bound to that
 * root. It then reduces each message to a tuple of text, kind and field. Each case compares the
 * whole ordered list, so a change in the order of checks breaks these tests even when the same
 * messages appear.
 */
#include "common/validator.h"
#include "zelta7/devices/ip_address_check.h"
#include "zelta7/devices/processor_versions.h"
#include "zelta7/zelta7.h"

#include "support/device_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using boost::asio::ip::make_address_v4;

TEST(ip_address_check, host_part_rule)
{
    struct ip_case {
        const char* address;
        const char* mask;
        bool valid;
    };
    const ip_case cases[] = {
        { "192.168.0.200", "255.255.255.0", true },
        { "192.168.0.0", "255.255.255.0", false },
        { "192.168.0.255", "255.255.255.0", false },
        { "192.168.0.254", "255.255.255.0", true },
        // Under a wider mask only the low eight bits of the inverted mask count as broadcast.
        { "10.1.0.255", "255.255.0.0", false },
        { "10.1.255.255", "255.255.0.0", true },
        { "10.1.0.0", "255.255.0.0", false },
        { "10.1.1.0", "255.255.0.0", true },
        { "0.0.0.0", "255.255.255.0", false },
        { "10.0.0.1", "255.255.255.255", false },
        { "10.0.0.1", "0.0.0.0", true },
    };
    // The address and mask are streamed into the failure text so a failing row names itself.
    for (const ip_case& c : cases)
        EXPECT_EQ(ip_address_check(make_address_v4(c.address), make_address_v4(c.mask)), c.valid)
            << c.address << " / " << c.mask;
    EXPECT_EQ(ip_host_number(make_address_v4("192.168.0.1")), (192u << 24) + (168u << 16) + 1u);
}

// The project file keeps the text the address type itself gives.
TEST(ip_address_check, text_as_the_address_type_writes_it)
{
    // The addresses mix octets of one, two and three digits with all zeros and all ones, so
    // padding or leading zeros in ip_text would show up here.
    for (const char* address : {"0.0.0.0", "255.255.255.255", "10.0.0.9", "192.168.100.1", "1.20.3.40",
                                "100.99.10.9"}) {
        const auto parsed = make_address_v4(address);
        EXPECT_EQ(ip_text(parsed), address);
        EXPECT_EQ(ip_text(parsed), parsed.to_string());
    }
}

// Type 785 accepts the eighteen letters B to S, type 801 accepts only R and S, and an unknown type
// such as 0 or 1553 accepts none.
TEST(processor_versions, letters_by_type)
{
    EXPECT_EQ(processor_versions(785), std::vector<char>({ 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J',
                                                           'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S' }));
    EXPECT_EQ(processor_versions(801), std::vector<char>({ 'R', 'S' }));
    EXPECT_TRUE(processor_versions(0).empty());
    EXPECT_TRUE(processor_versions(1553).empty());
}

// One expected message: text, kind, field.
using expected_message = std::tuple<std::string, int, int>;
using expected_messages = std::vector<expected_message>;

const std::string not_valid = "IP address %s is not valid";
const std::string pair_addr = "Main and reserve controller net addresses are equal. Devices won't be "
                              "function properly in same net.";
const std::string pair_mac = "Main and reserve controller MAC addresses are equal";

std::string invalid(const std::string& address)
{
    return "IP address " + address + " is not valid";
}

class processor_validation : public registry_sandbox {
protected:
    // Each call builds its own root, so settings from one case never reach the next.
    expected_messages validate(const std::function<void(processor&)>& set_up)
    {
        zelta7 root;
        set_up(root.cpu);
        validator store(&root);
        root.cpu.validate(store);
        expected_messages out;
        for (const validator_message& m : store.messages) {
            // Inside a configuration every processor message is expected on the root's modules
            // list rather than on the processor, and with no symbol.
            EXPECT_EQ(m.object, &root.modules) << m.text;
            EXPECT_TRUE(m.symbol.empty());
            // The kind is cast to int so the tuples compare directly with literals; kind 0 appears
            // only for the equal-net-address and Modbus notes, and 1 for every other message.
            out.emplace_back(m.text, static_cast<int>(m.kind), m.field);
        }
        return out;
    }
};

// mac_bad's first octet is 0x01, and the expected message suggests the same address with 02 as its
// first octet.
const mac_address mac_a { 0x02, 0, 0, 0, 0, 0x01 };
const mac_address mac_bad { 0x01, 0x23, 0x45, 0x67, 0x89, 0xab };
// Two zero MACs do not raise the equal-MAC message, and neither of them is reported as not valid.
const mac_address zero_mac {};

void empty_interface(net_settings& ns)
{
    ns.hostname = {};
    ns.gateway = {};
}

TEST_F(processor_validation, every_row_with_kind_and_field)
{
    struct row_case {
        const char* name;
        std::function<void(processor&)> set_up;
        expected_messages expected;
    };
    // Each row's expected list is the exact sequence the validator emits; the row numbers in the
    // names refer to the rows of checks being exercised.
    const row_case cases[] = {
        { "new 785 processor", [](processor&) {}, {} },
        { "new 801 processor", [](processor& p) { p.ver = version(module_modif(801)); }, {} },
        { "rows 1 to 4: empty main interface, bad MAC",
          [](processor& p) {
              empty_interface(p.net_master);
              p.net_master.mac = mac_bad;
          },
          { { "IP address is empty", 1, 1 },
            { invalid("0.0.0.0"), 1, 1 },
            { "gateway IP address is empty", 1, 1 },
            { "Mac address is not valid. Try 02:23:45:67:89:ab", 1, 0 } } },
        { "row 3 skipped without gateway",
          [](processor& p) {
              p.net_master.gateway = {};
              // With not_use_gate set, the empty gateway raises no message.
              p.net_master.not_use_gate = true;
          },
          {} },
        { "rows 5 to 8 only on an 801",
          [](processor& p) {
              // Without switching the type to 801, the second LAN interface is not checked at all,
              // so the same bad settings give no messages.
              empty_interface(p.lan2_net_master);
              p.lan2_net_master.mac = mac_bad;
          },
          {} },
        { "rows 5 to 8",
          [](processor& p) {
              p.ver = version(module_modif(801));
              empty_interface(p.lan2_net_master);
              p.lan2_net_master.mac = mac_bad;
          },
          { { "IP address is empty", 1, 1 },
            { invalid("0.0.0.0"), 1, 1 },
            { "gateway lan2 IP address is empty", 1, 1 },
            { "Mac address is not valid. Try 02:23:45:67:89:ab", 1, 0 } } },
        { "rows 9 to 14: empty reserve, same net address",
          [](processor& p) {
              p.reserve = true;
              empty_interface(p.net_reserv);
              // The reserve shares the main interface's net address, which adds the kind-0 pair
              // message between the gateway message and the MAC message.
              p.net_reserv.addr = p.net_master.addr;
              p.net_reserv.mac = mac_bad;
          },
          { { "reserve IP address is empty", 1, 1 },
            { invalid("0.0.0.0"), 1, 1 },
            { "gateway reserve IP address is empty", 1, 1 },
            { pair_addr, 0, 0 },
            { "Mac address is not valid. Try 02:23:45:67:89:ab", 1, 0 } } },
        { "row 13: equal MACs",
          [](processor& p) {
              p.reserve = true;
              p.net_master.mac = mac_a;
              p.net_reserv.mac = mac_a;
          },
          { { pair_mac, 1, 1 } } },
        { "row 13: two zero MACs pass",
          [](processor& p) {
              p.reserve = true;
              p.net_master.mac = zero_mac;
              p.net_reserv.mac = zero_mac;
          },
          {} },
        { "rows 15 to 20",
          [](processor& p) {
              p.ver = version(module_modif(801));
              p.reserve = true;
              p.lan2_net_master.mac = mac_a;
              p.lan2_net_reserv.mac = mac_a;
              // A host part of all ones is rejected on the second LAN reserve interface just as on
              // the main one.
              p.lan2_net_reserv.hostname = make_address_v4("192.168.0.255");
              p.lan2_net_reserv.gateway = {};
          },
          { { invalid("192.168.0.255"), 1, 1 },
            { "gateway lan2 reserve IP address is empty", 1, 1 },
            { pair_addr, 0, 0 },
            { pair_mac, 1, 1 } } },
        { "row 15",
          [](processor& p) {
              p.ver = version(module_modif(801));
              p.reserve = true;
              // Giving the second LAN's main interface a different net address keeps the
              // equal-address message out of this row.
              p.lan2_net_master.addr = 1;
              empty_interface(p.lan2_net_reserv);
              p.lan2_net_reserv.mac = mac_bad;
          },
          { { "reserve lan2 IP address is empty", 1, 1 },
            { invalid("0.0.0.0"), 1, 1 },
            { "gateway lan2 reserve IP address is empty", 1, 1 },
            { "Mac address is not valid. Try 02:23:45:67:89:ab", 1, 0 } } },
        { "virtual interfaces need the reserve",
          [](processor& p) {
              // Virtual interfaces are checked only when the reserve is on, so this row expects
              // nothing.
              p.has_virt = true;
              empty_interface(p.vlan1);
          },
          {} },
        { "rows 21 to 28, also on a 785",
          [](processor& p) {
              p.reserve = true;
              p.has_virt = true;
              empty_interface(p.vlan1);
              p.vlan1.mac = mac_bad;
              p.vlan2.gateway = {};
              p.vlan2.hostname = make_address_v4("192.168.0.0");
              // A first octet of 00 is also reported, with 02 put in its place in the suggestion.
              p.vlan2.mac = { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
          },
          { { "vlan1 IP address is empty", 1, 1 },
            { invalid("0.0.0.0"), 1, 1 },
            { "gateway vlan1 IP address is empty", 1, 1 },
            { "Mac address is not valid. Try 02:23:45:67:89:ab", 1, 0 },
            { invalid("192.168.0.0"), 1, 1 },
            { "gateway vlan2 IP address is empty", 1, 1 },
            { "Mac address is not valid. Try 02:11:22:33:44:55", 1, 0 } } },
        { "row 29",
          [](processor& p) {
              // The SNTP message is the only one here with field 2, and it appears only when
              // use_sntp is set.
              p.use_sntp = true;
              p.sntp = {};
          },
          { { "sntp IP address is empty", 1, 2 } } },
        { "row 29 without SNTP", [](processor& p) { p.sntp = {}; }, {} },
        { "row 30",
          [](processor& p) { p.net_type = protocol_type(protocol_type_definition::modbus); },
          { { "Modbus protocol in use", 0, 0 } } },
        { "rows 31 and 32",
          [](processor& p) { p.ver.modif = module_modif(0); },
          { { "Processor modif invalid", 1, 0 }, { "Processor modpo invalid", 1, 0 } } },
        { "row 32 on an 801",
          [](processor& p) {
              // Q is a 785 letter but not an 801 one, so only the modpo check fails; on a 785 the
              // same letter passes, and T fails because the 785 letters stop at S.
              p.ver = version(module_modif(801));
              p.ver.modpo = 'Q';
          },
          { { "Processor modpo invalid", 1, 0 } } },
        { "row 32: Q is a 785 letter", [](processor& p) { p.ver.modpo = 'Q'; }, {} },
        { "row 32: T is too new", [](processor& p) { p.ver.modpo = 'T'; },
          { { "Processor modpo invalid", 1, 0 } } },
    };
    // The row name is streamed so the failing case can be identified.
    for (const row_case& c : cases)
        EXPECT_EQ(validate(c.set_up), c.expected) << c.name;
}

TEST_F(processor_validation, addresses_under_their_masks)
{
    // Only the main interface's address and mask change, so each result isolates the host-part
    // rule as the validator applies it.
    const auto with_master = [this](const char* address, const char* mask) {
        return validate([&](processor& p) {
            p.net_master.hostname = make_address_v4(address);
            p.net_master.netmask = make_address_v4(mask);
        });
    };
    EXPECT_EQ(with_master("192.168.0.255", "255.255.255.0"), expected_messages({ { invalid("192.168.0.255"), 1, 1 } }));
    EXPECT_EQ(with_master("192.168.0.0", "255.255.255.0"), expected_messages({ { invalid("192.168.0.0"), 1, 1 } }));
    EXPECT_EQ(with_master("10.1.0.255", "255.255.0.0"), expected_messages({ { invalid("10.1.0.255"), 1, 1 } }));
    EXPECT_TRUE(with_master("10.1.255.255", "255.255.0.0").empty());
}

TEST_F(processor_validation, reserve_with_equal_net_addresses_warns_only)
{
    const expected_messages got = validate([](processor& p) {
        p.reserve = true;
        // Any equal pair of net addresses gives only the kind-0 message and no error.
        p.net_master.addr = 1;
        p.net_reserv.addr = 1;
    });
    EXPECT_EQ(got, expected_messages({ { pair_addr, 0, 0 } }));
}

TEST_F(processor_validation, outside_a_configuration_the_processor_is_named)
{
    processor p;
    p.ver.modif = module_modif(0);
    // A validator with no root is used here, so the message is attached to the processor object
    // itself; type 0 gives both the modif and the modpo message.
    validator store;
    p.validate(store);
    ASSERT_EQ(store.size(), 2u);
    EXPECT_EQ(store.messages[0].object, &p);
}

} // namespace
