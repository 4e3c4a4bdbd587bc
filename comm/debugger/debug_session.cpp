/*
 * Drives one debugging session over a lazily built zelbus link. start, pause, step and end send
 * run control through the debug operations, and tick polls the device, reads watches and reports
 * what the window must show. The factory builds the link on first use, and the session keeps it
 * until an exchange fails or the session ends; the next call then builds a fresh one. faults_
 * counts ticks without a good exchange, and ticks_ paces the watch reads on a device. end_quietly
 * is the common exit: it resets the session and the debugger data without talking to the device.
 */
#include "comm/debugger/debug_session.h"

#include "comm/debugger/debug_operations.h"
#include "comm/protocol_factory.h"
#include "comm/tcp_link.h"
#include "common/translation.h"
#include "platform/run_marker.h"
#include "zelta7/zelta7.h"

#include <boost/system/system_error.hpp>

std::unique_ptr<comm::zelbus> make_debug_link(zelta7& root, std::chrono::milliseconds deadline)
{
    if (root.debug.target == debug_data::target_emulator) {
        // The local emulator is reached over TCP at the zelbus port, with device address 0.
        auto* l = new comm::tcp_link("127.0.0.1", zelbus_tcp_port, deadline);
        return std::make_unique<comm::zelbus>(&root, l, 0);
    }
    std::unique_ptr<protocol> p = make_protocol(&root, root.cpu.comm);
    // Ownership moves to the returned pointer only after the cast succeeds. Otherwise p deletes
    // the protocol when the throw leaves the function.
    if (auto* z = dynamic_cast<comm::zelbus*>(p.get())) {
        p.release();
        return std::unique_ptr<comm::zelbus>(z);
    }
    THROW_LOGGED(exception(tr_utf8("debugger", "Debugging needs the zelbus protocol")));
}

debug_session::debug_session(zelta7& root, link_factory make) : root_(root), make_(std::move(make))
{
    if (!make_)
        make_ = [](zelta7& r) { return make_debug_link(r); };
}

debug_session::~debug_session() = default;

debug_data& debug_session::data() noexcept { return root_.debug; }

comm::zelbus& debug_session::link()
{
    if (!link_)
        link_ = make_(root_);
    return *link_;
}

void debug_session::release_link() noexcept { link_.reset(); }

void debug_session::start(bool run)
{
    comm::zelbus& z = link();
    if (data().target == debug_data::target_emulator) {
        comm::debug_clear_points(z);
        data().stop_point = break_point();
        comm::write_points(z);
        if (run)
            comm::debug_run(data(), z);
    } else {
        comm::debug_run(data(), z);
    }
    // The emulator started without run is also marked running, so the tick begins polling.
    data().run_state = debug_data::running;
    // The counters restart, so faults and the tick phase from an earlier run do not carry over.
    faults_ = 0;
    ticks_ = 0;
    ticking_ = true;
}

void debug_session::pause()
{
    comm::debug_pause(data(), link());
    ticking_ = true;
}

void debug_session::step()
{
    comm::debug_step(data(), link());
    ticking_ = true;
}

void debug_session::end()
{
    // The session is reset whether or not the device answers; an exchange error is passed on after
    // that.
    try {
        comm::zelbus& z = link();
        comm::debug_clear_points(z);
        z.debug_run();
    } catch (...) {
        end_quietly();
        throw;
    }
    end_quietly();
}

void debug_session::points_changed()
{
    if (data().target != debug_data::target_emulator)
        return;
    comm::zelbus& z = link();
    comm::debug_clear_points(z);
    comm::write_points(z);
}

void debug_session::end_quietly() noexcept
{
    ticking_ = false;
    release_link();
    faults_ = 0;
    ticks_ = 0;
    data().stop_point = break_point();
    data().run_state = debug_data::not_running;
    data().target = debug_data::target_none;
}

debug_session::tick_result debug_session::tick()
{
    tick_result r;
    // The count comes first: after two failed ticks, the third reaches fault_limit and ends
    // without an exchange.
    if (++faults_ >= fault_limit) {
        end_quietly();
        r.ended = true;
        r.message = tr_utf8("debugger", "Timeout. Device disconnected. Debug stopped.");
        return r;
    }
    // A failed or interrupted exchange is swallowed: the fault counter, not cleared, ends
    // debugging after three such ticks in a row.
    try {
        comm::zelbus& z = link();
        if (comm::debug_poll(data(), z)) {
            ++ticks_;
            const bool emulator = data().target == debug_data::target_emulator;
            // On a device the watches are read on every fourth good tick (4, 8 and so on); on the
            // emulator they are read on every tick.
            if (emulator || ticks_ % device_watch_ticks == 0) {
                comm::read_watches(data(), z);
                r.watches_read = true;
            }
            // On a stop the watches are read again and the tick timer stops.
            if (data().run_state == debug_data::stopped) {
                ticking_ = false;
                r.stopped = true;
                comm::read_watches(data(), z);
                r.watches_read = true;
            }
        } else {
            // The device answers but runs another program: let it go on without our points.
            try {
                comm::debug_clear_points(z);
                z.debug_run();
            } catch (const protocol::error&) {
            }
            end_quietly();
            r.ended = true;
            r.message = tr_utf8("debugger", "There are changes in device. You have to start debug again.");
            return r;
        }
        // Only a good exchange clears the fault count.
        faults_ = 0;
    } catch (const protocol::error&) {
        // Dropping the link makes the next tick build a new one.
        release_link();
    } catch (const protocol::terminated&) {
        release_link();
    } catch (const unit::interrupt_exception&) {
        release_link();
    } catch (const boost::system::system_error&) {
        release_link();
    }
    return r;
}

debug_session::tick_result debug_session::check_emulator()
{
    tick_result r;
    // Nothing happens for a device, or while the run marker exists.
    if (data().target != debug_data::target_emulator || platform::run_marker::exists(platform::emulator_marker_name))
        return r;
    end_quietly();
    r.ended = true;
    r.watches_read = true;
    return r;
}
