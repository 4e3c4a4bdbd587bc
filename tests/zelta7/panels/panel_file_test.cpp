// Panels in the project file (eight configured panels through XML and back, files of older
// programs) and the validation of the panel list, compared as whole lists of messages.
#include "panel_test_support.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/validator.h"
#include "support/full_config_panels.h"
#include "support/through_xml.h"
#include "support/validator_texts.h"
#include "zelta7/panels/panel_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace panel_test;

namespace {

// Writes the tree as XML text so that two saved trees can be compared as one string; the
// round-trip test uses it to require a byte-exact re-save.
std::string file_text(const s11n::storage& tree)
{
    std::ostringstream out;
    s11n::xml::write(out, tree);
    return out.str();
}

// Keeps, in their original order, the texts of the messages whose object is the panel itself or
// any unit below it, found by climbing parent() links from the message's object.
std::vector<std::string> panel_messages(const validator& v, const panel& p)
{
    std::vector<std::string> out;
    for (const validator_message& m : v.messages) {
        const unit* u = m.object;
        // The climb ends at the panel or at the top of the tree; a message with no object, or one
        // attached to another branch, ends at nullptr and is dropped.
        while (u != nullptr && u != &p)
            u = u->parent();
        if (u == &p)
            out.push_back(m.text);
    }
    return out;
}

} // namespace

TEST(panel_file, eight_configured_panels_through_xml)
{
    zelta7 root;
    // The support helper configures the panels that the loop below reads back by index 0 to 7.
    test::fill_panels(root);
    s11n::storage node;
    root.save(node);
    zelta7 loaded;
    loaded.load(test::through_xml(node));
    for (std::size_t i = 0; i < 8; ++i) {
        const panel& a = root.panels[i];
        const panel& b = loaded.panels[i];
        // The validator collects the differences between one pair of panels, so each failure names
        // the first field that differs.
        validator differences(&root);
        // gtest builds the streamed text only when the expectation fails, so front() is reached
        // only when compare() has recorded at least one difference.
        EXPECT_TRUE(a.compare(&differences, b)) << i << ": " << test::texts_of(differences).front();
        // What the comparison leaves out: the exchange settings, the serial number, the
        // buttons of 1601 panels, the trends' scales, the network block below 71.
        EXPECT_EQ(b.serial, a.serial);
        EXPECT_EQ(b.ver.pack(), a.ver.pack());
        EXPECT_EQ(b.config.buttons[1].text, a.config.buttons[1].text);
        EXPECT_EQ(b.config.buttons[1].mode.value(), button_mode_definition::dscreen);
        EXPECT_EQ(b.config.net_settings.mac, a.config.net_settings.mac);
        EXPECT_TRUE(b.trends[5].scale.equals(a.trends[5].scale));
        // Each panel has a different bar count (3 for panel 0 up to 10 for panel 7), so panels
        // swapped during load would fail here even if each panel came back whole.
        EXPECT_EQ(b.screens.bars().size(), 3 + i);
        EXPECT_EQ(b.screens.states().at(0).items[37], a.screens.states().at(0).items[37]);
    }
    // A null validator asks only for the verdict on the whole list and collects no messages.
    EXPECT_TRUE(loaded.panels.compare(nullptr, root.panels));
    s11n::storage again;
    loaded.save(again);
    // Saving the loaded project must give the same XML as the first save, so any key that load()
    // drops or reorders shows up here.
    EXPECT_EQ(file_text(again), file_text(node));
}

