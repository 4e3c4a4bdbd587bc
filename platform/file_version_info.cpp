#include "platform/file_version_info.h"

#include "platform/little_endian.h"

#include "file_version_data.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Layout of the version record, numbers little-endian:
//   0  magic (16 bytes)
//  16  format (u16, 1) and payload size (u16, 56: the fixed block and the translation word)
//  20  fixed block (13 x u32)
//  72  translation word (u32)
//  76  crc16_modbus of bytes 16 to 75 (u16), two zero bytes
constexpr std::size_t magic_size = 16;
constexpr std::size_t fixed_offset = 20;
constexpr std::size_t translation_offset = 72;
constexpr std::size_t crc_offset = 76;
constexpr std::size_t record_size = 80;
constexpr std::uint16_t record_format = 1;
constexpr std::uint16_t payload_size = crc_offset - fixed_offset;

using record_bytes = std::array<std::uint8_t, record_size>;

// The Modbus CRC-16 with its bytes exchanged, over bytes 16 to 75 of a record, bit by bit:
// the record is built at compile time, and the platform layer uses none of the model's code.
constexpr std::uint16_t record_crc(const std::uint8_t* r)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = magic_size; i < crc_offset; ++i) {
        crc ^= r[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return static_cast<std::uint16_t>((crc << 8) | (crc >> 8));
}

constexpr record_bytes build_record(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                                    std::uint16_t revision)
{
    record_bytes r {0x9E, 'Z', 'C', 'F', 'G', '7', 0x1F, 'F', 'I', 'L', 'E', 'V', 'E', 'R', 0x1A, 0xE5};
    platform::put_little_endian(r.data() + 16, record_format, 2);
    platform::put_little_endian(r.data() + 18, payload_size, 2);
    const std::uint32_t ms = std::uint32_t(major) << 16 | minor;
    const std::uint32_t ls = std::uint32_t(build) << 16 | revision;
    const std::uint32_t fixed[13] = {
        0xFEEF04BD, // signature
        0x00010000, // structure version
        ms, ls,     // file version
        ms, ls,     // product version
        0x3F,       // flags mask
        0,          // flags
        0,          // operating system: unknown
        1,          // file type: application
        0,          // subtype
        0, 0,       // date
    };
    for (std::size_t i = 0; i < 13; ++i)
        platform::put_little_endian(r.data() + fixed_offset + 4 * i, fixed[i], 4);
    // Russian, code page 1251
    platform::put_little_endian(r.data() + translation_offset, 1251u << 16 | 0x0419, 4);
    platform::put_little_endian(r.data() + crc_offset, record_crc(r.data()), 2);
    return r;
}

// Project files record the writer's build, and files of builds before 8835 are upgraded as
// old ones when loaded: a lower number here would make our own files look old.
static_assert(ZCFG7_FILE_VERSION_BUILD >= 8835, "the build number (last version number) must be 8835 or more");

// The program's own record. Nothing reads it through the program's memory except as the
// pattern to scan for; it exists to be found in the executable file.
__attribute__((used)) constexpr record_bytes own_record = build_record(
    ZCFG7_FILE_VERSION_MAJOR, ZCFG7_FILE_VERSION_MINOR, ZCFG7_FILE_VERSION_PATCH, ZCFG7_FILE_VERSION_BUILD);

bool valid_record(const std::uint8_t* p)
{
    if (platform::little_endian(p + 16, 2) != record_format || platform::little_endian(p + 18, 2) != payload_size)
        return false;
    const auto stored = static_cast<std::uint16_t>(platform::little_endian(p + crc_offset, 2));
    return record_crc(p) == stored;
}

// Finds the first valid record in the file; false when there is none or the file cannot be
// read. Reads in blocks, keeping the tail of each block so a record across a block
// boundary is found.
bool find_record(const char* file_name, std::uint8_t* record)
{
    const int fd = ::open(file_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    constexpr std::size_t block = 1 << 20;
    std::vector<std::uint8_t> buf(block + record_size);
    std::size_t kept = 0;
    bool found = false;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data() + kept, block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (n == 0)
            break;
        const std::size_t filled = kept + static_cast<std::size_t>(n);
        const std::uint8_t* const begin = buf.data();
        const std::uint8_t* pos = begin;
        while (filled - static_cast<std::size_t>(pos - begin) >= record_size) {
            const void* hit = ::memmem(pos, filled - static_cast<std::size_t>(pos - begin), own_record.data(), magic_size);
            if (hit == nullptr)
                break;
            pos = static_cast<const std::uint8_t*>(hit);
            if (filled - static_cast<std::size_t>(pos - begin) < record_size)
                break;
            if (valid_record(pos)) {
                std::memcpy(record, pos, record_size);
                found = true;
                break;
            }
            ++pos;
        }
        if (found)
            break;
        kept = std::min<std::size_t>(filled, record_size - 1);
        std::memmove(buf.data(), buf.data() + filled - kept, kept);
    }
    ::close(fd);
    return found;
}

} // namespace

boost::filesystem::path module_file_name()
{
    std::vector<char> buf(260);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buf.size())
            return boost::filesystem::path(std::string(buf.data(), static_cast<std::size_t>(n)));
        buf.resize(buf.size() * 2);
    }
}

file_version_info::file_version_info()
{
    read("/proc/self/exe");
}

file_version_info::file_version_info(const boost::filesystem::path& file)
{
    read(file.c_str());
}

void file_version_info::read(const char* file_name)
{
    std::uint8_t record[record_size];
    if (!find_record(file_name, record))
        return;
    std::uint32_t fields[13];
    for (std::size_t i = 0; i < 13; ++i)
        fields[i] = static_cast<std::uint32_t>(platform::little_endian(record + fixed_offset + 4 * i, 4));
    static_assert(sizeof fields == sizeof fixed_, "one u32 per field");
    std::memcpy(&fixed_, fields, sizeof fixed_);
    translation_ = static_cast<std::uint32_t>(platform::little_endian(record + translation_offset, 4));
}

std::string file_version_info::version_text() const
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", unsigned(fixed_.dwFileVersionMS >> 16),
                  unsigned(fixed_.dwFileVersionMS & 0xFFFF), unsigned(fixed_.dwFileVersionLS >> 16),
                  unsigned(fixed_.dwFileVersionLS & 0xFFFF));
    return buf;
}

std::vector<std::uint8_t> file_version_info::make_record(std::uint16_t major, std::uint16_t minor,
                                                         std::uint16_t build, std::uint16_t revision)
{
    const record_bytes r = build_record(major, minor, build, revision);
    return std::vector<std::uint8_t>(r.begin(), r.end());
}
