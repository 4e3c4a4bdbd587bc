// The panel users of the most complete configuration: on every panel from software version
// 71, the list switched on with users of every kind of field away from its default.
#pragma once

class zelta7;

namespace test {

// Fills the users of root's panels (filled by fill_panels first).
void fill_panel_users(zelta7& root);

} // namespace test
