// The number text of the reports: a value on the five-decimal grid, written by the default
// locale (so the decimal separator follows it) without group separators, in the shortest form
// with five significant digits.
#pragma once

#include <string>

// 0.1234567 gives "0,12346" under a Russian default locale; 12345.678 gives "12346".
std::string format_float(float value);
