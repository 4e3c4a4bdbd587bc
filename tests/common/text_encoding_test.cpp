/*
 * Pins the behaviour of the text helpers. The lenient UTF-8/UTF-16 converters cut the text at the
 * first malformed sequence, and the checked converters throw instead. Also covered are the
 * single-code-point decoders and encoder in namespace unicode, the Windows-1251 code page
 * conversions, and the hex and 5-6-5 colour formatters. Most tests are tables run through a loop,
 * with the case name or input streamed into the failure message so a failing row is named. A
 * seeded random round trip ties the lenient and checked paths together: both must give the same
 * results on well-formed text.
 */
#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Builds a byte string from integer values, narrowing each to char so bytes above 0x7F can be
// written without escapes; a value above 0xFF would lose its high bits.
std::string bytes(std::initializer_list<unsigned> list)
{
    std::string s;
    for (unsigned b : list)
        s += static_cast<char>(b);
    return s;
}

// Same for UTF-16 code units: each value is narrowed to char16_t, keeping only its low 16 bits,
// which the six-byte case below relies on.
std::u16string units(std::initializer_list<unsigned> list)
{
    std::u16string s;
    for (unsigned u : list)
        s += static_cast<char16_t>(u);
    return s;
}

// One row of the UTF-8 decoding table; name is streamed into the failure message to identify the
// row.
struct utf8_case {
    const char* name;
    std::string input;
    std::u16string expected;
};

// In the six-byte case the formula's high unit is 0x20D7BF, and units() keeps 0xD7BF; the low unit
// is 0x3FF + 0xDC00 = 0xDFFF. The continuation case shows the second byte's form is not checked:
// (0xC3 & 0x1F) << 6 | (0x41 & 0x3F) = 0xC1.
TEST(utf8_to_utf16, converts_and_stops_at_malformed_input)
{
    // The lenient decoder keeps what precedes the first malformed byte and drops the rest,
    // including valid text after it. It takes what the checked path rejects: overlong forms,
    // surrogate values, and five- and six-byte leads. Values above U+FFFF are split into a pair by
    // the usual formula, even past U+10FFFF. For 0x200000: (0x200000 - 0x10000) >> 10 = 0x7C0,
    // plus 0xD800 gives 0xDFC0, and the low ten bits are 0, giving 0xDC00.
    const utf8_case cases[] = {
        {"empty", "", u""},
        {"two-byte", bytes({0x41, 0xC3, 0xA9}), units({0x41, 0xE9})},
        {"stray continuation ends the text", bytes({0x41, 0x80, 0x42}), units({0x41})},
        {"cut sequence", bytes({0x41, 0xE2, 0x82}), units({0x41})},
        {"lead 0xFE ends the text", bytes({0x41, 0xFE, 0x42}), units({0x41})},
        {"lead 0xFF ends the text", bytes({0xFF}), u""},
        {"four-byte gives a pair", bytes({0xF0, 0x9F, 0x98, 0x80}), units({0xD83D, 0xDE00})},
        {"five-byte 0x200000", bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), units({0xDFC0, 0xDC00})},
        {"six-byte 0x7FFFFFFF", bytes({0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}),
         units({((0x7FFFFFFFu - 0x10000) >> 10) + 0xD800, 0xDFFF})},
        {"surrogate value accepted", bytes({0xED, 0xA0, 0x80}), units({0xD800})},
        {"overlong accepted", bytes({0xC0, 0x80, 0x41}), units({0x00, 0x41})},
        {"continuation form untested", bytes({0xC3, 0x41}), units({0xC1})},
        {"cyrillic", "Насос 1", u"Насос 1"},
        {"embedded zero kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    // Each row goes through both entry points, the std::string overload and the
    // pointer-plus-length one, so the embedded zero must survive an explicit length.
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_to_utf16(c.input), c.expected) << c.name;
        EXPECT_EQ(utf8_to_wide(c.input.data(), static_cast<std::ptrdiff_t>(c.input.size())), c.expected)
            << c.name;
    }
}

