/*
 * Tests on Linux how serial ports are listed and which ones may be opened, using a pseudo-terminal
 * line and a registry kept in a temporary folder for each test. The fixture writes named ports
 * into the registry under serial_ports_key. listed() runs a new scan on each call, unless a
 * serial_port_snapshot is open. The cases cover the scanned list, registry names and how they are
 * filtered, a damaged registry, snapshots that hold one scan, and the checks
 * is_allowed_serial_port and serial_link make before opening a port.
 */
#include "comm/exch_params.h"
#include "comm/serial_link.h"
#include "comm/serial_port_snapshot.h"
#include "common/exception.h"
#include "common/s11n.h"
#include "common/s11n_registry.h"
#include "platform/registry_store.h"

#include "support/temp_registry.h"

#include "support/pty_line.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <fstream>

namespace fs = boost::filesystem;

namespace {

using test::pty_line;

// Each test keeps its registry in a folder of its own.
class serial_ports : public test::temp_registry {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so that the registry folder under base_ exists. The pty
        // needs a name, or every case below would be testing nothing.
        test::temp_registry::SetUp();
        ASSERT_FALSE(pty_.name().empty());
    }

    void name_ports(const std::vector<std::pair<std::string, std::string>>& values)
    {
        // Each pair is a label and a port path; only the paths are checked.
        s11n::storage node;
        for (const auto& v : values)
            node.put(v.first, v.second);
        s11n::registry::write(node, comm::serial_ports_key());
    }

    static bool listed(const std::string& port)
    {
        const auto names = comm::serial_port_names();
        return std::find(names.begin(), names.end(), port) != names.end();
    }

    pty_line pty_;
};

} // namespace

TEST_F(serial_ports, the_list_holds_only_lines_that_exist)
{
    const auto names = comm::serial_port_names();
    for (const std::string& port : names) {
        SCOPED_TRACE(port);
        EXPECT_TRUE(comm::is_allowed_serial_port(port));
        // The fixed ttyS nodes of absent UARTs stay out; a listed one answers as a UART.
        const std::string base = fs::path(port).filename().string();
        // The type file is read only when sysfs has one for the node; a line with no type file,
        // such as a pty, skips the check. Type 0 marks an absent UART.
        std::ifstream type_file("/sys/class/tty/" + base + "/type");
        int type = -1;
        if (type_file >> type) {
            EXPECT_NE(type, 0);
        }
    }
    // A pty is found only when the registry names it, never by the scan alone.
    EXPECT_FALSE(listed(pty_.name()));
    // The order is serial_port_less, not plain string order.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), comm::serial_port_less));
}

TEST_F(serial_ports, ports_named_in_the_registry_join_the_list)
{
    const fs::path link = base_ / "line";
    fs::create_symlink(pty_.name(), link);
    // The pty is named twice ("pty" and "again") yet must be listed once. The symlink is listed
    // under its own path. A null device, a Windows name, a missing node and a regular file must be
    // refused.
    name_ports({{"pty", pty_.name()},
                {"link", link.string()},
                {"again", pty_.name()},
                {"null", "/dev/null"},
                {"file", (base_ / "zcfg7" / "registry.json").string()},
                {"windows", "COM3"},
                {"gone", "/dev/ttyUSB977"}});
    const auto names = comm::serial_port_names();
    EXPECT_EQ(std::count(names.begin(), names.end(), pty_.name()), 1);
    EXPECT_TRUE(listed(link.string()));
    for (const char* refused : {"/dev/null", "COM3", "/dev/ttyUSB977"})
        EXPECT_FALSE(listed(refused)) << refused;
    EXPECT_FALSE(listed((base_ / "zcfg7" / "registry.json").string()));

    // The default port of a new record is the first of the list.
    const exch_params p;
    // A new exch_params takes the first listed port as its default.
    EXPECT_EQ(p.port, names.front());
}

