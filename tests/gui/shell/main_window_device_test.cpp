// The window's device operations against the simulator: write, read and verify of the
// processor and a panel (over TCP, and once over a serial pty), read-all and write-all with a
// device that does not answer and each answer to "Continue?", an interrupt from the progress
// dialog, verification against device image files, and no second operation while one runs.
#include "device_fixture.h"

#include "comm/datfile.h"
#include "common/validator.h"
#include "gui/dialogs/progress_dlg.h"
#include "gui/models/proxy_model.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/image/program_impl.h"

#include "support/error_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <boost/filesystem.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace device_fixture;
namespace fs = boost::filesystem;

namespace {

// The debugger's view of a block list: each record's hash and subprogram, in order.
std::vector<std::pair<std::uint32_t, std::int32_t>> list_of(const std::vector<packed_block>& blocks)
{
    std::vector<std::pair<std::uint32_t, std::int32_t>> out;
    for (const packed_block& b : blocks)
        out.emplace_back(b.hash, b.subprogram);
    return out;
}

// The same without the names of the user's blocks, which no device image holds: a block
// read back is found by its place alone.
std::vector<std::pair<std::uint32_t, std::int32_t>> places_of(const std::vector<packed_block>& blocks)
{
    // Entries with a subprogram of 0 or more are user blocks and get their hash zeroed. For
    // example (h, 3) becomes (0, 3) while (h, -1) keeps its hash.
    auto out = list_of(blocks);
    for (auto& entry : out)
        if (entry.second >= 0)
            entry.first = 0;
    return out;
}

// Joins all validator messages into lines for test failure output. Each line starts with the
// object's display name when the message has an object.
std::string texts_of(const validator& v)
{
    std::string out;
    for (const validator_message& m : v.messages)
        out += (m.object ? m.object->display_name() + ": " : std::string()) + m.text + "\n";
    return out;
}

// A marker in the block store, to see whether an operation put the store back.
void mark_store()
{
    history_record marker;
    marker.name = "marker";
    // Appended last, so store_marked stays true only while no operation adds records after it or
    // removes it.
    block_store::instance().records.push_back(marker);
}

bool store_marked()
{
    const auto& records = block_store::instance().records;
    // False on an empty store, and false once anything follows the marker.
    return !records.empty() && records.back().name == "marker";
}

class window_device : public window_test {
protected:
    void SetUp() override
    {
        window_test::SetUp();
        // The program name alone on the command line, so each test starts with a new
        // configuration.
        w_ = std::make_unique<main_window>(QStringList {QStringLiteral("zcfg7")});
    }
    void TearDown() override
    {
        // The window goes first, before the base fixture tears down its own state.
        w_.reset();
        window_test::TearDown();
    }

    // The window's configuration becomes the installation, on a simulator of its devices.
    zelta7& set_up(test::wire w = test::wire::tcp)
    {
        auto config = installation();
        // Copies into the window's existing root instead of replacing it, so the returned
        // reference stays valid. rebuild_models then renews the trees for the new contents.
        start(*config, w);
        *w_->root() = *config;
        w_->rebuild_models();
        validator check(w_->root());
        w_->root()->validate(check);
        // The installation must validate cleanly; otherwise the test fails with every message
        // listed.
        EXPECT_TRUE(check.empty()) << texts_of(check);
        return *w_->root();
    }

    // The device as the simulator holds it matches the device of root.
    ::testing::AssertionResult device_matches(module_unit& m, std::uint8_t address)
    {
        // Verifies m against the device at that address over a new link. Any validator message or
        // thrown error becomes a failure carrying its text, so EXPECT_TRUE shows why.
        try {
            auto link = link_to(address, w_->root());
            validator report(w_->root());
            m.verify(report, *link);
            if (report.empty())
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << texts_of(report);
        } catch (const std::exception& e) {
            return ::testing::AssertionFailure() << e.what();
        }
    }

    // Writes the device straight into the simulator, outside the window.
    void write_directly(module_unit& m, std::uint8_t address)
    {
        // Writes through a link of its own, without any of the window's device operations.
        auto link = link_to(address, w_->root());
        m.write(*link);
    }

