// The window's debugger control: starts on the emulator (zsim run as the emulator, on the
// fixed local zelbus port) and on the processor (zsim on a host of the test's own), their
// refusals, break points, run control, the three timers and hand values.
#include "gui/shell/device_fixture.h"

#include "comm/datfile.h"
#include "comm/debugger/debug_operations.h"
#include "comm/debugger/emulator_settings.h"
#include "gui/dialogs/watch_editor.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/editor_pages.h"
#include "gui/pages/program/sub_code_editor.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/shell/editor_registry.h"
#include "platform/launch.h"
#include "platform/run_marker.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/cnumber.h"

#include "support/build_paths.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeView>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

using namespace device_fixture;

namespace {

// The control channel the emulator opens when its settings file asks for one.
constexpr std::uint16_t emulator_control_port = 23849;

// One line to the emulator's control channel; its answer without "ok ", or "error ...".
std::string emulator_control(const std::string& line)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return "error socket";
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(emulator_control_port);
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string request = line + "\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char c = 0;
            while (::read(fd, &c, 1) == 1 && c != '\n')
                answer += c;
        }
    }
    ::close(fd);
    if (answer.rfind("ok", 0) == 0)
        return answer.size() > 3 ? answer.substr(3) : std::string();
    return answer.empty() ? "error no answer" : answer;
}

// The value of name=... in a control answer.
std::string field(const std::string& answer, const std::string& name)
{
    std::istringstream words(answer);
    std::string word;
    while (words >> word)
        if (word.rfind(name + "=", 0) == 0)
            return word.substr(name.size() + 1);
    return std::string();
}

bool emulator_marker() { return platform::run_marker::exists(platform::emulator_marker_name); }

// The little-endian bytes of a single as hexadecimal text.
std::string single_hex(float v)
{
    std::uint8_t b[4];
    std::memcpy(b, &v, sizeof b);
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", b[0], b[1], b[2], b[3]);
    return text;
}

