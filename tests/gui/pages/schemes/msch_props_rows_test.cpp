// The scheme sheet's rows for a bound element, as the browser shows them: by kind, channel,
// icon, panel version and device type and faceplate; and the enabled states, captions, ranges
// and text limits that follow from the element, its panel and the sheet's own values.
#include "scheme_page_support.h"
#include "sheet_rows.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/object_props.h"
#include "gui/pages/schemes/msch_props_editor.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"

#include <QRegExp>
#include <QSet>
#include <QSignalSpy>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>

namespace {

using namespace scheme_test;
using K = msch_element_definition;
using prop = msch_props_editor::prop;

// Pieces of expected rows.
std::string numbered(const char* caption, int count)
{
    // Joins the caption and a number from 1 to count. numbered("Number ", 2) gives "Number 1,
    // Number 2"; a count of 0 gives nothing.
    std::string s;
    for (int i = 1; i <= count; ++i)
        s += (i > 1 ? ", " : "") + std::string(caption) + std::to_string(i);
    return s;
}
std::string pairs(int count)
{
    // pairs(2) gives "Name1, Value1, Name2, Value2": two name entries, each as a Name and a Value
    // caption.
    std::string s;
    for (int i = 1; i <= count; ++i)
        s += std::string(i > 1 ? ", " : "") + "Name" + std::to_string(i) + ", Value" + std::to_string(i);
    return s;
}
// In the expected texts, square brackets hold a group's sub-rows in order.
const std::string geometry = "Geometry [X, Y, Width, Height]";
const std::string limits = "Limits [LL, L, LT, HT, H, HH, Break]";
std::string priority(const char* name)
{
    // Each banner priority is a group whose last two members are the limits group and the image
    // row.
    return std::string(name) + " [Font size, Color, Transparent, Back color, Message (line1), Message (line2), Show, "
        + limits + ", Image]";
}
const std::string button_states = "State Not Active [Color, Back color, Text, Image], State Active [Color, Back color, "
                                  "Text, Image]";
// The blocked states lack the Text row that the button's normal states have.
const std::string blocked_states = "State Not Active [Color, Back color, Image], State Active [Color, Back color, Image]";
std::string image_states()
{
    std::string s;
    // A picture's listing holds eight states, each with the same five sub-rows.
    for (int i = 1; i <= 8; ++i)
        s += (i > 1 ? ", " : "") + std::string("State ") + std::to_string(i)
            + " [Value, Image 1, Image 2, Use ones, Speeds]";
    return s;
}

// This fixture replaces the whole configuration for each case and binds by setting the current
// element only, without a selection.
class scheme_sheet_rows : public page_fixture {
protected:
    msch_props_editor* sheet() const { return page_->props(); }
    const object_props& browser() const { return *sheet()->browser(); }

    // A fresh configuration with panel 0 of the type and version holding one scheme (or, on
    // request, the scheme and a faceplate, the faceplate being shown); the earlier ones stay
    // alive, since the page may still point into them until it shows the new one.
    msch_screen& fresh_scheme(std::uint32_t type, std::uint8_t version, bool face = false)
    {
        // kept_ grows by one root per call and is freed only with the fixture, so a long table
        // keeps every configuration it built.
        kept_.push_back(std::move(root_));
        root_ = std::make_unique<zelta7>();
        // make_panel is expected to give panel 0 one scheme, which at(0) returns. A faceplate is
        // returned through the same msch_screen reference.
        panel& p = make_panel(type, version);
        if (!face)
            return p.screens.mschs().at(0);
        p.screens.faces().resize(1);
        return p.screens.faces().at(0);
    }
    // Shows the scheme and makes the element current, which binds the sheet to it.
    void bind(msch_screen& s, msch_element& e)
    {
        show(s);
        // Changing the current element is what rebinds the sheet. The repeat-binding test
        // therefore clears the current element before setting the same one again.
        canvas()->set_current(&e);
    }

