// The trend page in the host window: the lengths offered by panel type, version, count and
// period, those disabled past the trend memory, the period and length changes refused when they
// overfill it, enabling by channel kind, copying a channel's settings, the scale of a discrete
// channel, what a store writes, and paste on both sides of the tolerance.
#include "gui/pages/panels/trend_editor.h"

#include "common/validator.h"
#include "gui/framework/multi_line_edit.h"
#include "gui/framework/tree_box.h"
#include "gui/shell/clipboard.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/channels.h"
#include "zelta7/devices/device_codes.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include "panel_pages_support.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

using panel_test::child;
using panel_test::same;
using panel_test::set_panel;
using strings = std::vector<std::string>;

// The text the scripted prompt records for the trend-memory warning.
const char* const memory_box = "message: Checking memory: Memory of trends exceeded";

// Wraps raw numbers in the trend's period and length types.
void set(trend& t, std::uint32_t period, std::uint32_t length)
{
    t.period = trend_period(period);
    t.length = trend_length(length);
}

// A trend_editor page fixture; w<T>(name) finds a named widget of the page.
class trend_page : public panel_test::page_fixture<trend_editor> {
protected:
    QStringList offered()
    {
        QStringList items;
        for (int i = 0; i < w<QComboBox>("length")->count(); ++i)
            items << w<QComboBox>("length")->itemText(i);
        return items;
    }
    // How many of the offered lengths can be chosen.
    int selectable()
    {
        auto* items = qobject_cast<QStandardItemModel*>(w<QComboBox>("length")->model());
        int n = 0;
        // An offered item is counted only with exactly the selectable and enabled flags; any other
        // item must carry no flags at all, so a half-disabled item fails the test.
        for (int i = 0; i < items->rowCount(); ++i)
            if (items->item(i)->flags() == (Qt::ItemIsSelectable | Qt::ItemIsEnabled))
                ++n;
            else
                EXPECT_EQ(items->item(i)->flags(), Qt::NoItemFlags) << i;
        return n;
    }
    // A combo item chosen as the user does.
    void choose(const char* combo, int item)
    {
        auto* box = w<QComboBox>(combo);
        // setCurrentIndex does not emit activated; emitting it reproduces a user's choice.
        box->setCurrentIndex(item);
        emit box->activated(item);
    }
    void pick_channel(const char* text)
    {
        // Selects a channel by its text through the UserRole data, as the tree box does for a
        // user.
        w<TreeBox>("channel")->select(QString::fromLatin1(text), Qt::UserRole);
    }

    // A 1553 at 1.71 with the 48-kbyte flash and 24 trends in use: 10952 units of trend memory,
    // of which trends 2 and 3 take 9724 and the 21 others at their defaults 2 each. Trend 0
    // records every second for a day (33 units), so a month (984) still fits beside them and
    // two months (1968) do not.
    panel& nearly_full()
    {
        panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 71);
        // flash_size 0 is the 48-kbyte flash of the comment above.
        p.flash_size = 0;
        p.trends.set_count(24);
        set(p.trends[0], trend_period_definition::p1s, 0);
        set(p.trends[2], trend_period_definition::p500ms, 7);
        set(p.trends[3], trend_period_definition::p2s, 10);
        // Trend 0 may take 10952 - 9724 - 21 x 2 = 1186 units, so a month (984) fits and two
        // months (1968) do not.
        return p;
    }
};

