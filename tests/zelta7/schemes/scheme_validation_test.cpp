// The checks of one scheme or faceplate: every message with its severity and position, compared
// as whole lists on both sides of each version letter and panel type.
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/node.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/regulator.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using K = msch_element_definition;
using message_list = std::vector<std::string>;

std::string model(std::uint32_t code)
{
    return module_modif(code).caption();
}

// A root with panel 1 of one type and version (its module at bus address 41), one scheme on
// it, and the channels and regulator the kinds' default references name, in use.
struct scheme_root {
    // The validator gets this pointer, and p and the references that chan() returns point into the
    // root, so the root must outlive all of them.
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    panel* p = nullptr;

    scheme_root(std::uint32_t modif, std::uint8_t verpo, std::uint8_t modpo)
    {
        // The panel's module is made from the same modification that the version below uses, so
        // the type name in messages (model) matches the module list.
        root->modules.make_module(modif, false).address = 41;
        p = &root->panels[0];
        // verpo and modpo override the version built from the modification. Tests that call
        // set_version later switch the rules on a scheme that is already filled.
        version v {module_modif(modif)};
        v.verpo = verpo;
        v.modpo = modpo;
        p->set_version(v);
        // scheme() reads at(0), so this one scheme must exist before any add() or check().
        p->screens.mschs().push_back(msch_screen());
        // These channels must be enabled: a disabled channel draws an "is disabled" warning, as
        // AI2.1 and AI3.2 show below.
        for (const char* ref : {"AI1.1", "DO1.1", "AO1.1", "DI1.1"})
            chan(ref).enabled = true;
        // Regulator 1 is enabled and shown on panel index 0, the index of p. The control element's
        // default reference needs both, and controls_shown_on_the_panel clears the flag to get its
        // warning.
        regulator r;
        r.enabled = true;
        r.panel.panel_enabled[0] = true;
        root->regs.push_back(r);
    }

    // The reference must name an existing channel, because the lookup result is dereferenced as it
    // comes.
    channel& chan(const char* ref) { return *root->chans.find_channel(cnumber::parse(ref)); }
    // A cast to a reference throws std::bad_cast when the channel is of another kind, so each
    // helper fits only references of its own kind.
    analog_input& ai(const char* ref) { return dynamic_cast<analog_input&>(chan(ref)); }
    analog_output& ao(const char* ref) { return dynamic_cast<analog_output&>(chan(ref)); }
    discrete_output& dout(const char* ref) { return dynamic_cast<discrete_output&>(chan(ref)); }

    msch_screen& scheme() { return p->screens.mschs().at(0); }
    // Width and height stay at the kind's defaults; tests that need exact boxes set them
    // afterwards.
    msch_element& add(std::uint32_t kind, std::int32_t left = 0, std::int32_t top = 0)
    {
        msch_element& e = scheme().add_element(kind);
        e.left = left;
        e.top = top;
        return e;
    }

    // "E" or "W", the position and the text of every message, in order.
    message_list check(msch_screen& s)
    {
        // Each call gets a fresh validator, so messages never carry over between checks of the
        // same scheme after a change.
        validator v(root.get());
        s.validate(v);
        message_list out;
        for (const validator_message& m : v.messages) {
            // Every message, even one about a single element, is attributed to the checked screen
            // object itself.
            EXPECT_EQ(m.object, &s);
            // An error with field 0 and text "x" becomes "E0 x". Messages about the whole screen
            // carry field -1, for example "E-1 Elements count exceeded for this version".
            out.push_back((m.kind == validator::error ? "E" : "W") + std::to_string(m.field) + " " + m.text);
        }
        return out;
    }
    message_list check() { return check(scheme()); }
};

} // namespace