class window_debug : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        w_ = std::make_unique<main_window>(QStringList {QStringLiteral("zcfg7")});
        auto config = installation();
        *w_->root() = *config;
        w_->rebuild_models();
        w_->project_tree()->setCurrentIndex(w_->project_proxy()->index(0, 0));
        emulator_settings_ = (dir_.path() / "emul.ini").string();
        set_emulator_options("control-port=" + std::to_string(emulator_control_port) + "\n");
    }

    void TearDown() override
    {
        const long pid = w_ ? w_->emulator_pid() : -1;
        w_.reset();
        if (pid > 0) {
            EXPECT_FALSE(platform::process_running(static_cast<pid_t>(pid))) << "the window left its emulator running";
        }
        window_test::TearDown();
    }

    zelta7& root() { return *w_->root(); }

    void set_emulator_options(const std::string& text) { std::ofstream(emulator_settings_) << text; }

    // The emulator settings dialog's answer: the program, its settings file, no panel, and
    // the "Stop" box.
    void emulator_dialog(bool stop, const std::string& program = test::zsim_path(), int result = QDialog::Accepted)
    {
        const std::string settings = emulator_settings_;
        dialogs_.push_back([=](QDialog& d) {
            EXPECT_STREQ(d.metaObject()->className(), "emul_dlg");
            d.findChild<QLineEdit*>(QStringLiteral("path"))->setText(QString::fromStdString(program));
            d.findChild<QLineEdit*>(QStringLiteral("settings"))->setText(QString::fromStdString(settings));
            d.findChild<QComboBox*>(QStringLiteral("panels"))->setCurrentIndex(0);
            d.findChild<QCheckBox*>(QStringLiteral("init_stop"))->setChecked(stop);
            d.findChild<QPushButton*>(result == QDialog::Accepted ? QStringLiteral("run") : QStringLiteral("cancel"))->click();
            EXPECT_EQ(d.result(), result);
            return d.result();
        });
    }

    // The blocks of the image the processor write makes, as the debugger numbers them
    // (written from a copy: the write renews the program's blocks behind the window's back).
    const std::vector<packed_block>& image_blocks()
    {
        zelta7 copy(root());
        comm::datfile probe(&copy, comm::datfile_location {9, dir_.path()}, copy.cpu.ver.pack());
        copy.set_cold_restart(true);
        copy.cpu.write(probe);
        return packed_blocks();
    }

    // A break point at the image's n-th block of subprogram snum.
    break_point point_at(std::int32_t snum, std::size_t n = 0)
    {
        std::size_t seen = 0;
        for (const packed_block& b : image_blocks())
            if (b.subprogram == snum && seen++ == n)
                return break_point(break_point::at_block, static_cast<std::uint32_t>(snum), b.hash, "", "");
        ADD_FAILURE() << "no block " << n << " in subprogram " << snum;
        return break_point();
    }

    void start_emulator(bool stop)
    {
        emulator_dialog(stop);
        w_->on_deb_start_emul();
        ASSERT_EQ(root().debug.target, debug_data::target_emulator) << asked();
        ASSERT_EQ(root().debug.run_state, debug_data::running);
        ASSERT_GT(w_->emulator_pid(), 0);
    }

    std::string asked() const
    {
        std::string out;
        for (const std::string& a : prompt_.asked())
            out += a + "\n";
        return out;
    }

    // The boxes shown, as "title: text" lines.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        for (const prompt_box& b : prompt_.boxes())
            out.push_back(b.title.toStdString() + ": " + b.text.toStdString());
        return out;
    }

    bool enabled(const char* text) { return action(*w_, text)->isEnabled(); }

    // Polls as the timer would until the program stands; false when it never does.
    bool poll_until_stopped()
    {
        for (int i = 0; i < 500 && root().debug.run_state != debug_data::stopped; ++i) {
            if (!w_->debugger_poll_timer().isActive()) {
                ADD_FAILURE() << "the poll timer stopped with the program not standing";
                return false;
            }
            w_->on_deb_timer();
        }
        EXPECT_EQ(root().debug.run_state, debug_data::stopped) << asked();
        return root().debug.run_state == debug_data::stopped;
    }

    void expect_idle(const char* where)
    {
        EXPECT_EQ(root().debug.run_state, debug_data::not_running) << where;
        EXPECT_EQ(root().debug.target, debug_data::target_none) << where;
        EXPECT_FALSE(w_->debugger_poll_timer().isActive()) << where;
    }

    // The subprogram whose page the project tree shows.
    unit* current() const
    {
        const QModelIndex i = w_->project_tree()->currentIndex();
        return i.isValid() ? w_->project_proxy()->unit_at(i) : nullptr;
    }

    test::temp_dir dir_;
    std::string emulator_settings_;
    std::unique_ptr<main_window> w_;
};

} // namespace

// ---- emulator starts ------------------------------------------------------------------------

TEST_F(window_debug, every_refused_emulator_start_leaves_no_state_and_no_target)
{
    // An emulator that runs already: no dialog, the message.
    {
        platform::run_marker other(platform::emulator_marker_name);
        ASSERT_TRUE(other.held());
        w_->on_deb_start_emul();
        expect_idle("running emulator");
        EXPECT_EQ(shown().back(), "Emulator: Emulator is already running. Close to start debug");
        EXPECT_TRUE(dialogs_run_.empty());
    }
    // The dialog cancelled: nothing said.
    emulator_dialog(false, test::zsim_path(), QDialog::Rejected);
    w_->on_deb_start_emul();
    expect_idle("cancelled");
    EXPECT_EQ(prompt_.boxes().size(), 1u);

    struct refusal {
        std::string program;
        std::string options;
        std::string message;
    };
    const std::string broken = (dir_.path() / "broken").string();
    std::ofstream(broken) << "#!/no/such/interpreter\n";
    ::chmod(broken.c_str(), 0700);
    const refusal refusals[] = {
        {(dir_.path() / "missing").string(), "", "Starting emulator: File of emulator doesn't exist"},
        {dir_.path().string(), "", "Starting emulator: File of emulator doesn't exist"},
        {broken, "", "Starting emulator: Error while starting emulator"},
        {test::zsim_path(), "id-letter=H\n", "Starting emulator: Current emulator version doesn't support debugging"},
        {test::zsim_path(), "id-letter=T\n",
         "Starting emulator: Processor version and emulator doesn't match. Try emulator for your processor version"},
    };
    for (const refusal& r : refusals) {
        set_emulator_options(r.options);
        emulator_dialog(false, r.program);
        w_->on_deb_start_emul();
        expect_idle(r.message.c_str());
        EXPECT_EQ(shown().back(), r.message);
        EXPECT_EQ(prompt_.boxes().back().buttons, QStringList {QStringLiteral("Close")});
        EXPECT_EQ(prompt_.parents().back(), w_.get());
        EXPECT_EQ(w_->emulator_pid(), -1) << r.message;
        EXPECT_TRUE(test::eventually([] { return !emulator_marker(); })) << r.message;
        EXPECT_TRUE(enabled("&Start debug emulator")) << r.message;
        EXPECT_FALSE(enabled("E&nd debug")) << r.message;
    }
    // The settings the dialog accepted are kept for the next start.
    EXPECT_EQ(emulator_settings::load().emulfolder, test::zsim_path());
}

