/*
 * Checks the exchange parameters record: its defaults, the lookup tables behind its enumerated
 * fields, the name/value storage form that save writes and load reads back, the one-line
 * description, and the per-user settings copies kept under separate processor and panel keys. Save
 * and load meet in an s11n storage node whose children are compared as ordered name/value pairs,
 * so a test fixes both the spelling and the order of the keys.
 */
#include "comm/exch_params.h"
#include "comm/serial_link.h"
#include "common/s11n.h"
#include "common/s11n_registry.h"
#include "platform/registry_store.h"

#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <stdexcept>

namespace fs = boost::filesystem;
using s11n::storage;

namespace {

// Lists the node's children in iteration order, so a comparison checks the order save writes the
// keys in as well as their texts.
std::vector<std::pair<std::string, std::string>> children(const storage& node)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const storage& c : node)
        out.emplace_back(c.name(), c.value());
    return out;
}

// Each settings test runs under the temporary registry of test::temp_registry, so stored keys do
// not carry over between tests.
class exch_params_registry : public test::temp_registry {};

} // namespace

TEST(exch_params, defaults)
{
    const exch_params p;
    EXPECT_EQ(p.type, 1u);
    EXPECT_EQ(p.addr, 0);
    EXPECT_FALSE(p.use_tcp);
    EXPECT_TRUE(p.tcp_host.empty());
    const auto ports = comm::serial_port_names();
    // The default port is the first enumerated serial port, or /dev/ttyS0 when none is found.
    EXPECT_EQ(p.port, ports.empty() ? std::string("/dev/ttyS0") : ports.front());
    // Enumerated fields hold a table index, not the value: baud index 4 maps to 38400.
    EXPECT_EQ(p.serial.baud.value(), 4u);
    EXPECT_EQ(p.serial.baud.definition().mapped, 38400u);
    EXPECT_EQ(p.serial.parity.value(), 0u);
    EXPECT_EQ(p.serial.stopbits.value(), 0u);
    EXPECT_EQ(p.serial.byteorder.value(), 0u);
    EXPECT_EQ(p.serial_number, 0u);
    EXPECT_TRUE(p.path.empty());
}

TEST(exch_params, tables_and_mapped_values)
{
    const std::uint32_t bauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (std::uint32_t v = 0; v < 7; ++v) {
        // Index v of the baud table maps to bauds[v], and its key is that number as text; index 2,
        // for example, is 9600 with key "9600".
        EXPECT_EQ(protocol_baud::find(v).mapped, bauds[v]);
        EXPECT_EQ(protocol_baud::key(v), std::to_string(bauds[v]));
    }
    // A parity key maps to a number other than its index: "even" maps to 2, while storing parity
    // index 1 writes "even".
    EXPECT_EQ(protocol_parity::find_key("even").mapped, 2u);
    EXPECT_EQ(protocol_parity::find_key("odd").mapped, 1u);
    EXPECT_EQ(protocol_stopbits::find_key("two").mapped, 2u);
    EXPECT_EQ(protocol_stopbits::caption(1), "2");
    EXPECT_EQ(protocol_byteorder::caption(1), "3-2-1-0");
    EXPECT_EQ(protocol_type::caption(4), ".DAT-file");
    ASSERT_EQ(protocol_type_definition::device_protocols().size(), 2u);
    EXPECT_EQ(protocol_type_definition::device_protocols()[1].key, "modbus");
}

TEST(exch_params, storage_form)
{
    exch_params p;
    p.type = 2;
    p.addr = 17;
    p.use_tcp = true;
    p.tcp_host = "10.0.0.7";
    p.port = "/dev/ttyUSB1";
    p.serial.baud = 2;
    p.serial.parity = 1;
    p.serial.stopbits = 1;
    p.serial.byteorder = 1;
    p.serial_number = 12345;
    // The Cyrillic path checks that texts pass through save unchanged.
    p.path = "/media/usb/кфг";
    storage node;
    p.save(node);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"type", "modbus"}, {"addr", "17"},      {"use_tcp", "1"},      {"tcp_host", "10.0.0.7"},
        {"port", "/dev/ttyUSB1"}, {"baud", "9600"}, {"parity", "even"}, {"stopbits", "two"},
        {"byteorder", "be"}, {"serial", "12345"}, {"path", "/media/usb/кфг"},
    };
    EXPECT_EQ(children(node), expected);

    exch_params q;
    q.load(node);
    storage again;
    q.save(again);
    EXPECT_EQ(children(again), expected);

    // Empty texts are written too.
    exch_params e;
    e.port.clear();
    storage empty;
    e.save(empty);
    // Eleven is the full count of keys in expected, so no key is dropped for an empty port.
    EXPECT_EQ(empty.size(), 11u);
}

