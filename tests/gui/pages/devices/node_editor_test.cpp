// The node page in a host window: the node's address, path, interface and lines shown and
// stored (only what the user changed; changed lines normalised through the device record),
// refused addresses with their message, the tool bar's and fields' states, the fields that
// validation messages name, the group picker of the lines, and copy and paste.
#include "gui/pages/devices/node_editor.h"

#include "common/exception.h"
#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "zelta7/devices/device_codes.h"

#include "node_pages_support.h"
#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using node_test::add_node;
using node_test::child;
using node_test::ip;
using node_test::line;
using node_test::lines_of;
using strings = std::vector<std::string>;

// Unlike the modules tests, this fixture builds its own project per processor code and keeps
// pointers to the node page's four main widgets.
class node_page : public ::testing::Test {
protected:
    // By default every test runs with an 801 processor, the one that also offers the interface
    // choice.
    void SetUp() override { make(device_code::processor_801); }

    // Each call builds a fresh configuration for the processor code and a fresh page in the same
    // host, then looks the four widgets up again inside that page.
    void make(std::uint32_t cpu)
    {
        root = node_test::config(cpu);
        page = new node_editor(&host);
        host.show();
        address = child<QLineEdit>(*page, "address");
        config = child<QLineEdit>(*page, "config");
        lan = child<QComboBox>(*page, "lan");
        items = child<QTableView>(*page, "items");
    }
    // The node is loaded into the page through the host and returned, so a test can add and show a
    // node in one expression.
    node& show(node& n)
    {
        host.show_page(*page, n);
        return n;
    }

    // The configuration outlives the window, whose pages' models read it while they close.
    std::unique_ptr<zelta7> root;
    test::host_window host;
    node_editor* page = nullptr;
    QLineEdit* address = nullptr;
    QLineEdit* config = nullptr;
    QComboBox* lan = nullptr;
    QTableView* items = nullptr;
};

TEST_F(node_page, the_form_shows_the_node)
{
    // The node is added and shown, and its interface is set afterwards.
    node& n = show(add_node(*root, "192.168.0.60", { line("DI1", "DI2"), line("AO8", "AO1") }, "/p/node 1.zlt7"));
    n.lan = ether_lan_type(ether_lan_type_definition::lan2);
    // Showing the node a second time reloads the form, so it picks up the LAN2 interface set after
    // the first show.
    show(n);
    EXPECT_EQ(address->text(), QStringLiteral("192.168.0.60"));
    // The mask allows four dot-separated parts of up to three digits each.
    EXPECT_EQ(address->inputMask().toStdString(), "000.000.000.000");
    EXPECT_EQ(config->text(), QStringLiteral("/p/node 1.zlt7"));
    // The path can't be typed. Only the path button and the clear button change it.
    EXPECT_FALSE(config->isEnabled());
    EXPECT_TRUE(config->isReadOnly());
    ASSERT_EQ(lan->count(), 2);
    EXPECT_EQ(lan->itemText(1), QStringLiteral("LAN2"));
    EXPECT_EQ(lan->currentIndex(), 1);
    EXPECT_EQ(child<QGroupBox>(*page, "groupBox")->title(), QStringLiteral("Channel groups match"));
    EXPECT_EQ(child<QToolButton>(*page, "path_button")->text(), QStringLiteral("..."));
    EXPECT_FALSE(child<QToolButton>(*page, "clear")->icon().isNull());
    ASSERT_EQ(items->model()->rowCount(), 2);
    EXPECT_EQ(items->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("External Group"));
    // Row 1, column 0, shows the own group of the second line, AO8.
    EXPECT_EQ(items->model()->index(1, 0).data().toString(), QStringLiteral("AO8"));
    EXPECT_TRUE(items->acceptDrops());
    const strings actions { page->add_action()->text().toStdString(), page->delete_action()->text().toStdString(),
        page->copy_one_action()->text().toStdString(), page->copy_all_action()->text().toStdString() };
    EXPECT_EQ(actions, (strings { "Add item", "Delete item", "Copy one group", "Copy all groups" }));
    for (const QAction* a : { page->copy_one_action(), page->copy_all_action() })
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    // load accepts only a node: the links record makes it throw bad_cast.
    EXPECT_THROW(page->load(root->links), std::bad_cast);
}

