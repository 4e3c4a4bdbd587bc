// The mark of an inverted operand in program texts and output formulas.
#pragma once

#include <string>

inline const std::string inversion_mark = "~";