TEST(utf8_to_wide, minus_one_stops_at_the_terminator)
{
    // The array has a zero in the middle; no length or -1 reads up to it, while a positive length
    // counts bytes. Б takes two UTF-8 bytes, so a length of 2 gives it whole, and 1 leaves a cut
    // sequence that yields nothing. A null pointer with -1 yields an empty text.
    const char text[] = "Бит\0tail";
    EXPECT_EQ(utf8_to_wide(text), u"Бит");
    EXPECT_EQ(utf8_to_wide(text, -1), u"Бит");
    EXPECT_EQ(utf8_to_wide(text, 2), u"Б");
    EXPECT_EQ(utf8_to_wide(text, 1), u""); // cut sequence
    EXPECT_EQ(utf8_to_wide(nullptr, -1), u"");
}

TEST(utf16_to_utf8, converts_and_stops_at_unpaired_surrogates)
{
    // The encoder drops everything from the first surrogate that is not the high half of a
    // high-low pair; a low surrogate never starts a pair.
    const struct {
        const char* name;
        std::u16string input;
        std::string expected;
    } cases[] = {
        {"empty", u"", ""},
        {"pair", units({0xD83D, 0xDE00}), bytes({0xF0, 0x9F, 0x98, 0x80})},
        {"lone low surrogate", units({0xDE00}), ""},
        {"low surrogate after text", units({0x41, 0xDE00, 0x42}), "A"},
        {"high surrogate at the end", units({0x41, 0xD83D}), "A"},
        // A high surrogate before a unit that is no low half ends the text there; the unit
        // after it is not swallowed into a made-up character.
        {"high surrogate before a plain unit", units({0xD800, 0x41}), ""},
        {"high surrogate between plain units", units({0x41, 0xD800, 0x42, 0x43}), "A"},
        {"high surrogate before another high one", units({0x41, 0xD800, 0xD800, 0xDC00}), "A"},
        {"cyrillic and ascii", u"Ёмкость ok", "Ёмкость ok"},
        {"zero unit kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf16_to_utf8(c.input), c.expected) << c.name;
}

TEST(unicode_decode, errors_carry_their_messages_and_keep_the_position)
{
    // Each input must throw std::runtime_error with exactly this text. Continuation bytes
    // 0x80-0xBF in lead position get the "< 192" message, and 0xFE and 0xFF the ">= 254" one. A
    // lead whose sequence needs more bytes than remain runs out of input: 0xC3 needs two but gets
    // one, and 0xFC needs six but gets five.
    const struct {
        std::string input;
        const char* message;
    } utf8_errors[] = {
        {bytes({0x80}), "unicode: ill-defined utf8 (< 192)"},
        {bytes({0xBF, 0x41}), "unicode: ill-defined utf8 (< 192)"},
        {bytes({0xFE}), "unicode: ill-defined utf8 (>= 254)"},
        {bytes({0xFF, 0x80}), "unicode: ill-defined utf8 (>= 254)"},
        {bytes({0xC3}), "unicode: utf32 conversion ran out of input"},
        {bytes({0xFC, 0x80, 0x80, 0x80, 0x80}), "unicode: utf32 conversion ran out of input"},
    };
    for (const auto& c : utf8_errors) {
        // pos is passed by reference and must still point at the start after the throw, so a
        // failed decode does not advance the caller.
        const char* pos = c.input.data();
        try {
            unicode::utf8_decode(pos, c.input.data() + c.input.size());
            // Reached only when nothing is thrown; the expected message names the row.
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(pos, c.input.data());
        }
    }

    // A low surrogate first, or a high one followed by end of input or by a unit that is no low
    // half, each throw with the message for the first unit.
    const struct {
        std::u16string input;
        const char* message;
    } utf16_errors[] = {
        {units({0xDC00}), "unicode: utf16 low surrogate found without high surrogate"},
        {units({0xDFFF, 0xDC00}), "unicode: utf16 low surrogate found without high surrogate"},
        {units({0xD800}), "unicode: utf16 high surrogate found without low surrogate"},
        {units({0xD800, 0x41}), "unicode: utf16 high surrogate found without low surrogate"},
    };
    for (const auto& c : utf16_errors) {
        const char16_t* pos = c.input.data();
        try {
            unicode::utf16_decode(pos, c.input.data() + c.input.size());
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(pos, c.input.data());
        }
    }
}

TEST(append_utf8, lengths_at_every_range_boundary_and_back)
{
    // Each code point is the last or first of a UTF-8 length: 0x7F/0x80 split one and two bytes,
    // 0x7FF/0x800 two and three, 0xFFFF/0x10000 three and four, 0x1FFFFF/0x200000 four and five,
    // 0x3FFFFFF/0x4000000 five and six, up to 0x7FFFFFFF.
    const struct {
        std::uint32_t cp;
        std::string expected;
    } cases[] = {
        {0x00, bytes({0x00})},
        {0x7F, bytes({0x7F})},
        {0x80, bytes({0xC2, 0x80})},
        {0x7FF, bytes({0xDF, 0xBF})},
        {0x800, bytes({0xE0, 0xA0, 0x80})},
        {0xFFFF, bytes({0xEF, 0xBF, 0xBF})},
        {0x10000, bytes({0xF0, 0x90, 0x80, 0x80})},
        {0x1FFFFF, bytes({0xF7, 0xBF, 0xBF, 0xBF})},
        {0x200000, bytes({0xF8, 0x88, 0x80, 0x80, 0x80})},
        {0x3FFFFFF, bytes({0xFB, 0xBF, 0xBF, 0xBF, 0xBF})},
        {0x4000000, bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80})},
        {0x7FFFFFFF, bytes({0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF})},
    };
    for (const auto& c : cases) {
        // out starts non-empty to show append_utf8 appends after existing text rather than
        // replacing it.
        std::string out = "x";
        append_utf8(c.cp, out);
        EXPECT_EQ(out, "x" + c.expected) << std::hex << c.cp;
        // Decoding the expected bytes must give the code point back and leave pos just past the
        // whole sequence.
        const char* pos = c.expected.data();
        EXPECT_EQ(unicode::utf8_decode(pos, c.expected.data() + c.expected.size()), c.cp);
        EXPECT_EQ(pos, c.expected.data() + c.expected.size());
    }
}

