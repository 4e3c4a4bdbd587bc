// Channel configuration files read back: which elements reach which channels, what an element
// without some keys does, and that a file with one bad element changes nothing.
#include "export/channel_conf.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/unit.h"
#include "zelta7/zelta7.h"

#include "channel_conf_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace channel_conf_import_test {

using namespace channel_conf_fixtures;

// The four importers on one tree, in the window's order; the names none applied.
std::vector<std::string> import_all(zelta7& root, const s11n::storage& tree)
{
    // Collects, in call order, the element names that each importer reported as not applied.
    std::vector<std::string> names;
    const auto keep = [&names](const std::vector<std::string>& more) {
        names.insert(names.end(), more.begin(), more.end());
    };
    // All four importers read the same tree; the cases here show an importer changing nothing when
    // the root names another kind. An exception from one importer leaves the later ones uncalled.
    keep(import_conf_ai(root.chans.analog_inputs(), tree, root));
    keep(import_conf_di(root.chans.discrete_inputs(), tree, root));
    keep(import_conf_ao(root.chans.analog_outputs(), tree, root));
    keep(import_conf_do(root.chans.discrete_outputs(), tree, root));
    return names;
}

// Uses an upper-case "UTF-8" declaration and a plain \n, unlike the fixture strings, so the
// importers also meet files the export did not write.
std::string xml(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body; }

// Takes the one-based numbers of a channel name: ai(root, 3, 5) is AI3.5, stored at
// item(2).item(4).
analog_input& ai(zelta7& root, int group, int index)
{
    return root.chans.analog_inputs().item(group - 1).item(index - 1);
}
discrete_input& di(zelta7& root, int group, int index)
{
    return root.chans.discrete_inputs().item(group - 1).item(index - 1);
}

// Uses the same one-based numbering; the tests read an empty id as the channel having no
// identifier.
std::string prog_id(const zelta7& root, std::uint32_t kind, std::uint32_t group, std::uint32_t index)
{
    return root.prog.get_prog_id(channel_ref(kind, group - 1, index - 1), false).id;
}

// One parameterised case: what names the test, file is the whole file text, and not_applied lists
// the names the importers must report, in order.
struct import_case {
    const char* what;
    std::string file;
    std::vector<std::string> not_applied;
    std::function<void(zelta7&)> check; // empty: the configuration must stay as it was
};

class channel_conf_import : public ::testing::TestWithParam<import_case> {};

TEST_P(channel_conf_import, applies_what_the_file_names)
{
    // Each case starts from the fixture configuration, so fields an import keeps can be told apart
    // from defaults.
    const import_case& c = GetParam();
    const std::unique_ptr<zelta7> root = make_fixture_config();
    const channels_state before(*root);
    // The names are compared as an ordered list, so both their order and any repeats matter.
    EXPECT_EQ(import_all(*root, read_text(c.file)), c.not_applied);
    if (c.check)
        c.check(*root);
    else
        EXPECT_TRUE(channels_state(*root) == before);
}

