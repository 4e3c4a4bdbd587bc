// A device's memory image on disk, spoken to like a device.
//
// A data file stands in for a device where there is no wire: the export to USB media and
// the emulator write a configuration into one, and a configuration can be read back or
// verified from one. The first 512 bytes are a header with the device identification and
// two flash bytes; device address a lies at file offset base + a.
//
// Linux file names are case-sensitive while the devices' media are not: a file opened by
// serial number is looked for under both the lower-case and the upper-case name, and a
// file is created under the upper-case name.
#pragma once

#include "comm/datfile_location.h"
#include "comm/protocol.h"

#include <boost/filesystem/path.hpp>
#include <boost/iostreams/device/mapped_file.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace comm {

// "eepr0007.dat" (or "EEPR0007.DAT" with upper set) in the location's folder.
boost::filesystem::path datfile_name(const datfile_location& location, bool upper);
// "eepr0007.upl" in the location's folder: the companion file of the USB export.
boost::filesystem::path make_upl_file(const datfile_location& location);

class datfile : public protocol {
public:
    static const std::uint32_t header_size = 512;
    using header = std::array<std::uint8_t, header_size>;

    // "Data read error"
    class read_error : public protocol::error {
    public:
        read_error();
    };
    // "Invalid data format", or a message that says more about what the format cannot hold
    // (with the same code).
    class invalid_format : public protocol::error {
    public:
        invalid_format();
        explicit invalid_format(const std::string& message);
    };
    // "Unsupported operation"
    class unsupported_operation : public protocol::error {
    public:
        unsupported_operation();
    };

    // Opens the location's data file by its serial number.
    datfile(zelta7* root, const datfile_location& location);
    // Opens the file at file_path, which must carry serial_number in its header.
    datfile(zelta7* root, std::uint32_t serial_number, const boost::filesystem::path& file_path);
    // Creates the location's data file (upper-case name) with a fresh header, replacing any
    // file of that name. The flash bytes are written only when neither is -1. A serial
    // number above 99999 is refused with "Serial number %u is above the data file limit of
    // %u", an identification longer than 255 bytes with "Invalid data format".
    datfile(zelta7* root, const datfile_location& location,
            const std::vector<std::uint8_t>& identification, int flash_size = -1,
            int flash_kind = -1);
    ~datfile() override;

    void command_d1(std::uint8_t b) override;
    void restart(bool soft) override;
    std::vector<std::uint8_t> read_id() override;
    void save_mod() override;
    std::vector<std::uint8_t> read_module_stat() override;
    void write_time(const boost::posix_time::ptime& local_time) override;
    boost::posix_time::ptime read_time() override;
    void pulse() override;
    void read_memory(std::uint32_t address, void* buffer, std::uint32_t size) override;
    void write_memory(std::uint32_t address, const void* data, std::uint32_t size) override;
    void clear_trends(const std::uint8_t* data, std::uint32_t count) override;
    void command_d3() override;
    void clear_arch() override;
    void clear_stat(const std::uint8_t* data, std::uint32_t count, std::uint32_t wait_ms) override;
    int read_flash_size() override;
    int read_flash_kind() override;

    // The file offset of device address 0.
    std::uint32_t base() const { return base_; }
    const boost::filesystem::path& file_path() const { return path_; }

    // Device memory ends this far past the base at most: a wild address cannot make the
    // file grow to gigabytes.
    static const std::uint64_t max_image_size = 64u * 1024u * 1024u;

private:
    void open(std::uint32_t serial_number);
    void grow(std::uint64_t new_size);

    boost::filesystem::path path_;
    boost::iostreams::mapped_file file_;
    std::uint32_t base_ = header_size;
};

// Copies the 512-byte header of a mapped data file; a shorter file is a read error.
datfile::header read_header(const boost::iostreams::mapped_file& file);

} // namespace comm
