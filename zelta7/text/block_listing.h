// The one-line-per-block listing of a subprogram, a report for people: the generated
// subprogram shown as text and the program's listing of every block.
#pragma once

#include <string>

class subprogram;

// Appends one line per block of s in block order, "block", the 1-based position padded to three
// characters, "= " and the block's statement ("////" before a service block, whose statement
// reads "Service block"; "EMPTY BLOCK" for an empty one), each followed by "\n". Adds to
// service_count the blocks of algorithm NONE with exactly 32 arguments.
void list_blocks(const subprogram& s, std::string& text, int& service_count);
