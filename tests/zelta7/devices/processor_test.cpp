/*
 * Exercises the processor model and its per-interface net settings without a real device. The
 * checks cover the defaults of a new processor, the keys and values it saves to s11n storage and
 * how they survive a trip through XML, how loading rejects or bends bad text, the classful netmask
 * and MAC rules, and which fields each comparison reports and when. Most tests build a processor
 * from changed_801 or the interface helper, change one side, and read the validator's message
 * texts through texts_of. The last test drives write, verify and read against recording protocols
 * and shows that a device of another type is refused.
 */
#include "zelta7/devices/processor.h"

#include "comm/exch_params.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/validator.h"
#include "support/device_test_support.h"

#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using boost::asio::ip::make_address_v4;
using s11n::storage;

using test::texts_of;

namespace {

class processor_test : public registry_sandbox {};
class net_settings_test : public registry_sandbox {};

// A panel as net_settings::compare sees its owner: a device of a panel type code.
class panel_like : public module_unit {
public:
    // Stores the firmware letter in ver.modpo, so net_settings::compare can tell a panel before
    // firmware 'G' from a later one.
    panel_like(std::uint32_t code, char letter) : module_unit(code) { ver.modpo = std::uint8_t(letter); }
    std::size_t child_count() const override { return 0; }
    // Both child overloads throw, because child_count reports no children.
    const unit& child(std::size_t) const override { throw std::out_of_range("panel"); }
    unit& child(std::size_t) override { throw std::out_of_range("panel"); }
    std::string display_name() const override { return "Panel"; }
    unit* clone() const override { return new panel_like(*this); }
    int phase_count(protocol&) const override { return 1; }

protected:
    void do_validate(validator&) override {}
};

// Sets every field of an interface in one call; no_gate sets not_use_gate, which marks an
// interface that has no gateway.
net_settings interface(std::uint8_t addr, const char* host, const char* gate, const char* mask,
                       mac_address mac, bool no_gate)
{
    net_settings n;
    n.addr = addr;
    n.hostname = make_address_v4(host);
    n.gateway = make_address_v4(gate);
    n.netmask = make_address_v4(mask);
    n.mac = mac;
    n.not_use_gate = no_gate;
    return n;
}

void expect_interface(const net_settings& n, int addr, const char* host)
{
    EXPECT_EQ(n.addr, addr);
    EXPECT_EQ(n.hostname.to_string(), host);
    EXPECT_EQ(n.gateway.to_string(), "192.168.0.1");
    EXPECT_EQ(n.netmask.to_string(), "255.255.255.0");
    EXPECT_EQ(n.mac, mac_address {});
    EXPECT_FALSE(n.not_use_gate);
}

// A new processor is a 785. Its LAN 2 interfaces have net address 0, while its virtual interfaces
// have 1. The hosts run .200 to .206 and skip .204.
void expect_defaults(const processor& p)
{
    EXPECT_EQ(p.type_code(), 785u);
    EXPECT_TRUE(p.blocks_enabled);
    EXPECT_FALSE(p.power_check);
    EXPECT_FALSE(p.reserve);
    expect_interface(p.net_master, 1, "192.168.0.200");
    expect_interface(p.net_reserv, 2, "192.168.0.201");
    expect_interface(p.lan2_net_master, 0, "192.168.0.202");
    expect_interface(p.lan2_net_reserv, 0, "192.168.0.203");
    EXPECT_FALSE(p.has_virt);
    expect_interface(p.vlan1, 1, "192.168.0.205");
    expect_interface(p.vlan2, 1, "192.168.0.206");
    EXPECT_FALSE(p.use_sntp);
    EXPECT_EQ(p.sntp.to_string(), "192.168.0.222");
    EXPECT_EQ(p.zone, 3);
    EXPECT_EQ(p.sntp_lan.value(), 0u);
    EXPECT_EQ(p.reserve_ser, 1u);
}

// Every field away from its default.
processor changed_801()
{
    // Also changes serial, comm and reserve_ser, which the comparison leaves out, so the round
    // trip test must check those fields one by one. reserve_ser 4000000000 lies above the signed
    // 32-bit range.
    processor p;
    p.ver = version(module_modif(801));
    p.serial = 31337;
    p.net_type = protocol_type_definition::modbus;
    p.net_params.baud = 2;
    p.net_params.parity = 2;
    p.comm.addr = 4;
    p.comm.use_tcp = true;
    p.comm.tcp_host = "10.1.1.1";
    p.blocks_enabled = false;
    p.power_check = true;
    p.reserve = true;
    p.net_master = interface(3, "10.0.0.2", "10.0.0.1", "255.0.0.0", {0x02, 1, 2, 3, 4, 5}, false);
    p.net_reserv = interface(4, "10.0.0.3", "10.0.0.254", "255.255.0.0", {0x06, 0xab, 0, 0, 0, 1}, true);
    p.lan2_net_master = interface(5, "172.16.0.2", "172.16.0.1", "255.255.0.0", {0x0a, 0, 0, 0, 0, 9}, false);
    p.lan2_net_reserv = interface(6, "172.16.0.3", "0.0.0.0", "255.255.255.128", {}, true);
    p.has_virt = true;
    p.vlan1 = interface(7, "192.168.5.1", "192.168.5.254", "255.255.255.0", {0x02, 0, 0, 0, 0, 0x10}, false);
    p.vlan2 = interface(8, "192.168.6.1", "192.168.6.254", "255.255.255.0", {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff}, false);
    p.use_sntp = true;
    p.sntp = make_address_v4("10.0.0.123");
    p.zone = -2;
    p.sntp_lan = ether_lan_type_definition::lan2;
    p.reserve_ser = 4000000000u;
    return p;
}

} // namespace

