// The trend screen page in the host window: the sliders' sum, the period held at the slowest
// trend's, the span texts, the slot table with its delegate and colour squares, the default
// colours, the rights label, and what store, copy and paste write.
#include "gui/pages/panels/trend_screen_editor.h"

#include "common/text_encoding.h"
#include "common/validator.h"
#include "gui/framework/color_combo.h"
#include "gui/framework/gui_helpers.h"
#include "zelta7/devices/device_codes.h"

#include "support/gui_host_window.h"

#include "panel_pages_support.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

using panel_test::child;
using panel_test::same;
using panel_test::set_panel;

// Tests of the trend screen page, shown in a host window by the page fixture. Each test builds a
// panel with set_panel, appends a trend screen to it and shows that screen. It then drives the
// page's widgets, its slot table and the editors that table's delegate opens, and checks the
// screen's fields, the labels and the calls the host records. Writes happen at two moments: some
// as soon as a widget changes, others only when the host commits the page. The helpers wrap the
// slot table and count the host's calls by name, and the tests check both moments.
class trend_screen_page : public panel_test::page_fixture<trend_screen_editor> {
protected:
    // A screen of the panel (appended to its trend screens).
    trend_screen& screen_of(panel& p)
    {
        p.screens.trends().push_back(trend_screen());
        // The appended screen is the last one, so the reference returned is to the new screen.
        return p.screens.trends().at(p.screens.trends().size() - 1);
    }
    QTableView* table() { return w<QTableView>("trends"); }
    QModelIndex cell(int row, int column) { return table()->model()->index(row, column); }
    QString text(const char* label) { return w<QLabel>(label)->text(); }
    int calls_named(const char* name)
    {
        int n = 0;
        // Each call whose name matches adds one, since the comparison yields 0 or 1.
        for (const auto& c : host_->calls())
            n += c.name == name;
        return n;
    }
    // Opens the slot's editor and chooses an item in it, as a click in the table does.
    void choose_in_slot(int row, int column, int item)
    {
        const QModelIndex index = cell(row, column);
        table()->setCurrentIndex(index);
        table()->edit(index);
        // indexWidget returns the delegate's combo only after edit() has opened it.
        auto* combo = qobject_cast<QComboBox*>(table()->indexWidget(index));
        // A failed fatal assertion here returns only from this helper; the calling test goes on.
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(item);
        // As with setCurrentIndex elsewhere, activated must be emitted by hand for the delegate to
        // write the choice.
        emit combo->activated(item);
    }
};

