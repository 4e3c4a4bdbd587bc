// Debugger control: the window's side of a debugging session on the emulator or on the
// processor. The session (comm/debugger) speaks to the target and keeps the run state; the
// window validates, asks, starts the emulator, runs the three timers, shows the messages and
// keeps the watch table and the subprogram page in step.
#include "gui/shell/main_window.h"
#include "gui/shell/user_interrupt.h"

#include "comm/datfile.h"
#include "comm/debugger/debug_operations.h"
#include "comm/debugger/debug_session.h"
#include "comm/debugger/emulator_start.h"
#include "comm/zelbus.h"
#include "common/exception.h"
#include "gui/dialogs/emul_dlg.h"
#include "gui/dialogs/progress_dlg.h"
#include "gui/dialogs/watch_editor.h"
#include "gui/dialogs/write_hand_value_dlg.h"
#include "gui/framework/editor.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/shell/prompt.h"
#include "platform/launch.h"
#include "platform/private_temp.h"
#include "platform/run_marker.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/version.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/block.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QDialog>
#include <QItemSelectionModel>
#include <QToolButton>
#include <QTreeView>

#include <cstdint>
#include <exception>
#include <typeinfo>

namespace {

// The first version letter whose processors and emulators can be debugged.
constexpr std::uint8_t debug_letter = 'I';

// A refused or failed start leaves nothing behind: no run state, no target. The message,
// when there is one, is an information box over the window.
void refuse_debug_start(main_window& w, const QString& title, const QString& text)
{
    // Both fields go back together, so every later check of not_running or target_none in the
    // window sees no session at all.
    debug_data& data = w.root()->debug;
    data.run_state = debug_data::not_running;
    data.target = debug_data::target_none;
    if (!text.isEmpty())
        inform(&w, title, text);
    // The actions are refreshed after the box closes, so they already follow the cleared state.
    w.update_actions();
}

} // namespace

// ---- the session and its link -------------------------------------------------------------

std::unique_ptr<comm::zelbus> main_window::make_link(zelta7& root)
{
    // Each call makes a new link. Callers here hold it in the unique_ptr for one exchange only,
    // and it ends with them.
    return make_debug_link(root);
}

debug_session& main_window::debugger()
{
    // The session is bound to one root. When a new or opened project replaced root_, the old
    // session is dropped and a new one is built, with make_link as the way it makes its links.
    if (!debugger_ || &debugger_->root() != root_.get())
        debugger_ = std::make_unique<debug_session>(*root_, [](zelta7& r) { return make_link(r); });
    return *debugger_;
}

bool main_window::keeps_debug_link() const
{
    // Only a TCP connection is held between calls. Otherwise every caller releases the session's
    // link after its exchange, and the pulse timer has nothing to keep alive.
    return root_ && root_->cpu.comm.use_tcp;
}

// Lends the session's link to other readers, and only while a target is being debugged and no
// device operation runs. It returns false when it lent nothing.
class main_window::window_link_source : public ::debug_link_source {
public:
    explicit window_link_source(main_window& w) : window_(w) {}

    bool lend(const pass& reads) override
    {
        const zelta7* root = window_.root();
        if (!root || root->debug.run_state == debug_data::not_running || root->debug.target == debug_data::target_none
            || window_.device_operation_running())
            return false;
        debug_session& session = window_.debugger();
        try {
            reads(session.link());
        } catch (...) {
            // The link is let go on failure just as on success, so a read that throws leaves no
            // serial link open.
            if (!window_.keeps_debug_link())
                session.release_link();
            throw;
        }
        if (!window_.keeps_debug_link())
            session.release_link();
        return true;
    }

private:
    main_window& window_;
};

::debug_link_source* main_window::debug_link_source()
{
    // Made on first request and owned by the window for its lifetime.
    if (!link_source_)
        link_source_ = std::make_unique<window_link_source>(*this);
    return link_source_.get();
}

bool main_window::emulator_running() const
{
    // Either the marker left by a running emulator exists, or the process this window started is
    // still alive.
    return platform::run_marker::exists(platform::emulator_marker_name)
        || (emulator_pid_ > 0 && platform::process_running(static_cast<pid_t>(emulator_pid_)));
}