// The limit depends on type and version: 100 elements on 1553 at 76 and on 1601 at 79, and 800 on
// 1601 at 80 with verpo 1 or 2.
TEST(msch_screen_checks, element_count_by_type_and_version)
{
    struct row {
        std::uint32_t modif;
        std::uint8_t verpo, modpo;
        int count;
        bool over;
    };
    for (const row& r : {row{1553, 1, 76, 100, false}, row{1553, 1, 76, 101, true}, row{1601, 2, 80, 800, false},
                         row{1601, 2, 80, 801, true}, row{1601, 1, 79, 101, true}, row{1601, 1, 80, 800, false}}) {
        scheme_root f(r.modif, r.verpo, r.modpo);
        // Points apart: elements of no size never overlap.
        for (int i = 0; i < r.count; ++i) {
            // Element i sits at (i % 40, i / 40), so i = 41 lands on (1, 1). Every corner differs,
            // which matters because an equal top-left corner counts as overlap even at zero size.
            msch_element& e = f.add(K::bar, i % 40, i / 40);
            e.width = e.height = 0;
        }
        const message_list expected = r.over ? message_list{"E-1 Elements count exceeded for this version"} : message_list{};
        // The streamed fields name the failing row, since all rows share one assertion.
        EXPECT_EQ(f.check(), expected) << r.modif << " " << int(r.modpo) << " " << r.count;
    }
}

TEST(msch_screen_checks, empty_scheme_only_warns)
{
    scheme_root f(1553, 1, 76);
    // The empty warning is screen-wide (field -1), and a single element of any size removes it.
    EXPECT_EQ(f.check(), message_list{"W-1 No any elements"});
    f.add(K::bar);
    EXPECT_EQ(f.check(), message_list{});
}

TEST(msch_screen_checks, channel_references)
{
    // On type 1585 a value element bound to a regulator is refused outright.
    scheme_root f(1585, 1, 76);
    f.add(K::value).channel = cnumber::parse("REG1");
    // No regulator check after the type's refusal.
    EXPECT_EQ(f.check(), message_list{"E0 Screen element Value [1] in panel type " + model(1585) + " can't be controls"});

    // On 1553 at 76 messages come in element order, with the 0-based element index as the field
    // and the 1-based number in the text. A missing REG7 is an error; AI2.1 exists but is
    // disabled, so it draws a warning.
    scheme_root g(1553, 1, 76);
    g.add(K::value).channel = cnumber::parse("REG7");
    g.add(K::bar, 100).channel = cnumber::parse("AI2.1");
    // A trend with an empty channel draws nothing here.
    g.add(K::trend, 200).channel = cnumber();
    msch_element& jump = g.add(K::button, 300);
    jump.channel = cnumber();
    jump.move_button = true;
    // Only the tumbler draws "is empty"; the plain jump button with the same empty channel gets
    // just the match warning.
    msch_element& tumbler = g.add(K::button, 400);
    tumbler.channel = cnumber();
    tumbler.move_button = true;
    tumbler.butt_mode = msch_button_mode_definition::tumbler;
    // Buttons compare their channels with their edit channels on every version: two empty ones
    // match.
    EXPECT_EQ(g.check(), (message_list{"E0 Value [1] Regulator 7 not found", "W1 Bar [2] AI2.1 is disabled",
                                "W3 Element Button [4] chan matching edit chan", "W4 Button [5] is empty",
                                "W4 Element Button [5] chan matching edit chan"}));
}

TEST(msch_screen_checks, edit_channel_and_its_match)
{
    // Below 71 even a trend whose channel and edit channel are both empty is reported as matching.
    scheme_root f(1553, 1, 70);
    // Below 71 every kind compares its channels; an empty edit channel is not checked itself.
    f.add(K::trend).channel = cnumber();
    msch_element& v = f.add(K::value, 100);
    v.edit_chan = cnumber::parse("AI3.2");
    EXPECT_EQ(f.check(), (message_list{"W0 Element Trend [1] chan matching edit chan", "W1 Value [2] AI3.2 is disabled"}));

    // From 71 on 1553, a value's edit channel AI1.1, the same as its default channel, draws
    // nothing.
    scheme_root g(1553, 1, 71);
    g.add(K::trend).channel = cnumber();
    g.add(K::value, 100).edit_chan = cnumber::parse("AI1.1");
    EXPECT_EQ(g.check(), message_list{});

    // On 1601 at 74 the same value pair and a CBar's are reported, so whether channels are
    // compared depends on type as well as version.
    scheme_root h(1601, 1, 74);
    h.add(K::value).edit_chan = cnumber::parse("AI1.1");
    h.add(K::cbar, 100).edit_chan = cnumber::parse("AI1.1");
    EXPECT_EQ(h.check(), (message_list{"W0 Element Value [1] chan matching edit chan",
                                "W1 Element CBar [2] chan matching edit chan"}));
}

