/*
 * Converts text between UTF-8, UTF-16, the single-byte code page of platform::cp1251_to_utf16 and
 * paths, and formats hex strings and 16-bit packed colors. The unicode decoders read one
 * character, advance the pointer and throw on errors. The plain conversions catch that and return
 * the text converted up to the error. The _checked forms and utf8_to_path run strict checks first
 * and throw a logged error instead.
 */
#include "common/text_encoding.h"

#include "common/exception.h"
#include "platform/code_page.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace unicode {

std::uint32_t utf8_decode(const char*& pos, const char* end)
{
    const auto lead = static_cast<unsigned char>(*pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // A byte from 0x80 to 0xBF is a continuation byte and cannot start a sequence.
    if (lead < 0xC0)
        throw std::runtime_error("unicode: ill-defined utf8 (< 192)");
    if (lead >= 0xFE)
        throw std::runtime_error("unicode: ill-defined utf8 (>= 254)");

    int length;
    std::uint32_t cp;
    // The lead's high bits give the sequence length, up to the old six-byte forms, and its low
    // bits start the code point; for example E2 82 AC gives 0x20AC.
    if (lead < 0xE0) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead < 0xF0) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead < 0xF8) {
        length = 4;
        cp = lead & 0x07;
    } else if (lead < 0xFC) {
        length = 5;
        cp = lead & 0x03;
    } else {
        length = 6;
        cp = lead & 0x01;
    }
    if (end - pos < length)
        throw std::runtime_error("unicode: utf32 conversion ran out of input");
    // Continuation bytes are only masked here, not checked for their 10 prefix; strict_utf8_decode
    // checks them afterwards.
    for (int i = 1; i < length; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(pos[i]) & 0x3F);
    pos += length;
    return cp;
}

std::uint32_t utf16_decode(const char16_t*& pos, const char16_t* end)
{
    const std::uint32_t unit = *pos;
    if (unit < 0xD800 || unit > 0xDFFF) {
        ++pos;
        return unit;
    }
    if (unit >= 0xDC00)
        throw std::runtime_error("unicode: utf16 low surrogate found without high surrogate");
    // A high half must be followed by a low half; joining it with any other unit would
    // make up a character and swallow the unit that follows.
    if (end - pos < 2 || pos[1] < 0xDC00 || pos[1] > 0xDFFF)
        throw std::runtime_error("unicode: utf16 high surrogate found without low surrogate");
    const std::uint32_t low = pos[1];
    pos += 2;
    // For example D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600.
    return ((unit - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
}

} // namespace unicode

void append_utf8(std::uint32_t cp, std::string& out)
{
    int length;
    unsigned char lead;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    } else if (cp < 0x800) {
        length = 2;
        lead = 0xC0;
    } else if (cp < 0x10000) {
        length = 3;
        lead = 0xE0;
    } else if (cp < 0x200000) {
        length = 4;
        lead = 0xF0;
    } else if (cp < 0x4000000) {
        length = 5;
        lead = 0xF8;
    } else {
        length = 6;
        lead = 0xFC;
    }
    // The lead gets the top bits and each following byte six more; 0x20AC gives E2, then 0x82,
    // then 0xAC.
    int shift = 6 * (length - 1);
    out += static_cast<char>(lead | (cp >> shift));
    while (shift > 0) {
        shift -= 6;
        out += static_cast<char>(0x80 | ((cp >> shift) & 0x3F));
    }
}