TEST(panel_file, buttons_of_older_files)
{
    // Builds a panel node shaped like older files: a net child plus the given number of enabled
    // buttons, where only the first has a mode and the texts run B1, B2 and so on.
    const auto panel_node = [](int buttons) {
        s11n::storage node;
        node.name() = "panel";
        node.add_child("net");
        for (int b = 0; b < buttons; ++b) {
            s11n::storage& n = node.add_child("button");
            n.put("enabled", "1");
            if (b == 0)
                n.put("mode", "dscreen");
            n.put("text", "B" + std::to_string(b + 1));
        }
        return node;
    };
    panel four;
    four.load(panel_node(4));
    EXPECT_EQ(four.config.buttons[2].text, "B3");
    EXPECT_TRUE(four.config.buttons[2].enabled);
    EXPECT_EQ(four.config.buttons[0].mode.value(), button_mode_definition::dscreen);
    // The second button had no mode in the file and loads as custom.
    EXPECT_EQ(four.config.buttons[1].mode.value(), button_mode_definition::custom);

    panel one;
    one.load(panel_node(1));
    EXPECT_EQ(one.config.buttons[0].text, "B1");
    // Buttons the file does not list stay at their defaults: disabled and with empty text.
    EXPECT_FALSE(one.config.buttons[1].enabled);
    EXPECT_EQ(one.config.buttons[1].text, "");
    // A first button without "mode" is custom; a new panel's first button is a double screen.
    s11n::storage plain;
    plain.name() = "panel";
    plain.add_child("net");
    plain.add_child("button").put("text", "X");
    panel p;
    p.load(plain);
    EXPECT_EQ(p.config.buttons[0].mode.value(), button_mode_definition::custom);
    EXPECT_EQ(panel().config.buttons[0].mode.value(), button_mode_definition::dscreen);

    // A new panel saves three buttons, the first with its mode only.
    s11n::storage saved;
    panel().save(saved);
    int count = 0;
    for (const s11n::storage& child : saved)
        if (child.name() == "button") {
            s11n::storage::const_iterator mode;
            // find() must succeed only for the first button (count 0); the other saved buttons
            // carry no mode key.
            EXPECT_EQ(child.find("mode", false, mode), count == 0);
            ++count;
        }
    EXPECT_EQ(count, 3);
}

TEST(panel_file, panel_lists_of_older_files)
{
    // Nine panels: eight loaded, the ninth ignored; other names skipped.
    s11n::storage nine;
    nine.name() = "panels";
    for (int i = 0; i < 9; ++i) {
        s11n::storage& pn = nine.add_child("panel");
        pn.add_child("net");
        pn.put("addr", std::to_string(60 + i));
        // A non-panel child placed after the third panel must not shift the indices, so panel 3
        // still gets address 63.
        if (i == 2)
            nine.add_child("note").put("addr", "99");
    }
    panel_list all;
    all.load(nine);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(all[i].config.addr, 60 + i);

    // Three panels: the others keep their defaults, and so do the keys a panel lacks.
    s11n::storage three;
    three.name() = "panels";
    for (int i = 0; i < 3; ++i) {
        s11n::storage& pn = three.add_child("panel");
        pn.add_child("net");
        // Each node sets only light_level, so every other key is left at the default for that list
        // position.
        pn.put("light_level", "9");
    }
    panel_list some;
    some.load(three);
    EXPECT_EQ(some[2].config.light_level, 9u);
    // The address defaults depend on the position: index 2 gets 13 and index 7 gets 18.
    EXPECT_EQ(some[2].config.addr, 13);
    EXPECT_EQ(some[2].config.net_settings.hostname.to_string(), "192.168.0.213");
    EXPECT_EQ(some[2].trends.get_count(), 24u);
    EXPECT_EQ(some[3].config.light_level, 15u);
    EXPECT_EQ(some[7].config.addr, 18);
}