    // Holds every configuration that fresh_scheme replaced, for the fixture's lifetime.
    std::vector<std::unique_ptr<zelta7>> kept_;
};

struct rows_case {
    std::uint32_t kind;
    const char* channel; // null: the kind's own default
    std::uint32_t icon;
    std::uint8_t version;
    std::uint32_t type;
    bool face;
    std::string rows;
};

TEST_F(scheme_sheet_rows, each_element_shows_the_rows_of_its_kind_channel_icon_panel_and_scheme_in_order)
{
    // All expected row lists are for the 1601 or the 1553, at the versions each case names.
    const std::uint32_t big = device_code::panel_1601;
    const std::uint32_t small = device_code::panel_1553;
    const std::string value_head = "Type, Element, " + geometry + ", Font size, Digits, Precision, Color, Transparent, "
                                   "Background color";
    // The value's edit group. Versions 75 and 78 show it whole, 70 shows a bare Edit row, and 67
    // shows neither.
    const std::string value_edit = "Edit [Edit channel, Ban hand input, Ban arrow input, Prec input]";
    // Button captions shared by the button cases. A faceplate button drops the move and mnemo
    // groups, and lower versions trim the Edit group.
    const std::string button_head = "Type, Channel, Button mode [Font size, Transparent, " + button_states + "], "
        + geometry;
    const std::string move = "Move button [Button move mode, Button move num]";
    // Read across the value cases: Hide elems appears from version 79 on either panel, forty name
    // pairs show only on the 1601 at 80, and other versions show eight.
    const rows_case cases[] = {
        { K::value, nullptr, 0, 80, big, false,
            value_head + ", Hide elems, " + value_edit + ", List types [Elems count, Numbers [" + numbered("Number ", 40)
                + "], Names [" + pairs(40) + "]]" },
        { K::value, nullptr, 0, 75, small, false,
            value_head + ", " + value_edit + ", List types [Elems count, Numbers [" + numbered("Number ", 40)
                + "], Names [" + pairs(8) + "]]" },
        { K::value, nullptr, 0, 79, small, false,
            value_head + ", Hide elems, " + value_edit + ", List types [Elems count, Numbers ["
                + numbered("Number ", 40) + "], Names [" + pairs(8) + "]]" },
        { K::value, nullptr, 0, 78, big, false,
            value_head + ", " + value_edit + ", List types [Elems count, Numbers [" + numbered("Number ", 40)
                + "], Names [" + pairs(8) + "]]" },
        { K::value, nullptr, 0, 70, small, false, value_head + ", Edit" },
        { K::value, nullptr, 0, 67, small, false, value_head },
        { K::icon, "DO1.1", msch_icon_definition::valve, 80, big, false,
            "Type, Element, icon [Show, Inversion], Direction, " + geometry + ", Font size, Color, Color Valve, Symbol" },
        { K::icon, "REG1", msch_icon_definition::valve, 80, big, false,
            "Type, Element, icon [Show, Inversion], Direction, " + geometry + ", Font size, Color, Color Valve, Symbol" },
        { K::icon, "AI1.1", msch_icon_definition::valve, 80, big, false,
            "Type, Element, icon, " + geometry + ", Font size, Color, Background color, Symbol" },
        { K::icon, "AI1.1", msch_icon_definition::pump, 72, small, false,
            "Type, Element, icon, " + geometry + ", Font size, Color, Transparent, Background color, Symbol" },
        { K::icon, "DO1.1", msch_icon_definition::sensor, 80, big, false,
            "Type, Element, icon, Direction, " + geometry + ", Font size, Color, Transparent, Background color, Symbol" },
        { K::icon, "DO1.1", msch_icon_definition::fan, 80, big, false,
            "Type, Element, icon [Animate, Direction], " + geometry
                + ", Size, State Static [Color, Back color], State Animated [Color, Back color], Transparent" },
        { K::icon, "AI1.1", msch_icon_definition::fan, 80, big, false,
            "Type, Element, icon [Direction], " + geometry
                + ", Size, State Static [Color, Back color], State Animated [Color, Back color], Transparent" },
        { K::banner, nullptr, 0, 80, big, false,
            "Type, Channel, " + geometry + ", " + priority("I Priority") + ", " + priority("II Priority") + ", "
                + priority("III Priority") + ", " + priority("IV Priority") },
        { K::banner, nullptr, 0, 70, small, false,
            "Type, Channel, " + geometry + ", Font size, Color, Transparent, Background color, Text, Show, " + limits },
        { K::bar, nullptr, 0, 80, big, false,
            "Type, Element, " + geometry + ", Color, Transparent, Background color, Direction, Illuminate limits" },
        { K::gauge, nullptr, 0, 80, big, false,
            "Type, Channel, " + geometry
                + ", Color, Transparent, Background color, Show legend [Legend color], Gauge Disc color, Show value" },
        { K::gauge, nullptr, 0, 79, big, false, "Type, Channel, " + geometry + ", Color, Transparent, Background color" },
        { K::gauge, nullptr, 0, 80, small, false, "Type, Channel, " + geometry + ", Color, Transparent, Background color" },
        { K::stream, nullptr, 0, 73, small, false,
            "Type, Channel, " + geometry + ", Color, Transparent, Background color, Direction, Animate, Dont show static" },
        { K::stream, nullptr, 0, 72, small, false,
            "Type, Channel, " + geometry + ", Color, Transparent, Background color, Direction, Animate" },
        { K::trend, nullptr, 0, 80, big, false,
            "Type, " + geometry + ", Color, Transparent, Background color, Period, Has Legend, Thick trend, Trends ["
                + "Trend 1, Color trend 1, Trend 2, Color trend 2, Trend 3, Color trend 3, Trend 4, Color trend 4]" },
        { K::control, nullptr, 0, 68, small, false,
            "Type, Contur, " + geometry + ", Font size, Transparent, Background color, Edit" },
        { K::control, nullptr, 0, 67, small, false,
            "Type, Contur, " + geometry + ", Font size, Transparent, Background color" },
        { K::button, nullptr, 0, 80, big, false,
            button_head + ", " + move
                + ", Mnemo button [Button mnemo num, Mnemo x pos, Mnemo y pos, Ref num [Ref channel]], Edit ["
                + "Confirmation button, Edit channel, Blocked type [" + blocked_states + "]]" },
        { K::button, nullptr, 0, 80, big, true,
            button_head + ", Edit [Confirmation button, Edit channel, Blocked type [" + blocked_states + "]]" },
        { K::button, nullptr, 0, 73, big, false, button_head + ", " + move + ", Edit [Confirmation button, Edit channel]" },
        { K::button, nullptr, 0, 79, small, false, button_head + ", " + move + ", Edit [Edit channel]" },
        { K::cbar, nullptr, 0, 80, big, false,
            "Type, Channel, " + geometry + ", Color, Transparent, Background color, Legend color, Direction, "
                + "Illuminate limits, Vertical width, Has Legend, Legend pos, Edit [Edit channel, Ban hand input, "
                + "Ban arrow input, Ban slider input, Prec input], List types [Elems count, Grad colors, Numbers ["
                + numbered("Number ", 40) + "]]" },
        { K::param, nullptr, 0, 80, big, false,
            "Type, Channel, " + geometry + ", Font size, Color, Transparent, Background color, Param type" },
        { K::cvalue, nullptr, 0, 68, big, false,
            "Type, Channel, " + geometry + ", Color, Legend color, Transparent, Background color, Interface size, "
                + value_edit + ", List types [Elems count, Numbers [" + numbered("Number ", 40) + "]]" },
        { K::cvalue, nullptr, 0, 67, big, false,
            "Type, Channel, " + geometry + ", Color, Legend color, Transparent, Background color, Interface size, "
                + "List types [Elems count, Numbers [" + numbered("Number ", 40) + "]]" },
        { K::radio, nullptr, 0, 80, big, false,
            "Type, Channel, " + geometry + ", Font size, Color, Transparent, Background color, Edit [Edit channel, "
                + "Blocked type [Color, Back color]], Named list [Elems count, Names [" + pairs(8) + "]]" },
        { K::time, nullptr, 0, 79, big, false,
            "Type, Channel, " + geometry + ", Font size, Color, Transparent, Background color, Time format, Time type, "
                + "Hide elems" },
        { K::time, nullptr, 0, 78, big, false,
            "Type, Channel, " + geometry + ", Font size, Color, Transparent, Background color, Time format, Time type" },
        { K::image, nullptr, 0, 80, big, false, "Type, Channel, " + geometry + ", " + image_states() },
        { K::cyclo, nullptr, 0, 80, big, false,
            "Type, Stage, " + geometry + ", Color, Transparent, Background color, Edit" },
        { K::none, nullptr, 0, 80, big, false, "Type, Channel" },
    };
    // One page for all: each binding rebuilds what the one before left in the groups.
    for (const rows_case& c : cases) {
        // The trace names every column of the case, since the failure text alone shows only the
        // two row listings.
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " channel " + (c.channel ? c.channel : "default") + " icon "
            + std::to_string(c.icon) + " version " + std::to_string(c.version) + " type " + std::to_string(c.type)
            + (c.face ? " faceplate" : ""));
        // Each case builds a fresh configuration but keeps the page, so the rows must come out
        // right after whatever the case before bound.
        msch_screen& s = fresh_scheme(c.type, c.version, c.face);
        msch_element& e = add(s, c.kind, 20, 60, 40, 20);
        if (c.channel)
            e.channel = cnumber::parse(c.channel);
        // The icon is written for every kind; outside the icon cases the table gives 0.
        e.icon = c.icon;
        bind(s, e);
        // The whole listing is compared as one string, so both a missing row and a row out of
        // order fail.
        EXPECT_EQ(rows_text(browser()), c.rows);
    }
}

