// The middle one of three values, by the comparisons the scheme canvas relies on when it
// clamps a coordinate between two limits (median3(low, v, high) for low <= high).
#pragma once

#include <algorithm>

constexpr int median3(int a, int b, int c)
{
    return a >= c ? std::max(c, std::min(a, b)) : std::max(a, std::min(b, c));
}
