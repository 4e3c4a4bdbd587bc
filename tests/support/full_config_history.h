// The block-history share of the most complete configuration: the configuration as a cold
// write leaves it, its identifiers assigned and its history in the block store, which the
// project file keeps as "history".
#pragma once

class zelta7;

namespace test {

// Puts the history of a cold write of the root's program into the process-wide block store.
// Call it last: it records the configuration as it stands.
void fill_history(zelta7& root);

} // namespace test
