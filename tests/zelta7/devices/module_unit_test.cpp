/*
 * Tests module_unit through a small device subclass that has no children, validates nothing and
 * reports five phases. The tests cover a new device's defaults, the connection settings it takes
 * from the registry, its file keys and a round trip through a project file, how network parameters
 * are compared, and how the firmware record is checked on write, read and verify. Each test runs
 * as a registry_sandbox, and the settings tests write into its store before they make devices.
 */
#include "zelta7/devices/module_unit.h"

#include "common/s11n.h"
#include "common/s11n_registry.h"
#include "common/validator.h"
#include "support/device_test_support.h"

#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <fstream>

using s11n::storage;

using test::texts_of;

namespace {

// A directly reached device of any type code, with its own phase count.
class device : public module_unit {
public:
    explicit device(std::uint32_t type_code) : module_unit(type_code) {}

    // The count is zero, so both child overloads throw out_of_range on any index.
    std::size_t child_count() const override { return 0; }
    const unit& child(std::size_t) const override { throw std::out_of_range("device"); }
    unit& child(std::size_t) override { throw std::out_of_range("device"); }
    std::string display_name() const override { return "Device"; }
    unit* clone() const override { return new device(*this); }
    // The 5 comes back as the range that write and read announce in the phase test.
    int phase_count(protocol&) const override { return 5; }

protected:
    void do_validate(validator&) override {}
};

// Builds a firmware record for a type code with the given letter in modpo. Every other field keeps
// the value from version's constructor.
version record(std::uint32_t code, char letter)
{
    version v {module_modif(code)};
    v.modpo = std::uint8_t(letter);
    return v;
}

class module_unit_test : public registry_sandbox {};

} // namespace

// A new 1601 gets letter 'P', serial 1, net type 1 and default serial and exchange parameters.
TEST_F(module_unit_test, a_new_device)
{
    const device d(1601);
    EXPECT_EQ(d.type_code(), 1601u);
    EXPECT_EQ(d.ver.modpo, 'P');
    EXPECT_EQ(d.serial, 1u);
    EXPECT_EQ(d.net_type.value(), 1u);
    EXPECT_TRUE(d.net_params == serial_params());
    EXPECT_TRUE(d.comm == exch_params());
}

// The flag given to save_settings picks the key. True is read by 785 and 801, which get address 7.
// False is read by 1553 and 1601, which get the whole panel record, TCP host included.
TEST_F(module_unit_test, new_devices_take_the_last_connection_of_their_kind)
{
    exch_params for_processors;
    for_processors.addr = 7;
    for_processors.save_settings(true);
    exch_params for_panels;
    for_panels.addr = 9;
    for_panels.use_tcp = true;
    for_panels.tcp_host = "192.0.2.8";
    for_panels.save_settings(false);

    EXPECT_EQ(device(785).comm.addr, 7);
    EXPECT_EQ(device(801).comm.addr, 7);
    EXPECT_TRUE(device(1553).comm == for_panels);
    EXPECT_TRUE(device(1601).comm == for_panels);
}

TEST_F(module_unit_test, unreadable_settings_leave_the_defaults)
{
    exch_params stored;
    stored.addr = 7;
    stored.save_settings(true);
    {
        // Overwrites the registry file with text that cannot be parsed. The device built next must
        // fall back to exch_params defaults and must not throw.
        std::ofstream broken(platform::registry_store::file().string(), std::ios::trunc);
        broken << "{ not a registry";
    }
    const device d(785);
    EXPECT_TRUE(d.comm == exch_params());

    // A stored enumeration key that names no row is no better.
    platform::registry_store::set_folder(base_ / "second");
    storage bad;
    bad.put("addr", std::string("7"));
    // 31250 is stored as text, and the settings are treated as unreadable.
    bad.put("baud", std::string("31250"));
    s11n::registry::write(bad, exch_params::settings_key(false));
    EXPECT_TRUE(device(1553).comm == exch_params());
}

