// Conversions between the model's UTF-8 texts, UTF-16 texts and the narrow ANSI code page,
// and the small text helpers many objects share (hexadecimal text, colour text).
//
// The UTF decoders follow RFC 2279 (sequences of up to six bytes, code points up to
// 0x7FFFFFFF, overlong forms and surrogate values accepted) and throw std::runtime_error on
// input they cannot decode. The whole-string conversions never throw: they stop at the
// first sequence that does not decode and return what they produced before it. Where a
// text becomes a path or another name handed to the system, a cut-short text would name
// the wrong thing, so those callers use the checked conversions, which throw instead.
//
// UTF-16 texts are std::u16string. All functions are reentrant.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace unicode {

// Decodes one code point starting at pos and moves pos past it. pos < end is required.
// Throws std::runtime_error "unicode: ill-defined utf8 (< 192)" for a lead byte 0x80 to
// 0xBF, "unicode: ill-defined utf8 (>= 254)" for 0xFE and 0xFF, and "unicode: utf32
// conversion ran out of input" when the sequence does not end before end; pos is left
// where it was. Continuation bytes are taken without testing their form.
std::uint32_t utf8_decode(const char*& pos, const char* end);

// Decodes one code point starting at pos and moves pos past it. pos < end is required.
// A high surrogate takes the next unit as its low half without testing it. Throws
// std::runtime_error "unicode: utf16 high surrogate found without low surrogate" for a
// high surrogate at the end and "unicode: utf16 low surrogate found without high
// surrogate" for a leading low surrogate; pos is left where it was.
std::uint32_t utf16_decode(const char16_t*& pos, const char16_t* end);

} // namespace unicode

// Appends the UTF-8 form (1 to 6 bytes, RFC 2279) of a code point.
void append_utf8(std::uint32_t code_point, std::string& out);

// UTF-8 to UTF-16. Code points above 0xFFFF become a surrogate pair whose units are cut to
// 16 bits (so points above 0x10FFFF are not rejected). Stops at malformed input.
std::u16string utf8_to_utf16(const std::string& text);

// The same for a byte range; length -1 means up to the terminating zero.
std::u16string utf8_to_wide(const char* text, std::ptrdiff_t length = -1);

// UTF-16 to UTF-8. Stops at an unpaired surrogate.
std::string utf16_to_utf8(const std::u16string& text);

// The checked forms: the same conversions, but malformed input (a stray or missing
// continuation byte, an overlong form, a surrogate value or a point above 0x10FFFF in
// UTF-8; an unpaired surrogate in UTF-16) throws std::runtime_error through the exceptions
// log instead of cutting the text short.
std::u16string utf8_to_utf16_checked(const std::string& text);
std::string utf16_to_utf8_checked(const std::u16string& text);

// A model text as a file system path. The text must be well-formed UTF-8 (checked as
// above); Linux paths are the UTF-8 bytes themselves.
boost::filesystem::path utf8_to_path(const std::string& text);

// Texts in the ANSI code page (Windows-1251, see platform/code_page.h). Length -1 means up
// to the terminating zero, which is not converted. Empty input gives an empty result.
std::u16string acp_to_wide(const char* text, std::ptrdiff_t length = -1);
std::string acp_to_utf8(const char* text, std::ptrdiff_t length = -1);

// To the ANSI code page; a character the code page cannot show becomes "?" (a surrogate
// pair is one character). UTF-8 input is converted as utf8_to_wide does.
std::string wide_to_acp(const char16_t* text, std::ptrdiff_t length = -1);
std::string wide_to_acp(const std::u16string& text);
std::string utf8_to_acp(const char* text, std::ptrdiff_t length = -1);
std::string utf8_to_acp(const std::string& text);

// Error texts of the system and the libraries (strerror, what() of their exceptions) as
// model texts. They are UTF-8 on Linux already, so they pass unchanged; never run them
// through the ANSI code page.
std::string system_text_to_utf8(const char* text);
std::string system_text_to_utf8(const std::string& text);

// printf's "%0*x": lower-case hexadecimal digits padded with zeros to at least width
// (width 0: no padding; 0 gives "0"). Any width works.
std::string hex_string(std::uint32_t value, int width);

// Six hexadecimal digits of a 5-6-5 colour word: the low 5-bit field, the middle 6-bit
// field, the high 5-bit field, each widened to 8 bits (a field at its maximum gives ff).
std::string color565_to_hex(std::uint16_t color);

// A colour word from three 8-bit components: each keeps its top 5, 6 and 5 bits, red in the low
// field and blue in the high one.
std::uint16_t color565_from_rgb(int red, int green, int blue);
// The components of a colour word widened back to 8 bits; a field at its maximum gives 255, so
// white stays white.
int color565_red(std::uint16_t color);
int color565_green(std::uint16_t color);
int color565_blue(std::uint16_t color);

// The colours every colour chooser offers, in the order it lists them.
extern const std::uint16_t color565_standard_palette[20];
