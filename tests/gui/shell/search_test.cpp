/*
 * Checks the search logic without any widgets. fold_search_text maps twelve lower-case Cyrillic
 * letters to their Latin twins, search_text_matches lower-cases and folds both text and query
 * before looking for a substring, and collect_search_hits walks a zelta7 configuration and returns
 * one search_hit per matching text. The search_collect fixture puts "copy" into many kinds of
 * text, some enabled and some not, on a panel that is present and on one that is absent. rows_of
 * flattens the hits into "object | text | line" strings so that whole lists can be compared in
 * order. The tests pin what is searched, the order hits come in, and which object each hit names.
 */
#include "gui/shell/search.h"

#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

// ---- folding and comparison -----------------------------------------------------------------

TEST(search_fold, the_twelve_cyrillic_look_alikes_become_latin_and_nothing_else_changes)
{
    // Position by position: а→a, е→e, р→p, с→c, х→x, о→o, в→b, к→k, м→m, н→h, т→t, у→y.
    EXPECT_EQ(fold_search_text(QStringLiteral("аерсховкмнту")), QStringLiteral("aepcxobkmhty"));
    // Capitals are not folded (the comparison lower-cases first), nor are other Cyrillic
    // letters, nor Latin ones.
    EXPECT_EQ(fold_search_text(QStringLiteral("АЕРСХОВКМНТУ")), QStringLiteral("АЕРСХОВКМНТУ"));
    // The remaining lower-case Cyrillic letters pass through unchanged.
    EXPECT_EQ(fold_search_text(QStringLiteral("бгдёжзийлпфцчшщъыьэюя")), QStringLiteral("бгдёжзийлпфцчшщъыьэюя"));
    EXPECT_EQ(fold_search_text(QStringLiteral("Copy 1.5 _x")), QStringLiteral("Copy 1.5 _x"));
}

TEST(search_fold, texts_match_after_lower_casing_and_folding_both_sides)
{
    struct row {
        const char* text;
        const char* query;
        bool found;
    };
    // Each row is a text, a query and whether the query must be found in the text after
    // lower-casing and folding both.
    const row rows[] = {
        {"Caption copy", "COPY", true},
        {"сору", "COPY", true},           // es, o, er, u
        {"СОРУ", "copy", true},           // capitals: lower-cased, then folded
        {"copy", "сОрУ", true},           // the query is folded too
        {"Pump", "рuмр", true},           // mixed alphabets in the query
        {"Насос 1", "НАСОС", true},       // plain Cyrillic
        {"Насос 1", "hacoc", true},       // н reads as h, а as a
        {"cope", "copy", false},
        {"дом", "dom", false},            // д has no Latin twin
        {"гора", "rora", false},          // nor г
        {"", "x", false},
        {"abc", "", true},                // an empty query occurs everywhere
        {"a%2b", "%2", true},
    };
    for (const row& r : rows)
        EXPECT_EQ(search_text_matches(r.text, r.query), r.found) << r.text << " / " << r.query;
}

// ---- collecting hits ------------------------------------------------------------------------

// "object | text | line" for every hit, for readable expectations.
std::vector<std::string> rows_of(const std::vector<search_hit>& hits)
{
    // Each hit's object is dereferenced, so every hit must name an object; a hit without a line
    // prints -1.
    std::vector<std::string> rows;
    for (const search_hit& h : hits)
        rows.push_back(h.object->display_name() + " | " + h.text + " | " + std::to_string(h.line));
    return rows;
}

channel& chan(zelta7& root, const char* ref)
{
    // Throws logic_error carrying the reference when no such channel exists. It also enables the
    // channel as a side effect, which the fixture relies on because texts of disabled channels are
    // not found.
    channel* ch = root.chans.find_channel(cnumber::parse(ref));
    if (ch == nullptr)
        throw std::logic_error(ref);
    ch->enabled = true;
    return *ch;
}

