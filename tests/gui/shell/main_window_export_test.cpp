// The window's side of the USB export, the Modbus reports and the channel configuration files,
// against a recording stand-in for the export services: the image and marker files written,
// the order of the questions, the refusals, the value-to-load lines, the report pages in order
// with a page that could not be written named afterwards, the filter flags, the import of one
// kind only or of nothing.
#include "gui/shell/main_window.h"

#include "comm/datfile.h"
#include "comm/datfile_location.h"
#include "common/exception.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "gui/framework/user_input.h"
#include "gui/shell/export_services.h"
#include "gui/shell/validator_dlg.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/block_store.h"
#include "zelta7/program/program_records.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include "support/device_lists_keeper.h"
#include "support/gui_scripted_prompt.h"
#include "support/temp_dir.h"
#include "support/temp_registry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QDir>
#include <QSettings>
#include <QTreeView>

#include <boost/filesystem.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

// Records every call; its answers are set by the test.
class recording_services : public export_services {
public:
    // Records the call together with the module and start folder the window handed over, then
    // returns the scripted usb_choice; leaving it empty plays a cancelled dialog, which the window
    // must treat as "write nothing".
    std::optional<usb_export_choice> run_export_usb_dlg(QWidget*, zelta7*, module_unit* current,
                                                        const QString& dir) override
    {
        calls.push_back("export_usb_dlg");
        dialog_current = current;
        dialog_dir = dir;
        return usb_choice;
    }
    // The export-to-all counterpart: only the start folder is kept, and an empty usb_all_choice
    // plays a cancelled dialog.
    std::optional<usb_export_all_choice> run_export_usb_all_dlg(QWidget*, zelta7*, const QString& dir) override
    {
        calls.push_back("export_usb_all_dlg");
        dialog_dir = dir;
        return usb_all_choice;
    }

    // Every page writer forwards to page() under a fixed short name, so the report tests can
    // compare both the order of the calls and the paths the window chose against plain string
    // lists.
    bool write_ai_html(const analog_input_groups&, const std::string& p) override { return page("ai", p); }
    bool write_di_html(const discrete_input_groups&, const std::string& p) override { return page("di", p); }
    bool write_ao_html(const analog_output_groups&, const std::string& p) override { return page("ao", p); }
    bool write_do_html(const discrete_output_groups&, const std::string& p) override { return page("do", p); }
    bool write_regs_html(const regulator_list&, const std::string& p) override { return page("regs", p); }
    bool write_tbls_html(const std::string& p) override { return page("tbls", p); }
    bool write_old_ai_html(const analog_input_groups&, const std::string& p) override { return page("old_ai", p); }
    bool write_old_di_html(const discrete_input_groups&, const std::string& p) override { return page("old_di", p); }
    bool write_old_ao_html(const analog_output_groups&, const std::string& p) override { return page("old_ao", p); }
    bool write_old_do_html(const discrete_output_groups&, const std::string& p) override { return page("old_do", p); }
    bool write_old_regs_html(const regulator_list&, const std::string& p) override { return page("old_regs", p); }

    // Records the workbook instead of building one, so the tests see the target path, the pages in
    // the order given and the quit flag for each call.
    void generate_xls(const std::string& path, const std::vector<report_page>& pages, bool quit) override
    {
        calls.push_back("generate_xls");
        workbooks.push_back({path, pages, quit});
    }

    // Each exporter leaves a tree whose root carries its own kind, so the test can read the
    // written file back and see which exporter filled which file.
    void export_conf_ai(s11n::storage& s, const analog_input_groups&, const zelta7&, conf_filter f) override
    {
        exported(s, "ainputs", f);
    }
    void export_conf_di(s11n::storage& s, const discrete_input_groups&, const zelta7&, conf_filter f) override
    {
        exported(s, "dinputs", f);
    }
    void export_conf_ao(s11n::storage& s, const analog_output_groups&, const zelta7&, conf_filter f) override
    {
        exported(s, "aoutputs", f);
    }
    void export_conf_do(s11n::storage& s, const discrete_output_groups&, const zelta7&, conf_filter f) override
    {
        exported(s, "doutputs", f);
    }

    // Each importer acts only on its own root element and then enables the first channel; one
    // that is told to fail throws before it changed anything, as the real ones do.
    std::vector<std::string> import_conf_ai(analog_input_groups& g, const s11n::storage& s, zelta7&) override
    {
        // Enabling the first channel of the first group is the visible mark that this importer
        // applied; the tests check it per kind to prove that one kind changed and the others did
        // not.
        return imported("ainputs", s, [&] { g.item(0).item(0).enabled = true; });
    }
    std::vector<std::string> import_conf_di(discrete_input_groups& g, const s11n::storage& s, zelta7&) override
    {
        return imported("dinputs", s, [&] { g.item(0).item(0).enabled = true; });
    }
    std::vector<std::string> import_conf_ao(analog_output_groups& g, const s11n::storage& s, zelta7&) override
    {
        return imported("aoutputs", s, [&] { g.item(0).item(0).enabled = true; });
    }
    std::vector<std::string> import_conf_do(discrete_output_groups& g, const s11n::storage& s, zelta7&) override
    {
        return imported("doutputs", s, [&] { g.item(0).item(0).enabled = true; });
    }

    // One generate_xls call as the window made it.
    struct workbook {
        std::string path;
        std::vector<report_page> pages;
        bool quit;
    };

