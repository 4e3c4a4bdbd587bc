/*
 * Runs the exchange parameters record through sets of sample records. XML project files and the
 * registry copies must give back each record field for field, and a saved MODBUS copy must load as
 * the defaults with only its host. Single key/value nodes pin down how load reads each text, and
 * the descriptions of typical records are fixed. record builds a record from every field in one
 * call, and samples covers the defaults, each protocol type, serial and TCP links, boundary
 * numbers and texts that need escaping.
 */
#include "comm/exch_params.h"
#include "common/s11n.h"
#include "common/s11n_registry.h"
#include "common/s11n_xml.h"
#include "platform/registry_store.h"

#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <sstream>
#include <stdexcept>

namespace fs = boost::filesystem;
using s11n::storage;

namespace {

// Each test keeps its registry in a folder of its own.
class exch_params_cases : public test::temp_registry {};

// Sets every field, so a record differs from the defaults only where the arguments make it.
exch_params record(std::uint32_t type, std::uint8_t addr, bool use_tcp, const std::string& host,
                   const std::string& port, std::uint32_t baud, std::uint32_t parity,
                   std::uint32_t stopbits, std::uint32_t byteorder, std::uint32_t serial_number,
                   const std::string& path)
{
    exch_params p;
    p.type = type;
    p.addr = addr;
    p.use_tcp = use_tcp;
    p.tcp_host = host;
    p.port = port;
    p.serial.baud = baud;
    p.serial.parity = parity;
    p.serial.stopbits = stopbits;
    p.serial.byteorder = byteorder;
    p.serial_number = serial_number;
    p.path = path;
    return p;
}

std::vector<exch_params> samples()
{
    // The path holding <, &, quotes and Cyrillic needs escaping in XML, and 4000000000 lies near
    // the top of a 32-bit serial number; the host "10" and the spaced host check that texts come
    // back as written.
    return {
        exch_params(),
        record(1, 5, false, "", "/dev/ttyUSB0", 4, 0, 0, 0, 0, ""),
        record(2, 255, false, "plc.local", "/dev/ttyS3", 6, 2, 1, 1, 1, ""),
        record(2, 1, true, "10.0.0.7", "", 0, 1, 0, 1, 0, ""),
        record(4, 0, false, "10", "/dev/ttyACM1", 2, 0, 1, 0, 4000000000u,
               "/media/флешка/zelta <7> & \"cfg\""),
        record(1, 0, true, "  spaced host  ", "/dev/pts/4", 3, 1, 1, 0, 7, "relative/dir"),
    };
}

} // namespace

TEST_F(exch_params_cases, project_file_round_trip)
{
    for (const exch_params& p : samples()) {
        SCOPED_TRACE(p.description());
        storage root;
        root.name() = "processor";
        // The record is saved under a child node, the way it sits inside a processor node of a
        // project file.
        p.save(root.add_child("comm"));
        std::ostringstream xml;
        s11n::xml::write(xml, root);

        storage back;
        std::istringstream in(xml.str());
        s11n::xml::read(in, back);
        // q starts from values that differ from every sample, so equality shows that load replaced
        // each field.
        exch_params q = record(1, 9, true, "other", "other", 0, 0, 0, 0, 9, "other");
        q.load(back.get_child("comm"));
        EXPECT_TRUE(q == p);
    }
}

TEST_F(exch_params_cases, registry_round_trip_of_both_kinds)
{
    for (const exch_params& p : samples()) {
        // MODBUS records are skipped because their settings copy keeps only the host, as the next
        // test shows.
        if (p.type == protocol_type_definition::modbus)
            continue;
        SCOPED_TRACE(p.description());
        p.save_settings(true);
        exch_params other = p;
        // The panel copy differs only in address, so loading both shows that the two keys stay
        // apart; the byte cast wraps 255 to 0.
        other.addr = std::uint8_t(p.addr + 1);
        other.save_settings(false);

        exch_params q = record(2, 9, true, "other", "other", 0, 0, 0, 0, 9, "other");
        q.load_settings(true);
        EXPECT_TRUE(q == p);
        q.load_settings(false);
        EXPECT_TRUE(q == other);
    }
}

TEST_F(exch_params_cases, a_modbus_copy_comes_back_as_the_defaults_with_its_host)
{
    for (bool processor : {true, false}) {
        SCOPED_TRACE(processor);
        const exch_params saved = record(2, 17, true, "192.0.2.9", "/dev/ttyS1", 6, 2, 1, 1, 3, "/x");
        saved.save_settings(processor);
        // Every field of q differs from the expected result, so the load must overwrite all of
        // them.
        exch_params q = record(1, 3, false, "", "/dev/ttyUSB4", 0, 0, 0, 0, 8, "/y");
        q.load_settings(processor);
        exch_params expected;
        expected.tcp_host = "192.0.2.9";
        EXPECT_TRUE(q == expected);
    }
}