TEST_F(module_unit_test, file_keys)
{
    device d(1553);
    // This value is above the int32 range, so the text check below shows the serial is written as
    // unsigned.
    d.serial = 4000000000u;
    d.net_type = protocol_type_definition::modbus;
    d.net_params.baud = 6;
    d.net_params.byteorder = 1;
    d.comm.addr = 12;
    storage node;
    node.name() = "panel";
    d.save(node);
    EXPECT_EQ(names(node), (std::vector<std::string> {"ver", "serial", "net", "comm"}));
    EXPECT_EQ(node.get_child("serial").value(), "4000000000");
    const storage& net = node.get_child("net");
    EXPECT_EQ(names(net), (std::vector<std::string> {"type", "params"}));
    EXPECT_EQ(net.get_child("type").value(), "modbus");
    EXPECT_EQ(names(net.get_child("params")),
              (std::vector<std::string> {"baud", "parity", "stopbits", "byteorder"}));
    // Baud index 6 is written as its key text "115200", not as the index.
    EXPECT_EQ(net.get_child("params").get_child("baud").value(), "115200");
    EXPECT_EQ(node.get_child("comm").get_child("addr").value(), "12");

    // Through a project file and back.
    device e(1553);
    e.load(through_xml(node));
    EXPECT_EQ(e.serial, d.serial);
    EXPECT_EQ(e.net_type.value(), d.net_type.value());
    EXPECT_TRUE(e.net_params == d.net_params);
    EXPECT_TRUE(e.comm == d.comm);
    EXPECT_EQ(e.ver.modpo, d.ver.modpo);
    // With a null validator the comparison only returns its result.
    EXPECT_TRUE(e.compare_net_params(nullptr, d));
}

// When a file has no letter, the default depends on the type code: 'C' for 785 and 801, 'D' for
// 1553 and 1585. This differs from a new device, where a 1553 starts at 'L'.
TEST_F(module_unit_test, files_without_a_firmware_letter)
{
    const struct {
        std::uint32_t code;
        char letter;
    } rows[] = {{785, 'C'}, {801, 'C'}, {1553, 'D'}, {1585, 'D'}, {1601, 'P'}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        storage node;
        node.add_child("net");
        device d(r.code);
        d.load(node);
        EXPECT_EQ(d.ver.modpo, r.letter);

        // A "ver" child without "modpo" too.
        storage with_ver;
        with_ver.add_child("ver").put("verpo", std::string("1"));
        with_ver.add_child("net");
        device e(r.code);
        e.load(with_ver);
        EXPECT_EQ(e.ver.modpo, r.letter);
    }
}

TEST_F(module_unit_test, load_cases)
{
    // Without "net" the load fails and says which child is missing.
    storage no_net;
    no_net.name() = "panel";
    no_net.put("serial", std::string("5"));
    device d(1553);
    try {
        d.load(no_net);
        ADD_FAILURE() << "loaded";
    } catch (const unit::load_error& e) {
        // Only the presence of "net" in the message is checked, not its wording.
        EXPECT_NE(std::string(e.what()).find("net"), std::string::npos) << e.what();
    }

    // Everything but "net" is optional and keeps the current value.
    storage bare;
    bare.add_child("net");
    device e(1553);
    e.serial = 77;
    e.comm.addr = 3;
    e.net_params.parity = 2;
    e.load(bare);
    EXPECT_EQ(e.serial, 77u);
    EXPECT_EQ(e.comm.addr, 3);
    EXPECT_EQ(e.net_params.parity.value(), 2u);

    // "canbus" names no protocol type, so the load fails even when "net" is present.
    storage bad_type;
    bad_type.add_child("net").put("type", std::string("canbus"));
    EXPECT_THROW(e.load(bad_type), unit::load_error);
}