// Panel 1 on the bus, panel 2 configured but absent; every kind of searched text, each
// "copy" in some spelling, some where the search must not look.
class search_collect : public ::testing::Test {
protected:
    void SetUp() override
    {
        module& m = root.modules.make_module(1553, false);
        m.address = 41;
        // Every screen list is emptied first, so the only screens searched are the ones added
        // below.
        root.panels.resize(2);
        for (panel& p : root.panels) {
            p.screens.trends().resize(0);
            p.screens.bars().resize(0);
            p.screens.infos().resize(0);
            p.screens.states().resize(0);
            p.screens.mschs().resize(0);
        }

        chan(root, "DI1.1").descr = "Copy pump";
        chan(root, "DI1.2").descr = "copy";
        // Disabled after chan enabled it, so this "copy" must not be found.
        root.chans.find_channel(cnumber::parse("DI1.2"))->enabled = false;
        auto& di3 = dynamic_cast<discrete_input&>(chan(root, "DI1.3"));
        // The identifier is reported as a hit on DI1.3 and comes before the limit text.
        root.prog.set_prog_id(cnumber::parse("DI1.3"), "copy_flag");
        di3.descr = "nothing";
        di3.limit.value = "COPY";
        channel& ai = chan(root, "AI1.1");
        // Record 0 belongs to the present panel and gives two hits, caption and eu. Record 1
        // belongs to the absent panel and record 2 stays disabled, so neither is found.
        ai.psettings.items[0].enabled = true;
        ai.psettings.items[0].caption = "сору";
        ai.psettings.items[0].eu = "СОРУ";
        ai.psettings.items[1].enabled = true;
        ai.psettings.items[1].caption = "copy on the absent panel";
        ai.psettings.items[2].caption = "copy, disabled record";
        auto& dout = dynamic_cast<discrete_output&>(chan(root, "DO1.1"));
        // Holds no "copy"; used by the formula queries further down.
        dout.fml.set_str("AND(DI1.1; DI1.2)");
        auto& ao = dynamic_cast<analog_output&>(chan(root, "AO1.1"));
        ao.formula.text = "AI1.1*2";
        root.prog.set_prog_id(cnumber::parse("DI1.5"), "motor_run");
        chan(root, "DI1.5");

        subprogram sub;
        sub.set_caption("Copy lines");
        sub.set_text("motor_run = 1\ny = DI1.5 + copy\n\nz = Motor_Run", false, false);
        root.prog.push_back(sub);

        // Regulator 1 is never enabled, so its description is skipped. Regulator 2 gives two hits,
        // its identifier "copyreg" before its description.
        root.regs.resize(3);
        root.regs.at(0).enabled = true;
        root.regs.at(0).caption = "copy regulator";
        root.regs.at(1).descr = "copy, disabled";
        root.regs.at(2).enabled = true;
        root.regs.at(2).descr = "Copy descr";
        root.prog.set_prog_id(cnumber::from_regulator(root.regs.at(2)), "copyreg");

        // Stage 1 stays disabled. Of stage 0, only the record for the present panel is found.
        root.stages.resize(2);
        root.stages.at(0).is_enabled = true;
        root.stages.at(0).psettings[0].enabled = true;
        root.stages.at(0).psettings[0].set_caption("copy stage");
        root.stages.at(0).psettings[1].enabled = true;
        root.stages.at(0).psettings[1].set_caption("copy absent");
        root.stages.at(1).psettings[0].enabled = true;
        root.stages.at(1).psettings[0].set_caption("copy disabled stage");

        // Tasks and tables are found without being enabled.
        root.tasks.resize(1);
        root.tasks.at(0).caption = "copy task";
        root.tables.resize(1);
        root.tables.at(0).descr = "COPY table";

        panel& p1 = root.panels[0];
        p1.config.buttons[1].text = "Copy";
        p1.trends[0].enabled = true;
        p1.trends[0].caption = "copy trend";
        // Trend 1 stays disabled and is not found.
        p1.trends[1].caption = "copy, disabled trend";
        p1.screens.trends().resize(1);
        p1.screens.trends().at(0).caption = "copy trends";
        p1.screens.bars().resize(1);
        p1.screens.bars().at(0).caption = "bars copy";
        p1.screens.infos().resize(1);
        p1.screens.infos().at(0).caption = "info copy";
        p1.screens.states().resize(1);
        // The caption "states" does not match, but group caption 2 does, and that hit names the
        // states screen.
        p1.screens.states().at(0).caption = "states";
        p1.screens.states().at(0).group_captions[2] = "copy group";
        p1.screens.mschs().resize(1);
        msch_screen& scheme = p1.screens.mschs().at(0);
        scheme.caption = "scheme";
        scheme.add_element(msch_element_definition::value).value_items.items[39].name = "copy item";
        // With the panel version this fixture has, the first state record's text is listed twice
        // and banner_text not at all, the same as version 71 in the banner test.
        msch_element& banner = scheme.add_element(msch_element_definition::banner);
        // From version 71 the panel shows the first state record's text, not banner_text.
        banner.banner_text = "copy, not shown";
        banner.banner_items[0].text1 = "copy banner";
        banner.banner_items[3].text2 = "copy state";
        scheme.add_element(msch_element_definition::button).button_states.items[2].text = "copy button";
        // A bar element adds no text.
        scheme.add_element(msch_element_definition::bar);
        p1.rigs.at(0).enabled = true;
        p1.rigs.at(0).set_caption("copy user");
        // User 1 stays disabled.
        p1.rigs.at(1).set_caption("copy, disabled user");

        panel& p2 = root.panels[1];
        // On the absent panel only the button text is found; its trend and info screen are not.
        p2.config.buttons[0].text = "copy button 2";
        p2.trends[0].enabled = true;
        p2.trends[0].caption = "copy trend 2";
        p2.screens.infos().resize(1);
        p2.screens.infos().at(0).caption = "copy info 2";
    }