TEST(msch_screen_checks, digits_against_the_scale)
{
    struct row {
        float low, high;
        std::uint32_t digits;
        bool short_of;
    };
    // Worked rows: 0..500 needs 3 digits and 2 falls short; -20..50 is met by 2 but not by 1;
    // -1000..0 needs more than 3; a scale below 1, or the empty 0..0, is met by 0.
    for (const row& r : {row{0, 500, 3, false}, row{0, 500, 2, true}, row{-20, 50, 2, false}, row{-20, 50, 1, true},
                         row{0.001f, 0.005f, 0, false}, row{0, 0, 0, false}, row{-1000, 0, 3, true}}) {
        scheme_root f(1553, 1, 76);
        // AI1.1 is the value element's default channel, so its scale drives the digit rule.
        f.ai("AI1.1").scale = {r.low, r.high};
        f.add(K::value).digits = r.digits;
        const message_list expected
            = r.short_of ? message_list{"E0 Screen element Value [1] must has at least digits as in scale"} : message_list{};
        EXPECT_EQ(f.check(), expected) << r.low << " " << r.high << " " << r.digits;
    }

    // A channel that does not exist needs no digits; a named list of a hand-set output from 71
    // shows names, not digits.
    scheme_root g(1553, 1, 76);
    // A 0..5000 scale with 1 digit would be short; only the names list of a hand-set output
    // exempts it.
    g.ao("AO1.1").scale = {0, 5000};
    g.ao("AO1.1").is_hand = true;
    msch_element& named = g.add(K::value);
    named.channel = cnumber::parse("AO1.1");
    named.digits = 1;
    named.value_items.type = msch_list_type_definition::names;
    named.value_items.count = 1;
    EXPECT_EQ(g.check(), message_list{});
    // This version sets only modpo, so verpo keeps version's default. At 70 the exemption is gone
    // and the digit error returns.
    g.p->set_version([] { version v {module_modif(1553)}; v.modpo = 70; return v; }());
    EXPECT_EQ(g.check(), message_list{"E0 Screen element Value [1] must has at least digits as in scale"});
}

