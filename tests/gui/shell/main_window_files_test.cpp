/*
 * Drives a main window through new, open, save, backup and auto-save, and checks the path, title,
 * modified flag, last-files list and filter switches after each step. The helpers write project
 * files beside the window and read them back, so each check goes through the files on disk as well
 * as the window's state. A scripted prompt answers the file dialogs and message boxes ahead of
 * time and records what was asked. The proxy filter switches are process-wide, so the fixture
 * resets them around every test. The auto-save tests add a fixed, settable clock and an emptied
 * backup folder.
 */
#include "main_window_files_support.h"

#include "comm/datfile.h"
#include "gui/models/proxy_model.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/loaded_file_version.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <ctime>
#include <QFileInfo>

namespace {

using namespace files_support;

// Builds the expected window title: the path followed by the fixed suffix the window adds.
QString project_title_of(const QString& path)
{
    return path + QStringLiteral(" - ZELTA-7 configuation");
}

// Filters off before each test: they are process-wide.
class project_files : public ::testing::Test {
protected:
    void SetUp() override
    {
        proxy_model::active = false;
        proxy_model::assigned = false;
    }
    // The filters are reset after the test as well, so switches a test leaves on do not reach
    // tests outside this fixture.
    void TearDown() override
    {
        proxy_model::active = false;
        proxy_model::assigned = false;
    }

