// The build number of the project file loaded last: the last number of its "distr" version,
// 0 for a file without one, all bits set before any load. The loaders of the program model
// take their older paths below the builds that changed the file form.
#pragma once

#include <cstdint>

extern std::uint32_t loaded_file_version;

// Files below this build keep 16-bit name CRCs where the program now keeps name hashes.
constexpr std::uint32_t first_name_hash_build = 7412;
// Files below this build keep subprograms whose blocks the load must rebuild from the text.
constexpr std::uint32_t first_unparsed_text_build = 8835;