TEST_F(trend_screen_page, form)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    trend_screen& s = screen_of(p);
    show(s);
    EXPECT_EQ(w<QLineEdit>("caption")->maxLength(), 19);
    EXPECT_EQ(w<QGroupBox>("groupBox")->title(), QStringLiteral(" Position "));
    const std::pair<const char*, const char*> buddies[] = { { "label", "caption" },
        { "vertical_shift_label", "vertical_shift" }, { "vertical_scale_label", "vertical_scale" },
        { "period_label", "period" } };
    for (const auto& b : buddies)
        EXPECT_EQ(w<QLabel>(b.first)->buddy(), w<QWidget>(b.second)) << b.first;
    for (const char* name : { "vertical_shift", "vertical_scale" }) {
        EXPECT_EQ(w<QSlider>(name)->minimum(), 0);
        EXPECT_EQ(w<QSlider>(name)->maximum(), 100);
        EXPECT_EQ(w<QSlider>(name)->singleStep(), 10);
    }
    EXPECT_EQ(w<QSlider>("period")->maximum(), 7);
    EXPECT_EQ(w<QSlider>("period")->pageStep(), 1);
    EXPECT_EQ(table()->editTriggers(), QAbstractItemView::AllEditTriggers);
    EXPECT_EQ(table()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(table()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(table()->isCornerButtonEnabled());
    EXPECT_EQ(table()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_NE(qobject_cast<trend_screen_delegate*>(table()->itemDelegate()), nullptr);
    // Twelve slots, one row each; three columns for this panel.
    EXPECT_EQ(table()->model()->rowCount(), 12);
    EXPECT_EQ(table()->model()->columnCount(), 3);
    EXPECT_EQ(w<QPushButton>("set_default_colors")->text(), QStringLiteral("Set default colors"));
    EXPECT_EQ(text("vertical_shift_label"), QStringLiteral("&Vertical Shift = 0%"));
    EXPECT_EQ(text("vertical_scale_label"), QStringLiteral("Vertical &Scale = 100%"));
    // Defaults: shift 0, scale 100, period 0. On panel_1553 each length shown is 600 periods, so
    // 0.5 s gives 300 s, shown as 5m.
    EXPECT_EQ(text("period_label"), QStringLiteral("&Period = 0.5 s (Length = 5m)"));
}

TEST_F(trend_screen_page, the_period_label_shows_the_span_of_the_panel_type)
{
    const struct {
        std::uint32_t code;
        std::uint32_t period;
        const char* label;
    } cases[] = {
        { device_code::panel_1553, 0, "&Period = 0.5 s (Length = 5m)" },
        { device_code::panel_1553, 4, "&Period = 10 s (Length = 1h 40m)" },
        { device_code::panel_1553, 5, "&Period = 30 s (Length = 5h)" },
        { device_code::panel_1553, 7, "&Period = 5 min (Length = 50h)" },
        { device_code::panel_1601, 3, "&Period = 5 s (Length = 1h)" },
        { device_code::panel_1601, 1, "&Period = 1 s (Length = 13m)" },
        { device_code::panel_1601, 7, "&Period = 5 min (Length = 66h)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh configuration for each case, so the panel type of one case cannot carry into the
        // next.
        root_ = std::make_unique<zelta7>();
        panel& p = set_panel(*root_, 1, c.code, 1, 78);
        trend_screen& s = screen_of(p);
        s.period = trend_period(c.period);
        show(s);
        EXPECT_EQ(text("period_label"), QLatin1String(c.label));
        EXPECT_EQ(w<QSlider>("period")->value(), static_cast<int>(c.period));
    }
}

TEST_F(trend_screen_page, the_shift_and_scale_sliders_keep_a_sum_of_at_most_100_while_moved)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    trend_screen& s = screen_of(p);
    s.vertical_shift = 0;
    s.vertical_scale = 80;
    show(s);
    auto* shift = w<QSlider>("vertical_shift");
    shift->setFocus();
    // Three steps of 10 would reach 30, but with scale at 80 the shift stops at 20, since 20 + 80
    // = 100.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(shift, Qt::Key_Right);
    EXPECT_EQ(shift->value(), 20);
    EXPECT_EQ(text("vertical_shift_label"), QStringLiteral("&Vertical Shift = 20%"));
    EXPECT_EQ(text("vertical_scale_label"), QStringLiteral("Vertical &Scale = 80%"));
    auto* scale = w<QSlider>("vertical_scale");
    scale->setFocus();
    // End would go to 100, yet the scale stays at 80 because the shift already takes 20.
    QTest::keyClick(scale, Qt::Key_End);
    EXPECT_EQ(scale->value(), 80);
    QTest::keyClick(scale, Qt::Key_Left);
    EXPECT_EQ(scale->value(), 70);
    EXPECT_EQ(text("vertical_scale_label"), QStringLiteral("Vertical &Scale = 70%"));
    // The screen takes the sliders when the page is stored.
    EXPECT_EQ(s.vertical_shift, 0u);
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(s.vertical_shift, 20u);
    EXPECT_EQ(s.vertical_scale, 70u);

    // A larger sum from the project is shown as it is.
    s.vertical_shift = 50;
    s.vertical_scale = 80;
    show(s);
    EXPECT_EQ(text("vertical_shift_label"), QStringLiteral("&Vertical Shift = 50%"));
    EXPECT_EQ(text("vertical_scale_label"), QStringLiteral("Vertical &Scale = 80%"));
}

TEST_F(trend_screen_page, the_period_stays_at_least_the_slowest_trend_period)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    // Only 24 trends are in use, so trends[40] with its p5m period lies beyond the count.
    p.trends.set_count(24);
    p.trends[2].period = trend_period(trend_period_definition::p10s);
    p.trends[40].period = trend_period(trend_period_definition::p5m);
    trend_screen& s = screen_of(p);
    s.period = trend_period(trend_period_definition::p1s);
    show(s);
    auto* period = w<QSlider>("period");
    // No trend on the screen: every period.
    period->setValue(0);
    EXPECT_EQ(period->value(), 0);
    period->setValue(1);

    // Trend 3 (10 s) into slot 4.
    choose_in_slot(4, 0, 3);
    EXPECT_EQ(s.items[4].num, 3u);
    EXPECT_EQ(period->value(), static_cast<int>(trend_period_definition::p10s));
    EXPECT_EQ(text("period_label"), QStringLiteral("&Period = 10 s (Length = 1h 40m)"));
    EXPECT_GE(calls_named("unit_changed"), 1);
    period->setFocus();
    // Left cannot go below p10s, the slowest period on the screen; Right still moves up to p30s.
    QTest::keyClick(period, Qt::Key_Left);
    EXPECT_EQ(period->value(), static_cast<int>(trend_period_definition::p10s));
    QTest::keyClick(period, Qt::Key_Right);
    EXPECT_EQ(period->value(), static_cast<int>(trend_period_definition::p30s));

    // A slot naming a trend beyond those in use shows "None", keeps its number and counts.
    s.items[7].num = 41;
    show(s);
    EXPECT_EQ(cell(7, 0).data().toString(), QStringLiteral("None"));
    EXPECT_EQ(s.items[7].num, 41u);
    EXPECT_EQ(page_->slowest_period().value(), trend_period_definition::p5m);
    EXPECT_EQ(period->value(), static_cast<int>(trend_period_definition::p5m));
}

TEST_F(trend_screen_page, slot_editors_write_the_trend_the_colour_and_the_text_colour_at_once)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    p.trends.set_count(24);
    p.trends[1].set_caption("Steam");
    p.trends[1].enabled = true;
    trend_screen& s = screen_of(p);
    show(s);
    const QModelIndex trend_cell = cell(0, 0);
    table()->setCurrentIndex(trend_cell);
    table()->edit(trend_cell);
    auto* trends = qobject_cast<QComboBox*>(table()->indexWidget(trend_cell));
    ASSERT_NE(trends, nullptr);
    // 25 items: "None" and then the 24 trends in use, so item n names trend n.
    EXPECT_EQ(trends->count(), 25);
    EXPECT_EQ(trends->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(trends->itemText(2), QStringLiteral("Steam"));
    // Bold here marks trends[1], the one trend enabled in this test.
    EXPECT_TRUE(trends->itemData(2, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(trends->currentIndex(), 0);
    trends->setCurrentIndex(2);
    emit trends->activated(2);
    EXPECT_EQ(s.items[0].num, 2u);
    EXPECT_EQ(cell(0, 0).data().toString(), QStringLiteral("Steam"));

    const QModelIndex colour_cell = cell(1, 1);
    table()->setCurrentIndex(colour_cell);
    table()->edit(colour_cell);
    auto* colours = qobject_cast<QwwColorComboBox*>(table()->indexWidget(colour_cell));
    ASSERT_NE(colours, nullptr);
    EXPECT_TRUE(colours->isColorDialogEnabled());
    // The twenty panel colours, the slot's own (not among them) and the entry for any other.
    ASSERT_EQ(colours->count(), 22);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(color565_from_qcolor(colours->color(i)), color565_standard_palette[i]) << i;
        EXPECT_TRUE(colours->itemText(i).isEmpty()) << i;
    }
    EXPECT_EQ(colours->currentIndex(), 20);
    EXPECT_EQ(color565_from_qcolor(colours->currentColor()), trend_screen::default_color(1));
    colours->setCurrentIndex(5);
    emit colours->activated(5);
    // Item 5 writes 31, the value the loop above matched with palette entry 5.
    EXPECT_EQ(s.items[1].color, 31u);

    choose_in_slot(2, 2, 0);
    EXPECT_EQ(s.items[2].txt_color, 0u);
    EXPECT_EQ(cell(2, 2).data().toString(), QStringLiteral("Black"));
    // One change call for each of the three choices in the slot editors.
    EXPECT_EQ(calls_named("unit_changed"), 3);
}

TEST_F(trend_screen_page, an_editor_left_on_a_value_it_cannot_show_writes_nothing)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    trend_screen& s = screen_of(p);
    // Trend 50 is beyond any list entry, and 7 is not a text colour the combo offers.
    s.items[0].num = 50;
    s.items[1].txt_color = 7;
    show(s);
    for (int column : { 0, 2 }) {
        const QModelIndex index = cell(column == 0 ? 0 : 1, column);
        table()->setCurrentIndex(index);
        table()->edit(index);
        QWidget* editor = table()->indexWidget(index);
        ASSERT_NE(editor, nullptr);
        // Committing and closing an editor that was never changed must leave the stored values as
        // they were.
        emit table()->itemDelegate()->commitData(editor);
        emit table()->itemDelegate()->closeEditor(editor);
    }
    EXPECT_EQ(s.items[0].num, 50u);
    EXPECT_EQ(s.items[1].txt_color, 7u);
}

TEST_F(trend_screen_page, colour_cells_paint_the_slot_colour_and_older_panels_show_two_columns)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    trend_screen& s = screen_of(p);
    s.items[0].color = 0x001F;
    s.items[1].color = 0xF800;
    show(s);
    // Lets pending events run so the table has its final layout before the viewport is grabbed.
    QTest::qWait(1);
    const QImage picture = table()->viewport()->grab().toImage();
    const QPoint red = table()->visualRect(cell(0, 1)).center();
    const QPoint blue = table()->visualRect(cell(1, 1)).center();
    // The test expects slot 0, holding 0x001F, painted pure red and slot 1, holding 0xF800, pure
    // blue.
    EXPECT_EQ(QColor(picture.pixel(red)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(blue)), QColor(0, 0, 255));
    // The square is 22 pixels wide: the cell's left part shows the background.
    const QRect whole = table()->visualRect(cell(0, 1));
    EXPECT_NE(QColor(picture.pixel(whole.left() + 2, whole.center().y())), QColor(255, 0, 0));

    // The same panel type set up with 70 instead of 75 shows a table with two columns.
    panel& old = set_panel(*root_, 1, device_code::panel_1553, 1, 70);
    trend_screen& o = screen_of(old);
    o.items[3].color = 0x001F;
    show(o);
    EXPECT_EQ(table()->model()->columnCount(), 2);
    EXPECT_EQ(cell(3, 1).flags(), Qt::NoItemFlags);
    // The cell is inactive and reports the slot's default colour, not the 0x001F stored in the
    // slot.
    EXPECT_EQ(cell(3, 1).data(Qt::UserRole).toUInt(), trend_screen::default_color(3));
    table()->edit(cell(3, 1));
    // With no item flags, asking to edit the cell opens no editor.
    EXPECT_EQ(table()->indexWidget(cell(3, 1)), nullptr);
}