// Each case builds a new page and node and reads six enabled states into a string of 1s and 0s.
// Add turns off at 160 lines. Delete needs lines. Both copies need lines and a path. Clear needs a
// path. The interface needs an 801.
TEST_F(node_page, buttons_follow_the_lines_the_path_and_the_processor)
{
    const struct {
        const char* name;
        std::uint32_t cpu;
        std::size_t lines;
        const char* path;
        // add, delete, copy one, copy all, clear, interface
        const char* states;
    } cases[] = {
        { "no lines", 801, 0, "/p/a.zlt7", "100011" },
        { "lines without a path", 801, 3, "", "110001" },
        { "lines and a path", 801, 3, "/p/a.zlt7", "111111" },
        { "full", 801, 160, "", "010001" },
        { "one short of full", 785, 159, "/p/a.zlt7", "111110" },
    };
    // make runs per case, because the processor code changes between cases.
    for (const auto& c : cases) {
        make(c.cpu);
        node& n = add_node(*root, "10.0.0.2", {}, c.path);
        for (std::size_t i = 0; i < c.lines; ++i)
            n.push_back(node_item());
        show(n);
        std::string states;
        // The booleans are read in the order the states strings list them.
        for (const bool on : { page->add_action()->isEnabled(), page->delete_action()->isEnabled(),
                 page->copy_one_action()->isEnabled(), page->copy_all_action()->isEnabled(),
                 child<QToolButton>(*page, "clear")->isEnabled(), lan->isEnabled() })
            states += on ? '1' : '0';
        EXPECT_EQ(states, c.states) << c.name;
        // The interface label's enabled state follows the combo's in every case.
        EXPECT_EQ(child<QLabel>(*page, "lan_lb")->isEnabled(), lan->isEnabled()) << c.name;
    }

    // The slots keep the states: a path chosen, a line added and deleted, the path cleared.
    make(801);
    node& n = show(add_node(*root, "10.0.0.2", {}));
    test::scripted_prompt prompt;
    // The file dialog's answer is scripted before the click that asks for it.
    prompt.answer_file(QStringLiteral("/p/other.zlt7"));
    child<QToolButton>(*page, "path_button")->click();
    // The prompt records each question it was asked, here one file dialog with its title.
    EXPECT_EQ(prompt.asked(), strings { "open_file_name: Open configuration" });
    EXPECT_EQ(config->text(), QStringLiteral("/p/other.zlt7"));
    // A path alone doesn't enable Copy all: the node still has no lines.
    EXPECT_FALSE(page->copy_all_action()->isEnabled());
    page->add_action()->trigger();
    EXPECT_EQ(n.size(), 1u);
    EXPECT_TRUE(page->copy_all_action()->isEnabled());
    EXPECT_TRUE(page->delete_action()->isEnabled());
    page->delete_action()->trigger();
    // Delete is on whenever lines exist, even with no current cell, but then it removes nothing.
    EXPECT_EQ(n.size(), 1u) << "no current line";
    items->setCurrentIndex(items->model()->index(0, 1));
    page->delete_action()->trigger();
    EXPECT_EQ(n.size(), 0u);
    EXPECT_FALSE(page->delete_action()->isEnabled());
    // An empty answer stands for a cancelled file dialog.
    prompt.answer_file(QString());
    child<QToolButton>(*page, "path_button")->click();
    EXPECT_EQ(config->text(), QStringLiteral("/p/other.zlt7")) << "a cancelled choice keeps the path";
    // Clearing empties the path, and the clear button then turns itself off.
    child<QToolButton>(*page, "clear")->click();
    EXPECT_TRUE(config->text().isEmpty());
    EXPECT_FALSE(child<QToolButton>(*page, "clear")->isEnabled());
}

