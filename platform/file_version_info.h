// The program's own executable path and file version.
//
// Linux executables carry no version resource, so the program embeds one of its own: a
// small record (a distinctive magic, the fixed version block and a translation word,
// closed by a check sum) stored as constant data in every executable that links this
// code. Reading the version of a file scans the file for that record; a file without one
// has no version, as a Windows file without a version resource: zeros, and the default
// translation word.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

// The full path of the running executable; empty when the system cannot tell it.
boost::filesystem::path module_file_name();

class file_version_info {
public:
    // The fixed version block, field for field the 52-byte record of the Windows version
    // resource.
    struct fixed_file_info {
        std::uint32_t dwSignature;
        std::uint32_t dwStrucVersion;
        std::uint32_t dwFileVersionMS;
        std::uint32_t dwFileVersionLS;
        std::uint32_t dwProductVersionMS;
        std::uint32_t dwProductVersionLS;
        std::uint32_t dwFileFlagsMask;
        std::uint32_t dwFileFlags;
        std::uint32_t dwFileOS;
        std::uint32_t dwFileType;
        std::uint32_t dwFileSubtype;
        std::uint32_t dwFileDateMS;
        std::uint32_t dwFileDateLS;
    };

    // Language 0 with code page 1251: the translation word of a file without a record.
    static constexpr std::uint32_t default_translation = 1251u << 16;

    // Reads the running executable (/proc/self/exe, so a replaced file does not matter).
    file_version_info();
    // Reads the given file. A missing or unreadable file counts as one without a record.
    explicit file_version_info(const boost::filesystem::path& file);

    // The fixed block; all zeros when the file has no record.
    fixed_file_info fixed_info() const { return fixed_; }
    // The first translation entry: language in the low 16 bits, code page in the high.
    std::uint32_t translation() const { return translation_; }
    // "%u.%u.%u.%u": major, minor, build and revision of the file version.
    std::string version_text() const;

    // The bytes of a version record with the given file version, as the build embeds one;
    // written into a file, they give that file this version.
    static std::vector<std::uint8_t> make_record(std::uint16_t major, std::uint16_t minor,
                                                 std::uint16_t build, std::uint16_t revision);

private:
    void read(const char* file_name);

    fixed_file_info fixed_ {};
    std::uint32_t translation_ = default_translation;
};

static_assert(sizeof(file_version_info::fixed_file_info) == 52, "the fixed version block has 52 bytes");
