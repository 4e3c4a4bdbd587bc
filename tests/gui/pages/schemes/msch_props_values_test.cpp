// The scheme sheet's values: what a binding shows of an element, what each edit writes into the
// element or the scheme with its dependent adjustments, one undo step per edit, pictures picked
// from the panel's library, the scheme's background file, and bindings that change nothing.
#include "msch_props_edit_support.h"

#include "gui/framework/property_manager.h"
#include "gui/pages/schemes/msch_canvas.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/schemes/msch_screen.h"

#include "support/full_config.h"
#include "support/gui_dialog_script.h"
#include "support/project_text.h"
#include "support/temp_dir.h"

#include <QDialog>
#include <QFile>
#include <QToolButton>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace scheme_test;
using K = msch_element_definition;

// Extends the sheet fixture with helpers that prepare outputs the panel can drive by hand, and
// with a silent setter, so a test can call apply_element_property itself and check a single write
// apart from the signal path.
class sheet_values : public sheet_fixture {
protected:
    // A discrete output the panel may switch by hand: enabled, shown on panel 0, a control
    // output without a formula.
    void hand_output(const char* name)
    {
        // dynamic_cast yields null when the channel found is not a discrete output, and the
        // assertion then returns from this helper only, not from the calling test.
        auto* out = dynamic_cast<discrete_output*>(root_->chans.find_channel(cnumber::parse(name)));
        ASSERT_NE(out, nullptr);
        out->enabled = true;
        out->psettings.items[0].enabled = true;
        out->type = 1;
        out->is_hand = true;
    }
    // An analog output the panel may set by hand.
    void hand_analog_output(const char* name)
    {
        // As in hand_output: a channel of another class gives null here, and the assertion ends
        // only this helper.
        auto* out = dynamic_cast<analog_output*>(root_->chans.find_channel(cnumber::parse(name)));
        ASSERT_NE(out, nullptr);
        out->enabled = true;
        out->psettings.items[0].enabled = true;
        out->is_hand = true;
    }

    // The value with the manager's signals blocked, as a fill sets it.
    void quietly(QtProperty* p, const QVariant& v)
    {
        // The blocker lives to the end of this helper, so only this setValue is silenced and later
        // edits in the test reach the manager's signals again.
        const QSignalBlocker blocked(manager());
        sheet()->setValue(p, v);
    }
};

// Rows show stored numbers plus one: font size 2 shows 3 and typing 1 stores 0. Mnemo 4 shows 5,
// move 6 shows 7, and typing 1 into the move row stores 0 while mnemo stays 4.
TEST_F(sheet_values, numbers_kept_one_less_show_one_more_and_each_edit_is_one_undo_step)
{
    make_panel(device_code::panel_1601, 80);
    msch_element& v = add(scheme(), K::value, 100, 100, 70, 17);
    v.font_size = 2;
    msch_element& b = add(scheme(), K::button, 300, 100, 80, 40);
    b.butt_mnemo_num = 4;
    b.butt_move_num = 6;
    b.move_button = true;
    show(scheme());

    bind(v, { sheet()->font_size_prop });
    EXPECT_EQ(sheet()->font_size_prop->value().toInt(), 3);
    // steps() counts the canvas's undo steps, so the difference after each edit is the number of
    // steps that edit recorded.
    std::size_t before = steps();
    spin(sheet()->font_size_prop, 1);
    EXPECT_EQ(scheme().at(0).font_size, 0);
    EXPECT_EQ(steps(), before + 1);

    msch_element& button = scheme().at(1);
    // Both button rows are bound at once; the later edit of one must leave the other's stored
    // number alone.
    bind(button, { sheet()->button_move_num_prop, sheet()->button_mnemo_num_prop });
    EXPECT_EQ(sheet()->button_mnemo_num_prop->value().toInt(), 5);
    EXPECT_EQ(sheet()->button_move_num_prop->value().toInt(), 7);
    before = steps();
    spin(sheet()->button_move_num_prop, 1);
    EXPECT_EQ(scheme().at(1).butt_move_num, 0u);
    EXPECT_EQ(scheme().at(1).butt_mnemo_num, 4u);
    EXPECT_EQ(steps(), before + 1);
}

