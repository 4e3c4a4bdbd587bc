// The analog input page: which widgets it shows and enables for the kinds, modules and
// processor versions, what it stores, the settings written at once, the identifier, and that
// a visit without edits changes nothing.
#include "gui/pages/channels/ai_editor.h"

#include "common/exception.h"
#include "gui/framework/change_id_dlg.h"
#include "gui/framework/multi_line_edit.h"
#include "gui/framework/user_input.h"

#include "channel_pages_support.h"
#include "support/gui_scripted_prompt.h"
#include "zelta7/devices/node.h"
#include "zelta7/process/table.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>

#include <functional>
#include <memory>
#include <string>

namespace {

using test::ai;
using kind = analog_input_definition;

// Each test works on root_, the configuration the base fixture supplies, which some tests replace
// with a fresh test::page_config(), and on page_, which loads a channel into the editor.
class ai_page : public test::page_test<ai_editor> {
protected:
    // Looks the channel up by reference in root_ and loads it into the page. The same object comes
    // back, so a test can change its fields and call page_.show again to reload the widgets from
    // them.
    analog_input& show(const char* ref)
    {
        analog_input& ch = ai(*root_, ref);
        page_.show(ch);
        return ch;
    }
    // Replaces the whole text of the named line edit by sending key events, so the edit reacts as
    // it does to typing rather than to a setText call.
    void type_text(const char* edit, const QString& text)
    {
        auto* e = w<QLineEdit>(edit);
        // selectAll first makes the keys overwrite the old text instead of appending to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
};

// ---- what the page shows and enables ------------------------------------------------------

struct shown_case {
    // The name of a configuration understood by set_up_config; rows with equal names share one
    // shown page.
    const char* setup;
    // The object name of the widget that is checked.
    const char* widget;
    // The expected visibility and enabled state, as page_.shown and page_.enabled report them.
    bool shown;
    bool enabled;
};

// The configurations of the cases, by name; each gives the channel to show.
const char* set_up_config(zelta7& root, const std::string& name)
{
    // Each branch changes root only as far as its case needs and returns the reference of the
    // channel to show; "plain" leaves the configuration as page_config builds it.
    if (name == "plain") {
        return "AI1.1";
    } else if (name == "letter B, 785") {
        // The whole version is replaced first, so the letter must be set after it or the
        // assignment would drop it.
        root.cpu.ver = version(module_modif(785));
        root.cpu.ver.modpo = 'B';
        return "AI1.1";
    } else if (name == "letter N") {
        root.cpu.ver.modpo = 'N';
        return "AI1.1";
    } else if (name == "pulse 353") {
        // Serves module 353 on group AI4; the two pulse pair cases use 355 on AI5 and differ only
        // in which channel is shown.
        test::serve(root, 353, "AI4");
        return "AI4.1";
    } else if (name == "pulse pair odd") {
        test::serve(root, 355, "AI5");
        return "AI5.2";
    } else if (name == "pulse pair even") {
        test::serve(root, 355, "AI5");
        return "AI5.1";
    } else if (name == "modbus port") {
        test::serve_qx310(root, "AI3", 2, 0);
        return "AI3.1";
    } else if (name == "node") {
        // A node holding the pair AI7, AI1 is added to root, and the case shows AI7.1.
        node n;
        n.push_back({cnumber::parse("AI7"), cnumber::parse("AI1")});
        root.nodes.push_back(n);
        return "AI7.1";
    } else if (name == "module 408") {
        test::serve(root, 408, "AI8");
        return "AI8.1";
    } else if (name == "module 401") {
        test::serve(root, 401, "AI2");
        // The kind is set after serving the module, on the channel the module now serves.
        ai(root, "AI2.1").type = analog_input_kind(kind::cur);
        return "AI2.1";
    } else if (name == "current") {
        ai(root, "AI1.2").type = analog_input_kind(kind::cur);
        return "AI1.2";
    }
    // An unknown name fails the test but still returns a channel, so the calling loop goes on with
    // the remaining rows.
    ADD_FAILURE() << name;
    return "AI1.1";
}

// The channel of the case, in use.
const char* set_up(zelta7& root, const std::string& name)
{
    const char* ref = set_up_config(root, name);
    // The page disables widgets such as "type" on a disabled channel (see the check-box test
    // below). Every case therefore starts from an enabled channel, and the table checks only what
    // the kind, module and version decide.
    ai(root, ref).enabled = true;
    return ref;
}

TEST_F(ai_page, shows_and_enables_by_kind_module_and_version)
{
    // Rows with the same setup are kept together because the loop builds and shows a configuration
    // only when the setup name changes; a name that came back after another would simply be built
    // again.
    const shown_case cases[] = {
        {"plain", "type", true, true},
        {"plain", "ltype_label", false, true},
        {"plain", "dig_label", false, true},
        {"plain", "calibr", true, true},
        {"plain", "adc", true, true},
        {"plain", "brk", true, true},
        {"plain", "oversize", true, false},
        {"plain", "filter", true, true},
        {"plain", "filter_val", true, false},
        {"plain", "square", true, false},
        {"plain", "zero_value", true, true},
        {"plain", "zero_value_lb", true, true},
        {"plain", "pulse_editor", false, true},
        {"plain", "net_editor", false, true},
        {"plain", "pchannels_editor", true, true},
        {"plain", "limit_lt", true, true},
        {"plain", "limit_ht", true, true},
        {"plain", "limit_ll_is_hand", true, false},
        {"plain", "label_tll", true, true},
        {"plain", "limit_ll_tbl_num_label", true, false},
        {"plain", "limit_ll_tbl_num", false, false},
        {"plain", "delays", true, false},
        {"plain", "hyster", true, false},
        {"plain", "edited_load", true, false},
        {"letter B, 785", "limit_lt", true, false},
        {"letter B, 785", "limit_ht", true, false},
        {"letter B, 785", "limit_ll", true, true},
        {"letter B, 785", "limit_ll_is_hand", false, false},
        {"letter B, 785", "label_tll", false, true},
        {"letter B, 785", "label_cll", false, true},
        {"letter B, 785", "limit_ll_tbl_num_label", false, false},
        {"letter B, 785", "zero_value", true, false},
        {"letter B, 785", "zero_value_lb", true, false},
        {"letter N", "limit_lt", true, true},
        {"letter N", "limit_h_is_hand", false, false},
        {"pulse 353", "calibr", false, true},
        {"pulse 353", "calib_label", false, true},
        {"pulse 353", "adc", false, true},
        {"pulse 353", "adc_label", false, true},
        {"pulse 353", "oversize", false, false},
        {"pulse 353", "brk", false, false},
        {"pulse 353", "type", true, false},
        {"pulse 353", "pulse_editor", true, true},
        {"pulse 353", "square", true, true},
        {"pulse pair odd", "enabled", true, false},
        {"pulse pair even", "enabled", true, true},
        {"modbus port", "type", false, true},
        {"modbus port", "type_label", false, true},
        {"modbus port", "ltype_label", true, true},
        {"modbus port", "dig_label", true, true},
        {"modbus port", "calibr", false, true},
        {"modbus port", "filter", false, true},
        {"modbus port", "filter_val", false, false},
        {"modbus port", "square", true, true},
        {"modbus port", "net_editor", true, true},
        {"node", "type", false, true},
        {"node", "dig_label", true, true},
        {"node", "adc", false, true},
        {"node", "filter", true, true},
        {"node", "square", true, true},
        {"module 408", "adc", true, false},
        {"module 408", "type", true, true},
        {"module 401", "type", true, false},
        {"current", "oversize", true, true},
        {"current", "square", true, true},
        {"current", "brk", true, false},
    };
    // last starts empty, so the first row always builds its configuration.
    std::string last;
    for (const shown_case& c : cases) {
        if (c.setup != last) {
            // A fresh configuration each time, so modules served for one setup cannot leak into
            // the next.
            root_ = test::page_config();
            show(set_up(*root_, c.setup));
            last = c.setup;
        }
        // Both messages name the setup and the widget, so a failing row identifies itself among
        // the many.
        EXPECT_EQ(page_.shown(c.widget), c.shown) << c.setup << ": " << c.widget;
        EXPECT_EQ(page_.enabled(c.widget), c.enabled) << c.setup << ": " << c.widget;
    }
}

// Item i of the combo can be chosen.
bool item_on(QComboBox* combo, int i)
{
    // Disabled combo items are kept as flags of QStandardItemModel items; a model of another class
    // or an index out of range counts as not on.
    auto* m = qobject_cast<QStandardItemModel*>(combo->model());
    return m && m->item(i) && m->item(i)->isEnabled();
}

TEST_F(ai_page, kinds_and_calibrations_follow_the_module)
{
    // Module 305 serves group AI2 and 306 serves AI3; AI1 stays without a module for the last
    // part.
    test::serve(*root_, 305, "AI2");
    test::serve(*root_, 306, "AI3");
    ai(*root_, "AI2.1").type = analog_input_kind(kind::tp);
    show("AI2.1");
    // The combo pointers fetched here stay in use across the later show calls, because the page
    // keeps its widgets and only refills them.
    auto* type = w<QComboBox>("type");
    // The stored kind is not offered here: the first offered one is shown.
    EXPECT_EQ(type->currentData().toUInt(), kind::tr3);
    for (int i = 0; i < type->count(); ++i) {
        const auto k = type->itemData(i).toUInt();
        // With module 305 exactly tr3 and tr4 are enabled; every other kind stays in the list but
        // disabled.
        EXPECT_EQ(item_on(type, i), k == kind::tr3 || k == kind::tr4) << k;
    }
    auto* calibr = w<QComboBox>("calibr");
    // The list holds every calibration definition, and the module only disables items, here Pt1000
    // alone.
    EXPECT_EQ(calibr->count(), static_cast<int>(tr_calibr::definitions().size()));
    for (int i = 0; i < calibr->count(); ++i)
        EXPECT_EQ(item_on(calibr, i), calibr->itemData(i).toUInt() != tr_calibr_definition::Pt1000) << i;

    // Showing AI3.1 makes the same combos follow module 306: the kind becomes termopr and just
    // four calibrations stay on.
    show("AI3.1");
    EXPECT_EQ(type->currentData().toUInt(), kind::termopr);
    for (int i = 0; i < calibr->count(); ++i) {
        const auto v = calibr->itemData(i).toUInt();
        const bool allowed = v == tr_calibr_definition::Ptd100 || v == tr_calibr_definition::Pt100
                             || v == tr_calibr_definition::Pt500 || v == tr_calibr_definition::Pt1000;
        EXPECT_EQ(item_on(calibr, i), allowed) << v;
    }

    // Without a module every kind and calibration is offered.
    analog_input& free = show("AI1.1");
    // The kind is changed after the first show and the page is shown again, so the combos are
    // refilled from this channel rather than kept from AI3.1.
    free.type = analog_input_kind(kind::tr4);
    page_.show(free);
    for (int i = 0; i < type->count(); ++i)
        EXPECT_TRUE(item_on(type, i)) << i;
    for (int i = 0; i < calibr->count(); ++i)
        EXPECT_TRUE(item_on(calibr, i)) << i;
}

TEST_F(ai_page, a_pulse_module_shows_frequency_whatever_is_stored)
{
    test::serve(*root_, 354, "AI4");
    // AI4.3 stores kind volt and pulse kind volt, yet the module makes the page show freq.
    analog_input& ch = ai(*root_, "AI4.3");
    ch.type = analog_input_kind(kind::volt);
    ch.pulse.type = pulse_type(pulse_type_definition::volt);
    // file_text serialises the channel, so comparing it before and after covers every field the
    // file holds.
    const std::string before = test::file_text(ch);
    page_.show(ch);
    EXPECT_EQ(w<QComboBox>("type")->currentData().toUInt(), kind::freq);
    page_.page().store(ch);
    EXPECT_EQ(test::file_text(ch), before) << "the kind and the pulse kind stay as stored";
}

TEST_F(ai_page, no_filter_shows_the_box_unchecked_at_one_second)
{
    analog_input& ch = show("AI1.1");
    EXPECT_FALSE(w<QCheckBox>("filter")->isChecked());
    EXPECT_EQ(w<QSpinBox>("filter_val")->value(), 1);
    // A non-zero filter checks the box and shows its own value; the page is shown again because
    // the widgets are loaded only by show.
    ch.filter = 7;
    page_.show(ch);
    EXPECT_TRUE(w<QCheckBox>("filter")->isChecked());
    EXPECT_EQ(w<QSpinBox>("filter_val")->value(), 7);
}

// ---- storing ------------------------------------------------------------------------------

TEST_F(ai_page, stores_what_the_user_edits)
{
    analog_input& ch = ai(*root_, "AI1.1");
    ch.enabled = true;
    // The identifier is set before show so that it is loaded; the store must keep it, as checked
    // at the end.
    root_->prog.set_prog_id(cnumber::parse("AI1.1"), "Feed");
    page_.show(ch);
    // expected starts as a copy of the shown channel, and each edit below is paired with the
    // change it should make. The final comparison therefore also catches fields changed by
    // accident.
    analog_input expected = ch;

    // The scale edits go through type_text, so the text arrives as key events; spin boxes and
    // check boxes take setValue and setChecked.
    type_text("scale_low", QStringLiteral("-10.5"));
    expected.scale.low = -10.5f;
    type_text("scale_hi", QStringLiteral("250"));
    expected.scale.high = 250.0f;
    w<QSpinBox>("m")->setValue(7);
    expected.m = 7;
    w<QSpinBox>("n")->setValue(-3);
    expected.n = -3;
    w<QCheckBox>("arch")->setChecked(true);
    expected.arch = true;
    w<QCheckBox>("brk")->setChecked(true);
    expected.break_ = true;
    w<QComboBox>("adc")->setCurrentIndex(2);
    expected.adc = 2;
    w<QDoubleSpinBox>("delay_on")->setValue(12.5);
    expected.del_on = 12.5f;
    w<QCheckBox>("edited_load")->setChecked(false);
    expected.edited_hot = false;
    w<MultiLineEdit>("prog_id_descr")->set_text(QStringLiteral("Feed water"));
    // The store pads the description with spaces to 200 characters: the 10 of "Feed water" plus
    // 190 spaces.
    expected.set_descr("Feed water" + std::string(190, ' '));
    // A new kind takes the calibration its combo shows.
    page_.choose("type", kind::cur);
    // The calibration is chosen after the kind, because choosing a kind refills the calibration
    // combo and would replace an earlier choice.
    page_.choose("calibr", curr_calibr_definition::m0_5);
    expected.type = analog_input_kind(kind::cur);
    expected.curr_calibr_ = curr_calibr(curr_calibr_definition::m0_5);
    // oversize is enabled only in the "current" rows of the table above, so its value is set after
    // the kind becomes cur.
    w<QDoubleSpinBox>("oversize_high")->setValue(1.2);
    expected.oversize.high = 1.2f;

    page_.page().store(ch);
    EXPECT_EQ(test::file_text(ch), test::file_text(expected));
    EXPECT_FLOAT_EQ(ch.oversize.high, 1.2f);
    // The identifier field was not edited, so the store leaves the record set before show.
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("AI1.1"), false).id, "Feed");
    // After a successful store the page reports that it may be left.
    EXPECT_TRUE(page_.page().can_leave());
}

