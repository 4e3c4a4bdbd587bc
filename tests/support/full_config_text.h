// The program-text share of the most complete configuration: subprograms whose texts use
// every operation of the catalogue, every kind of argument, comments, public names and long
// captions, and a group subprogram calling them.
#pragma once

class zelta7;

namespace test {

// Adds the subprograms to the root's program; their blocks are parsed from their texts.
void fill_text(zelta7& root);

} // namespace test
