// Case folding of byte strings in the "C" locale: only the ASCII letters change, so UTF-8
// sequences pass through untouched. Keys that are matched ignoring case go through these.
#pragma once

#include <string>

// The "C" locale's tolower/toupper of one byte, independent of whatever locale the program
// has set.
char ascii_lower(char c) noexcept;
char ascii_upper(char c) noexcept;

std::string to_lower(const std::string& text);
std::string to_upper(const std::string& text);
