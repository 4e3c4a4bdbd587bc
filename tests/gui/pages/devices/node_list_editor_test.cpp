// The node list page in a host window: its buttons after each slot and the current row they
// leave, the node limit of the processor type, the removal question only for a node that was
// set up, the address cells edited through the delegate, and rows activating their nodes.
#include "gui/pages/devices/node_list_editor.h"

#include "gui/framework/units_toolbar.h"
#include "gui/models/nodes_model.h"
#include "zelta7/devices/device_codes.h"

#include "node_pages_support.h"
#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using node_test::add_node;
using node_test::ip;
using node_test::line;
using strings = std::vector<std::string>;

// Public: the steps of a table act on it.
class node_list_page : public ::testing::Test {
public:
    void make(std::uint32_t cpu, std::size_t nodes)
    {
        // The last page's model shows the configuration about to go: the page goes first.
        delete page;
        page = nullptr;
        root = node_test::config(cpu);
        for (std::size_t i = 0; i < nodes; ++i)
            add_node(*root, ("10.0.0." + std::to_string(i + 1)).c_str(), {});
        page = new node_list_editor(&host);
        host.show();
        host.show_page(*page, root->nodes);
        table = node_test::child<QTableView>(*page, "nodes");
        toolbar = page->findChild<units_toolbar*>();
        ASSERT_NE(toolbar, nullptr);
    }
    // Gives -1 when no row is current, matching the -1 rows in the step table.
    int current_row() const { return table->currentIndex().isValid() ? table->currentIndex().row() : -1; }
    // Calls on_clicked after setting the index, as a click in the view would, so the page updates
    // its buttons for the new row.
    void set_row(int row)
    {
        table->setCurrentIndex(table->model()->index(row, 0));
        page->on_clicked();
    }
    // Add, remove, up, down.
    std::string states() const { return test::toolbar_states(*toolbar); }
    // Lists node addresses in list order, so a move shows up as a change in position.
    std::vector<std::string> addresses() const
    {
        std::vector<std::string> out;
        for (const node& n : root->nodes)
            out.push_back(n.address.to_string());
        return out;
    }

    // The configuration outlives the window, whose pages' models read it while they close.
    std::unique_ptr<zelta7> root;
    // Declared after root, so the window is destroyed first and root last.
    test::host_window host;
    node_list_editor* page = nullptr;
    QTableView* table = nullptr;
    units_toolbar* toolbar = nullptr;
};

TEST_F(node_list_page, the_buttons_and_the_current_row_after_each_slot)
{
    // A step with a non-zero cpu rebuilds the page with that many nodes. Every other step acts on
    // the page the earlier steps left behind. The bar column gives add, remove, up and down as 1
    // or 0: for example, "0111" means four 785 nodes have reached that type's limit, so add is
    // off.
    const struct {
        const char* step;
        std::uint32_t cpu;
        std::size_t nodes;          // at the start of a case with a processor type
        std::function<void(node_list_page&)> act;
        std::size_t count;
        int row;
        const char* bar;
    } steps[] = {
        { "785, none", device_code::processor_785, 0, nullptr, 0, -1, "1000" },
        { "add", 0, 0, [](node_list_page& t) { t.page->insert_unit_clicked(); }, 1, 0, "1100" },
        { "add", 0, 0, [](node_list_page& t) { t.page->insert_unit_clicked(); }, 2, 0, "1101" },
        { "row 1", 0, 0, [](node_list_page& t) { t.set_row(1); }, 2, 1, "1110" },
        { "add keeps the row", 0, 0, [](node_list_page& t) { t.page->insert_unit_clicked(); }, 3, 1, "1111" },
        { "add to the limit", 0, 0, [](node_list_page& t) { t.page->insert_unit_clicked(); }, 4, 1, "0111" },
        { "down", 0, 0, [](node_list_page& t) { t.page->move_down_unit_clicked(); }, 4, 2, "0111" },
        { "down to the last", 0, 0, [](node_list_page& t) { t.page->move_down_unit_clicked(); }, 4, 3, "0110" },
        { "down from the last", 0, 0, [](node_list_page& t) { t.page->move_down_unit_clicked(); }, 4, 3, "0110" },
        { "up", 0, 0, [](node_list_page& t) { t.page->move_up_unit_clicked(); }, 4, 2, "0111" },
        { "remove", 0, 0, [](node_list_page& t) { t.page->remove_unit_clicked(); }, 3, 1, "1111" },
        { "row 0", 0, 0, [](node_list_page& t) { t.set_row(0); }, 3, 0, "1101" },
        { "up from 0", 0, 0, [](node_list_page& t) { t.page->move_up_unit_clicked(); }, 3, 0, "1101" },
        { "remove the first", 0, 0, [](node_list_page& t) { t.page->remove_unit_clicked(); }, 2, 0, "1101" },
        { "remove", 0, 0, [](node_list_page& t) { t.page->remove_unit_clicked(); }, 1, 0, "1100" },
        { "remove the last", 0, 0, [](node_list_page& t) { t.page->remove_unit_clicked(); }, 0, -1, "1000" },
        { "remove from none", 0, 0, [](node_list_page& t) { t.page->remove_unit_clicked(); }, 0, -1, "1000" },
        { "801, seven", device_code::processor_801, 7, nullptr, 7, -1, "1110" },
        { "add the eighth", 0, 0, [](node_list_page& t) { t.page->insert_unit_clicked(); }, 8, 0, "0101" },
        { "785, four", device_code::processor_785, 4, nullptr, 4, -1, "0110" },
        { "785, one", device_code::processor_785, 1, nullptr, 1, -1, "1100" },
    };
    // Each step checks the node count, the current row and the buttons.
    for (const auto& s : steps) {
        if (s.cpu != 0)
            make(s.cpu, s.nodes);
        if (s.act)
            s.act(*this);
        EXPECT_EQ(root->nodes.size(), s.count) << s.step;
        EXPECT_EQ(current_row(), s.row) << s.step;
        EXPECT_EQ(states(), s.bar) << s.step;
    }
}

