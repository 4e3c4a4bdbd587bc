#include "common/float_equal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool float_equal(float a, float b)
{
    // The digit count needs log10 of a non-zero finite magnitude; zeros, infinities and NaNs
    // are judged as they are, and a NaN matches only a NaN, so an object still equals its copy.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    // Single precision wherever the device's own comparison uses it: values on either side of
    // a half step agree or differ as they do there.
    const float m = std::max(std::fabs(a), std::fabs(b));
    if (m == 0)
        return true;
    const auto e = static_cast<std::int32_t>(static_cast<float>(std::log10(static_cast<double>(m))));
    const std::int32_t n = 5 - e;
    const float step = 1.0f / static_cast<float>(std::pow(10.0, n));
    const auto ra = static_cast<float>(std::floor(static_cast<double>(a / step) + 0.5));
    const auto rb = static_cast<float>(std::floor(static_cast<double>(b / step) + 0.5));
    // Where the step underflows to 0 the quotients are infinite or NaN; a NaN difference is
    // neither below nor above 0 and counts as equal.
    const float d = ra - rb;
    return !(d < 0) && !(d > 0);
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
