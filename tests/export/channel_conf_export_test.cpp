// The channel configuration files as other tools read them: the bytes of one element of each
// kind, which channels each filter takes, and a whole configuration through export, import
// and export again.
#include "export/channel_conf.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/zelta7.h"

#include "channel_conf_fixtures.h"
#include "support/full_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace channel_conf_export_test {

using namespace channel_conf_fixtures;

// The names of the elements, in file order.
std::vector<std::string> element_names(const s11n::storage& tree)
{
    std::vector<std::string> names;
    for (const s11n::storage& e : tree) {
        std::string name;
        e.get("name", name);
        names.push_back(name);
    }
    return names;
}

TEST(channel_conf_export, each_kind_writes_its_keys_in_file_order)
{
    // The fixture configuration is exported once per channel kind with only enabled channels
    // selected, and each file's full text, declaration and line ends included, must equal its
    // stored fixture byte for byte.
    const std::unique_ptr<zelta7> root = make_fixture_config();
    // The discrete-output tree is named dout because do is a C++ keyword.
    s11n::storage ai, di, ao, dout;
    export_conf_ai(ai, root->chans.analog_inputs(), *root, conf_active);
    export_conf_di(di, root->chans.discrete_inputs(), *root, conf_active);
    export_conf_ao(ao, root->chans.analog_outputs(), *root, conf_active);
    export_conf_do(dout, root->chans.discrete_outputs(), *root, conf_active);
    EXPECT_EQ(file_text(ai), ai_fixture);
    EXPECT_EQ(file_text(di), di_fixture);
    EXPECT_EQ(file_text(ao), ao_fixture);
    EXPECT_EQ(file_text(dout), do_fixture);
}

