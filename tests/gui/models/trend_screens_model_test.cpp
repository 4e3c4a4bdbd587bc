/*
 * Checks two models over a panel's trend screens. trend_screens_model lists the screens with
 * caption, vertical shift, vertical scale and period, keeps at most 24, adds through a reset that
 * expands the group in the host window, and shows a screen in bold once any slot names a trend.
 * trend_screen_model edits one screen's twelve slots: a trend number per slot, and from panel
 * version 71 a colour and a text colour. Below 71 the colour column is disabled and shows fixed
 * colours. panel_changed re-reads the version and resets the model, which must happen after the
 * version changes for the columns to follow it.
 */
#include "gui/models/trend_screens_model.h"

#include "process_models_support.h"
#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QSignalSpy>

#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

} // namespace

TEST(trend_screens_model, lists_screens_with_their_settings_and_keeps_24)
{
    test::host_window window;
    zelta7 root;
    trend_screens& group = root.panels[0].screens.trends();
    // The model's parent is a page of the host window, so its reset and expand calls are recorded
    // there.
    auto* model = new trend_screens_model(new QWidget(&window), &group);
    test::attach_model_tester(model);
    // Three rows asked, but one screen is added, and through a reset rather than row signals. The
    // expand call names the group itself.
    ASSERT_TRUE(model->insertRows(7, 3));
    EXPECT_EQ(group.size(), 1u);
    EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset", "expand" }));
    EXPECT_EQ(window.calls()[2].u, &group);
    const char* headers[] = { "Caption", "VerticalShift, %", "VerticalScale, %", "Period" };
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(test::header(*model, c), QString::fromLatin1(headers[c]));
    group.at(0).set_caption("Furnace");
    EXPECT_EQ(test::cell(*model, 0, 0), QStringLiteral("Furnace"));
    // A new screen's settings.
    EXPECT_EQ(test::cell(*model, 0, 1), QStringLiteral("0%"));
    EXPECT_EQ(test::cell(*model, 0, 2), QStringLiteral("100%"));
    EXPECT_EQ(test::cell(*model, 0, 3), QStringLiteral("0.5 s"));
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::FontRole).value<QFont>().bold());
    // Screens are leaves; the model has no rows below them.
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);

    ASSERT_TRUE(model->insertRow(0));
    group.at(1).set_caption("Second");
    ASSERT_TRUE(model->move_up(1));
    EXPECT_EQ(group.at(0).caption, "Second");
    // Reordering keeps each screen's parent pointer on the group.
    EXPECT_EQ(group.at(1).parent(), &group);
    EXPECT_FALSE(model->move_up(0));
    EXPECT_FALSE(model->move_down(1));
    ASSERT_TRUE(model->move_down(0));
    EXPECT_EQ(group.at(1).caption, "Second");
    const auto back = test::through_project_file(root);
    ASSERT_EQ(back->panels[0].screens.trends().size(), 2u);
    EXPECT_EQ(back->panels[0].screens.trends().at(1).caption, "Second");
    // With "Second" moved back to row 1, removing row 0 leaves it alone at row 0, and row 1 is
    // gone.
    ASSERT_TRUE(model->removeRow(0));
    EXPECT_FALSE(model->removeRow(1));
    EXPECT_EQ(group.at(0).caption, "Second");

    // Filled directly to 23 so that one model insertion reaches the 24 limit and the next fails.
    while (group.size() < 23)
        group.push_back(trend_screen());
    EXPECT_TRUE(model->insertRow(0));
    EXPECT_FALSE(model->insertRow(0));
    EXPECT_EQ(group.size(), 24u);
}

TEST(trend_screen_model, twelve_slots_with_colours_from_version_71)
{
    zelta7 root;
    panel& p = root.panels[0];
    p.screens.trends().push_back(trend_screen());
    trend_screen& s = p.screens.trends().at(0);
    // Version 70 sets the panel below the colour threshold before the model reads it.
    p.ver.modpo = 70;
    trend_screen_model model(nullptr, &s);
    test::attach_model_tester(&model);
    ASSERT_EQ(model.rowCount(), 12);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(test::header(model, 0), QStringLiteral("Trend"));
    EXPECT_EQ(test::header(model, 1), QStringLiteral("Color"));
    // The text colour header is answered even though only two columns are shown below version 71.
    EXPECT_EQ(test::header(model, 2), QStringLiteral("Text color"));
    for (int slot = 0; slot < 12; ++slot) {
        EXPECT_EQ(test::cell(model, slot, 0), QStringLiteral("None")) << slot;
        EXPECT_EQ(model.data(model.index(slot, 0), Qt::UserRole).toUInt(), 0u) << slot;
        EXPECT_FALSE(model.data(model.index(slot, 0), Qt::FontRole).value<QFont>().bold());
        // Below 71 the colour column cannot be selected or edited, while the trend column stays
        // editable.
        EXPECT_EQ(model.flags(model.index(slot, 1)), Qt::NoItemFlags) << slot;
        EXPECT_TRUE(model.flags(model.index(slot, 0)) & Qt::ItemIsEditable) << slot;
    }
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    p.ver.modpo = 71;
    // The model does not watch the panel; panel_changed must be called for it to read version 71
    // and reset with a third column.
    model.panel_changed();
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_TRUE(model.flags(model.index(4, 1)) & Qt::ItemIsEnabled);
    // Row 12 is past the twelve slots, and the display role is not an edit role; both are refused.
    EXPECT_FALSE(model.setData(model.index(12, 0), 1));
    EXPECT_FALSE(model.setData(model.index(0, 0), 1, Qt::DisplayRole));
}

