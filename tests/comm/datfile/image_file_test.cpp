// A device image file read as a whole device: memory the file holds reads as written, a
// read that reaches past the file's end is refused where the plain data file reads zeros.
#include "comm/image_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdint>
#include <string>
#include <vector>

TEST(image_file, refuses_reads_past_the_end_of_the_file)
{
    test::temp_dir dir("zcfg7-image-file");
    const comm::datfile_location location {321, dir.path()};
    const std::vector<std::uint8_t> written = {1, 2, 3, 4, 5, 6, 7, 8};
    boost::filesystem::path path;
    {
        comm::datfile file(nullptr, location, {0x01, 0x03, 0x01, 0x0c, 0x00, 0x11});
        file.write_memory(100, written.data(), static_cast<std::uint32_t>(written.size()));
        path = file.file_path();
    }

    comm::image_file image(nullptr, 321, path);
    std::vector<std::uint8_t> got(8, 0xee);
    image.read_memory(100, got.data(), 8);
    EXPECT_EQ(got, written);
    image.read_memory(0, got.data(), 8);
    EXPECT_EQ(got, std::vector<std::uint8_t>(8, 0));

    struct past_end {
        std::uint32_t address;
        std::uint32_t size;
    };
    for (const past_end& c : {past_end {101, 8}, past_end {108, 1}, past_end {0xFFFFFFF0u, 32}, past_end {4000, 4}}) {
        SCOPED_TRACE(std::to_string(c.address) + "+" + std::to_string(c.size));
        std::vector<std::uint8_t> buffer(c.size, 0xee);
        try {
            image.read_memory(c.address, buffer.data(), c.size);
            ADD_FAILURE() << "no error";
        } catch (const comm::datfile::read_error& e) {
            EXPECT_STREQ(e.what(), "Data read error");
        }
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(c.size, 0xee));
    }

    // The plain data file reads the same range as zeros.
    comm::datfile plain(nullptr, 321, path);
    std::vector<std::uint8_t> tail(4, 0xee);
    plain.read_memory(4000, tail.data(), 4);
    EXPECT_EQ(tail, std::vector<std::uint8_t>(4, 0));

    // A header of another serial number is no file of this device.
    EXPECT_THROW(comm::image_file(nullptr, 322, path), comm::datfile::invalid_format);
}