TEST_F(trend_screen_page, default_colours_keep_the_trends)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    trend_screen& s = screen_of(p);
    for (std::size_t i = 0; i < 12; ++i) {
        s.items[i].num = static_cast<std::uint32_t>(i + 1);
        // Every slot gets trend i + 1, a colour that is no default, and text colours alternating 0
        // and 1.
        s.items[i].color = 0x1234;
        s.items[i].txt_color = i % 2;
    }
    show(s);
    w<QPushButton>("set_default_colors")->click();
    // A default-built screen supplies the text colour each slot should get back.
    const trend_screen defaults;
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(s.items[i].num, i + 1) << i;
        EXPECT_EQ(s.items[i].color, trend_screen::default_color(i)) << i;
        EXPECT_EQ(s.items[i].txt_color, defaults.items[i].txt_color) << i;
    }
    EXPECT_EQ(cell(5, 2).data().toString(), QStringLiteral("Black"));
    EXPECT_EQ(cell(4, 2).data().toString(), QStringLiteral("White"));
    // The button rewrites the slots but makes no unit_changed call.
    EXPECT_EQ(calls_named("unit_changed"), 0);
}

TEST_F(trend_screen_page, the_rights_label_names_the_users_of_this_screen)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    p.rigs.enabled = true;
    rig& user = p.rigs.at(1);
    user.enabled = true;
    *user.level(rig_area_trends, 1) = access_level(2);
    screen_of(p);
    trend_screen& second = screen_of(p);
    show(second);
    EXPECT_EQ(text("rigs"), QStringLiteral("View: User 2;  \nEdit: User 2; "));
    show(p.screens.trends().at(0));
    // The first screen has no user level set, so both lines read None.
    EXPECT_EQ(text("rigs"), QStringLiteral("View: None \nEdit: None"));
}