    std::size_t boxes_titled(const std::string& title) const
    {
        std::size_t n = 0;
        for (const prompt_box& b : prompt_.boxes())
            n += b.title.toStdString() == title ? 1 : 0;
        return n;
    }

    std::unique_ptr<main_window> w_;
};

} // namespace

TEST_F(window_device, the_processor_is_written_verified_and_read_back)
{
    zelta7& root = set_up();

    // Index 0 chooses the processor. Panels are chosen at their panel index plus one, as the panel
    // tests do.
    choose(0);
    w_->write();
    EXPECT_TRUE(device_matches(root.cpu, cpu_address));
    // Right after a write, the written copy matches the project.
    EXPECT_FALSE(w_->differs_from_written());
    // The block list as written, with user block hashes cleared, to compare with the list after
    // the read.
    const auto written_list = places_of(packed_blocks());
    ASSERT_GT(written_list.size(), 4u);

    // A change the device does not hold: the verification reports it and shows its report.
    root.tables.resize(2);
    choose(0);
    // Closes the report dialog that the failed verification opens.
    answer_dialog(0);
    // -1 is verify's result when differences were found.
    EXPECT_EQ(w_->verify(false), -1);
    EXPECT_EQ(dialogs_run_.back(), "validator_dlg");
    EXPECT_EQ(dialog_titles_.back(), "Verification errors");
    EXPECT_TRUE(action(*w_, "&Verify report...")->isEnabled());

    // The read takes the device's value back, with a fresh tree and empty message stores.
    w_->validation()->add(false, "stale", &root.cpu);
    const proxy_model* old_tree = w_->project_proxy();
    packed_blocks().clear();
    choose(0);
    w_->read();
    // The root stays the same object; only its contents change.
    EXPECT_EQ(w_->root(), &root);
    EXPECT_EQ(root.tables.size(), 1u);
    EXPECT_NE(w_->project_proxy(), old_tree);
    EXPECT_TRUE(w_->validation()->empty());
    EXPECT_FALSE(action(*w_, "&Verify report...")->isEnabled());
    // The read leaves the first row of the new tree current.
    EXPECT_EQ(w_->project_tree()->currentIndex(), w_->project_proxy()->index(0, 0));
    EXPECT_TRUE(w_->idle());
    // The debugger finds the device's blocks where the write put them, the generated ones
    // first.
    EXPECT_EQ(places_of(packed_blocks()), written_list);

    choose(0);
    EXPECT_EQ(w_->verify(false), 0);
    EXPECT_EQ(prompt_.boxes().back().title.toStdString(), "Verification");
    EXPECT_EQ(prompt_.boxes().back().text.toStdString(), "Verification success");
}

TEST_F(window_device, a_panel_is_written_verified_and_read_back)
{
    zelta7& root = set_up();
    panel& p = root.panels[panel_a];

    choose(static_cast<int>(panel_a) + 1);
    w_->write();
    EXPECT_TRUE(device_matches(p, address_of_panel(panel_a)));
    // The simulator's control answers: an empty reply for the panel's address, and a log that
    // starts with restarts=0.
    EXPECT_EQ(sim_->control("device " + std::to_string(address_of_panel(panel_a))), "");
    EXPECT_EQ(sim_->control("log").find("restarts=0"), 0u);

    // Changed only in the project after the write, so the read must bring back the device's 12 and
    // Start.
    p.config.light_level = 3;
    p.config.buttons[0].text = "Stop";
    choose(static_cast<int>(panel_a) + 1);
    w_->read();
    const panel& read = w_->root()->panels[panel_a];
    EXPECT_EQ(read.config.light_level, 12);
    EXPECT_EQ(read.config.buttons[0].text, "Start");
    // The panel's link address after the read is the panel's own bus address.
    EXPECT_EQ(read.comm.addr, address_of_panel(panel_a));
    EXPECT_TRUE(w_->validation()->empty());

    choose(static_cast<int>(panel_a) + 1);
    EXPECT_EQ(w_->verify(false), 0);
    EXPECT_EQ(prompt_.boxes().back().text.toStdString(), "Verification success");
}

