// zsim: the stand-in for the ZELTA-7 devices and the emulator program.
#include "comm/datfile.h"
#include "comm/protocol_factory.h"
#include "debug_program.h"
#include "faults.h"
#include "simulator.h"
#include "transports.h"

#include "platform/run_marker.h"

#include <boost/filesystem.hpp>
#include <boost/program_options.hpp>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace po = boost::program_options;

namespace {

// "ADDR[:TYPE[:VERSION[:LETTER]]]", LETTER a character or a number.
bool parse_device(const std::string& text, std::uint8_t& address, zsim::identity& id)
{
    // Splits the text on every colon; "1:" gives two fields, the second one empty, which the
    // number check then rejects.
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
    // Base 0 reads "0x10" as 16 and a number with a leading 0 as octal. A value above max fails.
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
        // A one-character letter is taken as that character, so "7" gives '7'. Longer text must be
        // a number, so "72" gives 72.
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
    // The second colon is searched for only after the first; a missing first colon leaves second
    // at npos, and the text is rejected.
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
    // Unlike the address, the serial is read in base 10 only.
    const unsigned long serial = std::strtoul(serial_text.c_str(), &end, 10);
    if (serial_text.empty() || *end != '\0' || serial > 0xFFFFFFFFul) {
        error = "bad serial number";
        return false;
    }
    // The path is everything after the second colon, so it may contain colons of its own.
    const boost::filesystem::path path = text.substr(second + 1);
    std::unique_ptr<comm::datfile> file;
    try {
        // A folder builds the data file from a location made of the serial and the folder; a plain
        // path opens that file with the serial. Exceptions from either constructor become the
        // error text.
        if (boost::filesystem::is_directory(path))
            file = std::make_unique<comm::datfile>(nullptr, comm::datfile_location {std::uint32_t(serial), path});
        else
            file = std::make_unique<comm::datfile>(nullptr, std::uint32_t(serial), path);
    } catch (const std::exception& e) {
        error = path.string() + ": " + e.what();
        return false;
    }
    // A data file for an address no --device named creates a device there with the default
    // identity.
    zsim::device* d = sim.find(static_cast<std::uint8_t>(address));
    if (d == nullptr) {
        sim.add_device(std::make_unique<zsim::device>(static_cast<std::uint8_t>(address), zsim::identity(),
                                                      memory_size));
        d = sim.find(static_cast<std::uint8_t>(address));
    }
    // The file's header says what device it was made for.
    const std::vector<std::uint8_t> id = file->read_id();
    // The identity is replaced only when the header gives six bytes, laid out as identity::bytes
    // writes them; otherwise the device keeps its identity.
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

// The serial number a data file is named by ("EEPR0001.DAT" or "eepr0001.dat" give 1).
bool serial_of_file_name(const std::string& path, unsigned long& serial)
{
    // stem drops the folder and the extension. The first four characters of the stem are skipped
    // without any check, and the rest must be digits, so "EEPR0001" gives 1.
    const std::string name = boost::filesystem::path(path).stem().string();
    if (name.size() < 5)
        return false;
    const std::string digits = name.substr(4);
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    serial = std::strtoul(digits.c_str(), nullptr, 10);
    // Serials above 99999 are rejected, as is a digits part that is not all digits.
    return serial <= 99999;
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
    std::string cpu_file;
    std::string panel_file;
    std::string emul_file;
    int stop = 0;
    unsigned listen_delay = 0;
    std::string id_letter;
    int id_type = -1;
    int id_version = -1;

    // --fault's help text is built from fault_names, so it lists every kind in the table.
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
        ("verbose,v", "print every request and reply to standard error")
        ("auto", "run as the emulator: the program devices are the --cpu file at address 0 and "
                 "the --panel file at address 41; no default device; the run marker "
                 "EmulatorZelbusIPMutex (a lock file in the private temporary folder) is held until "
                 "zsim ends (SIGTERM ends it cleanly)")
        ("cpu", po::value(&cpu_file), "with --auto: the processor's data file (named by its serial number)")
        ("panel", po::value(&panel_file), "with --auto: the operator panel's data file")
        ("emul", po::value(&emul_file),
         "with --auto: a file of zsim's own options as name=value lines (e.g. control-port=23849, "
         "id-letter=H); they override the identity the --cpu file gives")
        ("stop", po::value(&stop)->default_value(0), "with --auto: 1 starts the program stopped at position 0")
        ("id-letter", po::value(&id_letter), "with --auto: the processor's version letter (a character or a number)")
        ("id-type", po::value(&id_type)->default_value(-1), "with --auto: the processor's type code")
        ("id-version", po::value(&id_version)->default_value(-1), "with --auto: the processor's version number")
        ("listen-delay", po::value(&listen_delay)->default_value(0),
         "test only: wait this many milliseconds before serving zelbus over TCP");

    po::variables_map vm;
    try {
        po::store(po::parse_command_line(argc, argv, options), vm);
        if (vm.count("emul")) {
            // The command line wins over the file: the first value stored for a name stays.
            const std::string file = vm["emul"].as<std::string>();
            po::store(po::parse_config_file<char>(file.c_str(), options), vm);
        }
        // notify runs after both stores, so the bound variables get the merged values and their
        // defaults. Any parse or notify error prints the option list and exits with status 2.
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
                     "  flash SIZE KIND   modstat HEX   quit\n"
                     "\n"
                     "The debug program (every device; the emulator's block count is the number of block\n"
                     "records in the program area of the --cpu file):\n"
                     "  B0 runs; B1 stops in place; B2 moves one block on (wrapping at the block count)\n"
                     "  and stops; B4 keeps a break point by its block number; B3 forgets them all.\n"
                     "  While the program runs, each B7 moves to the next break point after the position\n"
                     "  (wrapping round) whose conditions hold and reports a stop there. A point without\n"
                     "  conditions always holds; join 1 needs every condition, 0 one of them. A condition\n"
                     "  compares (op 0 =, 1 !=, 2 <, 3 <=, 4 >, 5 >=) with the entry's value: kind 1 the\n"
                     "  block's value (set by 'block'), 3 its status; kind 2 the channel's value (set by\n"
                     "  'channel', 12 or 14), 4 its status; kind 5 a stage's state, always 0 (stopped);\n"
                     "  kind 6 the device clock's seconds since midnight. Values compare as singles for\n"
                     "  sub-kind 0 of kinds 1 and 2, as integers otherwise; reference 0xFFFFFFFF never holds.\n"
                     "  12 and 14 set a channel's value (12: 1 or 0) with status 0 (normal).\n";
        return 0;
    }
    // The ports are unsigned options and are checked here before they are narrowed to 16 bits
    // later.
    if (port > 0xFFFF || control_port > 0xFFFF || modbus_port > 0xFFFF || memory_size == 0 || memory_size > 0x10000000) {
        std::cerr << "zsim: a port or the memory size is out of range\n";
        return 2;
    }
    const bool emulator = vm.count("auto") > 0;
    if (emulator && cpu_file.empty()) {
        std::cerr << "zsim: --auto needs --cpu\n";
        return 2;
    }
    // The default device at address 1 is added only outside emulator mode; with --auto, only the
    // data files create devices.
    if (devices.empty() && !emulator)
        devices.push_back("1");
    if (emulator) {
        unsigned long serial = 0;
        if (!serial_of_file_name(cpu_file, serial)) {
            std::cerr << "zsim: --cpu " << cpu_file << " is not named by a serial number\n";
            return 2;
        }
        // The processor's file becomes a --data-file entry at address 0, with the serial taken
        // from its name. It is appended after any --data-file options, so it is attached after
        // them.
        data_files.push_back("0:" + std::to_string(serial) + ":" + cpu_file);
        if (!panel_file.empty()) {
            if (!serial_of_file_name(panel_file, serial)) {
                std::cerr << "zsim: --panel " << panel_file << " is not named by a serial number\n";
                return 2;
            }
            // The panel's file goes to address 41 the same way, and only when --panel is given.
            data_files.push_back("41:" + std::to_string(serial) + ":" + panel_file);
        }
    }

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
    // Data files are attached after the --device devices, so a file with a six-byte identity
    // overrides the identity a --device option gave the same address.
    for (const auto& spec : data_files) {
        std::string error;
        if (!attach_data_file(sim, spec, static_cast<std::uint32_t>(memory_size), error)) {
            std::cerr << "zsim: bad --data-file " << spec << ": " << error << "\n";
            return 2;
        }
    }
    std::unique_ptr<platform::run_marker> marker;
    if (emulator) {
        // Address 0 exists here, because the processor's data file was attached or zsim has
        // already exited.
        zsim::device* cpu = sim.find(0);
        // These overrides come after the data file was attached, so they win over the identity in
        // the file's header. They may also come from the --emul file, since that file's options
        // feed the same variables.
        if (!id_letter.empty()) {
            unsigned long v = 0;
            char* end = nullptr;
            if (id_letter.size() == 1)
                cpu->id().letter = static_cast<std::uint8_t>(id_letter[0]);
            else if ((v = std::strtoul(id_letter.c_str(), &end, 0)) <= 255 && *end == '\0')
                cpu->id().letter = static_cast<std::uint8_t>(v);
            else {
                std::cerr << "zsim: bad --id-letter " << id_letter << "\n";
                return 2;
            }
        }
        if (id_type >= 0)
            cpu->id().type = static_cast<std::uint16_t>(id_type);
        if (id_version >= 0)
            cpu->id().version = static_cast<std::uint8_t>(id_version);
        // The block count is computed after the type overrides, because the program header's place
        // in the image depends on the processor type.
        cpu->debug().block_count = zsim::count_program_records(cpu->image(), cpu->id().type);
        // Only --stop 1 starts the program stopped; any other value starts it running from
        // position 0.
        cpu->debug().running = stop != 1;
        cpu->debug().position = 0;
        marker = std::make_unique<platform::run_marker>(platform::emulator_marker_name);
        // A marker that is not held means another process has it, and zsim exits with status 1
        // before serving anything.
        if (!marker->held()) {
            std::cerr << "zsim: the emulator's run marker is taken (another emulator runs?)\n";
            return 1;
        }
    }
    for (const auto& spec : faults) {
        if (!sim.faults().add(spec)) {
            std::cerr << "zsim: bad --fault " << spec << "\n";
            return 2;
        }
    }

    // Ignoring SIGPIPE makes a write to a closed connection fail with an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    // The ending signals are taken by this thread alone (the service threads inherit the
    // mask), so zsim ends in one place: the run marker goes and the exit status is 0.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGHUP);
    // The mask is set before any service starts, so every service thread inherits it and the
    // ending signals reach only sigwait below.
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    try {
        if (control_port != 0)
            zsim::start_control(sim, zsim::listen_on(host, static_cast<std::uint16_t>(control_port)));
        if (!serial.empty())
            zsim::start_zelbus_serial(sim, serial);
        if (modbus_port != 0)
            zsim::start_modbus_tcp(sim, zsim::listen_on(host, static_cast<std::uint16_t>(modbus_port)));
        if (!modbus_serial.empty())
            zsim::start_modbus_serial(sim, modbus_serial);
        // zelbus over TCP starts last, after the optional delay, so the other channels are already
        // up when its port opens.
        if (!vm.count("no-tcp")) {
            if (listen_delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(listen_delay));
            zsim::start_zelbus_tcp(sim, zsim::listen_on(host, static_cast<std::uint16_t>(port)));
        }
    } catch (const std::exception& e) {
        std::cerr << "zsim: " << e.what() << "\n";
        return 1;
    }
    // Printed only after every service has started, so a caller can wait for this line before
    // connecting.
    std::cout << "zsim ready" << std::endl;
    int signal_number = 0;
    // sigwait is called again whenever it returns an error, until one of the ending signals
    // arrives.
    while (sigwait(&ending, &signal_number) != 0) {
    }
    // The service threads still run: no destructors, only what must go.
    marker.reset();
    std::fflush(stdout);
    std::_Exit(0);
}
