// zsim: the stand-in for the ZELTA-7 devices and the emulator program.
#include "comm/datfile.h"
#include "comm/protocol_factory.h"
#include "faults.h"
#include "simulator.h"
#include "transports.h"

#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace po = boost::program_options;

namespace {

// "ADDR[:TYPE[:VERSION[:LETTER]]]", LETTER a character or a number.
bool parse_device(const std::string& text, std::uint8_t& address, zsim::identity& id)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        const auto colon = text.find(':', start);
        f.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    if (f.size() > 4)
        return false;
    auto num = [](const std::string& s, unsigned long max, unsigned long& v) {
        char* end = nullptr;
        v = std::strtoul(s.c_str(), &end, 0);
        return !s.empty() && *end == '\0' && v <= max;
    };
    unsigned long v = 0;
    if (!num(f[0], 255, v))
        return false;
    address = static_cast<std::uint8_t>(v);
    if (f.size() > 1) {
        if (!num(f[1], 0xFFFF, v))
            return false;
        id.type = static_cast<std::uint16_t>(v);
    }
    if (f.size() > 2) {
        if (!num(f[2], 255, v))
            return false;
        id.version = static_cast<std::uint8_t>(v);
    }
    if (f.size() > 3) {
        if (f[3].size() == 1)
            id.letter = static_cast<std::uint8_t>(f[3][0]);
        else if (num(f[3], 255, v))
            id.letter = static_cast<std::uint8_t>(v);
        else
            return false;
    }
    return true;
}

