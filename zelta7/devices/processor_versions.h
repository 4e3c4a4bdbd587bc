// The firmware letters (modpo) a processor of a type may carry: those the processor editor
// offers and validation accepts.
#pragma once

#include <cstdint>
#include <vector>

// 'B' to 'S' for 785, 'R' and 'S' for 801, none for any other type code.
std::vector<char> processor_versions(std::uint32_t type_code);
