// The links page and the link page in a host window: the fixed list of links reordered with
// the tool bar's rules, the table shown only with a link module on the bus, rows activated;
// a link's address, protocol and device address loaded, edited and stored, an address that
// is no address refused with the link unchanged, and a look at a link changing nothing.
#include "gui/pages/process/link_editor.h"
#include "gui/pages/process/links_editor.h"

#include "common/exception.h"
#include "gui/framework/units_toolbar.h"
#include "gui/models/links_valves_model.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_widgets.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

boost::asio::ip::address_v4 ip(const char* text)
{
    return boost::asio::ip::make_address_v4(text);
}

using test::child;

// Each link told apart by its device address.
void mark_links(zelta7& root)
{
    for (std::size_t i = 0; i < root.links.size(); ++i)
        root.links.at(i).net_num = static_cast<std::uint32_t>(i + 1);
}

class links_page : public ::testing::Test {
protected:
    void SetUp() override
    {
        mark_links(root);
        root.modules.make_module(1089, false);
        page = new links_editor(&host);
        host.show();
        host.show_page(*page, root.links);
        table = child<QTableView>(*page, "links");
        toolbar = page->findChild<units_toolbar*>();
        ASSERT_NE(toolbar, nullptr);
    }

    int current_row() const { return table->currentIndex().isValid() ? table->currentIndex().row() : -1; }
    std::string states() const { return test::toolbar_states(*toolbar); }

    test::host_window host;
    zelta7 root;
    links_editor* page = nullptr;
    QTableView* table = nullptr;
    units_toolbar* toolbar = nullptr;
};

TEST_F(links_page, the_tool_bar_moves_links_and_follows_the_current_row)
{
    // Only the move actions are on the bar; the list never grows or shrinks.
    EXPECT_TRUE(toolbar->insert_action->text().isEmpty());
    EXPECT_FALSE(toolbar->actions().contains(toolbar->insert_action));
    EXPECT_TRUE(toolbar->actions().contains(toolbar->move_up_action));
    EXPECT_EQ(child<QGroupBox>(*page, "groupBox")->title(), QStringLiteral("List of links"));
    EXPECT_EQ(table->model()->rowCount(), 32);

    // States: insert, remove, up, down.
    EXPECT_EQ(current_row(), -1);
    EXPECT_EQ(states(), "0110") << "without a current row up is enabled, down is not";

    const struct {
        const char* step;
        std::function<void()> act;
        int row;          // current row afterwards
        const char* bar;  // states afterwards
        std::vector<std::uint32_t> first; // the marks of the first links afterwards
    } steps[] = {
        { "up without a current row", [&] { page->move_up_unit_clicked(); }, -1, "0110", { 1, 2, 3 } },
        { "click on row 0", [&] { QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                      table->visualRect(table->model()->index(0, 0)).center()); },
          0, "0101", { 1, 2, 3 } },
        { "down from 0", [&] { toolbar->move_down_action->trigger(); }, 1, "0111", { 2, 1, 3 } },
        { "down from 1", [&] { toolbar->move_down_action->trigger(); }, 2, "0111", { 2, 3, 1 } },
        { "up from 2", [&] { toolbar->move_up_action->trigger(); }, 1, "0111", { 2, 1, 3 } },
        { "up from 1", [&] { toolbar->move_up_action->trigger(); }, 0, "0101", { 1, 2, 3 } },
        { "up from 0", [&] { page->move_up_unit_clicked(); }, 0, "0101", { 1, 2, 3 } },
        { "the last row", [&] { table->setCurrentIndex(table->model()->index(31, 0)); page->on_clicked(); }, 31,
          "0110", { 1, 2, 3 } },
        { "down from the last", [&] { page->move_down_unit_clicked(); }, 31, "0110", { 1, 2, 3 } },
        { "insert into the full list", [&] { page->insert_unit_clicked(); }, 31, "0110", { 1, 2, 3 } },
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(current_row(), s.row) << s.step;
        EXPECT_EQ(states(), s.bar) << s.step;
        for (std::size_t i = 0; i < s.first.size(); ++i)
            EXPECT_EQ(root.links.at(i).net_num, s.first[i]) << s.step << " " << i;
        EXPECT_EQ(root.links.size(), 32u) << s.step;
    }
    EXPECT_EQ(root.links.at(31).net_num, 32u);
    // Names follow the position: the first link moved down is Link 2.
    page->move_up_unit_clicked();
    EXPECT_EQ(root.links.at(30).net_num, 32u);
    EXPECT_EQ(root.links.at(30).display_name(), "Link 31");
    EXPECT_EQ(root.links.at(30).parent(), &root.links);
}

TEST_F(links_page, the_table_shows_only_with_a_link_module_and_rows_open_their_links)
{
    EXPECT_FALSE(table->isHidden());
    zelta7 bare;
    host.show_page(*page, bare.links);
    EXPECT_TRUE(table->isHidden()) << "no link module on the bus";
    bare.modules.make_module(1041, false);
    page->on_clicked();
    EXPECT_FALSE(table->isHidden());

    host.show_page(*page, root.links);
    host.clear_calls();
    const QModelIndex row = table->model()->index(4, 0);
    emit table->activated(row);
    ASSERT_EQ(host.call_names(), std::vector<std::string> { "activate" });
    EXPECT_EQ(host.calls()[0].u, &root.links.at(4));

    // The page writes nothing: the list is as it was after a store.
    const link_list before = root.links;
    ASSERT_TRUE(host.commit());
    EXPECT_TRUE(root.links == before);
    EXPECT_THROW(page->load(root.nodes), std::bad_cast);
    EXPECT_FALSE(page->can_copy());
    EXPECT_FALSE(page->can_paste(root.links));
}

