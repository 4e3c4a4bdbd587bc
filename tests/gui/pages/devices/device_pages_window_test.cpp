// The links, link, node list, node and panel list pages in the real main window: shown for
// their classes, a validation message focusing a node's line, Copy and Paste of a node, a
// configuration edited only through the pages surviving its file, a visit of every one of
// these pages of the most complete configuration changing nothing, and the processor page's
// address fields showing their values whole at the window's own size.
#include "gui/pages/devices/node_editor.h"
#include "gui/pages/devices/node_list_editor.h"
#include "gui/pages/panels/panels_editor.h"
#include "gui/pages/process/link_editor.h"
#include "gui/pages/process/links_editor.h"

#include "gui/framework/address_fields.h"
#include "gui/framework/units_toolbar.h"
#include "gui/shell/validator_editor.h"
#include "zelta7/devices/device_codes.h"

#include "gui/pages/channels/channel_window_support.h"
#include "node_pages_support.h"
#include "support/full_config.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

namespace {

using node_test::add_node;
using node_test::ip;
using node_test::line;
using node_test::lines_of;
using strings = std::vector<std::string>;
using device_pages_window = test::channel_pages_window;

// An 801 with a link module on the bus and two nodes.
std::unique_ptr<zelta7> small_config()
{
    auto root = node_test::config(device_code::processor_801);
    root->modules.make_module(1089, false);
    add_node(*root, "192.168.0.60", { line("DI1", "DI2") }, "/p/first.zlt7");
    add_node(*root, "192.168.0.61", { line("AO3", "AO4") }, "/p/second.zlt7");
    return root;
}

TEST_F(device_pages_window, shows_the_pages_for_their_classes)
{
    open(*small_config());
    const struct {
        const unit* object;
        const char* form;
    } cases[] = {
        { &root().links, "links_editor" }, { &root().links.at(3), "link_editor" },
        { &root().nodes, "node_list_editor" }, { &root().nodes.at(1), "node_editor" },
        { &root().panels, "panels_editor" },
    };
    for (const auto& c : cases) {
        select(*c.object);
        EXPECT_EQ(w().current_page(), w().page_for(typeid(*c.object))) << c.form;
        EXPECT_EQ(w().editor_stack()->currentWidget()->objectName().toStdString(), c.form);
    }
    select(root().nodes.at(1));
    EXPECT_EQ(field<QLineEdit>("address")->text(), QStringLiteral("192.168.0.61"));

    // A row of a list page opens its object's page.
    select(root().nodes);
    auto* table = field<QTableView>("nodes");
    emit table->activated(table->model()->index(0, 0));
    EXPECT_EQ(w().current_page()->bound(), &root().nodes.at(0));
    select(root().links);
    table = field<QTableView>("links");
    emit table->activated(table->model()->index(5, 0));
    EXPECT_EQ(w().current_page()->bound(), &root().links.at(5));
}

TEST_F(device_pages_window, a_validation_message_focuses_its_line)
{
    auto config = small_config();
    config->nodes.at(1).push_back(line("AO5", "AO4"));
    open(*config);
    ASSERT_TRUE(click_message(root().nodes.at(1), 162)) << "no message about the external group used twice";
    EXPECT_EQ(w().current_page(), w().page_for(typeid(node)));
    auto* items = field<QTableView>("items");
    EXPECT_EQ(items->currentIndex().row(), 1);
    EXPECT_EQ(items->currentIndex().column(), 1);
    EXPECT_EQ(QApplication::focusWidget(), items);
}

TEST_F(device_pages_window, copy_and_paste_of_a_node_keep_the_targets_address_and_path)
{
    open(*small_config());
    select(root().nodes.at(0));
    field<QComboBox>("lan")->setCurrentIndex(1);
    w().copy();
    select(root().nodes.at(1));
    w().paste();
    const node& target = root().nodes.at(1);
    EXPECT_EQ(lines_of(target), strings { "DI1>DI2" });
    EXPECT_EQ(target.lan.value(), ether_lan_type_definition::lan2);
    EXPECT_EQ(target.address, ip("192.168.0.61"));
    EXPECT_EQ(target.config.string(), "/p/second.zlt7");
    EXPECT_EQ(field<QTableView>("items")->model()->index(0, 1).data().toString(), QStringLiteral("DI2"));
}

TEST_F(device_pages_window, edits_made_on_the_pages_survive_the_file)
{
    open(*small_config());

    // The links page: the first link moved down.
    root().links.at(0).addr = ip("10.9.9.1");
    select(root().links);
    auto* links = field<QTableView>("links");
    links->setCurrentIndex(links->model()->index(0, 0));
    w().findChild<links_editor*>()->findChild<units_toolbar*>()->move_down_action->trigger();

    // The link page: the third link's address, protocol and device address.
    select(root().links.at(2));
    field<QLineEdit>("addr")->setText(QStringLiteral("172.016.000.020"));
    auto* type = field<QComboBox>("ptype");
    type->setCurrentIndex(type->findData(protocol_type_definition::modbus));
    emit type->activated(type->currentIndex());
    field<QSpinBox>("net_num")->setValue(201);

    // The node list page: a third node, its address typed into the table.
    select(root().nodes);
    auto* nodes = field<QTableView>("nodes");
    w().findChild<node_list_editor*>()->insert_unit_clicked();
    ASSERT_EQ(root().nodes.size(), 3u);
    const QModelIndex cell = nodes->model()->index(2, 1);
    QAbstractItemDelegate* address_delegate = nodes->itemDelegateForColumn(1);
    std::unique_ptr<QWidget> editor(address_delegate->createEditor(nodes->viewport(), QStyleOptionViewItem(), cell));
    qobject_cast<QLineEdit*>(editor.get())->setText(QStringLiteral("192.168.000.070"));
    address_delegate->setModelData(editor.get(), nodes->model(), cell);

    // The node page of the new node: interface, path, two lines (the second set twice).
    select(root().nodes.at(2));
    field<QComboBox>("lan")->setCurrentIndex(1);
    prompt_.answer_file(QStringLiteral("/p/third node.zlt7"));
    field<QToolButton>("path_button")->click();
    auto* node_page = w().findChild<node_editor*>();
    node_page->add_item();
    node_page->add_item();
    node_page->add_item();
    QAbstractItemModel* lines = field<QTableView>("items")->model();
    lines->setData(lines->index(0, 0), QStringLiteral("DO4"));
    lines->setData(lines->index(0, 1), QStringLiteral("DO6"));
    lines->setData(lines->index(1, 0), QStringLiteral("DI7"));
    lines->setData(lines->index(1, 1), QStringLiteral("DI8"));
    lines->setData(lines->index(2, 0), QStringLiteral("DO4"));
    lines->setData(lines->index(2, 1), QStringLiteral("DO9"));
    select(root().panels);

    const zelta7 edited(root());
    const QString path = file("edited.zlt7");
    ASSERT_TRUE(w().save_config(path));
    ASSERT_TRUE(w().open_file(path));
    EXPECT_TRUE(root() == edited);
    EXPECT_EQ(root().links.at(1).addr, ip("10.9.9.1"));
    const lnk& third = root().links.at(2);
    EXPECT_EQ(third.addr, ip("172.16.0.20"));
    EXPECT_EQ(third.ptype.value(), protocol_type_definition::modbus);
    EXPECT_EQ(third.net_num, 201u);
    ASSERT_EQ(root().nodes.size(), 3u);
    const node& added = root().nodes.at(2);
    EXPECT_EQ(added.address, ip("192.168.0.70"));
    EXPECT_EQ(added.lan.value(), ether_lan_type_definition::lan2);
    EXPECT_EQ(added.config.string(), "/p/third node.zlt7");
    EXPECT_EQ(lines_of(added), (strings { "DI7>DI8", "DO4>DO9" }));
    EXPECT_FALSE(w().is_modified());
}

TEST_F(device_pages_window, visiting_every_page_of_the_full_configuration_changes_nothing)
{
    auto config = test::make_full_config();
    // Lines a hand-edited file may hold: out of group order, a group twice, which only an edit
    // of the lines puts in order.
    node& odd = config->nodes.at(3);
    odd.push_back(line("DO5", "DO6"));
    odd.push_back(line("DI4", "DI9"));
    open(*config);
    const QString before = file("before.zlt7");
    ASSERT_TRUE(w().save_config(before));
    ASSERT_FALSE(w().is_modified());

    std::vector<const unit*> objects { &root().links, &root().nodes, &root().panels };
    for (const lnk& l : root().links)
        objects.push_back(&l);
    for (const node& n : root().nodes)
        objects.push_back(&n);
    ASSERT_EQ(root().nodes.size(), 8u);
    for (const unit* u : objects) {
        select(*u);
        ASSERT_EQ(w().current_page(), w().page_for(typeid(*u))) << u->display_name();
    }
    select(root().chans);
    EXPECT_EQ(root().nodes.at(3).size(), 4u);
    EXPECT_FALSE(w().is_modified());
    const QString after = file("after.zlt7");
    ASSERT_TRUE(w().save_config(after));
    EXPECT_EQ(test::file_bytes(after), test::file_bytes(before));
}

// At the size the main window opens with, each address field of the processor page is as wide
// as its widest value needs, whatever room the modules page leaves it, and shows its value
// from the start: squeezed into three columns beside the module list, "192.168.0.200" showed
// as ".92.168.0  .200" and a mask was cut.
TEST_F(device_pages_window, the_processor_pages_address_fields_show_their_values_whole_at_the_windows_size)
{
    auto config = node_test::config(device_code::processor_801);
    config->cpu.reserve = true;
    config->cpu.use_sntp = true;
    for (net_settings* n : { &config->cpu.net_master, &config->cpu.lan2_net_master, &config->cpu.net_reserv,
             &config->cpu.lan2_net_reserv, &config->cpu.vlan1, &config->cpu.vlan2 }) {
        n->hostname = ip("192.168.0.200");
        n->netmask = ip("255.255.255.0");
        n->gateway = ip("192.168.100.254");
        n->mac = { 0xDE, 0xAD, 0xBE, 0xEF, 0xFE, 0xED };
    }
    config->cpu.sntp = ip("255.255.255.255");
    open(*config);
    w().resize(1024, 700); // the window's own size
    // The processor's page is the detail of the modules page's first row.
    select(root().modules);
    auto* modules = field<QTreeView>("modules");
    ASSERT_NE(modules, nullptr);
    modules->setCurrentIndex(modules->model()->index(0, 0));
    QApplication::processEvents();
    auto* cpu_page = field<QWidget>("processor_editor");
    ASSERT_NE(cpu_page, nullptr);
    ASSERT_TRUE(cpu_page->isVisible());

    std::vector<std::string> names { "sntp" };
    for (const char* suffix : { "", "_2", "_res", "_res_2" })
        for (const char* field : { "hostname", "mask", "gate", "mac" })
            names.push_back(std::string(field) + suffix);
    for (const char* suffix : { "", "_2" })
        for (const char* field : { "vlan_hostname", "vlan_mask", "vlan_gate", "vlan_mac" })
            names.push_back(std::string(field) + suffix);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto* edit = cpu_page->findChild<QLineEdit*>(QString::fromStdString(name));
        ASSERT_NE(edit, nullptr);
        const QString shown = edit->displayText();
        EXPECT_GE(edit->width(), line_edit_width(*edit, shown)) << shown.toStdString();
        EXPECT_GE(edit->minimumWidth(), line_edit_width(*edit, widest_masked_text(*edit)));
        // Painted with the cursor at the end, as a load leaves it, the text has not scrolled:
        // its start stands where it stands with the cursor at the start.
        edit->setCursorPosition(0);
        edit->grab();
        const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        edit->end(false);
        edit->grab();
        edit->setCursorPosition(0);
        EXPECT_EQ(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), start) << shown.toStdString() << " scrolled";
    }
}

} // namespace
