#include "zelta7/program/program_parser.h"

#include "zelta7/program/subprogram.h"

// The text parser is not part of this build yet: no text yields blocks, so subprograms keep
// their texts and stay without blocks.
void program_parser::parse(const std::string&, subprogram&, bool) {}