TEST_F(ai_page, a_channel_that_is_no_universal_input_keeps_its_kind)
{
    analog_input& fixed = ai(*root_, "AI1.1");
    // With uni false, the volt chosen below is ignored by the store and the stored tr3 stays.
    fixed.uni = false;
    fixed.type = analog_input_kind(kind::tr3);
    page_.show(fixed);
    page_.choose("type", kind::volt);
    page_.page().store(fixed);
    EXPECT_FALSE(fixed.uni);
    EXPECT_EQ(fixed.type.value(), kind::tr3);

    // AI1.2 is taken as the configuration gives it, and the kind chosen on it is stored.
    analog_input& universal = show("AI1.2");
    page_.choose("type", kind::volt);
    page_.page().store(universal);
    EXPECT_TRUE(universal.uni);
    EXPECT_EQ(universal.type.value(), kind::volt);
}

TEST_F(ai_page, a_visit_changes_nothing)
{
    // Values the widgets cannot show exactly, on a module that shows another kind.
    test::serve(*root_, 305, "AI6");
    // Module 305 does not offer tp (see the kinds test), so AI6.2 shows another kind than the
    // stored one. AI9.1 sits on a link module port and AI1.3 on no module.
    test::serve_qx310(*root_, "AI9", 1, 0);
    table t;
    t.set_count(4);
    t.set_value(3, 42.0f);
    root_->tables.push_back(t);
    // All three channels get the same values, so the module, the port and the case without a
    // module are compared on equal input.
    for (const char* ref : {"AI6.2", "AI9.1", "AI1.3"}) {
        analog_input& ch = ai(*root_, ref);
        ch.enabled = true;
        ch.uni = false;
        ch.type = analog_input_kind(kind::tp);
        // These carry more digits or a larger size than their fields show. Since nothing is
        // edited, the store must leave the stored numbers instead of parsing the shown text back.
        ch.scale = {1.123456789f, 99999.5f};
        ch.zero_value = 0.0000012f;
        ch.del_on = 0.25f;
        ch.del_off = 250.0f;
        ch.m = 150;
        ch.n = -120;
        ch.adc = 7;
        ch.filter = 40;
        ch.oversize = {0.25f, 2.0f};
        ch.hyster_value = 0.123456f;
        // 230 characters, longer than the 200 the stores test pads an edited description to.
        ch.descr = std::string(230, 'd');
        ch.limits[limit_definition::H] = {true, 90.123456f, true, true, 1, 4};
        ch.limits[limit_definition::L] = {true, 10.0f, false, false, 300, 0};
        ch.psettings.items[0].enabled = true;
        ch.psettings.items[0].caption = "A caption longer than twenty characters";
        ch.psettings.items[1].caption = "not the first panel's";
        ch.net_par.dev_addr = 200;
        ch.net_par.par_addr = 5000;
        ch.pulse.freq = 20000;
        ch.tp_calibr_ = tp_calibr(tp_calibr::definitions().back().value);
        ch.curr_calibr_ = curr_calibr(curr_calibr_definition::m1_5);
        const std::string before = test::file_text(ch);
        page_.show(ch);
        page_.page().store(ch);
        EXPECT_EQ(test::file_text(ch), before) << ref;
        // Besides what the file keeps: the calibrations of the kinds not in use.
        EXPECT_EQ(ch.curr_calibr_.value(), curr_calibr_definition::m1_5) << ref;
        EXPECT_EQ(ch.filter, 40u) << ref;
    }
}

