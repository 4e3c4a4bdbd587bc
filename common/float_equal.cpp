#include "common/float_equal.h"

#include <algorithm>
#include <cmath>

bool float_equal(float a, float b)
{
    const double m = std::max(std::fabs(static_cast<double>(a)), std::fabs(static_cast<double>(b)));
    if (m == 0 || !std::isfinite(m))
        return a == b;
    const double n = 5.0 - std::trunc(std::log10(m));
    const double step = 1.0 / std::pow(10.0, n);
    return std::floor(a / step + 0.5) == std::floor(b / step + 0.5);
}

float round_to_step(float value, float step)
{
    return static_cast<float>(std::floor(static_cast<double>(value) / static_cast<double>(step) + 0.5)
                              * static_cast<double>(step));
}
