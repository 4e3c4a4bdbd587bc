/*
 * Converts UTF-8 texts to and from the fixed-length byte fields of panel images, in Windows-1251
 * or in the panels' own set, whichever the global panel_text_mode selects at the moment of the
 * call. Encoding turns the text into UTF-16 and then writes one byte per unit, each derived from
 * its Windows-1251 byte. Decoding in the panels' own set goes byte by byte back to UTF-16.
 * panel_mode_guard sets both global modes for one device operation and puts back the defaults when
 * the operation ends.
 */
#include "comm/panel_text_codec.h"

#include "common/text_encoding.h"
#include "common/translation.h"
#include "platform/code_page.h"

#include <array>

int panel_text_mode = 1;
int panel_color_order = 0;

namespace {

// The panel byte of each Windows-1251 letter 0xC0 + i.
const std::uint8_t encode_table[64] = {
    0x41, 0x80, 0x42, 0x81, 0x82, 0x45, 0x83, 0x84, 0x85, 0x86, 0x4B, 0x87, 0x4D, 0x48, 0x4F, 0x88,
    0x50, 0x43, 0x54, 0x89, 0x8A, 0x58, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94,
    0x61, 0x95, 0x96, 0x97, 0x98, 0x65, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0xA1, 0x6F, 0xA2,
    0x70, 0x63, 0xA3, 0x79, 0xA4, 0x78, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE,
};

// The Windows-1251 letter of each panel byte 0x80 + j, the inverse of the encode table on the
// panel's own codes (0x99 is the letter yo, which is decoded separately).
const std::array<std::uint8_t, 47>& decode_table()
{
    // Built once, on first use, by inverting the encode table. Only entries at 0x80 or above are
    // the panel's own codes. The others are Latin look-alikes, which decode as themselves.
    static const std::array<std::uint8_t, 47> table = [] {
        std::array<std::uint8_t, 47> t {};
        for (int i = 0; i < 64; ++i)
            if (encode_table[i] >= 0x80)
                t[encode_table[i] - 0x80] = static_cast<std::uint8_t>(0xC0 + i);
        return t;
    }();
    return table;
}

std::uint8_t cp1251_byte_or_blank(char16_t u)
{
    unsigned char b = 0x20;
    // Any character without a Windows-1251 byte becomes a blank.
    if (!platform::utf16_to_cp1251(u, b))
        return 0x20;
    return b;
}

std::uint8_t encode_cp1251(char16_t u)
{
    const std::uint8_t b = cp1251_byte_or_blank(u);
    // Printable ASCII, 0x80 and the letters 0xC0 to 0xFF pass unchanged. Control bytes and the
    // rest of 0x81 to 0xBF become blanks, except the few listed below.
    if (b >= 0xC0 || (b >= 0x21 && b <= 0x80))
        return b;
    switch (b) {
    case 0xA8: // Ё
    case 0xB0: // °
    case 0xB2: // І
    case 0xB3: // і
    case 0xB8: // ё
    case 0xB9: // №
        return b;
    default:
        return 0x20;
    }
}

std::uint8_t encode_panel(char16_t u)
{
    // Characters that have panel codes outside the table, or that are shown as Latin look-alikes,
    // are settled here before the Windows-1251 lookup.
    switch (u) {
    case 0x0020: return 0x20;
    case 0x00B0: return 0xB8; // °
    case 0x00B2: return 0xB1; // ²
    case 0x00B3: return 0xB2; // ³
    case 0x0401: return 0x45; // Ё as a Latin E
    case 0x0451: return 0x99; // ё
    case 0x2116: return 0x4E; // № as a Latin N
    default: break;
    }
    const std::uint8_t b = cp1251_byte_or_blank(u);
    if (b >= 0xC0)
        return encode_table[b - 0xC0];
    if (b >= 0x20 && b <= 0x80)
        return b;
    return 0x20;
}

char16_t decode_panel(std::uint8_t b)
{
    switch (b) {
    case 0x99: return 0x0451;
    case 0xB1: return 0x00B2;
    case 0xB2: return 0x00B3;
    case 0xB8: return 0x00B0;
    default: break;
    }
    // The switch runs first, so 0x99 never reaches the table. Windows-1251 letters 0xC0 to 0xFF
    // lie in the same order as U+0410 to U+044F, so adding 0x0350 gives the Unicode letter: 0xC0
    // becomes U+0410.
    if (b >= 0x80 && b <= 0xAE)
        return static_cast<char16_t>(0x0350 + decode_table()[b - 0x80]);
    if (b >= 0x20 && b <= 0x7F)
        return b;
    return 0x20;
}

// White space as the program's locale classes it.
bool is_space(char16_t c)
{
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0xA0;
}

} // namespace

void panel_text_encode(const std::string& text, std::uint8_t* field, std::uint32_t n)
{
    std::u16string units = utf8_to_utf16(text);
    // Cuts the text or pads it to n units, so the loop always writes exactly n bytes.
    units.resize(n, u' ');
    for (std::uint32_t i = 0; i < n; ++i)
        field[i] = panel_text_mode == 1 ? encode_cp1251(units[i]) : encode_panel(units[i]);
}

std::string panel_text_decode(const std::uint8_t* field, std::uint32_t n)
{
    std::u16string units;
    if (panel_text_mode == 1) {
        if (n > 0)
            units = acp_to_wide(reinterpret_cast<const char*>(field), n);
    } else {
        units.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            units += decode_panel(field[i]);
    }
    // Removes the blank padding that encoding added.
    while (!units.empty() && is_space(units.back()))
        units.pop_back();
    return utf16_to_utf8(units);
}

panel_mode_guard::panel_mode_guard(bool cp1251)
{
    panel_text_mode = cp1251 ? 1 : 0;
    panel_color_order = cp1251 ? 1 : 0;
}

panel_mode_guard::~panel_mode_guard()
{
    // Puts back the defaults, not the values found at construction, so a nested guard leaves the
    // defaults behind it when it ends.
    panel_text_mode = 1;
    panel_color_order = 0;
}
