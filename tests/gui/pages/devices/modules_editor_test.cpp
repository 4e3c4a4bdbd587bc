// The modules page in the host window: the detail pane per kind, adding within the ranges and
// limits, the working copy and when it reaches the project, removing with the question, the
// view state, and the controls that follow the current row.
#include "gui/pages/devices/qx310_editor.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/qxc_module.h"

#include "modules_page_support.h"

#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>

#include <typeinfo>

namespace {

using modules_test::child;
using modules_test::set_panel;

using ct = channel_type_definition;

// Every helper and member comes from the shared page fixture. The tests here add no state of their
// own, and each one builds its project before calling show.
class modules_page : public modules_test::page_fixture {};

// The project holds the processor in row 0 and one input module at address 5 in row 1. The checks
// cover what the page makes current after a load, which detail page it shows, and when Delete
// turns on.
TEST_F(modules_page, loading_makes_the_processor_current_with_its_page_and_no_delete)
{
    // The processor record and module 0 both get the 801 code before the page loads, so the
    // processor page and the tree's first row describe the same processor.
    root_->cpu.ver = version(module_modif(device_code::processor_801));
    root_->modules.at(0).modif = module_modif(device_code::processor_801);
    // An input module with modification 273 gives the tree a second row to move to.
    root_->modules.make_module(273, false).address = 5;
    show();
    EXPECT_EQ(tree()->currentIndex().row(), 0);
    // The current module is compared by address with the element in the page's working copy, not
    // with the project's list.
    EXPECT_EQ(page_->current_module(), &working().at(0));
    EXPECT_EQ(detail(), page_->processor_page());
    // The processor row can't be deleted, so Delete stays off while it is current.
    EXPECT_FALSE(action("&Delete")->isEnabled());
    EXPECT_EQ(child<QLabel>(*page_, "description")->text(), QStringLiteral("Processor"));
    // The version field shows only for panels (see the detail pane test), so it is hidden for the
    // processor.
    EXPECT_FALSE(child<QWidget>(*page_, "version")->isVisibleTo(page_));
    // The processor page shows the configuration's processor.
    EXPECT_EQ(cpu<QComboBox>("version")->count(), 2);

    // Moving to the input row turns Delete on and swaps the processor page for the groups table.
    select(1);
    EXPECT_TRUE(action("&Delete")->isEnabled());
    EXPECT_EQ(detail(), child<QTableView>(*page_, "groups_table"));
    // The description joins a kind prefix with the caption that module_modif gives for the row's
    // code.
    EXPECT_EQ(child<QLabel>(*page_, "description")->text(),
        QStringLiteral("Input module ") + QString::fromStdString(module_modif(273).caption()));
}

// Each row of the table is a module kind, with the detail page it should bring up. Panels also
// show version and serial fields, and panel_1601 hides the whole stack.
TEST_F(modules_page, the_detail_pane_shows_the_page_of_each_kind)
{
    // Each row holds a modification code, a bus address, the expected page's object name, whether
    // the panel fields show and whether the stacked widget shows at all.
    const struct {
        std::uint32_t modif;
        std::uint32_t address;
        const char* page;
        bool panel;
        bool stack_shown;
    } rows[] = {
        { 273, 1, "groups_table", false, true },
        { 641, 2, "groups_table", false, true },
        { 1041, 3, "groups_table", false, true },
        { device_code::comm_module, 4, "rvm_table", false, true },
        { device_code::qx310, 5, "qx", false, true },
        { device_code::qx320, 6, "qx", false, true },
        { device_code::qx410, 7, "qx", false, true },
        { device_code::panel_1553, 41, "groups_table", true, true },
        { device_code::panel_1585, 42, "groups_table", true, true },
        { device_code::panel_1601, 43, "groups_table", true, false },
    };
    // All modules go into the project before one show, so a single load builds the whole tree.
    for (const auto& r : rows)
        root_->modules.make_module(r.modif, false).address = r.address;
    show();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.modif);
        // row_of finds each module through its address in the working copy, so the check doesn't
        // depend on the order the tree sorts rows in.
        select(row_of(r.address));
        EXPECT_EQ(detail()->objectName(), QLatin1String(r.page));
        // The other detail pages stay hidden under it.
        const auto* stack = child<QStackedWidget>(*page_, "stackedWidget");
        for (int i = 0; i < stack->count(); ++i)
            EXPECT_EQ(stack->widget(i)->isVisibleTo(page_), stack->widget(i) == detail() && r.stack_shown) << i;
        EXPECT_EQ(child<QWidget>(*page_, "version")->isVisibleTo(page_), r.panel);
        EXPECT_EQ(child<QWidget>(*page_, "serial")->isVisibleTo(page_), r.panel);
        EXPECT_EQ(child<QWidget>(*page_, "stackedWidget")->isVisibleTo(page_), r.stack_shown);
    }
}