const import_case import_cases[] = {
    {"wrong_root", xml("<inputs><ainput name=\"AI1.1\" enabled=\"1\"/></inputs>"), {}, nullptr},
    {"empty_root", xml("<ainputs/>"), {}, nullptr},
    {"reordered",
     xml("<ainputs><ainput name=\"AI2.1\" enabled=\"1\"/><ainput name=\"AI1.5\" enabled=\"1\"/></ainputs>"),
     {},
     [](zelta7& r) {
         // Elements need not follow channel order: AI2.1 comes before AI1.5, and both apply.
         EXPECT_TRUE(ai(r, 2, 1).enabled);
         EXPECT_TRUE(ai(r, 1, 5).enabled);
     }},
    {"repeated",
     xml("<ainputs><ainput name=\"AI1.1\" descr=\"first\"/><ainput name=\"AI1.1\" descr=\"second\"/>"
         "<ainput name=\"AI1.2\" descr=\"after\"/></ainputs>"),
     {"AI1.1"},
     [](zelta7& r) {
         // Only the first element of a repeated name applies. The second is reported once by name
         // and leaves the description at "first", while AI1.2 after it still applies.
         EXPECT_EQ(ai(r, 1, 1).descr, "first");
         EXPECT_EQ(ai(r, 1, 2).descr, "after");
     }},
    {"unknown_names",
     xml("<ainputs><ainput name=\"ai1.1\" enabled=\"1\"/><ainput name=\"AI41.1\" enabled=\"1\"/>"
         "<ainput enabled=\"1\"/><ainput name=\"DI1.1\" enabled=\"1\"/><ainput name=\"AI1.3\" enabled=\"1\"/>"
         "</ainputs>"),
     {"ai1.1", "AI41.1", "#3", "DI1.1"},
     [](zelta7& r) {
         // Names match case-sensitively, so ai1.1 is refused. A name of another kind (DI1.1) is
         // refused rather than reaching that kind, and AI41.1 is refused. An element without a
         // name is reported as #3, its position counted from 1. None of these stops AI1.3, which
         // comes after them.
         EXPECT_FALSE(ai(r, 1, 1).enabled);
         EXPECT_FALSE(di(r, 1, 1).enabled);
         EXPECT_TRUE(ai(r, 1, 3).enabled);
     }},
    {"decimal_comma",
     xml("<ainputs><ainput name=\"AI1.1\" LLvalue=\"12,5\" sc_high=\"99,25\"/></ainputs>"),
     {},
     [](zelta7& r) {
         // A decimal comma reads as a point: "12,5" gives 12.5 and "99,25" gives 99.25.
         EXPECT_FLOAT_EQ(ai(r, 1, 1).limits[limit_definition::LL].value, 12.5f);
         EXPECT_FLOAT_EQ(ai(r, 1, 1).scale.high, 99.25f);
         // sc_low is absent, so the low end of the scale keeps the 0 this untouched channel had.
         EXPECT_FLOAT_EQ(ai(r, 1, 1).scale.low, 0.0f);
     }},
    {"lower_case_limit_code",
     xml("<dinputs><dinput name=\"DI1.1\" lim_enab=\"1\" lim_type=\"hh\" lim_value=\"X\"/></dinputs>"),
     {},
     [](zelta7& r) {
         // The limit code is matched regardless of case: "hh" gives HH.
         EXPECT_TRUE(di(r, 1, 1).limit.enabled);
         EXPECT_EQ(di(r, 1, 1).limit.type.value(), limit_definition::HH);
         EXPECT_EQ(di(r, 1, 1).limit.value, "X");
     }},
    // Absent keys: the own record's keep their fields (the description goes), as do the
    // limit, scale and network keys; the panels of the module list are cleared, the others
    // and the limits' table cells stay; no program_id removes the identifier.
    {"partial_keys",
     xml("<ainputs><ainput name=\"AI3.5\" LLenab=\"0\" Hedit=\"0\"/></ainputs>"),
     {},
     [](zelta7& r) {
         const analog_input& ch = ai(r, 3, 5);
         // enabled is absent from the element yet stays true, while descr, also absent, is
         // emptied.
         EXPECT_TRUE(ch.enabled);
         EXPECT_EQ(ch.descr, "");
         EXPECT_FLOAT_EQ(ch.del_on, 0.5f);
         EXPECT_EQ(ch.m, -5);
         EXPECT_FALSE(ch.limits[limit_definition::LL].enabled);
         // LLenab applies, while the absent LLvalue leaves the value as it was.
         EXPECT_FLOAT_EQ(ch.limits[limit_definition::LL].value, -3.14159265f);
         EXPECT_FALSE(ch.limits[limit_definition::H].editable);
         EXPECT_EQ(ch.limits[limit_definition::H].tbl_num, 4u);
         EXPECT_FLOAT_EQ(ch.scale.high, 1234567.0f);
         EXPECT_EQ(ch.net_par.dev_addr, 7u);
         EXPECT_EQ(ch.net_par.par_addr, 300u);
         EXPECT_FALSE(ch.psettings.name_eq);
         // Panel 3 is in the module list, so its absent keys clear enabled, caption, unit and
         // alarm.
         EXPECT_FALSE(ch.psettings.items[2].enabled);
         EXPECT_EQ(ch.psettings.items[2].caption, "");
         EXPECT_EQ(ch.psettings.items[2].eu, "");
         EXPECT_FALSE(ch.psettings.items[2].alarm);
         // Panel 2 is not in the module list and keeps what it had.
         EXPECT_TRUE(ch.psettings.items[1].enabled);
         EXPECT_EQ(ch.psettings.items[1].caption, "Hidden");
         // The element has no program_id, so FLOW1 goes. AI3.6 is not named and keeps FLOWOFF.
         EXPECT_EQ(prog_id(r, channel_type_definition::ai, 3, 5), "");
         EXPECT_EQ(prog_id(r, channel_type_definition::ai, 3, 6), "FLOWOFF");
     }},
    {"identifiers",
     xml("<doutputs><doutput name=\"DO7.10\" program_id=\"\"/><doutput name=\"DO1.1\" program_id=\"MOTOR\"/>"
         "<doutput name=\"DO1.2\" program_id=\"FAN\" enabled=\"1\" is_name_eq=\"0\" dev_addr=\"9\""
         " panel1_enabled=\"1\" panel1_caption=\"Fan\" panel3_alaram=\"1\" panel3_screen=\"S2\"/></doutputs>"),
     {},
     [](zelta7& r) {
         // An empty program_id removes the identifier of DO7.10, and a program_id on a channel
         // without one adds it.
         EXPECT_EQ(prog_id(r, channel_type_definition::do_, 7, 10), "");
         EXPECT_EQ(prog_id(r, channel_type_definition::do_, 1, 1), "MOTOR");
         EXPECT_EQ(prog_id(r, channel_type_definition::do_, 1, 2), "FAN");
         // A discrete output file leaves the identifiers of other kinds untouched.
         EXPECT_EQ(prog_id(r, channel_type_definition::ai, 3, 5), "FLOW1");
         const discrete_output& ch = r.chans.discrete_outputs().item(0).item(1);
         EXPECT_TRUE(ch.enabled);
         EXPECT_FALSE(ch.psettings.name_eq);
         EXPECT_EQ(ch.net_par.dev_addr, 9u);
         // panel1_ keys go to items[0] and panel3_ keys to items[2], as in the export.
         EXPECT_TRUE(ch.psettings.items[0].enabled);
         EXPECT_EQ(ch.psettings.items[0].caption, "Fan");
         EXPECT_TRUE(ch.psettings.items[2].alarm);
         EXPECT_EQ(ch.psettings.items[2].screen, "S2");
     }},
};

