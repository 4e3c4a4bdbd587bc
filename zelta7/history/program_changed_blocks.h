// The program's trial hot update: which blocks a hot load of the program would renew.
#pragma once

#include <vector>

class history_data;
class program;
struct reset_record;

// The blocks whose identifiers a hot load of p would renew against the block history
// store: the hot update runs on a scratch copy of p's configuration, the identifier
// manager's history taken from store. The configuration itself is not changed.
std::vector<reset_record> changed_blocks(const program& p, const history_data& store);
