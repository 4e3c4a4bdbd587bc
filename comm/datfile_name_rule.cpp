/*
 * Matches the tail of a path against the device image file rule and reads the serial number out of
 * it. match_datfile_name works from the end backwards: first the ".dat" suffix, then a run of
 * digits, then "eepr" in front of them. Letters are compared without case through holds_at and
 * lower_ascii.
 */
#include "comm/datfile_name_rule.h"

#include <cstddef>

namespace comm {

namespace {

char lower_ascii(char c)
{
    // Only A to Z are folded, so a non-ASCII byte of a UTF-8 path never equals a letter of the
    // word.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// text holds word at position at, ASCII letters in any case.
bool holds_at(const std::string& text, std::size_t at, const char* word)
{
    // The word must be given in lower case; running off the end of text counts as a mismatch.
    for (std::size_t i = 0; word[i] != '\0'; ++i)
        if (at + i >= text.size() || lower_ascii(text[at + i]) != word[i])
            return false;
    return true;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<datfile_name_match> match_datfile_name(const std::string& path)
{
    static const char prefix[] = "eepr";
    static const char suffix[] = ".dat";
    const std::size_t prefix_size = sizeof prefix - 1;
    const std::size_t suffix_size = sizeof suffix - 1;
    // The shortest name is "eepr", four digits and ".dat", which is twelve characters.
    if (path.size() < prefix_size + 4 + suffix_size)
        return std::nullopt;
    const std::size_t digits_end = path.size() - suffix_size;
    if (!holds_at(path, digits_end, suffix))
        return std::nullopt;

    std::size_t digits_begin = digits_end;
    // Counting stops at six digits, so a longer run is seen as too long: "eepr123456.dat" counts 6
    // and is refused.
    while (digits_begin > 0 && digits_end - digits_begin < 6 && is_digit(path[digits_begin - 1]))
        --digits_begin;
    const std::size_t count = digits_end - digits_begin;
    if (count < 4 || count > 5 || digits_begin < prefix_size)
        return std::nullopt;
    // For "dir/EEPR0007.dat" the digits begin at 8, so head_size is 4 and head is "dir/".
    const std::size_t head_size = digits_begin - prefix_size;
    if (!holds_at(path, head_size, prefix))
        return std::nullopt;

    // Five digits at most: the number always fits.
    std::uint32_t serial = 0;
    // "0007" gives 7; the largest serial five digits allow is 99999.
    for (std::size_t i = digits_begin; i < digits_end; ++i)
        serial = serial * 10u + static_cast<std::uint32_t>(path[i] - '0');
    return datfile_name_match {path.substr(0, head_size), serial};
}

} // namespace comm
