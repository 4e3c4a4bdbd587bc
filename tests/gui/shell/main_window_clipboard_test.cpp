// Copy and Paste from the main window with small test pages: the key each page gives, Paste
// enabled by the file of the current page's class, pages that copy their own selection, and a
// copy pasted after the program was started again.
#include "gui/shell/main_window.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "gui/framework/editor.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/clipboard.h"
#include "gui/shell/editor_registry.h"
#include "platform/private_temp.h"
#include "support/gui_dialog_script.h"
#include "support/gui_test_page.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTreeView>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace {

namespace fs = boost::filesystem;

// A page that can copy; one of the kind that copies its own selection records those calls.
class clipboard_test_page : public test::page<QLineEdit> {
public:
    using page::page;

    // Counts each load and shows the object's display name, so a test can compare loads before and
    // after a paste to see that the page was refreshed.
    void load(unit& u) override
    {
        ++loads;
        setText(QString::fromStdString(u.display_name()));
    }
    // Always true, so these pages never disable Copy on their own and the tests see only the
    // window's choice between the page's copy and the file copy.
    bool can_copy() override { return true; }
    // Counts the times the window asked the page to copy its own selection; a copy written to the
    // clipboard file leaves this count unchanged.
    unit* copy() override
    {
        ++own_copies;
        return nullptr;
    }
    bool can_paste(const unit&) override { return true; }
    // Keeps the address of the unit handed over, so a test can check that the page's own paste
    // received the current object.
    void paste(const unit& u) override { own_pastes.push_back(&u); }

    // These counters are read and compared by the tests only; the page itself never resets them.
    int loads = 0;
    int own_copies = 0;
    // Holds addresses of units owned by the project tree, not by the page.
    std::vector<const unit*> own_pastes;
};

// Each factory in SetUp sets one of these when the window builds that page; the widget is owned by
// the parent the window passes in.
clipboard_test_page* regulator_page = nullptr;
clipboard_test_page* group_page = nullptr;
clipboard_test_page* subprogram_page = nullptr;
clipboard_test_page* scheme_page = nullptr;

// Deletes every file in the private temp folder whose name ends in "_paste.log". For
// "regulator_paste.log", 19 characters, the last 10 are compared from position 9. A name that is
// exactly "_paste.log" is kept.
void remove_window_clipboard_files()
{
    const fs::path dir = platform::private_temp_dir();
    std::vector<fs::path> files;
    // Paths are collected first and removed afterwards, so the folder is not changed while it is
    // being iterated.
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 10 && name.compare(name.size() - 10, 10, "_paste.log") == 0)
            files.push_back(e.path());
    }
    for (const fs::path& p : files)
        fs::remove(p);
}

class main_window_clipboard : public testing::Test {
protected:
    // Leftover copies and settings are cleared before the window exists, so Paste starts disabled.
    // The four page rows are pushed before open_window, so they are in place when the window is
    // built.
    void SetUp() override
    {
        remove_window_clipboard_files();
        // Clears every setting stored under "zcfg7".
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        // The registry size is remembered so TearDown removes exactly the four rows added here.
        rows_before_ = editor_registry().size();
        // The regulator page also stands for tables, and the group page serves both input group
        // classes, so one page can show objects of different keys.
        editor_registry().push_back({ [](QWidget* parent) { return regulator_page = new clipboard_test_page(parent); },
            { std::type_index(typeid(regulator)), std::type_index(typeid(table)) } });
        editor_registry().push_back({ [](QWidget* parent) { return group_page = new clipboard_test_page(parent); },
            { std::type_index(typeid(discrete_input_group)), std::type_index(typeid(analog_input_group)) } });
        editor_registry().push_back({ [](QWidget* parent) { return subprogram_page = new clipboard_test_page(parent); },
            { std::type_index(typeid(subprogram)) } });
        editor_registry().push_back({ [](QWidget* parent) { return scheme_page = new clipboard_test_page(parent); },
            { std::type_index(typeid(msch_screen)), std::type_index(typeid(msch_face)) } });
        open_window();
    }

    // The window goes first, taking the pages with it, before their factory rows are cut away. The
    // clipboard files are removed again so no copy reaches the next test.
    void TearDown() override
    {
        window_.reset();
        editor_registry().resize(rows_before_);
        packed_blocks().clear();
        remove_window_clipboard_files();
    }

    // A window as at a start of the program, with two regulators and four subprograms.
    void open_window()
    {
        // The old window is destroyed before the new one is built. A second call in a test acts as
        // a restart, while the clipboard files stay on disk.
        window_.reset();
        window_ = std::make_unique<main_window>();
        window_->resize(900, 700);
        window_->show();
        root().regs.push_back(regulator());
        root().regs.push_back(regulator());
        for (int i = 0; i < 4; ++i)
            root().prog.push_back(subprogram());
        // The trees are rebuilt after the objects are added; without this, show() would find no
        // rows for them.
        window_->rebuild_models();
    }

