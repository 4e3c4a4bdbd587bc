// The processor's own records and sequences against a recording device: the settings block
// byte for byte and back, the hot-write preparation, the access password, and the order and
// the failure paths of the processor write.
#include "zelta7/devices/processor_image.h"

#include "common/validator.h"
#include "zelta7/devices/memory_map.h"
#include "zelta7/devices/net_settings_block.h"
#include "zelta7/image/program_header.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/zelta7.h"

#include "support/device_test_support.h"
#include "support/error_text.h"
#include "platform/private_temp.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using boost::asio::ip::make_address_v4;

namespace {

class processor_image_test : public registry_sandbox {};

using bytes = std::vector<std::uint8_t>;

bytes block_of(const processor& cpu)
{
    bytes b;
    pack_net_settings(cpu, b);
    return b;
}

net_settings iface(std::uint8_t addr, const char* host, const char* gate, const char* mask, mac_address mac,
                       bool no_gate)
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

// An 801 with every field of the block away from its default.
processor busy_801()
{
    processor p;
    p.ver = version(module_modif(801));
    p.net_type = protocol_type_definition::modbus;
    p.net_params.baud = 2;
    p.net_params.parity = 2;
    p.net_params.stopbits = 1;
    p.net_params.byteorder = 1;
    p.blocks_enabled = false;
    p.power_check = true;
    p.reserve = true;
    p.use_sntp = true;
    p.sntp = make_address_v4("10.0.0.123");
    p.zone = -5;
    p.sntp_lan = ether_lan_type_definition::lan2;
    p.has_virt = true;
    p.net_master = iface(3, "10.0.0.2", "10.0.0.1", "255.0.0.0", {0x02, 1, 2, 3, 4, 5}, false);
    p.net_reserv = iface(4, "10.0.0.3", "10.0.0.254", "255.255.0.0", {0x06, 0xab, 0, 0, 0, 1}, true);
    p.lan2_net_master = iface(3, "172.16.0.2", "172.16.0.1", "255.255.0.0", {0x0a, 0, 0, 0, 0, 9}, false);
    p.lan2_net_reserv = iface(4, "172.16.0.3", "172.16.0.1", "255.255.255.128", {}, true);
    p.vlan1 = iface(3, "192.168.5.1", "192.168.5.254", "255.255.255.0", {0x02, 0, 0, 0, 0, 0x10}, false);
    p.vlan2 = iface(3, "192.168.6.1", "192.168.6.254", "255.255.255.0", {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff}, false);
    return p;
}

std::string hex(const bytes& b, std::size_t from, std::size_t n)
{
    return test::hex(b.data() + from, n);
}

} // namespace

TEST_F(processor_image_test, settings_block_of_a_new_785)
{
    const processor cpu;
    const bytes b = block_of(cpu);
    ASSERT_EQ(b.size(), 48u);
    EXPECT_EQ(hex(b, 0, 4), "01 00 01 08");
    EXPECT_EQ(hex(b, 4, 4), "c0 a8 00 de");
    EXPECT_EQ(hex(b, 8, 18), "c0 a8 00 c8 ff ff ff 00 c0 a8 00 01 00 00 00 00 00 00");
    EXPECT_EQ(hex(b, 26, 2), "03 00");
    EXPECT_EQ(hex(b, 28, 20), "c0 a8 00 c9 ff ff ff 00 c0 a8 00 01 00 00 00 00 00 00 00 00");

    processor back;
    back.net_master.addr = back.net_reserv.addr = 9;
    back.zone = 0;
    unpack_net_settings(back, b);
    EXPECT_TRUE(back == cpu);
    EXPECT_EQ(back.net_master.addr, 1);
    EXPECT_EQ(back.net_reserv.addr, 2);
    EXPECT_EQ(back.zone, 3);
}