TEST(panel_file, a_key_of_no_row_fails_the_load_and_keeps_the_panel)
{
    zelta7 root;
    test::fill_panels(root);
    panel& p = root.panels[1];
    // A copy taken before the failing loads; every corrupted load is checked against it.
    const panel before(p);
    for (const char* key : {"con_type", "flash_size", "big_schema"}) {
        s11n::storage node;
        // Each key is corrupted in a fresh save of p, which must still equal the copy, so one
        // key's failure does not feed into the next.
        p.save(node);
        s11n::storage::iterator it;
        // ASSERT ends the test if the key is missing, because there would be no value to corrupt.
        ASSERT_TRUE(node.find(key, false, it)) << key;
        it->value() = "bogus";
        EXPECT_ANY_THROW(p.load(node)) << key;
        EXPECT_TRUE(p.compare(nullptr, before)) << key;
        EXPECT_EQ(p.config.addr, before.config.addr);
    }
}

TEST(panel_validation, gated_by_the_module_at_41_plus_i_and_compared_whole)
{
    zelta7 root;
    for (std::size_t i = 0; i < 8; ++i) {
        panel& p = root.panels[i];
        // All eight panels get the same values that break the rules; with no module present, none
        // of them may produce a message.
        p.set_version(panel_version(1553, 1, 77));
        p.config.light_level = 16;
        p.config.light_delay = 7;
        p.config.net_settings.mac = {0x03, 0, 0, 0, 0, 1};
        p.config.net_settings.hostname = boost::asio::ip::make_address_v4("192.168.0.255");
        p.trends[0].enabled = true;
        p.trends[0].channel = cnumber(40, 0);
        p.trends[0].period = trend_period_definition::p500ms;
        p.trends[0].length = trend_length(10);
        stat_item item;
        item.chan = cnumber(40, 0);
        item.type = stat_definition::keeping;
        p.stat.push_back(item);
        p.stat.push_back(item);
    }
    root.chans.find_channel(cnumber(40, 0))->enabled = true;

    // No module exists yet, so validation is gated off for every panel and the list must be empty.
    validator none(&root);
    root.panels.validate(none);
    EXPECT_EQ(test::texts_of(none), std::vector<std::string>());

    // A module at 44 brings panel 4's messages, and only those.
    root.modules.make_module(1553, false).address = 44;
    root.chans.find_channel(cnumber(40, 0))->psettings.items[3].enabled = true;
    validator store(&root);
    root.panels.validate(store);
    const panel& p = root.panels[3];
    // Every message must belong to panel index 3 or a unit under it, which shows that no other
    // panel was checked.
    EXPECT_EQ(panel_messages(store, p), test::texts_of(store));
    // The whole list is compared in order, so an extra, missing or reordered message fails the
    // test.
    EXPECT_EQ(test::texts_of(store),
              std::vector<std::string>({
                  "Mac address is not valid. Try 02:00:00:00:00:01",
                  "Trends memory limit exceeded.",
                  "Len 1 year exceed max range value 3 monthes",
                  "Panel 4: Stat item AI1.1 type Keeping duplication",
                  "IP address is not valid",
                  "Panel modpo invalid",
                  "Light level out of bounds",
                  "Light delay out of bounds",
              }));

    // The same panel as a 1601 with its module: its own light rules, no delay rule.
    root.modules.erase(root.modules.size() - 1);
    root.modules.make_module(1601, false).address = 44;
    root.panels[3].set_version(panel_version(1601, 2, 80));
    root.panels[3].config.light_level = 55;
    // With this connection type the 650 address check appears in place of the messages from the
    // panel's version.
    root.panels[3].config.con_type = connection_type_definition::z650;
    validator as_1601(&root);
    root.panels.validate(as_1601);
    const auto texts = test::texts_of(as_1601);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Light level out of bounds"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Light delay out of bounds"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Panel modpo invalid"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "IP-address 650 is not valid"), 1);
    // Under the 1601 rules a level of 55 is still reported out of bounds, but 100 is accepted.
    root.panels[3].config.light_level = 100;
    validator bright(&root);
    root.panels.validate(bright);
    const auto bright_texts = test::texts_of(bright);
    EXPECT_EQ(std::count(bright_texts.begin(), bright_texts.end(), "Light level out of bounds"), 0);
}