    main_window& w() { return *window_; }
    zelta7& root() { return *window_->root(); }

    // Makes the object's row current; false when its page did not come up with it (the
    // editor stack is not built in this tree).
    bool show(unit& u, view_editor* page)
    {
        // An object that has no row in the project tree gives an invalid index, and show() returns
        // false without changing the selection.
        const QModelIndex r = w().project_proxy()->index_of(&u);
        if (!r.isValid())
            return false;
        w().project_tree()->setCurrentIndex(r);
        // True only if the page that came up is the expected one and it is bound to this very
        // object.
        return w().current_page() == page && page->bound() == &u;
    }

    QAction* action(const char* text)
    {
        // The text must match exactly, including the '&' mnemonic.
        for (QAction* a : w().findChildren<QAction*>())
            if (a->text() == QLatin1String(text))
                return a;
        ADD_FAILURE() << "no action " << text;
        // On a miss the failure is recorded, and a new action parented to the window is returned,
        // so the test goes on without a null pointer.
        return new QAction(&w());
    }

    std::size_t rows_before_ = 0;
    std::unique_ptr<main_window> window_;
};


TEST_F(main_window_clipboard, the_file_of_a_key_lies_in_the_private_folder)
{
    // The file name is the key followed by "_paste.log", in the private temp folder; an empty key
    // gives an empty path.
    EXPECT_EQ(main_window::clipboard_file_path("regulator"),
        QString::fromStdString((platform::private_temp_dir() / "regulator_paste.log").string()));
    EXPECT_TRUE(main_window::clipboard_file_path(std::string()).isEmpty());
    // Neither the empty page nor a null page has a key, so neither can have a clipboard file.
    EXPECT_EQ(w().clipboard_key(w().empty_page()), "");
    EXPECT_EQ(w().clipboard_key(nullptr), "");
}

TEST_F(main_window_clipboard, each_page_keys_the_class_of_its_object)
{
    ASSERT_TRUE(show(root().regs.at(0), regulator_page));
    EXPECT_EQ(w().clipboard_key(regulator_page), "regulator");
    // The same group page gives a different key for a discrete group and an analog group, so the
    // key follows the bound object's class, not the page.
    ASSERT_TRUE(show(root().chans.discrete_inputs().child(1), group_page));
    EXPECT_EQ(w().clipboard_key(group_page), "discrete_input_group");
    ASSERT_TRUE(show(root().chans.analog_inputs().child(0), group_page));
    EXPECT_EQ(w().clipboard_key(group_page), "analog_input_group");
    ASSERT_TRUE(show(root().prog.at(1), subprogram_page));
    EXPECT_EQ(w().clipboard_key(subprogram_page), "subprogram");
}

// The pasted regulator's caption is emptied and linked again, which gives it its default
// caption: the one opening the saved project gives it.
TEST_F(main_window_clipboard, copy_then_paste_gives_the_settings_and_the_default_caption)
{
    root().regs.at(0).caption = "Boiler";
    root().regs.at(0).descr = "keeps the water warm";
    root().regs.at(0).enabled = true;
    root().regs.at(1).caption = "Pump";
    ASSERT_TRUE(show(root().regs.at(0), regulator_page));
    // The tree's selection is copied to the regulator's file, which also enables Paste straight
    // away.
    w().copy();
    EXPECT_TRUE(fs::exists(clipboard_path("regulator")));
    EXPECT_TRUE(action("&Paste")->isEnabled());

    ASSERT_TRUE(show(root().regs.at(1), regulator_page));
    const int loads = regulator_page->loads;
    w().paste();
    // Regulator index 1 gets default_caption(1), not "Pump" and not the copied "Boiler".
    EXPECT_EQ(root().regs.at(1).caption, regulator::default_caption(1));
    EXPECT_EQ(root().regs.at(1).descr, "keeps the water warm");
    EXPECT_TRUE(root().regs.at(1).enabled);
    EXPECT_EQ(root().regs.at(0).caption, "Boiler");
    // The page shows what was pasted.
    EXPECT_GT(regulator_page->loads, loads);
    // The paste finishes with the window idle.
    EXPECT_TRUE(w().idle());
}

