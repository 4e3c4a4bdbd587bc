// Gestures of the canvas beyond selecting and moving: the state menu per kind and version,
// the hover tool tip, the faceplate a button opens (previewed and dragged), and the kind
// tools' presses.
#include "scheme_page_support.h"

#include "gui/framework/user_input.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <vector>

namespace {

using namespace scheme_test;

class canvas_gestures : public page_fixture {
protected:
    // The entries of the state menu of the current element, the checked one marked by '*';
    // the user picks the entry at `choose` (none when -1).
    std::vector<std::string> menu_entries(int choose = -1)
    {
        std::vector<std::string> entries;
        install_menu_runner([&](QMenu& menu, const QPoint&) -> QAction* {
            const auto actions = menu.actions();
            for (QAction* a : actions)
                entries.push_back(a->text().toStdString() + (a->isChecked() ? "*" : ""));
            if (choose < 0 || choose >= actions.size())
                return nullptr;
            actions[choose]->trigger();
            return actions[choose];
        });
        press(canvas(), QPoint(5, 5), Qt::NoModifier, Qt::RightButton);
        install_menu_runner(nullptr);
        return entries;
    }
};

TEST_F(canvas_gestures, the_state_menu_offers_the_states_of_the_current_kind_and_version)
{
    const struct {
        std::uint32_t type;
        std::uint8_t version;
        std::uint32_t kind;
        std::uint32_t icon;
        std::size_t entries;
    } cases[] = {
        { device_code::panel_1553, 71, 3, 0, 4 },
        { device_code::panel_1553, 70, 3, 0, 0 },
        { device_code::panel_1553, 80, 9, 0, 2 },
        { device_code::panel_1601, 74, 9, 0, 4 },
        { device_code::panel_1601, 73, 9, 0, 2 },
        { device_code::panel_1553, 75, 2, 3, 2 },
        { device_code::panel_1601, 80, 15, 0, 8 },
        { device_code::panel_1553, 75, 4, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.version) + " kind " + std::to_string(c.kind));
        root_ = std::make_unique<zelta7>();
        make_panel(c.type, c.version);
        msch_element& e = add(scheme(), c.kind, 100, 100, 60, 60);
        e.icon = tagged_enum<msch_icon_definition>(c.icon);
        // An icon draws as a fan only on an output; on no channel it is a small lettered circle.
        if (c.kind == 2)
            e.channel = cnumber::parse("DO1.1");
        show(scheme());
        click(canvas(), QPoint(120, 120));
        EXPECT_EQ(menu_entries().size(), c.entries);
    }
}

TEST_F(canvas_gestures, a_state_chosen_in_the_menu_is_the_one_shown_and_checked_next_time)
{
    make_panel(device_code::panel_1601, 80);
    add(scheme(), 15, 100, 100, 60, 60);
    show(scheme());
    click(canvas(), QPoint(120, 120));
    EXPECT_EQ(menu_entries(2)[0], "State1*");
    EXPECT_EQ(scheme().at(0).preview_state, 2u);
    EXPECT_EQ(menu_entries()[2], "State3*");
    // Without a current element no menu opens.
    click(canvas(), QPoint(600, 600));
    EXPECT_TRUE(menu_entries().empty());
}

TEST_F(canvas_gestures, the_hover_tip_names_kind_channel_and_shown_state)
{
    make_panel(device_code::panel_1553, 71);
    msch_element& banner = add(scheme(), 3, 100, 100, 60, 30);
    banner.channel = cnumber::parse("DI1.2");
    banner.preview_state = 1;
    add(scheme(), 4, 300, 100, 40, 80).channel = cnumber::parse("AI1.1");
    show(scheme());
    move(canvas(), QPoint(110, 110));
    EXPECT_EQ(QToolTip::text().toStdString(), "Banner(" + cnumber::parse("DI1.2").to_display_text() + ") st.2");
    move(canvas(), QPoint(310, 110));
    EXPECT_EQ(QToolTip::text().toStdString(), "Bar(" + cnumber::parse("AI1.1").to_display_text() + ")");
    // A locked scheme shows no tips: the last one stays as it was.
    scheme().locked = true;
    move(canvas(), QPoint(110, 110));
    EXPECT_EQ(QToolTip::text().toStdString(), "Bar(" + cnumber::parse("AI1.1").to_display_text() + ")");
}

TEST_F(canvas_gestures, the_faceplate_a_button_opens_is_previewed_and_dragged_without_an_undo_step)
{
    panel& p = make_panel(device_code::panel_1553, 75);
    p.screens.faces().resize(1);
    p.screens.faces().at(0).face_size_x = 200;
    p.screens.faces().at(0).face_size_y = 150;
    msch_element& button = add(scheme(), 9, 10, 10, 60, 30);
    button.mnemo_button = true;
    button.butt_mnemo_num = 0;
    button.mnemo_x = 300;
    button.mnemo_y = 200;
    show(scheme());
    click(canvas(), QPoint(20, 20));
    const QImage image = canvas()->grab().toImage();
    EXPECT_EQ(image.pixelColor(310, 220), QColor(240, 240, 240));
    // A press in the previewed area, on no element, drags it within the canvas.
    drag(canvas(), QPoint(400, 300), QPoint(1000, 1000));
    EXPECT_EQ(button.mnemo_x, 773u - 200u);
    EXPECT_EQ(button.mnemo_y, 591u - 150u);
    EXPECT_EQ(canvas()->current(), &button);
    // The drag recorded no snapshot: the load's is the only one, and undo has nothing to go to.
    key(canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(scheme().at(0).mnemo_x, 773u - 200u);
}

TEST_F(canvas_gestures, kind_tools_are_dragged_never_clicked_and_set_the_kind_when_chosen)
{
    make_panel(device_code::panel_1553, 75);
    show(scheme());
    QAction* bar = page_->findChild<QAction*>(QStringLiteral("tool_bar"));
    ASSERT_NE(bar, nullptr);
    auto* button = qobject_cast<QToolButton*>(page_->toolbar()->widgetForAction(bar));
    ASSERT_NE(button, nullptr);
    press(button, QPoint(3, 3), Qt::NoModifier, Qt::RightButton);
    release(button, QPoint(3, 3));
    EXPECT_FALSE(bar->isChecked());
    EXPECT_EQ(canvas()->current_kind(), 1u);
    bar->trigger();
    EXPECT_EQ(canvas()->current_kind(), 4u);
}

} // namespace