    // Every service call in order, across all runs of a test; the tests compare slices of it or
    // clear it between runs.
    std::vector<std::string> calls;
    // Module and folder of the latest USB dialog call; the folder is overwritten by either dialog.
    module_unit* dialog_current = nullptr;
    QString dialog_dir;
    // Scripted dialog answers; an empty optional means the user cancelled.
    std::optional<usb_export_choice> usb_choice;
    std::optional<usb_export_all_choice> usb_all_choice;
    // Pages whose writer answers "no rows", and pages whose writer fails.
    std::set<std::string> empty_pages;
    // Pages whose writer throws, so that the window's report of unwritten files can be checked.
    std::set<std::string> failing_pages;
    // Path of every page writer call, in call order, including writers that threw.
    std::vector<std::string> page_paths;
    std::vector<workbook> workbooks;
    // One filter per export_conf_* call, in call order.
    std::vector<conf_filter> filters;
    // What the matching importer returns as channels it could not apply.
    std::vector<std::string> not_applied;
    // Makes the matching importer throw before it changes anything.
    bool import_fails = false;

private:
    // The call and its path are recorded before the throw, so a failing page still shows up in
    // calls and page_paths; false means the page had no rows, which the window answers by leaving
    // it out of the workbook.
    bool page(const std::string& name, const std::string& path)
    {
        calls.push_back(name);
        page_paths.push_back(path);
        if (failing_pages.count(name))
            throw exception("Cannot write " + path);
        return empty_pages.count(name) == 0;
    }
    // Names the root after the kind and adds one child, so the file written from this storage is a
    // non-empty XML document.
    void exported(s11n::storage& s, const char* root, conf_filter f)
    {
        calls.push_back(std::string("export_") + root);
        filters.push_back(f);
        s.name() = root;
        s.put("name", std::string("channel"));
    }
    // The call is recorded before the root check, so every importer appears in calls even when
    // only one kind matches; a foreign root yields an empty list and no change, which the window
    // must read as nothing applied.
    std::vector<std::string> imported(const char* root, const s11n::storage& s, const std::function<void()>& change)
    {
        calls.push_back(std::string("import_") + root);
        if (s.name() != root)
            return {};
        if (import_fails)
            throw exception("broken element");
        change();
        return not_applied;
    }
};

// The scripted prompt that also keeps the folder each file dialog started at.
class start_recording_prompt : public test::scripted_prompt {
public:
    // Keeps the start folder and the filter of each file dialog, then gives the scripted answer;
    // an empty answer is how the tests cancel.
    QString open_file_name(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        starts.push_back(dir);
        filters.push_back(filter);
        return scripted_prompt::open_file_name(parent, caption, dir, filter);
    }
    QString save_file_name(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        starts.push_back(dir);
        filters.push_back(filter);
        return scripted_prompt::save_file_name(parent, caption, dir, filter);
    }
    std::vector<QString> starts;
    std::vector<QString> filters;
};

