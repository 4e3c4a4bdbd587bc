// The key filter of the program text views: find with Ctrl+F through the prompt, marking every
// match and opening folds; F3 and Shift+F3 without wrap-around; the status line's "not
// found"; block help with Ctrl+F1; copy and paste taken before the window's shortcuts in the
// code editor only; and the focus watcher.
#include "code_editor_fixture.h"

#include "gui/pages/program/key_press_eater.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace code_test;

namespace {

// Puts a key filter between the code editor and the host window, with a status label for its "not
// found" texts. The window also gets Copy on Ctrl+C and Paste on Ctrl+V, so a trigger from either
// action shows that a key went past the editor to the window.
class key_filter_test : public code_fixture {
protected:
    key_filter_test()
    {
        status = new QLabel(page);
        // The filter writes its status texts to this label, which the tests read back; page is the
        // parent of both.
        eater = new KeyPressEater(page, status);
        // The window's own commands that share the keys.
        copy_action = new QAction(QStringLiteral("Copy"), &window);
        copy_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
        paste_action = new QAction(QStringLiteral("Paste"), &window);
        paste_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
        // Added to the window so their shortcuts are live while the editor has focus; the copy and
        // paste test expects neither to trigger.
        window.addAction(copy_action);
        window.addAction(paste_action);
    }

    void show_filtered(const std::string& text)
    {
        show_text(text);
        // Installed on the editor after the text is shown, so each key sent to the editor reaches
        // the filter first.
        editor().installEventFilter(eater);
    }

    // The texts of the marked matches and the line of each.
    std::vector<std::pair<std::string, int>> marks()
    {
        // Read from the editor's extra selections, where the find puts its highlights; the line is
        // the 0-based block number of each selection's cursor.
        std::vector<std::pair<std::string, int>> out;
        for (const QTextEdit::ExtraSelection& s : editor().extraSelections())
            out.emplace_back(s.cursor.selectedText().toStdString(), s.cursor.blockNumber());
        return out;
    }

    // 0-based block number of the text cursor; after a find or F3 it is the line of the match
    // reached.
    int cursor_line() { return editor().textCursor().blockNumber(); }

    // Scripted answers to the find question; asked() keeps each question as put, ending with the
    // text proposed.
    test::scripted_prompt prompt;
    QLabel* status = nullptr;
    KeyPressEater* eater = nullptr;
    QAction* copy_action = nullptr;
    QAction* paste_action = nullptr;
};

} // namespace