// For 100 the split is an exact one in fifths, with the second column taking two of them. For 103
// the last two columns keep 20 each and only the first two grow.
TEST_F(modules_page, the_sub_module_columns_share_the_width_in_fifths)
{
    EXPECT_EQ(rvm_column_widths(100), (std::array<int, 4> { 20, 40, 20, 20 }));
    EXPECT_EQ(rvm_column_widths(103), (std::array<int, 4> { 23, 41, 20, 20 }));
}

// Inputs at 1 and 3 leave 2 free, and panels at 41 and 42 leave 43 free. Each add takes the lowest
// free address in its kind's range and becomes the current row.
TEST_F(modules_page, a_new_module_takes_the_lowest_free_address_of_its_range)
{
    root_->modules.make_module(273, false).address = 1;
    root_->modules.make_module(273, false).address = 3;
    root_->modules.make_module(device_code::panel_1553, false).address = 41;
    root_->modules.make_module(device_code::panel_1553, false).address = 42;
    show();

    action("Add &input module")->trigger();
    // The added module is the last element of the working copy, and the tree's current row must be
    // that same index.
    const int last = static_cast<int>(working().size()) - 1;
    EXPECT_EQ(working().at(static_cast<std::size_t>(last)).address, 2u);
    EXPECT_EQ(working().at(static_cast<std::size_t>(last)).modif.value(), 273u);
    // An add selects its new row, so current_module() afterwards points at the added module.
    EXPECT_EQ(tree()->currentIndex().row(), last);
    // An add reaches the project at once.
    EXPECT_TRUE(root_->modules.equals(working()));

    action("Add &panel")->trigger();
    EXPECT_EQ(page_->current_module()->address, 43u);
    EXPECT_EQ(page_->current_module()->modif.value(), device_code::panel_1553);
    action("Add &output module")->trigger();
    // Output modules share the input range. With 1, 2 and 3 now taken, the next is 4, and 529 is
    // the modification an added output module gets.
    EXPECT_EQ(page_->current_module()->address, 4u);
    EXPECT_EQ(page_->current_module()->modif.value(), 529u);
    action("Add &link module")->trigger();
    // A link module is added as a qx310, and its row brings up the port page.
    EXPECT_EQ(page_->current_module()->modif.value(), device_code::qx310);
    EXPECT_EQ(detail()->objectName(), QStringLiteral("qx"));
    EXPECT_TRUE(root_->modules.equals(working()));
}