TEST_F(window_device, the_processor_over_a_serial_line)
{
    zelta7& root = set_up(test::wire::serial);
    // The serial wire gives the processor a link with use_tcp off.
    ASSERT_FALSE(root.cpu.comm.use_tcp);
    choose(0);
    w_->write();
    choose(0);
    EXPECT_EQ(w_->verify(false), 0);
    EXPECT_TRUE(device_matches(root.cpu, cpu_address));
}

TEST_F(window_device, soft_restart_restarts_and_reads_the_modules_back)
{
    zelta7& root = set_up();
    // With cold restart off, the write must leave it off, and the simulator's log must start with
    // exactly one restart.
    root.set_cold_restart(false);
    choose(0, true);
    w_->write();
    EXPECT_FALSE(root.cold_restart());
    const std::string log = sim_->control("log");
    EXPECT_EQ(log.find("restarts=1 "), 0u) << log;
    EXPECT_TRUE(device_matches(root.cpu, cpu_address));
}

TEST_F(window_device, the_debug_button_returns_without_an_exchange)
{
    set_up();
    // The third argument is the dialog's result. verify(true) returns 2 unchanged and contacts no
    // device, and a rejected dialog gives -1.
    choose(0, false, 2);
    EXPECT_EQ(w_->verify(true), 2);
    EXPECT_EQ(protocols_made_, 0);

    choose(0, false, QDialog::Rejected);
    EXPECT_EQ(w_->verify(true), -1);
    EXPECT_EQ(protocols_made_, 0);
    EXPECT_TRUE(prompt_.boxes().empty());
}

TEST_F(window_device, verifying_for_debugging_shows_no_success_box)
{
    zelta7& root = set_up();
    // The device already holds the configuration, so the verification succeeds. verify(true) must
    // then raise no box.
    write_directly(root.cpu, cpu_address);
    choose(0);
    EXPECT_EQ(w_->verify(true), 0);
    EXPECT_TRUE(prompt_.boxes().empty());
}

// ---- interrupt -------------------------------------------------------------------------------

namespace {

// Clicks "Interrupt" of the progress dialog with that title as soon as it shows.
class interrupter {
public:
    // Polls every millisecond. For each visible progress dialog with that title that is not yet
    // interrupted, it runs first once, then clicks Interrupt and counts the click. The
    // interrupted() check keeps the same dialog from being clicked again.
    interrupter(main_window& w, const QString& title, std::function<void()> first = nullptr)
    {
        // w is captured by reference, so the window must outlive this object. The timer is a
        // member and dies with it, which ends the polling.
        QObject::connect(&timer_, &QTimer::timeout, [&w, title, first, this] {
            for (progress_dlg* d : w.findChildren<progress_dlg*>())
                if (d->isVisible() && d->windowTitle() == title && !d->interrupted()) {
                    if (first && !ran_) {
                        ran_ = true;
                        first();
                    }
                    d->findChild<QPushButton*>(QStringLiteral("interrupt"))->click();
                    ++clicks;
                }
        });
        timer_.start(1);
    }
    int clicks = 0;

private:
    QTimer timer_;
    bool ran_ = false;
};

} // namespace

TEST_F(window_device, an_interrupted_hot_write_puts_the_block_store_back)
{
    zelta7& root = set_up();
    // Cold restart off makes this a hot write. Interrupting it must leave the marker as the
    // store's last record.
    root.set_cold_restart(false);
    mark_store();
    // A write's progress dialog is titled with the device name plus " writing"; a read's has the
    // name alone.
    const QString title = QString::fromStdString(root.cpu.display_name() + " writing");
    interrupter press(*w_, title);
    choose(0, true);
    w_->write();
    EXPECT_EQ(press.clicks, 1);
    EXPECT_TRUE(store_marked());
    EXPECT_TRUE(w_->idle());
    EXPECT_FALSE(w_->device_operation_running());
    // No hook outlives the operation.
    EXPECT_EQ(block_history_hook(), nullptr);
}