TEST(utf_conversions, random_texts_survive_both_round_trips)
{
    // A fixed seed makes every run draw the same texts, so a failure repeats.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::uint32_t> plane(0, 3);
    std::uniform_int_distribution<std::uint32_t> any(0, 0x10FFFF);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int n = length(rng);
        for (int i = 0; i < n; ++i) {
            std::uint32_t cp;
            // Each of four sources is picked with equal chance: ASCII, 0x400-0x45F, the Basic
            // Multilingual Plane, and the whole range up to U+10FFFF. Texts therefore mix one- to
            // four-byte sequences.
            switch (plane(rng)) {
            case 0: cp = any(rng) % 0x80; break;
            case 1: cp = 0x400 + any(rng) % 0x60; break;
            case 2: cp = any(rng) % 0x10000; break;
            default: cp = any(rng); break;
            }
            // Surrogate code points have no UTF-16 form; moving them down by 0x1000 into
            // 0xC800-0xCFFF keeps every draw a value both converters accept.
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp -= 0x1000;
            append_utf8(cp, text);
        }
        // The texts are well formed, so the lenient round trip must give the bytes back and the
        // checked converters must agree with the lenient ones in both directions.
        const std::u16string wide = utf8_to_utf16(text);
        EXPECT_EQ(utf16_to_utf8(wide), text);
        EXPECT_EQ(utf8_to_utf16_checked(text), wide);
        EXPECT_EQ(utf16_to_utf8_checked(wide), text);
    }
}

