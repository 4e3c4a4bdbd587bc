// The block-history share of the most complete configuration: the configuration as a cold
// write leaves it, its identifiers assigned and its history in the block store, which the
// project file keeps as "history".
#pragma once

class zelta7;

namespace test {

// Replaces the process-wide block store with the history of a cold write of the root's
// program, whatever the store held: the store then holds this configuration's records alone,
// as after opening its project file. Call it last: it records the configuration as it stands.
void fill_history(zelta7& root);

} // namespace test
