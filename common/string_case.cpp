#include "common/string_case.h"

namespace {

// The "C" locale's tolower/toupper, independent of whatever locale the program has set.
char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char ascii_upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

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