TEST_F(scheme_sheet_rows, binding_again_or_after_another_kind_shows_the_same_rows_once_each)
{
    msch_screen& s = fresh_scheme(device_code::panel_1601, 80);
    msch_element& value = add(s, K::value, 10, 60, 70, 17);
    msch_element& radio = add(s, K::radio, 100, 60, 6, 16);
    msch_element& cbar = add(s, K::cbar, 200, 60, 40, 120);
    // The first binding's listing and shown list are the references the rebinds must reproduce
    // exactly.
    bind(s, value);
    const std::string first = rows_text(browser());
    const QList<QtProperty*> shown = sheet()->shown();
    // Clearing the current element first makes the next set_current a real change, which rebinds
    // the sheet to the same element.
    canvas()->set_current(nullptr);
    canvas()->set_current(&value);
    EXPECT_EQ(rows_text(browser()), first);
    // Names went from forty pairs to eight and back, "Edit" lost the slider ban again, and
    // "Elems count" stands under "List types" though the radio put it under "Named list" too.
    canvas()->set_current(&radio);
    canvas()->set_current(&cbar);
    canvas()->set_current(&value);
    EXPECT_EQ(rows_text(browser()), first);
    EXPECT_EQ(sheet()->shown(), shown);
    // A set of the shown properties has as many members as the list only when no property is
    // listed twice.
    EXPECT_EQ(shown.size(), QSet<QtProperty*>(shown.begin(), shown.end()).size());
    // Forty name entries give 80 sub-properties, two per entry; rebinding adds none.
    EXPECT_EQ(sheet()->names_prop->subProperties().size(), 80);
}

// What a rule table reads of a property: its caption, whether it is enabled, and the range or
// pattern an int or text property holds.
std::string state_text(const prop p)
{
    // The caption, then " off" when disabled, then min..max for an int or /pattern/ for a string.
    // A disabled count from 2 to 40 reads "Elems count off 2..40"; an empty caption leaves a
    // leading space, as the banner cases show.
    std::string s = p->propertyName().toStdString();
    if (!p->isEnabled())
        s += " off";
    // For an int, the range attributes are read whether or not the property is enabled; a closed
    // property still shows the range the rules gave it.
    if (p->propertyType() == QVariant::Int)
        s += " " + std::to_string(p->attributeValue(QStringLiteral("minimum")).toInt()) + ".."
            + std::to_string(p->attributeValue(QStringLiteral("maximum")).toInt());
    if (p->propertyType() == QVariant::String)
        s += " /" + p->attributeValue(QStringLiteral("regExp")).toRegExp().pattern().toStdString() + "/";
    return s;
}

