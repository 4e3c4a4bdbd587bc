/*
 * Tests MultiLineEdit, a set of line edits read and written as one fixed-width text. Line count,
 * enabled count and line length can be set through setters or through Qt properties. Setting a
 * text cuts it into enabled lines of the maximum length. Reading the text pads each enabled line
 * to that length and joins them. Keys move the focus between lines, and copy and paste can move
 * two lines at once between edits.
 */
#include "gui/framework/multi_line_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(multi_line_edit, keeps_at_least_one_line_and_enables_the_first_ones)
{
    MultiLineEdit edit;
    EXPECT_EQ(edit.lines(), 1);
    edit.set_lines(0);
    EXPECT_EQ(edit.lines(), 1);
    edit.set_lines(3);
    EXPECT_EQ(edit.property("lines").toInt(), 3);
    EXPECT_EQ(edit.enabled_lines(), 3);
    edit.setProperty("enabled_lines", 2);
    EXPECT_TRUE(edit.line(1)->isEnabled());
    EXPECT_FALSE(edit.line(2)->isEnabled());
    // line_size is reflected as each line's maxLength, including lines that are disabled.
    edit.setProperty("line_size", 4);
    EXPECT_EQ(edit.line_size(), 4);
    EXPECT_EQ(edit.line(2)->maxLength(), 4);
    edit.set_lines(2);
    EXPECT_EQ(edit.lines(), 2);
    EXPECT_EQ(edit.focusProxy(), edit.line(0));
}

// With 3 lines of 4 and 2 enabled, "ABCDEFGHIJKL" fills only ABCD and EFGH. The disabled third
// line stays empty and IJKL is dropped.
TEST(multi_line_edit, cuts_and_joins_only_the_enabled_lines)
{
    MultiLineEdit edit;
    edit.set_lines(3);
    edit.set_max_length(4);
    edit.set_enabled_lines(2);
    edit.set_text(QStringLiteral("ABCDEFGHIJKL"));
    EXPECT_EQ(edit.line(0)->text(), QStringLiteral("ABCD"));
    EXPECT_EQ(edit.line(1)->text(), QStringLiteral("EFGH"));
    EXPECT_TRUE(edit.line(2)->text().isEmpty());
    // "AB  C" cuts into "AB  " and "C". Each line shows without its trailing blanks, and text()
    // pads both back to 4 and joins them: "AB  " + "C   " gives "AB  C   ", with nothing from the
    // disabled line.
    edit.set_text(QStringLiteral("AB  C"));
    EXPECT_EQ(edit.line(0)->text(), QStringLiteral("AB"));
    EXPECT_EQ(edit.line(1)->text(), QStringLiteral("C"));
    EXPECT_EQ(edit.text(), QStringLiteral("AB  C   "));
    // A shorter text clears the later lines rather than keeping their old content.
    edit.set_text(QStringLiteral("XY"));
    EXPECT_TRUE(edit.line(1)->text().isEmpty());
    EXPECT_EQ(edit.text(), QStringLiteral("XY      "));
}

TEST(multi_line_edit, keys_move_between_lines_and_copy_two_lines_across)
{
    QWidget top;
    auto* from = new MultiLineEdit(&top);
    auto* to = new MultiLineEdit(&top);
    from->set_lines(2);
    to->set_lines(2);
    from->set_text(QStringLiteral("abc"));
    from->line(0)->setText(QStringLiteral("first"));
    from->line(1)->setText(QStringLiteral("second"));
    top.show();
    QApplication::setActiveWindow(&top);
    // The spy starts before any key is sent, so the single edit counted at the end shows that
    // moving, selecting and copying emit no textEdited.
    QSignalSpy edited(from, &MultiLineEdit::textEdited);

    from->line(0)->setFocus();
    from->line(0)->setCursorPosition(3);
    // Down keeps the cursor column, here 3, in the line below; on the last line Down leaves the
    // focus where it is.
    QTest::keyClick(from->line(0), Qt::Key_Down);
    EXPECT_TRUE(from->line(1)->hasFocus());
    EXPECT_EQ(from->line(1)->cursorPosition(), 3);
    QTest::keyClick(from->line(1), Qt::Key_Down); // the last line keeps the focus
    EXPECT_TRUE(from->line(1)->hasFocus());
    QTest::keyClick(from->line(1), Qt::Key_Up);
    EXPECT_TRUE(from->line(0)->hasFocus());

    // Ctrl+A selects only the focused line's text, not the whole edit.
    QTest::keyClick(from->line(0), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(from->line(0)->selectedText(), QStringLiteral("first"));
    from->line(1)->selectAll();
    QTest::keyClick(from->line(0), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(to->line(0), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(to->line(0)->text(), QStringLiteral("first"));
    EXPECT_EQ(to->line(1)->text(), QStringLiteral("second"));

    // Typing over the selected line is the only user edit here, so textEdited fires exactly once.
    QTest::keyClick(from->line(1), Qt::Key_X);
    EXPECT_EQ(edited.count(), 1);
}

} // namespace