TEST(msch_screen_checks, named_lists_of_hand_outputs)
{
    scheme_root f(1553, 1, 76);
    analog_output& out = f.ao("AO1.1");
    out.scale = {0, 10};
    out.is_hand = true;
    msch_element& e = f.add(K::value);
    e.channel = cnumber::parse("AO1.1");
    e.value_items.type = msch_list_type_definition::names;
    e.value_items.count = 4;
    // The comma in "1,000001" is read as a decimal point. Its value lies within 0.000001 of 1, so
    // it counts as a duplicate of the entry "1".
    const char* values[] = {"0", "1", "1,000001", "20.5"};
    for (int i = 0; i < 4; ++i)
        e.value_items.items[i].value = values[i];
    // One duplicate, the scale's low end found, one entry out of scale.
    EXPECT_EQ(f.check(), (message_list{"E0 Screen element Value [1] value 1 dublicated",
                                "E0 Screen element Value [1] channel AO1.1 out of scale"}));

    // With an init value of 2.5, the list 0, 5, 2.5, -0.5 contains the init value, breaks
    // ascending order at 5 then 2.5, and holds -0.5 below the scale.
    out.has_init_value = true;
    out.init_value = 2.5f;
    e.value_items.items[1].value = "5";
    e.value_items.items[2].value = "2,5";
    e.value_items.items[3].value = "-0.5";
    EXPECT_EQ(f.check(), (message_list{"E0 Screen element Value [1] name values must be in ascend order",
                                "E0 Screen element Value [1] channel AO1.1 out of scale"}));
    // The init value 3 is missing from 0, 5, 2.5, 7. The list is still out of order, and 7 now
    // lies inside 0..10, so out-of-scale is no longer reported.
    out.init_value = 3;
    e.value_items.items[3].value = "7";
    EXPECT_EQ(f.check(), (message_list{"E0 Screen element Value [1] channel AO1.1 init value 3 not in list",
                                "E0 Screen element Value [1] name values must be in ascend order"}));

    out.has_init_value = false;
    // Without an init value the out-of-order list draws no order message. Since the scale's low
    // end of 0.25 is absent, it is reported, and the entry 0 lies below the scale.
    out.scale = {0.25f, 10};
    EXPECT_EQ(f.check(), (message_list{"E0 Screen element Value [1] channel AO1.1 scale low 0.25 not in list",
                                "E0 Screen element Value [1] channel AO1.1 out of scale"}));

    // Below 71 a value's list is not checked; a radio group's is on every version.
    f.p->set_version([] { version v {module_modif(1553)}; v.modpo = 70; return v; }());
    EXPECT_EQ(f.check(), message_list{});
    // Nor when the output is not set by hand.
    f.p->set_version([] { version v {module_modif(1553)}; v.modpo = 76; return v; }());
    out.is_hand = false;
    EXPECT_EQ(f.check(), message_list{});

    // A radio group's list is checked even with the list type left at its default and on 1601 at
    // 74, and its tolerance merges 0 and 0.000001.
    scheme_root g(1601, 1, 74);
    g.ao("AO1.1").is_hand = true;
    msch_element& radio = g.add(K::radio);
    radio.channel = cnumber::parse("AO1.1");
    radio.value_items.count = 2;
    radio.value_items.items[0].value = "0";
    radio.value_items.items[1].value = "0.000001";
    EXPECT_EQ(g.check(), message_list{"E0 Screen element Radiog [1] value 0 dublicated"});
}

TEST(msch_screen_checks, numbered_lists_and_their_capacity)
{
    scheme_root f(1601, 1, 80);
    analog_output& out = f.ao("AO1.1");
    out.is_hand = true;
    out.has_init_value = true;
    out.init_value = 4;
    // The numbered list holds 9, 4, 100.5: the init value 4 is present and 100.5 falls outside
    // AO1.1's scale.
    msch_element& e = f.add(K::cvalue);
    e.channel = cnumber::parse("AO1.1");
    e.value_items.type = msch_list_type_definition::number;
    e.value_items.count = 3;
    e.value_items.numbers[0] = "9";
    e.value_items.numbers[1] = "4";
    e.value_items.numbers[2] = "100,5";
    // No order check for numbers.
    EXPECT_EQ(f.check(), message_list{"E0 Screen element CValue [1] channel AO1.1 out of scale"});
    // Messages come in the order duplicate, missing init value, then out of scale, matching the
    // order seen in the named lists.
    e.value_items.numbers[1] = "9";
    EXPECT_EQ(f.check(), (message_list{"E0 Screen element CValue [1] value 9 dublicated",
                                "E0 Screen element CValue [1] channel AO1.1 init value 4 not in list",
                                "E0 Screen element CValue [1] channel AO1.1 out of scale"}));

    // The panel keeps 40 entries; a longer list is refused, whatever the kind.
    scheme_root g(1553, 1, 76);
    // The capacity check fires on a plain bar too; only the element whose count exceeds 40 (field
    // 0) is reported.
    g.add(K::bar).value_items.count = 41;
    g.add(K::bar, 100).value_items.count = 40;
    EXPECT_EQ(g.check(), message_list{"E0 Screen element Bar [1] items count exceeded 40"});
}

