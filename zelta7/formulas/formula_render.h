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

// A constant in the shortest text that the language reads back as the same float, with ","
// for the point.
std::string render_number(float value);
