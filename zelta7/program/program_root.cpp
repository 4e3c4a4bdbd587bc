// What the program takes from the configuration root beyond its own subtree.
// (The generated blocks are built with the program image, zelta7/image/.)
#include "zelta7/program/program.h"

#include "zelta7/zelta7.h"

std::vector<std::pair<std::uint32_t, std::uint32_t*>> root_break_point_hashes(zelta7& root)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t*>> points;
    points.reserve(root.debug.break_points.size());
    for (break_point& p : root.debug.break_points)
        points.emplace_back(p.snum, &p.hash);
    return points;
}