TEST_F(ai_page, storing_the_even_channel_of_a_pulse_pair_copies_it_into_the_odd_one)
{
    test::serve(*root_, 355, "AI5");
    // AI5.1 is the even channel of module 355 on AI5, and AI5.2 is its odd partner.
    analog_input& even = show("AI5.1");
    analog_input& odd = ai(*root_, "AI5.2");
    odd.descr = "odd";
    // A visit copies nothing.
    page_.page().store(even);
    EXPECT_EQ(odd.descr, "odd");
    // After an edit the store copies the whole channel, so the odd one ends with the same file
    // text as the even one.
    w<QSpinBox>("m")->setValue(9);
    page_.page().store(even);
    EXPECT_EQ(even.m, 9);
    EXPECT_EQ(test::file_text(odd), test::file_text(even));

    // The odd channel of the next pair copies nothing back.
    analog_input& next_odd = show("AI5.4");
    w<QSpinBox>("n")->setValue(5);
    page_.page().store(next_odd);
    // AI5.5 keeps n at 0, its configured value, since the edit went to AI5.4 only.
    EXPECT_EQ(ai(*root_, "AI5.5").n, 0);
}

// ---- settings written at once ---------------------------------------------------------------

TEST_F(ai_page, check_boxes_locks_and_table_references_store_at_once)
{
    analog_input& ch = ai(*root_, "AI1.1");
    ch.enabled = true;
    // The kind cur matters below: on a current input a square scale disables m.
    ch.type = analog_input_kind(kind::cur);
    page_.show(ch);
    // click() runs the check box's own handler, which writes the flag into ch at once, without
    // store, and then reloads the page.
    w<QCheckBox>("limit_hh")->click();
    EXPECT_TRUE(ch.limits[limit_definition::HH].enabled);
    EXPECT_TRUE(w("limit_hh_val")->isEnabled()) << "the page is loaded again";
    w<QPushButton>("limit_hh_editable")->click();
    EXPECT_TRUE(ch.limits[limit_definition::HH].editable);
    EXPECT_FALSE(w<QPushButton>("limit_hh_editable")->toolTip().isEmpty());
    w<QCheckBox>("limit_hh_is_hand")->click();
    EXPECT_TRUE(ch.limits[limit_definition::HH].is_hand);
    EXPECT_TRUE(page_.shown("limit_hh_tbl_num"));
    EXPECT_FALSE(w("limit_hh_val")->isEnabled()) << "the value comes from the cell";
    w<QLineEdit>("limit_hh_tbl_num")->selectAll();
    // Each typed key is written at once; after selectAll the single key 7 leaves tbl_num at 7.
    QTest::keyClicks(w<QLineEdit>("limit_hh_tbl_num"), QStringLiteral("7"));
    EXPECT_EQ(ch.limits[limit_definition::HH].tbl_num, 7u);
    w<QCheckBox>("hyster")->click();
    EXPECT_TRUE(ch.hyster);
    w<QCheckBox>("square")->click();
    EXPECT_TRUE(ch.square);
    EXPECT_FALSE(w("m")->isEnabled()) << "a square scale of a current input takes no m";
    w<QCheckBox>("filter")->click();
    // The filter takes 1, the value the spin box shows for an unfiltered channel (see the filter
    // test).
    EXPECT_EQ(ch.filter, 1u);

    // Unchecking "Enabled" writes the flag and announces the channel and its group.
    page_.host().clear_calls();
    // The host log was cleared just before, so calls()[0] and calls()[1] belong to this click:
    // first the channel, then its parent.
    page_.click_group("enabled");
    EXPECT_FALSE(ch.enabled);
    ASSERT_GE(page_.host().calls().size(), 2u);
    EXPECT_EQ(page_.host().calls()[0].u, &ch);
    EXPECT_EQ(page_.host().calls()[1].u, ch.parent());
    // With the channel disabled, the page disables its other widgets, "type" among them.
    EXPECT_FALSE(w("type")->isEnabled());
}