TEST(exch_params, load_takes_what_is_there)
{
    exch_params p;
    p.path = "/keep/me";
    p.serial_number = 3;
    storage node;
    node.put("baud", "9600");
    node.put("parity", "NO");
    node.put("STOPBITS", "two");  // names match exactly: not found
    node.put("addr", "300");
    node.put("type", "DatFile");
    p.load(node);
    // The baud "9600" becomes index 2 and "NO" is found as parity index 0; the STOPBITS key is
    // skipped, so stopbits keeps 0.
    EXPECT_EQ(p.serial.baud.value(), 2u);
    EXPECT_EQ(p.serial.parity.value(), 0u);
    EXPECT_EQ(p.serial.stopbits.value(), 0u);
    // addr is a byte, so 300 wraps to 300 − 256 = 44.
    EXPECT_EQ(p.addr, 44);
    EXPECT_EQ(p.type, 4u);
    // Keys absent from the node leave their fields as they were, so the path and the serial number
    // survive.
    EXPECT_EQ(p.path, fs::path("/keep/me"));
    EXPECT_EQ(p.serial_number, 3u);

    // An unknown value for any enumerated key throws std::out_of_range.
    for (const char* key : {"type", "baud", "parity", "stopbits", "byteorder"}) {
        SCOPED_TRACE(key);
        storage bad;
        bad.put(key, "bogus");
        exch_params q;
        EXPECT_THROW(q.load(bad), std::out_of_range);
    }
    storage bad_number;
    bad_number.put("serial", "many");
    // A number that does not parse throws the storage cast error instead.
    EXPECT_THROW(p.load(bad_number), s11n::storage::cast_error);
}

TEST(exch_params, description)
{
    exch_params p;
    p.port = "COM2";
    p.addr = 5;
    // A serial ZELBUS link names its port and a nonzero address; over TCP the host replaces the
    // port, and address 0 is left out.
    EXPECT_EQ(p.description(), "ZELBUS, port COM2, address 5");
    p.use_tcp = true;
    p.tcp_host = "10.0.0.7";
    p.addr = 0;
    EXPECT_EQ(p.description(), "ZELBUS, TCP/IP 10.0.0.7");

    exch_params m;
    m.type = 2;
    m.port = "COM1";
    m.serial.baud = 2;
    m.serial.parity = 1;
    m.serial.stopbits = 1;
    m.serial.byteorder = 1;
    // Only a serial MODBUS link lists baud, parity, stop bits and byte order, each shown by its
    // caption.
    EXPECT_EQ(m.description(),
              "MODBUS, port COM1 (baud: 9600; parity: even; stopbits: 2; byteorder: 3-2-1-0)");

    exch_params d;
    d.type = 4;
    d.port = "COM4";
    EXPECT_EQ(d.description(), ".DAT-file, port COM4");

    d.type = 3;
    // Type 3 has no entry in the type table, so description throws.
    EXPECT_THROW(d.description(), std::out_of_range);
}

TEST_F(exch_params_registry, settings_round_trip)
{
    exch_params p;
    p.type = 1;
    p.addr = 9;
    p.use_tcp = true;
    p.tcp_host = "192.0.2.4";
    p.port = "COM7";
    p.serial_number = 77;
    p.path = "/data";
    p.save_settings(true);
    // Processor and panel settings live under different keys, and saving one does not create the
    // other.
    EXPECT_TRUE(s11n::registry::exists(exch_params::settings_key(true)));
    EXPECT_FALSE(s11n::registry::exists(exch_params::settings_key(false)));

    exch_params q;
    q.load_settings(true);
    storage a, b;
    p.save(a);
    q.save(b);
    EXPECT_EQ(children(a), children(b));

    // Nothing stored for the panels: the record stays as it was.
    exch_params r;
    r.addr = 3;
    r.load_settings(false);
    // Loading settings when nothing is stored leaves the record as it was instead of resetting it.
    EXPECT_EQ(r.addr, 3);
}

TEST_F(exch_params_registry, modbus_settings_keep_only_the_host)
{
    exch_params p;
    p.type = 2;
    p.addr = 9;
    p.use_tcp = true;
    p.tcp_host = "192.0.2.5";
    p.serial.baud = 0;
    p.save_settings(false);

    exch_params q;
    q.load_settings(false);
    exch_params fresh;
    fresh.tcp_host = "192.0.2.5";
    storage a, b;
    q.save(a);
    fresh.save(b);
    // A MODBUS record loads back from settings as the defaults plus its TCP host, so the address,
    // use_tcp and baud are not kept.
    EXPECT_EQ(children(a), children(b));
}