// Each flag row i stands for bit 1 << i of limits and the break row for bit 64. Bit 128 has no row
// and must survive edits of the other bits.
TEST_F(sheet_values, the_limit_flags_and_break_make_the_limits_byte_and_keep_the_bit_no_row_shows)
{
    make_panel(device_code::panel_1553, 70);
    msch_element& own = add(scheme(), K::banner, 100, 100, 100, 50);
    own.channel = cnumber::parse("AI1.1");
    // 2 | 4 is 6, so flag rows 1 and 2 show checked when bound.
    own.limits = 2 | 4;
    msch_element& kept = add(scheme(), K::banner, 100, 200, 100, 50);
    kept.limits = 128;
    kept.banner_items[0].lims = 128 | 1;
    show(scheme());

    bind(scheme().at(0), { sheet()->limits_prop });
    const QList<QtVariantProperty*>& flags = sheet()->limit_props;
    EXPECT_TRUE(flags[1]->value().toBool());
    EXPECT_TRUE(flags[2]->value().toBool());
    const std::size_t before = steps();
    // Flags 0 and 5 and the break add 1, 32 and 64. Clearing flags 1 and 2 removes 2 and 4. From 6
    // this leaves 1 + 32 + 64 = 97, and each of the five clicks is its own step.
    check(flags[0], true);
    check(flags[5], true);
    check(sheet()->break_prop, true);
    check(flags[1], false);
    check(flags[2], false);
    EXPECT_EQ(scheme().at(0).limits, 97); // LL + HH + break
    EXPECT_EQ(steps(), before + 5);

    // Bit 7 has no row: an edit of another flag leaves it as the project holds it.
    bind(scheme().at(1), { sheet()->limits_prop, sheet()->priorities[0].group });
    // Flag 3 adds bit 8 to the stored 128, giving 136: the row-less bit is read back from the
    // element, not rebuilt from rows.
    check(flags[3], true);
    EXPECT_EQ(scheme().at(1).limits, 128 | 8);
    // The priority's break row writes bit 64 into that banner item's own lims (129 becomes 193),
    // not into the element's limits.
    check(sheet()->priorities[0].break_, true);
    EXPECT_EQ(scheme().at(1).banner_items[0].lims, 128 | 64 | 1);
}

