// The modules page in the real main window and in the project file: the window shows it for
// the module list, edits made only through it survive saving and loading, and a look at every
// module of the most complete configuration leaves the project and its file as they were.
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/image/program_impl.h"

#include "support/full_config.h"

#include "gui/pages/channels/channel_window_support.h"
#include "modules_page_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>

#include <typeindex>

namespace {

using modules_test::child;
using modules_test::set_panel;
using ct = channel_type_definition;

// The window tests reuse the page fixture: its project and host window for the first test, and its
// helpers in both.
class modules_window : public modules_test::page_fixture {};

// Every change is made only through widgets of the page: a group in an added input module, a
// panel's version and serial, a port's host name and channel name, and two processor settings. The
// project then goes through its text form and back.
TEST_F(modules_window, edits_made_only_through_the_page_survive_the_project_file)
{
    set_panel(*root_, 0, device_code::panel_1553, 1, 72);
    root_->modules.make_module(device_code::qx410, false).address = 3;
    show();

    action("Add &input module")->trigger();
    auto* groups = child<QTableView>(*page_, "groups_table");
    // Column 1 of the groups table's first row opens a TreeBox, the group picker, through the
    // table's delegate.
    auto* box = open_editor<TreeBox>(groups, groups->model()->index(0, 1));
    ASSERT_NE(box, nullptr);
    // The group is chosen by its user-role value, and it later reads back as the module's DI
    // group.
    box->select(QStringLiteral("DI7"), Qt::UserRole);

    select(row_of(41));
    choose(child<QComboBox>(*page_, "version"), 174);
    child<QSpinBox>(*page_, "serial")->setValue(4242);

    select(row_of(3));
    // hostname and chans are looked up inside the port page, since the processor page uses the
    // same object names.
    port<QLineEdit>("hostname")->setText(QStringLiteral("10.20.30.40"));
    auto* chans = port<QTableView>("chans");
    // Setting row 2 of the channel names shows up afterwards as names[2] of the qx410.
    chans->model()->setData(chans->model()->index(2, 0), QStringLiteral("AO6"));

    select(0);
    // The processor page's addr field sets both the net_master and vlan2 addresses, as the checks
    // below expect.
    cpu<QCheckBox>("power_check")->click();
    cpu<QSpinBox>("addr")->setValue(12);
    // The commit stores the page's working copy before the project is turned into text.
    ASSERT_TRUE(host_->commit());

    // The project goes to text and back. The loaded project must equal the original, and writing
    // it again must give the same text.
    const std::string text = test::project_text(*root_);
    zelta7 loaded;
    test::load_project_text(loaded, text);
    EXPECT_TRUE(loaded == *root_);
    EXPECT_TRUE(test::same_project_text(test::project_text(loaded), text));
    // The added input module took address 1, the lowest free one, since the port module holds 3.
    const module* added = loaded.modules.find_by_address(1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->modif.value(), 273u);
    EXPECT_EQ(added->group(ct::di), "DI7");
    EXPECT_EQ(loaded.panels[0].ver.modpo, 74);
    EXPECT_EQ(loaded.panels[0].serial, 4242u);
    const auto& qx = dynamic_cast<const qxc_module&>(*loaded.modules.find_by_address(3));
    EXPECT_EQ(qx.qx410.net.hostname.to_string(), "10.20.30.40");
    EXPECT_EQ(qx.qx410.names[2], "AO6");
    EXPECT_TRUE(loaded.cpu.power_check);
    EXPECT_EQ(loaded.cpu.net_master.addr, 12);
    EXPECT_EQ(loaded.cpu.vlan2.addr, 12);
}

// The full configuration is opened in a real main window and saved once, to set the baseline.
// Every row and every visible table cell of the modules page is then visited, and a second save
// must give the same bytes.
TEST_F(modules_window, the_window_shows_the_page_and_a_look_at_every_module_changes_nothing)
{
    // The registry's size is noted so that the entry pushed below can be removed at the end.
    const std::size_t rows_before = editor_registry().size();
    // This entry makes the main window build a modules_editor for any module_list.
    editor_registry().push_back(
        { [](QWidget* parent) { return new modules_editor(parent); }, { std::type_index(typeid(module_list)) } });
    const boost::filesystem::path file = base_ / "modules.zlt7";
    const QString path = QString::fromStdString(file.string());
    test::save_full_config(file);
    {
        main_window window;
        window.show();
        ASSERT_TRUE(window.open_file(path));
        // The baseline is the window's own save, not the file the helper wrote, so differences in
        // formatting can't fail the final comparison.
        ASSERT_TRUE(window.save_config(path));
        const QByteArray before = test::file_bytes(path);
        ASSERT_FALSE(before.isEmpty());

        // Making the project's module list current in the project tree is what opens the page.
        window.project_tree()->setCurrentIndex(window.project_proxy()->index_of(&window.root()->modules));
        view_editor* page = window.current_page();
        ASSERT_EQ(page, window.page_for(typeid(module_list)));
        auto* modules = dynamic_cast<modules_editor*>(page);
        ASSERT_NE(modules, nullptr);
        auto* view = child<QTreeView>(*modules, "modules");
        const int rows = view->model()->rowCount();
        // The tree has one row per module of the project.
        EXPECT_EQ(rows, static_cast<int>(window.root()->modules.size()));
        // The configuration fills the bus beyond 31 input, output and link modules but leaves
        // the panel at 42 off it: only a panel can be added, and the processor not deleted.
        ASSERT_GE(window.root()->modules.count_io_modules(), 31u);
        // Delete is off because the processor row is current after the load, and the three module
        // adds are off because the bus already holds 31 or more such modules.
        const std::set<QString> disabled { QStringLiteral("Add &input module"), QStringLiteral("Add &output module"),
            QStringLiteral("Add &link module"), QStringLiteral("&Delete") };
        // Separators are skipped, since they carry no text to check.
        for (QAction* a : child<QToolBar>(*modules, "modification_toolbar")->actions())
            if (!a->isSeparator()) {
                EXPECT_EQ(a->isEnabled(), disabled.count(a->text()) == 0) << a->text().toStdString();
            }
        std::set<QString> details;
        // Every cell made current opens its editor, which closes again untouched.
        for (int row = 0; row < rows; ++row) {
            // Column 2 is visited before column 0, so each row passes through two of its cells
            // before the detail pane is read.
            view->setCurrentIndex(view->model()->index(row, 2));
            view->setCurrentIndex(view->model()->index(row, 0));
            QWidget* shown = child<QStackedWidget>(*modules, "stackedWidget")->currentWidget();
            details.insert(shown->objectName());
            // The tables inside the shown page are collected, plus the page itself when it is a
            // table, as the groups and sub-module pages are.
            QList<QTableView*> tables = shown->findChildren<QTableView*>();
            if (auto* table = qobject_cast<QTableView*>(shown))
                tables << table;
            for (QTableView* table : tables)
                if (table->isVisibleTo(modules))
                    for (int r = 0; r < table->model()->rowCount(); ++r)
                        for (int c = 0; c < table->model()->columnCount(); ++c)
                            table->setCurrentIndex(table->model()->index(r, c));
        }
        // Every detail page took its turn: processor, groups, sub-modules and ports.
        EXPECT_EQ(details.size(), 4u);
        // Moving to another node of the project tree makes the page leave, which is where it would
        // store any change.
        window.project_tree()->setCurrentIndex(window.project_proxy()->index_of(&window.root()->tables));
        EXPECT_FALSE(window.is_modified());
        ASSERT_TRUE(window.save_config(path));
        // The file bytes must match the baseline exactly, so even a reordering or reformatting
        // caused by the visits fails the test.
        EXPECT_TRUE(test::file_bytes(path) == before);
    }
    // Removing the registered entry and clearing the global packed blocks leaves both as later
    // tests expect them.
    editor_registry().resize(rows_before);
    packed_blocks().clear();
}

} // namespace
