#include "gui/models/nodes_model.h"

#include "process_models_support.h"
#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/node.h"
#include "zelta7/devices/node_list.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

boost::asio::ip::address_v4 ip(const char* text)
{
    return boost::asio::ip::make_address_v4(text);
}

} // namespace

TEST(node_list_model, lists_nodes_with_the_interface_only_for_the_801)
{
    test::host_window window;
    zelta7 root;
    auto* model = new node_list_model(new QWidget(&window), &root.nodes, &root.cpu.ver);
    test::attach_model_tester(model);
    ASSERT_TRUE(model->insertRows(3, 2));
    ASSERT_TRUE(model->insertRow(0));
    EXPECT_FALSE(model->insertRows(0, 0));
    EXPECT_EQ(root.nodes.size(), 2u);
    EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand", "begin_reset", "end_reset", "expand" }));
    root.nodes.at(0).address = ip("10.0.0.7");
    root.nodes.at(1).lan = ether_lan_type(ether_lan_type_definition::lan2);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(test::header(*model, 0), QStringLiteral("Name"));
    EXPECT_EQ(test::header(*model, 1), QStringLiteral("Address"));
    EXPECT_EQ(test::cell(*model, 1, 0), QStringLiteral("Node 2"));
    EXPECT_EQ(test::cell(*model, 0, 1), QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("1.2.3.4")));

    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    root.cpu.ver = version(module_modif(device_code::processor_801));
    model->processor_changed();
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(test::header(*model, 2), QStringLiteral("Interface"));
    EXPECT_EQ(test::cell(*model, 0, 2), QStringLiteral("LAN1"));
    EXPECT_EQ(test::cell(*model, 1, 2), QStringLiteral("LAN2"));

    root.nodes.at(0).push_back(node_item { cnumber::from_group(2), cnumber::from_group(44) });
    ASSERT_TRUE(model->move_down(0));
    EXPECT_EQ(root.nodes.at(1).address, ip("10.0.0.7"));
    EXPECT_EQ(root.nodes.at(1).size(), 1u);
    EXPECT_EQ(root.nodes.at(1).parent(), &root.nodes);
    EXPECT_FALSE(model->move_up(0));
    EXPECT_FALSE(model->move_down(1));
    ASSERT_TRUE(model->move_up(1));
    EXPECT_EQ(root.nodes.at(0).address, ip("10.0.0.7"));
    const auto back = test::through_project_file(root);
    ASSERT_EQ(back->nodes.size(), 2u);
    EXPECT_TRUE(back->nodes.at(0) == root.nodes.at(0));
    EXPECT_EQ(back->nodes.at(0).size(), 1u);
    ASSERT_TRUE(model->removeRow(0));
    EXPECT_FALSE(model->removeRow(1));
    EXPECT_EQ(test::cell(*model, 0, 2), QStringLiteral("LAN2"));
}

TEST(panels_model, lists_the_eight_panels_by_caption)
{
    zelta7 root;
    panels_model model(nullptr, &root.panels);
    test::attach_model_tester(&model);
    ASSERT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(test::header(model, 0), QStringLiteral("Caption"));
    EXPECT_EQ(test::cell(model, 3, 0), QStringLiteral("Panel 4"));
    EXPECT_EQ(model.rowCount(model.index(3, 0)), 0);
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::UserRole).isValid());
}
