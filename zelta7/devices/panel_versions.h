// The (verpo, modpo) pairs an operator panel of a type may carry: those the panel editor
// offers and validation accepts.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// 1601: (1, 73) to (1, 80) and (2, 80); 1553 and 1585: (1, 66) to (1, 76); none otherwise.
std::vector<std::pair<std::uint8_t, std::uint8_t>> panel_versions(std::uint32_t type_code);
