/*
 * Compares two keys of equal size byte by byte after folding only ASCII letters; keys of different
 * sizes never match.
 */
#include "common/tagged_enum.h"

#include "common/string_case.h"

bool tagged_enum_key_equals(const std::string& a, const std::string& b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}
