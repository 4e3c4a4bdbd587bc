// The removal question of the list pages, and the clamp of the scheme canvas.
#include "gui/framework/confirm_remove.h"
#include "gui/framework/median3.h"

#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// Each case queues one button answer and asks once, so the three asks record three boxes in order;
// only the "Delete" answer makes confirm_remove return true.
TEST(confirm_remove, asks_with_the_name_and_deletes_only_on_delete)
{
    // The scripted prompt answers each box with the queued button text and records every box shown
    // and the parent it was given.
    test::scripted_prompt prompt;
    QWidget parent;
    const struct {
        const char* answer;
        bool removed;
    } cases[] = {
        {"Delete", true},
        {"Cancel", false},
        // Closing the box (Escape, the close box) presses no button: the entry stays.
        {"", false},
    };
    for (const auto& c : cases) {
        prompt.answer_button(QString::fromLatin1(c.answer));
        EXPECT_EQ(confirm_remove(&parent, "Насос REG3"), c.removed) << c.answer;
    }
    // Only the first recorded box is checked in detail; all three asks must have opened one.
    ASSERT_EQ(prompt.boxes().size(), 3u);
    const prompt_box& box = prompt.boxes().front();
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.title, QStringLiteral("Remove"));
    EXPECT_EQ(box.text, QString::fromUtf8("Remove Насос REG3"));
    EXPECT_EQ(box.buttons, (QStringList {"Delete", "Cancel"}));
    // Index 0 is "Delete" in the button list, and an escape button of -1 means Escape is bound to
    // no button, which is why closing the box gives the empty answer and keeps the entry.
    EXPECT_EQ(box.default_button, 0);
    EXPECT_EQ(box.escape_button, -1) << "no escape button";
    EXPECT_EQ(prompt.parents().front(), &parent);
}

// The cases put the middle value in each of the three positions, and also cover ties and
// negatives.
TEST(median3, the_middle_value_by_its_comparisons)
{
    const struct {
        int a, b, c, middle;
    } cases[] = {
        {5, 1, 9, 5}, {1, 9, 5, 5}, {9, 5, 1, 5}, {2, 2, 7, 2}, {7, 2, 2, 2},
        {0, -3, 10, 0}, {0, 15, 10, 10}, {0, 4, 10, 4}, {3, 3, 3, 3}, {-8, -9, -7, -8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(median3(c.a, c.b, c.c), c.middle) << c.a << " " << c.b << " " << c.c;
    // With the bounds outside, median3 works as a clamp: median3(0, 15, 10) is 10 and median3(0,
    // -3, 10) is 0, and the static_assert proves it can be evaluated at compile time.
    static_assert(median3(0, 12, 10) == 10, "usable where a constant is needed");
}

} // namespace