// Serial, comm and ver.spare do not count. The letter, verpo and first_byte make the result false
// but add no message. Type and params each add one message, in that order. Every message points at
// the device that compare_net_params was called on.
TEST_F(module_unit_test, net_params_comparison)
{
    const device base(1601);
    struct row {
        const char* what;
        void (*change)(device&);
        bool equal;
        std::vector<std::string> messages;
    };
    const row rows[] = {
        {"nothing", [](device&) {}, true, {}},
        {"serial", [](device& d) { d.serial = 99; }, true, {}},
        {"comm", [](device& d) { d.comm.addr = 99; }, true, {}},
        {"letter", [](device& d) { d.ver.modpo = 'N'; }, false, {}},
        {"verpo", [](device& d) { d.ver.verpo = 1; }, false, {}},
        {"first byte", [](device& d) { d.ver.first_byte = 'x'; }, false, {}},
        {"spare", [](device& d) { d.ver.spare = 9; }, true, {}},
        {"type", [](device& d) { d.net_type = protocol_type_definition::modbus; }, false, {"Net type"}},
        {"params", [](device& d) { d.net_params.stopbits = 1; }, false, {"Net params"}},
        {"both",
         [](device& d) {
             d.net_type = protocol_type_definition::modbus;
             d.net_params.byteorder = 1;
         },
         false,
         {"Net type", "Net params"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        device other(base);
        r.change(other);
        validator store;
        EXPECT_EQ(base.compare_net_params(&store, other), r.equal);
        EXPECT_EQ(texts_of(store), r.messages);
        for (const auto& m : store.messages)
            EXPECT_EQ(m.object, &base);
        EXPECT_EQ(base.compare_net_params(nullptr, other), r.equal);
    }
}

TEST_F(module_unit_test, device_operations_check_identity_and_announce_phases)
{
    device d(1601);
    phase_hook hook;
    id_protocol same(d.ver.pack());
    same.hook = &hook;
    d.write(same);
    d.read(same);
    validator report;
    d.verify(report, same);
    // Write and read each announce 5. Verify announces 11.
    EXPECT_EQ(hook.ranges, (std::vector<int> {5, 5, 11}));
    EXPECT_TRUE(report.empty());

    // Without a hook nothing is announced, and nothing fails.
    id_protocol quiet(d.ver.pack());
    EXPECT_NO_THROW(d.write(quiet));

    // Another modification, or another firmware letter, stops a write and a verification.
    for (const version& other : {record(1585, 'L'), record(1601, 'N')}) {
        id_protocol p(other.pack());
        p.hook = &hook;
        hook.ranges.clear();
        EXPECT_THROW(d.write(p), unit::write_error);
        EXPECT_THROW(d.verify(report, p), unit::verify_error);
        EXPECT_TRUE(hook.ranges.empty());
    }
}

TEST_F(module_unit_test, a_read_takes_over_the_device_record)
{
    device d(1601);
    version older = record(1601, 'N');
    // The first byte is copied so that only the letter and spare differ from the device's own
    // record.
    older.first_byte = d.ver.first_byte;
    older.spare = 0x5A;
    id_protocol p(older.pack());
    d.read(p);
    EXPECT_EQ(d.ver.modpo, 'N');
    // When the read is accepted, the whole record is taken, spare byte included.
    EXPECT_EQ(d.ver.spare, 0x5A);

    // Firmware newer than the program knows is refused and changes nothing.
    device e(1553);
    id_protocol newer(record(1553, 'M').pack());
    EXPECT_THROW(e.read(newer), unit::read_error);
    // 'M' is past what the program knows for a 1553. The read throws, and the new device's letter
    // 'L' is left as it was.
    EXPECT_EQ(e.ver.modpo, 'L');

    device f(1553);
    id_protocol same_letter(record(1553, 'L').pack());
    f.ver.modpo = 'D';
    f.update_version(same_letter);
    // update_version takes the letter from the protocol even when it is older than the device's
    // current 'D'.
    EXPECT_EQ(f.ver.modpo, 'L');
}