TEST_F(ai_page, a_limit_set_by_hand_shows_its_table_cell)
{
    table t;
    t.set_count(2);
    t.set_value(1, 55.5f);
    root_->tables.push_back(t);
    analog_input& ch = ai(*root_, "AI1.1");
    // H and HH are both set by hand and differ only in the value and in the last two numbers. H
    // shows the table's 55.5, while HH falls past the last table and shows 0.
    ch.limits[limit_definition::H] = {true, 80.0f, true, true, 1, 2};
    ch.limits[limit_definition::HH] = {true, 95.0f, true, true, 2, 1};
    page_.show(ch);
    EXPECT_EQ(w<QLineEdit>("limit_h_val")->text(), QStringLiteral("55.5"));
    EXPECT_EQ(w<QLineEdit>("limit_hh_val")->text(), QStringLiteral("0")) << "past the last table";
    page_.page().store(ch);
    EXPECT_FLOAT_EQ(ch.limits[limit_definition::H].value, 80.0f) << "the stored value stays";

    // Before 'P' the stored value is shown.
    root_->cpu.ver.modpo = 'N';
    // The page is shown again so that the lower letter takes effect.
    page_.show(ch);
    EXPECT_EQ(w<QLineEdit>("limit_h_val")->text(), QStringLiteral("80"));
}

