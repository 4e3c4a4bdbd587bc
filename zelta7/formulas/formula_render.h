// Compiled formula blocks back into the text of the formula language (output mode), so that
// a formula read from a device can be shown, edited, compiled again and compared.
#pragma once

#include <string>

class subprogram;

// The formula text of blocks built as the compiler builds them; the empty text for no
// blocks. Never fails and never reads past its own items: a block it cannot render gives the
// empty text, a call of a subprogram whose name is not known a placeholder that no formula
// check accepts.
std::string render(const subprogram& blocks);

// Where a constant stands decides what the compiler makes of its text: an operand of an
// operation is rounded to the five-decimal grid (block::value_arg), a formula that is a
// constant alone keeps the float its text reads as.
enum class constant_place { operand, whole_formula };

// A constant in the shortest text that the compiler turns back into the same float at that
// place, with "," for the point; a value no text compiles to gets the shortest text that reads
// as it.
std::string render_number(float value, constant_place place);