    zelta7 root;
};

TEST_F(search_collect, hits_come_in_collection_order_and_only_where_the_search_looks)
{
    // The query is in capitals, while most texts are in lower case or in Cyrillic.
    const std::vector<search_hit> hits = collect_search_hits(root, "COPY");
    const std::vector<std::string> expected = {
        root.chans.find_channel(cnumber::parse("DI1.1"))->display_name() + " | Copy pump | -1",
        root.chans.find_channel(cnumber::parse("DI1.3"))->display_name() + " | copy_flag | -1",
        root.chans.find_channel(cnumber::parse("DI1.3"))->display_name() + " | COPY | -1",
        root.chans.find_channel(cnumber::parse("AI1.1"))->display_name() + " | сору | -1",
        root.chans.find_channel(cnumber::parse("AI1.1"))->display_name() + " | СОРУ | -1",
        root.prog.at(0).display_name() + " | Copy lines | -1",
        root.prog.at(0).display_name() + " | y = DI1.5 + copy | 1",
        root.regs.at(0).display_name() + " | copy regulator | -1",
        root.regs.at(2).display_name() + " | copyreg | -1",
        root.regs.at(2).display_name() + " | Copy descr | -1",
        root.stages.at(0).display_name() + " | copy stage | -1",
        root.tasks.at(0).display_name() + " | copy task | -1",
        root.tables.at(0).display_name() + " | COPY table | -1",
        root.panels[0].display_name() + " | Copy | -1",
        root.panels[0].trends[0].display_name() + " | copy trend | -1",
        root.panels[0].screens.trends().at(0).display_name() + " | copy trends | -1",
        root.panels[0].screens.bars().at(0).display_name() + " | bars copy | -1",
        root.panels[0].screens.infos().at(0).display_name() + " | info copy | -1",
        root.panels[0].screens.states().at(0).display_name() + " | copy group | -1",
        root.panels[0].screens.mschs().at(0).display_name() + " | copy item | -1",
        root.panels[0].screens.mschs().at(0).display_name() + " | copy banner | -1",
        root.panels[0].screens.mschs().at(0).display_name() + " | copy banner | -1",
        root.panels[0].screens.mschs().at(0).display_name() + " | copy state | -1",
        root.panels[0].screens.mschs().at(0).display_name() + " | copy button | -1",
        root.panels[0].rigs.at(0).display_name() + " | copy user | -1",
        root.panels[1].display_name() + " | copy button 2 | -1",
    };
    // Compared as whole vectors, so both the collection order and the count must match exactly.
    EXPECT_EQ(rows_of(hits), expected);
    // The hits name the objects themselves: the scheme for its elements, the channel for its
    // panel texts.
    ASSERT_EQ(hits.size(), expected.size());
    // Index 3 is the Cyrillic caption from AI1.1's panel record; index 19 is "copy item"; index 24
    // is "copy user".
    EXPECT_EQ(hits[3].object, root.chans.find_channel(cnumber::parse("AI1.1")));
    EXPECT_EQ(hits[19].object, &root.panels[0].screens.mschs().at(0));
    EXPECT_EQ(hits[24].object, &root.panels[0].rigs.at(0));
}