TEST_F(window_debug, stop_starts_the_program_standing_and_the_first_poll_shows_where)
{
    start_emulator(true);
    EXPECT_TRUE(emulator_marker());
    EXPECT_EQ(field(emulator_control("debug"), "running"), "0");
    EXPECT_TRUE(w_->debugger_poll_timer().isActive());
    EXPECT_EQ(w_->debugger_poll_timer().interval(), 150);
    EXPECT_TRUE(w_->debugger_terminate_timer().isActive());
    EXPECT_EQ(w_->debugger_terminate_timer().interval(), 2000);
    // The written copy is the configuration started.
    EXPECT_FALSE(w_->differs_from_written());
    EXPECT_TRUE(enabled("&Pause"));
    EXPECT_FALSE(enabled("&Start debug emulator"));
    EXPECT_FALSE(enabled("&Write configuration..."));

    // The program stands at the image's first block, one the program generates: the polls
    // step over the blocks no line of the program shows until the first one it does.
    poll_until_stopped();
    EXPECT_FALSE(w_->debugger_poll_timer().isActive());
    EXPECT_NE(root().debug.stop_point, break_point());
    EXPECT_NE(root().debug.stop_point.snum, break_point::none);
    for (const char* a : {"&Step", "&Navigate", "&Start/Go", "E&nd debug"})
        EXPECT_TRUE(enabled(a)) << a;
    EXPECT_FALSE(enabled("&Pause"));
    EXPECT_TRUE(prompt_.boxes().empty()) << asked();
}

TEST_F(window_debug, a_start_break_point_keeps_the_program_standing_too)
{
    root().debug.break_points.push_back(break_point(break_point::at_block, break_point::none, 0, "", ""));
    start_emulator(false);
    EXPECT_EQ(field(emulator_control("debug"), "running"), "0");
}

TEST_F(window_debug, break_points_go_out_in_list_order_and_unknown_ones_are_skipped)
{
    const break_point second = point_at(1);
    const break_point first = point_at(0);
    ASSERT_LT(comm::break_point_block(first), comm::break_point_block(second));
    break_point unknown = first;
    unknown.hash = 12345;
    root().debug.break_points.push_back(second);
    root().debug.break_points.push_back(unknown);
    root().debug.break_points.push_back(first);
    start_emulator(true);

    const std::string debug = emulator_control("debug");
    EXPECT_EQ(field(debug, "points"), "2") << debug;
    EXPECT_FALSE(field(debug, "point" + std::to_string(comm::break_point_block(first))).empty()) << debug;
    EXPECT_FALSE(field(debug, "point" + std::to_string(comm::break_point_block(second))).empty()) << debug;
    // The last request was the list's last point, although the device keeps it first.
    char id[5];
    std::snprintf(id, sizeof id, "%04x", static_cast<unsigned>(comm::break_point_block(first)));
    EXPECT_EQ(emulator_control("last").substr(0, 6), std::string("b4") + id);

    // A point added while debugging: the emulator gets the whole list again.
    root().debug.break_points.erase(root().debug.break_points.begin() + 1);
    root().debug.break_points.erase(root().debug.break_points.begin());
    w_->on_add_point();
    EXPECT_EQ(field(emulator_control("debug"), "points"), "1");
}