// The limits count input, output and link modules together against 31, and panels separately
// against 8. Freeing one of each turns its add back on.
TEST_F(modules_page, the_add_actions_stop_at_31_modules_and_8_panels)
{
    // Odd addresses get input modules (273) and even ones get 530, 30 modules in all, one short of
    // the limit.
    for (std::uint32_t address = 1; address <= 30; ++address)
        root_->modules.make_module(address % 2 ? 273 : 530, false).address = address;
    // Seven panels at 41 to 47 leave room for one more.
    for (std::uint32_t address = 41; address <= 47; ++address)
        root_->modules.make_module(device_code::panel_1553, false).address = address;
    show();
    EXPECT_TRUE(action("Add &input module")->isEnabled());
    EXPECT_TRUE(action("Add &panel")->isEnabled());
    // One link module makes 31 input, output and link modules, and one panel makes 8. After that,
    // every add action must be off, including those for other kinds in the same range.
    action("Add &link module")->trigger();
    action("Add &panel")->trigger();
    for (const char* add : { "Add &input module", "Add &output module", "Add &link module", "Add &panel" })
        EXPECT_FALSE(action(add)->isEnabled()) << add;
    const std::size_t full = working().size();
    // Triggered anyway (a shortcut), they add nothing.
    page_->add_input_module();
    page_->add_panel();
    EXPECT_EQ(working().size(), full);

    // Deleting the module at address 5 frees a slot below 31, so the input add comes back on.
    select(row_of(5));
    // The prompt's answer is scripted before the trigger, because Delete asks before it removes.
    prompt_.answer_button(QStringLiteral("Delete"));
    action("&Delete")->trigger();
    EXPECT_TRUE(action("Add &input module")->isEnabled());
    // Deleting the panel at 44 brings the panels down to seven and turns the panel add back on.
    select(row_of(44));
    prompt_.answer_button(QStringLiteral("Delete"));
    action("&Delete")->trigger();
    EXPECT_TRUE(action("Add &panel")->isEnabled());
}

// The module has modification 0 and only a status_modif of 530, which is how a device reports its
// kind. Adding that kind fills the row, while any other kind adds a new row.
TEST_F(modules_page, an_add_of_the_kind_a_device_reported_takes_over_that_module)
{
    // Modification 0 together with status_modif 530 is a module whose kind only the device
    // reported, here the output kind that 530 belongs to.
    module& found = root_->modules.make_module(0, false);
    found.address = 6;
    found.status_modif = module_modif(530);
    show();
    select(1);
    const std::size_t rows = working().size();
    action("Add &input module")->trigger();
    // An input module is another kind: a new row.
    EXPECT_EQ(working().size(), rows + 1);
    select(1);
    // With the reported row current again, adding an output module fills that row in place, so the
    // count stays one above the start.
    action("Add &output module")->trigger();
    EXPECT_EQ(working().size(), rows + 1);
    EXPECT_EQ(working().at(1).modif.value(), 530u);
    EXPECT_EQ(tree()->currentIndex().row(), 1);
    // The takeover reaches the project at once, like any other add.
    EXPECT_EQ(root_->modules.find_by_address(6)->modif.value(), 530u);
}

// A port-page edit stays in the working copy until the host commits. A panel's version and serial
// are the exception: they go to the project's panel as soon as its row is left.
TEST_F(modules_page, the_working_copy_reaches_the_project_only_when_the_page_stores)
{
    root_->modules.make_module(273, false).address = 1;
    module& qx = root_->modules.make_module(device_code::qx310, false);
    qx.address = 2;
    set_panel(*root_, 0, device_code::panel_1553, 1, 70);
    show();
    // This copy of the project's list, taken before any edit, shows that leaving a row writes
    // nothing to the project.
    const module_list before(root_->modules);

    select(row_of(2));
    // The port page's net_type combo sets the qx310's first protocol type.
    auto* net_type = port<QComboBox>("net_type");
    choose(net_type, protocol_type_definition::modbus);
    // Leaving the row writes the port page into the working copy, not into the project.
    select(row_of(1));
    // The working copy's module at address 2 already holds modbus after the row change.
    EXPECT_EQ(dynamic_cast<const qxc_module&>(working().at(static_cast<std::size_t>(row_of(2)))).qx310.protocol_types[0].value(),
        protocol_type_definition::modbus);
    EXPECT_TRUE(root_->modules.equals(before));

    // A panel's version and serial go to the project's panel when its row is left.
    select(row_of(41));
    auto* serial = child<QSpinBox>(*page_, "serial");
    serial->setValue(777);
    select(0);
    // The panel record sits in root_->panels, not in the module list, so it changes without a
    // commit.
    EXPECT_EQ(root_->panels[0].serial, 777u);

    // Only the commit stores the working copy into the project, and with it the protocol.
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(dynamic_cast<const qxc_module&>(*root_->modules.find_by_address(2)).qx310.protocol_types[0].value(),
        protocol_type_definition::modbus);
}

