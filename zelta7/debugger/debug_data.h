// Everything the debugger keeps: the watch table, the break points, and while debugging the
// run state, the point where the program stopped and what is being debugged. A member of
// the configuration root; only the watches and the break points go into the project file.
#pragma once

#include "common/array.h"
#include "common/s11n.h"
#include "zelta7/debugger/break_point.h"
#include "zelta7/debugger/watch.h"

#include <cstddef>
#include <cstdint>
#include <string>

class debug_data {
public:
    // One limit for loading and adding alike.
    static constexpr std::size_t max_watches = 100;
    static constexpr std::size_t max_break_points = 100;
    // The watch list of a new configuration.
    static constexpr std::size_t default_watches = 25;

    // run_state
    enum : std::uint32_t {
        not_running = 0, // no debugging, or paused by request
        running = 1,
        stopped = 2      // stopped at a break
    };
    // target
    enum : std::uint32_t { target_none = 0, target_emulator = 1, target_device = 2 };

    array<watch, max_watches> watches;
    array<break_point, max_break_points> break_points;
    std::uint32_t run_state = not_running;
    // Where the program stopped: type 0, the block's snum, hash and title; default when none.
    break_point stop_point;
    std::uint32_t target = target_none;

    // default_watches default watches, no break points, not running, no target.
    debug_data();

    // A copy of the point where the program stopped, for the diagrams to mark it.
    break_point current_break_point() const { return stop_point; }

    // A "watches" child per watch, then a "break_pnts" child per break point.
    void save(s11n::storage& node) const;
    // Replaces both lists by the first max_watches "watches" and the first max_break_points
    // "break_pnts" of the node; the run state, stop point and target stay. A failure leaves
    // both lists as they were.
    void load(const s11n::storage& node);

    // Appends w; false when the list already holds max_watches.
    bool add_watch(const watch& w);
    // Appends p unless an equal point is present; false when one is or the list is full.
    bool add_break_point(const break_point& p);
    // Removes every break point of subprogram snum.
    void remove_break_points(std::uint32_t snum);
    void clear_break_points() noexcept { break_points.clear(); }
    // After a program write: drops the break points whose str holds "Service block" and
    // moves the others of no subprogram (snum none) to the end, in their order.
    void drop_service_break_points();

    // The first break point of subprogram snum whose str equals text once all blanks are
    // removed from both; null when none does.
    const break_point* find_break_point(const std::string& text, std::uint32_t snum) const;
    break_point* find_break_point(const std::string& text, std::uint32_t snum);
};