TEST_F(processor_test, a_new_processor)
{
    const processor p;
    expect_defaults(p);
    EXPECT_EQ(p.display_name(), "Processor");
    EXPECT_EQ(p.child_count(), 0u);
    EXPECT_THROW(p.child(0), std::out_of_range);
    processor q;
    try {
        q.child(1);
        ADD_FAILURE() << "a child";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "processor");
    }
    // clone returns a new processor owned by the unique_ptr. The copy must equal its source and
    // have no parent.
    std::unique_ptr<unit> copy(changed_801().clone());
    auto* c = dynamic_cast<processor*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(*c == changed_801());
    EXPECT_EQ(c->parent(), nullptr);
    id_protocol device(version(module_modif(785)).pack());
    // A 785 identity gives 12 phases, the same number the hook records for a write in
    // device_operations_check_identity.
    EXPECT_EQ(p.phase_count(device), 12);
}

TEST_F(processor_test, file_keys_of_a_new_processor)
{
    const processor p;
    storage node;
    node.name() = "processor";
    p.save(node);
    // names compares the keys in order, so this fixes the order of the saved keys as well as the
    // set of keys.
    EXPECT_EQ(names(node),
              (std::vector<std::string> {"ver", "serial", "net", "comm", "blocks_enabled", "power_check",
                                         "reserve", "use_sntp", "zone", "sntp", "sntp_lan", "net_master",
                                         "net_reserv", "lan2_net_master", "lan2_net_reserv", "has_virt",
                                         "vlan1", "vlan2", "reserve_ser"}));
    EXPECT_EQ(node.get_child("blocks_enabled").value(), "1");
    EXPECT_EQ(node.get_child("power_check").value(), "0");
    EXPECT_EQ(node.get_child("zone").value(), "3");
    EXPECT_EQ(node.get_child("sntp").value(), "192.168.0.222");
    // sntp_lan is saved by its name, lan1, and not by its number 0.
    EXPECT_EQ(node.get_child("sntp_lan").value(), "lan1");
    EXPECT_EQ(node.get_child("reserve_ser").value(), "1");
    const storage& master = node.get_child("net_master");
    EXPECT_EQ(names(master),
              (std::vector<std::string> {"addr", "hostname", "gateway", "netmask", "mac", "not_use_gate"}));
    EXPECT_EQ(master.get_child("addr").value(), "1");
    EXPECT_EQ(master.get_child("hostname").value(), "192.168.0.200");
    EXPECT_EQ(master.get_child("gateway").value(), "192.168.0.1");
    EXPECT_EQ(master.get_child("netmask").value(), "255.255.255.0");
    // The MAC is saved as six two-digit hex octets joined by colons.
    EXPECT_EQ(master.get_child("mac").value(), "00:00:00:00:00:00");
    EXPECT_EQ(master.get_child("not_use_gate").value(), "0");
}

