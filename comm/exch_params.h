// How the tool reaches one device: protocol, bus address, serial port or TCP host, the
// serial line settings, and the location of the device's data file.
//
// The record travels with its owner in the project file and, separately, as the last used
// settings of the processor and of the panels in the program's registry key.
#pragma once

#include "comm/datfile_location.h"
#include "common/tagged_enum.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace s11n {
class storage;
}

struct protocol_type_definition {
    TAGGED_ENUM_NAME(protocol_type_definition);
    enum : std::uint32_t { zelbus = 1, modbus = 2, datfile = 4 };
    static std::vector<tagged_enum_row> build();
    // The protocols a device port can speak: zelbus and Modbus, without the data file.
    static const std::vector<tagged_enum_row>& device_protocols();
};

// A row with the value the serial link is opened with.
struct mapped_enum_row : tagged_enum_row {
    mapped_enum_row(std::uint32_t v, const std::string& k, const std::string& c, std::uint32_t m)
        : tagged_enum_row {v, k, c}, mapped(m)
    {
    }
    std::uint32_t mapped;
};

struct protocol_baud_definition {
    TAGGED_ENUM_NAME(protocol_baud_definition);
    using row = mapped_enum_row;
    static std::vector<row> build();
};

// Mapped: the serial link's parity code (0 none, 1 odd, 2 even).
struct protocol_parity_definition {
    TAGGED_ENUM_NAME(protocol_parity_definition);
    using row = mapped_enum_row;
    static std::vector<row> build();
};

// Mapped: the serial link's stop-bit code (0 one, 2 two).
struct protocol_stopbits_definition {
    TAGGED_ENUM_NAME(protocol_stopbits_definition);
    using row = mapped_enum_row;
    static std::vector<row> build();
};

// The order in which the bytes of a 32-bit value go out; stored and shown only.
struct protocol_byteorder_definition {
    TAGGED_ENUM_NAME(protocol_byteorder_definition);
    static std::vector<tagged_enum_row> build();
};

using protocol_type = tagged_enum<protocol_type_definition>;
using protocol_baud = tagged_enum<protocol_baud_definition>;
using protocol_parity = tagged_enum<protocol_parity_definition>;
using protocol_stopbits = tagged_enum<protocol_stopbits_definition>;
using protocol_byteorder = tagged_enum<protocol_byteorder_definition>;

// The line settings of a serial port; a module keeps them for its own port too.
struct serial_params {
    protocol_baud baud {4};
    protocol_parity parity {0};
    protocol_stopbits stopbits {0};
    protocol_byteorder byteorder {0};

    // The keys "baud", "parity", "stopbits" and "byteorder" directly in node.
    void save(s11n::storage& node) const;
    // Sets each setting whose key is present; a key matching no row throws out_of_range.
    void load(const s11n::storage& node);

    friend bool operator==(const serial_params& a, const serial_params& b)
    {
        return a.baud == b.baud && a.parity == b.parity && a.stopbits == b.stopbits
            && a.byteorder == b.byteorder;
    }
    friend bool operator!=(const serial_params& a, const serial_params& b) { return !(a == b); }
};

class exch_params {
public:
    // The defaults; the port is the machine's first serial port (comm::serial_port_names),
    // or "/dev/ttyS0" without any.
    exch_params();

    std::uint32_t type = protocol_type_definition::zelbus;
    // 0: no address.
    std::uint8_t addr = 0;
    bool use_tcp = false;
    std::string tcp_host;
    std::string port;
    serial_params serial;
    std::uint32_t serial_number = 0;
    boost::filesystem::path path;

    // The data file's serial number and folder.
    comm::datfile_location location() const { return {serial_number, path}; }

    void save(s11n::storage& node) const;
    // Sets each field whose key is present; absent keys keep the current values.
    void load(const s11n::storage& node);

    // The registry copy of the last settings of the processor or of the panels.
    void save_settings(bool processor) const;
    // Reads the registry copy when there is one. A Modbus copy is not taken over beyond its
    // TCP host: the record goes back to the defaults with that host.
    void load_settings(bool processor);

    // The one-line text the device dialogs show.
    std::string description() const;

    // The registry key of the processor's or the panels' settings.
    static std::string settings_key(bool processor);

    friend bool operator==(const exch_params& a, const exch_params& b)
    {
        return a.type == b.type && a.addr == b.addr && a.use_tcp == b.use_tcp
            && a.tcp_host == b.tcp_host && a.port == b.port && a.serial == b.serial
            && a.serial_number == b.serial_number && a.path == b.path;
    }
    friend bool operator!=(const exch_params& a, const exch_params& b) { return !(a == b); }
};
