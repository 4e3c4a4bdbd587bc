// The parts of the program checks that other code and tests reach: the processor-version
// rules, the duplicated algorithm blocks, the memory the program may take and the estimate
// of a subprogram's image. The checks themselves run in program::do_validate.
#pragma once

#include "zelta7/program/block.h"

#include <cstdint>
#include <vector>

class program;
class subprogram;
class validator;
class version;

namespace program_checks {

// A block of a subprogram with the subprogram it comes from.
struct algoblock_entry {
    block key;
    const subprogram* source;
};

// The processor-version rules for every block of s, a subprogram of prog; generated: s is
// the generated subprogram, whose version messages name no block.
void check_versions(const program& prog, validator& store, const subprogram& s, char version_letter, bool generated);
// The duplicated algorithm block rule for every block of s, sharing entries across
// subprograms.
void check_algoblocks(validator& store, const subprogram& s, std::vector<algoblock_entry>& entries);
// Checks entry against the list and appends it when it is new.
void add_algoblock(validator& store, std::vector<algoblock_entry>& entries, const algoblock_entry& entry);
// The bytes of processor memory the program may take: what the image writer reserves.
std::uint32_t program_memory(const version& processor_version);
// 12, the caption in words and the record of every block: the estimate behind the memory
// percentages.
std::uint32_t image_estimate(const subprogram& s);

} // namespace program_checks
