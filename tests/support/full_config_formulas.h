// The analog output formulas of the most complete configuration: every kind of formula the
// language has, on enabled outputs, and one on a disabled output.
#pragma once

#include <string>
#include <vector>

class zelta7;

namespace test {

// The texts fill_formulas gives AO1.1, AO1.2 ... in that order (the last one on AO2.2,
// which stays disabled).
const std::vector<std::string>& full_config_formula_texts();

void fill_formulas(zelta7& root);

} // namespace test