// Every case starts from one node with three lines whose own groups are out of order, with AO8
// appearing twice. It makes one edit, commits, and checks the address, path, interface and lines.
TEST_F(node_page, the_store_writes_what_the_user_changed)
{
    const struct {
        const char* name;
        std::function<void()> edit;
        const char* address;
        const char* path;
        std::uint32_t lan;
        strings lines;
    } cases[] = {
        // Lines out of group order, one group twice: nobody touched them, so they stay.
        { "nothing", [] {}, "192.168.0.60", "/p/n.zlt7", 0, { "AO8>AO1", "DI1>DI2", "AO8>AO3" } },
        { "leading zeros", [&] { address->setText(QStringLiteral("192.168.001.010")); }, "192.168.1.10",
          "/p/n.zlt7", 0, { "AO8>AO1", "DI1>DI2", "AO8>AO3" } },
        { "a part above 255", [&] { address->setText(QStringLiteral("10.300.0.1")); }, "10.255.0.1", "/p/n.zlt7",
          0, { "AO8>AO1", "DI1>DI2", "AO8>AO3" } },
        { "an empty address", [&] { address->setText(QString()); }, "0.0.0.0", "/p/n.zlt7", 0,
          { "AO8>AO1", "DI1>DI2", "AO8>AO3" } },
        { "the interface", [&] { lan->setCurrentIndex(1); }, "192.168.0.60", "/p/n.zlt7", 1,
          { "AO8>AO1", "DI1>DI2", "AO8>AO3" } },
        { "the path cleared", [&] { page->clear(); }, "192.168.0.60", "", 0, { "AO8>AO1", "DI1>DI2", "AO8>AO3" } },
        // A line edited: one line per own group, in group order, the later one winning; a line
        // without its external group goes.
        { "a line edited", [&] { items->model()->setData(items->model()->index(1, 1), QStringLiteral("DI5")); },
          "192.168.0.60", "/p/n.zlt7", 0, { "DI1>DI5", "AO8>AO3" } },
        { "a line added", [&] { page->add_item(); }, "192.168.0.60", "/p/n.zlt7", 0, { "DI1>DI2", "AO8>AO3" } },
        { "an external group unset", [&] { items->model()->setData(items->model()->index(1, 1), QString()); },
          "192.168.0.60", "/p/n.zlt7", 0, { "AO8>AO3" } },
    };
    for (const auto& c : cases) {
        // The node list is emptied, so each case edits a single fresh node.
        root->nodes.resize(0);
        node& n = show(add_node(*root, "192.168.0.60", { line("AO8", "AO1"), line("DI1", "DI2"), line("AO8", "AO3") },
            "/p/n.zlt7"));
        c.edit();
        // A commit that returns false would mean the host refused the store.
        ASSERT_TRUE(host.commit()) << c.name;
        EXPECT_EQ(n.address, ip(c.address)) << c.name;
        EXPECT_EQ(n.config.string(), c.path) << c.name;
        EXPECT_EQ(n.lan.value(), c.lan) << c.name;
        // Once any line changes, the lines are normalised. Editing row 1 to DI5 keeps one line per
        // own group, so the later AO8>AO3 wins over AO8>AO1 and the DI line comes first. A line
        // without an external group, new or unset, is dropped.
        EXPECT_EQ(lines_of(n), c.lines) << c.name;
        // The table shows what the node holds.
        EXPECT_EQ(items->model()->rowCount(), static_cast<int>(n.size())) << c.name;
    }
}