// Each case starts from bgcolor 0x1234, status 0, button mode 2 and channel AO1.1, then picks a
// new channel. The table lists which of icon, background, status and mode that choice rewrites.
TEST_F(sheet_values, a_new_channel_adjusts_the_icon_status_and_button_mode)
{
    make_panel(device_code::panel_1601, 80);
    struct {
        const char* what;
        std::uint32_t kind;
        std::uint32_t icon;
        const char* channel;
        std::uint32_t want_icon;
        std::uint16_t want_bgcolor;
        std::uint32_t want_status;
        std::uint32_t want_mode;
    } const cases[] = {
        { "a regulator makes a valve on green", K::icon, 4, "REG1", 2, 0x0400, 0, 2 },
        { "a discrete output makes a sensor a pump", K::icon, 4, "DO1.1", 0, 0x1234, 0, 2 },
        { "a discrete output sets a valve to work", K::icon, 2, "DO1.2", 2, 0x1234, 1, 2 },
        { "an analog input makes any icon a sensor", K::icon, 2, "AI1.1", 4, 0x1234, 0, 2 },
        { "a discrete input makes a button plain", K::button, 0, "DI1.1", 0, 0x1234, 0, 0 },
        { "a discrete input on an icon is a sensor", K::icon, 0, "DI1.1", 4, 0x1234, 0, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the scheme before each case keeps the case's element at index 0 and stops
        // elements from earlier cases piling up.
        scheme().resize(0);
        msch_element& e = add(scheme(), c.kind, 100, 100, 40, 40);
        e.icon = c.icon;
        e.bgcolor = 0x1234;
        e.status = 0;
        e.butt_mode = 2;
        e.channel = cnumber::parse("AO1.1");
        show(scheme());
        bind(scheme().at(0), { sheet()->channel_prop });
        const std::size_t before = steps();
        auto* box = editor<TreeBox>(sheet()->channel_prop);
        ASSERT_NE(box, nullptr);
        // The tree box is searched by the channel text stored under Qt::UserRole, the same path a
        // user's pick takes.
        box->select(QString::fromLatin1(c.channel), Qt::UserRole);
        const msch_element& after = scheme().at(0);
        EXPECT_EQ(after.channel, cnumber::parse(c.channel));
        EXPECT_EQ(after.icon.value(), c.want_icon);
        EXPECT_EQ(after.bgcolor, c.want_bgcolor);
        EXPECT_EQ(after.status.value(), c.want_status);
        EXPECT_EQ(after.butt_mode.value(), c.want_mode);
        // The channel and every adjustment it brings count as one undo step.
        EXPECT_EQ(steps(), before + 1);
    }
}

// A gauge's width and height rows have a minimum of 40 and tie width to height. A value's rows
// have a minimum of 2 and leave width alone.
TEST_F(sheet_values, a_gauge_grows_as_wide_as_high_and_its_rows_start_at_forty)
{
    make_panel(device_code::panel_1601, 80);
    msch_element& gauge = add(scheme(), K::gauge, 100, 100, 60, 60);
    msch_element& value = add(scheme(), K::value, 300, 100, 60, 60);
    show(scheme());

    bind(gauge);
    EXPECT_EQ(sheet()->width_prop->attributeValue(QStringLiteral("minimum")).toInt(), 40);
    EXPECT_EQ(sheet()->height_prop->attributeValue(QStringLiteral("minimum")).toInt(), 40);
    // Set silently and then applied directly, so the test sees only what apply_element_property
    // writes: height 70 also sets the gauge's width to 70.
    quietly(sheet()->height_prop, 70);
    sheet()->apply_element_property(gauge, sheet()->height_prop);
    EXPECT_EQ(gauge.width, 70u);
    EXPECT_EQ(gauge.height, 70u);

    bind(value);
    EXPECT_EQ(sheet()->width_prop->attributeValue(QStringLiteral("minimum")).toInt(), 2);
    EXPECT_EQ(sheet()->height_prop->attributeValue(QStringLiteral("minimum")).toInt(), 2);
    // Read after show, because the canvas may already have fitted the value's width. The check is
    // that the height edit leaves that fitted width unchanged.
    const std::uint32_t width = value.width; // as the canvas draws it
    quietly(sheet()->height_prop, 70);
    sheet()->apply_element_property(value, sheet()->height_prop);
    EXPECT_EQ(value.width, width);
    EXPECT_EQ(value.height, 70u);
}

// The 300 by 200 face holds a value at left 250 with width 60, so its right edge is at 310 and any
// width below that is refused.
TEST_F(sheet_values, a_faceplate_refuses_a_size_that_cuts_an_element_off_and_counts_positions_signed)
{
    panel& p = make_panel(device_code::panel_1601, 80);
    p.screens.faces().resize(1);
    msch_face& f = p.screens.faces().at(0);
    f.face_size_x = 300;
    f.face_size_y = 200;
    add(f, K::value, 250, 50, 60, 20);
    show(f);
    const std::size_t before = steps();
    bind_scheme(f, { sheet()->size_x_prop, sheet()->size_y_prop });

    // 305 would cut the element off: the face stays 300 and the row is set back to 300. 310 fits
    // exactly and is taken.
    spin(sheet()->size_x_prop, 305);
    EXPECT_EQ(f.face_size_x, 300u);
    EXPECT_EQ(sheet()->size_x_prop->value().toInt(), 300);
    spin(sheet()->size_x_prop, 310);
    EXPECT_EQ(f.face_size_x, 310u);

    // An element left of and above the frame: its right and lower edges count, not the
    // position as an unsigned number.
    msch_element& out = f.at(0);
    // With left -20 and top -10 the right edge is -20 + 60 = 40 and the lower edge is -10 + 20 =
    // 10, so widths down to 40 and heights down to 10 fit. Read as unsigned, -20 would be huge and
    // would refuse any size.
    out.left = -20;
    out.top = -10;
    spin(sheet()->size_x_prop, 100);
    EXPECT_EQ(f.face_size_x, 100u);
    spin(sheet()->size_y_prop, 150);
    EXPECT_EQ(f.face_size_y, 150u);
    // Scheme rows record no undo step.
    EXPECT_EQ(steps(), before);
}

// Clearing the edit channel resets blocked_type from 2 to 0 in the same step. Turning on the move
// switch turns on edit with it. Choosing the checkbox mode turns the move switch off.
TEST_F(sheet_values, the_button_switches_set_edit_and_clear_each_other_in_one_step)
{
    make_panel(device_code::panel_1601, 80);
    hand_output("DO1.1");
    msch_element& b = add(scheme(), K::button, 100, 100, 80, 40);
    b.channel = cnumber::parse("DO1.1");
    b.edit = true;
    b.edit_chan = cnumber::parse("DO2.5");
    b.button_states.blocked_type = 2;
    show(scheme());
    bind(scheme().at(0), { sheet()->move_button_prop, sheet()->edit_prop, sheet()->button_mode_prop,
                             sheet()->edit_channel_prop, sheet()->blocked_type_prop });
    msch_element& e = scheme().at(0);

    // A cleared edit channel is no valid reference any more: nothing is blocked.
    std::size_t before = steps();
    // The editor is looked up from the bound row; a null means the row has no open editor.
    auto* box = editor<TreeBox>(sheet()->edit_channel_prop);
    ASSERT_NE(box, nullptr);
    box->on_clear();
    EXPECT_FALSE(e.edit_chan.is_valid());
    EXPECT_EQ(e.button_states.blocked_type.value(), 0u);
    // The blocked-type row must show 0 as well, not only the element, or the next fill would write
    // the stale 2 back.
    EXPECT_EQ(sheet()->enum_value<msch_block_type_definition>(sheet()->blocked_type_prop).value(), 0u);
    EXPECT_EQ(steps(), before + 1);

    e.edit = false;
    bind(scheme().at(0), { sheet()->move_button_prop, sheet()->edit_prop, sheet()->button_mode_prop });
    before = steps();
    // Edit was cleared just before binding, so the row showing true afterwards proves the move
    // switch rewrote it within the same step.
    check(sheet()->move_button_prop, true);
    EXPECT_TRUE(e.move_button);
    EXPECT_TRUE(e.edit);
    EXPECT_TRUE(sheet()->edit_prop->value().toBool());
    EXPECT_EQ(steps(), before + 1);

    choose(sheet()->button_mode_prop, 1); // checkbox
    EXPECT_EQ(e.butt_mode.value(), 1u);
    EXPECT_FALSE(e.move_button);
}

TEST_F(sheet_values, number_texts_are_sorted_within_the_item_count_as_typed)
{
    make_panel(device_code::panel_1601, 80);
    hand_analog_output("AO1.1");
    msch_element& e = add(scheme(), K::cvalue, 100, 100, 80, 40);
    e.channel = cnumber::parse("AO1.1");
    e.value_items.type = 1;
    e.value_items.count = 2;
    e.value_items.numbers[2] = "2";
    show(scheme());
    bind(scheme().at(0), { sheet()->numbers_prop });
    // Number 3 lies past the count: it keeps its place.
    type(sheet()->number_props[0], QStringLiteral("10"));
    type(sheet()->number_props[1], QStringLiteral("9.5"));
    const msch_element& after = scheme().at(0);
    EXPECT_EQ(after.value_items.numbers[0], "9.5");
    EXPECT_EQ(after.value_items.numbers[1], "10");
    EXPECT_EQ(after.value_items.numbers[2], "2");
}

// Changing the kind keeps the channel if the new kind can use it, swaps in a suitable one if not,
// and leaves kinds the filter does not know alone. TBL1 on a stream stays TBL1.
TEST_F(sheet_values, a_new_kind_takes_its_default_size_and_a_channel_it_can_use)
{
    make_panel(device_code::panel_1601, 80);
    struct {
        const char* what;
        const char* channel;
        std::uint32_t kind;
        const char* want;
    } const cases[] = {
        { "a regulator cannot feed a gauge", "REG1", K::gauge, "AI1.1" },
        { "a cyclogram shows a stage", "REG1", K::cyclo, "STG1" },
        { "a stream takes discrete channels", "AI1.1", K::stream, "DI1.1" },
        { "a table is no kind the filter knows", "TBL1", K::stream, "TBL1" },
        { "a bar takes a regulator", "REG2", K::bar, "REG2" },
        { "a button takes a discrete output", "AO1.1", K::button, "DO1.1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scheme().resize(0);
        add(scheme(), K::value, 100, 100, 70, 17).channel = cnumber::parse(c.channel);
        show(scheme());
        bind(scheme().at(0), { sheet()->type_prop });
        const std::size_t before = steps();
        // Kind rows start at kind 1, so the row index is the kind minus one.
        choose(sheet()->type_prop, static_cast<int>(c.kind) - 1);
        EXPECT_EQ(scheme().at(0).type.value(), c.kind);
        EXPECT_EQ(scheme().at(0).channel, cnumber::parse(c.want));
        EXPECT_EQ(steps(), before + 1);
    }

    // The kind's default size, as the change gives it before the canvas fits the element.
    scheme().resize(0);
    msch_element& e = add(scheme(), K::value, 100, 100, 70, 17);
    show(scheme());
    bind(scheme().at(0));
    // Silent set plus direct apply shows the size that the kind change itself writes: a radio
    // becomes 6 by 16 and its list type becomes 2. A later change to gauge leaves 6 by 16 as it
    // is.
    quietly(sheet()->type_prop, K::radio - 1);
    sheet()->apply_element_property(e, sheet()->type_prop);
    EXPECT_EQ(e.width, 6u);
    EXPECT_EQ(e.height, 16u);
    EXPECT_EQ(e.value_items.type.value(), 2u);
    quietly(sheet()->type_prop, K::gauge - 1);
    sheet()->apply_element_property(e, sheet()->type_prop);
    EXPECT_EQ(e.width, 6u);
    EXPECT_EQ(e.height, 16u);
}

TEST_F(sheet_values, a_column_bar_turned_sideways_drops_its_list_and_keeps_its_legend_place)
{
    make_panel(device_code::panel_1601, 80);
    // A column bar standing upright (dir 0) with legend place 1 and list type 1.
    msch_element& e = add(scheme(), K::cbar, 100, 100, 40, 200);
    e.dir = 0;
    e.legend_pos = 1;
    e.value_items.type = 1;
    show(scheme());
    bind(scheme().at(0), { sheet()->direction_prop, sheet()->legend_pos_prop, sheet()->list_type_prop });
    // Upright, the legend row offers the vertical pair of names.
    EXPECT_EQ(sheet()->legend_pos_prop->attributeValue(QStringLiteral("enumNames")).toStringList(),
        (QStringList { QStringLiteral("downn"), QStringLiteral("upp") }));
    const std::size_t before = steps();
    // Turning it sideways in one step clears the list type to 0 and keeps legend index 1, while
    // the row's names switch to the horizontal pair.
    choose(sheet()->direction_prop, 1); // right
    const msch_element& after = scheme().at(0);
    EXPECT_EQ(after.dir.value(), 1u);
    EXPECT_EQ(after.value_items.type.value(), 0u);
    EXPECT_EQ(after.legend_pos.value(), 1u);
    EXPECT_EQ(sheet()->legend_pos_prop->attributeValue(QStringLiteral("enumNames")).toStringList(),
        (QStringList { QStringLiteral("leftt"), QStringLiteral("rightt") }));
    EXPECT_EQ(sheet()->legend_pos_prop->value().toInt(), 1);
    EXPECT_EQ(steps(), before + 1);
}

// A picture on a discrete channel shows 0 and 1 for its first two states whatever they store, here
// 7 and 8. The third shows its stored 9.
TEST_F(sheet_values, a_discrete_picture_shows_its_two_values_and_texts_past_a_rows_limit_as_stored)
{
    make_panel(device_code::panel_1601, 80);
    msch_element& e = add(scheme(), K::image, 100, 100, 40, 40);
    e.channel = cnumber::parse("DI1.1");
    e.image_states[0].value = "7";
    e.image_states[1].value = "8";
    e.image_states[2].value = "9";
    msch_element& long_text = add(scheme(), K::value, 100, 200, 70, 17);
    long_text.value_items.items[1].name = "a name of twenty chars";
    long_text.value_items.numbers[0] = "1234567";
    show(scheme());
    // Taken after show, so the final comparison proves that binding wrote back neither the shown 0
    // and 1 nor shortened texts.
    const std::string saved = test::project_text(*root_);

    bind(scheme().at(0));
    EXPECT_EQ(sheet()->image_states[0].value->value().toString(), QStringLiteral("0"));
    EXPECT_EQ(sheet()->image_states[1].value->value().toString(), QStringLiteral("1"));
    EXPECT_EQ(sheet()->image_states[2].value->value().toString(), QStringLiteral("9"));

    bind(scheme().at(1));
    // Texts longer than the row would accept are shown exactly as stored.
    EXPECT_EQ(sheet()->name_value_props[1].first->value().toString(), QStringLiteral("a name of twenty chars"));
    EXPECT_EQ(sheet()->number_props[0]->value().toString(), QStringLiteral("1234567"));
    // Another pair's edit leaves the long name as the project holds it.
    const QSignalBlocker blocked(manager());
    sheet()->setValue(sheet()->name_value_props[0].first, QStringLiteral("First"));
    sheet()->apply_element_property(scheme().at(1), sheet()->name_value_props[0].first);
    EXPECT_EQ(scheme().at(1).value_items.items[0].name, "First");
    EXPECT_EQ(scheme().at(1).value_items.items[1].name, "a name of twenty chars");
    // Clearing the name written just above returns the element to its saved state. The project
    // text then matches only if binding and the other pair's edit wrote nothing else.
    scheme().at(1).value_items.items[0].name.clear();
    EXPECT_TRUE(test::same_project_text(test::project_text(*root_), saved));
}

// A kind missing from the table makes fill_element throw std::out_of_range. The manager's signals
// must not stay blocked afterwards, and later edits must still work.
TEST_F(sheet_values, a_kind_the_table_lacks_raises_out_of_the_fill_and_leaves_the_signals_on)
{
    make_panel(device_code::panel_1601, 80);
    msch_element& e = add(scheme(), K::value, 100, 100, 70, 17);
    show(scheme());
    bind(scheme().at(0), { sheet()->transparent_prop });
    // As a damaged record could leave it: the enumeration holds its raw value and nothing else.
    const std::uint32_t unknown = 99;
    // The raw copy skips the enumeration's own assignment. The size check makes sure exactly the
    // field's bytes are overwritten.
    static_assert(sizeof(e.type) == sizeof(unknown));
    std::memcpy(static_cast<void*>(&e.type), &unknown, sizeof unknown);
    EXPECT_THROW(sheet()->fill_element(), std::out_of_range);
    EXPECT_FALSE(manager().signalsBlocked());
    // The sheet still takes edits.
    e.type = K::value;
    check(sheet()->transparent_prop, !e.transparent);
    EXPECT_EQ(e.transparent, sheet()->transparent_prop->value().toBool());
}

// ---- moves -------------------------------------------------------------------------------

TEST_F(sheet_values, a_key_or_mouse_move_is_one_undo_step_and_the_rows_follow_it)
{
    // The element spans 100 to 140 on both axes, so the drag's start point 120,120 lies inside it.
    make_panel(device_code::panel_1553, 75);
    add(scheme(), K::bar, 100, 100, 40, 40);
    show(scheme());
    bind(scheme().at(0), { sheet()->geometry_prop });
    // Key presses go to the focused widget, so without focus the arrow would not reach the canvas.
    canvas()->setFocus();

    std::size_t before = steps();
    // One arrow press moves the element 1 px: left 100 becomes 101, the x row follows, and undo
    // restores 100.
    key(canvas(), Qt::Key_Right);
    EXPECT_EQ(scheme().at(0).left, 101);
    EXPECT_EQ(sheet()->x_prop->value().toInt(), 101);
    EXPECT_EQ(steps(), before + 1);
    canvas()->undo();
    EXPECT_EQ(scheme().at(0).left, 100);

    bind(scheme().at(0), { sheet()->geometry_prop });
    before = steps();
    // Dragging from 120,120 to 150,130 moves by 30,10: left 130, top 110. The rows follow and the
    // whole drag is one step.
    drag(canvas(), QPoint(120, 120), QPoint(150, 130));
    EXPECT_EQ(scheme().at(0).left, 130);
    EXPECT_EQ(scheme().at(0).top, 110);
    EXPECT_EQ(sheet()->x_prop->value().toInt(), 130);
    EXPECT_EQ(sheet()->y_prop->value().toInt(), 110);
    EXPECT_EQ(steps(), before + 1);
    canvas()->undo();
    EXPECT_EQ(scheme().at(0).left, 100);
    EXPECT_EQ(scheme().at(0).top, 100);
}

TEST_F(sheet_values, a_geometry_row_edit_moves_the_element_in_one_step)
{
    make_panel(device_code::panel_1553, 75);
    add(scheme(), K::bar, 100, 100, 40, 40);
    show(scheme());
    bind(scheme().at(0), { sheet()->geometry_prop });
    const std::size_t before = steps();
    // A typed x counts as a move: one step that undo reverses to 100.
    spin(sheet()->x_prop, 140);
    EXPECT_EQ(scheme().at(0).left, 140);
    EXPECT_EQ(steps(), before + 1);
    canvas()->undo();
    EXPECT_EQ(scheme().at(0).left, 100);
}

// ---- pictures of the library -------------------------------------------------------------

class sheet_pictures : public sheet_values {
protected:
    // The PNG is drawn at the given size, and x and y carry the same size as the record's
    // dimensions.
    void add_image(panel& p, const std::string& name, std::uint32_t w, std::uint32_t h)
    {
        library_image image;
        image.name = name;
        image.data = png_bytes(static_cast<int>(w), static_cast<int>(h), Qt::red);
        image.x = w;
        image.y = h;
        p.screens.mschs().images.push_back(image);
    }
    // Two library pictures: one wider than the test elements (120 by 40) and one smaller (80 by
    // 30).
    panel& library_panel()
    {
        panel& p = make_panel(device_code::panel_1601, 80);
        add_image(p, "wide.png", 120, 40);
        add_image(p, "small.png", 80, 30);
        return p;
    }
    // Holds the scripted answers the picture and file prompts give instead of a user.
    test::scripted_prompt prompt;
};

// The picker reads from the bound panel's library. Picking wide.png copies its name, bytes and 120
// by 40 size into the banner's first record, and the 100 by 50 element becomes 120 by 40 in one
// step.
TEST_F(sheet_pictures, a_picked_picture_goes_into_its_record_and_widens_a_smaller_element)
{
    panel& p = library_panel();
    const auto wide = p.screens.mschs().images[0].data;
    add(scheme(), K::banner, 100, 100, 100, 50);
    show(scheme());
    bind(scheme().at(0), { sheet()->priorities[0].group });
    auto* picker = editor<imagepath>(sheet()->priorities[0].image);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->library_panel(), &p);

    const std::size_t before = steps();
    prompt.answer_image(QStringLiteral("wide.png"));
    picker->button_clicked();
    const msch_element& e = scheme().at(0);
    EXPECT_EQ(e.banner_items[0].ipath, "wide.png");
    EXPECT_EQ(e.banner_items[0].image.buf, wide);
    EXPECT_EQ(e.banner_items[0].image.x, 120u);
    EXPECT_EQ(e.banner_items[0].image.y, 40u);
    EXPECT_EQ(e.width, 120u);
    EXPECT_EQ(e.height, 40u);
    EXPECT_EQ(steps(), before + 1);
}

// The 80 by 30 picture fits the 100 by 50 button, so the element keeps its size while the record
// takes the picture's.
TEST_F(sheet_pictures, a_smaller_picture_an_unknown_name_and_a_cleared_one_keep_the_size)
{
    library_panel();
    add(scheme(), K::button, 100, 100, 100, 50);
    show(scheme());
    bind(scheme().at(0), { sheet()->states[0].group });

    auto* picker = editor<imagepath>(sheet()->states[0].image);
    ASSERT_NE(picker, nullptr);
    prompt.answer_image(QStringLiteral("small.png"));
    picker->button_clicked();
    const msch_element& e = scheme().at(0);
    EXPECT_EQ(e.button_states.items[0].ipath, "small.png");
    EXPECT_EQ(e.button_states.items[0].image.x, 80u);
    EXPECT_EQ(e.button_states.items[0].image.y, 30u);
    EXPECT_EQ(e.width, 100u);
    EXPECT_EQ(e.height, 50u);

    // A name the library lacks renames the record; its picture stays.
    const auto small = e.button_states.items[0].image;
    {
        const QSignalBlocker blocked(manager());
        // Set silently and passed straight to on_change, as a typed name would arrive. gone.png is
        // not in the library, so only the record's name changes and its picture bytes stay.
        sheet()->set_imagepath_value(sheet()->states[0].image, QStringLiteral("gone.png"));
    }
    sheet()->on_change(sheet()->states[0].image, QStringLiteral("gone.png"));
    EXPECT_EQ(scheme().at(0).button_states.items[0].ipath, "gone.png");
    EXPECT_EQ(scheme().at(0).button_states.items[0].image, small);

    // Cleared: no picture, the size it had is kept as the record's and the element's.
    picker = editor<imagepath>(sheet()->states[0].image);
    ASSERT_NE(picker, nullptr);
    // Clearing empties the name and bytes but keeps the record's 80 by 30 and the element's 100
    // wide.
    picker->on_clear();
    const msch_element& cleared = scheme().at(0);
    EXPECT_EQ(cleared.button_states.items[0].ipath, "");
    EXPECT_TRUE(cleared.button_states.items[0].image.buf.empty());
    EXPECT_EQ(cleared.button_states.items[0].image.x, 80u);
    EXPECT_EQ(cleared.button_states.items[0].image.y, 30u);
    EXPECT_EQ(cleared.width, 100u);
}

// An empty answer to the prompt cancels. Both pictures of state 0 are tried, the element must
// compare equal to its copy, no step is recorded, and the prompt must have been asked twice.
TEST_F(sheet_pictures, a_cancelled_library_leaves_the_element_and_the_history_alone)
{
    library_panel();
    msch_element& e = add(scheme(), K::image, 100, 100, 40, 40);
    e.image_states[0].ipath = "small.png";
    show(scheme());
    bind(scheme().at(0), { sheet()->image_states[0].group });
    const msch_element before = scheme().at(0);
    const std::size_t steps_before = steps();
    for (QtProperty* p : { static_cast<QtProperty*>(sheet()->image_states[0].image1),
             static_cast<QtProperty*>(sheet()->image_states[0].image2) }) {
        auto* picker = editor<imagepath>(p);
        ASSERT_NE(picker, nullptr);
        prompt.answer_image(QString());
        picker->button_clicked();
    }
    EXPECT_EQ(scheme().at(0), before);
    EXPECT_EQ(scheme().at(0).image_states[0].ipath, "small.png");
    EXPECT_EQ(steps(), steps_before);
    EXPECT_EQ(prompt.asked().size(), 2u);

    // Both pictures of a state, each into its own half of the record.
    auto* second = editor<imagepath>(sheet()->image_states[0].image2);
    ASSERT_NE(second, nullptr);
    // The second picker writes only the second half of the record (ipath2, image2). The first name
    // stays small.png, and the 120 wide picture widens the 40 wide element.
    prompt.answer_image(QStringLiteral("wide.png"));
    second->button_clicked();
    EXPECT_EQ(scheme().at(0).image_states[0].ipath, "small.png");
    EXPECT_EQ(scheme().at(0).image_states[0].ipath2, "wide.png");
    EXPECT_EQ(scheme().at(0).image_states[0].image2.x, 120u);
    EXPECT_EQ(scheme().at(0).width, 120u);
}

// ---- the scheme's background file --------------------------------------------------------

class sheet_background : public sheet_values {
protected:
    // Writes a solid PNG of the given size into the test's temporary folder, named after its size
    // so different sizes never share a file.
    QString picture_file(int w, int h)
    {
        const QString path = QString::fromStdString(dir_.path().string()) + QStringLiteral("/b%1x%2.png").arg(w).arg(h);
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        picture.save(path, "PNG");
        return path;
    }
    filepath* file_editor()
    {
        return editor<filepath>(sheet()->background_file_prop);
    }
    test::temp_dir dir_;
    test::scripted_prompt prompt;
};

// A 773 by 591 file names the background by its full path, stores its bytes and gives the canvas a
// background, all without an undo step.
TEST_F(sheet_background, an_imported_file_names_the_background_and_a_cancelled_one_changes_nothing)
{
    make_panel();
    show(scheme());
    bind_scheme(scheme(), { sheet()->background_file_prop });
    const std::size_t before = steps();
    const QString exact = picture_file(773, 591);
    auto* file = file_editor();
    ASSERT_NE(file, nullptr);
    prompt.answer_file(exact);
    file->button_clicked();
    EXPECT_EQ(QString::fromStdString(scheme().bg_image_name), exact);
    EXPECT_FALSE(scheme().bg_image.empty());
    ASSERT_NE(canvas()->background(), nullptr);
    EXPECT_EQ(steps(), before);

    const auto bytes = scheme().bg_image;
    {
        // Inside this scope the script answers with 0 any dialog that opens. The only one expected
        // is titled "Image opening", and after it the name, bytes, row and background stay as the
        // first import left them.
        test::dialog_script script([](QDialog&) { return 0; });
        file = file_editor();
        ASSERT_NE(file, nullptr);
        prompt.answer_file(picture_file(100, 100));
        file->button_clicked();
        EXPECT_EQ(script.titles, (std::vector<std::string> { "Image opening" }));
    }
    EXPECT_EQ(QString::fromStdString(scheme().bg_image_name), exact);
    EXPECT_EQ(scheme().bg_image, bytes);
    EXPECT_EQ(sheet()->filepath_value(sheet()->background_file_prop), exact);
    ASSERT_NE(canvas()->background(), nullptr);
}

// A file that is not a picture makes the click throw. Afterwards filepath::idle is set again, and
// the old name, bytes and row text are kept.
TEST_F(sheet_background, a_file_that_is_no_picture_is_reported_and_loses_nothing)
{
    make_panel();
    scheme().bg_image = png_bytes(773, 591, Qt::green);
    scheme().bg_image_name = "old.png";
    show(scheme());
    bind_scheme(scheme(), { sheet()->background_file_prop });
    const QString junk = QString::fromStdString(dir_.path().string()) + QStringLiteral("/junk.png");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture at all");
    }
    const auto bytes = scheme().bg_image;
    auto* file = file_editor();
    ASSERT_NE(file, nullptr);
    prompt.answer_file(junk);
    EXPECT_ANY_THROW(file->button_clicked());
    EXPECT_TRUE(filepath::idle);
    EXPECT_EQ(scheme().bg_image_name, "old.png");
    EXPECT_EQ(scheme().bg_image, bytes);
    EXPECT_EQ(sheet()->filepath_value(sheet()->background_file_prop), QStringLiteral("old.png"));

    // Cleared: the picture and its name go, without a question.
    file = file_editor();
    ASSERT_NE(file, nullptr);
    // Clearing removes the bytes, the name and the canvas background, and opens no prompt box.
    file->on_clear();
    EXPECT_TRUE(scheme().bg_image.empty());
    EXPECT_EQ(scheme().bg_image_name, "");
    EXPECT_EQ(canvas()->background(), nullptr);
    EXPECT_TRUE(prompt.boxes().empty());
}