TEST(msch_screen_checks, buttons_and_their_faceplates)
{
    scheme_root f(1601, 1, 80);
    discrete_output& out = f.dout("DO1.1");
    out.is_hand = true;
    msch_element& b = f.add(K::button);
    // The button's default channel is DO1.1. Editing a hand-set output of another type draws a
    // warning until the type is control.
    b.edit = true;
    EXPECT_EQ(f.check(), message_list{"W0 Screen element Button [1] channel DO1.1 must be CONTROL"});
    out.type = out_type_definition::control;
    EXPECT_EQ(f.check(), message_list{});

    // Faceplate numbers are 0-based indices, so with three faceplates the number 3 does not exist,
    // while 2 names the 512 by 300 one.
    for (int i = 0; i < 3; ++i)
        f.p->screens.faces().push_back(msch_face());
    f.p->screens.faces().at(2).face_size_x = 512;
    f.p->screens.faces().at(2).face_size_y = 300;
    b.mnemo_button = true;
    b.butt_mnemo_num = 3;
    // The faceplate's sides are checked on the 1601 canvas: 600 + 512 = 1112 and 500 + 300 = 800
    // fall outside, while 512 + 512 = 1024 and 418 + 300 = 718 lie exactly on the limits.
    b.mnemo_x = 600;
    b.mnemo_y = 500;
    EXPECT_EQ(f.check(), message_list{"E0 Screen element Button [1] mnemo num not exist"});
    b.butt_mnemo_num = 2;
    EXPECT_EQ(f.check(), (message_list{"E0 Screen element Button [1] face right side out of canvas",
                                "E0 Screen element Button [1] bottom side out of canvas"}));
    b.mnemo_x = 512;
    b.mnemo_y = 418;
    EXPECT_EQ(f.check(), message_list{});
    // Taking the reference from a channel replaces the faceplate checks with a check of ref_chan,
    // here the disabled AI5.5.
    b.is_ref_num = true;
    b.ref_chan = cnumber::parse("AI5.5");
    EXPECT_EQ(f.check(), message_list{"W0 Button [1] AI5.5 is disabled"});

    // Faceplate jumps are checked from 80 only.
    f.p->set_version([] { version v {module_modif(1601)}; v.verpo = 1; v.modpo = 79; return v; }());
    b.is_ref_num = false;
    b.butt_mnemo_num = 9;
    EXPECT_EQ(f.check(), message_list{});
}

TEST(msch_screen_checks, controls_shown_on_the_panel)
{
    scheme_root f(1553, 1, 76);
    f.add(K::control);
    EXPECT_EQ(f.check(), message_list{});
    // The regulator is now shown only on panel index 1, not on the scheme's panel at index 0.
    f.root->regs.at(0).panel.panel_enabled[0] = false;
    f.root->regs.at(0).panel.panel_enabled[1] = true;
    // The message embeds the regulator reference's display text, built by the same cnumber call
    // the code uses.
    EXPECT_EQ(f.check(), message_list{"W0 Screen element Control [1] - " + cnumber::parse("REG1").to_display_text()
                               + " must be enabled in panel"});
}

TEST(msch_screen_checks, library_images)
{
    scheme_root f(1601, 1, 80);
    f.p->screens.mschs().images.push_back({"pump", {1}, 1, 1});
    msch_element& banner = f.add(K::banner);
    banner.banner_items[0].ipath = "pump";
    // The library lookup is case-sensitive: "pump" is found, but "Pump" is not.
    banner.banner_items[2].ipath = "Pump";
    msch_element& button = f.add(K::button, 100);
    button.button_states.items[3].ipath = "valve";
    EXPECT_EQ(f.check(), (message_list{"W0 Screen element Banner [1] image Pump not in library",
                                "W1 Screen element Button [2] image valve not in library"}));

    // On 1553 at 76 banner images are not looked up, while button state images still are.
    scheme_root g(1553, 1, 76);
    g.add(K::banner).banner_items[1].ipath = "x";
    g.add(K::button, 100).button_states.items[0].ipath = "y";
    EXPECT_EQ(g.check(), message_list{"W1 Screen element Button [2] image y not in library"});
}

