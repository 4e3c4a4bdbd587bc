/*
 * Makes a memory image on disk answer like a device. Each constructor settles on a path, maps the
 * whole file read-write and fixes the base: opening checks the header against the serial number,
 * and creating writes a fresh header first. Reads and writes then turn device address a into file
 * offset base + a inside the mapping, and a write past the end grows the file first. Device
 * commands that mean nothing for a file either do nothing or throw unsupported_operation.
 */
#include "comm/datfile.h"

#include "comm/process_hook.h"
#include "common/translation.h"
#include "platform/fd_io.h"
#include "platform/little_endian.h"
#include "platform/replace_file.h"

#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace comm {

namespace {

// Byte offsets inside the 512-byte header. The serial number sits either as four digits at 12 or
// as five digits at 286, and the format word at 4 tells which field holds it.
const std::uint32_t off_magic = 0;
const std::uint32_t off_format = 4;
const std::uint32_t off_base = 8;
const std::uint32_t off_number4 = 12;
const std::uint32_t off_id_length = 20;
const std::uint32_t off_id = 21;
const std::uint32_t off_flash_size = 284;
const std::uint32_t off_flash_kind = 285;
const std::uint32_t off_number5 = 286;

// The largest number the five-digit field can hold; 255 is the most a one-byte identification
// length can count.
const std::uint32_t max_serial = 99999;
const std::size_t max_id_length = 255;

// Pads to at least four digits: 7 gives "0007" and 12345 gives "12345", so names and header fields
// above 9999 carry five digits.
std::string number_text(std::uint32_t serial) { return (boost::format("%04u") % serial).str(); }

fs::path file_name(const datfile_location& location, const char* prefix, const char* ext)
{
    return location.path / (boost::format("%s%04u.%s") % prefix % location.serial % ext).str();
}

[[noreturn]] void throw_file_error(const char* what, const fs::path& p, int err)
{
    // err is an errno-style number, so it is wrapped in the system category for the
    // filesystem_error.
    THROW_LOGGED(fs::filesystem_error(what, p,
                                      boost::system::error_code(err, boost::system::system_category())));
}

// Writes the new file beside its final name and moves it into place only when it is
// complete, so that a failure never leaves a truncated file where an old one was.
void write_whole_file(const fs::path& target, const datfile::header& h)
{
    // A non-zero return is the error number of the failed replacement.
    if (const int err = platform::replace_file(target, h.data(), h.size()))
        throw_file_error("Cannot create data file", target, err);
}

} // namespace

fs::path datfile_name(const datfile_location& location, bool upper)
{
    return upper ? file_name(location, "EEPR", "DAT") : file_name(location, "eepr", "dat");
}

fs::path make_upl_file(const datfile_location& location)
{
    return file_name(location, "eepr", "upl");
}

datfile::read_error::read_error() : error(receive_failed, tr_utf8("comm", "Data read error")) {}

datfile::invalid_format::invalid_format()
    : error(bad_format, tr_utf8("comm", "Invalid data format"))
{
}

datfile::invalid_format::invalid_format(const std::string& message) : error(bad_format, message) {}

datfile::unsupported_operation::unsupported_operation()
    : error(failed, tr_utf8("comm", "Unsupported operation"))
{
}

datfile::header read_header(const boost::iostreams::mapped_file& file)
{
    // A closed mapping or a file shorter than the header cannot yield a header.
    if (!file.is_open() || file.size() < datfile::header_size)
        THROW_LOGGED(datfile::read_error());
    datfile::header h;
    std::memcpy(h.data(), file.const_data(), h.size());
    return h;
}

datfile::datfile(zelta7* root, const datfile_location& location) : protocol(root)
{
    const fs::path lower = datfile_name(location, false);
    const fs::path upper = datfile_name(location, true);
    boost::system::error_code ec;
    // The lower-case name wins when it exists. Otherwise the upper-case one is taken even if it is
    // missing too, and open() then throws read_error.
    path_ = fs::exists(lower, ec) ? lower : upper;
    open(location.serial);
}

datfile::datfile(zelta7* root, std::uint32_t serial_number, const fs::path& file_path)
    : protocol(root), path_(file_path)
{
    open(serial_number);
}

