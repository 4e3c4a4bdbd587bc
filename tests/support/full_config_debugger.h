// The debugger's share of the most complete configuration: a full watch table with watches
// of every kind and read state, and the most break points with the most conditions, of
// subprogram blocks, generated blocks and service blocks, with every operand, property and
// comparison; the project file keeps them under "debugger".
#pragma once

class zelta7;

namespace test {

void fill_debugger(zelta7& root);

} // namespace test