TEST_F(window_debug, pause_step_go_and_navigate)
{
    const break_point at = point_at(1);
    root().debug.break_points.push_back(at);
    start_emulator(false);
    EXPECT_EQ(field(emulator_control("debug"), "running"), "1");
    QSignalSpy highlight(w_.get(), &main_window::clear_highlight);

    // The program halts at the break point: the tree goes to its subprogram.
    w_->project_tree()->setCurrentIndex(w_->project_proxy()->index(0, 0));
    ASSERT_TRUE(poll_until_stopped());
    EXPECT_EQ(root().debug.stop_point.hash, at.hash);
    EXPECT_EQ(current(), &root().prog.at(1));

    // A step moves one block on and runs until the next poll.
    const std::string steps_before = field(emulator_control("debug"), "steps");
    w_->on_deb_step();
    EXPECT_EQ(root().debug.run_state, debug_data::running);
    EXPECT_EQ(root().debug.stop_point, break_point());
    EXPECT_TRUE(w_->debugger_poll_timer().isActive());
    EXPECT_NE(field(emulator_control("debug"), "steps"), steps_before);
    ASSERT_TRUE(poll_until_stopped());
    EXPECT_NE(root().debug.stop_point.hash, at.hash);

    // Go: the program runs round to the break point again.
    w_->on_deb_start();
    EXPECT_EQ(root().debug.run_state, debug_data::running);
    ASSERT_TRUE(poll_until_stopped());
    EXPECT_EQ(root().debug.stop_point.hash, at.hash);

    // Navigate goes back to the stop point from anywhere in the tree.
    w_->project_tree()->setCurrentIndex(w_->project_proxy()->index(0, 0));
    ASSERT_NE(current(), &root().prog.at(1));
    w_->on_deb_nav();
    EXPECT_EQ(current(), &root().prog.at(1));

    // Pause: not running until the next poll finds the program standing.
    root().debug.break_points.clear();
    w_->on_add_point();
    w_->on_deb_start();
    ASSERT_EQ(root().debug.run_state, debug_data::running);
    w_->on_deb_pause();
    EXPECT_EQ(root().debug.run_state, debug_data::not_running);
    EXPECT_TRUE(w_->debugger_poll_timer().isActive());
    EXPECT_FALSE(enabled("&Pause"));
    ASSERT_TRUE(poll_until_stopped());
    EXPECT_EQ(highlight.count(), 0);
    EXPECT_TRUE(prompt_.boxes().empty()) << asked();

    // End: the emulator goes, and so do the debug marks.
    const long pid = w_->emulator_pid();
    w_->on_deb_stop();
    expect_idle("ended");
    EXPECT_EQ(highlight.count(), 1);
    EXPECT_FALSE(platform::process_running(static_cast<pid_t>(pid)));
    EXPECT_EQ(w_->emulator_pid(), -1);
    EXPECT_TRUE(enabled("&Start debug emulator"));
}

