// The screens page in the host window: the list each group shows, the actions by row count
// and capacity, the faceplate list by panel type and version, the current row after each
// action, the removal questions, and the panel's buttons that keep a screen they open and
// follow their screens through removals and moves.
#include "gui/pages/panels/screens_editor.h"

#include "gui/framework/units_toolbar.h"
#include "gui/models/screen_list_models.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel_screens.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"
#include "support/scheme_buttons.h"

#include "panel_pages_support.h"

#include <QAction>
#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using panel_test::set_panel;
using test::face_button;
using test::switch_button;

// A screens_editor shown alone in a host window over a fresh configuration; the tests call its
// slots directly and read its lists and tool bar.
class screens_page : public panel_test::fixture {
protected:
    void SetUp() override
    {
        panel_test::fixture::SetUp();
        root_ = std::make_unique<zelta7>();
        host_ = std::make_unique<test::host_window>();
        // The page is parented to the host, so host_.reset() deletes it; page_ does not own it.
        page_ = new screens_editor(host_.get());
        host_->show();
        page_->make_emitter(page_);
    }
    void TearDown() override
    {
        // The host and its page go before the configuration whose units they show.
        host_.reset();
        root_.reset();
        panel_test::fixture::TearDown();
    }

    // Panel 1 as a 1601 at version 2, modpo 80: the combination where the faceplate list is
    // enabled (see the faceplate test).
    panel& big() { return set_panel(*root_, 1, device_code::panel_1601, 2, 80); }
    void show(unit& u) { host_->show_page(*page_, u); }
    QTableView* view() { return page_->view(page_->currentIndex()); }
    // Returns -1 when the list has no current index.
    int current_row() { return view()->currentIndex().isValid() ? view()->currentIndex().row() : -1; }
    // Column 0 of the given row in the current list.
    void make_current(int row) { view()->setCurrentIndex(view()->model()->index(row, 0)); }
    // Add, Remove, Move item up, Move item down.
    std::vector<bool> actions() const
    {
        // The flags are read in the order of the comment above, so the cases compare against a
        // fixed four-flag pattern.
        const units_toolbar* t = page_->toolbar();
        return { t->insert_action->isEnabled(), t->remove_action->isEnabled(), t->move_up_action->isEnabled(),
            t->move_down_action->isEnabled() };
    }

    std::unique_ptr<zelta7> root_;
    std::unique_ptr<test::host_window> host_;
    screens_editor* page_ = nullptr;
    test::scripted_prompt prompt_;
};

// The numbers of the panel's buttons marked 1 to 4 (by their left edge), wherever their
// schemes went.
std::vector<std::uint32_t> button_numbers(const panel& p)
{
    // 99 marks a position for which no button was found.
    std::vector<std::uint32_t> numbers(4, 99);
    for (const msch_screen& scheme : p.screens.mschs())
        for (const msch_element& e : scheme)
            if (e.left >= 1 && e.left <= 4)
                numbers[static_cast<std::size_t>(e.left - 1)] = e.mnemo_button ? e.butt_mnemo_num : e.butt_move_num;
    return numbers;
}

} // namespace

TEST_F(screens_page, each_group_shows_its_list)
{
    panel& p = big();
    panel_screens& s = p.screens;
    const struct {
        unit* object;
        int item;
    } cases[] = {
        { &s, 0 }, { &s.bars(), 1 }, { &s.trends(), 0 }, { &s.infos(), 2 }, { &s.states(), 3 }, { &s.mschs(), 4 },
        { &s.faces(), 5 },
    };
    for (const auto& c : cases) {
        // Setting item 3 before each show means a show that failed to switch items is caught for
        // every case but the states list.
        page_->setCurrentIndex(3);
        show(*c.object);
        EXPECT_EQ(page_->currentIndex(), c.item) << c.object->display_name();
        // View i always shows child i of panel_screens, whichever group was shown.
        for (int i = 0; i < screens_editor::list_count; ++i)
            EXPECT_EQ(qobject_cast<unit_model*>(page_->view(i)->model())->root(), &s.child(static_cast<std::size_t>(i)));
    }
    EXPECT_EQ(page_->itemText(0), QStringLiteral("Trend Screens"));
    EXPECT_EQ(page_->itemText(5), QStringLiteral("Faces Screens"));
    // This page offers neither copy nor paste.
    EXPECT_FALSE(page_->can_copy());
    EXPECT_FALSE(page_->can_paste(s));
}

