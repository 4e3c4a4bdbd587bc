/*
 * Checks what the main window keeps in the "zcfg7" settings: the recent-files list under
 * MainWindowMenu/fileN, window geometry and dock state, the working folder, and the view state of
 * registered pages. Most cases write settings with one window, let it be destroyed, then read the
 * keys or start a second window. The list is read at start and rewritten at exit in compacted
 * form, and the menu shows at most eight entries. Page state is restored in page order when a
 * window is built and saved in the same order when it goes.
 */
#include "main_window_files_support.h"

#include "gui/framework/editor.h"
#include "gui/shell/editor_registry.h"
#include "support/gui_test_page.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFileInfo>

#include <string>
#include <typeindex>
#include <vector>

namespace {

using namespace files_support;

// Opens a new QSettings for the same name on each call, so it sees what a destroyed window left.
// The QVariant is invalid when the key is absent.
QVariant settings_value(const QString& key)
{
    QSettings s(QStringLiteral("zcfg7"), QString());
    return s.value(key);
}

// Returns the recent-files submenu's action texts, in menu order.
QStringList last_files_menu_texts(main_window& w)
{
    QStringList texts;
    for (QAction* a : last_files_menu(w)->actions())
        texts << a->text();
    return texts;
}

TEST(main_window_settings, last_files_skip_empty_keys_and_stale_keys_go_at_exit)
{
    clear_settings();
    {
        QSettings s(QStringLiteral("zcfg7"), QString());
        s.setValue(QStringLiteral("MainWindowMenu/file0"), QStringLiteral("/p/a.zlt7"));
        s.setValue(QStringLiteral("MainWindowMenu/file1"), QString());
        s.setValue(QStringLiteral("MainWindowMenu/file2"), QStringLiteral("/p/c.zlt7"));
        s.setValue(QStringLiteral("MainWindowMenu/file5"), QStringLiteral("/p/f.zlt7"));
    }
    {
        main_window w(QStringList { QStringLiteral("zcfg7") });
        const QStringList expected { QStringLiteral("/p/a.zlt7"), QStringLiteral("/p/c.zlt7"), QStringLiteral("/p/f.zlt7") };
        EXPECT_EQ(w.last_files(), expected);
        EXPECT_EQ(last_files_menu_texts(w), expected);
    }
    EXPECT_EQ(settings_value(QStringLiteral("MainWindowMenu/file0")).toString(), QStringLiteral("/p/a.zlt7"));
    EXPECT_EQ(settings_value(QStringLiteral("MainWindowMenu/file1")).toString(), QStringLiteral("/p/c.zlt7"));
    EXPECT_EQ(settings_value(QStringLiteral("MainWindowMenu/file2")).toString(), QStringLiteral("/p/f.zlt7"));
    // Keys file3 to file7 must be gone, including the old file5, so no stale entry survives the
    // compaction.
    for (int i = 3; i < 8; ++i)
        EXPECT_FALSE(settings_value(QStringLiteral("MainWindowMenu/file%1").arg(i)).isValid()) << i;

    // The next start shows each path once.
    main_window again(QStringList { QStringLiteral("zcfg7") });
    EXPECT_EQ(again.last_files().size(), 3);
}

TEST(main_window_settings, the_list_grows_at_the_front_and_the_menu_shows_eight)
{
    test::temp_dir dir("settings");
    auto w = fresh_window();
    QStringList opened;
    // Nine projects are opened in turn. Each one is prepended, so opened holds the newest first,
    // as the window's list does.
    for (int i = 0; i < 9; ++i) {
        const fs::path file = dir.path() / ("plant" + std::to_string(i) + ".zlt7");
        write_project(file, i);
        opened.prepend(q(file));
        ASSERT_TRUE(w->open_file(opened.front()));
    }
    EXPECT_EQ(w->last_files(), opened);
    // The list keeps all nine entries, but the menu shows only the first eight.
    EXPECT_EQ(last_files_menu_texts(*w), opened.mid(0, 8));

    // A path already listed keeps its place; another spelling is another entry.
    ASSERT_TRUE(w->open_file(opened[3]));
    EXPECT_EQ(w->last_files(), opened);
    // The path with "." names the same file but is a different string. It is added at the front,
    // which makes ten entries.
    const QString other_spelling = q(dir.path() / "." / "plant5.zlt7");
    ASSERT_NE(other_spelling, opened[3]);
    ASSERT_TRUE(w->open_file(other_spelling));
    EXPECT_EQ(w->last_files().front(), other_spelling);
    EXPECT_EQ(w->last_files().size(), 10);

    // Destroying the window writes only file0 to file7: the new spelling followed by the first
    // seven opened paths. file8 stays absent even though the list had ten.
    w.reset();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(settings_value(QStringLiteral("MainWindowMenu/file%1").arg(i)).toString(), (QStringList(other_spelling) + opened)[i]);
    EXPECT_FALSE(settings_value(QStringLiteral("MainWindowMenu/file8")).isValid());
}

TEST(main_window_settings, an_entry_of_the_submenu_opens_its_file)
{
    test::temp_dir dir("settings");
    const fs::path file = dir.path() / "listed.zlt7";
    write_project(file, 11);
    auto w = fresh_window();
    ASSERT_TRUE(w->open_file(q(file)));
    // new_config replaces the root, so its zone is no longer 11. Only reopening the file can bring
    // 11 back.
    ASSERT_TRUE(w->new_config());
    EXPECT_NE(w->root()->cpu.zone, 11);
    // Triggering the first menu entry must reopen the listed file and make it the current path.
    last_files_menu(*w)->actions().front()->trigger();
    EXPECT_EQ(w->root()->cpu.zone, 11);
    EXPECT_EQ(w->current_path(), q(file));
    EXPECT_TRUE(w->idle());
}

TEST(main_window_settings, geometry_state_and_folder_come_back)
{
    test::temp_dir dir("settings");
    const fs::path file = dir.path() / "plant.zlt7";
    write_project(file, 2);
    clear_settings();
    {
        // The project is given on the command line, so this run stores its folder and puts it at
        // file0.
        main_window w(QStringList { QStringLiteral("zcfg7"), q(file) });
        w.show();
        w.resize(640, 480);
        w.findChild<QDockWidget*>(QStringLiteral("ProjectDock"))->hide();
        w.findChild<QDockWidget*>(QStringLiteral("ValidatorDock"))->show();
        // close() must succeed. Saving happens on the way out, and the keys are read after the
        // scope ends.
        ASSERT_TRUE(w.close());
    }
    EXPECT_FALSE(settings_value(QStringLiteral("MainWindow/win_state_")).toByteArray().isEmpty());
    EXPECT_FALSE(settings_value(QStringLiteral("MainWindow/geometry")).toByteArray().isEmpty());
    EXPECT_FALSE(settings_value(QStringLiteral("MainWindow/state")).toByteArray().isEmpty());
    EXPECT_EQ(settings_value(QStringLiteral("MainWindow/filefolder")).toString(), q(dir.path()));
    EXPECT_EQ(settings_value(QStringLiteral("MainWindowMenu/file0")).toString(), q(file));

    main_window w(QStringList { QStringLiteral("zcfg7") });
    // The second window, started without a file, must take the stored size and the docks' hidden
    // or shown state.
    EXPECT_EQ(w.size(), QSize(640, 480));
    EXPECT_TRUE(w.findChild<QDockWidget*>(QStringLiteral("ProjectDock"))->isHidden());
    EXPECT_FALSE(w.findChild<QDockWidget*>(QStringLiteral("ValidatorDock"))->isHidden());
    // The stored folder is the current path; New puts its project beside that folder.
    EXPECT_EQ(w.current_path(), QDir::toNativeSeparators(QFileInfo(q(dir.path())).path() + QStringLiteral("/New project")));
    EXPECT_EQ(w.last_files(), QStringList { q(file) });
}

TEST(main_window_settings, a_bare_new_project_stores_the_working_folder)
{
    {
        auto w = fresh_window();
        ASSERT_EQ(w->current_path(), QStringLiteral("New project"));
    }
    // Without an open file, the stored folder is the process's current directory in native form.
    EXPECT_EQ(settings_value(QStringLiteral("MainWindow/filefolder")).toString(), QDir::toNativeSeparators(QDir::currentPath()));
}

// Pages that keep a view state of their own, recording the order in which they are asked.
std::vector<std::string> settings_page_calls;

// A test page that logs its construction and each save and restore call in settings_page_calls. It
// stores a width of 120 under its own name, so the second window can show that the value came
// back.
class settings_state_page : public test::page<> {
public:
    settings_state_page(QWidget* parent, std::string name) : page(parent), name_(std::move(name))
    {
        settings_page_calls.push_back("made " + name_);
    }
    void save_state(QSettings& s) override
    {
        settings_page_calls.push_back("save " + name_);
        s.setValue(QString::fromStdString(name_ + "/width"), 120);
    }
    void restore_state(QSettings& s) override
    {
        // A missing key reads as an empty string. That is why the first run logs "restore first "
        // with a trailing space.
        settings_page_calls.push_back("restore " + name_ + " " + s.value(QString::fromStdString(name_ + "/width")).toString().toStdString());
    }

private:
    std::string name_;
};

TEST(main_window_settings, pages_keep_their_view_state_in_page_order)
{
    // The pages are registered for the types typeid gives for sample's child(1) and child(2). This
    // places them in the window's page order.
    const zelta7 sample;
    editor_registry().push_back({ [](QWidget* parent) { return new settings_state_page(parent, "first"); },
        { std::type_index(typeid(sample.child(1))) } });
    editor_registry().push_back({ [](QWidget* parent) { return new settings_state_page(parent, "second"); },
        { std::type_index(typeid(sample.child(2))) } });
    // Removes the two pages added above when the test ends, so later tests see the registry as it
    // was.
    struct unregister {
        ~unregister()
        {
            editor_registry().pop_back();
            editor_registry().pop_back();
        }
    } unregister_pages;

    settings_page_calls.clear();
    // A window made and destroyed at once: both pages are built, restored and then saved, each
    // time first before second.
    fresh_window().reset();
    EXPECT_EQ(settings_page_calls, (std::vector<std::string> { "made first", "made second", "restore first ",
                              "restore second ", "save first", "save second" }));
    EXPECT_EQ(settings_value(QStringLiteral("first/width")).toInt(), 120);

    settings_page_calls.clear();
    // The next window finds the stored widths, so each restore now logs 120.
    main_window again(QStringList { QStringLiteral("zcfg7") });
    EXPECT_EQ(settings_page_calls, (std::vector<std::string> { "made first", "made second", "restore first 120",
                              "restore second 120" }));
}

} // namespace