TEST(checked_conversions, malformed_input_throws_instead_of_cutting)
{
    // The lenient converter accepts or cuts each of these, but the checked one must throw rather
    // than return a shortened text; utf8_to_path is held to the same rule with a directory in
    // front.
    const std::string bad_utf8[] = {
        bytes({0x41, 0x80}),                   // stray continuation
        bytes({0x41, 0xE2, 0x82}),             // cut sequence
        bytes({0xC3, 0x41}),                   // bad continuation byte
        bytes({0xC0, 0x80}),                   // overlong zero
        bytes({0xE0, 0x80, 0xAF}),             // overlong slash
        bytes({0xED, 0xA0, 0x80}),             // surrogate value
        bytes({0xF4, 0x90, 0x80, 0x80}),       // beyond U+10FFFF
        bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), // five bytes
        bytes({0xFE}),
    };
    for (const auto& text : bad_utf8) {
        EXPECT_THROW(utf8_to_utf16_checked(text), std::runtime_error);
        EXPECT_THROW(utf8_to_path("/tmp/" + text), std::runtime_error);
    }
    // A lone low surrogate, a trailing high one, a high one before a plain unit, and a high one
    // followed by another high one.
    const std::u16string bad_utf16[] = {
        units({0xDC00}),
        units({0x41, 0xD83D}),
        units({0xD800, 0x41}),
        units({0xD800, 0xD800, 0xDC00}),
    };
    for (const auto& text : bad_utf16)
        EXPECT_THROW(utf16_to_utf8_checked(text), std::runtime_error);

    // Well-formed Cyrillic passes through utf8_to_path unchanged, and U+10FFFF, the highest value
    // the checked decoder takes, becomes the pair 0xDBFF 0xDFFF.
    EXPECT_EQ(utf8_to_path("/tmp/Насос 1.png").string(), "/tmp/Насос 1.png");
    EXPECT_EQ(utf8_to_utf16_checked("\xF4\x8F\xBF\xBF"), units({0xDBFF, 0xDFFF}));
}