namespace {

void append_utf16(std::uint32_t cp, std::u16string& out)
{
    if (cp <= 0xFFFF) {
        out += static_cast<char16_t>(cp);
        return;
    }
    // 0x1F600 less 0x10000 is 0xF600: its top ten bits 0x3D make D83D and its low ten bits 0x200
    // make DE00.
    out += static_cast<char16_t>(((cp - 0x10000) >> 10) + 0xD800);
    out += static_cast<char16_t>((cp & 0x3FF) + 0xDC00);
}

// A null text has length 0; a negative length means the text ends at its first NUL.
std::ptrdiff_t measured(const char* text, std::ptrdiff_t length)
{
    if (text == nullptr)
        return 0;
    return length < 0 ? static_cast<std::ptrdiff_t>(std::strlen(text)) : length;
}

std::ptrdiff_t measured(const char16_t* text, std::ptrdiff_t length)
{
    if (text == nullptr)
        return 0;
    if (length >= 0)
        return length;
    std::ptrdiff_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

// The lenient conversion: a decoding error ends the text.
std::u16string utf8_range_to_utf16(const char* pos, const char* end)
{
    std::u16string out;
    // Each character takes at most as many UTF-16 units as it has UTF-8 bytes, so the byte count
    // is enough room.
    out.reserve(static_cast<std::size_t>(end - pos));
    try {
        while (pos < end)
            append_utf16(unicode::utf8_decode(pos, end), out);
    } catch (const std::exception&) {
    }
    return out;
}

[[noreturn]] void throw_malformed(const char* what)
{
    THROW_LOGGED(std::runtime_error(what));
}

// One well-formed UTF-8 sequence (RFC 3629: at most four bytes, no overlong forms, no
// surrogate values, nothing above 0x10FFFF); throws otherwise.
std::uint32_t strict_utf8_decode(const char*& pos, const char* end)
{
    const char* start = pos;
    std::uint32_t cp;
    try {
        cp = unicode::utf8_decode(pos, end);
    } catch (const std::runtime_error& e) {
        // Errors of the lenient decoder are rethrown through THROW_LOGGED, like the other strict
        // failures below.
        THROW_LOGGED(e);
    }
    const std::ptrdiff_t length = pos - start;
    for (std::ptrdiff_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(start[i]) & 0xC0) != 0x80)
            throw_malformed("unicode: ill-defined utf8 (bad continuation byte)");
    }
    // The table is indexed by sequence length, and length > 4 is tested first so the five-entry
    // table is never read past its end. C0 80, for example, decodes to 0, which is below 0x80, so
    // it is an overlong form.
    static const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length > 4 || cp < least[length])
        throw_malformed("unicode: ill-defined utf8 (overlong form)");
    if (cp > 0x10FFFF)
        throw_malformed("unicode: ill-defined utf8 (beyond U+10FFFF)");
    if (cp >= 0xD800 && cp <= 0xDFFF)
        throw_malformed("unicode: ill-defined utf8 (surrogate value)");
    return cp;
}

void check_utf8(const std::string& text)
{
    const char* pos = text.data();
    const char* end = pos + text.size();
    while (pos < end)
        strict_utf8_decode(pos, end);
}

} // namespace

std::u16string utf8_to_utf16(const std::string& text)
{
    return utf8_range_to_utf16(text.data(), text.data() + text.size());
}

std::u16string utf8_to_wide(const char* text, std::ptrdiff_t length)
{
    const std::ptrdiff_t n = measured(text, length);
    return utf8_range_to_utf16(text, text + n);
}

std::string utf16_to_utf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    const char16_t* pos = text.data();
    const char16_t* end = pos + text.size();
    try {
        while (pos < end)
            append_utf8(unicode::utf16_decode(pos, end), out);
    } catch (const std::exception&) {
    }
    return out;
}

std::u16string utf8_to_utf16_checked(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    const char* pos = text.data();
    const char* end = pos + text.size();
    while (pos < end)
        append_utf16(strict_utf8_decode(pos, end), out);
    return out;
}

std::string utf16_to_utf8_checked(const std::u16string& text)
{
    // Pairs are checked before converting, so the lenient utf16_to_utf8 below cannot stop early on
    // a lone half.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xDC00 && u <= 0xDFFF)
            throw_malformed("unicode: utf16 low surrogate found without high surrogate");
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                throw_malformed("unicode: utf16 high surrogate found without low surrogate");
            ++i;
        }
    }
    return utf16_to_utf8(text);
}

boost::filesystem::path utf8_to_path(const std::string& text)
{
    // A path is built only from well-formed UTF-8; the bytes are then passed to the path
    // unchanged.
    check_utf8(text);
    return boost::filesystem::path(text);
}

