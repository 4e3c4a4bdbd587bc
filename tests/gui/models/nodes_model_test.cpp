/*
 * Covers the node list model, the panel list model and the rules for editing a node's address.
 * Structural changes to the node list run through a model reset and an expand call on the host
 * window, whose call log is checked. The interface column appears only after the processor version
 * becomes the 801 and processor_changed is called. Edited addresses are checked on the node behind
 * the row, and reordered nodes are compared after a round trip through the project file.
 */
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
    // make_address_v4 throws on malformed text, so only well-formed literals are passed here.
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
    // Each successful insert shows up as a reset pair followed by an expand, and together the two
    // inserts leave two nodes; the refused zero-row insert logs nothing.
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
    // The name column is not editable, so an address typed there is refused.
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("1.2.3.4")));

    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    root.cpu.ver = version(module_modif(device_code::processor_801));
    // The interface column depends on the processor version, and the model picks up the change
    // only when processor_changed is called, which resets it once.
    model->processor_changed();
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(test::header(*model, 2), QStringLiteral("Interface"));
    // Node 0 shows LAN1 without being set; node 1 shows the LAN2 given above.
    EXPECT_EQ(test::cell(*model, 0, 2), QStringLiteral("LAN1"));
    EXPECT_EQ(test::cell(*model, 1, 2), QStringLiteral("LAN2"));

    root.nodes.at(0).push_back(node_item { cnumber::from_group(2), cnumber::from_group(44) });
    // Moving carries the whole node, its address and its item, and the moved node's parent must
    // still be the list.
    ASSERT_TRUE(model->move_down(0));
    EXPECT_EQ(root.nodes.at(1).address, ip("10.0.0.7"));
    EXPECT_EQ(root.nodes.at(1).size(), 1u);
    EXPECT_EQ(root.nodes.at(1).parent(), &root.nodes);
    // Moves past either end are refused.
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
    // After row 0 is removed, the remaining row is the former node 1, still on LAN2.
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
    // The panel list is flat: a panel row has no children and no UserRole data.
    EXPECT_EQ(model.rowCount(model.index(3, 0)), 0);
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::UserRole).isValid());
}

TEST(node_list_model, an_address_cell_takes_a_dotted_text_and_refuses_anything_else)
{
    zelta7 root;
    root.nodes.push_back(node());
    root.nodes.push_back(node());
    node_list_model model(nullptr, &root.nodes, &root.cpu.ver);
    test::attach_model_tester(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const struct {
        const char* text;
        int row;
        int column;
        int role;
        bool taken;
        const char* address; // of the row's node afterwards
    } cases[] = {
        { "010.000.000.001", 1, 1, Qt::EditRole, true, "10.0.0.1" },
        { "192.168.300.7", 1, 1, Qt::EditRole, true, "192.168.255.7" },
        { "...", 1, 1, Qt::EditRole, true, "0.0.0.0" },
        { "10.1.2.3", 1, 1, Qt::EditRole, true, "10.1.2.3" },
        { "10..2", 1, 1, Qt::EditRole, false, "10.1.2.3" },
        { "abc", 1, 1, Qt::EditRole, false, "10.1.2.3" },
        { "10.9.9.9", 1, 1, Qt::DisplayRole, false, "10.1.2.3" },
        { "10.9.9.9", 1, 0, Qt::EditRole, false, "10.1.2.3" },
        { "10.9.9.9", 2, 1, Qt::EditRole, false, "10.1.2.3" },
    };
    int signals_expected = 0;
    for (const auto& c : cases) {
        // Row 2 lies past the two rows, so an invalid index is passed and the edit must be
        // refused.
        const QModelIndex cell = c.row < model.rowCount() ? model.index(c.row, c.column) : QModelIndex();
        EXPECT_EQ(model.setData(cell, QString::fromLatin1(c.text), c.role), c.taken) << c.text;
        EXPECT_EQ(root.nodes.at(1).address, ip(c.address)) << c.text;
        signals_expected += c.taken ? 1 : 0;
        // Each accepted edit emits exactly one dataChanged, and its first index is the edited
        // cell.
        ASSERT_EQ(changed.count(), signals_expected) << c.text;
        if (c.taken) {
            EXPECT_EQ(changed.last()[0].toModelIndex(), cell) << c.text;
        }
    }
    // Edits to row 1 never reach node 0.
    EXPECT_EQ(root.nodes.at(0).address, ip("0.0.0.0"));
    EXPECT_EQ(test::cell(model, 1, 1), QStringLiteral("10.1.2.3"));
}
