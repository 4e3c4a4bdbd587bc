// The process objects of the most complete configuration: every list this part of the model
// holds, filled with values other than the defaults, long captions and every kind.
#pragma once

class zelta7;

namespace test {

// Fills the regulators, programmed tasks and value tables of root (which should be new).
void fill_process(zelta7& root);

} // namespace test