    // The files each test writes go under this folder's path.
    test::temp_dir dir { "files" };
};

TEST_F(project_files, a_new_window_holds_an_unchanged_new_project)
{
    auto w = fresh_window();
    EXPECT_EQ(w->current_path(), QStringLiteral("New project"));
    EXPECT_EQ(w->windowTitle(), project_title_of(QStringLiteral("New project")));
    EXPECT_FALSE(w->is_modified());
    EXPECT_TRUE(w->last_files().isEmpty());
    EXPECT_TRUE(w->idle());
}

TEST_F(project_files, new_puts_the_new_project_beside_the_current_path)
{
    const fs::path sub = dir.path() / "plant";
    fs::create_directory(sub);
    struct row {
        QString current;
        QString expected;
    };
    // Each row gives the current path to set and the path expected after New: a file gives its own
    // folder, a folder gives its parent, a path in a folder that does not exist falls back to the
    // bare name, and so do the bare name and an empty path.
    const row rows[] = {
        { q(sub / "a.zlt7"), q(sub / "New project") },
        // A folder as the current path (as the settings hand it over): its parent.
        { q(sub), q(dir.path() / "New project") },
        { q(dir.path() / "missing" / "a.zlt7"), QStringLiteral("New project") },
        { QStringLiteral("New project"), QStringLiteral("New project") },
        { QString(), QStringLiteral("New project") },
    };
    auto w = fresh_window();
    for (const row& r : rows) {
        w->set_current_path(r.current);
        zelta7* before = w->root();
        EXPECT_TRUE(w->new_config());
        // New must replace the root object, not reset it, so the pointers are compared.
        EXPECT_NE(w->root(), before);
        EXPECT_EQ(w->current_path(), r.expected) << r.current.toStdString();
        EXPECT_EQ(w->windowTitle(), project_title_of(r.expected));
        EXPECT_FALSE(w->is_modified());
    }
}

TEST_F(project_files, save_as_and_open_carry_the_filter_switches)
{
    const fs::path file = dir.path() / "plant.zlt7";
    auto w = fresh_window();
    test::scripted_prompt script;
    modify(*w);
    proxy_model::active = true;
    proxy_model::assigned = false;
    script.answer_save_file(q(file));
    w->save_config_as();
    // The dialog is asked for exactly once, and the record also fixes its title.
    EXPECT_EQ(script.asked(), (std::vector<std::string> { "save_file_name: Save config" }));
    EXPECT_EQ(w->current_path(), q(file));
    EXPECT_EQ(w->windowTitle(), project_title_of(q(file)));
    EXPECT_EQ(w->last_files(), QStringList { q(file) });
    EXPECT_FALSE(w->is_modified());

    const s11n::storage tree = read_project(file);
    std::string active, assigned;
    EXPECT_TRUE(tree.get("is_active_filter", active));
    EXPECT_TRUE(tree.get("is_assigned_filter", assigned));
    // The switches are stored as the strings "1" and "0", as the keys written by write_project
    // are.
    EXPECT_EQ(active, "1");
    EXPECT_EQ(assigned, "0");
    const std::int32_t zone = w->root()->cpu.zone;

    // Opened in a new window with the other switches.
    proxy_model::active = false;
    proxy_model::assigned = true;
    // The second argument after the program name is opened at start-up; its stored switches must
    // win over the ones set just before.
    main_window other(QStringList { QStringLiteral("zcfg7"), q(file) });
    EXPECT_TRUE(proxy_model::active);
    EXPECT_FALSE(proxy_model::assigned);
    // The menu actions must follow the switches, not just the model flags.
    EXPECT_TRUE(action(other, QStringLiteral("&Active"))->isChecked());
    EXPECT_FALSE(action(other, QStringLiteral("&Assigned"))->isChecked());
    EXPECT_EQ(other.root()->cpu.zone, zone);
    EXPECT_EQ(other.current_path(), q(file));
    EXPECT_EQ(other.windowTitle(), project_title_of(q(file)));
    EXPECT_FALSE(other.is_modified());
    EXPECT_EQ(other.last_files().front(), q(file));
}

TEST_F(project_files, a_file_without_the_filter_keys_turns_both_filters_off)
{
    const fs::path file = dir.path() / "bare.zlt7";
    // No filter keys are passed, so the file lacks both.
    write_project(file, 7);
    auto w = fresh_window();
    proxy_model::active = true;
    proxy_model::assigned = true;
    // Both the model flags and the actions start on, so the checks below prove that opening
    // switches both of them off.
    action(*w, QStringLiteral("&Active"))->setChecked(true);
    action(*w, QStringLiteral("&Assigned"))->setChecked(true);
    EXPECT_TRUE(w->open_file(q(file)));
    EXPECT_FALSE(proxy_model::active);
    EXPECT_FALSE(proxy_model::assigned);
    EXPECT_FALSE(action(*w, QStringLiteral("&Active"))->isChecked());
    EXPECT_FALSE(action(*w, QStringLiteral("&Assigned"))->isChecked());
    EXPECT_EQ(w->root()->cpu.zone, 7);

    // With the keys, as other files carry them.
    const fs::path keyed = dir.path() / "keyed.zlt7";
    // Active is stored as off and assigned as on, so a single open is enough to show that each key
    // is read on its own.
    write_project(keyed, 8, "0", "1");
    EXPECT_TRUE(w->open_file(q(keyed)));
    EXPECT_FALSE(proxy_model::active);
    EXPECT_TRUE(proxy_model::assigned);
    EXPECT_TRUE(action(*w, QStringLiteral("&Assigned"))->isChecked());
}

TEST_F(project_files, save_writes_the_current_file_without_a_dialog)
{
    const fs::path file = dir.path() / "plant.zlt7";
    write_project(file, 1);
    auto w = fresh_window();
    test::scripted_prompt script;
    ASSERT_TRUE(w->open_file(q(file)));
    modify(*w);
    EXPECT_TRUE(w->is_modified());
    w->save_config();
    EXPECT_TRUE(script.asked().empty());
    EXPECT_FALSE(w->is_modified());
    zelta7 back;
    back.load(read_project(file));
    // The file was written with zone 1 and modify adds one, so the saved zone is 2.
    EXPECT_EQ(back.cpu.zone, 2);
    EXPECT_EQ(w->last_files(), QStringList { q(file) });
}

TEST_F(project_files, save_after_new_asks_for_the_name)
{
    auto w = fresh_window();
    test::scripted_prompt script;
    w->set_current_path(q(dir.path() / "x.zlt7"));
    ASSERT_TRUE(w->new_config());
    // After New, the path is the bare name beside the old file's folder, which is not a file yet,
    // so Save has to ask.
    EXPECT_EQ(w->current_path(), q(dir.path() / "New project"));
    // Cancelled: nothing written, nothing recorded, still modified.
    modify(*w);
    // An empty answer stands for a cancelled dialog.
    script.answer_save_file(QString());
    w->save_config();
    EXPECT_EQ(script.asked(), (std::vector<std::string> { "save_file_name: Save config" }));
    EXPECT_TRUE(w->is_modified());
    EXPECT_TRUE(w->last_files().isEmpty());
    EXPECT_EQ(w->current_path(), q(dir.path() / "New project"));
    EXPECT_FALSE(fs::exists(dir.path() / "New project"));

    script.answer_save_file(q(dir.path() / "named.zlt7"));
    // Saving to the current path, which is still the unsaved name, also goes through the dialog,
    // and the chosen file becomes the current path.
    EXPECT_TRUE(w->save_config(w->current_path()));
    EXPECT_TRUE(fs::exists(dir.path() / "named.zlt7"));
    EXPECT_EQ(w->current_path(), q(dir.path() / "named.zlt7"));
}

TEST_F(project_files, the_backup_copy_changes_nothing_and_has_no_filter_keys)
{
    auto w = fresh_window();
    modify(*w);
    proxy_model::active = true;
    const fs::path file = dir.path() / "copy.zlt7";
    w->save_backup(q(file));
    // An empty path is also passed; the checks below expect the state to be unchanged after both
    // calls.
    w->save_backup(QString());
    const s11n::storage tree = read_project(file);
    std::string value;
    EXPECT_FALSE(tree.get("is_active_filter", value));
    EXPECT_FALSE(tree.get("is_assigned_filter", value));
    EXPECT_TRUE(w->is_modified());
    EXPECT_EQ(w->current_path(), QStringLiteral("New project"));
    EXPECT_TRUE(w->last_files().isEmpty());
    zelta7 back;
    back.load(tree);
    EXPECT_EQ(back.cpu.zone, w->root()->cpu.zone);
}

TEST_F(project_files, a_failed_save_keeps_the_old_file_and_the_state)
{
    const fs::path folder = dir.path() / "locked";
    fs::create_directory(folder);
    const fs::path file = folder / "plant.zlt7";
    write_project(file, 1);
    const std::string before = content_of(file);
    auto w = fresh_window();
    ASSERT_TRUE(w->open_file(q(file)));
    const QString title = w->windowTitle();
    modify(*w);
    {
        // The scope restores the folder's permissions before the file is read back and the
        // temporary folder is cleaned up.
        failing_writes failing(folder);
        EXPECT_THROW(w->save_config(), s11n::xml::write_error);
    }
    // The old content must be byte for byte what it was, and no leftover .tmp file may stay in the
    // folder.
    EXPECT_TRUE(content_of(file) == before);
    EXPECT_EQ(names_in(folder, ".tmp"), std::set<std::string>());
    EXPECT_TRUE(w->is_modified());
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_TRUE(w->idle());
}

TEST_F(project_files, a_broken_file_leaves_everything_as_it_was)
{
    const fs::path good = dir.path() / "good.zlt7";
    write_project(good, 4);
    const fs::path broken = dir.path() / "broken.zlt7";
    // A truncated document: the root element and its child are opened but never closed.
    put_file(broken, "<zelta7 distr=\"1.0.0.9000\"><modules>");
    auto w = fresh_window();
    test::scripted_prompt script;
    ASSERT_TRUE(w->open_file(q(good)));
    zelta7* root = w->root();
    const QString title = w->windowTitle();
    EXPECT_THROW(w->open_file(q(broken)), s11n::xml::read_error);
    // A file that does not exist throws the same read error as a broken one.
    EXPECT_THROW(w->open_file(q(dir.path() / "missing.zlt7")), s11n::xml::read_error);
    EXPECT_EQ(w->root(), root);
    EXPECT_EQ(w->root()->cpu.zone, 4);
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_EQ(w->current_path(), q(good));
    EXPECT_EQ(w->last_files(), QStringList { q(good) });
    EXPECT_FALSE(w->is_modified());
    EXPECT_TRUE(w->idle());
    // No busy cursor may be left on after the exception.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(project_files, open_asks_for_the_file_and_a_cancel_changes_nothing)
{
    const fs::path file = dir.path() / "chosen.zlt7";
    write_project(file, 9);
    auto w = fresh_window();
    test::scripted_prompt script;
    zelta7* root = w->root();
    // The first open is cancelled and the second chooses the file, so both appear in the record
    // below.
    script.answer_file(QString());
    w->on_open_config();
    EXPECT_EQ(w->root(), root);
    EXPECT_TRUE(w->last_files().isEmpty());

    script.answer_file(q(file));
    w->on_open_config();
    EXPECT_EQ(w->root()->cpu.zone, 9);
    EXPECT_EQ(script.asked(), (std::vector<std::string> { "open_file_name: Open config", "open_file_name: Open config" }));
}

TEST_F(project_files, open_after_a_save_that_did_not_happen_stops)
{
    const fs::path file = dir.path() / "other.zlt7";
    write_project(file, 9);
    auto w = fresh_window();
    test::scripted_prompt script;
    modify(*w);
    zelta7* root = w->root();

    // "Save" with a cancelled save dialog: the changes stay, nothing is opened.
    script.answer_button(QStringLiteral("Save"));
    script.answer_save_file(QString());
    EXPECT_FALSE(w->open_file(q(file)));
    EXPECT_EQ(w->root(), root);
    EXPECT_TRUE(w->is_modified());
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].title, QStringLiteral("Save confirm"));
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Save configuration?"));
    // The box asked before opening has only Save and No, unlike the one asked before New.
    EXPECT_EQ(script.boxes()[0].buttons, (QStringList { QStringLiteral("Save"), QStringLiteral("No") }));