// Lines DO3>DO4 and DI1>DI1 are stored with DI9, which puts the DI1 line first. The address is
// then set back to its first value.
TEST_F(node_page, what_was_stored_is_the_base_of_the_next_store)
{
    node& n = show(add_node(*root, "10.0.0.7", { line("DO3", "DO4"), line("DI1", "DI1") }));
    // The current cell is row 1, column 1, the DI1 line's external group.
    items->setCurrentIndex(items->model()->index(1, 1));
    items->model()->setData(items->model()->index(1, 1), QStringLiteral("DI9"));
    address->setText(QStringLiteral("10.0.0.8"));
    ASSERT_TRUE(host.commit());
    // DI sorts before DO, so the edited DI1 line moves from row 1 to row 0.
    EXPECT_EQ(lines_of(n), (strings { "DI1>DI9", "DO3>DO4" }));
    // The current line stays on its own group after the lines were reordered.
    EXPECT_EQ(items->currentIndex().row(), 0);
    EXPECT_EQ(items->currentIndex().column(), 1);
    address->setText(QStringLiteral("10.0.0.7"));
    ASSERT_TRUE(host.commit());
    EXPECT_EQ(n.address, ip("10.0.0.7")) << "an edit back to the value first shown";
}

TEST_F(node_page, an_address_that_is_no_address_refuses_the_store_with_its_message)
{
    // Along with each bad address there are three valid edits: interface, path and a line. None of
    // them may reach the node when the address is refused.
    node& n = show(add_node(*root, "10.0.0.7", { line("DO3", "DO4") }, "/p/a.zlt7"));
    const node before = n;
    lan->setCurrentIndex(1);
    page->clear();
    items->model()->setData(items->model()->index(0, 1), QStringLiteral("DO9"));
    // The mask never lets such a text through; without it the store's own check shows.
    address->setInputMask(QString());
    for (const char* text : { "10.0.0", "10.0.0.x", "" }) {
        address->setText(QLatin1String(text));
        // The refusal is thrown from the commit, not returned as false, so each text needs its own
        // try.
        try {
            host.commit();
            ADD_FAILURE() << text << ": stored";
        } catch (const exception& e) {
            // The exception's message is the one the user sees.
            EXPECT_STREQ(e.what(), "Wrong IP address format") << text;
        }
        // The node keeps its address, path and interface, so nothing of the refused store got
        // through.
        EXPECT_EQ(n.address, before.address) << text;
        EXPECT_EQ(n.config, before.config) << text;
        EXPECT_EQ(n.lan.value(), before.lan.value()) << text;
    }
}

TEST_F(node_page, the_interface_is_offered_only_with_an_801)
{
    // A 785 processor greys out both the interface combo and its label.
    make(device_code::processor_785);
    node& n = show(add_node(*root, "10.0.0.7", { line("DI2", "DI3") }));
    EXPECT_FALSE(lan->isEnabled());
    EXPECT_FALSE(child<QLabel>(*page, "lan_lb")->isEnabled());

    make(device_code::processor_801);
    node& m = show(add_node(*root, "10.0.0.8", { line("DI2", "DI3") }));
    EXPECT_TRUE(lan->isEnabled());
    lan->setCurrentIndex(1);
    // A line is edited too, so the store goes through line normalisation, and the chosen interface
    // must still arrive.
    items->model()->setData(items->model()->index(0, 1), QStringLiteral("DI4"));
    ASSERT_TRUE(host.commit());
    EXPECT_EQ(m.lan.value(), ether_lan_type_definition::lan2) << "the record carries it through the lines' store";
    (void)n;
}

// Field 0 names the address. Fields 1 to 160 name the own-group cell of row field minus 1, and
// fields 161 to 320 name the external-group cell of row field minus 161. Rows past the three lines
// give the table with no current cell, and 321 or -1 give null.
TEST_F(node_page, validation_messages_name_fields_by_number)
{
    node& n = show(add_node(*root, "10.0.0.7", { line("DI1", "DI2"), line("DO1", "DO2"), line("AO1", "AO2") }));
    const struct {
        int field;
        const char* widget;
        int row;
        int column;
    } cases[] = {
        { 0, "address", -1, -1 }, { 1, "items", 0, 0 }, { 3, "items", 2, 0 }, { 161, "items", 0, 1 },
        { 162, "items", 1, 1 }, { 160, "items", -1, -1 }, { 320, "items", -1, -1 }, { 321, nullptr, -1, -1 },
        { -1, nullptr, -1, -1 },
    };
    for (const auto& c : cases) {
        // The current cell is reset before each case, so a cell left from an earlier case can't
        // pass for the one mapped.
        items->setCurrentIndex(QModelIndex());
        QWidget* w = page->field_widget(c.field);
        if (c.widget == nullptr) {
            EXPECT_EQ(w, nullptr) << c.field;
            continue;
        }
        ASSERT_NE(w, nullptr) << c.field;
        EXPECT_EQ(w->objectName().toStdString(), c.widget) << c.field;
        EXPECT_EQ(items->currentIndex().row(), c.row) << c.field;
        EXPECT_EQ(items->currentIndex().column(), c.column) << c.field;
    }
    (void)n;
}