TEST_F(trend_page, form)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    show(p.trends[0]);
    auto* caption = w<MultiLineEdit>("caption");
    // The caption is two lines of ten characters in Courier New.
    EXPECT_EQ(caption->lines(), 2);
    EXPECT_EQ(caption->line_size(), 10);
    EXPECT_EQ(caption->font().family(), QStringLiteral("Courier New"));
    const std::pair<const char*, const char*> labels[] = { { "label", "caption" }, { "label_3", "channel" },
        { "label_5", "scale_low" }, { "label_10", "scale_hi" }, { "label_6", "period" }, { "label_7", "length" },
        { "label_8", "store" }, { "label_9", "sample" } };
    for (const auto& l : labels)
        EXPECT_EQ(w<QLabel>(l.first)->buddy(), w<QWidget>(l.second)) << l.first;
    EXPECT_EQ(w<QGroupBox>("enabled")->title(), QStringLiteral("&Enabled"));
    EXPECT_TRUE(w<QGroupBox>("enabled")->isCheckable());
    EXPECT_EQ(w<QPushButton>("copy_settings")->text(), QStringLiteral("Copy settings"));
    const std::pair<const char*, QStringList> combos[] = {
        { "period", { "0.5 s", "1 s", "2 s", "5 s", "10 s", "30 s", "60 s", "5 min" } },
        { "store", { "All", "Warning", "Error" } },
        { "sample", { "Value", "Minimum", "Maximum", "Average" } },
    };
    for (const auto& c : combos) {
        QStringList items;
        for (int i = 0; i < w<QComboBox>(c.first)->count(); ++i)
            items << w<QComboBox>(c.first)->itemText(i);
        EXPECT_EQ(items, c.second) << c.first;
    }
    // The scale fields take five digits within +-99999.
    QString text = QStringLiteral("123456");
    int pos = 0;
    // Six digits are refused; a signed value with three decimals is accepted.
    EXPECT_NE(w<QLineEdit>("scale_low")->validator()->validate(text, pos), QValidator::Acceptable);
    text = QStringLiteral("-12.345");
    EXPECT_EQ(w<QLineEdit>("scale_hi")->validator()->validate(text, pos), QValidator::Acceptable);
    // Field 0 of a message is the channel and field 1 the length; any other field has no widget.
    EXPECT_EQ(page_->field_widget(0), w<QWidget>("channel"));
    EXPECT_EQ(page_->field_widget(1), w<QWidget>("length"));
    EXPECT_EQ(page_->field_widget(2), nullptr);
}