    // "No" drops the changes.
    script.answer_button(QStringLiteral("No"));
    EXPECT_TRUE(w->open_file(q(file)));
    EXPECT_EQ(w->root()->cpu.zone, 9);

    // "Save" with a name saves first, then opens.
    modify(*w);
    script.answer_button(QStringLiteral("Save"));
    // The current path is the opened file, so Save writes it without a dialog; the file had zone 9
    // and modify made it 10, and opening it again loads that 10.
    EXPECT_TRUE(w->open_file(q(file)));
    EXPECT_EQ(w->root()->cpu.zone, 10);
    EXPECT_FALSE(w->is_modified());
}

TEST_F(project_files, new_with_unsaved_changes)
{
    auto w = fresh_window();
    test::scripted_prompt script;
    modify(*w);
    zelta7* root = w->root();

    // Cancel and an empty answer (a box closed without a button) both leave the changes and the
    // root as they were.
    for (const QString& answer : { QStringLiteral("Cancel"), QString() }) {
        script.answer_button(answer);
        EXPECT_FALSE(w->new_config());
        EXPECT_EQ(w->root(), root);
        EXPECT_TRUE(w->is_modified());
    }
    ASSERT_EQ(script.boxes().size(), 2u);
    EXPECT_EQ(script.boxes()[0].title, QStringLiteral("Save confirm"));
    EXPECT_EQ(script.boxes()[0].buttons,
        (QStringList { QStringLiteral("Save"), QStringLiteral("No"), QStringLiteral("Cancel") }));

    script.answer_button(QStringLiteral("Save"));
    // Save followed by a cancelled file dialog also stops New.
    script.answer_save_file(QString());
    w->on_new_config();
    EXPECT_EQ(w->root(), root);
    EXPECT_TRUE(w->is_modified());

    const fs::path file = dir.path() / "kept.zlt7";
    script.answer_button(QStringLiteral("Save"));
    script.answer_save_file(q(file));
    EXPECT_TRUE(w->new_config());
    EXPECT_NE(w->root(), root);
    EXPECT_TRUE(fs::exists(file));
    // The saved file names the folder, and the new project is put beside it.
    EXPECT_EQ(w->current_path(), q(dir.path() / "New project"));

    modify(*w);
    script.answer_button(QStringLiteral("No"));
    EXPECT_TRUE(w->new_config());
    EXPECT_FALSE(w->is_modified());

    // Unchanged: no question.
    const std::size_t asked = script.boxes().size();
    EXPECT_TRUE(w->new_config());
    EXPECT_EQ(script.boxes().size(), asked);
}

