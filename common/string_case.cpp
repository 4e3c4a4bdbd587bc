#include "common/string_case.h"

// Maps only the bytes A to Z and a to z by a fixed offset; every other byte, UTF-8 lead and
// continuation bytes included, is copied unchanged.
char ascii_lower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char ascii_upper(char c) noexcept
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string to_lower(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

std::string to_upper(const std::string& text)
{
    std::string out(text);
    for (char& c : out)
        c = ascii_upper(c);
    return out;
}