TEST_F(screens_page, actions_follow_the_row_count_and_the_capacity)
{
    panel& p = big();
    const struct {
        int item;
        std::size_t count;
        std::vector<bool> actions;
    } cases[] = {
        { 0, 24, { false, true, true, true } }, { 0, 23, { true, true, true, true } },
        { 3, 4, { false, true, true, true } },  { 3, 3, { true, true, true, true } },
        { 4, 8, { false, true, true, true } },  { 5, 80, { false, true, true, true } },
        { 5, 79, { true, true, true, true } },  { 1, 1, { true, true, false, false } },
        { 2, 0, { true, false, false, false } },
    };
    for (const auto& c : cases) {
        switch (c.item) {
        // The panel persists across cases; each case resizes only the list it shows. Add goes off
        // at 24 trends, 4 state screens, 8 schemes and 80 faceplates; one row disables both moves
        // and no rows leaves Add alone.
        case 0: p.screens.trends().resize(c.count); break;
        case 1: p.screens.bars().resize(c.count); break;
        case 2: p.screens.infos().resize(c.count); break;
        case 3: p.screens.states().resize(c.count); break;
        case 4: p.screens.mschs().resize(c.count); break;
        default: p.screens.faces().resize(c.count); break;
        }
        show(p.screens.child(static_cast<std::size_t>(c.item)));
        EXPECT_EQ(actions(), c.actions) << c.item << " " << c.count;
    }
}

TEST_F(screens_page, the_faceplate_list_only_on_the_newest_panels)
{
    const struct {
        std::uint32_t code;
        std::uint8_t verpo;
        std::uint8_t modpo;
        bool faces;
    } cases[] = {
        { device_code::panel_1553, 1, 80, false },
        { device_code::panel_1585, 1, 80, false },
        { device_code::panel_1601, 2, 79, false },
        { device_code::panel_1601, 2, 80, true },
    };
    for (const auto& c : cases) {
        zelta7 root;
        panel& p = set_panel(root, 2, c.code, c.verpo, c.modpo);
        show(p.screens);
        // Only the 1601 at version 2 with modpo 80 enables item 5; modpo 79 does not.
        EXPECT_EQ(page_->isItemEnabled(5), c.faces) << c.code << " " << int(c.modpo);
        EXPECT_EQ(page_->view(5)->isHidden(), !c.faces) << c.code << " " << int(c.modpo);
        // Showing the faceplate list on an older panel must not make item 5 current.
        show(p.screens.faces());
        EXPECT_EQ(page_->currentIndex() == 5, c.faces) << c.code;
        // The page is moved back to root_'s panel before this iteration's local configuration is
        // destroyed, so it never shows a destroyed unit.
        host_->show_page(*page_, root_->panels[0].screens);
    }
}

TEST_F(screens_page, the_current_row_after_each_action)
{
    panel& p = big();
    p.screens.bars().resize(5);
    show(p.screens.bars());
    make_current(3);
    // After Add with row 3 current, row 0 is current and the list has six bars.
    page_->insert_unit_clicked();
    EXPECT_EQ(p.screens.bars().size(), 6u);
    EXPECT_EQ(current_row(), 0);

    // Removing asks; No keeps the screen, Yes removes it.
    make_current(3);
    // No keeps the screen but the question is still recorded.
    prompt_.answer_button(QStringLiteral("No"));
    page_->remove_unit_clicked();
    EXPECT_EQ(p.screens.bars().size(), 6u);
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].title, QStringLiteral("Removing element"));
    EXPECT_EQ(prompt_.boxes()[0].text, QStringLiteral("Remove?"));
    EXPECT_EQ(prompt_.boxes()[0].buttons, (QStringList { QStringLiteral("Yes"), QStringLiteral("No") }));
    // This removal question has no parent widget, unlike the faceplate and refusal boxes, which
    // are parented to the page.
    EXPECT_EQ(prompt_.parents()[0], nullptr);
    make_current(3);
    prompt_.answer_button(QStringLiteral("Yes"));
    page_->remove_unit_clicked();
    EXPECT_EQ(p.screens.bars().size(), 5u);
    // Removing row 3 leaves the row above it, row 2, current; removing row 0 keeps row 0 current.
    EXPECT_EQ(current_row(), 2);
    make_current(0);
    prompt_.answer_button(QStringLiteral("Yes"));
    page_->remove_unit_clicked();
    EXPECT_EQ(current_row(), 0);

    const struct {
        bool up;
        int from;
        int to;
    } moves[] = { { true, 2, 1 }, { true, 0, 0 }, { false, 1, 2 }, { false, 3, 3 } };
    for (const auto& m : moves) {
        make_current(m.from);
        if (m.up)
            page_->move_up_unit_clicked();
        else
            page_->move_down_unit_clicked();
        EXPECT_EQ(current_row(), m.to) << m.up << " " << m.from;
    }

    // Nothing current: nothing happens.
    view()->setCurrentIndex(QModelIndex());
    page_->remove_unit_clicked();
    page_->move_up_unit_clicked();
    EXPECT_EQ(p.screens.bars().size(), 4u);
    // Three boxes in all, from No, Yes and Yes; with nothing current no question is asked and the
    // four bars remain.
    EXPECT_EQ(prompt_.boxes().size(), 3u);
}