datfile::datfile(zelta7* root, const datfile_location& location,
                 const std::vector<std::uint8_t>& identification, int flash_size, int flash_kind)
    : protocol(root), path_(datfile_name(location, true))
{
    // Refused before anything is touched: the header has room for five digits and a
    // one-byte identification length.
    if (location.serial > max_serial)
        THROW_LOGGED(invalid_format(tr_format("comm",
                                              "Serial number %u is above the data file limit of %u",
                                              location.serial, max_serial)));
    if (identification.size() > max_id_length)
        THROW_LOGGED(invalid_format());

    // Zero-filled, so a shorter number ends in a zero byte, and the flash bytes read 0 when they
    // are not given.
    header h {};
    std::memcpy(&h[off_magic], "eepr", 4);
    const std::string digits = number_text(location.serial);
    // Serial 12345 goes to the five-digit field with format 4, and serial 7 goes as "0007" to the
    // four-digit field with format 1.
    if (location.serial < 10000) {
        std::memcpy(&h[off_number4], digits.data(), 4);
        platform::put_little_endian(h.data() + off_format, 1, 4);
    } else {
        std::memcpy(&h[off_number5], digits.data(), 5);
        platform::put_little_endian(h.data() + off_format, 4, 4);
    }
    h[off_id_length] = std::uint8_t(identification.size());
    std::copy(identification.begin(), identification.end(), h.begin() + off_id);
    // Device address 0 starts right after the header, and the new file holds only the header until
    // something is written.
    platform::put_little_endian(h.data() + off_base, header_size, 4);
    if (flash_size != -1 && flash_kind != -1) {
        h[off_flash_size] = std::uint8_t(flash_size);
        h[off_flash_kind] = std::uint8_t(flash_kind);
    }

    write_whole_file(path_, h);

    // The lower-case twin would be the same file on the devices' media; left beside the new
    // one it would be opened in its place by serial number.
    const fs::path lower = datfile_name(location, false);
    boost::system::error_code ec;
    // Removed only when it is a regular file that is not the new file itself. A failed equivalence
    // check leaves it in place.
    if (fs::symlink_status(lower, ec).type() == fs::regular_file && !fs::equivalent(lower, path_, ec)
        && !ec)
        fs::remove(lower, ec);

    try {
        file_.open(path_.string(), boost::iostreams::mapped_file::readwrite);
    } catch (const std::exception&) {
        THROW_LOGGED(read_error());
    }
    base_ = header_size;
}

datfile::~datfile() = default;

void datfile::open(std::uint32_t serial_number)
{
    boost::system::error_code ec;
    if (!fs::is_regular_file(path_, ec))
        THROW_LOGGED(read_error());
    const std::uintmax_t size = fs::file_size(path_, ec);
    if (ec || size < header_size)
        THROW_LOGGED(read_error());
    try {
        file_.open(path_.string(), boost::iostreams::mapped_file::readwrite);
    } catch (const std::exception&) {
        THROW_LOGGED(read_error());
    }
    const header h = read_header(file_);

    const std::uint32_t format = std::uint32_t(platform::little_endian(h.data() + off_format, 4));
    // The number field is compared with its full width, so a shorter number must be
    // followed by a zero byte there.
    const std::string expected = number_text(serial_number);
    // Formats 1 to 3 use the four-digit field and format 4 the five-digit one. For example, format
    // 4 with serial 123 expects "0123" and then a zero byte at 290. A serial above 9999 under
    // formats 1 to 3 fails, because five digits do not fit in four.
    const std::size_t width = format == 4 ? 5 : 4;
    const std::uint32_t at = format == 4 ? off_number5 : off_number4;
    bool number_ok = expected.size() <= width;
    for (std::size_t i = 0; number_ok && i < width; ++i) {
        const std::uint8_t want = i < expected.size() ? std::uint8_t(expected[i]) : 0;
        number_ok = h[at + i] == want;
    }
    const bool valid = std::memcmp(&h[off_magic], "eepr", 4) == 0 && number_ok && format >= 1
        && format <= 4;
    if (!valid)
        THROW_LOGGED(invalid_format());

    // A base inside the header would let device writes overwrite it; one past the end of the
    // file marks a broken header.
    const std::uint32_t base = std::uint32_t(platform::little_endian(h.data() + off_base, 4));
    // A base equal to the file size is allowed: it is an image with no memory written yet.
    if (base < header_size || base > file_.size())
        THROW_LOGGED(invalid_format());
    base_ = base;
}