TEST_F(processor_test, project_file_round_trip)
{
    const processor p = changed_801();
    storage node;
    node.name() = "processor";
    p.save(node);
    EXPECT_EQ(node.get_child("zone").value(), "4294967294");
    EXPECT_EQ(node.get_child("net_reserv").get_child("mac").value(), "06:ab:00:00:00:01");

    processor q;
    q.load(through_xml(node));
    EXPECT_TRUE(q == p);
    validator differences;
    EXPECT_TRUE(q.compare(&differences, p));
    EXPECT_TRUE(differences.empty());
    // What the comparison leaves out came back too.
    EXPECT_EQ(q.serial, p.serial);
    EXPECT_TRUE(q.comm == p.comm);
    EXPECT_EQ(q.reserve_ser, p.reserve_ser);
    EXPECT_EQ(q.zone, -2);
    EXPECT_EQ(q.ver.modpo, p.ver.modpo);
    EXPECT_EQ(q.vlan2.mac, p.vlan2.mac);
    EXPECT_EQ(q.lan2_net_reserv.netmask.to_string(), "255.255.255.128");

    // Saving the reloaded processor and comparing the XML text shows that load then save gives the
    // same document, key order included.
    storage again;
    again.name() = "processor";
    q.save(again);
    std::ostringstream a, b;
    s11n::xml::write(a, node);
    s11n::xml::write(b, again);
    EXPECT_EQ(a.str(), b.str());
}

TEST_F(processor_test, a_node_with_only_the_device_keys)
{
    storage node;
    node.name() = "processor";
    node.add_child("net");
    processor p = changed_801();
    p.ver = version(module_modif(785));
    processor fresh;
    // A node holding only "net" leaves every other field at its default, including firmware letter
    // 'C'.
    fresh.load(node);
    expect_defaults(fresh);
    EXPECT_EQ(fresh.ver.modpo, 'C');

    // Interface nodes with some keys keep the fields of the others.
    storage partial;
    partial.add_child("net");
    // The net_reserv node carries only hostname, so its addr and gateway keep their defaults.
    partial.add_child("net_reserv").put("hostname", std::string("10.9.8.7"));
    processor q;
    q.load(partial);
    EXPECT_EQ(q.net_reserv.hostname.to_string(), "10.9.8.7");
    EXPECT_EQ(q.net_reserv.addr, 2);
    EXPECT_EQ(q.net_reserv.gateway.to_string(), "192.168.0.1");
}

TEST_F(processor_test, load_cases)
{
    struct row {
        // row describes one load case: the child node, the key, its text, and whether loading must
        // throw.
        const char* child;  // null: directly in the processor node
        const char* key;
        const char* text;
        bool fails;
    };
    const row rows[] = {
        {nullptr, "sntp", "192.168.0.300", true},
        {nullptr, "sntp", "pool.ntp.org", true},
        {nullptr, "sntp_lan", "LAN2", false},
        {nullptr, "sntp_lan", "lan3", true},
        {nullptr, "zone", "4294967286", false},
        {nullptr, "zone", "three", true},
        {nullptr, "blocks_enabled", "0", false},
        {"vlan1", "hostname", "1.2.3", true},
        {"vlan1", "gateway", "", true},
        {"vlan1", "netmask", "255.255.255.0 ", true},
        {"vlan1", "mac", "no mac", false},
        {"vlan1", "mac", "AA:BB:CC:DD:EE:0F", false},
        {"vlan1", "addr", "258", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.child ? r.child : "") + "/" + r.key + "=" + r.text);
        storage node;
        node.name() = "processor";
        node.add_child("net");
        storage& target = r.child ? node.add_child(r.child) : node;
        target.put(r.key, std::string(r.text));
        processor p;
        p.vlan1.mac = {1, 2, 3, 4, 5, 6};
        if (r.fails) {
            try {
                p.load(node);
                ADD_FAILURE() << "loaded";
            } catch (const unit::load_error& e) {
                // Each load failure raises unit::load_error, and its text starts with the owner's
                // display name and "load error.".
                EXPECT_EQ(std::string(e.what()).rfind("Processor: load error. ", 0), 0u) << e.what();
                // Only the address keys are checked for the "key=text is not an IPv4 address"
                // wording. For zone and sntp_lan only the prefix is checked.
                if (std::string(r.key) != "zone" && std::string(r.key) != "sntp_lan") {
                    EXPECT_NE(std::string(e.what()).find(std::string(r.key) + "=" + r.text + " is not an IPv4 address"),
                              std::string::npos)
                        << e.what();
                }
            }
        } else {
            EXPECT_NO_THROW(p.load(node));
        }
    }

    // Loads the rows that pass all together, to read the values they produce.
    storage node;
    node.name() = "processor";
    node.add_child("net");
    storage& v = node.add_child("vlan1");
    v.put("mac", std::string("no mac"));
    v.put("addr", std::string("258"));
    node.put("sntp_lan", std::string("LAN2"));
    node.put("zone", std::string("4294967286"));
    processor p;
    p.vlan1.mac = {1, 2, 3, 4, 5, 6};
    p.load(node);
    EXPECT_EQ(p.vlan1.mac, mac_address {});
    // addr holds one byte, so 258 loads as 258 - 256 = 2.
    EXPECT_EQ(p.vlan1.addr, 2);
    EXPECT_EQ(p.sntp_lan.value(), 1u);
    // 4294967286 is 2^32 - 10, which is read back as the signed zone -10.
    EXPECT_EQ(p.zone, -10);

    // A failing interface node changes nothing of its interface.
    storage broken;
    // addr 5 comes before the bad hostname, yet kept.addr stays 1. A failing interface node
    // applies none of its keys.
    broken.put("addr", std::string("5"));
    broken.put("hostname", std::string("10.0.0.256"));
    net_settings kept = interface(1, "10.0.0.1", "10.0.0.254", "255.0.0.0", {}, false);
    EXPECT_THROW(kept.load(broken), exception);
    EXPECT_EQ(kept.addr, 1);

    storage upper;
    upper.put("mac", std::string("AA:BB:CC:DD:EE:0F"));
    net_settings n;
    n.load(upper);
    EXPECT_EQ(n.mac, (mac_address {0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0x0f}));
    storage out;
    n.save(out);
    EXPECT_EQ(out.get_child("mac").value(), "aa:bb:cc:dd:ee:0f");
}

