// Decoding the pictures a project file holds: what the program writes decodes, and a picture
// that asks for more than the largest panel canvas, or is no picture, is refused before it is
// decoded.
#include "gui/framework/stored_picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

QImage filled(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    return image;
}

std::uint32_t crc32_of(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put_be32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void put_chunk(std::string& out, const std::string& type, const std::string& data)
{
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    out += type;
    out += data;
    put_be32(out, crc32_of(type + data));
}

// A PNG of a few dozen bytes whose header declares w x h pixels of 8-bit RGB.
std::vector<std::uint8_t> png_declaring(std::uint32_t w, std::uint32_t h)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put_be32(header, w);
    put_be32(header, h);
    header += std::string("\x08\x02\x00\x00\x00", 5);
    put_chunk(png, "IHDR", header);
    // One zlib stream of a single empty stored block: far too little for the rows declared.
    put_chunk(png, "IDAT", std::string("\x78\x01\x01\x00\x00\xff\xff\x00\x00\x00\x01", 11));
    put_chunk(png, "IEND", std::string());
    return std::vector<std::uint8_t>(png.begin(), png.end());
}

} // namespace

TEST(stored_picture, pictures_up_to_the_largest_canvas_decode)
{
    EXPECT_EQ(largest_stored_picture(), QSize(1024, 718));
    for (const char* format : { "PNG", "BMP" }) {
        SCOPED_TRACE(format);
        const QImage small = decode_stored_picture(encoded(filled(40, 30), format));
        ASSERT_FALSE(small.isNull());
        EXPECT_EQ(small.size(), QSize(40, 30));
        EXPECT_EQ(small.pixel(5, 5) & 0xFFFFFFu, qRgb(10, 200, 30) & 0xFFFFFFu);
    }
    EXPECT_EQ(decode_stored_picture(encoded(filled(1024, 718), "PNG")).size(), QSize(1024, 718));
}

TEST(stored_picture, larger_or_broken_pictures_are_undecodable)
{
    const std::vector<std::uint8_t> whole = png_declaring(20, 20);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "one column too wide", encoded(filled(1025, 10), "PNG") },
        { "one row too high", encoded(filled(10, 719), "PNG") },
        { "a small file declaring a huge picture", png_declaring(100000, 100000) },
        { "a small file declaring the largest size Qt takes", png_declaring(0x7FFFFFFFu, 1) },
        { "no picture", { 'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c' } },
        { "a picture cut after its header", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 33) },
        { "nothing", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(decode_stored_picture(c.bytes).isNull());
    }
    EXPECT_TRUE(decode_stored_picture(nullptr, 100).isNull());
}