TEST_F(main_window_clipboard, paste_is_enabled_by_the_file_of_the_current_class)
{
    QAction* paste = action("&Paste");
    ASSERT_TRUE(show(root().chans.discrete_inputs().child(0), group_page));
    // Paste is updated explicitly after each change of object. The files were removed in SetUp, so
    // at first there is no discrete group file.
    w().edit_paste_update();
    EXPECT_FALSE(paste->isEnabled());
    w().copy();
    // The copy itself enables Paste, without a separate update.
    EXPECT_TRUE(paste->isEnabled());

    ASSERT_TRUE(show(root().chans.discrete_inputs().child(2), group_page));
    w().edit_paste_update();
    // Another discrete group shares the key, so the same file enables Paste.
    EXPECT_TRUE(paste->isEnabled());
    ASSERT_TRUE(show(root().chans.analog_inputs().child(0), group_page));
    w().edit_paste_update();
    // An analog group and a regulator have no file yet, so Paste stays disabled for them.
    EXPECT_FALSE(paste->isEnabled());
    ASSERT_TRUE(show(root().regs.at(0), regulator_page));
    w().edit_paste_update();
    EXPECT_FALSE(paste->isEnabled());
    // Paste does nothing while it is disabled.
    root().regs.at(0).caption = "Boiler";
    // The caption set just before shows that nothing was written.
    w().paste();
    EXPECT_EQ(root().regs.at(0).caption, "Boiler");
}

TEST_F(main_window_clipboard, a_copy_outlives_the_program)
{
    root().regs.at(0).descr = "from the first run";
    ASSERT_TRUE(show(root().regs.at(0), regulator_page));
    w().copy();

    // The copy made in the first window is still found by the new one through the file.
    open_window();
    root().regs.at(1).caption = "Pump";
    ASSERT_TRUE(show(root().regs.at(1), regulator_page));
    w().edit_paste_update();
    ASSERT_TRUE(action("&Paste")->isEnabled());
    w().paste();
    EXPECT_EQ(root().regs.at(1).descr, "from the first run");
    EXPECT_EQ(root().regs.at(1).caption, regulator::default_caption(1));
}