TEST_F(trend_page, the_lengths_offered_follow_type_version_count_and_period)
{
    const struct {
        const char* name;
        std::uint32_t code;
        std::uint8_t modpo;
        std::uint32_t count;
        std::uint32_t period;
        const char* last;
        int items;
    } cases[] = {
        { "1553 at 70, 24 trends, 0.5 s", device_code::panel_1553, 70, 24, 0, "10 days", 6 },
        { "1553 at 70, 48 trends, 0.5 s", device_code::panel_1553, 70, 48, 0, "5 days", 5 },
        { "1553 at 70, 72 trends, 2 s", device_code::panel_1553, 70, 72, 2, "10 days", 6 },
        { "1553 at 70, 24 trends, 5 min", device_code::panel_1553, 70, 24, 7, "1 year", 11 },
        { "1553 at 71, 72 trends, 2 s", device_code::panel_1553, 71, 72, 2, "1 year", 11 },
        { "1553 at 71, 48 trends, 0.5 s", device_code::panel_1553, 71, 48, 0, "3 monthes", 9 },
        { "1585 at 75, 72 trends, 1 s", device_code::panel_1585, 75, 72, 1, "6 monthes", 10 },
        { "1601 at 78, 72 trends, 0.5 s", device_code::panel_1601, 78, 72, 0, "1 year", 11 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh configuration.
        root_ = std::make_unique<zelta7>();
        panel& p = set_panel(*root_, 1, c.code, 1, c.modpo);
        p.trends.set_count(c.count);
        set(p.trends[4], c.period, 0);
        show(p.trends[4]);
        const QStringList items = offered();
        ASSERT_EQ(items.size(), c.items);
        EXPECT_EQ(items.front(), QStringLiteral("1 day"));
        EXPECT_EQ(items.back(), QLatin1String(c.last));
        // With the other trends at their defaults, every offered length can be chosen.
        EXPECT_EQ(selectable(), c.items);
    }
}

TEST_F(trend_page, lengths_past_the_free_memory_are_disabled)
{
    panel& p = nearly_full();
    show(p.trends[0]);
    // A 1553 at 71 with the trend at 1 s offers ten lengths.
    EXPECT_EQ(offered().size(), 10);
    // Up to "1 month" fits in what the other trends leave.
    EXPECT_EQ(selectable(), 7);

    // With the other trends at their defaults everything offered fits.
    set(p.trends[2], trend_period_definition::p1m, 0);
    set(p.trends[3], trend_period_definition::p1m, 0);
    show(p.trends[0]);
    EXPECT_EQ(selectable(), 10);
}

TEST_F(trend_page, a_change_that_overfills_the_memory_is_refused_and_rolled_back)
{
    test::scripted_prompt prompt;
    panel& p = nearly_full();
    trend& t = p.trends[0];
    show(t);
    // Item 6 is 1 month, 984 units, within the 1186 left, so no question is asked.
    choose("length", 6);
    EXPECT_EQ(t.length.value(), 6u);
    EXPECT_TRUE(prompt.asked().empty());

    // Twice the samples for the month: over the memory.
    choose("period", trend_period_definition::p500ms);
    EXPECT_EQ(prompt.asked(), strings { memory_box });
    EXPECT_EQ(prompt.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompt.boxes()[0].buttons, QStringList { QStringLiteral("Cancel") });
    // After the warning both the period and the length, and both combos, are back to 1 s and 1
    // month.
    EXPECT_EQ(t.period.value(), trend_period_definition::p1s);
    EXPECT_EQ(t.length.value(), 6u);
    EXPECT_EQ(w<QComboBox>("period")->currentText(), QStringLiteral("1 s"));
    EXPECT_EQ(w<QComboBox>("length")->currentText(), QStringLiteral("1 month"));

    // A length past the memory (the item is disabled; a change that gets there anyway).
    choose("length", 7);
    // A second warning; the disabled item is refused like any other overfill.
    EXPECT_EQ(prompt.asked().size(), 2u);
    EXPECT_EQ(t.length.value(), 6u);
    EXPECT_EQ(w<QComboBox>("length")->currentText(), QStringLiteral("1 month"));
    // The page announced the trend after each change.
    EXPECT_FALSE(host_->calls().empty());
    EXPECT_EQ(host_->calls().back().name, "unit_changed");
    EXPECT_EQ(host_->calls().back().u, &t);
}

TEST_F(trend_page, a_list_already_over_its_memory_takes_changes_without_a_warning)
{
    test::scripted_prompt prompt;
    panel& p = nearly_full();
    set(p.trends[1], trend_period_definition::p2s, 10);
    // Trend 1 at 2 s for length 10 pushes the list over its memory before the page opens.
    ASSERT_GT(p.trends.memory_percent(p.ver), 100.0);
    trend& t = p.trends[0];
    show(t);
    choose("period", trend_period_definition::p500ms);
    choose("length", 2);
    // Once the list is already over, the page warns about nothing and takes both changes.
    EXPECT_TRUE(prompt.asked().empty());
    EXPECT_EQ(t.period.value(), trend_period_definition::p500ms);
    EXPECT_EQ(t.length.value(), 2u);
}

TEST_F(trend_page, on_a_1601_every_length_is_offered_yet_the_memory_still_decides)
{
    test::scripted_prompt prompt;
    panel& p = set_panel(*root_, 1, device_code::panel_1601, 1, 78);
    p.trends.set_count(24);
    for (std::size_t i = 1; i <= 10; ++i)
        set(p.trends[i], trend_period_definition::p500ms, 10);
    trend& t = p.trends[0];
    set(t, trend_period_definition::p1m, 10);
    // On the 1601 at 78 the ten 0.5 s trends and trend 0 at p1m still fit.
    ASSERT_LT(p.trends.memory_percent(p.ver), 100.0);
    show(t);
    EXPECT_EQ(offered().size(), 11);
    EXPECT_EQ(selectable(), 11);
    // Going from p1m to 1 s at length 10 would overfill the memory, so it is refused with the
    // warning.
    choose("period", trend_period_definition::p1s);
    EXPECT_EQ(prompt.asked(), strings { memory_box });
    EXPECT_EQ(t.period.value(), trend_period_definition::p1m);

    set(p.trends[11], trend_period_definition::p500ms, 10);
    show(t);
    // Even with one more trend at 0.5 s for length 10, all eleven lengths stay selectable on this
    // panel.
    EXPECT_EQ(selectable(), 11);
}

TEST_F(trend_page, a_period_without_the_current_length_takes_the_first_and_stores_it)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 70);
    p.trends.set_count(24);
    trend& t = p.trends[0];
    set(t, trend_period_definition::p1s, 6);
    show(t);
    EXPECT_EQ(w<QComboBox>("length")->currentText(), QStringLiteral("1 month"));
    choose("period", trend_period_definition::p500ms);
    // At 0.5 s a 1553 at 70 offers only up to 10 days, so the month at item 6 is gone.
    EXPECT_EQ(offered().back(), QStringLiteral("10 days"));
    EXPECT_EQ(w<QComboBox>("length")->currentText(), QStringLiteral("1 day"));
    EXPECT_EQ(t.period.value(), trend_period_definition::p500ms);
    // The first length, 1 day, is written to the trend at once, without a commit.
    EXPECT_EQ(t.length.value(), 0u);
}