TEST_F(window_device, an_interrupted_read_leaves_the_project_and_the_store)
{
    zelta7& root = set_up();
    write_directly(root.cpu, cpu_address);
    // The project now differs from the device, so a completed read would change it; the comparison
    // with before shows that nothing changed.
    root.regs.at(0).Umax += 5.0f;
    const zelta7 before(root);
    mark_store();
    interrupter press(*w_, QString::fromStdString(root.cpu.display_name()));
    choose(0);
    w_->read();
    EXPECT_EQ(press.clicks, 1);
    EXPECT_TRUE(store_marked());
    EXPECT_TRUE(*w_->root() == before);
    EXPECT_EQ(block_history_hook(), nullptr);
}

// ---- read all and write all -------------------------------------------------------------------

TEST_F(window_device, write_all_with_the_last_device_silent_ends_with_one_close_button)
{
    // Addresses in silent_ do not answer. Here it is panel_b, the last panel of the run.
    silent_ = {address_of_panel(panel_b)};
    zelta7& root = set_up();
    tick(true, {panel_a, panel_b});
    w_->write_all();
    EXPECT_TRUE(device_matches(root.cpu, cpu_address));
    EXPECT_TRUE(device_matches(root.panels[panel_a], address_of_panel(panel_a)));
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    const prompt_box& box = prompt_.boxes().front();
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title.toStdString(), "Write error");
    EXPECT_EQ(box.text.toStdString().find(root.panels[panel_b].display_name() + ". Write error - "), 0u)
        << box.text.toStdString();
    // There is no device left to go on to, so the error box offers only Close.
    EXPECT_EQ(box.buttons, QStringList {QStringLiteral("Close")});
    EXPECT_FALSE(w_->device_operation_running());
}

TEST_F(window_device, write_all_asks_to_go_on_after_a_silent_device)
{
    // The silent panel is the middle one of three.
    silent_ = {address_of_panel(panel_a)};
    // Each answer gets a new window. boxes counts what came before, so only this run's box is
    // checked.
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        w_ = std::make_unique<main_window>(QStringList {QStringLiteral("zcfg7")});
        zelta7& root = set_up();
        const std::size_t boxes = prompt_.boxes().size();
        prompt_.answer_button(QString::fromUtf8(answer));
        tick(true, {panel_a, panel_b});
        w_->write_all();
        ASSERT_EQ(prompt_.boxes().size(), boxes + 1);
        const prompt_box& box = prompt_.boxes().back();
        // The error box is raised with no parent widget.
        EXPECT_EQ(prompt_.parents().back(), nullptr);
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.title.toStdString(), "Write error");
        EXPECT_EQ(box.buttons, (QStringList {QStringLiteral("Yes"), QStringLiteral("No")}));
        EXPECT_NE(box.text.toStdString().find(". Continue?\n"), std::string::npos);
        EXPECT_TRUE(device_matches(root.cpu, cpu_address));
        // panel_b comes after the silent panel, so it is written only when the answer is Yes.
        EXPECT_EQ(static_cast<bool>(device_matches(root.panels[panel_b], address_of_panel(panel_b))),
                  std::string(answer) == "Yes");
        EXPECT_FALSE(w_->device_operation_running());
    }
}

TEST_F(window_device, read_all_goes_on_or_stops_and_always_leaves_a_fresh_tree)
{
    silent_ = {address_of_panel(panel_a)};
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        w_ = std::make_unique<main_window>(QStringList {QStringLiteral("zcfg7")});
        zelta7& root = set_up();
        write_directly(root.cpu, cpu_address);
        write_directly(root.panels[panel_b], address_of_panel(panel_b));
        // The project differs from the device in an extra table and a light level of 5 where the
        // device holds 12.
        root.tables.resize(2);
        root.panels[panel_b].config.light_level = 5;
        w_->rebuild_models();
        w_->validation()->add(false, "stale", &root.cpu);
        const proxy_model* old_tree = w_->project_proxy();

        const std::size_t boxes = prompt_.boxes().size();
        prompt_.answer_button(QString::fromUtf8(answer));
        tick(true, {panel_a, panel_b});
        w_->read_all();
        ASSERT_EQ(prompt_.boxes().size(), boxes + 1);
        const prompt_box& box = prompt_.boxes().back();
        EXPECT_EQ(prompt_.parents().back(), nullptr);
        // A read error in the middle of the run asks with a Question icon, while the write error
        // above is Critical.
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.title.toStdString(), "Read error");
        EXPECT_EQ(box.text.toStdString().find(root.panels[panel_a].display_name() + ". Read error - "), 0u);
        EXPECT_EQ(box.buttons, (QStringList {QStringLiteral("Yes"), QStringLiteral("No")}));
        // The processor was read before the silent panel; the last panel only after "Yes".
        EXPECT_EQ(root.tables.size(), 1u);
        // 12 is the device's value, read only after Yes. After No, the project's 5 stays.
        EXPECT_EQ(root.panels[panel_b].config.light_level, std::string(answer) == "Yes" ? 12u : 5u);
        // Also after "No": the tree and the stores never point into the lists read.
        EXPECT_NE(w_->project_proxy(), old_tree);
        EXPECT_TRUE(w_->validation()->empty());
        EXPECT_TRUE(w_->idle());
        EXPECT_FALSE(w_->device_operation_running());
    }
}

