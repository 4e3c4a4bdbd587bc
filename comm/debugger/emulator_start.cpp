/*
 * Starts debugging on the emulator. It checks the run marker and the executable, writes the
 * processor's data file and, when one is chosen, a panel's into the private temporary folder,
 * launches the emulator on them, reads the emulator's identity over the session's link, compares
 * version letters and finally starts the session. Every refusal and every exception goes through
 * give_up, so the link, the launched process, the run state and the target are undone on any way
 * out. end_emulator asks the process to stop and kills it if it outlasts the wait.
 */
#include "comm/debugger/emulator_start.h"

#include "comm/datfile.h"
#include "comm/debugger/debug_session.h"
#include "common/translation.h"
#include "platform/launch.h"
#include "platform/private_temp.h"
#include "platform/run_marker.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/zelta7.h"

#include <boost/system/system_error.hpp>

#include <csignal>
#include <memory>
#include <thread>

namespace {

// How long the emulator has to go after the signal before it is killed.
constexpr auto end_patience = std::chrono::milliseconds(3000);

// A non-empty title is what makes the result count as a refusal.
emulator_refusal refusal(std::string title, std::string text)
{
    return emulator_refusal {std::move(title), std::move(text)};
}

// Writes the data file of a device through write into the private folder and returns the
// name the creator made.
boost::filesystem::path write_data_file(zelta7& root, module_unit& device, unsigned serial,
                                        const std::function<void(zelta7&, protocol&)>& write)
{
    // The serial number chooses the location: emulator_cpu_serial for the processor,
    // emulator_panel_serial for a panel.
    const comm::datfile_location location {serial, platform::private_temp_dir()};
    comm::datfile file(&root, location, device.ver.pack());
    // The path is taken only after write has filled the file through the protocol interface.
    write(root, file);
    return file.file_path();
}

} // namespace

void end_emulator(pid_t pid) noexcept
{
    // A pid of zero or below means nothing was launched; when the signal cannot be sent there is
    // nothing to wait for either.
    if (pid <= 0 || !platform::signal_process(pid, SIGTERM))
        return;
    // Polls every 20 ms, so about 150 polls within the 3000 ms before SIGKILL.
    const auto until = std::chrono::steady_clock::now() + end_patience;
    while (platform::process_running(pid) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (platform::process_running(pid))
        platform::signal_process(pid, SIGKILL);
}

emulator_refusal start_emulator(debug_session& session, const emulator_settings& settings, pid_t& pid,
                                const emulator_start_options& options)
{
    zelta7& root = session.root();
    debug_data& data = root.debug;
    // pid stays -1 until the launch succeeds, so a give_up before it ends no process, since
    // end_emulator ignores pid <= 0.
    pid = -1;
    data.target = debug_data::target_emulator;
    // The one cleanup for all exits; noexcept so that it can run inside the catch before the
    // rethrow.
    auto give_up = [&]() noexcept {
        session.release_link();
        end_emulator(pid);
        pid = -1;
        data.run_state = debug_data::not_running;
        data.target = debug_data::target_none;
    };
    try {
        // 2.
        if (platform::run_marker::exists(platform::emulator_marker_name)) {
            give_up();
            return refusal(tr_utf8("debugger", "Emulator"), tr_utf8("debugger", "Emulator is already running. Close to start debug"));
        }
        // 4. Only an existing regular file this user may execute is started.
        if (!platform::is_executable_file(settings.emulfolder)) {
            give_up();
            return refusal(tr_utf8("debugger", "Starting emulator"), tr_utf8("debugger", "File of emulator doesn't exist"));
        }
        // 5.
        const auto write_processor = options.write_processor
            ? options.write_processor
            : [](zelta7& r, protocol& p) { r.cpu.write(p); };
        const boost::filesystem::path cpu_file = write_data_file(root, root.cpu, emulator_cpu_serial, write_processor);
        if (packed_blocks().empty()) {
            give_up();
            return refusal(tr_utf8("debugger", "Write points"), tr_utf8("debugger", "Block list is empty"));
        }
        boost::filesystem::path panel_file;
        // pan 0 is "None"; pan n takes panels[n - 1], e.g. pan 2 with three panels writes
        // panels.at(1). A pan past the panel count writes no panel file, and the empty path leaves
        // "--panel" out of the arguments.
        if (settings.pan > 0 && static_cast<std::size_t>(settings.pan) <= root.panels.size()) {
            panel& chosen = root.panels.at(static_cast<std::size_t>(settings.pan - 1));
            panel_file = write_data_file(root, chosen, emulator_panel_serial,
                                         [&chosen](zelta7&, protocol& p) { chosen.write(p); });
        }
        // 6.
        pid = platform::launch_detached(settings.emulfolder,
                                        emulator_arguments(cpu_file, panel_file, settings.settfolder));
        if (pid <= 0) {
            give_up();
            return refusal(tr_utf8("debugger", "Starting emulator"), tr_utf8("debugger", "Error while starting emulator"));
        }
        // 7. Tries until the first reply; a failing one is ignored.
        version emulator(module_modif(0));
        // Up to five tries, pausing only before the second and later ones, so four pauses of
        // identity_pause. Protocol and system errors are swallowed; any other exception reaches
        // the outer catch.
        bool answered = false;
        for (int attempt = 0; attempt < 5 && !answered; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(options.identity_pause);
            try {
                session.release_link();
                emulator.read(session.link());
                answered = true;
            } catch (const protocol::error&) {
            } catch (const boost::system::system_error&) {
            }
        }
        // After five failed tries the thrown error reaches the outer catch, which runs give_up.
        if (!answered)
            THROW_LOGGED(version::invalid_mod());
        // 8.
        if (emulator.modpo < 'I') {
            give_up();
            return refusal(tr_utf8("debugger", "Starting emulator"), tr_utf8("debugger", "Current emulator version doesn't support debugging"));
        }
        if (emulator.modpo != root.cpu.ver.modpo) {
            give_up();
            return refusal(tr_utf8("debugger", "Starting emulator"), tr_utf8("debugger", "Processor version and emulator doesn't match. Try emulator for your processor version"));
        }
        // 9.
        bool run = !settings.init_stop;
        for (const break_point& p : data.break_points)
            if (p.snum == break_point::none && p.hash == 0)
                run = false;
        session.start(run);
        return emulator_refusal();
    } catch (...) {
        give_up();
        throw;
    }
}