// Goes through std::string, so the test paths are expected to be plain ASCII.
QString qpath(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// Whole file as bytes; a file that does not exist yields an empty string rather than an error.
std::string export_file_text(const fs::path& p)
{
    std::ifstream in(p.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets a temporary registry, a window built with the recording services in place and a
// prompt that answers from a script.
class window_export : public test::temp_registry {
protected:
    void SetUp() override
    {
        // Clearing the "zcfg7" settings means no remembered USB folder or import file survives
        // from an earlier test, which the "nothing remembered yet" checks rely on.
        test::temp_registry::SetUp();
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        // Installed before the window is built and removed only after it is destroyed, so the
        // window never runs without these services.
        export_services::install(&services_);
        window_ = std::make_unique<main_window>();
        prompt_ = std::make_unique<start_recording_prompt>();
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp; the dialog runner is reset here as well, in
        // case a test stopped before resetting its own.
        prompt_.reset();
        window_.reset();
        export_services::install(nullptr);
        install_dialog_runner(nullptr);
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        test::temp_registry::TearDown();
    }

    main_window& w() { return *window_; }
    zelta7& root() { return *window_->root(); }
    start_recording_prompt& prompt() { return *prompt_; }
    recording_services& services() { return services_; }

    // A panel module on the bus for panel slot i.
    panel& panel_on_bus(std::size_t i, std::uint32_t type = 1553)
    {
        root().modules.make_module(type, false).address = static_cast<std::uint32_t>(41 + i);
        w().rebuild_models();
        return root().panels[i];
    }

    // Simulates the single-device dialog's answer: the device to write and a destination of serial
    // number and folder as a UTF-16 string.
    usb_export_choice choose(module_unit& device, std::uint32_t serial, const fs::path& folder)
    {
        usb_export_choice c;
        c.module = &device;
        c.dest = {serial, qpath(folder).toStdU16String()};
        return c;
    }
    // One row of the export-to-all answer, built like choose().
    usb_export_target target(module_unit& device, std::uint32_t serial, const fs::path& folder)
    {
        usb_export_target t;
        t.device = &device;
        t.serial = serial;
        t.dir = qpath(folder).toStdU16String();
        return t;
    }

    // Expected image and marker paths always lie in dir_, whatever folder a choice names; for
    // serial 12345 the tests expect EEPR12345.DAT and eepr12345.upl.
    fs::path image(std::uint32_t serial) const { return comm::datfile_name({serial, dir_.path()}, true); }
    fs::path marker(std::uint32_t serial) const { return comm::make_upl_file({serial, dir_.path()}); }

    // Reads the folder the window stores after a USB export; an empty string means nothing was
    // stored.
    QString remembered_folder() const
    {
        return QSettings(QStringLiteral("zcfg7"), QString()).value(QStringLiteral("UsbExpPSettings/folder")).toString();
    }

    // Flattens every shown box to "title: text"; an untitled box gives a leading ": ".
    std::vector<std::string> box_texts() const
    {
        std::vector<std::string> out;
        for (const prompt_box& b : prompt_->boxes())
            out.push_back(b.title.toStdString() + ": " + b.text.toStdString());
        return out;
    }

    // Matches the full text including the ampersand; on a miss the failure is logged and a fresh
    // action parented to the window is returned, so the caller never dereferences null.
    QAction* action(const char* text)
    {
        for (QAction* a : w().findChildren<QAction*>())
            if (a->text() == QLatin1String(text))
                return a;
        ADD_FAILURE() << "no action " << text;
        return new QAction(&w());
    }

    // Created with the fixture and holding only what a test writes, which is why fs::is_empty and
    // file counts work as checks.
    test::temp_dir dir_ {"zcfg7-export"};

private:
    // Declared first, so it is destroyed after the services and the window.
    test::device_lists_keeper kept_;
    // Declared before the window, so it outlives it even without TearDown.
    recording_services services_;
    std::unique_ptr<main_window> window_;
    std::unique_ptr<start_recording_prompt> prompt_;
};

} // namespace

// ---- the real services ----------------------------------------------------------------------

TEST(window_export_services, without_an_installed_set_the_report_and_the_files_are_open_to_the_user)
{
    // No fixture here, so no recording set is installed and the window runs against its real
    // services.
    test::device_lists_keeper kept;
    main_window w;
    w.update_actions();
    // The report export and both configuration-file actions must be enabled with the real services
    // as well.
    for (const char* text : {"&Export modbus addresses...", "&Export conf", "&Import conf..."}) {
        QAction* found = nullptr;
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text() == QLatin1String(text))
                found = a;
        ASSERT_NE(found, nullptr) << text;
        EXPECT_TRUE(found->isEnabled()) << text;
    }
}

// Single export works without a panel; export to all needs at least one panel module on the bus.
TEST_F(window_export, with_services_the_usb_exports_follow_the_device_rules_and_the_files_are_enabled)
{
    w().update_actions();
    EXPECT_TRUE(action("&Export to USB...")->isEnabled());
    EXPECT_FALSE(action("&Export to USB all...")->isEnabled());
    EXPECT_TRUE(action("&Export modbus addresses...")->isEnabled());
    EXPECT_TRUE(action("&Export conf")->isEnabled());
    EXPECT_TRUE(action("&Import conf...")->isEnabled());
    // After a panel module joins the bus, export to all becomes available.
    panel_on_bus(0);
    w().update_actions();
    EXPECT_TRUE(action("&Export to USB all...")->isEnabled());
    // While debugging, neither export runs.
    root().debug.run_state = debug_data::running;
    w().update_actions();
    EXPECT_FALSE(action("&Export to USB...")->isEnabled());
    EXPECT_FALSE(action("&Export to USB all...")->isEnabled());
    root().debug.run_state = debug_data::not_running;
}

// ---- value to load -------------------------------------------------------------------------------

TEST_F(window_export, value_to_load_lines_by_kind_in_their_order)
{
    // From version 'P' on, a hand-set limit no longer counts as something to load; the steps below
    // toggle this.
    zelta7& r = root();
    r.cpu.ver.modpo = 'P';
    r.regs.resize(4);
    r.tables.resize(2);
    // Four regulators and two tables at their defaults need nothing loaded: the empty string means
    // no question.
    EXPECT_EQ(main_window::value_to_load_lines(r), "");

    // The channels and regulators below are changed step by step; each step keeps the previous
    // ones, so the expected lines describe the cumulative state.
    analog_input& ai = r.chans.analog_inputs().item(3).item(2);
    analog_output& ao = r.chans.analog_outputs().item(39).item(7);
    regulator& master = r.regs.at(0);
    regulator& slave = r.regs.at(1);
    regulator& other = r.regs.at(2);

    struct step {
        const char* what;
        std::function<void()> change;
        const char* lines;
    };
    // The expected value is the text after "Value to load:" and always has the same order: chans,
    // reg tasker, reg coef, tables. For example, "and a table" adds " - tables" after the
    // still-pending " - reg coef".
    const step steps[] = {
        // An editable limit on its own is loaded hot.
        {"editable limit", [&] { ai.limits[2].enabled = ai.limits[2].editable = true; }, ""},
        {"limit set by hand from P on", [&] { ai.limits[2].is_hand = true; ai.edited_hot = false; }, ""},
        {"before P a hand limit counts", [&] { r.cpu.ver.modpo = 'O'; }, "\n - chans"},
        {"back to P", [&] { r.cpu.ver.modpo = 'P'; }, ""},
        {"an analog output", [&] { ao.limits[5].enabled = ao.limits[5].editable = true; ao.edited_hot = false; },
         "\n - chans"},
        {"output back hot", [&] { ao.edited_hot = true; }, ""},
        // A regulator's task: enabled, no cascade, a valid task channel.
        {"task flag alone", [&] { other.load_hot_task = false; }, ""},
        {"enabled", [&] { other.enabled = true; }, ""},
        {"valid task channel", [&] { other.task_chan = cnumber(40, 7); }, "\n - reg tasker"},
        {"index past the group", [&] { other.task_chan = cnumber(40, 8); }, ""},
        {"a subprogram", [&] { other.task_chan = cnumber(cnumber::subprogram_code, 3); }, "\n - reg tasker"},
        {"cascade", [&] { other.casc = true; }, ""},
        // Coefficients: every regulator but a cascade slave.
        {"slave's coefficients", [&] { master.casc = true; slave.load_hot_coef = false; }, ""},
        {"no cascade", [&] { master.casc = false; }, "\n - reg coef"},
        {"and a table", [&] { r.tables.at(1).is_load = false; }, "\n - reg coef\n - tables"},
        {"all four", [&] { ai.edited_hot = false; ai.limits[2].is_hand = false; other.casc = false; },
         "\n - chans\n - reg tasker\n - reg coef\n - tables"},
    };
    // A failing step is named through its "what".
    for (const step& s : steps) {
        s.change();
        EXPECT_EQ(main_window::value_to_load_lines(r), s.lines) << s.what;
    }
}

// ---- one device ---------------------------------------------------------------------------------

TEST_F(window_export, the_processor_goes_into_its_image_and_marker_and_the_folder_is_remembered)
{
    // Only the project path is set; with no remembered folder the dialog must start at that path's
    // folder.
    w().set_current_path(QStringLiteral("/projects/plant/line.zlt7"));
    services().usb_choice = choose(root().cpu, 12345, dir_.path());
    // No tables and no marked channels: no values question, and the image did not exist, so no
    // replace question either.
    w().on_export_usb();

    EXPECT_EQ(services().calls, std::vector<std::string> {"export_usb_dlg"});
    EXPECT_EQ(services().dialog_current, &root().cpu);
    // No folder remembered yet: the project's.
    EXPECT_EQ(services().dialog_dir, QStringLiteral("/projects/plant"));
    EXPECT_EQ(image(12345).filename().string(), "EEPR12345.DAT");
    EXPECT_TRUE(fs::is_regular_file(image(12345)));
    ASSERT_TRUE(fs::is_regular_file(marker(12345)));
    EXPECT_EQ(marker(12345).filename().string(), "eepr12345.upl");
    // The marker is created empty; its name alone is what the device reads.
    EXPECT_EQ(fs::file_size(marker(12345)), 0u);
    EXPECT_EQ(remembered_folder(), qpath(dir_.path()));
    EXPECT_TRUE(prompt().boxes().empty()) << box_texts().front();
    // After a USB export the window holds no debug target and no device operation.
    EXPECT_EQ(root().debug.target, debug_data::target_none);
    EXPECT_TRUE(w().idle());
    EXPECT_FALSE(w().device_operation_running());

    // The next export starts at the remembered folder.
    prompt().answer_button(QStringLiteral("Cancel"));
    w().on_export_usb();
    EXPECT_EQ(services().dialog_dir, qpath(dir_.path()));
}

TEST_F(window_export, the_single_export_asks_values_then_replace_before_writing_and_cancel_keeps_everything)
{
    // One table that is not loaded hot makes the values question list " - tables".
    root().tables.resize(1);
    root().tables.at(0).is_load = false;
    {
        // Existing image and marker let the test see whether either one was touched.
        std::ofstream(image(12).string()) << "old image";
        std::ofstream(marker(12).string()) << "old marker";
    }
    services().usb_choice = choose(root().cpu, 12, dir_.path());

    // Answers are used in order: Continue for the values question, Cancel for the replace
    // question.
    prompt().answer_button(QStringLiteral("Continue"));
    prompt().answer_button(QStringLiteral("Cancel"));
    w().on_export_usb();
    ASSERT_EQ(prompt().boxes().size(), 2u);
    const prompt_box& values = prompt().boxes()[0];
    EXPECT_EQ(values.title, QStringLiteral("Prepare to usb"));
    EXPECT_EQ(values.text, QStringLiteral("Value to load:\n - tables"));
    EXPECT_EQ(values.buttons, (QStringList {QStringLiteral("Continue"), QStringLiteral("Cancel")}));
    EXPECT_EQ(values.icon, QMessageBox::Warning);
    // The values question has no parent, while the path error further down is parented to the
    // window.
    EXPECT_EQ(prompt().parents()[0], nullptr);
    const prompt_box& replace = prompt().boxes()[1];
    EXPECT_EQ(replace.title, QStringLiteral("Prepare to usb"));
    EXPECT_EQ(replace.text, QString::fromStdString("File " + image(12).string() + " already exist, replace?"));
    EXPECT_EQ(replace.buttons, (QStringList {QStringLiteral("Yes"), QStringLiteral("Cancel")}));
    // Kept: both files as they were, and no folder remembered.
    EXPECT_EQ(export_file_text(image(12)), "old image");
    EXPECT_EQ(export_file_text(marker(12)), "old marker");
    EXPECT_TRUE(remembered_folder().isEmpty());

    // Cancelling the values question stops before the replace question.
    prompt().answer_button(QStringLiteral("Cancel"));
    w().on_export_usb();
    // Only one box more: the values question, and its Cancel ends the export.
    EXPECT_EQ(prompt().boxes().size(), 3u);

    // Yes replaces the image and empties the marker.
    prompt().answer_button(QStringLiteral("Continue"));
    prompt().answer_button(QStringLiteral("Yes"));
    w().on_export_usb();
    // Two boxes more: both questions were asked again and answered so the export runs.
    EXPECT_EQ(prompt().boxes().size(), 5u);
    EXPECT_NE(export_file_text(image(12)), "old image");
    EXPECT_EQ(fs::file_size(marker(12)), 0u);
    EXPECT_EQ(remembered_folder(), qpath(dir_.path()));
}

TEST_F(window_export, a_panel_skips_the_values_question_and_a_missing_folder_is_refused)
{
    // A panel with a table still not loaded: the values question is asked only for the processor.
    panel& p = panel_on_bus(2);
    root().tables.resize(1);
    root().tables.at(0).is_load = false;

    // A folder that does not exist is refused before anything is written.
    services().usb_choice = choose(p, 7, dir_.path() / "gone");
    w().on_export_usb();
    ASSERT_EQ(prompt().boxes().size(), 1u);
    EXPECT_EQ(prompt().boxes()[0].title, QStringLiteral("An error occurred"));
    EXPECT_EQ(prompt().boxes()[0].text, QStringLiteral("Path is not exist"));
    EXPECT_EQ(prompt().boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompt().parents()[0], &w());
    EXPECT_TRUE(fs::is_empty(dir_.path()));

    // An empty folder gets the same refusal.
    services().usb_choice = choose(p, 7, fs::path());
    w().on_export_usb();
    EXPECT_EQ(prompt().boxes().size(), 2u);
    EXPECT_EQ(prompt().boxes()[1].text, QStringLiteral("Path is not exist"));

    services().usb_choice = choose(p, 7, dir_.path());
    w().on_export_usb();
    // Still two boxes: an existing folder without old files needs no question.
    EXPECT_EQ(prompt().boxes().size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(image(7)));
    EXPECT_TRUE(fs::is_regular_file(marker(7)));

    // A cancelled dialog writes nothing and asks nothing.
    services().usb_choice.reset();
    fs::remove(image(7));
    w().on_export_usb();
    EXPECT_FALSE(fs::exists(image(7)));
    EXPECT_EQ(prompt().boxes().size(), 2u);
}

TEST_F(window_export, the_hot_check_comes_after_the_replace_question_and_can_stop_the_export)
{
    // The global block store is replaced below; it is saved first and restored at the end so other
    // tests see it unchanged.
    std::unique_ptr<history_data> saved = block_store::snapshot();
    zelta7& r = root();
    auto& out = r.chans.discrete_outputs().item(0).item(0);
    out.enabled = true;
    out.use_phys = true;
    r.prog.resize(1);
    r.prog.at(0).set_text("c = sub(5;1)", true, true);
    update_subprogram_names(r.prog);
    // The store holds the program as written cold; then a change touches the physical output.
    block_id_manager& m = program_write_store();
    program::generate_blocks(r, r.prog.generated());
    m.history = block_store::instance();
    m.cold_update(r.prog);
    m.feed(r.prog);
    block_store::replace(m.history);
    r.prog.at(0).set_text("c = sub(5;1)\nresult(DO1.1;c)\n", true, true);

    // An existing image makes the replace question come first, so its order against the hot check
    // can be seen.
    std::ofstream(image(5).string()) << "old image";
    services().usb_choice = choose(r.cpu, 5, dir_.path());
    std::vector<std::string> order;
    // Each question records itself while open, so the order of questions and the hot dialog can be
    // read off afterwards.
    prompt().while_open = [&] { order.push_back("question"); };
    bool go_on_shown = false;
    bool select_shown = true;
    // Stands in for the hot blocks dialog: it records which buttons the window left visible and
    // returns 0, closing it without going on.
    install_dialog_runner([&](QDialog& d) {
        order.push_back("hot blocks");
        go_on_shown = !d.findChild<QPushButton*>(QStringLiteral("go_on"))->isHidden();
        select_shown = !d.findChild<QPushButton*>(QStringLiteral("go"))->isHidden();
        return 0;
    });
    // Yes answers the replace question; the hot check follows it.
    prompt().answer_button(QStringLiteral("Yes"));
    w().on_export_usb();
    install_dialog_runner(nullptr);
    prompt().while_open = nullptr;

    std::vector<std::string> texts = box_texts();
    ASSERT_FALSE(texts.empty());
    // The replace question is the last box, and the hot dialog is the last entry in the order, so
    // the hot check came after it.
    EXPECT_NE(texts.back().find("already exist, replace?"), std::string::npos);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.back(), "hot blocks");
    EXPECT_TRUE(go_on_shown);
    EXPECT_FALSE(select_shown);
    // Closed without going on: the image stays as it was, no marker, no folder.
    EXPECT_EQ(export_file_text(image(5)), "old image");
    EXPECT_FALSE(fs::exists(marker(5)));
    EXPECT_TRUE(remembered_folder().isEmpty());
    EXPECT_FALSE(w().device_operation_running());
    block_store::restore(std::move(saved));
}