// A situation: the panel, the element, the sheet's values as the user left them, and the
// properties whose state is read.
struct situation {
    // name labels the trace; expected is read's properties in order, each turned into state_text
    // and joined with "; ".
    const char* name;
    std::uint32_t type;
    std::uint8_t version;
    // major replaces verpo in the panel's version; the type and version fields pick the panel that
    // make_panel builds.
    std::uint8_t major;
    std::uint32_t kind;
    const char* channel;
    // element adjusts the element and panel before binding. values sets the sheet's values after
    // binding, under a signal blocker. read picks the properties whose states are compared.
    std::function<void(msch_element&, panel&)> element;
    std::function<void(msch_props_editor&)> values;
    std::function<std::vector<prop>(msch_props_editor&)> read;
    std::string expected;
};

void set_list_type(msch_props_editor& s, std::uint32_t raw)
{
    // Sets the raw list type on the sheet's enum property directly, without a combo box.
    s.set_enum_value(s.list_type_prop, raw);
}

// "Blocked type" on "select", its values registered as the fill registers them.
void select_blocked(msch_props_editor& s)
{
    s.set_enum_choices(s.blocked_type_prop, tagged_enum_traits<msch_block_type_definition>::definitions());
    s.set_enum_value(s.blocked_type_prop, 2);
}

// What the rules read of the sheet, as a fresh sheet holds it: every switch off, no list, two
// entries, no trend pens.
void reset_values(msch_props_editor& s)
{
    // The same sheet would otherwise carry the previous case's values, so each case starts from
    // these.
    for (prop p : { s.edit_prop, s.transparent_prop, s.ban_hand_input_prop, s.ban_arrow_input_prop,
             s.move_button_prop, s.mnemo_button_prop, s.has_legend_prop })
        p->setValue(false);
    for (const auto& pr : s.priorities)
        pr.transparent->setValue(false);
    // No list at all, so the list rows open only when a case's own hook sets a type.
    set_list_type(s, msch_list_type_definition::none);
    s.set_enum_choices(s.blocked_type_prop, tagged_enum_traits<msch_block_type_definition>::definitions());
    s.set_enum_value(s.blocked_type_prop, 0);
    // Elems count gets the widest range, 0 to 40, so the value 2 stands unclamped until the rules
    // apply the element's own range.
    s.elems_count_prop->setAttribute(QStringLiteral("minimum"), 0);
    s.elems_count_prop->setAttribute(QStringLiteral("maximum"), 40);
    s.elems_count_prop->setValue(2);
    // Each trend pen is emptied with a default cnumber.
    for (prop p : s.trend_channel_props)
        s.set_signal_value(p, cnumber());
}

// Panel 0's first channel of each kind usable from the panel: enabled there, the analog output
// by hand, the discrete output a controlled one by hand.
void usable_channels(zelta7& root)
{
    // Channel 1 of each kind becomes enabled, with the first panel settings entry enabled too.
    for (const char* name : { "DI1.1", "AI1.1", "DO1.1", "AO1.1" }) {
        channel* ch = root.chans.find_channel(cnumber::parse(name));
        ch->enabled = true;
        ch->psettings.items[0].enabled = true;
        // The analog output is made hand-operated; the discrete output below also gets the control
        // type.
        if (auto* ao = dynamic_cast<analog_output*>(ch))
            ao->is_hand = true;
        if (auto* dout = dynamic_cast<discrete_output*>(ch)) {
            dout->type = out_type_definition::control;
            dout->is_hand = true;
        }
    }
}