TEST(msch_screen_checks, kinds_by_version_and_type)
{
    struct row {
        std::uint32_t modif;
        std::uint8_t verpo, modpo;
        std::uint32_t kind;
        bool fan;
        message_list expected;
    };
    // Builds the version text exactly as messages embed it, so expected texts follow
    // version::to_string.
    const auto version_text = [](std::uint32_t modif, std::uint8_t verpo, std::uint8_t modpo) {
        version v {module_modif(modif)};
        v.verpo = verpo;
        v.modpo = modpo;
        return v.to_string();
    };
    const std::string v67 = version_text(1553, 1, 67);
    const std::string v70 = version_text(1553, 1, 70);
    const std::string v72 = version_text(1601, 1, 72);
    // Lower bounds: trend and control from 68 on 1553, buttons from 71, icons from 73 on 1601,
    // radio and cvalue from 74, and time from 78. CBar and cvalue never appear on 1553, nor param
    // on 1585. Per-version refusals read "this version panel", and per-type refusals read "in
    // panel".
    const std::vector<row> rows {
        {1553, 1, 67, K::trend, false, {"E0 Element Trend [1] can't be in version " + v67}},
        {1553, 1, 68, K::trend, false, {}},
        {1553, 1, 67, K::control, false, {"E0 Element Control [1] can't be in version " + v67}},
        {1553, 1, 68, K::control, false, {}},
        {1553, 1, 70, K::button, false, {"E0 Element Button [1] can't be in version " + v70}},
        {1553, 1, 71, K::button, false, {}},
        {1601, 1, 72, K::icon, true,
         {"E0 Element Icon [1] can't be in version " + v72, "E0 Element Icon [1] can't be FAN in version " + v72}},
        {1601, 1, 73, K::icon, true, {}},
        {1553, 1, 76, K::cbar, false, {"E0 Element CBar [1] can't be in panel " + model(1553)}},
        {1585, 1, 76, K::param, false, {"E0 Element Param [1] can't be in panel " + model(1585)}},
        {1601, 1, 73, K::param, false, {}},
        {1601, 1, 73, K::radio, false, {"E0 Element Radiog [1] can't be in this version panel " + model(1601)}},
        {1601, 1, 74, K::radio, false, {}},
        {1601, 1, 73, K::cvalue, false, {"E0 Element CValue [1] can't be in this version panel " + model(1601)}},
        {1553, 1, 76, K::cvalue, false, {"E0 Element CValue [1] can't be in panel " + model(1553)}},
        {1601, 1, 77, K::time, false, {"E0 Element Time [1] can't be in this version panel " + model(1601)}},
        {1601, 1, 78, K::time, false, {}},
        {1553, 1, 76, K::image, false, {"E0 Element Image [1] can't be in this version panel " + model(1553)}},
        {1601, 1, 78, K::image, false, {}},
    };
    for (const row& r : rows) {
        scheme_root f(r.modif, r.verpo, r.modpo);
        msch_element& e = f.add(r.kind);
        // Each row checks a single element, so only the kind's own rules can produce messages.
        e.width = e.height = 10;
        // A fan icon on 72 draws a second error after the general refusal of icons, both with
        // field 0.
        if (r.fan)
            e.icon = msch_icon_definition::fan;
        EXPECT_EQ(f.check(), r.expected) << r.modif << " " << int(r.modpo) << " " << r.kind;
    }
}

TEST(msch_screen_checks, parameter_font_and_pulse_outputs)
{
    scheme_root f(1601, 1, 80);
    msch_element& param = f.add(K::param);
    // On DI1.1 the parameter type tagged 2 is refused, while g leaves the parameter on its default
    // channel and draws nothing.
    param.param_type = tagged_enum<msch_param_type_definition>(2);
    param.channel = cnumber::parse("DI1.1");
    msch_element& big = f.add(K::value, 100);
    // Font size 6 is refused on 1601 with verpo 1 at 80 but accepted with verpo 2.
    big.font_size = 6;
    msch_element& pulse = f.add(K::bar, 200);
    pulse.channel = cnumber::parse("DO1.1");
    // A bar bound to a discrete output of rim or pwm type is an error on both verpo levels.
    f.dout("DO1.1").type = out_type_definition::rim;
    EXPECT_EQ(f.check(), (message_list{"E0 Element Param [1] may be SCALE for ai or ao chan",
                                "E1 Element Value [2] can't have fontsize 6 in this version panel " + model(1601),
                                "E2 Screen element Bar [3] channel DO1.1 can't be RIM or PWM"}));

    // verpo 2 panels take the larger fonts; a scale parameter of an analog input is right.
    scheme_root g(1601, 2, 80);
    g.add(K::param).param_type = tagged_enum<msch_param_type_definition>(2);
    g.add(K::value, 100).font_size = 6;
    g.dout("DO1.1").type = out_type_definition::pwm;
    g.add(K::bar, 200).channel = cnumber::parse("DO1.1");
    EXPECT_EQ(g.check(), message_list{"E2 Screen element Bar [3] channel DO1.1 can't be RIM or PWM"});
}

