// Type codes of the family's devices that the configuration code tells apart. The module
// catalogue lists every code; these are the ones whose rules run through many files.
#pragma once

#include <cstdint>

namespace device_code {

// Processors: the 801 has the wide memory layout and the newer record forms.
constexpr std::uint32_t processor_785 = 785;
constexpr std::uint32_t processor_801 = 801;

// Link modules: RS-485 with two ports (qx310) and four ports (qx320), Ethernet (qx410).
constexpr std::uint32_t qx310 = 1073;
constexpr std::uint32_t qx320 = 1074;
constexpr std::uint32_t qx410 = 1089;
// The communication module with four sub-module slots.
constexpr std::uint32_t comm_module = 1169;

// Operator panels.
constexpr std::uint32_t panel_1553 = 1553;
constexpr std::uint32_t panel_1585 = 1585;
constexpr std::uint32_t panel_1601 = 1601;

} // namespace device_code
