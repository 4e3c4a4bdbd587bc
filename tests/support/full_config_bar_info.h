// The bar and info screens of the most complete configuration: every orientation and kind,
// regulator slots with and without a cascade, cells in every column, and the first panel's
// groups at their capacity.
#pragma once

class zelta7;

namespace test {

// Grows the bar and info screens that fill_panels made; call after it.
void fill_bar_info(zelta7& root);

} // namespace test