TEST_F(window_export, a_marker_that_cannot_be_made_is_reported_and_the_image_stays)
{
    panel& p = panel_on_bus(5);
    // A folder where the marker file should go.
    fs::create_directory(marker(51));
    services().usb_choice = choose(p, 51, dir_.path());
    w().on_export_usb();
    // One untitled box, with no parent.
    EXPECT_EQ(box_texts(), std::vector<std::string> {": Cannot create upl file."});
    EXPECT_EQ(prompt().parents()[0], nullptr);
    EXPECT_TRUE(fs::is_regular_file(image(51)));
    // The folder is stored although the marker failed.
    EXPECT_EQ(remembered_folder(), qpath(dir_.path()));

    // The export to all reports it too; the other devices are written.
    usb_export_all_choice all;
    all.dir = qpath(dir_.path()).toStdU16String();
    all.targets = {target(root().cpu, 50, dir_.path()), target(p, 51, dir_.path())};
    services().usb_all_choice = all;
    // Removing the image lets the test see it rewritten and keeps the replace question out.
    fs::remove(image(51));
    w().on_export_usb_all();
    // Exactly one more box: the marker error of serial 51; serial 50 went through.
    EXPECT_EQ(prompt().boxes().size(), 2u);
    EXPECT_TRUE(fs::is_regular_file(marker(50)));
    EXPECT_TRUE(fs::is_regular_file(image(51)));
}