void main_window::end_emulator_process() noexcept
{
    if (emulator_pid_ > 0)
        end_emulator(static_cast<pid_t>(emulator_pid_));
    // Reset even when no process was known, so every later emulator_pid_ > 0 test reads as no
    // process.
    emulator_pid_ = -1;
}

void main_window::write_debug_image(protocol& file)
{
    // The write parses the text subprograms and generates blocks afresh: the trees are reset
    // around it, and the tree goes back to the object it showed, or to the subprogram of a
    // block that the write replaced.
    unit* shown = current_unit();
    // Blocks are generated afresh by the write, so the tree is taken back to the nearest unit
    // above them that survives it.
    while (shown && dynamic_cast<block*>(shown))
        shown = shown->parent();
    progress_dlg progress(this);
    progress.hide();
    const block_history_hook_guard current(&progress);
    file.set_hook(&progress);
    // The debug image is always written as a cold restart.
    root_->set_cold_restart(true);
    // Every begin of the model reset is paired with an end. The catch path ends the reset and
    // detaches the hook before rethrowing.
    on_begin_reset_model();
    try {
        root_->cpu.write(file);
    } catch (...) {
        on_end_reset_model();
        file.set_hook(nullptr);
        throw;
    }
    on_end_reset_model();
    file.set_hook(nullptr);
    if (shown) {
        const QModelIndex row = row_of(*shown);
        // The remembered unit may have no row after the write; then the tree's current row is left
        // alone.
        if (row.isValid())
            project_tree_->setCurrentIndex(row);
    }
}

// ---- the watch table ----------------------------------------------------------------------

void main_window::refill_watches()
{
    if (!watch_view_ || !root_)
        return;
    watch_view_->set_watches(root_.get(), root_->debug.watches);
}

void main_window::read_back_watches()
{
    // Rows filled from another root (the one a new or opened project replaced) are never
    // stored into this one.
    if (watch_view_ && root_ && watch_view_->watches_root() == root_.get())
        watch_view_->get_watches(root_->debug.watches);
}

void main_window::focus_watch_table()
{
    if (!watch_view_)
        return;
    watch_table* grid = watch_view_->table();
    grid->setCurrentItem(nullptr);
    // Clearing the current item first makes the move to row 0, value column, take effect even when
    // that cell was already current.
    grid->setCurrentCell(0, watch_editor::value_column);
    grid->setFocus();
}

void main_window::update_emul_editor()
{
    unit* u = current_unit();
    if (!u || !dynamic_cast<subprogram*>(u))
        return;
    // Only a subprogram's page shows the break point; on other objects nothing changes.
    if (view_editor* page = page_for(typeid(subprogram)))
        subprogram_go_to_symbol(*page, break_point());
}

// ---- starting -----------------------------------------------------------------------------

bool main_window::open_debug_start(unsigned target, QAction* start_action)
{
    // A failed validation returns before the target is touched, so no session state is left
    // behind.
    if (!validate(false))
        return false;
    commit_editor();
    root_->debug.target = target;
    // The start button takes the action just used, so pressing it again repeats the same kind of
    // start.
    deb_start_button_->setDefaultAction(start_action);
    return true;
}

