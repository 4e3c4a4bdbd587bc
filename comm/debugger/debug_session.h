// One debugging session without the window: the run-control actions, the kept link, the
// 150 ms polling tick and the emulator's run-marker check, each returning what the window
// shows. The window owns the timers and the message boxes.
#pragma once

#include "comm/zelbus.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class zelta7;
class debug_data;

// The debugger's protocol: while the target is the emulator zelbus over TCP to the local
// emulator (device address 0, port 23847); otherwise the processor's exchange settings,
// which must name zelbus. deadline bounds the TCP connect, write and read (tests shorten it).
std::unique_ptr<comm::zelbus> make_debug_link(zelta7& root,
                                              std::chrono::milliseconds deadline = std::chrono::milliseconds(2000));

class debug_session {
public:
    using link_factory = std::function<std::unique_ptr<comm::zelbus>(zelta7&)>;

    // What one tick, or the run-marker check, asks the window to show.
    struct tick_result {
        // Debugging has ended (the data's run state and target are 0).
        bool ended = false;
        // An information box to show ("Close"), or empty.
        std::string message;
        // The program stands at the data's stop_point: the timer stops, the window shows it.
        bool stopped = false;
        // The watch table is to be refreshed from the data.
        bool watches_read = false;
    };

    static constexpr int fault_limit = 3;
    static constexpr int device_watch_ticks = 4;

    explicit debug_session(zelta7& root, link_factory make = link_factory());
    debug_session(const debug_session&) = delete;
    debug_session& operator=(const debug_session&) = delete;
    ~debug_session();

    zelta7& root() noexcept { return root_; }
    debug_data& data() noexcept;

    // The kept protocol, built on first use (protocol errors of the build pass on).
    comm::zelbus& link();
    void release_link() noexcept;

    // Start or continue: on the emulator the device's points are cleared, the stop point
    // reset, the break points written and the program run when run is set; on a device the
    // program runs. The run state becomes 1 and the tick timer runs.
    void start(bool run);
    void pause();
    void step();
    // Clears the device's points and lets it run; run state and target 0, link released.
    void end();
    // A break point was added: on the emulator the points are written again.
    void points_changed();

    // The 150 ms tick.
    tick_result tick();
    // The emulator's 2000 ms check: when its run marker is gone, debugging ends.
    tick_result check_emulator();

    // Whether the tick timer should run (stops when the program stands at a break).
    bool ticking() const noexcept { return ticking_; }
    int fault_counter() const noexcept { return faults_; }

private:
    // Ends without a word to the device (it may be gone).
    void end_quietly() noexcept;

    zelta7& root_;
    link_factory make_;
    std::unique_ptr<comm::zelbus> link_;
    int faults_ = 0;
    unsigned ticks_ = 0;
    bool ticking_ = false;
};
