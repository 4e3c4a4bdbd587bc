// Corners of the panel character sets beyond the everyday texts: which Windows-1251 bytes
// survive, how cutting counts UTF-16 units, what decoding trims and how stray bytes show.
#include "comm/panel_text_codec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using field = std::vector<std::uint8_t>;

struct scoped_mode {
    explicit scoped_mode(int m) { panel_text_mode = m; }
    ~scoped_mode() { panel_text_mode = 1; }
};

field encode(int mode, const std::string& text, std::uint32_t n)
{
    scoped_mode m(mode);
    field out(n + 2, 0xEE);
    panel_text_encode(text, out.data(), n);
    EXPECT_EQ(out[n], 0xEE) << "wrote past the field";
    out.resize(n);
    return out;
}

std::string decode(int mode, const field& f)
{
    scoped_mode m(mode);
    return panel_text_decode(f.data(), static_cast<std::uint32_t>(f.size()));
}

TEST(panel_text_codec_edges, which_characters_each_set_keeps)
{
    const struct {
        const char* name;
        int mode;
        std::string text;
        field bytes;
        std::string decoded;
    } cases[] = {
        {"kept upper-half bytes", 1, "°І і№Ђ", {0xB0, 0xB2, 0x20, 0xB3, 0xB9, 0x80}, "°І і№Ђ"},
        {"dropped upper-half bytes and characters outside the code page", 1, "x‚…²é中\x7F",
         {0x78, 0x20, 0x20, 0x20, 0x20, 0x20, 0x7F}, "x     \x7F"},
        // 0x80 passes unchanged in the panel set, where it is the letter Б.
        {"panel set: control, Ђ, C1 control, é, ideograph", 0, "\t\u0402\u0082é中",
         {0x20, 0x80, 0x20, 0x20, 0x20}, " \u0411"},
        // A character beyond the basic plane is two units: both become blanks, and the
        // field is cut by units, not characters.
        {"surrogate pair in Windows-1251", 1, "a😀b", {0x61, 0x20, 0x20}, "a"},
        {"surrogate pair in the panel set", 0, "a😀b", {0x61, 0x20, 0x20, 0x62}, "a  b"},
        {"empty text pads the whole field", 0, "", {0x20, 0x20}, ""},
    };
    for (const auto& c : cases) {
        const field bytes = encode(c.mode, c.text, static_cast<std::uint32_t>(c.bytes.size()));
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(decode(c.mode, bytes), c.decoded) << c.name;
    }
}

TEST(panel_text_codec_edges, decoding_trims_only_trailing_white_space)
{
    const struct {
        int mode;
        field bytes;
        std::string text;
    } cases[] = {
        {1, {0x20, 0x41, 0x09, 0x0D, 0x0A, 0x0B, 0x0C, 0x20}, " A"},
        {0, {0x20, 0x41, 0x09, 0x0D, 0x0A, 0x0B, 0x0C, 0x20}, " A"},
        // A trailing zero byte is no white space in Windows-1251 and a blank in the panel set.
        {1, {0x41, 0x00}, std::string("A\0", 2)},
        {0, {0x41, 0x00}, "A"},
        // Panel set: bytes outside it show as blanks; 0x7F passes.
        {0, {0x01, 0x7F, 0xAF, 0xB0, 0xC0, 0xFF, 0x41}, " \x7F    A"},
        // Windows-1251: every byte has its character, the unassigned 0x98 included.
        {1, {0x88, 0x98, 0xA0, 0xFF}, "€\u0098\u00A0я"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.mode, c.bytes), c.text);
}

TEST(panel_text_codec_edges, the_alphabet_in_one_field)
{
    std::string alphabet;
    for (char16_t u = 0x0410; u <= 0x044F; ++u) {
        alphabet += static_cast<char>(0xC0 | (u >> 6));
        alphabet += static_cast<char>(0x80 | (u & 0x3F));
    }

    const field cp1251 = encode(1, alphabet, 64);
    for (unsigned i = 0; i < 64; ++i)
        EXPECT_EQ(cp1251[i], 0xC0 + i);
    EXPECT_EQ(decode(1, cp1251), alphabet);

    // The panel set gives each letter that is not a look-alike its own code in 0x80..0xAE,
    // never 0x99 (the letter ё).
    const field own = encode(0, alphabet, 64);
    std::vector<bool> used(256, false);
    for (unsigned i = 0; i < 64; ++i) {
        const std::uint8_t b = own[i];
        if (b < 0x80) {
            EXPECT_TRUE((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) << i;
            continue;
        }
        EXPECT_LE(b, 0xAE) << i;
        EXPECT_NE(b, 0x99) << i;
        EXPECT_FALSE(used[b]) << "code used twice: " << int(b);
        used[b] = true;
    }
}

} // namespace
