#include "common/float_equal.h"

#include <algorithm>
#include <cmath>

bool float_equal(float a, float b)
{
    // The digit count needs log10 of a non-zero finite magnitude; zeros, infinities and NaNs
    // are judged as they are, and a NaN matches only a NaN, so an object still equals its copy.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    const double m = std::max(std::fabs(static_cast<double>(a)), std::fabs(static_cast<double>(b)));
    if (m == 0)
        return true;
    const double n = 5.0 - std::trunc(std::log10(m));
    const double step = 1.0 / std::pow(10.0, n);
    return std::floor(a / step + 0.5) == std::floor(b / step + 0.5);
}

float round_to_step(float value, float step)
{
    return static_cast<float>(std::floor(static_cast<double>(value) / static_cast<double>(step) + 0.5)
                              * static_cast<double>(step));
}

float five_decimal_grid(float x)
{
    const float step = 1.0f / 100000.0f;
    return std::floor(x / step + 0.5f);
}