TEST_F(trend_page, the_channel_kind_and_the_enabled_box_decide_what_takes_input)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    trend& t = p.trends[0];
    const struct {
        const char* channel;
        bool enabled;
        bool analog_fields;
        bool copy;
    } cases[] = {
        { "AI2.3", true, true, true },
        { "AO1.1", true, true, true },
        { "DI1.1", true, false, true },
        { "DO3.2", true, false, true },
        { "AI2.3", false, false, false },
        { "", true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + (c.enabled ? " enabled" : " disabled"));
        t.enabled = c.enabled;
        t.channel = cnumber::parse(c.channel);
        show(t);
        // Scale, store and sample need an enabled trend with an analog channel; copying needs an
        // enabled trend with any channel.
        EXPECT_EQ(w<QGroupBox>("scale")->isEnabled(), c.analog_fields);
        EXPECT_EQ(w<QComboBox>("store")->isEnabled(), c.analog_fields);
        EXPECT_EQ(w<QComboBox>("sample")->isEnabled(), c.analog_fields);
        EXPECT_EQ(w<QPushButton>("copy_settings")->isEnabled(), c.copy);
    }
    // The box and the channel act at once.
    t.enabled = true;
    t.channel = cnumber::parse("AI2.3");
    show(t);
    // setChecked alone does not emit clicked, so the click is emitted to reproduce the user's
    // action.
    w<QGroupBox>("enabled")->setChecked(false);
    emit w<QGroupBox>("enabled")->clicked(false);
    // The box reaches the trend at once and turns copying off.
    EXPECT_FALSE(t.enabled);
    EXPECT_FALSE(w<QPushButton>("copy_settings")->isEnabled());
    w<QGroupBox>("enabled")->setChecked(true);
    emit w<QGroupBox>("enabled")->clicked(true);
    EXPECT_TRUE(t.enabled);
    pick_channel("DI4.1");
    EXPECT_FALSE(w<QGroupBox>("scale")->isEnabled());
    // Picking a discrete channel disables the scale at once, but the trend keeps its channel until
    // the page is stored.
    EXPECT_EQ(t.channel, cnumber::parse("AI2.3"));
}

