// Stages, links and valves of the most complete configuration: a cyclogram with every point
// and parameter kind, links of both protocols, valves with every field set.
#pragma once

class zelta7;

namespace test {

// Fills the cyclogram, the links and the valves of root (which should be new).
void fill_stages(zelta7& root);

} // namespace test
