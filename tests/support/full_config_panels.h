// The operator panels of the most complete configuration: all eight configured, of both
// device types and several software versions, with their settings away from the defaults,
// trends, statistics and bar, info and state screens.
#pragma once

class zelta7;

namespace test {

// Fills the eight panels of root (which should be new) and their screens.
void fill_panels(zelta7& root);

} // namespace test
