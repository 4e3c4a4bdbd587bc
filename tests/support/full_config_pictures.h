// Small real pictures for the test configurations, in the form the image converter gives the
// panels: PNG of 256 palette colours. Each is a frame around diagonal stripes, its colours
// chosen by a seed, so that pictures differ and a few kilobytes hold even a whole canvas.
#pragma once

#include <cstdint>
#include <vector>

namespace test {

std::vector<std::uint8_t> png_picture(std::uint32_t width, std::uint32_t height, std::uint8_t seed);

} // namespace test