// Each instance is named by its case's what field, so that field must stay a valid test name.
INSTANTIATE_TEST_SUITE_P(cases, channel_conf_import, ::testing::ValuesIn(import_cases),
                         [](const ::testing::TestParamInfo<import_case>& info) { return info.param.what; });

// A bad last element fails the import and leaves the configuration as it was.
TEST(channel_conf_import_errors, bad_last_element_changes_nothing)
{
    // In each file the first element is valid and would change the configuration, and the last is
    // bad. The bad values are a non-number (abc, many), an empty number, an unknown limit code, a
    // non-boolean, an unknown data space and a malformed panel flag.
    const char* const files[] = {
        "<ainputs><ainput name=\"AI1.1\" enabled=\"1\" program_id=\"NEW\"/>"
        "<ainput name=\"AI3.5\" program_id=\"\" LLvalue=\"abc\"/></ainputs>",
        "<ainputs><ainput name=\"AI3.5\" program_id=\"\" descr=\"x\"/><ainput name=\"AI1.2\" m=\"many\"/></ainputs>",
        "<ainputs><ainput name=\"AI3.5\" sc_low=\"1\"/><ainput name=\"AI1.2\" sc_high=\"\"/></ainputs>",
        "<dinputs><dinput name=\"DI2.16\" program_id=\"\"/><dinput name=\"DI1.1\" lim_type=\"XX\"/></dinputs>",
        "<dinputs><dinput name=\"DI2.16\" lim_enab=\"0\"/><dinput name=\"DI1.1\" lim_enab=\"maybe\"/></dinputs>",
        "<aoutputs><aoutput name=\"AO40.8\" enabled=\"0\"/><aoutput name=\"AO1.1\" data_space=\"0x9\"/></aoutputs>",
        "<doutputs><doutput name=\"DO7.10\" program_id=\"X\"/><doutput name=\"DO1.1\" panel1_arch=\"2x\"/>"
        "</doutputs>",
    };
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::unique_ptr<zelta7> root = make_fixture_config();
        const channels_state before(*root);
        const s11n::storage tree = read_text(xml(file));
        // The importer's error must derive from std::exception.
        EXPECT_THROW(import_all(*root, tree), std::exception);
        // The snapshot must still match although the first element was valid, so that element's
        // change and its identifier are not kept after the failure.
        EXPECT_TRUE(channels_state(*root) == before);
    }
}