// ---- identifier ---------------------------------------------------------------------------

TEST_F(ai_page, a_refused_identifier_stores_nothing)
{
    test::scripted_prompt prompt;
    root_->prog.set_prog_id(cnumber::parse("AI1.2"), "Pump");
    analog_input& ch = show("AI1.1");
    for (const char* ref : {"AI1.1", "AI1.2"})
        ai(*root_, ref).enabled = true;
    page_.show(ch);
    const std::string before = test::file_text(ch);
    // The identifier records are copied so the test can check that a refused store adds, renames
    // or drops none.
    const std::vector<prog_id> ids = root_->prog.ids;
    // A pending edit of m: each refused store must leave it unwritten, and the final accepted
    // store writes it.
    w<QSpinBox>("m")->setValue(5);
    // "pump" is refused although AI1.2 holds "Pump", so the duplicate check ignores case. The
    // other ids start with a digit, begin with "AI_" or hold a space.
    const struct {
        const char* id;
        const char* message;
    } cases[] = {
        {"pump", "Id dublicated"},
        {"1pump", "Latin letter must be first letter"},
        {"AI_pump", "Match service ids"},
        {"pu mp", "Invalid id name. Name must be latin."},
    };
    for (const auto& c : cases) {
        // setText stores nothing by itself; the refusal comes from the store call that follows.
        w<QLineEdit>("prog_id")->setText(QLatin1String(c.id));
        try {
            page_.page().store(ch);
            // Reached only when the store did not throw.
            ADD_FAILURE() << c.id;
        } catch (const exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(test::file_text(ch), before) << c.id;
        EXPECT_EQ(root_->prog.ids, ids) << c.id;
        // A check box stores too, and reports the same.
        EXPECT_THROW(page_.page().checkbox_toggled(true), exception) << c.id;
        EXPECT_EQ(test::file_text(ch), before) << c.id;
    }
    // After the refusals a valid identifier lets the store through, and the m edited before the
    // first refusal is written then.
    w<QLineEdit>("prog_id")->setText(QStringLiteral("Feed"));
    page_.page().store(ch);
    EXPECT_EQ(ch.m, 5);
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("AI1.1"), false).id, "Feed");
}