TEST(acp_conversions, windows_1251_both_ways)
{
    // The pointer overloads stop at the first zero byte unless a length is given; a zero length or
    // a null pointer gives an empty result.
    EXPECT_EQ(acp_to_utf8("\xCD\xE0\xF1\xEE\xF1 1"), "Насос 1");
    EXPECT_EQ(acp_to_wide("\xA8\xE6\xB9"), u"Ёж№");
    const char with_zero[] = "ab\0cd";
    EXPECT_EQ(acp_to_utf8(with_zero, -1), "ab");
    EXPECT_EQ(acp_to_utf8(with_zero, 5), std::string("ab\0cd", 5));
    EXPECT_EQ(acp_to_utf8("", -1), "");
    EXPECT_EQ(acp_to_wide("xyz", 0), u"");
    EXPECT_EQ(acp_to_wide(nullptr), u"");

    // The UTF-8 length counts bytes: Ё and ж take two each and € three, so 7 ends right after €. A
    // character with no code page byte becomes one "?", even a four-byte one. Malformed UTF-8 ends
    // the text, and each lone surrogate in wide input becomes "?".
    EXPECT_EQ(utf8_to_acp("Ёж€"), bytes({0xA8, 0xE6, 0x88}));
    EXPECT_EQ(utf8_to_acp("Ёж€ tail", 7), bytes({0xA8, 0xE6, 0x88})); // 7 bytes end after the euro
    EXPECT_EQ(utf8_to_acp(std::string("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(utf8_to_acp("\xC3\xA9t\xC3\xA9"), "?t?");   // é is not in the code page
    EXPECT_EQ(utf8_to_acp("a\xF0\x9F\x98\x80z"), "a?z");  // one character, one "?"
    EXPECT_EQ(utf8_to_acp("ab\x80z"), "ab");              // malformed UTF-8 ends the text
    EXPECT_EQ(wide_to_acp(units({0x41, 0xDC00, 0xD800, 0x42})), "A??B");
    EXPECT_EQ(wide_to_acp(u"Бит"), bytes({0xC1, 0xE8, 0xF2}));
    EXPECT_EQ(wide_to_acp(u"Бит", -1), bytes({0xC1, 0xE8, 0xF2}));
    EXPECT_EQ(wide_to_acp(u""), "");

    // Every nonzero byte must survive both round trips. Zero is left out because the pointer
    // overloads called here read up to the terminator that std::string::data supplies.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(wide_to_acp(acp_to_wide(all.data())), all);
    EXPECT_EQ(utf8_to_acp(acp_to_utf8(all.data())), all);
}

TEST(system_text_to_utf8, passes_system_texts_unchanged)
{
    // Texts come back byte for byte, Cyrillic included; the cast picks the pointer overload so
    // that a null pointer can be passed and yield an empty string.
    EXPECT_EQ(system_text_to_utf8("Нет такого файла или каталога"), "Нет такого файла или каталога");
    EXPECT_EQ(system_text_to_utf8(std::string("No such file")), "No such file");
    EXPECT_EQ(system_text_to_utf8(static_cast<const char*>(nullptr)), "");
}

TEST(hex_string, pads_to_the_width_only)
{
    // Digits are lowercase and left-padded with zeros up to width. A wider value is never cut
    // (0xABC with width 2 stays "abc"), and width 0 gives the fewest digits, "0" for zero.
    const struct {
        std::uint32_t value;
        int width;
        const char* expected;
    } cases[] = {
        {0, 0, "0"},
        {255, 4, "00ff"},
        {171, 0, "ab"},
        {0xABC, 2, "abc"},
        {0x0F, 2, "0f"},
        {0xFFFFFFFFu, 0, "ffffffff"},
        {0xFFFFFFFFu, 11, "000ffffffff"},
        {1, 20, "00000000000000000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex_string(c.value, c.width), c.expected) << c.value << " " << c.width;
    // Width 300 gives 299 zeros before the single digit, so the padding is not capped.
    EXPECT_EQ(hex_string(7, 300), std::string(299, '0') + "7");
}

TEST(color565_to_hex, widens_each_field_and_saturates_the_maximum)
{
    // Red sits in bits 0-4, green in 5-10 and blue in 11-15, printed in that order. Each field
    // widens by a left shift: red 0x1E gives 30 << 3 = 0xF0, and green 62 gives 62 << 2 = 0xF8. An
    // all-ones field instead gives 0xFF. For 0x0021, red 1 gives 0x08 and green 1 gives 0x04.
    const struct {
        std::uint16_t color;
        const char* expected;
    } cases[] = {
        {0xFFFF, "ffffff"},
        {0x0000, "000000"},
        {0x001E, "f00000"},
        {0x001F, "ff0000"},
        {0x07E0, "00ff00"},
        {0x07C0, "00f800"},
        {0xF800, "0000ff"},
        {0x0021, "080400"},
        {0xF7DE, "f0f8f0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(color565_to_hex(c.color), c.expected) << std::hex << c.color;
}

TEST(color565_from_rgb, keeps_the_top_bits_of_each_component_and_reads_back_widened)
{
    // Packing keeps the top five, six and five bits. For 250, red and blue give 250 >> 3 = 31 and
    // green gives 250 >> 2 = 62, so 31 | 62 << 5 | 31 << 11 = 65503, read back as 255, 248, 255.
    // 128, 0, 168 packs to 16 | 21 << 11 = 43024 and reads back exactly; 7, 3, 7 lose all their
    // bits.
    const struct {
        int r, g, b;
        std::uint16_t word;
        int back_r, back_g, back_b;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {255, 255, 255, 65535, 255, 255, 255},
        {255, 0, 0, 31, 255, 0, 0},
        {0, 0, 255, 63488, 0, 0, 255},
        {250, 250, 250, 65503, 255, 248, 255}, // off the grid: truncated, not rounded
        {252, 254, 252, 65535, 255, 255, 255},
        {128, 0, 168, 43024, 128, 0, 168},
        {7, 3, 7, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(color565_from_rgb(c.r, c.g, c.b), c.word) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(color565_red(c.word), c.back_r) << c.word;
        EXPECT_EQ(color565_green(c.word), c.back_g) << c.word;
        EXPECT_EQ(color565_blue(c.word), c.back_b) << c.word;
    }
    EXPECT_EQ(color565_to_hex(color565_from_rgb(250, 250, 250)), "fff8ff");
}

TEST(color565_standard_palette, widens_back_onto_itself)
{
    // Each palette entry, widened to 8-bit components and packed again, must give itself, since
    // packing drops exactly the bits that widening adds.
    for (std::uint16_t c : color565_standard_palette)
        EXPECT_EQ(color565_from_rgb(color565_red(c), color565_green(c), color565_blue(c)), c) << c;
}

} // namespace
