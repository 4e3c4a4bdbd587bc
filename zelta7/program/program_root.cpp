// What the program takes from the configuration root beyond its own subtree.
//
// Neither the block generators nor the debugger data are part of this build yet: the
// generated subprogram stays empty and there are no break points to convert.
#include "zelta7/program/program.h"

void program::generate_blocks(const zelta7&, subprogram& target)
{
    target.clear_blocks();
}

std::vector<std::pair<std::uint32_t, std::uint32_t*>> root_break_point_hashes(zelta7&)
{
    return {};
}