TEST_F(search_collect, a_banner_is_searched_in_the_text_its_panel_version_shows)
{
    const std::string scheme = root.panels[0].screens.mschs().at(0).display_name();
    // rfind with position 0 is a starts-with test that keeps only the rows of the scheme.
    auto banner_rows = [&] {
        std::vector<std::string> rows;
        for (const std::string& row : rows_of(collect_search_hits(root, "banner")))
            if (row.rfind(scheme, 0) == 0)
                rows.push_back(row);
        return rows;
    };
    root.panels[0].ver.modpo = 71;
    EXPECT_EQ(banner_rows(), (std::vector<std::string> {scheme + " | copy banner | -1", scheme + " | copy banner | -1"}));
    // Before version 71 the panel shows the banner's own text; the state records still count.
    root.panels[0].ver.modpo = 70;
    EXPECT_EQ(banner_rows(), (std::vector<std::string> {scheme + " | copy banner | -1"}));
    // Only with the earlier version is banner_text searched, so this finds it exactly once.
    EXPECT_EQ(rows_of(collect_search_hits(root, "not shown")), (std::vector<std::string> {scheme + " | copy, not shown | -1"}));
}

// A channel reference query is matched as plain text, and, where the channel has an identifier,
// that identifier is matched as well with each match giving its own hit.
TEST_F(search_collect, a_channel_reference_also_finds_the_lines_using_its_identifier)
{
    root.prog.at(0).set_text("motor_run = 1\ny = DI1.5 + motor_run\n\nz = Motor_Run", false, false);
    const std::string sub = root.prog.at(0).display_name();
    // Line 1 holds both the reference and the identifier: it is listed twice. Line 3 spells
    // the identifier in other capitals.
    EXPECT_EQ(rows_of(collect_search_hits(root, "DI1.5")),
              (std::vector<std::string> {sub + " | motor_run = 1 | 0", sub + " | y = DI1.5 + motor_run | 1",
                                         sub + " | y = DI1.5 + motor_run | 1", sub + " | z = Motor_Run | 3"}));
}

TEST_F(search_collect, queries_over_formulas_limits_and_odd_texts)
{
    struct row {
        const char* query;
        std::vector<std::string> hits;
    };
    const std::string do1 = root.chans.find_channel(cnumber::parse("DO1.1"))->display_name();
    const std::string ao1 = root.chans.find_channel(cnumber::parse("AO1.1"))->display_name();
    // Lower-case queries find formula texts written in capitals, and brackets and * are matched
    // literally. An empty query yields no hits here, unlike search_text_matches, where it matches
    // every text.
    const row rows[] = {
        {"and(di1.1", {do1 + " | AND(DI1.1; DI1.2) | -1"}},
        {"ai1.1*", {ao1 + " | AI1.1*2 | -1"}},
        // A reference whose number overflows is plain text, and found nowhere.
        {"DI99999999999999999999.1", {}},
        // A reference of a channel without an identifier adds nothing.
        {"DI1.4", {}},
        {"", {}},
        {"no such text", {}},
    };
    for (const row& r : rows)
        EXPECT_EQ(rows_of(collect_search_hits(root, r.query)), r.hits) << r.query;
}

// A default configuration has one panel, but without a module that panel is treated as absent.
TEST(search_collect_default, a_new_configuration_holds_no_copy_and_absent_panels_hide_their_screens)
{
    zelta7 root;
    EXPECT_TRUE(collect_search_hits(root, "copy").empty());
    // The default panel has screens and users with captions, but no module stands for it.
    root.panels[0].screens.infos().resize(1);
    root.panels[0].screens.infos().at(0).caption = "copy";
    EXPECT_TRUE(collect_search_hits(root, "copy").empty());
    // Adding the module makes panel 1 present, and its info screen caption becomes the single hit.
    root.modules.make_module(1553, false).address = 41;
    EXPECT_EQ(collect_search_hits(root, "copy").size(), 1u);
}

} // namespace