// Takes the mask from the first octet alone: 0–127 gives /8, 128–191 gives /16, 192–223 gives /24,
// and 224 and above give all ones. The rows sit on both sides of each boundary.
TEST(net_settings, classful_netmask)
{
    const struct {
        const char* address;
        const char* mask;
    } rows[] = {
        {"0.0.0.0", "255.0.0.0"},           {"10.1.2.3", "255.0.0.0"},
        {"127.0.0.1", "255.0.0.0"},         {"127.255.255.255", "255.0.0.0"},
        {"128.0.0.0", "255.255.0.0"},       {"172.16.0.1", "255.255.0.0"},
        {"191.255.255.255", "255.255.0.0"}, {"192.0.0.0", "255.255.255.0"},
        {"192.168.0.1", "255.255.255.0"},   {"223.255.255.255", "255.255.255.0"},
        {"224.0.0.1", "255.255.255.255"},   {"240.0.0.1", "255.255.255.255"},
        {"255.255.255.255", "255.255.255.255"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(classful_netmask(make_address_v4(r.address)).to_string(), r.mask) << r.address;
}

// From the rows, a MAC is valid when it is all zeros or when the low two bits of its first octet
// are binary 10, that is, locally administered unicast. The suggestion clears bit 0 and sets bit 1
// of that octet: 0x01 and 0x00 become 0x02, 0x03 becomes 0x02, and 0xff becomes 0xfe.
TEST_F(net_settings_test, mac_rule)
{
    const struct {
        mac_address mac;
        const char* suggestion;  // null: valid
    } rows[] = {
        {{0x02, 0, 0, 0, 0, 0x01}, nullptr},
        {{0, 0, 0, 0, 0, 0}, nullptr},
        {{0xfe, 0xff, 0xff, 0xff, 0xff, 0xff}, nullptr},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xab}, "02:23:45:67:89:ab"},
        {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, "02:11:22:33:44:55"},
        {{0x03, 0, 0, 0, 0, 0}, "02:00:00:00:00:00"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "fe:ff:ff:ff:ff:ff"},
        {{0, 0, 0, 0, 0, 0x01}, "02:00:00:00:00:01"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(format_mac(r.mac));
        processor owner;
        validator store;
        EXPECT_EQ(net_settings::validate(store, owner, r.mac), r.suggestion == nullptr);
        if (!r.suggestion) {
            EXPECT_TRUE(store.empty());
            continue;
        }
        ASSERT_EQ(store.size(), 1u);
        // An invalid MAC gives one message, bound to the owner, with field 0 and kind 1.
        const validator_message& m = store.messages.front();
        EXPECT_EQ(m.text, std::string("Mac address is not valid. Try ") + r.suggestion);
        EXPECT_EQ(m.object, &owner);
        EXPECT_EQ(m.field, 0);
        EXPECT_EQ(m.kind, 1u);
    }
}

TEST_F(net_settings_test, comparison)
{
    const net_settings base = interface(1, "192.168.0.10", "192.168.0.1", "255.255.255.0", {2, 0, 0, 0, 0, 1}, false);
    struct row {
        const char* what;
        // A captureless lambda that changes a, b or both; it converts to this function pointer.
        void (*change)(net_settings& a, net_settings& b);
        std::vector<std::string> messages;
    };
    // Each changed field gives one message named after it. If only b drops its gateway, only "Not
    // use gate" is reported and the gateway is not. If neither side uses a gateway, the gateway is
    // not compared. In "all", both sides keep the gateway, so "Not use gate" is absent.
    const row rows[] = {
        {"nothing", [](net_settings&, net_settings&) {}, {}},
        {"addr", [](net_settings&, net_settings& b) { b.addr = 2; }, {"Addr"}},
        {"host", [](net_settings&, net_settings& b) { b.hostname = make_address_v4("192.168.0.11"); }, {"Hostname"}},
        {"gateway", [](net_settings&, net_settings& b) { b.gateway = make_address_v4("192.168.0.254"); }, {"Gateway"}},
        {"gateway without one",
         [](net_settings&, net_settings& b) {
             b.gateway = make_address_v4("192.168.0.254");
             b.not_use_gate = true;
         },
         {"Not use gate"}},
        {"gateway, neither uses one",
         [](net_settings& a, net_settings& b) {
             a.not_use_gate = b.not_use_gate = true;
             b.gateway = make_address_v4("192.168.0.254");
         },
         {}},
        {"mask", [](net_settings&, net_settings& b) { b.netmask = make_address_v4("255.255.0.0"); }, {"Netmask"}},
        {"mac", [](net_settings&, net_settings& b) { b.mac[5] = 2; }, {"Mac"}},
        {"all",
         [](net_settings&, net_settings& b) {
             b = interface(9, "10.0.0.1", "10.0.0.254", "255.0.0.0", {}, false);
         },
         {"Addr", "Hostname", "Gateway", "Netmask", "Mac"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        net_settings a = base;
        net_settings b = base;
        r.change(a, b);
        processor owner;
        validator store;
        EXPECT_EQ(a.compare(&store, b, &owner), r.messages.empty());
        EXPECT_EQ(texts_of(store), r.messages);
        // == and compare agree on every row.
        EXPECT_EQ(a == b, r.messages.empty());

        // A panel before firmware 'G' compares only its net address.
        const panel_like old_panel(1553, 'F');
        validator panel_store;
        // Read after the change, so the "addr" and "all" rows expect the panel's lone "Addr"
        // message.
        const bool addr_same = a.addr == b.addr;
        EXPECT_EQ(a.compare(&panel_store, b, &old_panel), addr_same);
        EXPECT_EQ(texts_of(panel_store), addr_same ? std::vector<std::string> {} : std::vector<std::string> {"Addr"});

        const panel_like new_panel(1553, 'G');
        validator new_store;
        // From firmware 'G' on, a panel owner is compared like a processor.
        EXPECT_EQ(a.compare(&new_store, b, &new_panel), r.messages.empty());
        EXPECT_EQ(texts_of(new_store), r.messages);
    }
}

TEST_F(processor_test, comparison)
{
    struct row {
        const char* what;
        std::uint32_t type;
        void (*change)(processor& a, processor& b);
        std::vector<std::string> messages;
    };
    // serial, comm and reserve_ser are not compared, and reserve is reported as "Has res". The
    // SNTP address, zone and LAN are compared only when both sides use SNTP; otherwise the result
    // is "Use sntp" alone. LAN 2 counts only on an 801. The virtual interfaces count only on an
    // 801 where both sides have them; if only one side has them, "Has virtual" is the result.
    const row rows[] = {
        {"nothing", 785, [](processor&, processor&) {}, {}},
        {"left out", 785,
         [](processor&, processor& b) {
             b.serial = 2;
             b.comm.addr = 9;
             b.reserve_ser = 5;
         },
         {}},
        {"switches", 785,
         [](processor&, processor& b) {
             b.blocks_enabled = false;
             b.power_check = true;
             b.reserve = true;
             b.use_sntp = true;
         },
         {"Blocks enabled", "Power check", "Has res", "Use sntp"}},
        {"sntp off on one side", 785,
         [](processor& a, processor& b) {
             a.use_sntp = true;
             b.use_sntp = false;
             b.zone = 5;
             b.sntp = make_address_v4("1.1.1.1");
         },
         {"Use sntp"}},
        {"sntp on", 785,
         [](processor& a, processor& b) {
             a.use_sntp = b.use_sntp = true;
             b.zone = 5;
             b.sntp = make_address_v4("1.1.1.1");
             b.sntp_lan = 1;
         },
         {"Address sntp", "Time zone", "Sntp lan num"}},
        {"port", 785,
         [](processor&, processor& b) {
             b.net_type = protocol_type_definition::modbus;
             b.net_params.baud = 0;
         },
         {"Net type", "Net params"}},
        {"letter only", 785, [](processor&, processor& b) { b.ver.modpo = 'R'; }, {}},
        {"lan1", 785,
         [](processor&, processor& b) {
             b.net_master.addr = 9;
             b.net_reserv.mac = {2, 0, 0, 0, 0, 7};
         },
         {"Addr", "Mac"}},
        {"lan2 on a 785", 785, [](processor&, processor& b) { b.lan2_net_master.addr = 9; }, {}},
        {"lan2 on an 801", 801,
         [](processor&, processor& b) {
             b.lan2_net_master.addr = 9;
             b.lan2_net_reserv.hostname = make_address_v4("1.2.3.4");
         },
         {"Addr", "Hostname"}},
        {"vlan1 on a 785", 785,
         [](processor& a, processor& b) {
             a.has_virt = b.has_virt = true;
             b.vlan1.addr = 9;
         },
         {}},
        {"vlan1 on an 801 without virtual interfaces", 801,
         [](processor&, processor& b) { b.vlan1.addr = 9; }, {}},
        {"vlan1 on an 801, one side virtual", 801,
         [](processor&, processor& b) {
             b.has_virt = true;
             b.vlan1.addr = 9;
         },
         {"Has virtual"}},
        {"vlan1 and vlan2 on an 801", 801,
         [](processor& a, processor& b) {
             a.has_virt = b.has_virt = true;
             b.vlan1.addr = 9;
             b.vlan2.addr = 9;
         },
         {"Addr"}},
        {"vlan2 on an 801", 801,
         [](processor& a, processor& b) {
             a.has_virt = b.has_virt = true;
             b.vlan2.netmask = make_address_v4("255.0.0.0");
         },
         {"Netmask"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        processor a;
        a.ver = version(module_modif(r.type));
        processor b = a;
        r.change(a, b);
        validator store;
        // A difference in firmware letter alone makes compare return false without adding any
        // text. This is the only row where the result and the message list disagree.
        EXPECT_EQ(a.compare(&store, b), r.messages.empty() && std::string(r.what) != "letter only");
        EXPECT_EQ(texts_of(store), r.messages);
        for (const auto& m : store.messages)
            EXPECT_EQ(m.object, &a);
        // compare also runs with no validator, and its result matches ==.
        EXPECT_EQ(a == b, a.compare(nullptr, b));
    }
}

TEST_F(processor_test, device_operations_check_identity)
{
    // A processor in no configuration moves its settings block alone.
    processor p;
    phase_hook hook;
    // The protocol is built from the processor's own packed version, so the identity check passes.
    recording_protocol same(p.ver.pack());
    same.hook = &hook;
    p.write(same);
    validator report;
    p.verify(report, same);
    p.read(same);
    // The hook records a phase range for each operation in call order: write 12, verify 18, read
    // 12.
    EXPECT_EQ(hook.ranges, (std::vector<int> {12, 18, 12}));
    ASSERT_EQ(same.writes.size(), 1u);
    // With no parent configuration, the only memory write is the settings block at address 1408,
    // bracketed by d1 commands 1 and then 0.
    EXPECT_EQ(same.writes[0].address, 1408u);
    EXPECT_EQ(same.d1, (std::vector<int> {1, 0}));

    id_protocol other(version(module_modif(801)).pack());
    // The identity check throws unit::write_error when the device is an 801 and the processor a
    // 785.
    EXPECT_THROW(p.write(other), unit::write_error);
}
