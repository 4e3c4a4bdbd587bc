/*
 * Tests of comm::datfile, the device image file: how a new file's header is laid out and named,
 * which serial numbers and identifications are refused, how an existing file is found and its
 * header checked, how image memory maps onto the bytes after the header base, and which device
 * commands a file refuses or ignores. Each test works in its own test::temp_dir. It builds or
 * damages files with put_file, header_for_7 and set_u32, and then inspects the raw bytes with
 * file_bytes and u32_at. The header's 32-bit fields are little-endian.
 */
#include "comm/datfile.h"
#include "support/quiet_hook.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/filesystem.hpp>

#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = boost::filesystem;
using comm::datfile;
using comm::datfile_location;
using bytes = std::vector<std::uint8_t>;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector, since the
// stream yields no characters.
bytes file_bytes(const fs::path& p)
{
    std::ifstream in(p.string(), std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const fs::path& p, const bytes& b)
{
    std::ofstream out(p.string(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Little-endian: the lowest byte comes first, so bytes 00 02 00 00 give 512. The top byte is
// widened to 32 bits before the shift by 24, so a high bit cannot land in the sign of an int.
std::uint32_t u32_at(const bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// Stores v least significant byte first, the inverse of u32_at.
void set_u32(bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// A valid format-1 header for serial number 7 with base 512, and nothing after it.
bytes header_for_7()
{
    // The layout as the tests use it: magic at 0, format at 4, base at 8, four serial digits at
    // 12, identification length at 20 and its bytes from 21. The identification here is the two
    // bytes AB CD, and the file ends exactly at the base.
    bytes h(512, 0);
    std::memcpy(&h[0], "eepr", 4);
    set_u32(h, 4, 1);
    set_u32(h, 8, 512);
    std::memcpy(&h[12], "0007", 4);
    h[20] = 2;
    h[21] = 0xAB;
    h[22] = 0xCD;
    return h;
}

// Every step() call is counted, and its result is stop; the interrupt test shows that a true
// result makes the datfile operation throw protocol::terminated.
struct counting_hook : test::quiet_hook {
    bool stop = false;
    int steps = 0;
    bool step() override
    {
        ++steps;
        return stop;
    }
};

// Fails the test when f returns normally; otherwise it compares the code and the exact message. An
// exception of another type is not caught here and reaches gtest.
template <class E>
void expect_error(std::function<void()> f, std::uint32_t code, const char* text)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const E& e) {
        EXPECT_EQ(e.code(), code);
        EXPECT_STREQ(e.what(), text);
    }
}

} // namespace

TEST(datfile_names, both_cases_and_companion)
{
    // Serials below 10000 are padded to four digits (7 gives 0007); five-digit serials are written
    // whole.
    const datfile_location small {7, "/media/usb"};
    EXPECT_EQ(comm::datfile_name(small, false), fs::path("/media/usb/eepr0007.dat"));
    EXPECT_EQ(comm::datfile_name(small, true), fs::path("/media/usb/EEPR0007.DAT"));
    EXPECT_EQ(comm::make_upl_file(small), fs::path("/media/usb/eepr0007.upl"));
    const datfile_location large {12345, "x"};
    EXPECT_EQ(comm::datfile_name(large, false), fs::path("x/eepr12345.dat"));
    EXPECT_EQ(comm::datfile_name(large, true), fs::path("x/EEPR12345.DAT"));
}

TEST(datfile_create, header_of_a_four_digit_number)
{
    test::temp_dir dir("zcfg7-datfile");
    const bytes id {1, 2, 3, 4, 5};
    {
        // Creating with an identification and the flash values 2 and 3. The inner block destroys f
        // before the raw bytes are read back.
        datfile f(nullptr, datfile_location {7, dir.path()}, id, 2, 3);
        EXPECT_EQ(f.base(), 512u);
        EXPECT_EQ(f.read_id(), id);
        EXPECT_EQ(f.read_flash_size(), 2);
        EXPECT_EQ(f.read_flash_kind(), 3);
    }
    // A newly created file gets the upper-case name.
    const bytes h = file_bytes(dir.path() / "EEPR0007.DAT");
    ASSERT_EQ(h.size(), 512u);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "eepr");
    EXPECT_EQ(u32_at(h, 4), 1u);
    EXPECT_EQ(u32_at(h, 8), 512u);
    EXPECT_EQ(std::string(h.begin() + 12, h.begin() + 16), "0007");
    // The identification length goes in byte 20 and its bytes follow from 21. Flash size and kind
    // sit at 284 and 285, and the rest of the header up to the base is zero.
    EXPECT_EQ(h[20], 5);
    EXPECT_EQ(bytes(h.begin() + 21, h.begin() + 26), id);
    EXPECT_EQ(h[284], 2);
    EXPECT_EQ(h[285], 3);
    for (std::size_t i = 286; i < 512; ++i)
        ASSERT_EQ(h[i], 0) << i;
    // Only the upper-case file is made, and no temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(datfile_create, five_digit_number_uses_format_4)
{
    test::temp_dir dir("zcfg7-datfile");
    { datfile f(nullptr, datfile_location {12345, dir.path()}, bytes {9}); }
    const bytes h = file_bytes(dir.path() / "EEPR12345.DAT");
    ASSERT_EQ(h.size(), 512u);
    EXPECT_EQ(u32_at(h, 4), 4u);
    EXPECT_EQ(std::string(h.begin() + 286, h.begin() + 291), "12345");
    EXPECT_EQ(bytes(h.begin() + 12, h.begin() + 16), bytes(4, 0));
    // And it opens again by its number, under the lower-case name the opener tries first.
    datfile again(nullptr, datfile_location {12345, dir.path()});
    EXPECT_EQ(again.read_id(), bytes {9});
}

TEST(datfile_create, flash_bytes_need_both_values)
{
    // The flash bytes are written only when both values are given; a -1 in either leaves both at
    // zero.
    const int cases[][2] = {{-1, 3}, {3, -1}, {-1, -1}};
    for (const auto& c : cases) {
        test::temp_dir dir("zcfg7-datfile");
        datfile f(nullptr, datfile_location {1, dir.path()}, bytes {}, c[0], c[1]);
        EXPECT_EQ(f.read_flash_size(), 0);
        EXPECT_EQ(f.read_flash_kind(), 0);
        EXPECT_TRUE(f.read_id().empty());
    }
}

TEST(datfile_create, refuses_bad_input_and_keeps_the_old_file)
{
    test::temp_dir dir("zcfg7-datfile");
    const bytes old_content = {'o', 'l', 'd'};
    // Existing files under the refused names must come out of the failed constructions byte for
    // byte unchanged.
    put_file(dir.path() / "EEPR100000.DAT", old_content);
    put_file(dir.path() / "EEPR0003.DAT", old_content);

    expect_error<datfile::invalid_format>(
        [&] { datfile f(nullptr, datfile_location {100000, dir.path()}, bytes {1}); }, 5,
        "Serial number 100000 is above the data file limit of 99999");
    expect_error<datfile::invalid_format>(
        [&] { datfile f(nullptr, datfile_location {4294967295u, dir.path()}, bytes {1}); }, 5,
        "Serial number 4294967295 is above the data file limit of 99999");
    // An identification of 256 bytes does not fit the header, so creation refuses it with code 5.
    expect_error<datfile::invalid_format>(
        [&] { datfile f(nullptr, datfile_location {3, dir.path()}, bytes(256, 1)); }, 5,
        "Invalid data format");
    EXPECT_EQ(file_bytes(dir.path() / "EEPR100000.DAT"), old_content);
    EXPECT_EQ(file_bytes(dir.path() / "EEPR0003.DAT"), old_content);

    // The largest identification the header holds, and the largest serial number.
    datfile f(nullptr, datfile_location {3, dir.path()}, bytes(255, 0x5A));
    EXPECT_EQ(f.read_id(), bytes(255, 0x5A));
    datfile g(nullptr, datfile_location {99999, dir.path()}, bytes {1});
    EXPECT_EQ(u32_at(file_bytes(dir.path() / "EEPR99999.DAT"), 4), 4u);
}

TEST(datfile_create, replaces_the_file_and_its_lower_case_twin)
{
    test::temp_dir dir("zcfg7-datfile");
    // Two stale 600-byte copies under both name cases. Creating removes the lower-case one and
    // rewrites the upper-case one at the header size alone.
    bytes stale = header_for_7();
    stale.resize(600, 0xEE);
    put_file(dir.path() / "EEPR0007.DAT", stale);
    put_file(dir.path() / "eepr0007.dat", stale);
    { datfile f(nullptr, datfile_location {7, dir.path()}, bytes {7, 7}); }
    EXPECT_FALSE(fs::exists(dir.path() / "eepr0007.dat"));
    EXPECT_EQ(fs::file_size(dir.path() / "EEPR0007.DAT"), 512u);
    datfile again(nullptr, datfile_location {7, dir.path()});
    EXPECT_EQ(again.read_id(), (bytes {7, 7}));
}

TEST(datfile_create, unwritable_folder_fails_cleanly)
{
    test::temp_dir dir("zcfg7-datfile");
    // Creating in a missing folder throws boost's filesystem_error out of the constructor.
    EXPECT_THROW(datfile(nullptr, datfile_location {7, dir.path() / "missing"}, bytes {1}),
                 fs::filesystem_error);
}

TEST(datfile_open, finds_either_name_form)
{
    // Opening by location finds either name case, and file_path reports the one that was found.
    for (const char* name : {"eepr0007.dat", "EEPR0007.DAT"}) {
        test::temp_dir dir("zcfg7-datfile");
        put_file(dir.path() / name, header_for_7());
        datfile f(nullptr, datfile_location {7, dir.path()});
        EXPECT_EQ(f.file_path(), dir.path() / name);
        EXPECT_EQ(f.read_id(), (bytes {0xAB, 0xCD}));
    }
}

TEST(datfile_open, by_path_checks_the_given_number)
{
    test::temp_dir dir("zcfg7-datfile");
    // When opening by path, the file name is not checked; only the serial given separately must
    // match the header.
    const fs::path p = dir.path() / "any name.bin";
    put_file(p, header_for_7());
    datfile f(nullptr, 7, p);
    EXPECT_EQ(f.read_id(), (bytes {0xAB, 0xCD}));
    expect_error<datfile::invalid_format>([&] { datfile g(nullptr, 8, p); }, 5,
                                          "Invalid data format");
}

TEST(datfile_open, missing_or_short_file_is_a_read_error)
{
    test::temp_dir dir("zcfg7-datfile");
    // A missing file, one byte short of the header, an empty file and a folder under the name all
    // give read_error, code 2.
    expect_error<datfile::read_error>([&] { datfile f(nullptr, datfile_location {7, dir.path()}); },
                                      2, "Data read error");
    bytes h = header_for_7();
    h.resize(511);
    put_file(dir.path() / "eepr0007.dat", h);
    expect_error<datfile::read_error>([&] { datfile f(nullptr, datfile_location {7, dir.path()}); },
                                      2, "Data read error");
    put_file(dir.path() / "eepr0007.dat", {});
    expect_error<datfile::read_error>([&] { datfile f(nullptr, datfile_location {7, dir.path()}); },
                                      2, "Data read error");
    fs::remove(dir.path() / "eepr0007.dat");
    fs::create_directory(dir.path() / "eepr0007.dat");
    expect_error<datfile::read_error>([&] { datfile f(nullptr, datfile_location {7, dir.path()}); },
                                      2, "Data read error");
}

TEST(datfile_open, header_checks)
{
    struct broken {
        const char* what;
        std::uint32_t serial;
        std::function<void(bytes&)> change;
        bool valid;
    };
    // The magic is case-sensitive. Formats 1 to 3 carry the serial at 12 and format 4 at 286,
    // while 0 and 5 are refused. The serial text must match exactly, with no extra digit. The base
    // must lie at or beyond the header's 512 bytes and no further than the end of the file.
    const broken cases[] = {
        {"valid as made", 7, [](bytes&) {}, true},
        {"upper-case magic", 7, [](bytes& h) { std::memcpy(&h[0], "EEPR", 4); }, false},
        {"format 0", 7, [](bytes& h) { set_u32(h, 4, 0); }, false},
        {"format 2", 7, [](bytes& h) { set_u32(h, 4, 2); }, true},
        {"format 3", 7, [](bytes& h) { set_u32(h, 4, 3); }, true},
        {"format 5", 7, [](bytes& h) { set_u32(h, 4, 5); }, false},
        {"other number", 8, [](bytes&) {}, false},
        {"format 4 with the number at 12", 7, [](bytes& h) { set_u32(h, 4, 4); }, false},
        {"format 4 with the number at 286", 7,
         [](bytes& h) {
             set_u32(h, 4, 4);
             std::memcpy(&h[286], "0007", 4);
         },
         true},
        {"format 4 with a longer number at 286", 7,
         [](bytes& h) {
             set_u32(h, 4, 4);
             std::memcpy(&h[286], "00071", 5);
         },
         false},
        {"five digits do not fit format 1", 12345,
         [](bytes& h) { std::memcpy(&h[12], "1234", 4); }, false},
        {"format 4 five digits", 12345,
         [](bytes& h) {
             set_u32(h, 4, 4);
             std::memcpy(&h[286], "12345", 5);
         },
         true},
        {"base inside the header", 7, [](bytes& h) { set_u32(h, 8, 511); }, false},
        {"base zero", 7, [](bytes& h) { set_u32(h, 8, 0); }, false},
        {"base past the end of the file", 7, [](bytes& h) { set_u32(h, 8, 513); }, false},
        {"base far away", 7, [](bytes& h) { set_u32(h, 8, 0xFFFFFFF0u); }, false},
    };
    for (const broken& c : cases) {
        SCOPED_TRACE(c.what);
        test::temp_dir dir("zcfg7-datfile");
        bytes h = header_for_7();
        c.change(h);
        const fs::path p = dir.path() / "f.dat";
        put_file(p, h);
        if (c.valid) {
            EXPECT_NO_THROW(datfile(nullptr, c.serial, p));
        } else {
            expect_error<datfile::invalid_format>([&] { datfile f(nullptr, c.serial, p); }, 5,
                                                  "Invalid data format");
        }
        // Checking a header, valid or not, never changes the file.
        EXPECT_EQ(file_bytes(p), h);
    }
}

TEST(datfile_memory, write_read_back_and_persist)
{
    test::temp_dir dir("zcfg7-datfile");
    const datfile_location loc {42, dir.path()};
    bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i * 7 + 1);
    {
        datfile f(nullptr, loc, bytes {1});
        // Writing 1000 bytes at image address 100 grows the file to base plus 1100, 1612 bytes;
        // the gap before address 100 is filled with zeros.
        f.write_memory(100, data.data(), std::uint32_t(data.size()));
        EXPECT_EQ(fs::file_size(f.file_path()), 512u + 1100u);
        bytes back(data.size());
        f.read_memory(100, back.data(), std::uint32_t(back.size()));
        EXPECT_EQ(back, data);
        // Writing inside the file does not change its size.
        f.write_memory(0, data.data(), 10);
        EXPECT_EQ(fs::file_size(f.file_path()), 512u + 1100u);
    }
    const bytes content = file_bytes(dir.path() / "EEPR0042.DAT");
    ASSERT_EQ(content.size(), 1612u);
    EXPECT_EQ(bytes(content.begin() + 612, content.end()), data);
    EXPECT_EQ(bytes(content.begin() + 512, content.begin() + 522), bytes(data.begin(), data.begin() + 10));
    EXPECT_EQ(bytes(content.begin() + 522, content.begin() + 612), bytes(90, 0));

    datfile again(nullptr, loc);
    bytes back(data.size());
    again.read_memory(100, back.data(), std::uint32_t(back.size()));
    EXPECT_EQ(back, data);
}

TEST(datfile_memory, reads_past_the_end_give_zeros_and_leave_the_file_alone)
{
    test::temp_dir dir("zcfg7-datfile");
    datfile f(nullptr, datfile_location {7, dir.path()}, bytes {1});
    const std::uint8_t four[] = {1, 2, 3, 4};
    f.write_memory(0, four, 4);
    const bytes before = file_bytes(f.file_path());

    // The 0xEE fill shows that read_memory writes every byte asked for: zeros past the stored
    // data. An address close to 2^32 also gives zeros and does not wrap to the start.
    bytes back(10, 0xEE);
    f.read_memory(0, back.data(), 10);
    EXPECT_EQ(back, (bytes {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
    back.assign(10, 0xEE);
    f.read_memory(0xFFFFFFF0u, back.data(), 10);
    EXPECT_EQ(back, bytes(10, 0));
    EXPECT_EQ(file_bytes(f.file_path()), before);
}

TEST(datfile_memory, honours_the_header_base)
{
    test::temp_dir dir("zcfg7-datfile");
    // With base 1024, image address 0 is file offset 1024, and a write at address 10 ends at
    // offset 1034, making the file 1035 bytes.
    bytes h = header_for_7();
    set_u32(h, 8, 1024);
    h.resize(1030, 0);
    h[1024] = 0x11;
    h[1025] = 0x22;
    const fs::path p = dir.path() / "eepr0007.dat";
    put_file(p, h);
    datfile f(nullptr, datfile_location {7, dir.path()});
    EXPECT_EQ(f.base(), 1024u);
    std::uint8_t two[2] = {};
    f.read_memory(0, two, 2);
    EXPECT_EQ(two[0], 0x11);
    EXPECT_EQ(two[1], 0x22);
    const std::uint8_t w[] = {0x99};
    f.write_memory(10, w, 1);
    EXPECT_EQ(fs::file_size(p), 1035u);
    EXPECT_EQ(file_bytes(p)[1034], 0x99);
}

TEST(datfile_memory, wild_addresses_are_refused_without_growing_the_file)
{
    test::temp_dir dir("zcfg7-datfile");
    datfile f(nullptr, datfile_location {7, dir.path()}, bytes {1});
    const std::uint8_t b[4] = {1, 2, 3, 4};
    // 0xFFFFFFFE plus 4 passes 2^32, and max_image_size minus 3 plus 4 ends one byte beyond the
    // limit. Both are refused with code 42 before the file grows.
    expect_error<protocol::cmd_res_writing>([&] { f.write_memory(0xFFFFFFFEu, b, 4); }, 42,
                                            "Writing forbided");
    expect_error<protocol::cmd_res_writing>(
        [&] { f.write_memory(std::uint32_t(datfile::max_image_size) - 3, b, 4); }, 42,
        "Writing forbided");
    EXPECT_EQ(fs::file_size(f.file_path()), 512u);
    // The last bytes of the allowed range are writable.
    f.write_memory(std::uint32_t(datfile::max_image_size) - 4, b, 4);
    EXPECT_EQ(fs::file_size(f.file_path()), 512u + datfile::max_image_size);
}

TEST(datfile_memory, an_interrupt_stops_before_the_copy)
{
    test::temp_dir dir("zcfg7-datfile");
    datfile f(nullptr, datfile_location {7, dir.path()}, bytes {1});
    counting_hook hook;
    f.hook = &hook;
    const std::uint8_t b[4] = {1, 2, 3, 4};
    f.write_memory(0, b, 4);
    // One 4-byte write takes one hook step.
    EXPECT_EQ(hook.steps, 1);
    hook.stop = true;
    const std::uint8_t c[4] = {9, 9, 9, 9};
    // With stop set, both a write and a read throw before copying anything, so the earlier bytes
    // are still there once stop is cleared.
    EXPECT_THROW(f.write_memory(0, c, 4), protocol::terminated);
    std::uint8_t back[4] = {};
    EXPECT_THROW(f.read_memory(0, back, 4), protocol::terminated);
    hook.stop = false;
    f.read_memory(0, back, 4);
    EXPECT_EQ(bytes(back, back + 4), bytes(b, b + 4));
}

TEST(datfile_services, refused_and_ignored_commands)
{
    test::temp_dir dir("zcfg7-datfile");
    datfile f(nullptr, datfile_location {7, dir.path()}, bytes {1});
    const std::function<void()> refused[] = {
        [&] { f.save_mod(); },
        [&] { f.write_time(boost::posix_time::second_clock::local_time()); },
        [&] { f.read_time(); },
        [&] { f.clear_arch(); },
    };
    // These four commands throw unsupported_operation, code 63.
    for (const auto& call : refused)
        expect_error<datfile::unsupported_operation>(call, 63, "Unsupported operation");

    const std::uint8_t data[2] = {1, 2};
    const bytes before = file_bytes(f.file_path());
    // These commands are accepted but leave the file byte for byte unchanged, and the module
    // statistics read back empty.
    f.command_d1(1);
    f.restart(true);
    f.restart(false);
    f.pulse();
    f.clear_trends(data, 2);
    f.command_d3();
    f.clear_stat(data, 2, 1000);
    EXPECT_TRUE(f.read_module_stat().empty());
    EXPECT_EQ(file_bytes(f.file_path()), before);
}
