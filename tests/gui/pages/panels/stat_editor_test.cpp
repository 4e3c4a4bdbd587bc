// The statistics page in a host window: the tool bar by the number of items, kinds by the
// panel's version, analog channels only, and a message's item selected.
#include "gui/pages/panels/stat_editor.h"

#include "common/validator.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/units_toolbar.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_widgets.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <memory>

namespace {

using test::child;

// A stat_editor in a host window over root; show() sets the panel's modpo before binding its
// statistics.
class stat_page : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The page is parented to the host, which deletes it.
        page = new stat_editor(&host);
        page->make_emitter(page);
        host.show();
    }
    statistica& show(std::size_t panel_index, std::uint8_t version)
    {
        root.panels[panel_index].ver.modpo = version;
        statistica& s = root.panels[panel_index].stat;
        host.show_page(*page, s);
        // The tool bar is looked up again after each show.
        toolbar = page->findChild<units_toolbar*>();
        return s;
    }
    QTableView* data() const { return child<QTableView>(*page, "data"); }
    std::unique_ptr<QWidget> editor(int row, int column) const
    {
        // The delegate's editor for a cell, made as the view would make it; the unique_ptr deletes
        // it when the test is done.
        return std::unique_ptr<QWidget>(data()->itemDelegateForColumn(column)->createEditor(
            data()->viewport(), QStyleOptionViewItem(), data()->model()->index(row, column)));
    }

    // Outlives the window that shows it.
    zelta7 root;
    test::host_window host;
    stat_editor* page = nullptr;
    units_toolbar* toolbar = nullptr;
};

TEST_F(stat_page, the_tool_bar_follows_the_items_and_inserting_appends)
{
    statistica& s = show(0, 80);
    // An empty list enables one action; two items enable all four.
    EXPECT_EQ(test::toolbar_states(*toolbar), "1000");
    toolbar->insert_action->trigger();
    toolbar->insert_action->trigger();
    EXPECT_EQ(test::toolbar_states(*toolbar), "1111");
    s.at(0).chan = cnumber(40, 3);
    data()->setCurrentIndex(data()->model()->index(0, 0));
    // With row 0 current, Add still appends at the end, so item 0 keeps channel AI40.3.
    toolbar->insert_action->trigger();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s.at(0).chan, cnumber(40, 3)) << "appended, not inserted before the current row";
    // Once the list holds statistica::capacity items, Add is disabled.
    while (s.size() < statistica::capacity)
        toolbar->insert_action->trigger();
    EXPECT_FALSE(toolbar->insert_action->isEnabled());
    EXPECT_FALSE(page->can_copy());
    EXPECT_FALSE(page->can_paste(s));

    validator_message m;
    m.field = 5;
    // The message's field number is taken as a row, so field 5 selects row 5.
    page->focus_field(m);
    EXPECT_EQ(data()->currentIndex().row(), 5);
}

TEST_F(stat_page, kinds_follow_the_panel_version_and_a_kept_kind_stays)
{
    const struct {
        std::uint8_t version;
        int kinds;
    } cases[] = { { 68, 5 }, { 69, 6 } };
    for (const auto& c : cases) {
        // Version 68 offers five kinds and 69 offers six.
        statistica& s = show(1, c.version);
        s.push_back(stat_item());
        s.at(0).type = stat_kind(stat_definition::keeping);
        // A second show makes the table take the item just pushed.
        show(1, c.version);
        auto combo_box = editor(0, 1);
        auto* combo = qobject_cast<QComboBox*>(combo_box.get());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), c.kinds) << int(c.version);
        QAbstractItemDelegate* d = data()->itemDelegateForColumn(1);
        d->setEditorData(combo, data()->model()->index(0, 1));
        // Writing the combo back without a change keeps the kind keeping on both versions.
        d->setModelData(combo, data()->model(), data()->model()->index(0, 1));
        EXPECT_EQ(s.at(0).type.value(), stat_definition::keeping) << int(c.version);
        // Combo item 2 stores sums.
        combo->setCurrentIndex(2);
        d->setModelData(combo, data()->model(), data()->model()->index(0, 1));
        EXPECT_EQ(s.at(0).type.value(), stat_definition::sums);
        // The list is emptied so the next case again starts with one item at index 0.
        while (!s.empty())
            s.remove(0);
    }
}

TEST_F(stat_page, only_analog_channels_are_taken)
{
    statistica& s = show(0, 80);
    s.push_back(stat_item());
    show(0, 80);
    auto box_widget = editor(0, 0);
    auto* box = qobject_cast<TreeBox*>(box_widget.get());
    ASSERT_NE(box, nullptr);
    const struct {
        const char* text;
        bool taken;
    } cases[] = { { "AI1.1", true }, { "ao2.3", true }, { "DI1.1", false }, { "DO1.1", false }, { "AI1", false } };
    // Only analog channels with a point number are taken, in either letter case; a bare group such
    // as AI1 and any discrete channel are refused.
    for (const auto& c : cases)
        EXPECT_EQ(box->validate(QString::fromLatin1(c.text)), c.taken) << c.text;
    treebox_set_signal(*box, cnumber(121, 2));
    // The channel set in the box reaches the item only through the delegate's setModelData.
    data()->itemDelegateForColumn(0)->setModelData(box, data()->model(), data()->model()->index(0, 0));
    EXPECT_EQ(s.at(0).chan, cnumber(121, 2));
}

} // namespace
