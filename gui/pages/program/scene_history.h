// The undo history of a program scene: a ring of at most 1000 snapshots, each the scene stored
// into a subprogram copy. One page shows many subprograms in the same scene, so one history
// holds the snapshots of several; each names the subprogram it was taken from by its identity
// (never by its address, which a later subprogram may take over), and a snapshot is restored
// only into that subprogram.
#pragma once

#include "zelta7/program/subprogram.h"

#include <cstdint>
#include <vector>

struct scene_snapshot {
    // The scene as stored into a subprogram, with the caption of the one it was taken from.
    subprogram content;
    // The identity of that subprogram.
    std::uint64_t owner = 0;
};

class scene_history {
public:
    static constexpr int capacity = 1000;

    std::vector<scene_snapshot> entries;
    // The entry the scene shows; -1 while there is none.
    int position = -1;
    // How many steps the user went back from the newest entry; never positive.
    int offset = 0;

    // The entries in use: never more than the ring holds.
    int used() const { return std::min(static_cast<int>(entries.size()), capacity); }

    // Appends a snapshot after the current entry. Steps undone before are lost (the redo
    // tail); once the ring is full the oldest entry makes room.
    void push(scene_snapshot snapshot);
    // One step back or forth; false at the oldest or the newest entry.
    bool undo_step();
    bool redo_step();
    // Forgets every snapshot (a project replaced, a subprogram removed).
    void clear();
};