TEST(trend_screens_model, shows_the_screens_fields)
{
    test::host_window window;
    zelta7 root;
    trend_screens& group = root.panels[0].screens.trends();
    auto* model = new trend_screens_model(new QWidget(&window), &group);
    test::attach_model_tester(model);
    ASSERT_TRUE(model->insertRow(0));
    trend_screen& s = group.at(0);
    s.vertical_shift = 35;
    s.vertical_scale = 60;
    // The p1m period shows as "60 s".
    s.period = trend_period(trend_period_definition::p1m);
    EXPECT_EQ(test::cell(*model, 0, 1), QStringLiteral("35%"));
    EXPECT_EQ(test::cell(*model, 0, 2), QStringLiteral("60%"));
    EXPECT_EQ(test::cell(*model, 0, 3), QStringLiteral("60 s"));
    // In use once a slot names a trend; colours alone do not count.
    s.items[3].color = 0x1234;
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::FontRole).value<QFont>().bold());
    s.items[11].num = 30;
    EXPECT_TRUE(model->data(model->index(0, 0), Qt::FontRole).value<QFont>().bold());
}

TEST(trend_screen_model, slots_edit_the_screen)
{
    zelta7 root;
    panel& p = root.panels[0];
    p.ver.modpo = 71;
    // Gives the panel 24 trends. Trend 1 is named and enabled, and trend 2 is named but disabled,
    // so the bold state of the two slots can be compared.
    p.trends.set_count(24);
    p.trends[1].set_caption("Feed pressure");
    p.trends[1].enabled = true;
    p.trends[2].set_caption("Spare");
    p.screens.trends().push_back(trend_screen());
    trend_screen& s = p.screens.trends().at(0);
    trend_screen_model model(nullptr, &s);
    test::attach_model_tester(&model);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // Slot numbers count from 1: number 2 shows trends[1] and number 3 shows trends[2]. Number 25
    // lies past the 24 trends.
    ASSERT_TRUE(model.setData(model.index(0, 0), 2));
    ASSERT_TRUE(model.setData(model.index(1, 0), 3));
    ASSERT_TRUE(model.setData(model.index(2, 0), 25));
    // Only the low 16 bits of a colour are stored, so 0x1F07E0 becomes 0x07E0.
    ASSERT_TRUE(model.setData(model.index(0, 1), 0x1F07E0));
    ASSERT_TRUE(model.setData(model.index(3, 2), 5));
    EXPECT_EQ(changes.count(), 5);
    EXPECT_EQ(s.items[0].num, 2u);
    EXPECT_EQ(s.items[0].color, 0x07E0);
    EXPECT_EQ(s.items[3].txt_color, 5u);

    EXPECT_EQ(test::cell(model, 0, 0), QStringLiteral("Feed pressure"));
    // A slot is bold when the trend it names is enabled, so "Spare" stays plain.
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(test::cell(model, 1, 0), QStringLiteral("Spare"));
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::FontRole).value<QFont>().bold());
    // Beyond the trends in use: none, but the number stays.
    EXPECT_EQ(test::cell(model, 2, 0), QStringLiteral("None"));
    EXPECT_EQ(model.data(model.index(2, 0), Qt::UserRole).toUInt(), 25u);
    EXPECT_EQ(model.data(model.index(0, 1), Qt::UserRole).toInt(), 0x07E0);
    // A slot whose colour was never set still reports its stored default in the user role.
    EXPECT_EQ(model.data(model.index(1, 1), Qt::UserRole).toInt(), 0x4394);
    EXPECT_EQ(test::cell(model, 3, 2), QStringLiteral("White"));
    EXPECT_EQ(test::cell(model, 5, 2), QStringLiteral("Black"));
    EXPECT_EQ(model.data(model.index(5, 2), Qt::UserRole).toUInt(), 0u);

    // Below 71 each slot shows its fixed colour, whatever it stores.
    p.ver.modpo = 70;
    model.panel_changed();
    EXPECT_EQ(model.data(model.index(0, 1), Qt::UserRole).toInt(), 0x0000);
    EXPECT_EQ(model.data(model.index(2, 1), Qt::UserRole).toInt(), 0xF800);
    // The fixed colours are display only; the stored colour of slot 0 is unchanged.
    EXPECT_EQ(s.items[0].color, 0x07E0);
}