TEST_F(project_files, a_device_image_path_goes_to_the_image_reader)
{
    // The image is written first: writing renews the block history that every project file
    // keeps, so a window opened before would hold a project that a save would now change.
    zelta7 device;
    // The image is kept in the test folder, under the device version packed from the processor.
    comm::datfile image(&device, comm::datfile_location {1, dir.path()}, device.cpu.ver.pack());
    device.cpu.write(image);
    auto w = fresh_window();
    zelta7* root = w->root();
    const QString path = q(image.file_path());
    ASSERT_TRUE(path.endsWith(QStringLiteral(".DAT")));
    EXPECT_TRUE(w->open_file(path));
    EXPECT_EQ(w->root(), root);
    // The image is read into the current project: the root stays the same object and the path
    // stays the bare name, while the image's path is still recorded in the last files.
    EXPECT_EQ(w->current_path(), QStringLiteral("New project"));
    EXPECT_EQ(w->last_files(), QStringList { path });
}

TEST_F(project_files, an_old_file_counts_as_upgraded_once_open)
{
    const fs::path file = dir.path() / "old.zlt7";
    write_project(file, 3);
    s11n::storage tree = read_project(file);
    s11n::storage::iterator distr;
    ASSERT_TRUE(tree.find("distr", false, distr));
    // The distr attribute is set to an older build before opening, so the loaded version must come
    // out as the first build without parsed text.
    distr->set_value("1.0.0.8000");
    s11n::xml::write_file(file, tree);
    auto w = fresh_window();
    ASSERT_TRUE(w->open_file(q(file)));
    EXPECT_EQ(loaded_file_version, first_unparsed_text_build);
    EXPECT_EQ(w->root()->cpu.zone, 3);
}