class link_page : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = new link_editor(&host);
        host.show();
        addr = child<QLineEdit>(*page, "addr");
        ptype = child<QComboBox>(*page, "ptype");
        net_num = child<QSpinBox>(*page, "net_num");
    }

    lnk& link(std::size_t i, const char* address, std::uint32_t protocol, std::uint32_t number)
    {
        lnk& l = root.links.at(i);
        l.addr = ip(address);
        l.ptype = protocol;
        l.net_num = number;
        return l;
    }
    void choose(std::uint32_t protocol)
    {
        ptype->setCurrentIndex(ptype->findData(static_cast<int>(protocol)));
        emit ptype->activated(ptype->currentIndex());
    }

    test::host_window host;
    zelta7 root;
    link_editor* page = nullptr;
    QLineEdit* addr = nullptr;
    QComboBox* ptype = nullptr;
    QSpinBox* net_num = nullptr;
};

TEST_F(link_page, the_form_shows_the_link_with_the_range_of_its_protocol)
{
    ASSERT_EQ(ptype->count(), 2);
    EXPECT_EQ(ptype->itemText(0), QStringLiteral("ZELBUS"));
    EXPECT_EQ(ptype->itemText(1), QStringLiteral("MODBUS"));
    EXPECT_EQ(addr->inputMask().toStdString(), "000.000.000.000");
    for (const char* label : { "label", "label_2", "label_3" })
        EXPECT_NE(child<QLabel>(*page, label)->buddy(), nullptr) << label;

    const struct {
        const char* name;
        const char* address;
        std::uint32_t protocol;
        std::uint32_t number;
        int item;      // current item of the type combo
        int shown;     // the spin box's value
        int maximum;
    } cases[] = {
        { "zelbus", "10.0.0.5", protocol_type_definition::zelbus, 17, 0, 17, 31 },
        // Widened before the value is set, after the zelbus link.
        { "modbus 200", "192.168.1.20", protocol_type_definition::modbus, 200, 1, 200, 255 },
        { "zelbus beyond its range", "1.2.3.4", protocol_type_definition::zelbus, 36, 0, 31, 31 },
        // A protocol the combo lacks: no item, the range as it was.
        { "data file", "0.0.0.0", protocol_type_definition::datfile, 5, -1, 5, 31 },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        host.show_page(*page, link(i, c.address, c.protocol, c.number));
        EXPECT_EQ(addr->text(), QLatin1String(c.address)) << c.name;
        EXPECT_EQ(ptype->currentIndex(), c.item) << c.name;
        EXPECT_EQ(net_num->value(), c.shown) << c.name;
        EXPECT_EQ(net_num->maximum(), c.maximum) << c.name;
    }
}

TEST_F(link_page, edits_are_stored_and_a_look_changes_nothing)
{
    const struct {
        const char* name;
        std::function<void()> edit;
        const char* address;
        std::uint32_t protocol;
        std::uint32_t number;
    } cases[] = {
        { "nothing edited keeps values the form cannot show", [] {}, "1.2.3.4",
          protocol_type_definition::datfile, 300 },
        { "capped part", [this] { addr->setText(QStringLiteral("192.168.001.300")); }, "192.168.1.255",
          protocol_type_definition::datfile, 300 },
        { "empty part", [this] { addr->setText(QStringLiteral("10..0.1")); }, "10.0.0.1",
          protocol_type_definition::datfile, 300 },
        { "modbus", [this] { choose(protocol_type_definition::modbus); net_num->setValue(200); },
          "1.2.3.4", protocol_type_definition::modbus, 200 },
    };
    for (const auto& c : cases) {
        lnk& l = link(3, "1.2.3.4", protocol_type_definition::datfile, 300);
        host.show_page(*page, l);
        c.edit();
        ASSERT_TRUE(host.commit()) << c.name;
        EXPECT_EQ(l.addr, ip(c.address)) << c.name;
        EXPECT_EQ(l.ptype.value(), c.protocol) << c.name;
        EXPECT_EQ(l.net_num, c.number) << c.name;
    }

    // Modbus 200 switched to zelbus shows 31, and 31 is what the store writes.
    lnk& l = link(0, "10.0.0.1", protocol_type_definition::modbus, 200);
    host.show_page(*page, l);
    choose(protocol_type_definition::zelbus);
    EXPECT_EQ(net_num->maximum(), 31);
    EXPECT_EQ(net_num->value(), 31);
    ASSERT_TRUE(host.commit());
    EXPECT_EQ(l.ptype.value(), protocol_type_definition::zelbus);
    EXPECT_EQ(l.net_num, 31u);
    // What was stored is the base of the next store: back to Modbus 200 is an edit too.
    choose(protocol_type_definition::modbus);
    net_num->setValue(200);
    ASSERT_TRUE(host.commit());
    EXPECT_EQ(l.ptype.value(), protocol_type_definition::modbus);
    EXPECT_EQ(l.net_num, 200u);
}

TEST_F(link_page, an_address_that_is_no_address_stores_nothing)
{
    lnk& l = link(2, "10.0.0.9", protocol_type_definition::zelbus, 4);
    host.show_page(*page, l);
    choose(protocol_type_definition::modbus);
    net_num->setValue(99);
    // The mask never lets such a text through; without it the store's own check shows.
    addr->setInputMask(QString());
    addr->setText(QStringLiteral("10.0.0"));
    try {
        host.commit();
        ADD_FAILURE() << "stored";
    } catch (const exception& e) {
        EXPECT_STREQ(e.what(), "Wrong IP address format");
    }
    EXPECT_EQ(l.addr, ip("10.0.0.9"));
    EXPECT_EQ(l.ptype.value(), protocol_type_definition::zelbus);
    EXPECT_EQ(l.net_num, 4u);
}

} // namespace