// Border, offset and grid rows write straight into the scheme; like the face size rows, they
// record no undo step.
TEST_F(sheet_background, scheme_rows_write_the_scheme_and_record_no_step)
{
    make_panel();
    show(scheme());
    bind_scheme(scheme(), { sheet()->show_borders_prop, sheet()->offset_x_prop, sheet()->grid_prop });
    const std::size_t before = steps();
    check(sheet()->show_borders_prop, true);
    spin(sheet()->offset_x_prop, 30);
    check(sheet()->grid_prop, true);
    EXPECT_TRUE(scheme().show_borders);
    EXPECT_EQ(scheme().off_x, 30);
    EXPECT_TRUE(scheme().is_grid);
    EXPECT_EQ(steps(), before);
}

// ---- bindings change nothing --------------------------------------------------------------

TEST_F(sheet_values, refreshing_the_canvas_for_a_binding_keeps_a_selected_elements_size)
{
    // The 150 wide value is wider than its drawn digits, so a full refresh would shrink it.
    make_panel(device_code::panel_1553, 75);
    // Wider than the value's digits are drawn.
    add(scheme(), K::value, 100, 100, 150, 40);
    show(scheme());
    canvas()->select_only(&scheme().at(0));
    // update_size(false) is the refresh a binding uses: it keeps the selected element's 150 by 40.
    // The default call refits the width, which shows the first call really held it.
    canvas()->update_size(false);
    EXPECT_EQ(scheme().at(0).width, 150u);
    EXPECT_EQ(scheme().at(0).height, 40u);
    canvas()->update_size();
    EXPECT_NE(scheme().at(0).width, 150u);
}

// Every element and every scheme of the first eight panels, main schemes and faceplates alike, is
// shown and bound in turn. The saved project text must then come back unchanged.
TEST_F(sheet_values, binding_every_element_of_the_most_complete_configuration_changes_nothing)
{
    root_ = test::make_full_config();
    const std::string saved = test::project_text(*root_);
    // Indexes panels 0 to 7 directly, so the full configuration must hold at least eight panels.
    for (std::size_t pi = 0; pi < 8; ++pi) {
        panel& p = root_->panels[pi];
        std::vector<msch_screen*> screens;
        // Pointers into both lists are gathered first, so schemes and faceplates run through one
        // loop.
        for (std::size_t i = 0; i < p.screens.mschs().size(); ++i)
            screens.push_back(&p.screens.mschs().at(i));
        for (std::size_t i = 0; i < p.screens.faces().size(); ++i)
            screens.push_back(&p.screens.faces().at(i));
        for (msch_screen* s : screens) {
            show(*s);
            for (std::size_t i = 0; i < s->size(); ++i)
                bind(s->at(i));
            bind_scheme(*s);
        }
    }
    EXPECT_TRUE(test::same_project_text(test::project_text(*root_), saved));
}

} // namespace