std::u16string acp_to_wide(const char* text, std::ptrdiff_t length)
{
    const std::ptrdiff_t n = measured(text, length);
    std::u16string out;
    out.reserve(static_cast<std::size_t>(n));
    // Each byte is converted on its own, independent of its neighbours.
    for (std::ptrdiff_t i = 0; i < n; ++i)
        out += platform::cp1251_to_utf16(static_cast<unsigned char>(text[i]));
    return out;
}

std::string acp_to_utf8(const char* text, std::ptrdiff_t length)
{
    return utf16_to_utf8(acp_to_wide(text, length));
}

std::string wide_to_acp(const char16_t* text, std::ptrdiff_t length)
{
    const std::ptrdiff_t n = measured(text, length);
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const char16_t u = text[i];
        unsigned char byte;
        // Characters the code page lacks become '?'; a surrogate pair becomes one '?' because its
        // low half is skipped along with it.
        if (platform::utf16_to_cp1251(u, byte)) {
            out += static_cast<char>(byte);
            continue;
        }
        out += '?';
        // A character beyond the basic plane is one character, not two.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
    }
    return out;
}

std::string wide_to_acp(const std::u16string& text)
{
    return wide_to_acp(text.data(), static_cast<std::ptrdiff_t>(text.size()));
}

std::string utf8_to_acp(const char* text, std::ptrdiff_t length)
{
    return wide_to_acp(utf8_to_wide(text, length));
}

std::string utf8_to_acp(const std::string& text)
{
    return wide_to_acp(utf8_to_utf16(text));
}

std::string system_text_to_utf8(const char* text)
{
    // The bytes pass through unchanged; a null pointer gives an empty string.
    return text == nullptr ? std::string() : std::string(text);
}

std::string system_text_to_utf8(const std::string& text)
{
    return text;
}

std::string hex_string(std::uint32_t value, int width)
{
    // The first call only measures: with a null buffer snprintf returns the length. Width is a
    // minimum, so hex_string(255, 4) is "00ff" and hex_string(0x12345, 2) is "12345".
    const int n = std::snprintf(nullptr, 0, "%0*x", width, static_cast<unsigned>(value));
    if (n < 0)
        THROW_LOGGED(std::length_error("hex_string: width out of range"));
    std::string out(static_cast<std::size_t>(n), '\0');
    // The size + 1 lets snprintf write its terminating NUL into the string's own terminator slot.
    std::snprintf(&out[0], out.size() + 1, "%0*x", width, static_cast<unsigned>(value));
    return out;
}

std::uint16_t color565_from_rgb(int red, int green, int blue)
{
    // Each channel is taken as its low eight bits and cut to its top bits. Blue goes to bits 11 to
    // 15, green to 5 to 10 and red to 0 to 4, so (255, 0, 0) gives 31.
    const auto field = [](int v, int shift) { return static_cast<unsigned>(v & 0xFF) >> shift; };
    return static_cast<std::uint16_t>(field(blue, 3) << 11 | field(green, 2) << 5 | field(red, 3));
}

int color565_red(std::uint16_t color)
{
    const unsigned v = color & 0x1F;
    // A full field reads back as 255; any other is shifted up with zero low bits, so 0x1E gives
    // 240 and 1 gives 8.
    return v == 0x1F ? 255 : static_cast<int>(v << 3);
}

int color565_green(std::uint16_t color)
{
    const unsigned v = (color >> 5) & 0x3F;
    return v == 0x3F ? 255 : static_cast<int>(v << 2);
}

int color565_blue(std::uint16_t color)
{
    const unsigned v = (color >> 11) & 0x1F;
    return v == 0x1F ? 255 : static_cast<int>(v << 3);
}

const std::uint16_t color565_standard_palette[20] = { 0, 16904, 33808, 44405, 65535, 31, 21, 16, 63519,
    43024, 2016, 1024, 512, 17438, 33296, 63488, 32768, 2047, 65504, 64864 };

std::string color565_to_hex(std::uint16_t color)
{
    // Two lowercase hex digits per channel, red first: 31 gives "ff0000".
    return hex_string(static_cast<std::uint32_t>(color565_red(color)), 2)
        + hex_string(static_cast<std::uint32_t>(color565_green(color)), 2)
        + hex_string(static_cast<std::uint32_t>(color565_blue(color)), 2);
}
