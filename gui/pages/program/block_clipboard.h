// The blocks copied from a program scene, kept for the whole program run and shared by every
// scene, so that blocks move between subprograms. Links are not kept: a pasted block finds its
// sources again by the names its inputs hold.
#pragma once

#include "gui/pages/program/program_block.h"

#include <QPointF>

#include <memory>
#include <vector>

struct clipboard_entry {
    // A copy of the block on no scene, with what its value copy leaves behind.
    std::unique_ptr<program_block> copy;
    std::vector<block_pin> outputs;
    break_point bpoint;
    bool is_small = true;
    // Its place relative to the top left of the copied blocks, and its stacking order.
    QPointF offset;
    double z = 0;
};

class block_clipboard {
public:
    static std::vector<clipboard_entry>& entries();
    static bool empty() { return entries().empty(); }
};