TEST(msch_screen_checks, edited_outputs_of_network_node_groups)
{
    scheme_root f(1553, 1, 76);
    node n;
    // Node 1, the second node, has one item that starts and ends at group 80. Node 0 is empty, and
    // the message names node 1 through node_caption(1).
    n.push_back(node_item{cnumber::from_group(80), cnumber::from_group(80)});
    f.root->nodes.push_back(node());
    f.root->nodes.push_back(n);
    f.dout("DO1.1").is_hand = true;
    f.dout("DO1.1").type = out_type_definition::control;
    msch_element& b = f.add(K::button);
    // The group rule needs the edit flag: without it, a hand-set control output of a configured
    // group draws nothing.
    EXPECT_EQ(f.check(), message_list{});
    b.edit = true;
    EXPECT_EQ(f.check(), message_list{"E0 Element Button [1]: assigned edit attribute but chan DO1.1 group configured in "
                               + node_caption(1)});
    // Once the output is no longer set by hand, the group rule no longer applies.
    f.dout("DO1.1").is_hand = false;
    EXPECT_EQ(f.check(), message_list{});
}

TEST(msch_screen_checks, overlapping_pairs)
{
    // Every overlap warning in these cases carries field 0, whichever pair it names, and the names
    // use 1-based element numbers.
    const auto named = [](int a, int b) {
        return "W0 Bar [" + std::to_string(a) + "] и Bar [" + std::to_string(b) + "] пересекаются";
    };
    scheme_root f(1553, 1, 76);
    for (int i = 0; i < 3; ++i) {
        msch_element& e = f.add(K::bar, 10, 10);
        e.width = 20;
        e.height = 20;
    }
    // Three identical boxes give each pair once, earlier number first, ordered by the first
    // element and then by the second.
    EXPECT_EQ(f.check(), (message_list{named(1, 2), named(1, 3), named(2, 3)}));

    // Edges that touch do not overlap; the same top-left corner does, whatever the size.
    scheme_root g(1553, 1, 76);
    // The first three boxes only touch at x = 10 or y = 10; the two boxes at (300, 300) share a
    // corner, one of them with zero size.
    for (const auto& box : std::vector<std::vector<int>>{{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 10, 10, 10},
                                                          {300, 300, 0, 0}, {300, 300, 50, 50}}) {
        msch_element& e = g.add(K::bar, box[0], box[1]);
        e.width = std::uint32_t(box[2]);
        e.height = std::uint32_t(box[3]);
    }
    EXPECT_EQ(g.check(), message_list{named(4, 5)});

    // Only the later element's corner lies in the earlier one: found with the later outside.
    scheme_root h(1553, 1, 76);
    msch_element& a = h.add(K::bar, 0, 0);
    a.width = a.height = 100;
    // b spans 90 to 110 across a's right edge at 100, so b's top-left corner lies in a but no
    // corner of a lies in b.
    msch_element& b = h.add(K::bar, 90, 10);
    b.width = b.height = 20;
    EXPECT_EQ(h.check(), message_list{named(2, 1)});
}

