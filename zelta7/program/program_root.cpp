// What the program takes from the configuration root beyond its own subtree.
//
// The debugger data is not part of this build yet: there are no break points to convert.
// (The generated blocks are built with the program image, zelta7/image/.)
#include "zelta7/program/program.h"

std::vector<std::pair<std::uint32_t, std::uint32_t*>> root_break_point_hashes(zelta7&)
{
    return {};
}