TEST(channel_conf_import_errors, own_record_error_names_the_channel)
{
    const std::unique_ptr<zelta7> root = make_fixture_config();
    // m="many" cannot be read as a number, so the element's own record fails.
    const s11n::storage tree = read_text(xml("<ainputs><ainput name=\"AI1.2\" m=\"many\"/></ainputs>"));
    try {
        import_conf_ai(root->chans.analog_inputs(), tree, *root);
        FAIL() << "no error";
    } catch (const unit::load_error& e) {
        // The message only has to contain the channel's name. An exception of another type escapes
        // the catch and fails the test.
        EXPECT_NE(std::string(e.what()).find("AI1.2"), std::string::npos) << e.what();
    }
}

// The fixture's configuration with every channel new and no program identifier; its module
// list stays in its order, which orders the panel keys.
std::unique_ptr<zelta7> make_blank_channels()
{
    std::unique_ptr<zelta7> root = make_fixture_config();
    // Assigning a default channels() makes every channel new. The modules stay, so the panel keys
    // keep their order.
    root->chans = channels();
    root->prog.ids.clear();
    return root;
}

// The four files of a configuration, exported with filter 0.
std::vector<std::string> all_files(const zelta7& r)
{
    s11n::storage trees[4];
    // Each kind is exported with filter 0; the kinds test compares these texts byte for byte.
    export_conf_ai(trees[0], r.chans.analog_inputs(), r, 0);
    export_conf_di(trees[1], r.chans.discrete_inputs(), r, 0);
    export_conf_ao(trees[2], r.chans.analog_outputs(), r, 0);
    export_conf_do(trees[3], r.chans.discrete_outputs(), r, 0);
    std::vector<std::string> texts;
    for (const s11n::storage& t : trees)
        texts.push_back(file_text(t));
    return texts;
}

TEST(channel_conf_import_kinds, a_file_changes_only_its_own_kind)
{
    // For each kind k, the fixture's file k goes into a blank configuration. Afterwards file k
    // must export exactly as the source did and the three others exactly as a blank configuration
    // does, which shows both a full round trip and that nothing spills into other kinds.
    const std::vector<std::string> source = all_files(*make_fixture_config());
    const std::vector<std::string> blank = all_files(*make_blank_channels());
    for (std::size_t k = 0; k < source.size(); ++k) {
        SCOPED_TRACE(k);
        const std::unique_ptr<zelta7> target = make_blank_channels();
        EXPECT_TRUE(import_all(*target, read_text(source[k])).empty());
        const std::vector<std::string> result = all_files(*target);
        // The expected text is the source's file for the imported kind and the blank's file for
        // every other kind.
        for (std::size_t other = 0; other < result.size(); ++other)
            EXPECT_TRUE(result[other] == (other == k ? source : blank)[other]) << "file " << other;
    }
}