TEST(msch_screen_checks, canvas_and_faceplate_bounds)
{
    scheme_root f(1553, 1, 76);
    // On 1553 the right edge 703 + 70 = 773 fits and 774 does not; a negative left is out as well.
    msch_element& e = f.add(K::bar, 703, 500);
    e.width = 70;
    e.height = 91;
    EXPECT_EQ(f.check(), message_list{});
    e.left = 704;
    EXPECT_EQ(f.check(), message_list{"E0 Bar [1] out of canvas"});
    e.left = -1;
    EXPECT_EQ(f.check(), message_list{"E0 Bar [1] out of canvas"});

    // The large canvas goes with the module list's type.
    scheme_root g(1601, 1, 80);
    // On 1601 at 80, 954 + 70 = 1024 and 627 + 91 = 718 fit; a top of 628 gives 719 and falls out.
    msch_element& wide = g.add(K::bar, 954, 627);
    wide.width = 70;
    wide.height = 91;
    EXPECT_EQ(g.check(), message_list{});
    wide.top = 628;
    EXPECT_EQ(g.check(), message_list{"E0 Bar [1] out of canvas"});

    // Below the title bar, inside the faceplate's size.
    g.p->screens.faces().push_back(msch_face());
    msch_face& face = g.p->screens.faces().at(0);
    face.face_size_x = 200;
    face.face_size_y = 100;
    msch_element& inner = face.add_element(K::bar);
    // Inside a 200 by 100 faceplate, the top must be at least 40 and the bottom at most 100: 40 +
    // 60 = 100 fits, 39 is too high, and 41 + 60 = 101 is too low.
    inner.left = 150;
    inner.top = 40;
    inner.width = 50;
    inner.height = 60;
    EXPECT_EQ(g.check(face), message_list{});
    inner.top = 39;
    EXPECT_EQ(g.check(face), message_list{"E0 Bar [1] out of canvas"});
    inner.top = 41;
    EXPECT_EQ(g.check(face), message_list{"E0 Bar [1] out of canvas"});
}

TEST(msch_screen_checks, extra_strings_from_80)
{
    scheme_root f(1601, 2, 80);
    // Places value lists on a 100-point grid, ten per row, all bound to AO1.1, which is not set by
    // hand, so only the string total is checked.
    const auto long_list = [&f](int i, std::uint32_t count) {
        msch_element& e = f.add(K::value, (i % 10) * 100, (i / 10) * 100);
        e.channel = cnumber::parse("AO1.1");
        e.value_items.type = msch_list_type_definition::names;
        e.value_items.count = count;
    };
    // 46 lists of 40 plus 36 plus 8 make 1884 strings, which pass; raising one count to 37 makes
    // 1885 and exceeds the total.
    for (int i = 0; i < 46; ++i)
        long_list(i, 40);
    long_list(46, 36);
    long_list(47, 8);
    EXPECT_EQ(f.check(), message_list{});
    f.scheme().at(46).value_items.count = 37;
    EXPECT_EQ(f.check(), message_list{"E-1 Extra string counts exceeded"});
    // With verpo 1 at 79 the total is not checked at all.
    f.p->set_version([] { version v {module_modif(1601)}; v.verpo = 1; v.modpo = 79; return v; }());
    EXPECT_EQ(f.check(), message_list{});
}

TEST(msch_screen_checks, outside_a_panel_nothing_is_checked)
{
    msch_screen loose;
    // A default validator has no root, and a screen outside any panel produces no messages.
    validator v;
    loose.validate(v);
    EXPECT_TRUE(v.empty());
}

TEST(msch_screen_checks, the_panel_checks_schemes_and_faceplates)
{
    scheme_root f(1601, 2, 80);
    f.add(K::bar);
    f.p->screens.faces().push_back(msch_face());
    msch_face& face = f.p->screens.faces().at(0);
    // The scheme's bar at (0, 0) passes, while the faceplate bar at top 39 is above the title bar.
    face.add_element(K::bar).top = 39;
    validator v(f.root.get());
    f.p->validate(v);
    std::vector<std::pair<const unit*, std::string>> about;
    // The panel check can report other objects too, so only messages attributed to the scheme or
    // the faceplate are kept; their texts carry no severity or field prefix.
    for (const validator_message& m : v.messages)
        if (m.object == &f.scheme() || m.object == &face)
            about.emplace_back(m.object, m.text);
    EXPECT_EQ(about, (std::vector<std::pair<const unit*, std::string>>{{&face, "Bar [1] out of canvas"}}));
}