TEST_F(trend_page, copy_settings_fills_the_page_from_the_channel_and_store_takes_it)
{
    panel& p = set_panel(*root_, 2, device_code::panel_1553, 1, 75);
    auto* ai = dynamic_cast<analog_input*>(root_->chans.find_channel(cnumber::parse("AI2.3")));
    ASSERT_NE(ai, nullptr);
    ai->scale.low = -5.0f;
    // The scale shows with two decimals, so 123.456789 appears as 123.46.
    ai->scale.high = 123.456789f;
    // The caption that copy_settings takes comes from item 2 of the channel's psettings.
    ai->psettings.items[2].set_caption("Flow pump two");
    root_->chans.find_channel(cnumber::parse("DI1.4"))->psettings.items[2].set_caption("Door");
    trend& t = p.trends[1];
    t.enabled = true;
    t.set_caption("Old");
    t.channel = cnumber::parse("AI2.3");
    show(t);
    const trend before = t;
    w<QPushButton>("copy_settings")->click();
    EXPECT_EQ(w<QLineEdit>("scale_low")->text(), QStringLiteral("-5"));
    EXPECT_EQ(w<QLineEdit>("scale_hi")->text(), QStringLiteral("123.46"));
    EXPECT_EQ(w<MultiLineEdit>("caption")->text().trimmed(), QStringLiteral("Flow pump two"));
    // The trend itself takes the values only when the page is stored.
    EXPECT_TRUE(t == before);
    EXPECT_EQ(t.caption, "Old");
    // commit() stores the page; only then does the trend take the copied caption.
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(t.caption, "Flow pump two");
}

TEST_F(trend_page, copy_settings_of_a_discrete_channel_or_of_nothing)
{
    panel& p = set_panel(*root_, 2, device_code::panel_1553, 1, 75);
    root_->chans.find_channel(cnumber::parse("DI1.4"))->psettings.items[2].set_caption("Door");
    trend& t = p.trends[1];
    t.enabled = true;
    t.set_caption("Old");
    t.channel = cnumber::parse("AI2.3");
    t.scale.low = 7.0f;
    t.scale.high = 9.0f;
    show(t);
    pick_channel("DI1.4");
    w<QPushButton>("copy_settings")->click();
    EXPECT_EQ(w<MultiLineEdit>("caption")->text().trimmed(), QStringLiteral("Door"));
    // A discrete channel leaves the scale fields as they were.
    EXPECT_EQ(w<QLineEdit>("scale_low")->text(), QStringLiteral("7"));
    // A discrete channel records 0 to 100, whatever the fields show.
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(t.caption, "Door");
    EXPECT_EQ(t.channel, cnumber::parse("DI1.4"));
    // On store a discrete channel gets 0 to 100, whatever the fields show.
    EXPECT_EQ(t.scale.low, 0.0f);
    EXPECT_EQ(t.scale.high, 100.0f);
    // copy() returns a new trend, owned by the unique_ptr, that already carries the stored scale.
    const std::unique_ptr<unit> copied(page_->copy());
    EXPECT_EQ(dynamic_cast<trend&>(*copied).scale.high, 100.0f);

    // With no channel left, copy_settings empties the caption.
    w<TreeBox>("channel")->on_clear();
    page_->copy_settings();
    EXPECT_TRUE(w<MultiLineEdit>("caption")->text().trimmed().isEmpty());
}

TEST_F(trend_page, caption_and_enabled_reach_the_trend_at_once_and_store_writes_only_what_was_edited)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 70);
    p.trends.set_count(24);
    trend& t = p.trends[2];
    t.enabled = true;
    // Values the page cannot show as they are: more decimals than its fields, a length its
    // period does not allow, a caption longer than its two lines.
    t.caption = "A caption far longer than twenty";
    t.channel = cnumber::parse("AO1.2");
    t.scale.low = 1.234567f;
    t.scale.high = 99999.5f;
    set(t, trend_period_definition::p500ms, 9);
    t.store = trend_store(2);
    t.sample = trend_sample(3);
    const trend before = t;
    show(t);
    ASSERT_TRUE(host_->commit());
    // A commit with nothing edited writes back none of the values the page could not show.
    EXPECT_TRUE(same(t, before));
    EXPECT_EQ(t.caption, before.caption);
    EXPECT_EQ(t.scale.low, before.scale.low);

    show(t);
    w<QLineEdit>("scale_hi")->setText(QStringLiteral("250.5"));
    choose("sample", 1);
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(t.scale.high, 250.5f);
    EXPECT_EQ(t.scale.low, before.scale.low);
    EXPECT_EQ(t.sample.value(), 1u);
    // Only the edited high scale and sample change; length 9, the low scale and the long caption
    // stay.
    EXPECT_EQ(t.length.value(), 9u);
    EXPECT_EQ(t.caption, before.caption);

    show(t);
    QLineEdit* first = w<MultiLineEdit>("caption")->line(0);
    first->setFocus();
    first->selectAll();
    QTest::keyClicks(first, QStringLiteral("Pump"));
    // The first line, "A caption ", becomes "Pump" padded to ten characters, and the second line
    // keeps "far longer"; the caption is cut to the two lines and reaches the trend at once,
    // without a commit.
    EXPECT_EQ(t.caption, "Pump      far longer");
    EXPECT_EQ(host_->calls().back().name, "unit_changed");
}