TEST_F(ai_page, a_click_on_the_identifier_renames_it)
{
    test::scripted_prompt prompt;
    analog_input& ch = show("AI1.1");
    ch.enabled = true;
    root_->prog.set_prog_id(cnumber::parse("AI1.1"), "Feed");
    page_.show(ch);
    // The identifier field takes no typing and holds at most 20 characters; changes go through the
    // dialog a click opens.
    EXPECT_TRUE(w<QLineEdit>("prog_id")->isReadOnly());
    EXPECT_EQ(w<QLineEdit>("prog_id")->maxLength(), 20);
    // In place of a user, the runner types Supply into the dialog's "id" edit, calls on_ok and
    // returns the dialog's result as the answer.
    install_dialog_runner([](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("id"))->setText(QStringLiteral("Supply"));
        dynamic_cast<change_id_dlg&>(d).on_ok();
        return d.result();
    });
    // The log is cleared so that the last recorded call is the rename's.
    page_.host().clear_calls();
    // A left click on the read-only field opens the dialog. OK renames the record, updates the
    // field and announces the channel.
    QTest::mouseClick(w("prog_id"), Qt::LeftButton);
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("AI1.1"), false).id, "Supply");
    EXPECT_EQ(w<QLineEdit>("prog_id")->text(), QStringLiteral("Supply"));
    ASSERT_FALSE(page_.host().calls().empty());
    EXPECT_EQ(page_.host().calls().back().u, &ch);

    // The "..." button opens the same dialog.
    install_dialog_runner([](QDialog&) { return int(QDialog::Rejected); });
    // A rejected dialog leaves the identifier as it was.
    w<QPushButton>("edit_id")->click();
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("AI1.1"), false).id, "Supply");
}