void main_window::on_deb_start_emul()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    if (!open_debug_start(debug_data::target_emulator, deb_start_emul_act_))
        return;
    auto refuse = [&](const QString& title, const QString& text) { refuse_debug_start(*this, title, text); };

    // A second emulator cannot be started beside one already running, whether this window started
    // it or not.
    if (emulator_running()) {
        refuse(tr("Emulator"), tr("Emulator is already running. Close to start debug"));
        return;
    }
    emul_dlg dlg(this, root_.get());
    if (run_dialog(dlg) != QDialog::Accepted) {
        // A cancelled dialog refuses with empty text: the state is cleared and no box appears.
        refuse(QString(), QString());
        return;
    }
    auto_save();

    progress_dlg progress(this);
    progress.hide();
    const block_history_hook_guard current(&progress);
    emulator_start_options options;
    // The start writes the processor image through this callback. remember_written records what
    // went out, so go_on_despite_changes can later tell whether the project differs from it.
    options.write_processor = [this](zelta7&, protocol& file) {
        write_debug_image(file);
        remember_written();
    };
    emulator_refusal refused;
    pid_t pid = -1;
    try {
        const bool interrupted = interrupted_by([&] {
            refused = start_emulator(debugger(), dlg.chosen(), pid, options);
        });
        // The pid is kept even when the start was interrupted or threw, so the stop and the
        // terminate timer can still end a process the start launched.
        emulator_pid_ = pid;
        if (interrupted) {
            refuse(QString(), QString());
            return;
        }
    } catch (...) {
        emulator_pid_ = pid;
        refuse(QString(), QString());
        throw;
    }
    // A refusal from the start carries its own title and text, which are shown in the box.
    if (refused) {
        refuse(to_qstring(refused.title), to_qstring(refused.text));
        return;
    }
    debugging_started();
}

void main_window::on_deb_start_dev()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    if (!open_debug_start(debug_data::target_device, deb_start_dev_act_))
        return;
    auto refuse = [&](const QString& title, const QString& text) { refuse_debug_start(*this, title, text); };

    // The version letter is compared as a byte. An 'H' device is refused; 'I' and later go on.
    if (root_->cpu.ver.modpo < debug_letter) {
        refuse(tr("Starting debugging"), tr("Current device version doesn't support debugging"));
        return;
    }
    // Blocks are generated first; otherwise the count below would not be current.
    program::generate_blocks(*root_, root_->prog.generated());
    if (root_->prog.total_blocks() == 0) {
        refuse(tr("Write points"), tr("Block list is empty"));
        return;
    }
    // verify(true) gives 0 when the device matched and 2 when the dialog chose to skip the
    // comparison; only these go on. It gives -1 on cancel, interruption or differences, and the
    // differences report was then already shown.
    const int verified = verify(true);
    if (verified != 0 && verified != 2) {
        refuse(QString(), QString());
        return;
    }
    try {
        interrupted_by([&] {
            {
                // The link is closed at the end of this block, before the image is written.
                const std::unique_ptr<comm::zelbus> link = make_link(*root_);
                root_->cpu.ver.check_ver(*link, true);
            }
            // The device knows the blocks by their place in the image: the list is made as a
            // processor write makes it, into a data file, without a word to the device.
            if (packed_blocks().empty()) {
                comm::datfile file(root_.get(), comm::datfile_location {emulator_cpu_serial, platform::private_temp_dir()},
                                   root_->cpu.ver.pack());
                write_debug_image(file);
            }
        });
    } catch (...) {
        refuse(QString(), QString());
        throw;
    }
    try {
        // Resumes as the plain start does; a failure clears the state before it is rethrown.
        on_deb_start(true);
    } catch (...) {
        refuse(QString(), QString());
        throw;
    }
    // The run command did not go out (an interruption): nothing was started.
    if (root_->debug.run_state == debug_data::not_running)
        refuse(QString(), QString());
}

void main_window::on_deb_start()
{
    // The slot without an argument always resumes.
    on_deb_start(true);
}

void main_window::on_deb_start(bool is_resuming)
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    debug_data& data = root_->debug;
    // Only a start chooses the target; without one there is nothing to go on with.
    if (data.target == debug_data::target_none) {
        update_actions();
        return;
    }
    commit_editor();
    focus_watch_table();
    const bool interrupted = interrupted_by([&] {
        if (data.target == debug_data::target_emulator) {
            // The emulator's block list must exist. Without it the session is not started, and
            // debugging_started does not run.
            if (packed_blocks().empty()) {
                inform(this, tr("Write points"), tr("Block list is empty"));
                return;
            }
            if (!go_on_despite_changes())
                return;
        }
        debugger().start(is_resuming);
        debugging_started();
    });
    // Only an interruption leaves the link open here. debugger_ is tested so that no session is
    // built just to be released.
    if (interrupted && !keeps_debug_link() && debugger_)
        debugger_->release_link();
    update_actions();
}