void datfile::grow(std::uint64_t new_size)
{
    const std::uint64_t old_size = file_.size();
    // Reserve the blocks first: a mapping over a sparse tail would crash the program on a
    // full disk instead of failing the write.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw_file_error("Cannot extend data file", path_, errno);
    // posix_fallocate returns its error number rather than setting errno. The ftruncate puts back
    // any size the failed reservation may have changed.
    const int err = ::posix_fallocate(fd, off_t(old_size), off_t(new_size - old_size));
    if (err != 0) {
        if (::ftruncate(fd, off_t(old_size)) != 0) {
            // The size stays as it was when the reservation failed before extending.
        }
        ::close(fd);
        throw_file_error("Cannot extend data file", path_, err);
    }
    ::close(fd);
    try {
        // Remaps at the new size; the old data pointers are no longer valid after this.
        file_.resize(boost::iostreams::stream_offset(new_size));
    } catch (const std::exception&) {
        THROW_LOGGED(read_error());
    }
}

void datfile::read_memory(std::uint32_t address, void* buffer, std::uint32_t size)
{
    check_step();
    if (size == 0)
        return;
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Computed in 64 bits so that base + address cannot wrap around past 4 GiB.
    const std::uint64_t offset = std::uint64_t(base_) + address;
    const std::uint64_t file_size = file_.size();
    std::uint64_t n = 0;
    if (offset < file_size) {
        // For example, with a file size of 1000, an offset of 900 and a size of 200, 100 bytes are
        // copied and the last 100 are zeroed below.
        n = std::min<std::uint64_t>(size, file_size - offset);
        std::memcpy(out, file_.const_data() + offset, std::size_t(n));
    }
    // Memory the file does not hold yet reads as zeros; a read never changes the file.
    std::memset(out + n, 0, std::size_t(size - n));
}

void datfile::write_memory(std::uint32_t address, const void* data, std::uint32_t size)
{
    check_step();
    if (size == 0)
        return;
    const std::uint64_t offset = std::uint64_t(base_) + address;
    const std::uint64_t end = offset + size;
    // end - base_ is address + size. A write ending past 64 MiB of device memory is refused before
    // the file changes.
    if (end - base_ > max_image_size)
        THROW_LOGGED(cmd_res_writing());
    // The file grows to exactly the end of this write, and the bytes skipped in between read back
    // as zeros.
    if (end > file_.size())
        grow(end);
    std::memcpy(file_.data() + offset, data, size);
}

std::vector<std::uint8_t> datfile::read_id()
{
    const header h = read_header(file_);
    const std::uint8_t n = h[off_id_length];
    // Up to 255 bytes from offset 21, which ends before the flash bytes at 284.
    return std::vector<std::uint8_t>(h.begin() + off_id, h.begin() + off_id + n);
}

int datfile::read_flash_size() { return read_header(file_)[off_flash_size]; }
int datfile::read_flash_kind() { return read_header(file_)[off_flash_kind]; }

// Commands with no effect on a file succeed without doing anything. Saving, the clock and clearing
// the archive throw unsupported_operation, and the module status is empty.
void datfile::command_d1(std::uint8_t) {}
void datfile::restart(bool) {}
void datfile::save_mod() { THROW_LOGGED(unsupported_operation()); }
std::vector<std::uint8_t> datfile::read_module_stat() { return {}; }
void datfile::write_time(const boost::posix_time::ptime&) { THROW_LOGGED(unsupported_operation()); }
boost::posix_time::ptime datfile::read_time() { THROW_LOGGED(unsupported_operation()); }
void datfile::pulse() {}
void datfile::clear_trends(const std::uint8_t*, std::uint32_t) {}
void datfile::command_d3() {}
void datfile::clear_arch() { THROW_LOGGED(unsupported_operation()); }
void datfile::clear_stat(const std::uint8_t*, std::uint32_t, std::uint32_t) {}

} // namespace comm