TEST(channel_conf_export, nothing_selected_gives_an_empty_root)
{
    // A default-constructed configuration has no enabled channel and no module bound to any group,
    // so neither filter bit matches a channel.
    zelta7 root;
    s11n::storage tree;
    export_conf_ao(tree, root.chans.analog_outputs(), root, conf_active | conf_assigned);
    // The root element is still written, self-closing, after the XML declaration, with CRLF line
    // ends.
    EXPECT_EQ(file_text(tree), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<aoutputs/>\r\n");
}

TEST(channel_conf_export, filter_zero_takes_every_channel_of_every_kind)
{
    zelta7 root;
    struct row {
        const char* root_name;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // Filter 0 ignores both flags, so every channel of the default configuration is exported.
    s11n::storage trees[4];
    export_conf_ai(trees[0], root.chans.analog_inputs(), root, 0);
    export_conf_di(trees[1], root.chans.discrete_inputs(), root, 0);
    export_conf_ao(trees[2], root.chans.analog_outputs(), root, 0);
    export_conf_do(trees[3], root.chans.discrete_outputs(), root, 0);
    // Counts are 40 groups times the channels per group: 40 × 8 = 320 analog inputs and outputs,
    // 40 × 16 = 640 discrete inputs, 40 × 10 = 400 discrete outputs; names count groups and
    // channels from 1.
    const row rows[4] = {{"ainputs", 320, "AI1.1", "AI40.8"},
                         {"dinputs", 640, "DI1.1", "DI40.16"},
                         {"aoutputs", 320, "AO1.1", "AO40.8"},
                         {"doutputs", 400, "DO1.1", "DO40.10"}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(rows[k].root_name);
        EXPECT_EQ(trees[k].name(), rows[k].root_name);
        const std::vector<std::string> names = element_names(trees[k]);
        // ASSERT stops this row before front() and back() are called on an empty list.
        ASSERT_EQ(names.size(), rows[k].count);
        EXPECT_EQ(names.front(), rows[k].first);
        EXPECT_EQ(names.back(), rows[k].last);
    }
}

TEST(channel_conf_export, filter_bits_select_enabled_and_bound_channels)
{
    zelta7 root;
    // Binding module 273 to group DI2 makes all 16 channels of the second group bound, whether
    // enabled or not.
    root.modules.make_module(273, false).set_group(channel_type_definition::di, "DI2");
    discrete_input_groups& di = root.chans.discrete_inputs();
    // Item indices count from 0 while names count from 1, so item(1).item(3) is DI2.4.
    di.item(0).item(0).enabled = true;  // DI1.1: enabled, unbound
    di.item(1).item(3).enabled = true;  // DI2.4: enabled, bound
    di.item(39).item(15).enabled = true; // DI40.16

    std::vector<std::string> bound;
    for (int i = 1; i <= 16; ++i)
        bound.push_back("DI2." + std::to_string(i));
    // The combined expectation is the union in file order: DI1.1, then DI2.1 to DI2.16 with DI2.4
    // listed once, then DI40.16.
    std::vector<std::string> both = {"DI1.1"};
    both.insert(both.end(), bound.begin(), bound.end());
    both.push_back("DI40.16");

    struct row {
        conf_filter filter;
        std::vector<std::string> names;
    };
    // conf_active picks enabled channels, conf_assigned picks channels in bound groups, and the
    // two bits together select either kind, not only channels that are both.
    const row rows[] = {
        {conf_active, {"DI1.1", "DI2.4", "DI40.16"}},
        {conf_assigned, bound},
        {conf_active | conf_assigned, both},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.filter);
        s11n::storage tree;
        export_conf_di(tree, di, root, r.filter);
        EXPECT_EQ(element_names(tree), r.names);
    }
    s11n::storage all;
    export_conf_di(all, di, root, 0);
    // With filter 0 the same groups give all 640 channels again, the flags set above
    // notwithstanding.
    EXPECT_EQ(all.size(), 640u);
}

TEST(channel_conf_export, disabled_channel_keeps_its_identifier)
{
    zelta7 root;
    // The identifier goes to the third channel of the first discrete-output group, which stays
    // disabled.
    root.prog.set_prog_id(cnumber(cnumber::group_code(0, channel_type_definition::do_), 2), "VALVE3");
    s11n::storage tree;
    export_conf_do(tree, root.chans.discrete_outputs(), root, 0);
    std::vector<std::string> ids;
    for (const s11n::storage& e : tree) {
        // Starting from a non-empty text lets the test tell a missing program_id key from one
        // written with an empty value.
        std::string id = "absent";
        e.get("program_id", id);
        ids.push_back(id);
    }
    // Filter 0 makes element 2 the third channel in file order, the one given VALVE3.
    ASSERT_EQ(ids.size(), 400u);
    EXPECT_EQ(ids[2], "VALVE3");
    // Channels without an identifier still write the program_id key.
    EXPECT_EQ(ids[0], ""); // present although empty
    EXPECT_EQ(ids[399], "");
}

TEST(channel_conf_export, panel_keys_follow_the_module_list_by_address)
{
    zelta7 root;
    // Only AO1.1 is enabled, so with conf_active the tree has one element and *tree.begin() below
    // is valid.
    analog_output& ch = root.chans.analog_outputs().item(0).item(0);
    ch.enabled = true;
    for (std::size_t p = 0; p < 8; ++p) {
        ch.psettings.items[p].enabled = true;
        ch.psettings.items[p].set_caption("P" + std::to_string(p + 1));
    }
    // Collects name=value pairs for keys whose name starts with panel and contains caption, in the
    // order the element writes them.
    const auto keys_of = [&]() {
        s11n::storage tree;
        export_conf_ao(tree, root.chans.analog_outputs(), root, conf_active);
        std::vector<std::string> keys;
        for (const s11n::storage& key : *tree.begin())
            if (key.name().compare(0, 5, "panel") == 0 && key.name().find("caption") != std::string::npos)
                keys.push_back(key.name() + "=" + key.value());
        return keys;
    };
    // Without a panel module no panel caption is written, although all eight panel settings are
    // enabled and captioned.
    EXPECT_TRUE(keys_of().empty());

    root.modules.make_module(1601, false).address = 48;
    root.modules.make_module(1553, false).address = 43;
    // The module at address 48 shows as panel8 and the one at 43 as panel3, and panel8 comes first
    // because its module was added to the list first.
    EXPECT_EQ(keys_of(), (std::vector<std::string> {"panel8_caption=P8", "panel3_caption=P3"}));

    // A panel module outside the panels' addresses has no settings record to show.
    root.modules.make_module(1585, false).address = 12;
    EXPECT_EQ(keys_of(), (std::vector<std::string> {"panel8_caption=P8", "panel3_caption=P3"}));
}

TEST(channel_conf_export, number_texts_keep_five_decimals_and_six_digits)
{
    struct row {
        float value;
        const char* text;
    };
    // Values are rounded to five decimal places and shown with at most six significant digits, so
    // 12345.678 becomes 12345.7, 1234567 becomes 1.23457e+06, 0.000015 ends as 2e-05 and 0.000004
    // as 0.
    const row rows[] = {{0.5f, "0.5"},         {100.0f, "100"},       {-3.14159265f, "-3.14159"},
                        {12345.678f, "12345.7"}, {1234567.0f, "1.23457e+06"}, {0.000015f, "2e-05"},
                        {0.000004f, "0"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        s11n::storage node;
        // The first value is the one read back from the sc_low key.
        save_conf_scale(node, r.value, 0.0f);
        std::string text;
        node.get("sc_low", text);
        EXPECT_EQ(text, r.text);
    }
}

// The whole configuration survives a file: what is exported, imported into a configuration
// whose channels are new, and exported again is the same file.
TEST(channel_conf_export, full_configuration_round_trip_gives_the_same_bytes)
{
    // Disabled channels with identifiers, flags off their defaults, a second panel.
    const auto prepare = [](zelta7& root) {
        // Source and target must be prepared alike, because panel keys follow the module list and
        // differing lists would change the exported bytes.
        module_list& modules = root.modules;
        for (std::size_t i = 0; i < modules.size(); ++i)
            if (module_kind(modules.at(i).modif) == module_type_definition::input) {
                modules.erase(i); // the list is full
                break;
            }
        // The added module at address 44 gives the configuration a second panel.
        modules.make_module(1601, false).address = 44;
    };
    const std::unique_ptr<zelta7> source = test::make_full_config();
    prepare(*source);
    // A disabled channel with an identifier checks that the identifier is exported and imported
    // although the channel is off.
    source->chans.analog_inputs().item(5).item(2).enabled = false;
    source->prog.set_prog_id(cnumber(cnumber::group_code(5, channel_type_definition::ai), 2), "AIOFF");
    source->chans.discrete_outputs().item(3).item(9).psettings.name_eq = false;
    source->chans.discrete_outputs().item(3).item(9).psettings.items[3].enabled = true;

    const auto export_all = [](const zelta7& root) {
        s11n::storage trees[4];
        export_conf_ai(trees[0], root.chans.analog_inputs(), root, 0);
        export_conf_di(trees[1], root.chans.discrete_inputs(), root, 0);
        export_conf_ao(trees[2], root.chans.analog_outputs(), root, 0);
        export_conf_do(trees[3], root.chans.discrete_outputs(), root, 0);
        std::vector<std::string> texts;
        for (const s11n::storage& t : trees)
            texts.push_back(file_text(t));
        return texts;
    };
    const std::vector<std::string> first = export_all(*source);

    std::unique_ptr<zelta7> target = test::make_full_config();
    prepare(*target);
    // Channels reset to defaults and identifiers cleared mean that every value in the second
    // export must have come through import.
    target->chans = channels();
    target->prog.ids.clear();
    // Each file is given to all four importers, and each must return an empty result, including
    // for trees of the other kinds.
    for (const std::string& text : first) {
        const s11n::storage tree = read_text(text);
        EXPECT_TRUE(import_conf_ai(target->chans.analog_inputs(), tree, *target).empty());
        EXPECT_TRUE(import_conf_di(target->chans.discrete_inputs(), tree, *target).empty());
        EXPECT_TRUE(import_conf_ao(target->chans.analog_outputs(), tree, *target).empty());
        EXPECT_TRUE(import_conf_do(target->chans.discrete_outputs(), tree, *target).empty());
    }
    const std::vector<std::string> second = export_all(*target);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t k = 0; k < first.size(); ++k)
        EXPECT_TRUE(second[k] == first[k]) << "file " << k;
    // The identifier of the disabled analog input is read back from the target's identifier list
    // after import.
    EXPECT_EQ(target->prog.get_prog_id(cnumber(cnumber::group_code(5, channel_type_definition::ai), 2), false).id,
              "AIOFF");
}

} // namespace channel_conf_export_test
