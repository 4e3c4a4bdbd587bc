// The narrow code page that stands in for the system's ANSI code page.
//
// Device and file data (panel texts, data files, crash mail) were written in the ANSI code
// page of the Russian systems the tool is made for, which is Windows-1251. Linux has no
// ANSI code page, so the conversions use an exact Windows-1251 table of their own: every
// byte decodes to one UTF-16 unit (the one unassigned byte, 0x98, to U+0098 as the
// system conversion does), and a unit outside the code page has no byte (no best-fit
// guesses).
//
// Texts that the system and the libraries give (error messages, strerror) are UTF-8 on
// Linux already and must not go through this table: see system_text_to_utf8.
#pragma once

namespace platform {

// The number of the code page these functions implement.
constexpr unsigned ansi_code_page = 1251;

// The UTF-16 unit of a Windows-1251 byte. Total: every byte has one.
char16_t cp1251_to_utf16(unsigned char byte) noexcept;

// The Windows-1251 byte of one UTF-16 unit. Returns false (leaving byte untouched) when the
// code page cannot show the unit; lone surrogate halves never map.
bool utf16_to_cp1251(char16_t unit, unsigned char& byte) noexcept;

} // namespace platform