TEST_F(project_files, the_command_line_opens_exactly_one_argument)
{
    const fs::path file = dir.path() / "argument.zlt7";
    write_project(file, 6);
    // Settings are cleared before each window that is checked against the bare name, so only the
    // arguments differ between them.
    clear_settings();
    {
        main_window w;
        EXPECT_EQ(w.current_path(), QStringLiteral("New project"));
    }
    {
        main_window w(QStringList { QStringLiteral("zcfg7"), q(file) });
        EXPECT_EQ(w.current_path(), q(file));
        EXPECT_EQ(w.root()->cpu.zone, 6);
        EXPECT_FALSE(w.is_modified());
    }
    clear_settings();
    {
        // Two file arguments are not opened at all, so the window starts on a new project.
        main_window w(QStringList { QStringLiteral("zcfg7"), q(file), q(file) });
        EXPECT_EQ(w.current_path(), QStringLiteral("New project"));
        EXPECT_NE(w.root()->cpu.zone, 6);
    }
}

TEST_F(project_files, a_broken_command_line_file_shows_its_error_then_a_new_project)
{
    const fs::path broken = dir.path() / "broken.zlt7";
    // Not XML at all; the reported error must still carry a line position.
    put_file(broken, "not a project");
    clear_settings();
    test::scripted_prompt script;
    main_window w(QStringList { QStringLiteral("zcfg7"), q(broken) });
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(script.boxes()[0].title, QStringLiteral("An error occurred"));
    EXPECT_TRUE(script.boxes()[0].text.contains(QStringLiteral("at line"))) << script.boxes()[0].text.toStdString();
    EXPECT_EQ(w.current_path(), QStringLiteral("New project"));
    EXPECT_EQ(w.windowTitle(), project_title_of(QStringLiteral("New project")));
    EXPECT_NE(w.root(), nullptr);
    EXPECT_FALSE(w.is_modified());
}

// ---- auto-save --------------------------------------------------------------------------

class auto_saving : public project_files {
protected:
    void SetUp() override
    {
        project_files::SetUp();
        // Backups left by other tests or runs would upset the name checks, so the folder is
        // emptied first.
        backups = empty_backup_folder();
        w = fresh_window();
        // The clock returns the fixture's member, so a test that changes it changes the next
        // backup's time stamp.
        w->set_clock([this] { return now; });
    }
    void TearDown() override
    {
        // The window is destroyed before the base TearDown resets the filters.
        w.reset();
        project_files::TearDown();
    }

    // The last second of a day and month, so adding one second rolls the stamp over to the next
    // day and month.
    QDateTime now { QDate(2024, 1, 31), QTime(23, 59, 59) };
    fs::path backups;
    std::unique_ptr<main_window> w;
};

TEST_F(auto_saving, writes_only_what_changed_under_a_time_stamped_name)
{
    w->auto_save();
    EXPECT_TRUE(names_in(backups, ".zlt7").empty());

    // The backup name keeps only what comes before the first dot, so this file's backups start
    // with "plant_".
    const fs::path file = dir.path() / "plant.old.zlt7";
    write_project(file, 1);
    ASSERT_TRUE(w->open_file(q(file)));
    modify(*w);
    proxy_model::active = true;
    const QString title = w->windowTitle();
    w->auto_save();
    // A window with no changes writes nothing; after a change, the name is the project name, an
    // underscore and the clock's time as date, T and time.
    EXPECT_EQ(names_in(backups, ".zlt7"), (std::set<std::string> { "plant_20240131T235959.zlt7" }));
    const fs::path backup = backups / "plant_20240131T235959.zlt7";
    const s11n::storage tree = read_project(backup);
    std::string value;
    EXPECT_FALSE(tree.get("is_active_filter", value));
    zelta7 back;
    back.load(tree);
    EXPECT_EQ(back.cpu.zone, 2);
    // Backups are written readable and writable by the owner only.
    EXPECT_EQ(static_cast<int>(fs::status(backup).permissions()) & 0777, 0600);
    // The project itself is untouched.
    EXPECT_TRUE(w->is_modified());
    EXPECT_EQ(w->current_path(), q(file));
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_EQ(w->last_files(), QStringList { q(file) });
    EXPECT_TRUE(w->idle());
}