// ---- the page contract ----------------------------------------------------------------------

TEST_F(ai_page, copy_paste_and_fields)
{
    root_->prog.set_prog_id(cnumber::parse("AI1.1"), "Target");
    analog_input& ch = show("AI1.1");
    EXPECT_TRUE(page_.page().can_copy());
    // field_widget numbers the editable fields from 0; past the last one, here at 3, it returns
    // nullptr.
    EXPECT_EQ(page_.page().field_widget(0), w("scale_low"));
    EXPECT_EQ(page_.page().field_widget(1), w("scale_hi"));
    EXPECT_EQ(page_.page().field_widget(2), w("zero_value"));
    EXPECT_EQ(page_.page().field_widget(3), nullptr);
    // Only analog inputs can be pasted: an analog output is refused, another input accepted.
    EXPECT_FALSE(page_.page().can_paste(test::ao(*root_, "AO1.1")));
    EXPECT_TRUE(page_.page().can_paste(ai(*root_, "AI2.2")));

    // m is set in the widget with no store in between, and the copy still holds 11.
    w<QSpinBox>("m")->setValue(11);
    const std::unique_ptr<unit> copied(page_.page().copy());
    ASSERT_NE(dynamic_cast<analog_input*>(copied.get()), nullptr);
    EXPECT_EQ(dynamic_cast<analog_input&>(*copied).m, 11);
    // The copy belongs to no group.
    EXPECT_EQ(copied->parent(), nullptr);

    // source is a detached copy of AI2.2, changed without touching the configuration.
    analog_input source = ai(*root_, "AI2.2");
    source.m = 33;
    source.enabled = true;
    page_.show(ch);
    page_.host().clear_calls();
    // Paste writes into the shown channel and reloads the page, but AI1.1 keeps its identifier
    // Target. The host hears of exactly two units: the channel, then its parent.
    page_.page().paste(source);
    EXPECT_EQ(ch.m, 33);
    EXPECT_TRUE(ch.enabled);
    EXPECT_EQ(w<QSpinBox>("m")->value(), 33);
    EXPECT_EQ(root_->prog.get_prog_id(cnumber::parse("AI1.1"), false).id, "Target");
    ASSERT_EQ(page_.host().calls().size(), 2u);
    EXPECT_EQ(page_.host().calls()[0].u, &ch);
    EXPECT_EQ(page_.host().calls()[1].u, ch.parent());
}

} // namespace