TEST_F(window_device, read_all_with_the_last_device_silent_informs)
{
    // The silent device is the last one, so the box informs with a single Close button.
    silent_ = {address_of_panel(panel_b)};
    zelta7& root = set_up();
    write_directly(root.cpu, cpu_address);
    tick(true, {panel_b});
    w_->read_all();
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes().front().icon, QMessageBox::Information);
    EXPECT_EQ(prompt_.boxes().front().buttons, QStringList {QStringLiteral("Close")});
    EXPECT_EQ(prompt_.boxes().front().title.toStdString(), "Read error");
}

// ---- verification against device image files ------------------------------------------------

namespace {

class verify_file : public window_device {
protected:
    // The device's image as the image writer leaves it: a data file of that serial number.
    fs::path image_of(module_unit& m, std::uint32_t serial, const fs::path& folder)
    {
        // Returns the name the data file chose for the serial, for example EEPR0012.DAT for serial
        // 12.
        fs::create_directories(folder);
        const comm::datfile_location location {serial, folder};
        comm::datfile file(w_->root(), location, m.ver.pack());
        m.write(file);
        return file.file_path();
    }

    // report: differences are expected, and their report is closed.
    int verify_against(const fs::path& file, int device_index = 0, bool report = false)
    {
        // With Ctrl and Shift held, verify asks for a file, answered here, and compares with it;
        // no device protocol is made.
        pin_keyboard_modifiers(Qt::ControlModifier | Qt::ShiftModifier);
        prompt_.answer_file(QString::fromStdString(file.string()));
        choose(device_index);
        if (report)
            answer_dialog(0);
        return w_->verify(false);
    }

    test::temp_dir dir_ {"zcfg7-verify"};
};

} // namespace

TEST_F(verify_file, processor_images_by_four_and_five_digit_names_in_either_case)
{
    zelta7& root = set_up();
    const fs::path upper4 = image_of(root.cpu, 12, dir_.path() / "a");
    const fs::path upper5 = image_of(root.cpu, 12345, dir_.path() / "b");
    // A four-digit serial is padded with zeros to four digits, while a five-digit one is kept as
    // it is.
    EXPECT_EQ(upper4.filename(), "EEPR0012.DAT");
    EXPECT_EQ(upper5.filename(), "EEPR12345.DAT");
    // A lower-case copy, to check that the name is accepted in either case.
    const fs::path lower4 = dir_.path() / "c" / "eepr0012.dat";
    fs::create_directories(lower4.parent_path());
    fs::copy_file(upper4, lower4);

    mark_store();
    const auto packed = list_of(packed_blocks());
    for (const fs::path& file : {upper4, upper5, lower4}) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(verify_against(file), 0);
        EXPECT_EQ(prompt_.boxes().back().text.toStdString(), "Verification success");
        EXPECT_EQ(prompt_.asked().back().find("message: Verification"), 0u);
    }
    // The first question of the run is the file dialog titled Open config.
    EXPECT_EQ(prompt_.asked().front(), "open_file_name: Open config");
    // Verifying leaves the project's hot-load history and the debugger's list.
    EXPECT_TRUE(store_marked());
    EXPECT_EQ(list_of(packed_blocks()), packed);
    // No protocol was made, so no device was contacted.
    EXPECT_EQ(protocols_made_, 0);

    // A difference from the file is reported.
    root.tables.resize(2);
    EXPECT_EQ(verify_against(upper5, 0, true), -1);
    EXPECT_EQ(dialog_titles_.back(), "Verification errors");
}