TEST_F(window_debug, changes_since_the_start_are_asked_about_before_go_and_step)
{
    start_emulator(true);
    ASSERT_TRUE(poll_until_stopped());

    // Yes goes on with the program as it was written.
    root().cpu.reserve = !root().cpu.reserve;
    prompt_.answer_button(QStringLiteral("Yes"));
    w_->on_deb_step();
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    const prompt_box& question = prompt_.boxes().back();
    EXPECT_EQ(question.icon, QMessageBox::Warning);
    EXPECT_EQ(question.title.toStdString(), "Write points");
    EXPECT_EQ(question.text.toStdString(), "There are changes in device. You have to start debug again. Continue?");
    EXPECT_EQ(question.buttons, (QStringList {QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_EQ(prompt_.parents().back(), nullptr);
    EXPECT_EQ(root().debug.run_state, debug_data::running);
    ASSERT_TRUE(poll_until_stopped());

    // No ends the debugging, and the emulator with it.
    const long pid = w_->emulator_pid();
    prompt_.answer_button(QStringLiteral("No"));
    w_->on_deb_start();
    EXPECT_EQ(prompt_.boxes().size(), 2u);
    expect_idle("declined");
    EXPECT_FALSE(platform::process_running(static_cast<pid_t>(pid)));
}

// ---- the end of a debugging that nobody asked for ---------------------------------------------

TEST_F(window_debug, three_silent_polls_end_debugging_with_the_timeout_message)
{
    start_emulator(false);
    const long pid = w_->emulator_pid();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(test::eventually([pid] { return !platform::process_running(static_cast<pid_t>(pid)); }));

    w_->on_deb_timer();
    w_->on_deb_timer();
    EXPECT_EQ(root().debug.target, debug_data::target_emulator);
    EXPECT_TRUE(prompt_.boxes().empty()) << asked();
    w_->on_deb_timer();
    expect_idle("timeout");
    EXPECT_FALSE(w_->debugger_terminate_timer().isActive());
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(shown().back(), ": Timeout. Device disconnected. Debug stopped.");
    EXPECT_FALSE(w_->project_tree()->currentIndex().isValid());
    EXPECT_TRUE(enabled("&Start debug emulator"));
}

TEST_F(window_debug, a_killed_emulator_ends_debugging_without_a_message)
{
    start_emulator(false);
    QSignalSpy highlight(w_.get(), &main_window::clear_highlight);
    EXPECT_FALSE(w_->on_terminate_timer());
    EXPECT_EQ(root().debug.run_state, debug_data::running);

    const long pid = w_->emulator_pid();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // A killed emulator's main thread may show as ended while its other threads still hold
    // the marker's file: wait for both.
    ASSERT_TRUE(test::eventually([pid] { return !platform::process_running(static_cast<pid_t>(pid)) && !emulator_marker(); }));
    EXPECT_TRUE(w_->on_terminate_timer());
    expect_idle("killed");
    EXPECT_FALSE(w_->debugger_terminate_timer().isActive());
    EXPECT_EQ(highlight.count(), 1);
    EXPECT_TRUE(prompt_.boxes().empty()) << asked();
    EXPECT_EQ(w_->emulator_pid(), -1);
    EXPECT_TRUE(enabled("&Start debug emulator"));
}

TEST_F(window_debug, closing_the_window_ends_the_emulator)
{
    start_emulator(false);
    const long pid = w_->emulator_pid();
    w_->remember_saved();
    EXPECT_TRUE(w_->close());
    EXPECT_FALSE(platform::process_running(static_cast<pid_t>(pid)));
    EXPECT_EQ(w_->emulator_pid(), -1);
    EXPECT_EQ(root().debug.target, debug_data::target_none);
}

// ---- the processor as the target --------------------------------------------------------------

class window_debug_device : public window_debug {
protected:
    void SetUp() override
    {
        window_debug::SetUp();
        start(root());
    }

    // The verification dialog's "Debug" button: debugging without verifying.
    void debug_without_verifying() { answer_dialog(2); }
};

TEST_F(window_debug_device, refused_starts_leave_no_state_and_no_target)
{
    root().cpu.ver.modpo = 'H';
    w_->on_deb_start_dev();
    expect_idle("old processor");
    EXPECT_EQ(shown().back(), "Starting debugging: Current device version doesn't support debugging");
    root().cpu.ver.modpo = 'S';

    answer_dialog(QDialog::Rejected);
    w_->on_deb_start_dev();
    expect_idle("verification cancelled");
    EXPECT_EQ(dialogs_run_.back(), "read_write_dlg");
    EXPECT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(sim_->count(), 0u);
}

TEST_F(window_debug_device, the_device_runs_shows_watches_every_fourth_poll_and_takes_no_break_points)
{
    root().debug.break_points.push_back(point_at(0));
    packed_blocks().clear();
    watch w;
    w.str_f = cnumber(cnumber::group_code(0, channel_type_definition::ao), 1).to_text();
    root().debug.watches.clear();
    root().debug.watches.push_back(w);
    w_->update_actions();

    debug_without_verifying();
    w_->on_deb_start_dev();
    ASSERT_EQ(root().debug.target, debug_data::target_device) << asked();
    ASSERT_EQ(root().debug.run_state, debug_data::running);
    // The block list was made for the device without a word to it about the program.
    EXPECT_FALSE(packed_blocks().empty());
    // The debug start button takes the start used last.
    QToolButton* start_button = nullptr;
    for (QToolButton* b : w_->findChildren<QToolButton*>())
        if (b->menu() && b->menu()->actions().contains(action(*w_, "S&tart debug device")))
            start_button = b;
    ASSERT_NE(start_button, nullptr);
    EXPECT_EQ(start_button->defaultAction(), action(*w_, "S&tart debug device"));
    for (const char* a : {"&Pause", "&Step", "&Start/Go", "&Navigate", "&Remove pnts", "S&tart debug device"})
        EXPECT_FALSE(enabled(a)) << a;
    EXPECT_TRUE(enabled("E&nd debug"));

    // A break point added on the device target sends nothing.
    const unsigned long before = sim_->count();
    w_->on_add_point();
    EXPECT_EQ(sim_->count(), before);

    // Over TCP the link stays open between polls and a pulse keeps it alive.
    std::vector<int> read_at;
    for (int tick = 1; tick <= 8; ++tick) {
        root().debug.watches[0].is_readed = false;
        w_->on_deb_timer();
        if (root().debug.watches[0].is_readed)
            read_at.push_back(tick);
        ASSERT_EQ(root().debug.run_state, debug_data::running) << "tick " << tick << "\n" << asked();
    }
    EXPECT_EQ(read_at, (std::vector<int> {4, 8}));
    const unsigned long pulses = sim_->count(0xFF);
    w_->on_deb_pulse_timer();
    EXPECT_EQ(sim_->count(0xFF), pulses + 1);
    for (const char* a : {"&Pause", "&Step", "&Start/Go", "&Navigate", "&Remove pnts"})
        EXPECT_FALSE(enabled(a)) << a;

    // End leaves the program running on the device without debug points.
    w_->on_deb_stop();
    expect_idle("ended");
    sim_->control("device " + std::to_string(cpu_address));
    const std::string debug = sim_->control("debug");
    EXPECT_EQ(field(debug, "running"), "1") << debug;
    EXPECT_EQ(field(debug, "points"), "0") << debug;
    EXPECT_TRUE(prompt_.boxes().empty()) << asked();
}

// ---- hand values --------------------------------------------------------------------------------

class window_hand_values : public window_debug {
protected:
    void SetUp() override
    {
        window_debug::SetUp();
        start(root());
        root().debug.target = debug_data::target_device;
        root().debug.run_state = debug_data::running;
    }

    // The hand-value dialog's answer: the text typed for an analog output, the choice
    // ("on"/"off" as index 0/1) of a discrete one.
    void hand_value(const QString& text, int choice = 0)
    {
        dialogs_.push_back([=](QDialog& d) {
            EXPECT_STREQ(d.metaObject()->className(), "write_hand_value_dlg");
            auto* value = d.findChild<QLineEdit*>(QStringLiteral("value"));
            if (value && !value->isHidden())
                value->setText(text);
            if (auto* on_off = d.findChild<QComboBox*>(QStringLiteral("do_value")))
                on_off->setCurrentIndex(choice);
            return int(QDialog::Accepted);
        });
    }

    std::string last_request() { return sim_->control("last"); }
};

TEST_F(window_hand_values, analog_values_are_limited_and_rounded_discrete_ones_are_a_byte_inputs_send_nothing)
{
    const std::uint32_t ao = cnumber::group_code(0, channel_type_definition::ao);
    const std::uint32_t dout = cnumber::group_code(1, channel_type_definition::do_);
    const std::uint32_t ai = cnumber::group_code(0, channel_type_definition::ai);
    ASSERT_EQ(ao, 120u);
    ASSERT_EQ(dout, 81u);
    auto* output = dynamic_cast<analog_output*>(root().chans.find_channel(cnumber(ao, 2)));
    ASSERT_NE(output, nullptr);
    output->scale = {0.0f, 5.0f};

    struct analog_case {
        const char* typed;
        float sent;
    };
    for (const analog_case& c : {analog_case {"7.5", 5.0f}, analog_case {"-1", 0.0f}, analog_case {"2.123456", 2.12346f},
             analog_case {"5.000004", 5.0f}, analog_case {"0.5", 0.5f}}) {
        cnumber ref(ao, 2);
        hand_value(QString::fromLatin1(c.typed));
        w_->on_set_hand_value(ref, QStringLiteral("1"), QStringLiteral("AO"));
        EXPECT_EQ(last_request(), "14007800" "02" + single_hex(c.sent)) << c.typed;
    }

    struct discrete_case {
        int choice;
        const char* byte;
    };
    for (const discrete_case& c : {discrete_case {0, "01"}, discrete_case {1, "00"}}) {
        cnumber ref(dout, 3);
        hand_value(QString(), c.choice);
        w_->on_set_hand_value(ref, QStringLiteral("0"), QStringLiteral("DO"));
        EXPECT_EQ(last_request(), std::string("1200510003") + c.byte) << c.choice;
    }

    // An input takes no hand value: the dialog may be answered, nothing goes out.
    const unsigned long before = sim_->count();
    cnumber input(ai, 0);
    hand_value(QStringLiteral("3"));
    w_->on_set_hand_value(input, QStringLiteral("1"), QStringLiteral("AI"));
    EXPECT_EQ(sim_->count(), before);

    // Only while debugging: no dialog, nothing sent.
    root().debug.run_state = debug_data::not_running;
    cnumber ref(ao, 2);
    w_->on_set_hand_value(ref, QStringLiteral("1"), QStringLiteral("AO"));
    EXPECT_EQ(sim_->count(), before);
}

// ---- the rest of the debugger's actions ---------------------------------------------------------

TEST_F(window_debug, remove_points_asks_and_empties_the_list_without_a_word_to_the_target)
{
    root().debug.break_points.push_back(break_point(break_point::at_block, 0, 7, "", ""));
    QSignalSpy removed(w_.get(), &main_window::breakpoint_rem);

    prompt_.answer_button(QStringLiteral("No"));
    w_->on_rem_pnts();
    EXPECT_EQ(root().debug.break_points.size(), 1u);
    EXPECT_EQ(removed.count(), 0);
    const prompt_box& question = prompt_.boxes().back();
    EXPECT_EQ(question.title.toStdString(), "Debugging");
    EXPECT_EQ(question.text.toStdString(), "Remove all breakpoints?");
    EXPECT_EQ(question.icon, QMessageBox::Warning);

    prompt_.answer_button(QStringLiteral("Yes"));
    w_->on_rem_pnts();
    EXPECT_TRUE(root().debug.break_points.empty());
    EXPECT_EQ(removed.count(), 1);
}

TEST_F(window_debug, the_watch_dock_holds_the_watch_table_of_the_project)
{
    watch_editor* table = w_->watch_view();
    ASSERT_NE(table, nullptr);
    w_->show_current_editor();
    EXPECT_EQ(table->table()->rowCount(), static_cast<int>(root().debug.watches.size()));

    // An edit in the grid goes into the project's watch list.
    const std::size_t rows = root().debug.watches.size();
    table->table()->setItem(0, watch_editor::param_column, new QTableWidgetItem(QStringLiteral("AO1.3")));
    EXPECT_EQ(root().debug.watches.size(), rows);
    EXPECT_EQ(root().debug.watches[0].str_f, "AO1.3");
}



// The debugger goes to its stop point from whatever page is open; leaving a page that
// refilters the tree (the module list here) must leave the tree's indexes sound for the
// next store.
TEST_F(window_debug, going_to_a_stop_point_from_a_refiltering_page_keeps_the_tree_sound)
{
    ASSERT_NE(dynamic_cast<module_list*>(current()), nullptr);
    for (int i = 0; i < 3; ++i) {
        w_->project_tree()->setCurrentIndex(w_->project_proxy()->index(0, 0));
        root().debug.stop_point = break_point(break_point::at_block, 1, 5, "", "");
        w_->on_deb_nav();
        EXPECT_EQ(current(), &root().prog.at(1));
        EXPECT_TRUE(w_->commit_editor());
        w_->on_assigned_clicked();
    }
}

namespace {

// The window with the editor pages registered, as the program has them.
class window_debug_pages : public window_debug {
protected:
    void SetUp() override
    {
        rows_before_ = editor_registry().size();
        register_editor_pages();
        window_debug::SetUp();
    }
    void TearDown() override
    {
        window_debug::TearDown();
        editor_registry().resize(rows_before_);
    }
    std::size_t rows_before_ = 0;
};

} // namespace

TEST_F(window_debug_pages, a_stop_shows_its_statement_on_the_subprogram_page)
{
    root().prog.at(1).set_text("y = NOT(0)\nz = AND(y; 1)\nw = OR(z; 0)", false, true);
    w_->rebuild_models();
    const break_point at = point_at(1, 1);
    root().debug.break_points.push_back(at);
    start_emulator(false);
    ASSERT_TRUE(poll_until_stopped());
    ASSERT_EQ(current(), &root().prog.at(1));
    auto* page = dynamic_cast<subprogram_editor*>(w_->current_page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->code_editor()->textCursor().block().text(), QStringLiteral("z = AND(y; 1)"));
    EXPECT_TRUE(page->code_editor()->isReadOnly()) << "the text is not edited while debugging";
    w_->on_deb_stop();
}
