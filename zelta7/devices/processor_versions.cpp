/*
 * Fills in a type's letters from its first letter up to 'S' inclusive, so 'B' gives eighteen
 * letters; an unknown type gets an empty list.
 */
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/processor_versions.h"

std::vector<char> processor_versions(std::uint32_t type_code)
{
    std::vector<char> letters;
    char first = 0;
    if (type_code == device_code::processor_785)
        first = 'B';
    else if (type_code == device_code::processor_801)
        first = 'R';
    else
        return letters;
    for (char c = first; c <= 'S'; ++c)
        letters.push_back(c);
    return letters;
}
