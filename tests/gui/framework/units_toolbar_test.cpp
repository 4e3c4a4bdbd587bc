// The list pages' tool bar: which actions each pair of flags shows and connects, where the
// tool bar goes in its page, and that the page alone switches the actions.
#include "gui/framework/units_toolbar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {

// A page with the four slots the tool bar connects, counting each call.
class toolbar_page : public QWidget {
    Q_OBJECT
public:
    // With a layout, the page holds one label, so the placement test can see the tool bar go in
    // ahead of it.
    explicit toolbar_page(bool with_layout = true)
    {
        if (with_layout) {
            auto* layout = new QVBoxLayout(this);
            layout->addWidget(new QLabel(QStringLiteral("content"), this));
        }
    }
    // Indexed like actions_of: insert, remove, move up, move down.
    std::array<int, 4> calls {};

public slots:
    void insert_unit_clicked() { ++calls[0]; }
    void remove_unit_clicked() { ++calls[1]; }
    void move_up_unit_clicked() { ++calls[2]; }
    void move_down_unit_clicked() { ++calls[3]; }
};

// The same order as the calls counters and the texts and icons arrays.
std::array<QAction*, 4> actions_of(const units_toolbar& bar)
{
    return { bar.insert_action, bar.remove_action, bar.move_up_action, bar.move_down_action };
}

struct flags_case {
    bool with_move;
    bool with_insert_remove;
};

} // namespace

TEST(units_toolbar, flags_choose_the_shown_and_connected_actions)
{
    const char* const texts[] = { "Add", "Remove", "Move item up", "Move item down" };
    const char* const icons[] = { ":/images/add.png", ":/images/delete.png", ":/images/msch_z_up.png",
        ":/images/msch_z_down.png" };
    const flags_case cases[] = { { true, true }, { true, false }, { false, true }, { false, false } };
    for (const flags_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.with_move << " insert/remove " << c.with_insert_remove);
        toolbar_page page;
        auto* bar = new units_toolbar(&page, c.with_move, c.with_insert_remove);
        EXPECT_EQ(bar->parentWidget(), &page);

        const auto actions = actions_of(*bar);
        for (std::size_t i = 0; i < 4; ++i) {
            ASSERT_NE(actions[i], nullptr) << i;
            // The first two actions follow with_insert_remove and the last two follow with_move.
            // An unwanted action still exists, but it is not on the bar, has no text or icon, and
            // reaches no slot when triggered.
            const bool wanted = i < 2 ? c.with_insert_remove : c.with_move;
            EXPECT_EQ(bar->actions().contains(actions[i]), wanted) << i;
            EXPECT_EQ(actions[i]->text(), wanted ? QString::fromLatin1(texts[i]) : QString()) << i;
            EXPECT_EQ(actions[i]->icon().isNull(), !wanted) << i;
            actions[i]->trigger();
            EXPECT_EQ(page.calls[i], wanted ? 1 : 0) << i;
        }

        // Only the move actions need the spacer that pushes them to the far end.
        QWidget* spacer = nullptr;
        // The spacer is the widget whose horizontal size policy is Expanding.
        for (QAction* a : bar->actions())
            if (QWidget* w = bar->widgetForAction(a); w && w->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding)
                spacer = w;
        EXPECT_EQ(spacer != nullptr, c.with_move);
        if (c.with_move && c.with_insert_remove) {
            const QList<QAction*> shown = bar->actions();
            ASSERT_EQ(shown.size(), 5);
            EXPECT_EQ(shown[0], bar->insert_action);
            EXPECT_EQ(shown[1], bar->remove_action);
            EXPECT_EQ(bar->widgetForAction(shown[2]), spacer);
            EXPECT_EQ(shown[3], bar->move_up_action);
            EXPECT_EQ(shown[4], bar->move_down_action);
        }
    }
    // The icons are resource paths and must be built into the test binary.
    for (const char* icon : icons)
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(icon))) << icon;
}

TEST(units_toolbar, goes_first_into_the_page_layout_and_leaves_the_switching_to_the_page)
{
    toolbar_page page;
    auto* layout = qobject_cast<QBoxLayout*>(page.layout());
    ASSERT_NE(layout, nullptr);
    auto* bar = new units_toolbar(&page, true, true);
    // The bar goes in at index 0 with no stretch, ahead of the label.
    ASSERT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(0)->widget(), bar);
    EXPECT_EQ(layout->stretch(0), 0);
    EXPECT_TRUE(qobject_cast<QLabel*>(layout->itemAt(1)->widget()));

    for (QAction* a : actions_of(*bar))
        EXPECT_TRUE(a->isEnabled());
    // Showing the page leaves the disabled action disabled.
    bar->remove_action->setEnabled(false);
    page.show();
    EXPECT_FALSE(bar->remove_action->isEnabled());
    EXPECT_TRUE(bar->insert_action->isEnabled());
}

TEST(units_toolbar, a_page_without_a_box_layout_keeps_the_tool_bar_as_a_plain_child)
{
    toolbar_page page(false);
    // With no layout the bar stays a plain child, and its actions are still connected.
    auto* bar = new units_toolbar(&page, true, true);
    EXPECT_EQ(page.layout(), nullptr);
    EXPECT_EQ(bar->parentWidget(), &page);
    bar->move_down_action->trigger();
    EXPECT_EQ(page.calls[3], 1);
}

#include "units_toolbar_test.moc"