TEST_F(scheme_sheet_rows, enabled_states_captions_ranges_and_patterns_follow_the_element_its_panel_and_the_sheet)
{
    const std::uint32_t big = device_code::panel_1601;
    const std::uint32_t small = device_code::panel_1553;
    // none and no_values leave the element and the sheet as the set-up left them.
    const auto none = [](msch_element&, panel&) {};
    const auto no_values = [](msch_props_editor&) {};
    // Edit on and no list: the state in which a hand output's value opens its input rows, as the
    // first situation shows.
    const auto hand_value_input = [](msch_props_editor& s) {
        s.edit_prop->setValue(true);
        set_list_type(s, msch_list_type_definition::none);
    };
    const auto names_of = [](msch_element& e, panel&) { e.value_items.type = msch_list_type_definition::names; };
    const auto numbers_of = [](msch_element& e, panel&) { e.value_items.type = msch_list_type_definition::number; };
    const auto radio_blocked = [](msch_props_editor& s) {
        return std::vector<prop> { s.states[2].group, s.blocked_type_prop, s.states[2].color, s.states[2].back_color };
    };
    // count returns a values hook that sets a list type and then the entry count, so the rules see
    // both when they clamp and enable the list rows.
    const auto count = [](int n, std::uint32_t list) {
        return [n, list](msch_props_editor& s) {
            set_list_type(s, list);
            s.elems_count_prop->setValue(n);
        };
    };
    // Entries 3 and 4 straddle a count of three. Name 3 open and name 4 closed is how three
    // entries show, while a count of four leaves both open.
    const auto list_reads = [](msch_props_editor& s) {
        return std::vector<prop> { s.list_type_prop, s.elems_count_prop, s.names_prop, s.numbers_prop,
            s.name_value_props[2].first, s.name_value_props[2].second, s.name_value_props[3].first,
            s.number_props[2], s.number_props[3] };
    };
    // The limit rows of the first two priorities, their break rows and the shared limits group.
    // Their captions change with the channel kind, as the banner cases show.
    const auto banner_flags = [](msch_props_editor& s) {
        std::vector<prop> out;
        for (int i : { 0, 1 })
            for (prop p : s.priority_limit_props[i])
                out.push_back(p);
        out.push_back(s.priorities[0].break_);
        out.push_back(s.priorities[1].break_);
        out.push_back(s.limits_prop);
        return out;
    };
    // face_of sizes faceplate 1 and points the button at it. The expected position ranges are the
    // 1601's width and height maxima less the faceplate: 1024 − 200 = 824 and 718 − 100 = 618.
    const auto face_of = [](std::uint32_t w, std::uint32_t h) {
        return [w, h](msch_element& e, panel& p) {
            p.screens.faces().resize(2);
            p.screens.faces().at(1).face_size_x = w;
            p.screens.faces().at(1).face_size_y = h;
            e.mnemo_button = true;
            e.butt_mnemo_num = 1;
        };
    };
    // moving_to turns the move button on with a raw move mode. The three move cases expect the
    // number ranges 1..4, 1..100 and a closed 1..1.
    const auto moving_to = [](std::uint32_t mode) {
        return [mode](msch_element& e, panel&) {
            e.move_button = true;
            e.butt_move_mode = mode;
        };
    };
    // In each move case the channel row and the active state group close once the button moves.
    const auto move_reads = [](msch_props_editor& s) {
        return std::vector<prop> { s.move_button_prop, s.button_move_mode_prop, s.button_move_num_prop,
            s.channel_prop, s.states[1].group };
    };
    const situation cases[] = {
        { "a hand-operated output's value input: both bans open", small, 75, 1, K::value, "AO1.1", none,
            hand_value_input,
            [](msch_props_editor& s) {
                // Both bans, the precision input and the edit channel are open for a hand output
                // with edit on.
                return std::vector<prop> { s.ban_hand_input_prop, s.ban_arrow_input_prop, s.prec_input_prop,
                    s.edit_channel_prop };
            },
            "Ban hand input; Ban arrow input; Prec input; Edit channel" },
        { "the arrow ban closes the hand ban and the precision", small, 75, 1, K::value, "AO1.1", none,
            [&](msch_props_editor& s) {
                hand_value_input(s);
                s.ban_arrow_input_prop->setValue(true);
            },
            [](msch_props_editor& s) {
                return std::vector<prop> { s.ban_hand_input_prop, s.ban_arrow_input_prop, s.prec_input_prop };
            },
            "Ban hand input off; Ban arrow input; Prec input off" },
        { "without edit nothing of the input is open", small, 75, 1, K::value, "AO1.1", none, no_values,
            [](msch_props_editor& s) {
                return std::vector<prop> { s.ban_hand_input_prop, s.ban_arrow_input_prop, s.prec_input_prop,
                    s.edit_channel_prop };
            },
            "Ban hand input off; Ban arrow input off; Prec input off; Edit channel off" },
        { "names of an output below 80: two to eight, as many as counted", small, 79, 1, K::value, "AO1.1", names_of,
            count(3, msch_list_type_definition::names), list_reads,
            "List types; Elems count 2..8; Names; Numbers off; Name3 /.{0,15}/; Value3 /"
                + decimal_regexp(3, 5).toStdString() + "/; Name4 off /.{0,15}/; Number 3 /"
                + decimal_regexp(3, 5).toStdString() + "/; Number 4 off /" + decimal_regexp(3, 5).toStdString() + "/" },
        { "numbers of an output: two to forty at any version", small, 72, 1, K::value, "AO1.1", numbers_of,
            count(4, msch_list_type_definition::number), list_reads,
            "List types; Elems count 2..40; Names off; Numbers; Name3 /.{0,15}/; Value3 /"
                + decimal_regexp(3, 5).toStdString() + "/; Name4 /.{0,15}/; Number 3 /"
                + decimal_regexp(3, 5).toStdString() + "/; Number 4 /" + decimal_regexp(3, 5).toStdString() + "/" },
        { "an input's list: every entry closed", big, 80, 2, K::value, "AI1.1", numbers_of,
            count(4, msch_list_type_definition::number), list_reads,
            "List types off; Elems count off 2..40; Names off; Numbers off; Name3 off /.{0,15}/; Value3 off /"
                + decimal_regexp(3, 5).toStdString() + "/; Name4 off /.{0,15}/; Number 3 off /"
                + decimal_regexp(3, 5).toStdString() + "/; Number 4 off /" + decimal_regexp(3, 5).toStdString() + "/" },
        { "a radio counts two to eight names", big, 80, 2, K::radio, nullptr, none, count(5, 0),
            [](msch_props_editor& s) {
                // A count of 5 on a radio opens name 5 and leaves the value row of entry 6 closed.
                return std::vector<prop> { s.elems_count_prop, s.names_prop, s.name_value_props[4].first,
                    s.name_value_props[5].second };
            },
            "Elems count 2..8; Names; Name5 /.{0,15}/; Value6 off /" + decimal_regexp(3, 5).toStdString() + "/" },
        { "a column bar counts two to forty numbers", big, 80, 2, K::cbar, "AO1.1", numbers_of,
            count(12, msch_list_type_definition::number),
            [](msch_props_editor& s) {
                // Twelve numbers open number 12 and close number 13. A vertical column bar is
                // sized by its height, so the width row is the closed one.
                return std::vector<prop> { s.elems_count_prop, s.number_props[11], s.number_props[12],
                    s.grad_colors_prop, s.vertical_width_prop, s.width_prop, s.height_prop };
            },
            "Elems count 2..40; Number 12 /" + decimal_regexp(3, 5).toStdString() + "/; Number 13 off /"
                + decimal_regexp(3, 5).toStdString() + "/; Grad colors; Vertical width; Width off 2..1024; Height 2..718" },
        { "a column bar pointing right is sized by its width", big, 80, 2, K::cbar, "AO1.1",
            [](msch_element& e, panel&) { e.dir = 1; }, no_values,
            [](msch_props_editor& s) {
                // With dir set to 1 this flips: width is open, and height and vertical width are
                // closed.
                return std::vector<prop> { s.vertical_width_prop, s.list_type_prop, s.width_prop, s.height_prop };
            },
            "Vertical width off; List types off; Width 2..1024; Height off 2..718" },
        { "a banner on a discrete input below 71", small, 70, 1, K::banner, "DI1.1", none, no_values, banner_flags,
            "Lims done; Lims not done;  off;  off;  off;  off; Lims done off; Lims not done off;  off;  off;  off;  "
            "off; Break; Break off; Limits off" },
        { "a banner on a discrete output from 71", small, 71, 1, K::banner, "DO1.1", none, no_values, banner_flags,
            "Done; Not done;  off;  off;  off;  off; Done; Not done;  off;  off;  off;  off; Break; Break; Limits off" },
        { "a banner on an analog input", big, 80, 2, K::banner, "AI1.1", none, no_values, banner_flags,
            "LL; L; LT; HT; H; HH; LL; L; LT; HT; H; HH; Break; Break; Limits" },
        { "a banner on a regulator has no limits and no break", big, 80, 2, K::banner, "REG1", none, no_values,
            banner_flags,
            "LL off; L off; LT off; HT off; H off; HH off; LL off; L off; LT off; HT off; H off; HH off; Break off; "
            "Break off; Limits off" },
        { "a banner's priority font size on a 1601 of major version 2", big, 80, 2, K::banner, nullptr, none, no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.priorities[0].font_size, s.priorities[3].image }; },
            "Font size 1..7; Image" },
        { "a banner's priority font size on a 1601 of major version 1", big, 80, 1, K::banner, nullptr, none,
            no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.priorities[0].font_size, s.priorities[3].image }; },
            "Font size 1..5; Image" },
        { "a banner's priority font size elsewhere", small, 80, 2, K::banner, nullptr, none, no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.priorities[2].font_size, s.priorities[2].image }; },
            "Font size 1..3; Image off" },
        { "a transparent priority has no back colour", big, 80, 2, K::banner, nullptr, none,
            [](msch_props_editor& s) { s.priorities[1].transparent->setValue(true); },
            [](msch_props_editor& s) {
                // Only the transparent second priority loses its back colour row.
                return std::vector<prop> { s.priorities[0].back_color, s.priorities[1].back_color };
            },
            "Back color; Back color off" },
        { "a button opening a faceplate of 200 by 100", big, 80, 2, K::button, nullptr, face_of(200, 100), no_values,
            [](msch_props_editor& s) {
                // Ref num is open while Ref channel stays closed, since is_ref_num is not set in
                // this case.
                return std::vector<prop> { s.mnemo_x_prop, s.mnemo_y_prop, s.button_mnemo_num_prop, s.ref_num_prop,
                    s.ref_channel_prop };
            },
            "Mnemo x pos 0..824; Mnemo y pos 0..618; Button mnemo num 1..80; Ref num; Ref channel off" },
        { "a button opening a faceplate the panel lacks keeps the ranges of the one before", big, 80, 2, K::button,
            nullptr,
            [](msch_element& e, panel&) {
                // No faceplate 3 is made here, so the expected ranges 0..824 and 0..618 are those
                // the case before left. Moving either case changes them.
                e.mnemo_button = true;
                e.butt_mnemo_num = 3;
                e.is_ref_num = true;
            },
            no_values,
            [](msch_props_editor& s) {
                return std::vector<prop> { s.mnemo_x_prop, s.mnemo_y_prop, s.button_mnemo_num_prop, s.ref_channel_prop };
            },
            "Mnemo x pos 0..824; Mnemo y pos 0..618; Button mnemo num off 1..80; Ref channel" },
        { "a button moving to state screens", big, 80, 2, K::button, nullptr, moving_to(4),
            [](msch_props_editor& s) { s.move_button_prop->setValue(true); }, move_reads,
            "Move button; Button move mode; Button move num 1..4; Channel off; State Active off" },
        { "a button moving to regulators", big, 80, 2, K::button, nullptr, moving_to(6),
            [](msch_props_editor& s) { s.move_button_prop->setValue(true); }, move_reads,
            "Move button; Button move mode; Button move num 1..100; Channel off; State Active off" },
        { "a button moving to the warnings", big, 80, 2, K::button, nullptr, moving_to(5),
            [](msch_props_editor& s) { s.move_button_prop->setValue(true); }, move_reads,
            "Move button; Button move mode; Button move num off 1..1; Channel off; State Active off" },
        { "a checkbox neither moves nor opens", big, 80, 2, K::button, nullptr,
            [](msch_element& e, panel&) { e.butt_mode = msch_button_mode_definition::checkbox; }, no_values,
            [](msch_props_editor& s) {
                // A checkbox keeps its channel row and transparency, closes the move and mnemo
                // switches, and takes fonts up to 7.
                return std::vector<prop> { s.move_button_prop, s.mnemo_button_prop, s.transparent_prop,
                    s.font_size_prop, s.channel_prop };
            },
            "Move button off; Mnemo button off; Transparent; Font size 1..7; Channel" },
        { "a tumbler is never transparent; five-size buttons stop at font 3", small, 80, 1, K::button, nullptr,
            [](msch_element& e, panel&) { e.butt_mode = msch_button_mode_definition::tumbler; }, no_values,
            [](msch_props_editor& s) {
                // The 1553 at major 1 caps the font at 3 and closes the state image row.
                return std::vector<prop> { s.transparent_prop, s.font_size_prop, s.states[0].image };
            },
            "Transparent off; Font size 1..3; Image off" },
        { "an editable button with a valid edit channel selects its blocked states", big, 80, 2, K::button, nullptr,
            [](msch_element& e, panel&) { e.edit_chan = cnumber::parse("DO1.2"); },
            [](msch_props_editor& s) {
                // Edit and transparency on, with Blocked type on its select entry. The blocked
                // state group is captioned State Not Active, and both back colours close under
                // transparency.
                s.edit_prop->setValue(true);
                s.transparent_prop->setValue(true);
                select_blocked(s);
            },
            [](msch_props_editor& s) {
                return std::vector<prop> { s.edit_prop, s.confirmation_button_prop, s.blocked_type_prop,
                    s.states[2].group, s.states[0].back_color, s.states[2].back_color };
            },
            "Edit; Confirmation button; Blocked type; State Not Active; Back color off; Back color off" },
        { "an icon's text is one symbol", big, 80, 2, K::icon, "AI1.1",
            [](msch_element& e, panel&) { e.icon = msch_icon_definition::sensor; }, no_values,
            [](msch_props_editor& s) {
                // A sensor icon's symbol takes at most one character, and its font runs 1 to 2.
                // The status and icon rows close.
                return std::vector<prop> { s.text_prop, s.font_size_prop, s.status_prop, s.channel_prop, s.icon_prop };
            },
            "Symbol /.{0,1}/; Font size 1..2; Show off; Element; icon off" },
        { "a fan's size and animation", big, 80, 2, K::icon, "DO1.1",
            [](msch_element& e, panel&) { e.icon = msch_icon_definition::fan; },
            [](msch_props_editor& s) { s.transparent_prop->setValue(true); },
            [](msch_props_editor& s) {
                // With transparency on, neither fan look keeps its back colour.
                return std::vector<prop> { s.font_size_prop, s.status_prop, s.looks[0].back_color, s.looks[1].back_color,
                    s.priorities[2].status, s.direction_prop };
            },
            "Size 1..2; Animate; Back color off; Back color off; Show; Direction" },
        { "a valve on a regulator", big, 80, 2, K::icon, "REG1",
            [](msch_element& e, panel&) { e.icon = msch_icon_definition::valve; }, no_values,
            [](msch_props_editor& s) {
                // On a regulator the valve's symbol and inversion close, and the background row is
                // captioned Color Valve.
                return std::vector<prop> { s.text_prop, s.status_prop, s.inversion_prop, s.transparent_prop,
                    s.background_color_prop, s.icon_prop };
            },
            "Symbol off /.{0,1}/; Show; Inversion off; Transparent off; Color Valve; icon off" },
        { "a stream animates", small, 80, 1, K::stream, nullptr, none, no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.status_prop, s.direction_prop, s.width_prop }; },
            "Animate; Direction; Width 2..773" },
        { "a value's text takes fourteen characters; its width follows its digits", big, 80, 2, K::value, "AI1.1",
            none, no_values,
            [](msch_props_editor& s) {
                // A value's text takes up to 14 characters; width and height are closed, and
                // digits run 3 to 8.
                return std::vector<prop> { s.text_prop, s.width_prop, s.height_prop, s.font_size_prop, s.digits_prop };
            },
            "Text /.{0,14}/; Width off 2..1024; Height off 2..718; Font size 1..7; Digits 3..8" },
        { "a value on a discrete input has neither digits nor font size", small, 75, 1, K::value, "DI1.1", none,
            no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.digits_prop, s.font_size_prop, s.precision_prop }; },
            "Digits off 3..8; Font size off 1..5; Precision off" },
        { "a hand output's names on a five-size panel shrink the font", small, 75, 1, K::value, "AO1.1", names_of,
            no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.digits_prop, s.font_size_prop }; },
            "Digits off 3..8; Font size 1..3" },
        { "precision from 78 on an analog channel", big, 78, 1, K::value, "AI1.1", none, no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.precision_prop }; }, "Precision" },
        { "no precision below 78", big, 77, 1, K::value, "AI1.1", none, no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.precision_prop }; }, "Precision off" },
        { "a gauge narrower than 200 has no legend switch", big, 80, 2, K::gauge, nullptr,
            [](msch_element& e, panel&) {
                // 150 is under the 200 of the next case. The legend switch closes even though the
                // element has the legend on, and the legend colour row stays open.
                e.width = 150;
                e.gauge_show_legend = true;
            },
            no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.show_legend_prop, s.legend_color_prop }; },
            "Show legend off; Legend color" },
        { "a gauge of 200", big, 80, 2, K::gauge, nullptr, [](msch_element& e, panel&) { e.width = 200; }, no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.show_legend_prop, s.legend_color_prop }; },
            "Show legend; Legend color off" },
        { "a control's colour is its regulator's", small, 75, 1, K::control, nullptr, none, no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.color_prop, s.channel_prop, s.font_size_prop }; },
            "Color off; Contur; Font size 1..5" },
        { "a cyclogram element names its stage", big, 80, 2, K::cyclo, nullptr, none, no_values,
            [](msch_props_editor& s) { return std::vector<prop> { s.channel_prop, s.font_size_prop }; },
            "Stage; Font size 1..2" },
        { "a picture on a discrete input shows two states", big, 80, 2, K::image, "DI1.1", none, no_values,
            [](msch_props_editor& s) {
                // A discrete input opens only the first two states, and their value rows stay
                // closed.
                return std::vector<prop> { s.image_states[0].group, s.image_states[1].group, s.image_states[2].group,
                    s.image_states[7].group, s.image_states[0].value, s.image_states[1].value };
            },
            "State 1; State 2; State 3 off; State 8 off; Value off /" + decimal_regexp(3, 5).toStdString()
                + "/; Value off /" + decimal_regexp(3, 5).toStdString() + "/" },
        { "a picture's second image follows the first", big, 80, 2, K::image, "AI1.1",
            [](msch_element& e, panel&) {
                // State 1 has one image, states 2 and 3 have two with use_one set on state 3, and
                // state 4 has none. Image 2 opens when a first image is set and use_one is off;
                // use ones and speeds open when a second image is set.
                e.image_states[0].ipath = "a.png";
                e.image_states[1].ipath = "a.png";
                e.image_states[1].ipath2 = "b.png";
                e.image_states[2].ipath = "a.png";
                e.image_states[2].ipath2 = "b.png";
                e.image_states[2].use_one = true;
            },
            no_values,
            [](msch_props_editor& s) {
                std::vector<prop> out;
                for (int i = 0; i < 4; ++i)
                    for (prop p : { s.image_states[i].image2, s.image_states[i].use_ones, s.image_states[i].speeds })
                        out.push_back(p);
                return out;
            },
            "Image 2; Use ones off; Speeds off; Image 2; Use ones; Speeds; Image 2 off; Use ones; Speeds; "
            "Image 2 off; Use ones off; Speeds off" },
        { "a trend's pen colours follow their channels from 71", big, 80, 2, K::trend, nullptr, none,
            [](msch_props_editor& s) { s.set_signal_value(s.trend_channel_props[1], cnumber::parse("AI1.2")); },
            [](msch_props_editor& s) {
                // Only pen 2 has a channel, so only its colour row opens.
                return std::vector<prop> { s.trend_color_props[0], s.trend_color_props[1] };
            },
            "Color trend 1 off; Color trend 2" },
        { "an editable radio's blocked colour", big, 80, 2, K::radio, "AO1.1",
            [](msch_element& e, panel&) { e.edit_chan = cnumber::parse("DO1.2"); },
            [](msch_props_editor& s) {
                // The same edit set-up as the next case; only the channel differs, and an analog
                // input closes the blocked rows.
                s.edit_prop->setValue(true);
                select_blocked(s);
            },
            radio_blocked, "Blocked color; Blocked type; Color; Back color" },
        { "a radio on an input is not editable", big, 80, 2, K::radio, "AI1.1",
            [](msch_element& e, panel&) { e.edit_chan = cnumber::parse("DO1.2"); },
            [](msch_props_editor& s) {
                s.edit_prop->setValue(true);
                select_blocked(s);
            },
            radio_blocked, "Blocked color; Blocked type off; Color off; Back color off" },
    };
    for (const situation& c : cases) {
        SCOPED_TRACE(c.name);
        msch_screen& s = fresh_scheme(c.type, c.version);
        // The version is copied, changed in verpo only and set back, so its other parts stay as
        // make_panel gave them.
        panel& p = root_->panels[0];
        version v = p.ver;
        v.verpo = c.major;
        p.set_version(v);
        msch_element& e = add(s, c.kind, 20, 60, 40, 20);
        if (c.channel)
            e.channel = cnumber::parse(c.channel);
        // Channels are made usable after the element is added and before the case's own hook, so a
        // hook can still change them.
        usable_channels(*root_);
        c.element(e, p);
        bind(s, e);
        {
            // The values stand as the user left them.
            const QSignalBlocker quiet(sheet());
            reset_values(*sheet());
            c.values(*sheet());
        }
        // An edit runs the rules twice; the second run reads what the first enabled.
        sheet()->update_properties();
        sheet()->update_properties();
        std::string got;
        // Joined as "a; b", the form of the expected strings.
        for (prop q : c.read(*sheet()))
            got += (got.empty() ? "" : "; ") + state_text(q);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(scheme_sheet_rows, a_count_outside_a_newly_applied_range_moves_to_the_nearer_bound_as_an_edit)
{
    msch_screen& s = fresh_scheme(device_code::panel_1601, 80);
    msch_element& radio = add(s, K::radio, 20, 60, 6, 16);
    msch_element& cbar = add(s, K::cbar, 100, 60, 40, 120);
    bind(s, cbar);
    // The spy is attached after binding, so only changes made from here on are counted.
    QSignalSpy changes(sheet(), &QtVariantPropertyManager::valueChanged);
    {
        const QSignalBlocker quiet(sheet());
        // 30 is written silently, as a stored value rather than an edit.
        sheet()->elems_count_prop->setValue(30);
    }
    // The column bar's range of 2 to 40 holds 30, so the rules change nothing and announce
    // nothing.
    sheet()->update_properties();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(sheet()->elems_count_prop->value().toInt(), 30);

    // The radio's range of two to eight moves the thirty to eight and announces it.
    sheet()->element = &radio;
    sheet()->update_properties();
    EXPECT_EQ(sheet()->elems_count_prop->value().toInt(), 8);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QtProperty*>(), sheet()->elems_count_prop);
    // The single signal carries the property and the clamped value 8.
    EXPECT_EQ(changes.at(0).at(1).toInt(), 8);
    // Makes the canvas's current element the radio that the sheet was pointed at by hand.
    canvas()->set_current(&radio);
}

} // namespace