TEST_F(processor_image_test, settings_block_of_an_801_byte_for_byte)
{
    const processor cpu = busy_801();
    const bytes b = block_of(cpu);
    ASSERT_EQ(b.size(), 136u);
    // Flags: power check, byte order 3-2-1-0, reserve, SNTP; blocks off.
    EXPECT_EQ(hex(b, 0, 4), "6a 02 03 c5");
    EXPECT_EQ(hex(b, 4, 4), "0a 00 00 7b");
    // Address, then the netmask before the gateway, then the MAC.
    EXPECT_EQ(hex(b, 8, 18), "0a 00 00 02 ff 00 00 00 0a 00 00 01 02 01 02 03 04 05");
    // Zone -5 as a signed byte; SNTP on LAN 2 and the virtual interfaces with a reserve.
    EXPECT_EQ(hex(b, 26, 2), "fb 03");
    // Without a gateway: 0.0.0.0.
    EXPECT_EQ(hex(b, 28, 20), "0a 00 00 03 ff ff 00 00 00 00 00 00 06 ab 00 00 00 01 00 00");
    EXPECT_EQ(hex(b, 48, 18), "ac 10 00 02 ff ff 00 00 ac 10 00 01 0a 00 00 00 00 09");
    EXPECT_EQ(hex(b, 66, 18), "ac 10 00 03 ff ff ff 80 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(hex(b, 84, 18), "c0 a8 05 01 ff ff ff 00 c0 a8 05 fe 02 00 00 00 00 10");
    EXPECT_EQ(hex(b, 102, 18), "c0 a8 06 01 ff ff ff 00 c0 a8 06 fe fe ff ff ff ff ff");
    EXPECT_EQ(b.end() - std::count(b.begin() + 120, b.end(), 0), b.end() - 16);

    processor back;
    back.ver = cpu.ver;
    unpack_net_settings(back, b);
    validator differences;
    EXPECT_TRUE(cpu.compare(&differences, back)) << test::texts_of(differences).front();
    EXPECT_EQ(back.zone, -5);
    // The reserve's interface without a gateway comes back as such.
    EXPECT_TRUE(back.net_reserv.not_use_gate);
    EXPECT_EQ(back.net_reserv.gateway.to_string(), "0.0.0.0");
    EXPECT_TRUE(back.lan2_net_reserv.not_use_gate);
    // The block holds the first LAN's net addresses only.
    EXPECT_EQ(back.lan2_net_master.addr, 3);
    EXPECT_EQ(back.lan2_net_reserv.addr, 4);
    EXPECT_EQ(back.vlan1.addr, 3);
    EXPECT_EQ(back.vlan2.addr, 3);
    EXPECT_EQ(back.net_params.byteorder.value(), 1u);
    EXPECT_EQ(back.net_type.value(), protocol_type_definition::modbus);
    EXPECT_EQ(back.sntp_lan.value(), ether_lan_type_definition::lan2);
}

TEST_F(processor_image_test, settings_block_edge_cases)
{
    // Virtual interfaces count only with a reserve.
    processor cpu = busy_801();
    cpu.reserve = false;
    bytes b = block_of(cpu);
    EXPECT_EQ(b[27], 1);
    processor back;
    back.ver = cpu.ver;
    back.has_virt = true;
    unpack_net_settings(back, b);
    EXPECT_FALSE(back.has_virt);

    // A zone byte of 0xFE is -2; port bits the definitions lack read as their first values.
    b[26] = 0xfe;
    b[3] = 0xff;
    unpack_net_settings(back, b);
    EXPECT_EQ(back.zone, -2);
    EXPECT_EQ(back.net_params.baud.value(), 0u);
    EXPECT_EQ(back.net_params.parity.value(), 0u);
    EXPECT_EQ(back.net_params.stopbits.value(), 1u);

    // A 785 has no second LAN in its block; a type without a block packs nothing.
    processor small;
    small.lan2_net_master.hostname = make_address_v4("1.2.3.4");
    EXPECT_EQ(block_of(small).size(), 48u);
    EXPECT_EQ(block_of(small)[27], 0);
    processor other;
    other.ver = version(module_modif(1553));
    EXPECT_TRUE(block_of(other).empty());
    // A block of the wrong length changes nothing.
    processor untouched;
    unpack_net_settings(untouched, bytes(136, 0xff));
    EXPECT_TRUE(untouched == processor());
}

// ---- hot-write preparation --------------------------------------------------------------

namespace {

struct hot_case {
    const char* what;
    std::uint32_t type;
    std::vector<std::uint32_t> words;
    bool fresh;
};

bytes header_bytes(const std::vector<std::uint32_t>& words)
{
    bytes b(32, 0);
    for (std::size_t i = 0; i < words.size(); ++i)
        for (int k = 0; k < 4; ++k)
            b[4 * i + k] = static_cast<std::uint8_t>(words[i] >> (8 * k));
    return b;
}

void set_type(zelta7& root, std::uint32_t type)
{
    root.cpu.ver = version(module_modif(type));
}

} // namespace

TEST_F(processor_image_test, hot_write_preparation)
{
    const std::vector<hot_case> cases = {
        {"empty header", 785, {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"plausible", 785, {0, 1000, 1200, 1300, 1400, 7, 8, 9}, false},
        {"sum at the limit", 785, {0, 100000, 150000, 179000, 180000, 0, 0, 0}, false},
        {"wrap-around sum zero", 785, {0, 10, 10, 10, 10, 0, 0, 0xFFFFFFD8u}, true},
        {"area ends before it starts", 801, {0, 100, 50, 60, 70, 0, 0, 0}, false},
        {"801 program above 180000", 801, {0, 200000, 200000, 200000, 200001, 1, 2, 3}, true},
        {"801 sum above 180000", 801, {0, 90000, 180000, 180000, 180001, 0, 0, 0}, true},
    };
    for (const hot_case& c : cases) {
        zelta7 root;
        set_type(root, c.type);
        root.set_cold_restart(false);
        recording_protocol device(&root);
        const std::uint32_t address = program_header::header_address(c.type);
        device.put(address, header_bytes(c.words));
        if (std::string(c.what) == "area ends before it starts") {
            EXPECT_THROW(prepare_hot_write(device, root), program_header::size_error) << c.what;
            EXPECT_TRUE(device.writes.empty()) << c.what;
            continue;
        }
        prepare_hot_write(device, root);
        if (c.fresh) {
            ASSERT_EQ(device.writes.size(), 1u) << c.what;
            EXPECT_EQ(device.writes[0].address, address) << c.what;
            EXPECT_EQ(device.writes[0].data,
                      header_bytes({0, 0, 0, 0, 1, c.words[5], c.words[6], c.words[7]})) << c.what;
        } else {
            EXPECT_TRUE(device.writes.empty()) << c.what;
        }
        // The device's tables are read behind the header.
        EXPECT_GE(device.reads.size(), 2u) << c.what;
    }
}

TEST_F(processor_image_test, hot_write_preparation_refusals_and_the_device_tables)
{
    // A cold write leaves the device alone.
    zelta7 root;
    recording_protocol cold(&root);
    prepare_hot_write(cold, root);
    EXPECT_TRUE(cold.calls.empty());

    // An offset beyond a 785's memory: nothing is written.
    root.set_cold_restart(false);
    recording_protocol beyond(&root);
    beyond.put(program_header::header_address(785), header_bytes({0, 180001, 180001, 180001, 180001}));
    EXPECT_THROW(prepare_hot_write(beyond, root), program_header::size_error);
    EXPECT_TRUE(beyond.writes.empty());

    // The device's tables become the program's device tables: one table of two values.
    recording_protocol device(&root);
    const std::uint32_t base = program_header::area_base(785);
    device.put(program_header::header_address(785), header_bytes({0, 0, 0, 0, 11, 0, 0, 0}));
    device.put(base, {1, 1, 0, 0, 0, 0x80, 0x3f, 0, 0, 0, 0x40});
    prepare_hot_write(device, root);
    EXPECT_TRUE(device.writes.empty());
    ASSERT_EQ(root.prog.device_tables.size(), 1u);
    EXPECT_EQ(root.prog.device_tables.at(0).count(), 2u);
    EXPECT_FLOAT_EQ(root.prog.device_tables.at(0).value(1), 2.0f);
}

// ---- password ---------------------------------------------------------------------------

namespace {

boost::filesystem::path log_path()
{
    return platform::private_temp_dir() / "zcfg7_exceptions.txt";
}

std::uintmax_t log_size()
{
    boost::system::error_code ec;
    const std::uintmax_t n = boost::filesystem::file_size(log_path(), ec);
    return ec ? 0 : n;
}

// What the exceptions log gained since it was size bytes long; the log is shared and may be
// large, so only its new end is read.
std::string log_since(std::uintmax_t size)
{
    std::ifstream in(log_path().string(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(size));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST_F(processor_image_test, password_length_and_address_by_processor_type)
{
    for (std::uint32_t type : {785u, 801u}) {
        zelta7 root;
        set_type(root, type);
        recording_protocol device(root.cpu.ver.pack(), &root);
        EXPECT_EQ(device_password_size(device), 8u) << type;
        const std::uint32_t address = type == 801 ? 407596 : 219532;
        EXPECT_EQ(device_password_address(device), address) << type;

        device_password pw {};
        for (std::size_t i = 0; i < pw.size(); ++i)
            pw[i] = static_cast<std::uint8_t>('a' + i);
        write_device_password(device, pw);
        EXPECT_EQ(device.calls, (std::vector<std::string> {"read_id", "command_d1 1", "write_memory", "command_d1 0",
                                                           "restart soft"}))
            << type;
        ASSERT_EQ(device.writes.size(), 1u);
        EXPECT_EQ(device.writes[0].address, address);
        EXPECT_EQ(device.writes[0].data, bytes(pw.begin(), pw.begin() + 8));

        const device_password back = read_device_password(device);
        EXPECT_TRUE(std::equal(pw.begin(), pw.begin() + 8, back.begin())) << type;
        EXPECT_TRUE(std::all_of(back.begin() + 8, back.end(), [](std::uint8_t b) { return b == 0; })) << type;
    }
}

TEST_F(processor_image_test, password_refused_by_another_device_and_kept_out_of_errors)
{
    zelta7 root;
    device_password pw {};
    const std::string secret = "Qz7!kP2w";
    std::copy(secret.begin(), secret.end(), pw.begin());
    const std::uintmax_t log_before = log_size();

    // Another type, and the same type with another firmware letter: the identity check.
    version other_letter = root.cpu.ver;
    other_letter.modpo = 'R';
    for (const bytes& id : {version(module_modif(801)).pack(), other_letter.pack()}) {
        recording_protocol device(id, &root);
        try {
            write_device_password(device, pw);
            ADD_FAILURE() << "written";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos);
        }
        EXPECT_EQ(device.calls, std::vector<std::string> {"read_id"});
    }

    // A device that fails the write: the error does not carry the password either.
    recording_protocol failing(root.cpu.ver.pack(), &root);
    failing.fail_write_at = 0;
    try {
        write_device_password(failing, pw);
        ADD_FAILURE() << "written";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos);
    }
    EXPECT_EQ(log_since(log_before).find(secret), std::string::npos);
}

// ---- the write's order ------------------------------------------------------------------

namespace {

// The index of the first write at address; -1 when there is none.
int write_index(const recording_protocol& d, std::uint32_t address)
{
    for (std::size_t i = 0; i < d.writes.size(); ++i)
        if (d.writes[i].address == address)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST_F(processor_image_test, a_written_801_verifies_clean_whatever_its_lan_2_addresses)
{
    // The block carries no net address for LAN 2 or the virtual interfaces; a new 801 has
    // other ones there than on its first LAN.
    for (const bool changed : {false, true}) {
        zelta7 root;
        root.cpu = busy_801();
        root.modules.at(0).modif = module_modif(root.cpu.type_code());
        if (changed) {
            root.cpu.lan2_net_master.addr = 7;
            root.cpu.lan2_net_reserv.addr = 8;
            root.cpu.vlan1.addr = 9;
            root.cpu.vlan2.addr = 10;
        }
        root.link_children();
        recording_protocol device(root.cpu.ver.pack(), &root);
        root.cpu.write(device);
        validator report(&root);
        root.cpu.verify(report, device);
        EXPECT_EQ(test::texts_of(report), std::vector<std::string>()) << changed;
    }
}

TEST_F(processor_image_test, write_order_and_ending)
{
    zelta7 root;
    root.cpu.ver.modpo = 'D';
    recording_protocol device(root.cpu.ver.pack(), &root);
    root.cpu.write(device);

    // Identity first, the header last but for the closing command; nothing after it.
    ASSERT_GE(device.calls.size(), 4u);
    EXPECT_EQ(device.calls.front(), "read_id");
    EXPECT_EQ(device.calls.back(), "command_d1 0");
    EXPECT_EQ(device.d1, (std::vector<int> {1, 0}));
    EXPECT_EQ(write_index(device, 1408), 0);
    EXPECT_EQ(device.writes.back().address, program_header::header_address(785));
    EXPECT_EQ(device.writes.back().data.size(), 32u);
    EXPECT_EQ(root.prog.header, nullptr);
    // Firmware 'D' has no link area.
    EXPECT_EQ(write_index(device, image_area_base(image_area::links, 785)), -1);

    zelta7 with_links;
    recording_protocol newer(with_links.cpu.ver.pack(), &with_links);
    with_links.cpu.write(newer);
    EXPECT_GE(write_index(newer, image_area_base(image_area::links, 785)), 0);
}

TEST_F(processor_image_test, a_failed_write_sends_no_closing_command_and_drops_the_header)
{
    zelta7 root;
    recording_protocol device(root.cpu.ver.pack(), &root);
    device.fail_write_at = 3;
    EXPECT_THROW(root.cpu.write(device), unit::write_error);
    EXPECT_EQ(device.d1, std::vector<int> {1});
    EXPECT_EQ(root.prog.header, nullptr);

    // Another device: nothing moves, the hot-write preparation included.
    root.set_cold_restart(false);
    recording_protocol other(version(module_modif(801)).pack(), &root);
    EXPECT_THROW(root.cpu.write(other), unit::write_error);
    EXPECT_EQ(other.calls, std::vector<std::string> {"read_id"});
    EXPECT_EQ(root.prog.header, nullptr);
}