TEST_F(trend_screen_page, caption_edits_apply_at_once_and_store_writes_only_what_was_edited)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    p.trends.set_count(24);
    p.trends[0].period = trend_period(trend_period_definition::p30s);
    trend_screen& s = screen_of(p);
    // What the widgets cannot show: a caption longer than the field, a shift above the
    // slider's range, a period below the slowest trend's.
    s.caption = "Twenty characters ok";
    s.vertical_shift = 155;
    s.vertical_scale = 40;
    s.period = trend_period(trend_period_definition::p1s);
    // Slot 0 holds trend 1, which is trends[0] at p30s, so the slider opens at p30s, above the
    // stored p1s.
    s.items[0].num = 1;
    const trend_screen before = s;
    show(s);
    EXPECT_EQ(w<QSlider>("period")->value(), static_cast<int>(trend_period_definition::p30s));
    ASSERT_TRUE(host_->commit());
    // A commit with no edits leaves the screen as it was, even where the widgets show other
    // values.
    EXPECT_TRUE(same(s, before));
    EXPECT_EQ(s.caption, before.caption);
    EXPECT_EQ(s.vertical_shift, 155u);
    EXPECT_EQ(s.period.value(), trend_period_definition::p1s);

    show(s);
    auto* period = w<QSlider>("period");
    period->setFocus();
    // From p30s one step right gives p1m; the commit then writes the period only, leaving the
    // shift, scale and caption.
    QTest::keyClick(period, Qt::Key_Right);
    ASSERT_TRUE(host_->commit());
    EXPECT_EQ(s.period.value(), trend_period_definition::p1m);
    EXPECT_EQ(s.vertical_shift, 155u);
    EXPECT_EQ(s.vertical_scale, 40u);
    EXPECT_EQ(s.caption, before.caption);

    show(s);
    auto* caption = w<QLineEdit>("caption");
    caption->setFocus();
    caption->selectAll();
    QTest::keyClicks(caption, QStringLiteral("Boiler"));
    // Typing in the caption writes to the screen at once, before any commit.
    EXPECT_EQ(s.caption, "Boiler");
    EXPECT_GE(calls_named("unit_changed"), 6);
    // store accepts only a trend screen, so a panel passed to it throws bad_cast.
    EXPECT_THROW(page_->store(p), std::bad_cast);
}

