// Grows the most complete configuration to the caps of its lists: 63 modules, 100
// regulators, 80 stages, every task and user table the processor takes, every node of an
// 801, 32 valves, and a long program; and keeps the processor's settings as the device
// gives them back, so that the configuration verifies clean against the device it was
// written into.
#pragma once

class zelta7;

namespace test {

// Expects the other fillers to have run.
void fill_caps(zelta7& root);

} // namespace test