TEST_F(node_page, the_group_picker_offers_whole_groups_and_writes_the_cell)
{
    node& n = show(add_node(*root, "10.0.0.7", { line("DI3", "AO2") }));
    auto* d = qobject_cast<node_group_delegate*>(items->itemDelegate());
    ASSERT_NE(d, nullptr);
    const QModelIndex cell = items->model()->index(0, 1);
    // The editor is made outside the view, so the unique_ptr owns it and deletes it at the end of
    // the test.
    std::unique_ptr<QWidget> editor(d->createEditor(items->viewport(), QStyleOptionViewItem(), cell));
    auto* box = qobject_cast<TreeBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->line()->isReadOnly());
    // The picker's tree model is a proxy_model, and its kind mask lets it offer the DI, DO, AI and
    // AO groups.
    const auto& proxy = dynamic_cast<const proxy_model&>(*box->tree()->model());
    EXPECT_EQ(proxy.kind_mask(),
              proxy_model::di_groups | proxy_model::do_groups | proxy_model::ai_groups | proxy_model::ao_groups);
    d->setEditorData(box, cell);
    EXPECT_EQ(box->current_text(), QStringLiteral("AO2"));
    // A channel inside a group, such as AO2.1, is refused: only whole groups validate.
    EXPECT_FALSE(box->validate(QStringLiteral("AO2.1"))) << "groups only";
    box->set_value(QStringLiteral("DO7"), Qt::UserRole);
    // setModelData writes the chosen group straight into the node's line, with no commit.
    d->setModelData(box, items->model(), cell);
    EXPECT_EQ(n.at(0).ext, cnumber::parse("DO7"));
}

// A copy takes the form's current values but no path, and stores nothing. A paste reloads the form
// from the node itself and reports one unit change for it.
TEST_F(node_page, copy_leaves_the_path_out_and_paste_shows_the_node_again)
{
    node& n = show(add_node(*root, "10.0.0.7", { line("DI3", "DI4") }, "/p/a.zlt7"));
    EXPECT_TRUE(page->can_copy());
    // The address is edited but not stored, so only the copy sees 10.0.0.9.
    address->setText(QStringLiteral("10.0.0.9"));
    const std::unique_ptr<unit> copied(page->copy());
    const auto& c = dynamic_cast<const node&>(*copied);
    EXPECT_EQ(c.address, ip("10.0.0.9"));
    EXPECT_TRUE(c.config.empty());
    EXPECT_EQ(lines_of(c), strings { "DI3>DI4" });
    EXPECT_EQ(n.address, ip("10.0.0.7")) << "a copy stores nothing into the node";
    EXPECT_TRUE(page->can_paste(c));
    EXPECT_FALSE(page->can_paste(root->links));

    // The node's address is changed outside the page, so the paste can be seen showing the node
    // rather than the copy.
    n.address = ip("10.0.0.11");
    // The earlier calls are cleared, so only the calls the paste makes are counted.
    host.clear_calls();
    page->paste(c);
    EXPECT_EQ(address->text(), QStringLiteral("10.0.0.11"));
    ASSERT_EQ(host.call_names(), strings { "unit_changed" });
    EXPECT_EQ(host.calls()[0].u, &n);
}

} // namespace