TEST_F(trend_screen_page, copy_paste_and_the_focus_of_a_slot_message)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    trend_screen& source = screen_of(p);
    source.set_caption("Source");
    source.vertical_shift = 10;
    source.vertical_scale = 50;
    source.period = trend_period(4);
    source.items[3].num = 9;
    source.items[3].color = 0x0F0F;
    // Slot 3 holds trend 9, which is trends[8]; its period 4 matches the source's, so the floor
    // does not change what is copied.
    p.trends[8].period = trend_period(4);
    trend_screen& target = screen_of(p);
    show(source);
    ASSERT_TRUE(page_->can_copy());
    const std::unique_ptr<unit> copied(page_->copy());
    ASSERT_NE(dynamic_cast<trend_screen*>(copied.get()), nullptr);

    show(target);
    EXPECT_TRUE(page_->can_paste(*copied));
    EXPECT_FALSE(page_->can_paste(p));
    // Pasting copies every field the checks below read, keeps the target's parent, refreshes the
    // caption field and makes a single change call.
    page_->paste(*copied);
    EXPECT_EQ(target.caption, "Source");
    EXPECT_EQ(target.vertical_shift, 10u);
    EXPECT_EQ(target.vertical_scale, 50u);
    EXPECT_EQ(target.period.value(), 4u);
    EXPECT_EQ(target.items[3].num, 9u);
    EXPECT_EQ(target.items[3].color, 0x0F0F);
    EXPECT_EQ(target.parent(), &p.screens.trends());
    EXPECT_EQ(w<QLineEdit>("caption")->text(), QStringLiteral("Source"));
    EXPECT_EQ(host_->call_names(), std::vector<std::string> { "unit_changed" });
    EXPECT_THROW(page_->paste(p), std::bad_cast);

    validator_message m;
    m.field = 5;
    // Field 5 selects table row 5.
    page_->focus_field(m);
    ASSERT_EQ(table()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table()->selectionModel()->selectedRows()[0].row(), 5);
    m.field = 12;
    // Field 12 is past the twelve rows, so the selection stays on row 5.
    page_->focus_field(m);
    EXPECT_EQ(table()->selectionModel()->selectedRows()[0].row(), 5);
}

} // namespace
