// The trend list page in the host window: the count of trends in use (also chosen again), the
// table of the trends in use, the flash size label by type, code and version, row activation,
// copy and paste, and a store that changes nothing.
#include "gui/pages/panels/trends_editor.h"

#include "gui/models/trends_model.h"
#include "zelta7/devices/device_codes.h"

#include "support/gui_host_window.h"

#include "panel_pages_support.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

using panel_test::child;
using panel_test::same;
using panel_test::set_panel;

class trends_page : public panel_test::page_fixture<trends_editor> {
protected:
    // Only the panel's trend list reaches the page, so the page's load, copy and paste work on a
    // trend_list and never on the whole panel.
    void show(panel& p) { page_fixture::show(p.trends); }
    QTableView* table() { return w<QTableView>("trends"); }
    QComboBox* count() { return w<QComboBox>("max_trends_count"); }
    // Chooses the count item as the user does, which activates it also when it is current.
    void choose_count(int item)
    {
        count()->setCurrentIndex(item);
        // QComboBox emits activated only on user interaction, so the test emits it itself with the
        // index it has just set.
        emit count()->activated(item);
    }
};

TEST_F(trends_page, form)
{
    // Slot 0 holds a 1553 panel at modpo 75, which the later cases reuse as a plain starting
    // panel.
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    show(p);
    EXPECT_EQ(child<QLabel>(*page_, "label")->text(), QStringLiteral("Maximum trends count"));
    EXPECT_EQ(child<QGroupBox>(*page_, "groupBox")->title(), QStringLiteral("Trends"));
    ASSERT_EQ(count()->count(), 3);
    // Items grow in steps of 24: index 0 is 24, 1 is 48, 2 is 72.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(count()->itemText(i), QString::number(24 * (i + 1)));
    EXPECT_EQ(table()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(table()->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    EXPECT_EQ(table()->model()->columnCount(), 8);
    EXPECT_EQ(table()->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Sample"));
    // The page's own list can't be pasted onto itself; another panel's list can.
    EXPECT_FALSE(page_->can_paste(p));
    EXPECT_TRUE(page_->can_paste(root_->panels[3].trends));
}

TEST_F(trends_page, a_smaller_count_hides_the_trends_beyond_it_and_a_larger_brings_them_back)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    // Trend 30 lies past the first 24, so it is hidden by count 24 and brought back by count 48.
    p.trends.set_count(48);
    p.trends[30].enabled = true;
    p.trends[30].set_caption("Boiler 31");
    p.trends[30].period = trend_period(3);
    show(p);
    EXPECT_EQ(count()->currentText(), QStringLiteral("48"));
    EXPECT_EQ(table()->model()->rowCount(), 48);

    // Shrinking from 48 to 24 drops rows 24 to 47: the first call carries first 24, last 47 and
    // grow false, and comes before the reset and the expand.
    choose_count(0);
    EXPECT_EQ(p.trends.get_count(), 24u);
    EXPECT_EQ(table()->model()->rowCount(), 24);
    EXPECT_EQ(host_->call_names(),
              (std::vector<std::string> { "begin_resize", "end_resize", "begin_reset", "end_reset", "expand" }));
    EXPECT_EQ(host_->calls()[0].first, 24);
    EXPECT_EQ(host_->calls()[0].last, 47);
    EXPECT_FALSE(host_->calls()[0].grow);

    host_->clear_calls();
    choose_count(1);
    // The row count grows back to 48, and trend 30 kept its caption and period while it was
    // hidden.
    EXPECT_EQ(table()->model()->rowCount(), 48);
    EXPECT_EQ(p.trends[30].caption, "Boiler 31");
    EXPECT_EQ(p.trends[30].period.value(), 3u);
    EXPECT_EQ(table()->model()->index(30, 0).data().toString(), QStringLiteral("Boiler 31"));
    EXPECT_TRUE(host_->calls()[0].grow);

    // The item already current is chosen again: no rows come or go, yet the table is reset and
    // the unnamed trends in use get their names.
    p.trends[5].caption.clear();
    host_->clear_calls();
    choose_count(1);
    EXPECT_EQ(host_->call_names(), (std::vector<std::string> { "begin_reset", "end_reset", "expand" }));
    // An unnamed trend is named by its position plus one, so index 5 becomes Trend 6.
    EXPECT_EQ(p.trends[5].caption, "Trend 6");
}

TEST_F(trends_page, the_flash_size_label_follows_type_code_and_version)
{
    const struct {
        const char* name;
        std::uint32_t code;
        std::uint8_t modpo;
        std::uint32_t flash;
        const char* text;
        bool enabled;
    } cases[] = {
        { "1553 at 70, code 1", device_code::panel_1553, 70, 1, "Flash size: 64", false },
        { "1553 at 71, code 0", device_code::panel_1553, 71, 0, "Flash size: 48", true },
        { "1585 at 75, code 2", device_code::panel_1585, 75, 2, "Flash size: 128", true },
        { "1601 at 78, code 2", device_code::panel_1601, 78, 2, "Flash size: 1250", true },
        { "1601 at 70, code 0", device_code::panel_1601, 70, 0, "Flash size: 1250", false },
    };
    // Each case reloads slot 2 with its type, modpo and flash code. The label is checked again
    // after a count choice, which must leave it as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel& p = set_panel(*root_, 2, c.code, 1, c.modpo);
        p.flash_size = c.flash;
        show(p);
        auto* label = child<QLabel>(*page_, "flash_size");
        EXPECT_EQ(label->text(), QLatin1String(c.text));
        EXPECT_EQ(label->isEnabled(), c.enabled);
        choose_count(2);
        EXPECT_EQ(label->text(), QLatin1String(c.text));
    }
}

TEST_F(trends_page, activating_a_row_leads_to_its_trend)
{
    panel& p = set_panel(*root_, 1, device_code::panel_1553, 1, 75);
    show(p);
    table()->setFocus();
    // Column 2 is chosen to show that any cell of the row leads to that row's trend.
    table()->setCurrentIndex(table()->model()->index(3, 2));
    // Return on the focused view activates its current index.
    QTest::keyClick(table(), Qt::Key_Return);
    std::vector<const unit*> activated;
    // Only activate calls are gathered, so other host calls don't matter. Exactly one is expected.
    for (const auto& c : host_->calls())
        if (c.name == "activate")
            activated.push_back(c.u);
    EXPECT_EQ(activated, std::vector<const unit*> { &p.trends[3] });
}

TEST_F(trends_page, store_changes_nothing_and_copy_and_paste_take_the_whole_list)
{
    panel& p = set_panel(*root_, 0, device_code::panel_1553, 1, 75);
    panel& other = set_panel(*root_, 1, device_code::panel_1553, 1, 75);
    other.trends.set_count(72);
    other.trends[60].set_caption("Far");
    other.trends[60].enabled = true;
    show(p);
    // The count is changed by the form before the store, so the store must keep 72 and every trend
    // as they are.
    choose_count(2);
    const trend_list after_count = p.trends;
    ASSERT_TRUE(host_->commit());
    EXPECT_TRUE(same(p.trends, after_count));
    EXPECT_EQ(p.trends.get_count(), 72u);

    show(other);
    ASSERT_TRUE(page_->can_copy());
    // copy hands over ownership of a new unit, and the unit must be a trend_list.
    const std::unique_ptr<unit> copied(page_->copy());
    ASSERT_NE(dynamic_cast<trend_list*>(copied.get()), nullptr);
    EXPECT_TRUE(same(*copied, other.trends));

    show(p);
    // The target is cut to 24 first, so count 72 and trend 60 can come only from the paste.
    p.trends.set_count(24);
    host_->clear_calls();
    page_->paste(*copied);
    EXPECT_EQ(p.trends.get_count(), 72u);
    EXPECT_EQ(p.trends[60].caption, "Far");
    // The pasted trends are parented into this panel's list and not the copied one, and the list
    // stays under its panel.
    EXPECT_EQ(p.trends[60].parent(), &p.trends);
    EXPECT_EQ(p.trends.parent(), &p);
    EXPECT_EQ(host_->call_names(), std::vector<std::string> { "unit_pasted" });
    // A whole panel is not a trend_list, so the paste's cast fails with bad_cast.
    EXPECT_THROW(page_->paste(p), std::bad_cast);
}

} // namespace