// "ADDR:SERIAL:PATH": device ADDR's memory is the data file at PATH (a folder: the file is
// looked up there by its serial number), which must carry SERIAL in its header.
bool attach_data_file(zsim::simulator& sim, const std::string& text, std::uint32_t memory_size,
                      std::string& error)
{
    const auto first = text.find(':');
    const auto second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos) {
        error = "expected ADDR:SERIAL:PATH";
        return false;
    }
    char* end = nullptr;
    const std::string addr_text = text.substr(0, first);
    const unsigned long address = std::strtoul(addr_text.c_str(), &end, 0);
    if (addr_text.empty() || *end != '\0' || address > 255) {
        error = "bad address";
        return false;
    }
    const std::string serial_text = text.substr(first + 1, second - first - 1);
    const unsigned long serial = std::strtoul(serial_text.c_str(), &end, 10);
    if (serial_text.empty() || *end != '\0' || serial > 0xFFFFFFFFul) {
        error = "bad serial number";
        return false;
    }
    const boost::filesystem::path path = text.substr(second + 1);
    std::unique_ptr<comm::datfile> file;
    try {
        if (boost::filesystem::is_directory(path))
            file = std::make_unique<comm::datfile>(nullptr, comm::datfile_location {std::uint32_t(serial), path});
        else
            file = std::make_unique<comm::datfile>(nullptr, std::uint32_t(serial), path);
    } catch (const std::exception& e) {
        error = path.string() + ": " + e.what();
        return false;
    }
    zsim::device* d = sim.find(static_cast<std::uint8_t>(address));
    if (d == nullptr) {
        sim.add_device(std::make_unique<zsim::device>(static_cast<std::uint8_t>(address), zsim::identity(),
                                                      memory_size));
        d = sim.find(static_cast<std::uint8_t>(address));
    }
    // The file's header says what device it was made for.
    const std::vector<std::uint8_t> id = file->read_id();
    if (id.size() == 6) {
        d->id().first = id[0];
        d->id().type = static_cast<std::uint16_t>(id[1] << 8 | id[5]);
        d->id().version = id[2];
        d->id().letter = id[3];
        d->id().spare = id[4];
    }
    d->flash_size = file->read_flash_size();
    d->flash_kind = file->read_flash_kind();
    d->image().attach(std::move(file));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string host;
    unsigned port = zelbus_tcp_port;
    unsigned control_port = 0;
    std::string serial;
    std::vector<std::string> devices;
    std::vector<std::string> faults;
    unsigned modbus_port = 0;
    std::string modbus_serial;
    std::vector<std::string> data_files;
    unsigned long memory_size = 0x400000;
    int flash_size = 3;
    int flash_kind = 2;

    po::options_description options("zsim: simulated ZELTA-7 devices speaking zelbus and Modbus over TCP and a serial line.\n"
                                    "Options");
    options.add_options()
        ("help,h", "show this help and exit")
        ("host", po::value(&host)->default_value("127.0.0.1"), "address to listen on")
        ("port", po::value(&port)->default_value(zelbus_tcp_port), "zelbus TCP port")
        ("no-tcp", "do not serve zelbus over TCP")
        ("serial", po::value(&serial), "serve zelbus on this serial line (a pty path, e.g. one end of a socat pair)")
        ("modbus-port", po::value(&modbus_port)->default_value(0),
         "serve Modbus TCP on this port of --host (0: none; the devices use 502)")
        ("modbus-serial", po::value(&modbus_serial),
         "serve Modbus RTU on this serial line (a pty path, e.g. one end of a socat pair)")
        ("data-file", po::value(&data_files)->composing(),
         "back a device's memory with a data file: ADDR:SERIAL:PATH, PATH the file or its folder "
         "(repeatable; the device takes the file's identification and flash bytes)")
        ("control-port", po::value(&control_port)->default_value(0),
         "serve the control channel on this TCP port of --host (0: none)")
        ("device", po::value(&devices)->composing(),
         "a device ADDR[:TYPE[:VERSION[:LETTER]]] (repeatable; default 1:785:1:S)")
        ("memory-size", po::value(&memory_size)->default_value(0x400000), "bytes of memory image per device")
        ("flash-size", po::value(&flash_size)->default_value(3), "flash size byte the devices report")
        ("flash-kind", po::value(&flash_kind)->default_value(2), "flash kind byte the devices report")
        ("fault", po::value(&faults)->composing(),
         ("inject a fault KIND[:COUNT[:CMD]] (COUNT a number or 'always', CMD a hex command byte);"
          " kinds: " + zsim::fault_names()).c_str())
        ("verbose,v", "print every request and reply to standard error");

    po::variables_map vm;
    try {
        po::store(po::parse_command_line(argc, argv, options), vm);
        po::notify(vm);
    } catch (const std::exception& e) {
        std::cerr << "zsim: " << e.what() << "\n" << options << "\n";
        return 2;
    }
    if (vm.count("help")) {
        std::cout << options << "\n"
                  << "Control channel commands (one per line, answered by 'ok ...' or 'error ...'):\n"
                     "  fault KIND [COUNT|always] [CMD]   clear   count [CMD]   last   device ADDR\n"
                     "  peek ADDR LEN   poke ADDR HEX   block N VALUE [STATUS]   channel G I VALUE [STATUS]\n"
                     "  table OBJ IDX WORD   regulators OFFSET HEX   stop POS RUNNING   debug   log\n"
                     "  clock   setclock Y M D h m s   rawclock HEX|-   id FIRST TYPE VERSION LETTER\n"
                     "  flash SIZE KIND   modstat HEX   quit\n";
        return 0;
    }
    if (port > 0xFFFF || control_port > 0xFFFF || modbus_port > 0xFFFF || memory_size == 0 || memory_size > 0x10000000) {
        std::cerr << "zsim: a port or the memory size is out of range\n";
        return 2;
    }
    if (devices.empty())
        devices.push_back("1");

    zsim::simulator sim;
    sim.verbose = vm.count("verbose") > 0;
    for (const auto& spec : devices) {
        std::uint8_t address = 0;
        zsim::identity id;
        if (!parse_device(spec, address, id)) {
            std::cerr << "zsim: bad --device " << spec << "\n";
            return 2;
        }
        auto d = std::make_unique<zsim::device>(address, id, static_cast<std::uint32_t>(memory_size));
        d->flash_size = flash_size;
        d->flash_kind = flash_kind;
        sim.add_device(std::move(d));
    }
    for (const auto& spec : data_files) {
        std::string error;
        if (!attach_data_file(sim, spec, static_cast<std::uint32_t>(memory_size), error)) {
            std::cerr << "zsim: bad --data-file " << spec << ": " << error << "\n";
            return 2;
        }
    }
    for (const auto& spec : faults) {
        if (!sim.faults().add(spec)) {
            std::cerr << "zsim: bad --fault " << spec << "\n";
            return 2;
        }
    }

    std::signal(SIGPIPE, SIG_IGN);
    try {
        if (!vm.count("no-tcp"))
            zsim::start_zelbus_tcp(sim, zsim::listen_on(host, static_cast<std::uint16_t>(port)));
        if (control_port != 0)
            zsim::start_control(sim, zsim::listen_on(host, static_cast<std::uint16_t>(control_port)));
        if (!serial.empty())
            zsim::start_zelbus_serial(sim, serial);
        if (modbus_port != 0)
            zsim::start_modbus_tcp(sim, zsim::listen_on(host, static_cast<std::uint16_t>(modbus_port)));
        if (!modbus_serial.empty())
            zsim::start_modbus_serial(sim, modbus_serial);
    } catch (const std::exception& e) {
        std::cerr << "zsim: " << e.what() << "\n";
        return 1;
    }
    std::cout << "zsim ready" << std::endl;
    for (;;)
        ::pause();
}
