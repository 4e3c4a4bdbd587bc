/*
 * Checks the model over a panel's trend list and the choice list built from it. trends_model shows
 * the trends in use in eight columns, bold for enabled ones. Its row count follows a count kept in
 * steps of 24, up to 72. Changing that count through set_count sends resize calls for the affected
 * rows to the host window and then always resets the model. insertRows and removeRows instead move
 * the count by whole steps with row signals only. trend_list_model offers a "None" choice followed
 * by one row per trend.
 */
#include "gui/models/trends_model.h"

#include "process_models_support.h"
#include "support/gui_host_window.h"
#include "support/gui_model_tester.h"

#include "zelta7/channels/channel.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/panels/trend.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QSignalSpy>

#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

class trends_model_test : public ::testing::Test {
protected:
    trends_model* make()
    {
        auto* model = new trends_model(new QWidget(&window), &list());
        test::attach_model_tester(model);
        return model;
    }

    // The second panel's trends, so a test can tell this list apart from the other panels' lists.
    trend_list& list() { return root.panels[1].trends; }

    test::host_window window;
    zelta7 root;
};

} // namespace

TEST_F(trends_model_test, shows_the_trends_in_use_with_their_settings)
{
    trends_model* model = make();
    // A fresh list counts 24 trends, the first step.
    ASSERT_EQ(model->rowCount(), 24);
    ASSERT_EQ(model->columnCount(), 8);
    const char* headers[] = { "Caption", "Channel", "LowScale", "HighScale", "Period", "Length", "Store", "Sample" };
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(test::header(*model, c), QString::fromLatin1(headers[c]));
    trend& t = list()[2];
    t.set_caption("Boiler");
    t.enabled = true;
    t.channel = cnumber(41, 3);
    // 0.1000004 shows as "0.1", so the scale display rounds away float noise.
    t.scale.low = 0.1000004f;
    t.scale.high = 250.0f;
    t.period = trend_period(trend_period_definition::p5m);
    t.length = trend_length(8);
    t.store = trend_store(2);
    t.sample = trend_sample(3);
    EXPECT_EQ(test::cell(*model, 2, 0), QStringLiteral("Boiler"));
    EXPECT_EQ(test::cell(*model, 2, 1).toStdString(), root.chans.find_channel(cnumber(41, 3))->display_name());
    EXPECT_EQ(test::cell(*model, 2, 2), QStringLiteral("0.1"));
    EXPECT_EQ(test::cell(*model, 2, 3), QStringLiteral("250"));
    EXPECT_EQ(test::cell(*model, 2, 4), QStringLiteral("5 min"));
    EXPECT_EQ(test::cell(*model, 2, 5), QStringLiteral("3 monthes"));
    EXPECT_EQ(test::cell(*model, 2, 6), QStringLiteral("Error"));
    EXPECT_EQ(test::cell(*model, 2, 7), QStringLiteral("Average"));
    EXPECT_TRUE(model->data(model->index(2, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model->data(model->index(1, 0), Qt::FontRole).value<QFont>().bold());
    // Only the caption column carries a font, for the bold of enabled trends.
    EXPECT_FALSE(model->data(model->index(2, 1), Qt::FontRole).isValid());
    t.channel = cnumber(79, 9);
    EXPECT_EQ(test::cell(*model, 2, 1).toStdString(), cnumber(79, 9).to_text());
    // The list is read-only through this model and flat, with no rows below a trend.
    EXPECT_FALSE(model->flags(model->index(2, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(model->rowCount(model->index(2, 0)), 0);
}

TEST_F(trends_model_test, rows_follow_the_count_in_use_with_resize_signals)
{
    trends_model* model = make();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    // The list counts its trends in steps of 24.
    model->set_count(30);
    EXPECT_EQ(list().get_count(), 48u);
    EXPECT_EQ(model->rowCount(), 48);
    ASSERT_EQ(window.call_names(), (names { "begin_resize", "end_resize", "begin_reset", "end_reset" }));
    EXPECT_TRUE(window.calls()[0].grow);
    EXPECT_EQ(window.calls()[0].first, 24);
    EXPECT_EQ(window.calls()[0].last, 47);
    EXPECT_EQ(window.calls()[0].u, &list());
    EXPECT_TRUE(window.calls()[1].grow);
    EXPECT_EQ(resets.count(), 1);
    // The same count still resets the views.
    window.clear_calls();
    // No rows change, so there are no resize calls, yet the model still resets.
    model->set_count(48);
    EXPECT_EQ(window.call_names(), (names { "begin_reset", "end_reset" }));
    EXPECT_EQ(resets.count(), 2);
    window.clear_calls();
    // Shrinking to 3 rounds up to 24; the resize reports rows 24 to 47 as going away.
    model->set_count(3);
    EXPECT_EQ(list().get_count(), 24u);
    ASSERT_EQ(window.call_names(), (names { "begin_resize", "end_resize", "begin_reset", "end_reset" }));
    EXPECT_FALSE(window.calls()[0].grow);
    EXPECT_EQ(window.calls()[0].first, 24);
    EXPECT_EQ(window.calls()[0].last, 47);
    EXPECT_FALSE(window.calls()[1].grow);
    // A new trend in use gets its caption.
    model->set_count(72);
    // Trend 60 lies in the third step, which exists only after growing to 72.
    EXPECT_FALSE(list()[60].caption.empty());
}

TEST_F(trends_model_test, insertion_appends_and_removal_cuts_at_the_row)
{
    trends_model* model = make();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    // The row is ignored: one insertion appends a whole step, rows 24 to 47.
    ASSERT_TRUE(model->insertRows(3, 1));
    EXPECT_EQ(list().get_count(), 48u);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 24);
    EXPECT_EQ(inserted[0][2].toInt(), 47);
    // A hundred rows asked, but the count stops at 72, after which no insertion fits.
    ASSERT_TRUE(model->insertRows(0, 100));
    EXPECT_EQ(list().get_count(), 72u);
    EXPECT_FALSE(model->insertRow(0));
    // The count in use becomes row, in the list's steps, whatever count says.
    ASSERT_TRUE(model->removeRows(20, 1));
    EXPECT_EQ(list().get_count(), 24u);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 24);
    EXPECT_EQ(removed[0][2].toInt(), 71);
    // Row 5 would keep the count at 24, and row 30 lies past it; both refuse and leave the count
    // alone.
    EXPECT_FALSE(model->removeRows(5, 1));
    EXPECT_FALSE(model->removeRows(30, 1));
    EXPECT_EQ(list().get_count(), 24u);
    window.clear_calls();
    ASSERT_TRUE(model->insertRow(0));
    // Unlike set_count, a row insertion tells the window only of the resize, with no reset.
    EXPECT_EQ(window.call_names(), (names { "begin_resize", "end_resize" }));

    // The round trip must keep both the count of 48 and the caption of a trend in the second step.
    list()[30].set_caption("Kept");
    const auto back = test::through_project_file(root);
    EXPECT_EQ(back->panels[1].trends.get_count(), 48u);
    EXPECT_EQ(back->panels[1].trends[30].caption, "Kept");
}

TEST_F(trends_model_test, trend_choices_start_with_none)
{
    trend_list_model model(nullptr, &list());
    test::attach_model_tester(&model);
    // 25 rows: "None" at row 0, then trend i at row i + 1.
    ASSERT_EQ(model.rowCount(), 25);
    EXPECT_EQ(test::cell(model, 0, 0), QStringLiteral("None"));
    list()[0].enabled = true;
    EXPECT_EQ(test::cell(model, 1, 0).toStdString(), list()[0].caption);
    EXPECT_TRUE(model.data(model.index(1, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.data(model.index(2, 0), Qt::FontRole).value<QFont>().bold());
    // The "None" row has no font at all, while the trend rows are bold when enabled.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::FontRole).isValid());
    EXPECT_FALSE(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
}
