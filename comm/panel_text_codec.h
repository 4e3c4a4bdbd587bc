// Texts in the operator panels' one-byte character sets.
//
// Every text of a panel's device image travels as a fixed-length byte field. Panels of
// device type 1601 use Windows-1251; the others a set of their own, in which Cyrillic
// letters that look like Latin letters are stored as those Latin letters and the other
// Cyrillic letters take the codes 0x80 to 0xAE. panel_text_mode selects the set.
#pragma once

#include <cstdint>
#include <string>

// 1 selects Windows-1251, 0 the panels' own set. 1 except while a panel that is not of
// type 1601 is written, read or verified; so editors always see the Windows-1251 form.
// GUI thread only.
extern int panel_text_mode;

// The process-wide panel colour order: 1 while a panel that keeps its 5-6-5 colours with the
// 5-bit fields exchanged is being written, read or verified; 0 otherwise. GUI thread only.
extern int panel_color_order;

// Writes exactly n bytes into field: the text cut to n UTF-16 units or padded with blanks,
// one byte per unit; a character the current set lacks becomes a blank. No terminator.
void panel_text_encode(const std::string& text, std::uint8_t* field, std::uint32_t n);

// The text of an n-byte field, as UTF-8, with trailing white space removed.
std::string panel_text_decode(const std::uint8_t* field, std::uint32_t n);

// Holds the panel modes of one panel device operation: the character set and the colour
// order both become 1 for a panel that uses Windows-1251 and 0 otherwise, and go back to
// text mode 1 and colour order 0 when the operation ends, also by an exception.
class panel_mode_guard {
public:
    explicit panel_mode_guard(bool cp1251);
    panel_mode_guard(const panel_mode_guard&) = delete;
    panel_mode_guard& operator=(const panel_mode_guard&) = delete;
    ~panel_mode_guard();
};
