// zcfg7: own translation unit (the dialog tests give their file-local helpers common names).
// The choice dialog: its form, one and two groups of choices, the icons, the answers read
// after OK, and the three ways of cancelling it.
#include "gui/dialogs/radio_dlg.h"

#include "device_dialog_support.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

using dialog_test::dlg_child;

namespace {

// Three canvas choices and two element choices, so the two groups differ in length.
const QStringList canvas_choices { QStringLiteral("Move to center"), QStringLiteral("Move to (0, 0)"),
    QStringLiteral("Scale") };
const QStringList element_choices { QStringLiteral("Move to center and move elems"),
    QStringLiteral("Move to (0, 0) and move elems") };

// Every dialog gets the same title, rich text and group captions and no parent; only the icon
// number and the two lists vary. The unique_ptr deletes the dialog when the test ends.
std::unique_ptr<radio_dlg> make(int icon, const QStringList& first, const QStringList& second)
{
    return std::make_unique<radio_dlg>(nullptr, icon, QStringLiteral("Image opening"),
                                       QStringLiteral("Panel size goes <b>UP</b>"), QStringLiteral("Choose canvas action:"),
                                       first, QStringLiteral("Choose elements action:"), second);
}

// Walks the group's layout in order and keeps only radio buttons, so any other layout item stays
// out of the list.
QStringList choice_texts(const QGroupBox* group)
{
    QStringList texts;
    for (int i = 0; i < group->layout()->count(); ++i)
        if (auto* b = qobject_cast<QRadioButton*>(group->layout()->itemAt(i)->widget()))
            texts << b->text();
    return texts;
}

// Assumes the i-th layout item of the group is its i-th choice, the same order choice_texts reads.
QRadioButton* choice(const QGroupBox* group, int i)
{
    return qobject_cast<QRadioButton*>(group->layout()->itemAt(i)->widget());
}

// A click on the button's round mark, as the user would make it.
void click_mark(QRadioButton* b)
{
    // Six pixels from the left edge at half the height: the press goes through Qt's mouse handling
    // rather than setChecked, so the group's one-choice rule applies as it would for a user.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

} // namespace

TEST(radio_dialog, form)
{
    const auto dlg = make(4, canvas_choices, element_choices);
    // Window-modal with no help button. The layout has a fixed-size constraint, 6-pixel spacing
    // and 11-pixel margins, and both the dialog and its label are capped at 594 pixels wide.
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Image opening"));
    EXPECT_TRUE(dlg->isModal());
    EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dlg->layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_EQ(dlg->maximumWidth(), 594);
    EXPECT_EQ(dlg->layout()->spacing(), 6);
    EXPECT_EQ(dlg->layout()->contentsMargins(), QMargins(11, 11, 11, 11));
    auto* text = dlg_child<QLabel>(*dlg, "text_label");
    EXPECT_EQ(text->text(), QStringLiteral("Panel size goes <b>UP</b>"));
    // Rich text, so the <b> tags render as bold rather than show, and no word wrap within the
    // 594-pixel cap.
    EXPECT_EQ(text->textFormat(), Qt::RichText);
    EXPECT_FALSE(text->wordWrap());
    EXPECT_EQ(text->maximumWidth(), 594);
    EXPECT_EQ(dlg_child<QPushButton>(*dlg, "ok")->text(), QStringLiteral("OK"));
    EXPECT_EQ(dlg_child<QPushButton>(*dlg, "cancel")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dlg->radio_group(), dlg_child<QGroupBox>(*dlg, "radio_group"));
    EXPECT_EQ(dlg->radio_group_2(), dlg_child<QGroupBox>(*dlg, "radio_group_2"));
    // The dialog takes the size of its contents and keeps it.
    dlg->show();
    // Under the fixed-size constraint the shown dialog's minimum and maximum sizes are equal.
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
}

TEST(radio_dialog, groups_show_their_choices_with_the_first_checked)
{
    const struct {
        const char* name;
        QStringList first;
        QStringList second;
    } cases[] = {
        { "two groups", canvas_choices, element_choices },
        { "only the first", canvas_choices, {} },
        { "only the second", {}, element_choices },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own dialog. An empty list hides its group and checked_index answers
        // -1. A non-empty list shows its caption and its choices in order, with index 0 checked.
        const auto dlg = make(4, c.first, c.second);
        dlg->show();
        const struct {
            QGroupBox* group;
            const QStringList& choices;
            const char* title;
        } groups[] = { { dlg->radio_group(), c.first, "Choose canvas action:" },
            { dlg->radio_group_2(), c.second, "Choose elements action:" } };
        for (const auto& g : groups) {
            if (g.choices.isEmpty()) {
                EXPECT_TRUE(g.group->isHidden());
                EXPECT_EQ(dlg->checked_index(g.group), -1);
                continue;
            }
            EXPECT_FALSE(g.group->isHidden());
            EXPECT_EQ(g.group->title(), QLatin1String(g.title));
            EXPECT_EQ(choice_texts(g.group), g.choices);
            EXPECT_EQ(dlg->checked_index(g.group), 0);
        }
    }
}

// checked_index answers only for the dialog's own groups. nullptr and another dialog's first group
// give -1, while that other dialog gives 0 for the same group.
TEST(radio_dialog, a_box_that_is_none_of_its_groups_answers_none)
{
    const auto dlg = make(4, canvas_choices, element_choices);
    const auto other = make(4, canvas_choices, element_choices);
    EXPECT_EQ(dlg->checked_index(nullptr), -1);
    EXPECT_EQ(dlg->checked_index(other->radio_group()), -1);
    EXPECT_EQ(other->checked_index(other->radio_group()), 0);
}

// Numbers 1 to 4 index icons[] for Information, Warning, Critical and Question and add a 5-pixel
// margin. 0, 7 and -1 give no pixmap and no margin. icons[] is read only when an icon is shown, so
// only 1 to 4 index it.
TEST(radio_dialog, icons_follow_the_message_box_numbering)
{
    const QMessageBox::Icon icons[] = { QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning,
        QMessageBox::Critical, QMessageBox::Question };
    for (int icon : { 0, 1, 2, 3, 4, 7, -1 }) {
        SCOPED_TRACE(icon);
        const auto dlg = make(icon, canvas_choices, {});
        auto* label = dlg_child<QLabel>(*dlg, "icon_label");
        const bool shown = icon >= 1 && icon <= 4;
        EXPECT_EQ(label->margin(), shown ? 5 : 0);
        const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(pixmap.isNull(), !shown);
        if (shown) {
            EXPECT_EQ(pixmap.toImage(), QMessageBox::standardIcon(icons[icon]).toImage());
        }
        // The alignment is the same for every icon number, shown or not.
        EXPECT_EQ(label->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignBottom);
    }
}

TEST(radio_dialog, ok_answers_the_checked_choice_of_each_group)
{
    const auto dlg = make(4, canvas_choices, element_choices);
    dlg->show();
    // Checking index 2 unchecks index 0 in the first group without touching the second group,
    // where index 1 is picked.
    click_mark(choice(dlg->radio_group(), 2));
    click_mark(choice(dlg->radio_group_2(), 1));
    // The groups are independent: each keeps one choice.
    EXPECT_TRUE(choice(dlg->radio_group(), 2)->isChecked());
    EXPECT_FALSE(choice(dlg->radio_group(), 0)->isChecked());
    // OK accepts and hides the dialog, and checked_index still reads the picks afterwards: 2 and
    // 1.
    dlg_child<QPushButton>(*dlg, "ok")->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->checked_index(dlg->radio_group()), 2);
    EXPECT_EQ(dlg->checked_index(dlg->radio_group_2()), 1);
}

TEST(radio_dialog, cancel_escape_and_the_close_box_reject_it)
{
    const char* ways[] = { "cancel", "escape", "close box" };
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        const auto dlg = make(4, canvas_choices, element_choices);
        dlg->show();
        // Each way gets a fresh dialog, made active so the Escape key event reaches it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        // Preset to Accepted, so a Rejected result can only come from the way being tried.
        dlg->setResult(QDialog::Accepted);
        if (std::string(way) == "cancel")
            dlg_child<QPushButton>(*dlg, "cancel")->click();
        else if (std::string(way) == "escape")
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
        else
            dlg->close();
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
        EXPECT_FALSE(dlg->isVisible());
    }
}
