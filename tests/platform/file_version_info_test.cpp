/*
 * Tests reading a version record out of a file: the running program's own build version, files
 * with no record or a damaged one, records placed around the reader's 1 MiB block boundaries, and
 * the first valid record winning when there are several. temp_file writes given bytes into a fresh
 * temporary folder, noise makes seeded pseudo-random filler so every run sees the same bytes, and
 * expect_no_version checks the result reported when no record is found. Records are built with
 * file_version_info::make_record, so each test controls exactly where a record lies and which byte
 * is damaged.
 */
#include "platform/file_version_info.h"

#include "file_version_data.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

const std::string own_version = std::to_string(ZCFG7_FILE_VERSION_MAJOR) + "."
    + std::to_string(ZCFG7_FILE_VERSION_MINOR) + "." + std::to_string(ZCFG7_FILE_VERSION_PATCH) + "."
    + std::to_string(ZCFG7_FILE_VERSION_BUILD);

class temp_file {
public:
    // path_ is built from dir_, which works only because dir_ is declared first and so is
    // constructed first.
    explicit temp_file(const std::vector<std::uint8_t>& content) : path_(dir_.path() / "file.exe")
    {
        // The stream is closed when the constructor returns, so all bytes are on disk before any
        // reader opens path().
        std::ofstream out(path_.string(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
    const fs::path& path() const { return path_; }

private:
    test::temp_dir dir_ {"zcfg7-ver"};
    fs::path path_;
};

// A fixed seed gives the same bytes on every run, so a chance match in the filler would fail every
// run rather than some of them.
std::vector<std::uint8_t> noise(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(size);
    for (auto& b : v)
        b = static_cast<std::uint8_t>(rng());
    return v;
}

void expect_no_version(const file_version_info& info)
{
    EXPECT_EQ(info.version_text(), "0.0.0.0");
    EXPECT_EQ(info.translation(), 1251u << 16);
    const auto fixed = info.fixed_info();
    const auto* raw = reinterpret_cast<const unsigned char*>(&fixed);
    // Checks the raw bytes rather than named fields, so padding and any field not named here must
    // be zero too; the ASSERT stops at the first nonzero byte and reports its index.
    for (std::size_t i = 0; i < sizeof fixed; ++i)
        ASSERT_EQ(raw[i], 0) << i;
}

TEST(module_file_name, names_the_running_executable)
{
    const fs::path own = module_file_name();
    ASSERT_FALSE(own.empty());
    EXPECT_TRUE(own.is_absolute());
    // fs::equivalent compares the files themselves, so a path reached through links still matches
    // the link target.
    EXPECT_TRUE(fs::equivalent(own, "/proc/self/exe"));
}

TEST(file_version_info, the_running_program_carries_the_build_version)
{
    const file_version_info own;
    EXPECT_EQ(own.version_text(), own_version);
    const auto fixed = own.fixed_info();
    // The signature must equal this exact value for a record read from the running program.
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // The major number sits in the high 16 bits and the minor in the low 16, so 2 and 3 give
    // 0x00020003.
    EXPECT_EQ(fixed.dwFileVersionMS,
              std::uint32_t(ZCFG7_FILE_VERSION_MAJOR) << 16 | ZCFG7_FILE_VERSION_MINOR);
    EXPECT_EQ(fixed.dwFileVersionLS,
              std::uint32_t(ZCFG7_FILE_VERSION_PATCH) << 16 | ZCFG7_FILE_VERSION_BUILD);
    EXPECT_EQ(own.translation(), 1251u << 16 | 0x0419);
    // Naming the executable explicitly must give the same text as the default constructor.
    EXPECT_EQ(file_version_info(module_file_name()).version_text(), own_version);
}

TEST(file_version_info, files_without_a_record_have_no_version)
{
    expect_no_version(file_version_info(fs::path("/nonexistent/zcfg7/file.exe")));
    expect_no_version(file_version_info(temp_file({}).path()));
    // 3 MiB of filler spans several read blocks with no record in it.
    expect_no_version(file_version_info(temp_file(noise(3 << 20, 1)).path()));
    // A folder path must give the empty result rather than an error.
    expect_no_version(file_version_info(fs::temp_directory_path())); // a folder

    // A record whose check sum does not match is not one.
    auto record = file_version_info::make_record(2, 3, 4, 5);
    // Flipping one bit changes the contents without changing the length, so only the check sum
    // test can reject it.
    record[30] ^= 1;
    expect_no_version(file_version_info(temp_file(record).path()));
    // Nor is a record cut short by the end of the file.
    record = file_version_info::make_record(2, 3, 4, 5);
    record.pop_back();
    expect_no_version(file_version_info(temp_file(record).path()));
}

TEST(file_version_info, finds_a_record_anywhere_in_a_file)
{
    const auto record = file_version_info::make_record(7, 65535, 0, 8835);
    // Offsets around the reader's 1 MiB blocks, so the record straddles a boundary.
    const std::size_t offsets[] = {0, 1, (1u << 20) - 79, (1u << 20) - 40, (1u << 20) - 1, 1u << 20,
                                   (2u << 20) + 17};
    // Each offset is followed by the record and then 100 filler bytes, so the record never ends at
    // the end of the file.
    for (std::size_t offset : offsets) {
        auto content = noise(offset, 2);
        content.insert(content.end(), record.begin(), record.end());
        const auto tail = noise(100, 3);
        content.insert(content.end(), tail.begin(), tail.end());
        const file_version_info info(temp_file(content).path());
        EXPECT_EQ(info.version_text(), "7.65535.0.8835") << offset;
        // A product build of 8835 shows that the low half of the product version is read from the
        // same record.
        EXPECT_EQ(info.fixed_info().dwProductVersionLS, 8835u) << offset;
    }
}

TEST(file_version_info, the_first_valid_record_wins)
{
    auto broken = file_version_info::make_record(9, 9, 9, 9);
    broken[77] ^= 0xFF;
    std::vector<std::uint8_t> content = broken;
    for (const auto& r : {file_version_info::make_record(1, 2, 3, 4), file_version_info::make_record(5, 6, 7, 8)})
        content.insert(content.end(), r.begin(), r.end());
    EXPECT_EQ(file_version_info(temp_file(content).path()).version_text(), "1.2.3.4");
}

} // namespace