// A text with a line break cannot be an attribute: it goes out as a nested element and comes
// back as the same key (the description then takes its panel form, as every load gives it).
TEST(channel_conf_import_kinds, a_text_with_a_line_break_survives_the_file)
{
    const std::unique_ptr<zelta7> source = make_fixture_config();
    discrete_output& ch = source->chans.discrete_outputs().item(6).item(9);
    // Set directly, so the text keeps its line break.
    ch.descr = "Pump\nnorth";
    s11n::storage tree;
    export_conf_do(tree, source->chans.discrete_outputs(), *source, conf_active);
    const std::string text = file_text(tree);
    // The description is written as a <descr> child element and not as an attribute.
    EXPECT_NE(text.find("<descr>Pump"), std::string::npos) << text;
    EXPECT_EQ(text.find("descr=\""), std::string::npos) << text;

    const std::unique_ptr<zelta7> target = make_blank_channels();
    EXPECT_TRUE(import_all(*target, read_text(text)).empty());
    // The loaded description is compared with to_panel_text of the original text.
    EXPECT_EQ(target->chans.discrete_outputs().item(6).item(9).descr, to_panel_text("Pump\nnorth"));
}

TEST(channel_conf_import_kinds, discrete_limit_text_takes_the_panel_form)
{
    const std::unique_ptr<zelta7> root = make_fixture_config();
    // These bytes lie outside ASCII, and to_panel_text changes them: the last check shows the
    // stored text differs from the input.
    const std::string text = "A\xe6\x97\xa5";
    // The returned names are not checked here.
    import_all(*root, read_text(xml("<dinputs><dinput name=\"DI1.1\" lim_value=\"" + text + "\"/></dinputs>")));
    EXPECT_EQ(di(*root, 1, 1).limit.value, to_panel_text(text));
    EXPECT_NE(di(*root, 1, 1).limit.value, text);
}

TEST(channel_conf_import_kinds, a_filtered_file_leaves_the_other_channels)
{
    const std::unique_ptr<zelta7> source = make_fixture_config();
    s11n::storage tree;
    // conf_assigned exports only the channels of assigned groups. The source's AI3.6 is among them
    // although it is disabled.
    export_conf_ai(tree, source->chans.analog_inputs(), *source, conf_assigned);
    ASSERT_EQ(tree.size(), 8u); // AI3.1 to AI3.8

    const std::unique_ptr<zelta7> target = make_blank_channels();
    // AI1.1 lies outside the file; AI3.6 lies inside it.
    ai(*target, 1, 1).enabled = true;
    ai(*target, 3, 6).enabled = true;
    EXPECT_TRUE(import_conf_ai(target->chans.analog_inputs(), read_text(file_text(tree)), *target).empty());
    // A channel the file does not name keeps its state, while AI3.6 takes the disabled state from
    // the file.
    EXPECT_TRUE(ai(*target, 1, 1).enabled);
    EXPECT_FALSE(ai(*target, 3, 6).enabled);
    EXPECT_EQ(ai(*target, 3, 5).descr, "Flow");
    // Identifiers come in for the file's channels, including the disabled AI3.6.
    EXPECT_EQ(prog_id(*target, channel_type_definition::ai, 3, 5), "FLOW1");
    EXPECT_EQ(prog_id(*target, channel_type_definition::ai, 3, 6), "FLOWOFF");
}

} // namespace channel_conf_import_test