void main_window::debugging_started()
{
    focus_watch_table();
    update_emul_editor();
    // The 150 ms timer polls the run state and watches; the 2000 ms timer watches for the
    // emulator's exit.
    deb_timer_.start(150);
    terminate_timer_.start(2000);
    if (!keeps_debug_link())
        debugger().release_link();
    update_actions();
}

// ---- run control --------------------------------------------------------------------------

bool main_window::go_on_despite_changes()
{
    // An unchanged project goes on without a question.
    if (!differs_from_written())
        return true;
    // "Yes" is button 0, the default; "No" is 1.
    const int answer = ask(nullptr, QMessageBox::Warning, tr("Write points"),
        tr("There are changes in device. You have to start debug again. Continue?"), { tr("Yes"), tr("No") }, 0, 1);
    if (answer == 0)
        return true;
    // Declining ends the whole session, and false tells the caller to send nothing.
    on_deb_stop();
    return false;
}

void main_window::send_run_command(void (debug_session::*command)())
{
    debug_session& session = debugger();
    // The current break point is stored as stop_point before the command goes out.
    root_->debug.stop_point = break_point();
    (session.*command)();
    focus_watch_table();
    // The next poll that finds the program standing moves the state to stopped.
    deb_timer_.start(150);
    if (!keeps_debug_link())
        session.release_link();
    update_emul_editor();
}

void main_window::on_deb_pause()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    // Pausing does not ask about changes; stepping does.
    interrupted_by([&] { send_run_command(&debug_session::pause); });
    update_actions();
}

void main_window::on_deb_step()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    interrupted_by([&] {
        if (go_on_despite_changes())
            send_run_command(&debug_session::step);
    });
    update_actions();
}

void main_window::on_deb_stop()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    // The session ends (state and target 0) even when the target does not answer; the
    // window then lets go of everything that belonged to the debugging, the emulator too,
    // before a failure is reported.
    std::exception_ptr failure;
    try {
        // end() runs inside interrupted_by, so an interruption is also treated as a finished stop.
        interrupted_by([&] { debugger().end(); });
    } catch (...) {
        failure = std::current_exception();
    }
    refill_watches();
    focus_watch_table();
    update_emul_editor();
    deb_timer_.stop();
    emit clear_highlight();
    // Does nothing for a device target, because no emulator pid is known then.
    end_emulator_process();
    update_actions();
    if (failure)
        std::rethrow_exception(failure);
}

void main_window::on_deb_nav()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    // Goes to where the program last stood, as recorded by a run command or a poll.
    const break_point where = root_->debug.stop_point;
    navigate(where);
}

// ---- timers -------------------------------------------------------------------------------

void main_window::on_deb_timer()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    // With no target the timer stops itself, so it never polls a session that ended elsewhere.
    if (!root_ || root_->debug.target == debug_data::target_none) {
        deb_timer_.stop();
        return;
    }
    debug_session& session = debugger();
    const debug_session::tick_result r = session.tick();
    // debugging_ended stops both timers and releases the link, so this returns before the release
    // below.
    if (r.ended) {
        debugging_ended(r.message);
        return;
    }
    if (r.watches_read)
        refill_watches();
    // Polling pauses while the program stands. The next run command starts the timer again.
    if (r.stopped) {
        deb_timer_.stop();
        const break_point where = root_->debug.stop_point;
        navigate(where);
        refill_watches();
    }
    if (!keeps_debug_link())
        session.release_link();
    update_actions();
}

void main_window::debugging_ended(const std::string& message)
{
    deb_timer_.stop();
    terminate_timer_.stop();
    // The link is let go even over TCP, because the session is over.
    if (debugger_)
        debugger_->release_link();
    if (!message.empty()) {
        inform(this, QString(), to_qstring(message));
        project_tree_->clearSelection();
        // An invalid index with NoUpdate leaves the tree with no current row.
        project_tree_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    refill_watches();
    update_actions();
    update_emul_editor();
}

void main_window::on_deb_pulse_timer()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    // Pulses only keep a held TCP connection alive.
    if (!root_ || root_->debug.run_state == debug_data::not_running || !keeps_debug_link())
        return;
    // A connection that broke is noticed by the next poll, which lets it go.
    try {
        debugger().link().pulse();
    } catch (const std::exception&) {
    } catch (const protocol::terminated&) {
    }
}