TEST_F(exch_params_cases, load_cases)
{
    struct row {
        const char* key;
        const char* text;
        std::uint32_t type, addr, use_tcp, parity, stopbits, byteorder;
    };
    // Defaults: type 1, addr 0, use_tcp 0, parity 0, stop bits 0, byte order 0.
    const row rows[] = {
        {"type", "ZELBUS", 1, 0, 0, 0, 0, 0},
        {"type", "Modbus", 2, 0, 0, 0, 0, 0},
        {"addr", "-1", 1, 255, 0, 0, 0, 0},
        {"addr", "256", 1, 0, 0, 0, 0, 0},
        {"addr", "300", 1, 44, 0, 0, 0, 0},
        {"use_tcp", "1", 1, 0, 1, 0, 0, 0},
        {"parity", "Even", 1, 0, 0, 1, 0, 0},
        {"parity", "ODD", 1, 0, 0, 2, 0, 0},
        {"stopbits", "TWO", 1, 0, 0, 0, 1, 0},
        {"byteorder", "BE", 1, 0, 0, 0, 0, 1},
        {"Type", "modbus", 1, 0, 0, 0, 0, 0},
        {"unknown", "x", 1, 0, 0, 0, 0, 0},
    };
    // Each row loads one key into a fresh record and checks every enumerated field. Keys must
    // match exactly, so "Type" and "unknown" change nothing, while value texts match regardless of
    // case: "Even" gives parity index 1 and "ODD" index 2.
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + "=" + r.text);
        storage node;
        node.put(r.key, std::string(r.text));
        exch_params p;
        p.load(node);
        EXPECT_EQ(p.type, r.type);
        // addr wraps modulo 256: -1 gives 255, 256 gives 0 and 300 gives 44.
        EXPECT_EQ(p.addr, r.addr);
        EXPECT_EQ(p.use_tcp, r.use_tcp != 0);
        EXPECT_EQ(p.serial.parity.value(), r.parity);
        EXPECT_EQ(p.serial.stopbits.value(), r.stopbits);
        EXPECT_EQ(p.serial.byteorder.value(), r.byteorder);
    }

    // A failing key leaves the keys before it loaded and the enumeration unchanged.
    storage node;
    node.put("type", std::string("modbus"));
    node.put("addr", std::string("7"));
    node.put("baud", std::string("31250"));
    exch_params p;
    EXPECT_THROW(p.load(node), std::out_of_range);
    // 31250 is not in the baud table, so the baud index keeps its default 4.
    EXPECT_EQ(p.serial.baud.value(), 4u);
    storage bad_flag;
    bad_flag.put("use_tcp", std::string("yes"));
    // use_tcp takes a number, so "yes" fails the cast.
    EXPECT_THROW(p.load(bad_flag), storage::cast_error);
}

TEST_F(exch_params_cases, descriptions)
{
    struct row {
        exch_params p;
        const char* text;
    };
    // The address is shown only when nonzero, for every type. A MODBUS link over TCP shows no
    // serial settings, while a serial one lists them by caption, such as baud index 6 as 115200
    // and byte order 0 as 1-0-3-2. The port "100%" checks that the text is inserted literally.
    const row rows[] = {
        {record(1, 0, false, "", "/dev/ttyUSB0", 4, 0, 0, 0, 0, ""), "ZELBUS, port /dev/ttyUSB0"},
        {record(1, 255, true, "plc", "/dev/ttyUSB0", 4, 0, 0, 0, 0, ""), "ZELBUS, TCP/IP plc, address 255"},
        {record(2, 1, true, "10.0.0.7", "/dev/ttyS0", 0, 1, 1, 1, 0, ""), "MODBUS, TCP/IP 10.0.0.7, address 1"},
        {record(2, 0, false, "", "/dev/ttyS0", 6, 2, 0, 0, 0, ""),
         "MODBUS, port /dev/ttyS0 (baud: 115200; parity: odd; stopbits: 1; byteorder: 1-0-3-2)"},
        {record(4, 3, false, "", "/dev/ttyS0", 4, 0, 0, 0, 9, "/x"), ".DAT-file, port /dev/ttyS0, address 3"},
        {record(1, 0, false, "", "100%", 4, 0, 0, 0, 0, ""), "ZELBUS, port 100%"},
    };
    for (const row& r : rows)
        EXPECT_EQ(r.p.description(), r.text);
}