// ---- all devices --------------------------------------------------------------------------------

TEST_F(window_export, a_repeated_serial_number_writes_nothing)
{
    panel& p1 = panel_on_bus(0);
    panel& p2 = panel_on_bus(3);
    usb_export_all_choice all;
    all.dir = qpath(dir_.path()).toStdU16String();
    // Serial 31 is given to the processor and to the second panel.
    all.targets = {target(root().cpu, 31, dir_.path()), target(p1, 32, dir_.path()), target(p2, 31, dir_.path())};
    services().usb_all_choice = all;
    w().on_export_usb_all();

    ASSERT_EQ(prompt().boxes().size(), 1u);
    EXPECT_EQ(prompt().boxes()[0].title, QStringLiteral("Prepare to usb"));
    EXPECT_EQ(prompt().boxes()[0].text, QStringLiteral("Serial num dublication 31"));
    EXPECT_EQ(prompt().boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompt().boxes()[0].buttons, QStringList {QStringLiteral("Close")});
    EXPECT_EQ(prompt().parents()[0], nullptr);
    // The duplicate is found before any device is written or any folder stored.
    EXPECT_TRUE(fs::is_empty(dir_.path()));
    EXPECT_TRUE(remembered_folder().isEmpty());
}

TEST_F(window_export, all_devices_remember_the_folder_first_and_ask_per_device_after_the_values)
{
    panel& p1 = panel_on_bus(0);
    panel& p2 = panel_on_bus(4);
    root().tables.resize(1);
    root().tables.at(0).is_load = false;
    // Only serial 22, the first panel, has an old image, so the replace question appears between
    // the devices.
    std::ofstream(image(22).string()) << "old image";

    usb_export_all_choice all;
    all.dir = qpath(dir_.path()).toStdU16String();
    all.targets = {target(root().cpu, 21, dir_.path()), target(p1, 22, dir_.path()), target(p2, 23, dir_.path())};
    services().usb_all_choice = all;

    // Continue answers the values question; Cancel answers the replace question for serial 22 and
    // ends the run.
    prompt().answer_button(QStringLiteral("Continue"));
    prompt().answer_button(QStringLiteral("Cancel"));
    w().on_export_usb_all();
    EXPECT_EQ(box_texts(), (std::vector<std::string> {"Prepare to usb: Value to load:\n - tables",
                               "Prepare to usb: File " + image(22).string() + " already exist, replace?"}));
    // The processor was written before the question; the rest of the run stopped there.
    EXPECT_TRUE(fs::is_regular_file(image(21)));
    EXPECT_TRUE(fs::is_regular_file(marker(21)));
    EXPECT_EQ(export_file_text(image(22)), "old image");
    EXPECT_FALSE(fs::exists(marker(22)));
    EXPECT_FALSE(fs::exists(image(23)));
    EXPECT_EQ(remembered_folder(), qpath(dir_.path()));

    // Without the processor no values question; every device is written.
    all.targets = {target(p1, 22, dir_.path()), target(p2, 23, dir_.path())};
    services().usb_all_choice = all;
    // Yes answers the replace question for serial 22.
    prompt().answer_button(QStringLiteral("Yes"));
    w().on_export_usb_all();
    // One box more, the replace question.
    EXPECT_EQ(prompt().boxes().size(), 3u);
    EXPECT_NE(export_file_text(image(22)), "old image");
    for (std::uint32_t serial : {22u, 23u}) {
        EXPECT_TRUE(fs::is_regular_file(image(serial))) << serial;
        EXPECT_TRUE(fs::is_regular_file(marker(serial))) << serial;
    }
}