TEST_F(verify_file, a_panel_image)
{
    zelta7& root = set_up();
    const fs::path file = image_of(root.panels[panel_a], 4242, dir_.path());
    EXPECT_EQ(verify_against(file, static_cast<int>(panel_a) + 1), 0);
    EXPECT_EQ(prompt_.boxes().back().text.toStdString(), "Verification success");

    // The project's panel is compared with the file, not the file with itself.
    root.panels[panel_a].config.light_level = 3;
    EXPECT_EQ(verify_against(file, static_cast<int>(panel_a) + 1, true), -1);
    EXPECT_EQ(dialog_titles_.back(), "Verification errors");
}

TEST_F(verify_file, names_and_files_it_refuses)
{
    zelta7& root = set_up();
    const fs::path image = image_of(root.cpu, 12, dir_.path());
    // The same contents under a name without the image prefix are refused for the name alone.
    const fs::path other = dir_.path() / "data0012.dat";
    fs::copy_file(image, other);
    EXPECT_EQ(test::error_text([&] { verify_against(other); }), "Invalid .DAT file name");
    EXPECT_TRUE(w_->idle());
    EXPECT_FALSE(w_->device_operation_running());

    // An image of a module that is neither a processor nor a panel.
    {
        // A data file that holds only the header of a qx310 module, under serial 77.
        const comm::datfile_location location {77, dir_.path()};
        comm::datfile bare(w_->root(), location, version(module_modif(device_code::qx310)).pack());
    }
    EXPECT_EQ(test::error_text([&] { verify_against(dir_.path() / "EEPR0077.DAT"); }), "Unknown .DAT file");

    // No file chosen.
    pin_keyboard_modifiers(Qt::ControlModifier | Qt::ShiftModifier);
    // No file chosen: the verification ends with -1.
    prompt_.answer_file(QString());
    choose(0);
    EXPECT_EQ(w_->verify(false), -1);
}

// ---- one operation at a time ------------------------------------------------------------------

TEST_F(window_device, no_second_operation_starts_while_one_runs)
{
    zelta7& root = set_up();
    EXPECT_TRUE(action(*w_, "&Read configuration...")->isEnabled());
    bool checked = false;
    QTimer probe;
    // Runs its checks once, at the first tick while a progress dialog exists, which is during the
    // write below.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (checked || w_->findChildren<progress_dlg*>().empty())
            return;
        checked = true;
        EXPECT_TRUE(w_->device_operation_running());
        for (const char* text : {"&Read configuration...", "&Write configuration...", "&Verify configuration...",
                 "&New", "&Open...", "&Validate configuration"})
            EXPECT_FALSE(action(*w_, text)->isEnabled()) << text;
        const std::size_t dialogs = dialogs_run_.size();
        const std::size_t asked = prompt_.asked().size();
        const int protocols = protocols_made_;
        // Each entry point is called while the write runs and must return without a dialog, a
        // prompt or a protocol.
        w_->read();
        w_->write();
        w_->read_all();
        w_->write_all();
        w_->verify();
        w_->verify_report();
        w_->settings();
        w_->on_new_config();
        w_->on_open_config();
        w_->save_config();
        w_->save_config_as();
        w_->validate();
        w_->on_export_usb();
        w_->on_deb_start_dev();
        EXPECT_EQ(dialogs_run_.size(), dialogs);
        EXPECT_EQ(prompt_.asked().size(), asked);
        EXPECT_EQ(protocols_made_, protocols);
        EXPECT_FALSE(w_->idle());
    });
    probe.start(1);
    choose(0);
    w_->write();
    // checked proves that the probe ran while the write was still going.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(w_->device_operation_running());
    EXPECT_TRUE(action(*w_, "&Read configuration...")->isEnabled());
    EXPECT_TRUE(device_matches(root.cpu, cpu_address));
}