TEST_F(screens_page, an_activated_row_shows_its_screen)
{
    panel& p = big();
    p.screens.infos().resize(2);
    show(p.screens.infos());
    // Earlier calls are cleared so that only the activation's calls are compared.
    host_->clear_calls();
    // Activating any cell of row 1, here column 1, asks the host to activate info screen 1.
    emit view()->activated(view()->model()->index(1, 1));
    ASSERT_EQ(host_->call_names(), (std::vector<std::string> { "activate" }));
    EXPECT_EQ(host_->calls()[0].u, &p.screens.infos().at(1));
}

// The buttons of two panels, the lists' captions repeated or empty: what a removal refuses
// and lists, and the numbers after each removal and move.
TEST_F(screens_page, buttons_of_the_panel_keep_and_follow_their_screens)
{
    struct outcome {
        bool refused;
        const char* listing;
        // Own panel: faceplate button, bar switch, trend switch, scheme switch; the same
        // numbers on the other panel stay.
        std::vector<std::uint32_t> numbers;
    };
    const struct {
        const char* name;
        int item;
        int row;
        int action; // 0 remove, -1 move up, 1 move down
        outcome expected;
    } cases[] = {
        { "faceplate opened", 5, 2, 0,
            { true, "Face 3 used in:\n - Panel 2 Pumps: Button [1] chan\n", { 2, 1, 3, 1 } } },
        { "faceplate below", 5, 1, 0, { false, "", { 1, 1, 3, 1 } } },
        { "faceplate above", 5, 3, 0, { false, "", { 2, 1, 3, 1 } } },
        { "faceplate moved up", 5, 2, -1, { false, "", { 1, 1, 3, 1 } } },
        { "faceplate moved down", 5, 2, 1, { false, "", { 3, 1, 3, 1 } } },
        { "its neighbour moved", 5, 1, 1, { false, "", { 1, 1, 3, 1 } } },
        { "bar opened", 1, 1, 0, { true, "Screen 2 used in:\n - Panel 2 : Button [1] chan\n", { 2, 1, 3, 1 } } },
        { "bar below", 1, 0, 0, { false, "", { 2, 0, 3, 1 } } },
        { "bars exchanged", 1, 0, 1, { false, "", { 2, 0, 3, 1 } } },
        { "trend below", 0, 2, 0, { false, "", { 2, 1, 2, 1 } } },
        { "trend moved down", 0, 3, 1, { false, "", { 2, 1, 4, 1 } } },
        { "scheme opened", 4, 1, 0, { true, "Screen 2 used in:\n - Panel 2 Pumps: Button [3] chan\n", { 2, 1, 3, 1 } } },
        { "schemes exchanged", 4, 0, 1, { false, "", { 2, 1, 3, 0 } } },
        { "info removed", 2, 0, 0, { false, "", { 2, 1, 3, 1 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh configuration, so the cases do not affect one another.
        zelta7 root;
        // Panels at indexes 1 and 3 get the same screens and buttons; the second shows that only
        // the own panel's buttons are checked and renumbered.
        panel* panels[2] = { &set_panel(root, 1, device_code::panel_1601, 2, 80),
            &set_panel(root, 3, device_code::panel_1601, 2, 80) };
        for (int n = 0; n < 2; ++n) {
            panel_screens& s = panels[n]->screens;
            s.trends().resize(5);
            s.bars().resize(3);
            s.infos().resize(2);
            s.mschs().resize(3);
            s.faces().resize(4);
            // Captions repeated and empty: positions, not captions, name the screens.
            for (std::size_t i = 0; i < 4; ++i)
                s.faces().at(i).caption = i % 2 ? "" : "Pump";
            s.mschs().at(0).caption = "Pumps";
            s.mschs().at(1).caption = "Pumps";
            s.mschs().at(2).caption = "";
            msch_screen& first = s.mschs().at(0);
            // Baseline numbers are {2, 1, 3, 1}: faceplate 2, bar 1 (on the third scheme), trend 3
            // and scheme 1 (on the first scheme). In the listings, Face 3 and Screen 2 are row 2
            // and row 1 counted from one, "Panel 2" is the panel at index 1, and [n] is the
            // button's element position in its scheme: the bar switch is the first element of the
            // unnamed scheme, and the scheme switch the third element of "Pumps".
            face_button(first, 2).left = 1;
            switch_button(s.mschs().at(2), test::to_bar, 1).left = 2;
            switch_button(first, test::to_trend, 3).left = 3;
            switch_button(first, test::to_scheme, 1).left = 4;
        }
        show(panels[0]->screens.child(static_cast<std::size_t>(c.item)));
        make_current(c.row);
        const std::size_t before = panels[0]->screens.child(static_cast<std::size_t>(c.item)).child_count();
        if (c.action == 0) {
            if (!c.expected.refused)
                prompt_.answer_button(c.item == 5 ? QStringLiteral("Delete") : QStringLiteral("Yes"));
            page_->remove_unit_clicked();
        } else if (c.action < 0) {
            page_->move_up_unit_clicked();
        } else {
            page_->move_down_unit_clicked();
        }
        const std::size_t after = panels[0]->screens.child(static_cast<std::size_t>(c.item)).child_count();
        // A refusal or any move keeps the count; a confirmed removal takes one row.
        EXPECT_EQ(after, c.action == 0 && !c.expected.refused ? before - 1 : before);
        if (c.expected.refused) {
            ASSERT_FALSE(prompt_.boxes().empty());
            const prompt_box& box = prompt_.boxes().back();
            // A refusal shows a single Close button, parented to the page, listing each button
            // that opens the screen.
            EXPECT_EQ(box.title, QStringLiteral("Remove can't possible"));
            EXPECT_EQ(box.text, QString::fromUtf8(c.expected.listing));
            EXPECT_EQ(box.buttons, QStringList { QStringLiteral("Close") });
            EXPECT_EQ(prompt_.parents().back(), page_);
        }
        EXPECT_EQ(button_numbers(*panels[0]), c.expected.numbers);
        // The other panel's buttons never change, whatever happens on the first panel.
        EXPECT_EQ(button_numbers(*panels[1]), (std::vector<std::uint32_t> { 2, 1, 3, 1 }));
        // The page is moved to root_ before this iteration's configuration is destroyed.
        host_->show_page(*page_, root_->panels[0].screens);
    }
}

TEST_F(screens_page, a_faceplate_is_removed_after_the_removal_question)
{
    panel& p = big();
    p.screens.faces().resize(3);
    p.screens.faces().at(1).set_caption("Valve");
    show(p.screens.faces());
    make_current(1);
    // Cancel leaves all three faceplates.
    prompt_.answer_button(QStringLiteral("Cancel"));
    page_->remove_unit_clicked();
    EXPECT_EQ(p.screens.faces().size(), 3u);
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.boxes()[0].title, QStringLiteral("Remove"));
    // The faceplate question names the row counted from one and its caption.
    EXPECT_EQ(prompt_.boxes()[0].text, QStringLiteral("Remove Faceplate 2 - Valve"));
    EXPECT_EQ(prompt_.parents()[0], page_);

    // The first faceplate moved down is current at its new row.
    make_current(0);
    page_->move_down_unit_clicked();
    // Moving row 0 down swaps it with Valve, which is now at row 0, and the current row follows to
    // row 1.
    EXPECT_EQ(current_row(), 1);
    EXPECT_EQ(p.screens.faces().at(0).caption, "Valve");
}