// Returns true only when it found that the emulator had ended and it tidied up after it.
bool main_window::on_terminate_timer()
{
    if (device_operation_running())
        return false;
    idle_scope idle(*this);
    // A device target has no emulator to watch, so the timer stops itself.
    if (!root_ || root_->debug.target != debug_data::target_emulator) {
        terminate_timer_.stop();
        return false;
    }
    // The process this window started counts as the emulator running while it lives.
    if (emulator_pid_ > 0 && platform::process_running(static_cast<pid_t>(emulator_pid_)))
        return false;
    // Once the window's own process is gone, or when there never was one, the session decides
    // whether the emulator ended.
    const debug_session::tick_result r = debugger().check_emulator();
    if (!r.ended)
        return false;
    // The process is gone, so no later stop tries to end it.
    emulator_pid_ = -1;
    deb_timer_.stop();
    terminate_timer_.stop();
    refill_watches();
    update_emul_editor();
    emit clear_highlight();
    update_actions();
    return true;
}

// ---- break points -------------------------------------------------------------------------

void main_window::on_add_point()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    // Changed points are sent only to an emulator being debugged; otherwise nothing happens.
    if (!root_ || root_->debug.target != debug_data::target_emulator)
        return;
    debug_session& session = debugger();
    interrupted_by([&] {
        session.points_changed();
        if (!keeps_debug_link())
            session.release_link();
    });
    update_actions();
}

void main_window::on_rem_pnts()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    const int answer = ask(nullptr, QMessageBox::Warning, tr("Debugging"), tr("Remove all breakpoints?"),
        { tr("Yes"), tr("No") }, 0, 1);
    if (answer != 0)
        return;
    commit_editor();
    // The points are cleared only after a "Yes".
    root_->debug.clear_break_points();
    emit breakpoint_rem();
    // The current page is shown again after the points are gone.
    show_current_editor();
    update_actions();
}

// ---- watches and hand values --------------------------------------------------------------

void main_window::on_add_watch(int, int)
{
    // Cell signals pass a row and a column, which are ignored.
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    on_add_watch();
}

void main_window::on_add_watch()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    if (!root_)
        return;
    // Edited rows are stored even when nothing is being debugged.
    read_back_watches();
    if (root_->debug.run_state == debug_data::not_running)
        return;
    const std::unique_ptr<comm::zelbus> link = make_link(*root_);
    // A fresh link reads the watch values into the debug data, and the table is then filled from
    // it.
    comm::read_watches(root_->debug, *link);
    refill_watches();
}

void main_window::on_set_hand_value(cnumber& c, const QString& value, const QString& text)
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    if (!root_ || root_->debug.run_state == debug_data::not_running)
        return;
    write_hand_value_dlg dlg(this, c, value, text);
    if (run_dialog(dlg) != QDialog::Accepted)
        return;
    // The dialog's channel may differ from c, and only that channel is written.
    const cnumber channel = dlg.channel();
    const auto group = static_cast<std::uint16_t>(channel.group);
    const auto index = static_cast<std::uint16_t>(channel.index);
    // Groups from 120 to 160 are analog outputs: for example group 130 writes a float scaled by
    // that output. Groups from 80 to 120 take an on/off value, and any other group writes nothing.
    if (in_range(120, channel.group, 160)) {
        const auto* output = dynamic_cast<const analog_output*>(root_->chans.find_channel(channel));
        // A channel that is not found, or is not an analog output, writes nothing.
        if (!output)
            return;
        const float v = comm::analog_hand_value(dlg.value(), output->scale);
        make_link(*root_)->write_analog_hand_value(group, index, v);
    } else if (in_range(80, channel.group, 120)) {
        // Any nonzero value writes true.
        make_link(*root_)->write_hand_value(group, index, dlg.value() != 0.0f);
    }
}