TEST_F(serial_ports, a_damaged_registry_costs_only_the_named_ports)
{
    name_ports({{"pty", pty_.name()}});
    ASSERT_TRUE(listed(pty_.name()));
    {
        // The registry file is replaced with text that is not valid JSON. Only the named pty drops
        // out, and the default port falls back to /dev/ttyS0 when the scan finds nothing.
        std::ofstream broken((base_ / "zcfg7" / "registry.json").string(), std::ios::trunc);
        broken << "{ not a registry";
    }
    EXPECT_FALSE(listed(pty_.name()));
    const exch_params p;
    const auto names = comm::serial_port_names();
    EXPECT_EQ(p.port, names.empty() ? std::string("/dev/ttyS0") : names.front());
}

// While a snapshot lives the list is the one it took, also through nested snapshots and the
// default ports of new records; once the last one closes, the machine is asked again.
TEST_F(serial_ports, a_snapshot_answers_with_one_scan_until_it_closes)
{
    ASSERT_FALSE(listed(pty_.name()));
    {
        // The outer snapshot is taken before the pty is named, so the registry write stays hidden.
        // The nested snapshot and the default port of a new exch_params see the same list.
        const comm::serial_port_snapshot outer;
        name_ports({{"pty", pty_.name()}});
        EXPECT_FALSE(listed(pty_.name()));
        {
            const comm::serial_port_snapshot inner;
            EXPECT_FALSE(listed(pty_.name()));
        }
        EXPECT_FALSE(listed(pty_.name()));
        const exch_params p;
        EXPECT_NE(p.port, pty_.name());
    }
    // Once the last snapshot has closed, the next call scans again and finds the pty.
    EXPECT_TRUE(listed(pty_.name()));
    {
        const comm::serial_port_snapshot again;
        EXPECT_TRUE(listed(pty_.name()));
    }
}

TEST_F(serial_ports, only_serial_lines_may_be_opened)
{
    const fs::path file = base_ / "not_a_port";
    { std::ofstream(file.string()) << "keep"; }
    const fs::path link_to_pty = base_ / "pty_link";
    const fs::path link_to_null = base_ / "null_link";
    fs::create_symlink(pty_.name(), link_to_pty);
    fs::create_symlink("/dev/null", link_to_null);

    struct row {
        std::string port;
        bool allowed;
    };
    // Only the pty and a symlink to it may be opened. A symlink is judged by its target, so
    // null_link is refused. Bare or relative names, non-serial character devices, the controlling
    // and console terminals, ptmx, virtual consoles, a missing node, a folder and a regular file
    // are all refused.
    const row rows[] = {
        {pty_.name(), true},
        {link_to_pty.string(), true},
        {"", false},
        {"COM1", false},
        {"pts/0", false},
        {"/dev/null", false},
        {"/dev/zero", false},
        {"/dev/tty", false},
        {"/dev/console", false},
        {"/dev/ptmx", false},
        {"/dev/tty0", false},
        {"/dev/tty1", false},
        {"/dev/ttyUSB977", false},
        {"/dev", false},
        {file.string(), false},
        {link_to_null.string(), false},
    };
    for (const row& r : rows)
        EXPECT_EQ(comm::is_allowed_serial_port(r.port), r.allowed) << r.port;

    for (const std::string& refused : {std::string("COM1"), file.string(), std::string("/dev/null")}) {
        SCOPED_TRACE(refused);
        try {
            // The baud rate and other arguments do not matter here, since the port is refused
            // before it is opened.
            comm::serial_link link(refused, 38400, 0, 0);
            ADD_FAILURE() << "opened";
        } catch (const exception& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Serial port " + refused + " open error: not a serial port");
        }
    }
    std::ifstream in(file.string());
    std::string text;
    in >> text;
    // A refused open must leave the file's content as it was.
    EXPECT_EQ(text, "keep");

    // A pseudo-terminal line opens like a port.
    EXPECT_NO_THROW(comm::serial_link(pty_.name(), 9600, 2, 2));
    EXPECT_NO_THROW(comm::serial_link(link_to_pty.string(), 38400, 0, 0));
}