TEST_F(window_export, all_devices_stop_at_a_missing_folder_keeping_what_was_written)
{
    panel& p1 = panel_on_bus(1);
    usb_export_all_choice all;
    all.dir = qpath(dir_.path()).toStdU16String();
    // The first target is valid; the second names a folder that does not exist.
    all.targets = {target(root().cpu, 41, dir_.path()), target(p1, 42, dir_.path() / "gone")};
    services().usb_all_choice = all;
    w().on_export_usb_all();
    EXPECT_EQ(box_texts(), std::vector<std::string> {"An error occurred: Path is not exist"});
    EXPECT_TRUE(fs::is_regular_file(image(41)));
    EXPECT_TRUE(fs::is_regular_file(marker(41)));
    // The missing folder is reported, not created.
    EXPECT_FALSE(fs::exists(dir_.path() / "gone"));
}

// ---- reports --------------------------------------------------------------------------------------

TEST_F(window_export, the_report_writes_both_layouts_in_order_and_their_workbooks)
{
    // One table, so the tables page is written.
    root().tables.resize(1);
    const std::string folder = dir_.path().string();
    // Answered without an extension: the workbook gets ".xlsx" and the pages are written as HTML
    // beside it.
    prompt().answer_save_file(qpath(dir_.path() / "report"));
    w().on_report();

    EXPECT_EQ(prompt().asked(), std::vector<std::string> {"save_file_name: Save report"});
    ASSERT_EQ(prompt().filters.size(), 1u);
    EXPECT_EQ(prompt().filters[0], QStringLiteral("Excel files (*.xlsx)"));
    // All current pages, their workbook, then the old layout's pages and its workbook; the old
    // layout has no tables page.
    EXPECT_EQ(services().calls,
              (std::vector<std::string> {"ai", "di", "ao", "do", "regs", "tbls", "generate_xls", "old_ai", "old_di",
                                         "old_ao", "old_do", "old_regs", "generate_xls"}));
    EXPECT_EQ(services().page_paths,
              (std::vector<std::string> {folder + "/ai.html", folder + "/di.html", folder + "/ao.html",
                                         folder + "/do.html", folder + "/regs.html", folder + "/tbls.html",
                                         folder + "/old_ai.html", folder + "/old_di.html", folder + "/old_ao.html",
                                         folder + "/old_do.html", folder + "/old_regs.html"}));
    ASSERT_EQ(services().workbooks.size(), 2u);
    const auto& current = services().workbooks[0];
    EXPECT_EQ(current.path, folder + "/report.xlsx");
    // Only the second workbook call carries quit.
    EXPECT_FALSE(current.quit);
    std::vector<std::string> rows;
    for (const report_page& p : current.pages)
        rows.push_back(p.path + "|" + p.sheet + "|" + p.title);
    EXPECT_EQ(rows, (std::vector<std::string> {folder + "/ai.html|AI|Channel groups AI",
                        folder + "/di.html|DI|Channel groups DI", folder + "/ao.html|AO|Channel groups AO",
                        folder + "/do.html|DO|Channel groups DO", folder + "/regs.html|REG|Regulators list",
                        folder + "/tbls.html|TBLS|Tables list"}));
    const auto& old = services().workbooks[1];
    EXPECT_EQ(old.path, folder + "/old_report.xlsx");
    EXPECT_TRUE(old.quit);
    rows.clear();
    for (const report_page& p : old.pages)
        rows.push_back(p.path + "|" + p.sheet + "|" + p.title);
    // Old pages carry the sheet names but no titles.
    EXPECT_EQ(rows, (std::vector<std::string> {folder + "/old_ai.html|AI|", folder + "/old_di.html|DI|",
                        folder + "/old_ao.html|AO|", folder + "/old_do.html|DO|", folder + "/old_regs.html|REG|"}));
    EXPECT_TRUE(prompt().boxes().empty());
    EXPECT_TRUE(w().idle());
}