TEST_F(main_window_clipboard, a_broken_file_leaves_the_object_as_it_was)
{
    root().regs.at(0).caption = "Boiler";
    root().regs.at(0).descr = "as it was";
    {
        // A cut-off XML document is written under the regulator key. Its existence alone is enough
        // to enable Paste.
        fs::ofstream out(clipboard_path("regulator"), std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\"?>\r\n<regulator descr=\"changed\">\r\n  <lim";
    }
    ASSERT_TRUE(show(root().regs.at(0), regulator_page));
    w().edit_paste_update();
    ASSERT_TRUE(action("&Paste")->isEnabled());
    // The error goes to the application's handler, which shows it.
    EXPECT_ANY_THROW(w().paste());
    EXPECT_EQ(root().regs.at(0).caption, "Boiler");
    EXPECT_EQ(root().regs.at(0).descr, "as it was");
    EXPECT_TRUE(w().idle());
}

TEST_F(main_window_clipboard, the_subprogram_page_copies_its_selection_unless_the_tree_has_the_focus)
{
    root().prog.at(0).set_caption("Main loop");
    ASSERT_TRUE(show(root().prog.at(0), subprogram_page));
    // With the page focused, Copy goes to the page's own copy, and no file is written.
    subprogram_page->setFocus();
    w().copy();
    EXPECT_EQ(subprogram_page->own_copies, 1);
    EXPECT_FALSE(fs::exists(clipboard_path("subprogram")));

    // The window must be active before the tree can take focus; the test is skipped where focus
    // cannot be given.
    QApplication::setActiveWindow(&w());
    w().project_tree()->setFocus();
    if (!w().project_tree()->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    // With the tree focused, the window writes the subprogram's file, and the page's count stays
    // at 1.
    w().copy();
    EXPECT_EQ(subprogram_page->own_copies, 1);
    ASSERT_TRUE(fs::exists(clipboard_path("subprogram")));

    // The whole subprogram onto the fourth: named after its place.
    ASSERT_TRUE(show(root().prog.at(3), subprogram_page));
    w().project_tree()->setFocus();
    w().paste();
    // Index 3 takes its own caption, "Subprogram 4", not the copied "Main loop".
    EXPECT_EQ(root().prog.at(3).caption(), "Subprogram 4");
    // The trees were rebuilt over the loaded children; the pasted object stays current.
    EXPECT_EQ(w().project_proxy()->unit_at(w().project_tree()->currentIndex()), &root().prog.at(3));
    EXPECT_TRUE(subprogram_page->own_pastes.empty());

    // With the page focused, Paste goes to the page itself, with the current subprogram.
    subprogram_page->setFocus();
    w().paste();
    ASSERT_EQ(subprogram_page->own_pastes.size(), 1u);
    EXPECT_EQ(subprogram_page->own_pastes[0], &root().prog.at(3));
}

TEST_F(main_window_clipboard, a_scheme_from_the_tree_carries_its_panel_and_keeps_the_limit)
{
    test::scripted_prompt script;
    root().modules.make_module(device_code::panel_1553, false).address = 41;
    panel& p = root().panels[0];
    p.screens.mschs().push_back(msch_screen());
    p.screens.mschs().push_back(msch_screen());
    // The first scheme gets 101 bars, with left set from 0 to 100; the second gets one bar.
    for (int i = 0; i < 101; ++i)
        p.screens.mschs().at(0).add_element(msch_element_definition::bar).left = i;
    p.screens.mschs().at(1).add_element(msch_element_definition::bar);
    // Faceplates are a later panel's: the tree shows them on that one.
    root().modules.make_module(device_code::panel_1601, false).address = 42;
    panel& faced = root().panels[1];
    faced.set_version(version(module_modif(device_code::panel_1601)));
    faced.screens.faces().push_back(msch_face());
    w().rebuild_models();

    ASSERT_TRUE(show(faced.screens.faces().at(0), scheme_page));
    EXPECT_EQ(w().clipboard_key(scheme_page), "msch_face");
    ASSERT_TRUE(show(p.screens.mschs().at(0), scheme_page));
    EXPECT_EQ(w().clipboard_key(scheme_page), "msch_screen");
    QApplication::setActiveWindow(&w());
    w().project_tree()->setFocus();
    if (!w().project_tree()->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    w().copy();
    // A copy made from the tree never calls the page's own copy.
    EXPECT_EQ(scheme_page->own_copies, 0);
    s11n::storage file;
    // The file's root is named after the key and carries a "ver" child with the panel's version.
    s11n::xml::read_file(clipboard_path("msch_screen"), file);
    EXPECT_EQ(file.name(), "msch_screen");
    EXPECT_NO_THROW(file.get_child("ver"));

    // 101 elements are too many for one scheme of this panel.
    ASSERT_TRUE(show(p.screens.mschs().at(1), scheme_page));
    w().project_tree()->setFocus();
    w().paste();
    // The rejected paste leaves the single bar in place and shows exactly one message box with the
    // limit text.
    EXPECT_EQ(p.screens.mschs().at(1).size(), 1u);
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Mnemo block counts exceeded"));
    EXPECT_TRUE(w().idle());
}

TEST_F(main_window_clipboard, a_scheme_pasted_from_the_other_panel_family_fits_that_scheme_only)
{
    test::scripted_prompt script;
    root().modules.make_module(device_code::panel_1601, false).address = 41;
    root().modules.make_module(device_code::panel_1553, false).address = 42;
    panel& big = root().panels[0];
    panel& small = root().panels[1];
    big.set_version(version(module_modif(device_code::panel_1601)));
    small.set_version(version(module_modif(device_code::panel_1553)));
    big.screens.mschs().push_back(msch_screen());
    // The bar on the larger panel's scheme sits at left 1000, width 20. Both schemes of the other
    // panel have bars at left 700.
    msch_element& wide = big.screens.mschs().at(0).add_element(msch_element_definition::bar);
    wide.left = 1000;
    wide.width = 20;
    for (int i = 0; i < 2; ++i) {
        small.screens.mschs().push_back(msch_screen());
        msch_element& e = small.screens.mschs().at(static_cast<std::size_t>(i)).add_element(msch_element_definition::bar);
        e.left = 700;
        e.width = 20;
    }
    w().rebuild_models();

    ASSERT_TRUE(show(big.screens.mschs().at(0), scheme_page));
    QApplication::setActiveWindow(&w());
    w().project_tree()->setFocus();
    if (!w().project_tree()->hasFocus())
        GTEST_SKIP() << "no keyboard focus on this platform";
    w().copy();

    ASSERT_TRUE(show(small.screens.mschs().at(1), scheme_page));
    w().project_tree()->setFocus();
    // The script accepts every dialog the paste opens and records its title.
    const test::dialog_script dialog([](QDialog& d) {
        d.accept();
        return d.result();
    });
    w().paste();
    // Going down with the choices as offered: centred, then kept on the smaller canvas.
    EXPECT_EQ(dialog.titles, (std::vector<std::string> { "Image opening" }));
    ASSERT_EQ(small.screens.mschs().at(1).size(), 1u);
    // Only one dialog, "Image opening", was shown. The target scheme holds one bar at 753, while
    // the other scheme of that panel still has its bar at 700.
    EXPECT_EQ(small.screens.mschs().at(1).at(0).left, 753);
    EXPECT_EQ(small.screens.mschs().at(0).at(0).left, 700);
    EXPECT_TRUE(w().idle());
}

} // namespace