TEST_F(node_list_page, moves_carry_the_nodes_and_a_removal_asks_for_a_node_that_was_set_up)
{
    make(device_code::processor_801, 0);
    // Three nodes are added, all at 0.0.0.0.
    for (int i = 0; i < 3; ++i)
        page->insert_unit_clicked();
    // Node 2 gets an address and node 3 gets a line, so both count as set up.
    root->nodes.at(1).address = ip("10.0.0.2");
    root->nodes.at(2).push_back(line("DI1", "DI2"));
    set_row(1);
    // Moving row 1 down swaps nodes 2 and 3. The addressed node ends last, and the node with the
    // line sits at index 1, still owned by the same list.
    page->move_down_unit_clicked();
    EXPECT_EQ(addresses(), (strings { "0.0.0.0", "0.0.0.0", "10.0.0.2" }));
    EXPECT_EQ(root->nodes.at(1).size(), 1u);
    EXPECT_EQ(root->nodes.at(2).parent(), &root->nodes);

    // One prompt records every box for the rest of the test, so the box count grows by one for
    // each question asked.
    test::scripted_prompt prompt;
    // "Node 3" was given an address: asked, and Cancel keeps it.
    prompt.answer_button(QStringLiteral("Cancel"));
    page->remove_unit_clicked();
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].text.toStdString(), "Remove Node 3");
    EXPECT_EQ(root->nodes.size(), 3u);
    EXPECT_EQ(current_row(), 2);
    // Delete removes it; the row above becomes current.
    prompt.answer_button(QStringLiteral("Delete"));
    page->remove_unit_clicked();
    EXPECT_EQ(addresses(), (strings { "0.0.0.0", "0.0.0.0" }));
    EXPECT_EQ(current_row(), 1);
    // A node with lines is set up too; the first node, never edited, goes without a question.
    prompt.answer_button(QStringLiteral("Delete"));
    // Removes the node at row 1, the one with the line, after asking "Remove Node 2".
    page->remove_unit_clicked();
    ASSERT_EQ(prompt.boxes().size(), 3u);
    EXPECT_EQ(prompt.boxes()[2].text.toStdString(), "Remove Node 2");
    EXPECT_EQ(root->nodes.size(), 1u);
    EXPECT_EQ(current_row(), 0);
    // The remaining node was never edited, so it goes without a new box.
    page->remove_unit_clicked();
    EXPECT_EQ(root->nodes.size(), 0u);
    EXPECT_EQ(prompt.boxes().size(), 3u);
}