TEST_F(window_export, pages_without_rows_or_not_written_stay_out_of_the_workbook_and_the_unwritten_are_named)
{
    const std::string folder = dir_.path().string();
    // "di" and "old_regs" have no rows; "ao" and "old_ai" throw.
    services().empty_pages = {"di", "old_regs"};
    services().failing_pages = {"ao", "old_ai"};
    // An answer that already ends in ".xlsx" keeps a single extension.
    prompt().answer_save_file(qpath(dir_.path() / "map.xlsx"));
    w().on_report();

    // No tables: no tables page. Every writer still ran after a failing one.
    EXPECT_EQ(services().calls,
              (std::vector<std::string> {"ai", "di", "ao", "do", "regs", "generate_xls", "old_ai", "old_di", "old_ao",
                                         "old_do", "old_regs", "generate_xls"}));
    ASSERT_EQ(services().workbooks.size(), 2u);
    std::vector<std::string> sheets;
    for (const report_page& p : services().workbooks[0].pages)
        sheets.push_back(p.sheet);
    // di had no rows and ao failed, leaving AI, DO and REG.
    EXPECT_EQ(sheets, (std::vector<std::string> {"AI", "DO", "REG"}));
    EXPECT_EQ(services().workbooks[0].path, folder + "/map.xlsx");
    sheets.clear();
    for (const report_page& p : services().workbooks[1].pages)
        sheets.push_back(p.sheet);
    // old_ai failed and old_regs had no rows, leaving DI, AO and DO.
    EXPECT_EQ(sheets, (std::vector<std::string> {"DI", "AO", "DO"}));

    // One message after the run, naming both files.
    ASSERT_EQ(prompt().boxes().size(), 1u);
    EXPECT_EQ(prompt().boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompt().boxes()[0].text,
              QString::fromStdString("These files could not be written:\n" + folder + "/ao.html\n" + folder
                                     + "/old_ai.html"));
}

TEST_F(window_export, a_cancelled_report_writes_nothing)
{
    // An empty file name means the save dialog was cancelled.
    prompt().answer_save_file(QString());
    w().on_report();
    EXPECT_TRUE(services().calls.empty());
    EXPECT_TRUE(prompt().boxes().empty());
}

// ---- channel configuration files ---------------------------------------------------------------