// field_widget(0) gives null and leaves row 0 current. field_widget(3) returns the tree and makes
// row 2 current.
TEST_F(modules_page, field_widgets_are_rows_of_the_tree)
{
    root_->modules.make_module(273, false).address = 1;
    root_->modules.make_module(273, false).address = 2;
    show();
    EXPECT_EQ(page_->field_widget(0), nullptr);
    EXPECT_EQ(tree()->currentIndex().row(), 0);
    EXPECT_EQ(page_->field_widget(3), tree());
    EXPECT_EQ(tree()->currentIndex().row(), 2);
}

TEST_F(modules_page, column_widths_come_back_when_the_first_is_stored)
{
    show();
    // The first column's width before any settings are read serves as the default.
    const int default_first = tree()->columnWidth(0);
    {
        // The page reads its widths from these settings, keyed by column number under
        // modules_editor.
        QSettings settings(QStringLiteral("zcfg7"), QString());
        settings.setValue(QStringLiteral("modules_editor/col1_w"), 77);
    }
    // A second show reloads the page, so it reads the settings again.
    show();
    // With only col1_w stored, no width is restored at all: the first column's key decides whether
    // the others are read.
    EXPECT_EQ(tree()->columnWidth(0), default_first);
    EXPECT_NE(tree()->columnWidth(1), 77);
    {
        QSettings settings(QStringLiteral("zcfg7"), QString());
        settings.setValue(QStringLiteral("modules_editor/col0_w"), 66);
        settings.remove(QStringLiteral("modules_editor/col2_w"));
    }
    // The third column's width is taken before the reload, since its key was just removed.
    const int default_third = tree()->columnWidth(2);
    show();
    EXPECT_EQ(tree()->columnWidth(0), 66);
    EXPECT_EQ(tree()->columnWidth(1), 77);
    // A missing key keeps the column's width.
    EXPECT_EQ(tree()->columnWidth(2), default_third);

    // The commit writes every column's width back, including the fifth column's col4_w, so col0_w
    // reads 55 afterwards.
    tree()->setColumnWidth(0, 55);
    ASSERT_TRUE(host_->commit());
    QSettings settings(QStringLiteral("zcfg7"), QString());
    EXPECT_EQ(settings.value(QStringLiteral("modules_editor/col0_w")).toInt(), 55);
    EXPECT_TRUE(settings.contains(QStringLiteral("modules_editor/col4_w")));
}

// The splitter's state is saved and restored under the ModulesEditor group of whatever settings
// object the caller passes in.
TEST_F(modules_page, the_splitter_keeps_its_state_in_the_pages_group)
{
    show();
    QSettings settings(QStringLiteral("zcfg7"), QStringLiteral("state test"));
    // The settings are cleared first, so a key left over from an earlier run can't satisfy the
    // checks.
    settings.clear();
    auto* splitter = child<QSplitter>(*page_, "splitter");
    splitter->setSizes({ 300, 500 });
    const QByteArray state = splitter->saveState();
    page_->save_state(settings);
    // save_state stores the splitter's saved state bytes unchanged under ModulesEditor/splitter.
    EXPECT_EQ(settings.value(QStringLiteral("ModulesEditor/splitter")).toByteArray(), state);
    splitter->setSizes({ 500, 300 });
    // The splitter is moved before the restore, so matching state proves the restore applied the
    // stored key.
    page_->restore_state(settings);
    EXPECT_EQ(splitter->saveState(), state);
    // Without the key the splitter stays.
    settings.clear();
    splitter->setSizes({ 500, 300 });
    const QByteArray moved = splitter->saveState();
    page_->restore_state(settings);
    EXPECT_EQ(splitter->saveState(), moved);
}

// load and store take a module list. Given the processor record, they throw bad_cast, as a
// dynamic_cast to a reference does on a wrong type. Copy and paste are off, and leaving is
// allowed.
TEST_F(modules_page, a_page_for_module_lists_only)
{
    EXPECT_THROW(page_->load(root_->cpu), std::bad_cast);
    EXPECT_THROW(page_->store(root_->cpu), std::bad_cast);
    EXPECT_FALSE(page_->can_copy());
    EXPECT_FALSE(page_->can_paste(root_->modules));
    EXPECT_TRUE(page_->can_leave());
}

} // namespace