TEST_F(auto_saving, the_timer_waits_for_an_idle_window)
{
    modify(*w);
    {
        // While the scope is alive the window is not idle, so the timer callback must skip the
        // backup.
        main_window::idle_scope busy(*w);
        w->on_autosave_timer();
        EXPECT_TRUE(names_in(backups, ".zlt7").empty());
    }
    EXPECT_TRUE(w->idle());

    w->autosave_timer().setInterval(20);
    EXPECT_EQ(w->autosave_timer().isActive(), true);
    // With a 20 ms interval, the backup is polled for up to 100 times 20 ms before the timer is
    // stopped.
    for (int i = 0; i < 100 && names_in(backups, ".zlt7").empty(); ++i)
        QTest::qWait(20);
    w->autosave_timer().stop();
    EXPECT_EQ(names_in(backups, ".zlt7"), (std::set<std::string> { "New project_20240131T235959.zlt7" }));
    EXPECT_TRUE(w->idle());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(auto_saving, keeps_the_ten_newest_backups_of_this_project_only)
{
    const fs::path file = dir.path() / "plant.zlt7";
    write_project(file, 1);
    ASSERT_TRUE(w->open_file(q(file)));
    // Names that must not count as this project's backups: another project, a non-stamp suffix,
    // another extension, a stamp one digit short and a stamp without the T. All of them are older
    // than any own backup, so counting them would remove them.
    const std::set<std::string> foreign { "plant2_20200101T000000.zlt7", "plant_extra.zlt7",
        "plant_20200101T000000.txt", "plant_2020010100000.zlt7", "plant_20200101X000000.zlt7" };
    for (const std::string& name : foreign) {
        put_file(backups / name, "x");
        fs::last_write_time(backups / name, std::time(nullptr) - 9000);
    }
    // Eleven older backups of this project, and one whose name sorts last but that was
    // written before all of them: the age is the file's, not the name's.
    const std::time_t start = std::time(nullptr) - 1000;
    std::vector<std::string> own;
    for (int i = 0; i <= 10; ++i) {
        // Seconds 00 to 10 give eleven names, each written ten seconds after the one before.
        own.push_back("plant_20240101T0000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".zlt7");
        put_file(backups / own.back(), "x");
        fs::last_write_time(backups / own.back(), start + 10 * i);
    }
    put_file(backups / "plant_20991231T235959.zlt7", "x");
    fs::last_write_time(backups / "plant_20991231T235959.zlt7", start - 5000);

    modify(*w);
    w->auto_save();
    std::set<std::string> expected { foreign.begin(), foreign.end() };
    expected.erase("plant_20200101T000000.txt");
    // With the new backup there are thirteen of this project's; the ten kept are the new one and
    // the own ones from index 2 on, so the first two and the oldest-dated far-future name go.
    expected.insert(own.begin() + 2, own.end());
    expected.insert("plant_20240131T235959.zlt7");
    EXPECT_EQ(names_in(backups, ".zlt7"), expected);
    EXPECT_TRUE(fs::exists(backups / "plant_20200101T000000.txt"));
}

TEST_F(auto_saving, a_backup_that_cannot_be_written_is_reported)
{
    modify(*w);
    test::scripted_prompt script;
    // A folder where the backup should go: no one can write a file over it.
    fs::create_directory(backups / "New project_20240131T235959.zlt7");
    w->auto_save();
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(script.boxes()[0].title, QStringLiteral("An error occurred"));
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("No rights to write backup"));
    EXPECT_EQ(script.boxes()[0].buttons, QStringList { QStringLiteral("OK") });
    EXPECT_TRUE(w->idle());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The program goes on: the next second's backup is written.
    now = now.addSecs(1);
    w->auto_save();
    // The stamp moves one second, so the new name no longer collides with the folder.
    EXPECT_TRUE(fs::exists(backups / "New project_20240201T000000.zlt7"));
}

} // namespace