TEST_F(window_export, export_writes_the_four_files_with_the_filter_flags)
{
    // Active sets bit 1 and Assigned sets bit 2, so both together give 3.
    const struct {
        bool active, assigned;
        conf_filter flags;
    } cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 3}};
    for (const auto& c : cases) {
        services().filters.clear();
        // The two check actions are the only source of the filter; each case sets both.
        action("&Active")->setChecked(c.active);
        action("&Assigned")->setChecked(c.assigned);
        // Each run needs its own queued folder answer.
        prompt().answer_directory(qpath(dir_.path()));
        w().on_export_conf();
        EXPECT_EQ(services().filters, std::vector<conf_filter>(4, c.flags)) << c.active << c.assigned;
    }
    // Only the first run's four calls are checked for order; later runs repeat them.
    EXPECT_EQ(std::vector<std::string>(services().calls.begin(), services().calls.begin() + 4),
              (std::vector<std::string> {"export_ainputs", "export_dinputs", "export_aoutputs", "export_doutputs"}));
    const std::pair<const char*, const char*> files[] = {
        {"conf_ai.xml", "ainputs"}, {"conf_di.xml", "dinputs"}, {"conf_ao.xml", "aoutputs"}, {"conf_do.xml", "doutputs"}};
    for (const auto& f : files) {
        // Each file is read back as XML; its root must be the kind its exporter wrote.
        s11n::storage tree;
        ASSERT_NO_THROW(s11n::xml::read_file(dir_.path() / f.first, tree)) << f.first;
        EXPECT_EQ(tree.name(), f.second);
    }
    // Four files after four runs: each run overwrote the same four names.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 4);

    // A cancelled folder question writes nothing.
    services().calls.clear();
    prompt().answer_directory(QString());
    w().on_export_conf();
    EXPECT_TRUE(services().calls.empty());
}

TEST_F(window_export, import_changes_one_kind_only_and_names_what_it_could_not_apply)
{
    // Setting the path and marking it saved gives both a start folder for the dialog and a clean
    // state, so a modification can be seen afterwards.
    w().set_current_path(QStringLiteral("/projects/plant/line.zlt7"));
    w().remember_saved();
    // The file holds only a root named "aoutputs"; the root, not the file name, picks the
    // importer.
    const fs::path file = dir_.path() / "conf_ao.xml";
    {
        s11n::storage tree;
        tree.name() = "aoutputs";
        s11n::xml::write_file(file, tree);
    }
    // What the matching importer reports back as not applied.
    services().not_applied = {"AO1.3", "AO40.8"};
    prompt().answer_file(qpath(file));
    w().on_import_conf();

    // All four importers were offered the tree; only the one for aoutputs found its root.
    EXPECT_EQ(services().calls, (std::vector<std::string> {"import_ainputs", "import_dinputs", "import_aoutputs",
                                                           "import_doutputs"}));
    EXPECT_TRUE(root().chans.analog_outputs().item(0).item(0).enabled);
    EXPECT_FALSE(root().chans.analog_inputs().item(0).item(0).enabled);
    EXPECT_FALSE(root().chans.discrete_inputs().item(0).item(0).enabled);
    EXPECT_FALSE(root().chans.discrete_outputs().item(0).item(0).enabled);
    ASSERT_EQ(prompt().boxes().size(), 1u);
    // The not-applied names follow "Not imported:", one per line.
    EXPECT_EQ(prompt().boxes()[0].text, QStringLiteral("Not imported:\nAO1.3\nAO40.8"));
    // Kept as a change to save, with the first row current and no history left.
    EXPECT_TRUE(w().is_modified());
    EXPECT_EQ(w().project_tree()->currentIndex().row(), 0);
    EXPECT_FALSE(w().project_tree()->currentIndex().parent().isValid());
    EXPECT_TRUE(w().navigation_history().empty());
    EXPECT_EQ(w().import_path(), qpath(file));
    // With no import path yet, the dialog starts at the project file path.
    EXPECT_EQ(prompt().starts.back(), QStringLiteral("/projects/plant/line.zlt7"));
    EXPECT_EQ(prompt().filters.back(), QStringLiteral("Import config files (*.xml)"));

    // The next dialog starts at the last file; cancelling it forgets it.
    prompt().answer_file(QString());
    w().on_import_conf();
    EXPECT_EQ(prompt().starts.back(), qpath(file));
    EXPECT_TRUE(w().import_path().isEmpty());
    // With the path forgotten, the dialog falls back to the project file path.
    prompt().answer_file(QString());
    w().on_import_conf();
    EXPECT_EQ(prompt().starts.back(), QStringLiteral("/projects/plant/line.zlt7"));
}

TEST_F(window_export, import_of_another_root_or_a_broken_file_changes_nothing)
{
    // Marked saved so any change by the imports would show up.
    w().remember_saved();
    const fs::path other = dir_.path() / "other.xml";
    {
        s11n::storage tree;
        // "outputs" is the root of none of the four kinds.
        tree.name() = "outputs";
        s11n::xml::write_file(other, tree);
    }
    prompt().answer_file(qpath(other));
    w().on_import_conf();
    // All four were asked and none matched: no change, no message.
    EXPECT_EQ(services().calls.size(), 4u);
    EXPECT_FALSE(w().is_modified());
    EXPECT_TRUE(prompt().boxes().empty());

    // The importer fails: the error leaves the slot and no channel changed.
    const fs::path ai = dir_.path() / "conf_ai.xml";
    {
        s11n::storage tree;
        tree.name() = "ainputs";
        s11n::xml::write_file(ai, tree);
    }
    // The matching importer throws before changing anything.
    services().import_fails = true;
    prompt().answer_file(qpath(ai));
    // The exception leaves the slot; the project stays unmodified and the window returns to idle.
    EXPECT_THROW(w().on_import_conf(), exception);
    EXPECT_FALSE(w().is_modified());
    EXPECT_TRUE(w().idle());

    // Not XML at all: the reader's error, nothing changed.
    const fs::path garbage = dir_.path() / "garbage.xml";
    // Malformed XML makes the reader throw before any importer runs.
    std::ofstream(garbage.string()) << "<ainputs><unclosed>";
    services().import_fails = false;
    prompt().answer_file(qpath(garbage));
    // Any exception type is accepted here, as it comes from the XML reader.
    EXPECT_ANY_THROW(w().on_import_conf());
    EXPECT_FALSE(w().is_modified());
}