TEST_F(node_list_page, the_address_delegate_writes_through_the_model_and_refuses_what_is_no_address)
{
    make(device_code::processor_801, 2);
    // Column 1 holds the addresses.
    QAbstractItemDelegate* d = table->itemDelegateForColumn(1);
    ASSERT_NE(dynamic_cast<node_address_delegate*>(d), nullptr);
    const QModelIndex cell = table->model()->index(1, 1);
    std::unique_ptr<QWidget> editor(d->createEditor(table->viewport(), QStyleOptionViewItem(), cell));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(edit, nullptr);
    // Fifteen characters are four groups of three digits and three dots.
    EXPECT_EQ(edit->inputMask().toStdString(), "000.000.000.000");
    EXPECT_EQ(edit->maxLength(), 15);
    // The editor is loaded from row 1, the second node at 10.0.0.2.
    d->setEditorData(edit, cell);
    EXPECT_EQ(edit->text(), QStringLiteral("10.0.0.2"));

    // The cases run in order. A refused text leaves the address set by the previous case,
    // 10.0.0.9. Accepted masked texts are normalized: leading zeros drop, 300 becomes 255, and an
    // empty text becomes 0.0.0.0.
    const struct {
        const char* text;
        bool masked;
        const char* address; // of node 2 afterwards
        bool refused;
    } cases[] = {
        { "010.000.000.001", true, "10.0.0.1", false },
        { "192.168.300.4", true, "192.168.255.4", false },
        { "", true, "0.0.0.0", false },
        { "10.0.0.9", true, "10.0.0.9", false },
        { "10.0.0", false, "10.0.0.9", true },
        { "ten.0.0.1", false, "10.0.0.9", true },
    };
    for (const auto& c : cases) {
        edit->setInputMask(c.masked ? QStringLiteral("000.000.000.000;") : QString());
        edit->setText(QLatin1String(c.text));
        test::scripted_prompt prompt;
        host.clear_calls();
        d->setModelData(edit, table->model(), cell);
        EXPECT_EQ(root->nodes.at(1).address, ip(c.address)) << c.text;
        // The other node must never be touched.
        EXPECT_EQ(root->nodes.at(0).address, ip("10.0.0.1")) << c.text;
        if (c.refused) {
            ASSERT_EQ(prompt.boxes().size(), 1u) << c.text;
            EXPECT_EQ(prompt.boxes()[0].text.toStdString(), "Wrong IP address format") << c.text;
            // A refused text is not announced.
            EXPECT_TRUE(host.calls().empty()) << c.text;
        } else {
            EXPECT_TRUE(prompt.boxes().empty()) << c.text;
            // The page announces the node; the table shows the new address.
            ASSERT_EQ(host.call_names(), strings { "unit_changed" }) << c.text;
            EXPECT_EQ(host.calls()[0].u, &root->nodes.at(1)) << c.text;
            EXPECT_EQ(cell.data().toString().toStdString(), c.address) << c.text;
        }
    }
    // Only the address column takes a text.
    const QModelIndex name = table->model()->index(0, 0);
    edit->setText(QStringLiteral("10.9.9.9"));
    d->setModelData(edit, table->model(), name);
    EXPECT_EQ(root->nodes.at(0).address, ip("10.0.0.1"));
}

TEST_F(node_list_page, rows_open_their_nodes_and_the_page_keeps_nothing)
{
    make(device_code::processor_801, 3);
    EXPECT_EQ(table->model()->columnCount(), 3) << "the interface column of an 801";
    host.clear_calls();
    // Activating any cell of row 2 must ask the host to open the third node.
    emit table->activated(table->model()->index(2, 1));
    ASSERT_EQ(host.call_names(), strings { "activate" });
    EXPECT_EQ(host.calls()[0].u, &root->nodes.at(2));
    const node_list before = root->nodes;
    // Committing the page must leave the node list equal to what it was.
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(root->nodes == before);
    // The page offers no copy or paste.
    EXPECT_FALSE(page->can_copy());
    EXPECT_EQ(page->copy(), nullptr);
    EXPECT_FALSE(page->can_paste(root->nodes.at(0)));
    // Loading a unit that is not a node list throws std::bad_cast.
    EXPECT_THROW(page->load(root->links), std::bad_cast);
}

} // namespace