TEST_F(key_filter_test, find_marks_every_match_and_opens_folds)
{
    show_filtered("pump = NOT(a)\nx = AND(Pump; b)\ny = OR(x)\nz = OR(pumped)");
    // A fold over lines that hold matches; after the find, hidden() must be empty.
    add_wrap(1, 3, true);
    prompt.answer_text(QStringLiteral("pump"));
    QTest::keyClick(&editor(), Qt::Key_F, Qt::ControlModifier);
    // Nothing selected and nothing searched before, so the question proposes an empty text.
    EXPECT_EQ(prompt.asked(), (std::vector<std::string>{"text_question: Find: Text:: "}));
    EXPECT_EQ(marks(), (std::vector<std::pair<std::string, int>>{{"pump", 0}, {"Pump", 1}, {"pump", 3}}));
    EXPECT_EQ(editor().textCursor().selectedText(), QStringLiteral("pump"));
    EXPECT_EQ(cursor_line(), 3) << "the cursor ends on the last match";
    EXPECT_TRUE(hidden().empty()) << "the range hiding matches opened";
    EXPECT_EQ(marks()[0].second, 0);
    EXPECT_EQ(editor().extraSelections()[0].format.background().color(), QColor(Qt::gray).lighter(130));
    EXPECT_TRUE(status->text().isEmpty());

    // A selection is proposed; cancelled, the marks stay but the selection is the text now.
    select(2, 0, 2, 1);
    prompt.cancel_text();
    // Ctrl+Shift+F asks like Ctrl+F; the selected "y" becomes the search text although the
    // question is cancelled, and the three marks of "pump" stay.
    QTest::keyClick(&editor(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(prompt.asked().back(), "text_question: Find: Text:: y");
    EXPECT_EQ(eater->search_text, QStringLiteral("y"));
    EXPECT_EQ(marks().size(), 3u);

    // Without a selection the last text is proposed; an empty answer clears the marks.
    editor().moveCursor(QTextCursor::Start);
    // An empty answer is not a cancel: it empties search_text and removes every mark.
    prompt.answer_text(QString());
    QTest::keyClick(&editor(), Qt::Key_F, Qt::ControlModifier);
    // "y" is proposed as the last search text, kept from the cancelled question.
    EXPECT_EQ(prompt.asked().back(), "text_question: Find: Text:: y");
    EXPECT_TRUE(eater->search_text.isEmpty());
    EXPECT_TRUE(marks().empty());
}

// A search with no match writes "'text' not found" to the label and marks nothing; the next search
// that finds something empties the label.
TEST_F(key_filter_test, a_text_that_occurs_nowhere_is_reported_until_one_is_found)
{
    show_filtered("x = AND(a; b)");
    prompt.answer_text(QStringLiteral("abc"));
    QTest::keyClick(&editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(status->text(), QStringLiteral("'abc' not found"));
    EXPECT_TRUE(marks().empty());
    // This text does not occur either; the label must show its markup as typed, not render it.
    prompt.answer_text(QStringLiteral("<b>and</b>"));
    QTest::keyClick(&editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(status->textFormat(), Qt::PlainText) << "the searched text shows as typed";
    prompt.answer_text(QStringLiteral("AND"));
    QTest::keyClick(&editor(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(status->text().isEmpty());
}

TEST_F(key_filter_test, f3_finds_again_without_wrapping_around)
{
    show_filtered("a1 = NOT(k)\nb = NOT(k)\nc = OR(k)");
    // Without a text or a selection F3 is the editor's.
    QKeyEvent bare(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    // Called directly so the result can be read: false lets F3 go on to the editor, since there is
    // no search text and no selection.
    EXPECT_FALSE(eater->eventFilter(&editor(), &bare));

    editor().moveCursor(QTextCursor::Start);
    // Set directly, without the prompt, so F3 has a text to look for.
    eater->search_text = QStringLiteral("k");
    std::vector<int> found;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&editor(), Qt::Key_F3);
        found.push_back(cursor_line());
    }
    EXPECT_EQ(found, (std::vector<int>{0, 1, 2, 2})) << "the last match keeps the cursor";
    found.clear();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&editor(), Qt::Key_F3, Qt::ShiftModifier);
        found.push_back(cursor_line());
    }
    EXPECT_EQ(found, (std::vector<int>{1, 0, 0}));

    // A selection becomes the text.
    select(1, 0, 1, 1);
    QTest::keyClick(&editor(), Qt::Key_F3);
    EXPECT_EQ(eater->search_text, QStringLiteral("b"));
    EXPECT_EQ(status->text(), QString());
    select(2, 0, 2, 1);
    QTest::keyClick(&editor(), Qt::Key_F3);
    EXPECT_EQ(cursor_line(), 2);
    EXPECT_TRUE(prompt.asked().empty());
}

TEST_F(key_filter_test, ctrl_f1_asks_for_the_help_of_the_block_called_on_the_line)
{
    show_filtered("x = timer(a)\n\n// pumps\ny = nothing(b)\nz = tbl_sel(c; 2) // after");
    // Records each show_block_help emission; help[0][0] is the block name of the first.
    QSignalSpy help(eater, &KeyPressEater::show_block_help);
    const std::pair<int, const char*> lines[] = {{0, "timer"}, {1, nullptr}, {2, nullptr}, {3, nullptr}, {4, "tbl_sel"}};
    // With the cursor at each line's start: calls of timer and tbl_sel send their names, a
    // trailing comment does not stop the second, while the empty line, the comment line and the
    // line calling "nothing" send nothing.
    for (const auto& [n, key] : lines) {
        help.clear();
        cursor_at(n, 0);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
        // Even when help is sent, the filter returns false and the editor still gets the key.
        EXPECT_FALSE(eater->eventFilter(&editor(), &press)) << "the key goes on to the editor";
        if (key) {
            ASSERT_EQ(help.count(), 1) << n;
            EXPECT_EQ(help[0][0].toString(), QString::fromLatin1(key));
        } else {
            EXPECT_EQ(help.count(), 0) << n;
        }
    }
}

TEST_F(key_filter_test, copy_and_paste_are_the_code_editors_not_the_windows)
{
    show_filtered("x = AND(a; b)");
    // Both actions must stay untriggered: the editor, not the window, handles the copy and paste
    // keys.
    QSignalSpy copied(copy_action, &QAction::triggered);
    QSignalSpy pasted(paste_action, &QAction::triggered);
    select(0, 0, 0, 1);
    // Cleared before each copy so any clipboard text must come from the editor.
    QApplication::clipboard()->clear();
    QTest::keyClick(&editor(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x"));
    QApplication::clipboard()->clear();
    // Ctrl+Insert copies as Ctrl+C does.
    QTest::keyClick(&editor(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x"));
    // Column 13 is the end of the 13-character line, so the paste appends "x".
    cursor_at(0, 13);
    QTest::keyClick(&editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), "x = AND(a; b)x") << "pasted once";
    // Shift+Insert pastes as Ctrl+V does.
    QTest::keyClick(&editor(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(text(), "x = AND(a; b)xx");
    EXPECT_EQ(copied.count(), 0);
    EXPECT_EQ(pasted.count(), 0);

    // Only exactly Ctrl: Ctrl+Shift+C copies nothing here.
    select(0, 4, 0, 7);
    QApplication::clipboard()->clear();
    // ShortcutOverride is the event Qt sends before matching shortcuts; with Shift also held the
    // filter declines it and the clipboard stays empty.
    QKeyEvent shifted(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(eater->eventFilter(&editor(), &shifted));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    // A plain text view, such as the generated blocks' listing, keeps its own copy and paste.
    QPlainTextEdit listing(QStringLiteral("listing"));
    listing.installEventFilter(eater);
    QKeyEvent copy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(eater->eventFilter(&listing, &copy));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    prompt.answer_text(QStringLiteral("list"));
    QKeyEvent find(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(eater->eventFilter(&listing, &find)) << "its find keys work";
    EXPECT_EQ(listing.extraSelections().size(), 1);
}

// Called directly with built events: focus in and out each emit focusChanged with the widget and
// true or false, a Show event emits nothing, and none of the three is consumed.
TEST(focus_watcher, reports_focus_in_and_out_and_lets_the_events_pass)
{
    QWidget w;
    FocusWatcher watcher;
    QSignalSpy changes(&watcher, &FocusWatcher::focusChanged);
    QFocusEvent in(QEvent::FocusIn);
    QFocusEvent out(QEvent::FocusOut);
    QEvent other(QEvent::Show);
    EXPECT_FALSE(watcher.eventFilter(&w, &in));
    EXPECT_FALSE(watcher.eventFilter(&w, &out));
    EXPECT_FALSE(watcher.eventFilter(&w, &other));
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes[0][0].value<QObject*>(), &w);
    EXPECT_TRUE(changes[0][1].toBool());
    EXPECT_FALSE(changes[1][1].toBool());
}