TEST_F(trend_page, a_paste_goes_in_up_to_the_tolerance_above_the_memory)
{
    // As nearly_full, with trend 1 at a second for a day: the rest take 9724 + 33 + 20 x 2.
    test::scripted_prompt prompt;
    panel& p = nearly_full();
    set(p.trends[1], trend_period_definition::p1s, 0);
    set(p.trends[0], trend_period_definition::p1m, 0);
    trend& t = p.trends[0];
    trend fits;
    fits.enabled = true;
    fits.set_caption("Pasted");
    fits.channel = cnumber::parse("AI1.2");
    fits.scale.low = -1.0f;
    fits.scale.high = 2.5f;
    set(fits, trend_period_definition::p10s, 10);
    fits.sample = trend_sample(2);
    trend too_much = fits;
    set(too_much, trend_period_definition::p5s, 9);
    const auto memory_with = [&](const trend& pasted) {
        // trend_memory_after applies the change to a trial panel and returns its memory percent,
        // without touching p.
        return trend_memory_after(p, [&pasted](panel& trial) { trial.trends[0] = pasted; });
    };
    ASSERT_GT(memory_with(fits), 100.0);
    // fits is over 100% yet within the clipboard tolerance; too_much is past it.
    ASSERT_LE(memory_with(fits), 100.0 + clipboard_trend_tolerance);
    ASSERT_GT(memory_with(too_much), 100.0 + clipboard_trend_tolerance);

    show(t);
    // can_paste checks only the kind of unit: any trend, never a panel.
    EXPECT_TRUE(page_->can_paste(too_much));
    EXPECT_FALSE(page_->can_paste(p));
    const trend before = t;
    page_->paste(too_much);
    EXPECT_EQ(prompt.asked(), strings { memory_box });
    // The refused paste shows the memory warning and changes nothing in the trend.
    EXPECT_TRUE(same(t, before));

    page_->paste(fits);
    // An accepted paste asks nothing more and copies every field.
    EXPECT_EQ(prompt.asked().size(), 1u);
    EXPECT_TRUE(t.enabled);
    EXPECT_EQ(t.caption, "Pasted");
    EXPECT_EQ(t.channel, cnumber::parse("AI1.2"));
    EXPECT_EQ(t.scale.low, -1.0f);
    EXPECT_EQ(t.scale.high, 2.5f);
    EXPECT_EQ(t.period.value(), trend_period_definition::p10s);
    EXPECT_EQ(t.length.value(), 10u);
    EXPECT_EQ(t.sample.value(), 2u);
    // The pasted trend stays in its place in the panel's list.
    EXPECT_EQ(t.parent(), &p.trends);
    EXPECT_EQ(host_->calls().back().name, "unit_changed");
    EXPECT_EQ(w<MultiLineEdit>("caption")->text().trimmed(), QStringLiteral("Pasted"));
    // Pasting or storing a unit that is not a trend throws std::bad_cast.
    EXPECT_THROW(page_->paste(p), std::bad_cast);
    EXPECT_THROW(page_->store(p), std::bad_cast);
}

} // namespace
