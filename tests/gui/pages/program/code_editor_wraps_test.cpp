// Folded ranges of the code editor: made and dropped from the fold margin's menu, collapsed and
// expanded by its box, following the keys that edit in, at and around them, restored from the
// subprogram's records and stored back only when they changed, and never left naming a line
// the document lost.
#include "code_editor_fixture.h"

#include "gui/pages/program/code_margins.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>

using namespace code_test;

namespace {

const std::vector<std::string> seven = {
    "a = NOT(x)", // 0
    "b = NOT(a)", // 1  head of the range
    "c = NOT(b)", // 2
    "d = NOT(c)", // 3  last line of the range
    "e = NOT(d)", // 4
    "",           // 5
    "f = NOT(e)", // 6
};

// Fixture that drives the fold margin by the mouse and checks, after each edit, that the editor's
// ranges agree with the document and with what is hidden.
class code_wraps_test : public code_fixture {
protected:
    QWidget* margin() { return editor().findChild<LineWrapArea*>(); }

    // The y of line n in the margins.
    int y_of(int n)
    {
        // The y is the centre of the cursor rectangle at line n's start. The margin clicks reuse
        // it as the margin's y.
        return editor().cursorRect(QTextCursor(line(n))).center().y();
    }

    // The fold menu at line n: the enabled state of its two entries; chooses the entry
    // named choose, if any.
    std::pair<bool, bool> fold_menu(int n, const QString& choose = QString())
    {
        // Both entries stay reported as disabled if no menu opens.
        std::pair<bool, bool> enabled {false, false};
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            const QList<QAction*> actions = menu->actions();
            // The menu's first entry is always Add and its second Remove. The checks below hold
            // that order fixed.
            enabled = {actions.at(0)->isEnabled(), actions.at(1)->isEnabled()};
            EXPECT_EQ(actions.at(0)->text(), QStringLiteral("Add wrap..."));
            EXPECT_EQ(actions.at(1)->text(), QStringLiteral("Remove wrap..."));
            EXPECT_EQ(menu->title(), QStringLiteral("Context menu"));
            for (QAction* a : actions)
                if (a->text() == choose)
                    a->trigger();
            menu->close();
        });
        // A right click at x 5 in the margin, on line n's row, opens the menu the timer reads.
        QTest::mouseClick(margin(), Qt::RightButton, {}, QPoint(5, y_of(n)));
        return enabled;
    }

    // The box of line n clicked.
    void click_box(int n) { QTest::mouseClick(margin(), Qt::LeftButton, {}, QPoint(5, y_of(n))); }

    // Every range names lines the document has, in order and apart; the hidden lines are
    // exactly those after the head of a collapsed range.
    void expect_sound()
    {
        std::vector<int> should_hide;
        int previous_last = -1;
        for (wrap_data* w : editor().wrap_list()) {
            const QTextBlock f = w->first_block();
            const QTextBlock l = w->last_block();
            ASSERT_TRUE(f.isValid() && l.isValid());
            // The stored block is looked up again by its number. If the document still has that
            // same block there, the range has not kept a removed line.
            EXPECT_EQ(editor().document()->findBlockByNumber(f.blockNumber()), f);
            EXPECT_EQ(editor().document()->findBlockByNumber(l.blockNumber()), l);
            // Each range spans at least two lines and starts after the previous range ends, so
            // ranges neither touch nor nest.
            EXPECT_LT(f.blockNumber(), l.blockNumber());
            EXPECT_GT(f.blockNumber(), previous_last);
            previous_last = l.blockNumber();
            if (w->collapsed)
                for (int n = f.blockNumber() + 1; n <= l.blockNumber(); ++n)
                    should_hide.push_back(n);
        }
        EXPECT_EQ(hidden(), should_hide);
    }
};

// The colour of the fold margin at a point.
QColor margin_pixel(QWidget* margin, QPoint p)
{
    QImage image(margin->size(), QImage::Format_ARGB32);
    // Unpainted pixels read white rather than transparent after the margin renders over the fill.
    image.fill(Qt::white);
    margin->render(&image);
    return image.pixelColor(p);
}

} // namespace

TEST_F(code_wraps_test, added_collapsed_expanded_and_removed_from_the_margin)
{
    show_text(lines(seven));
    // Lines 2 to 4 (numbered from 1) selected by the mouse.
    select(1, 0, 3, 2);
    EXPECT_EQ(fold_menu(1, QStringLiteral("Add wrap...")), std::make_pair(true, false));
    ASSERT_EQ(ranges(), (std::vector<std::string>{"1-3"}));
    EXPECT_TRUE(hidden().empty());

    // The margin draws a head's box by its own font: centred half that font's line below the
    // top of the text's line, which the text's font may make taller than the margin's.
    const int h = editor().fontMetrics().height();
    const int a = h / 2;
    const int box_centre = editor().cursorRect(QTextCursor(line(1))).top() + a;
    const QPoint vertical_stroke(static_cast<int>(1.5 * a), box_centre - a / 4);
    const QPoint guide_below(static_cast<int>(1.5 * a), y_of(2));
    EXPECT_NE(margin_pixel(margin(), vertical_stroke), QColor(Qt::black)) << "a minus sign";
    EXPECT_EQ(margin_pixel(margin(), guide_below), QColor(Qt::black)) << "the guide of an open range";

    // Collapsing moves the cursor to the head's start, drops the selection and leaves the editor
    // without focus.
    click_box(1);
    EXPECT_EQ(ranges(), (std::vector<std::string>{"1-3+"}));
    EXPECT_EQ(hidden(), (std::vector<int>{2, 3}));
    EXPECT_EQ(editor().textCursor().position(), line(1).position()) << "no hidden line keeps the cursor";
    EXPECT_FALSE(editor().textCursor().hasSelection());
    EXPECT_FALSE(editor().hasFocus());
    EXPECT_EQ(margin_pixel(margin(), vertical_stroke), QColor(Qt::black)) << "a plus sign";

    click_box(1);
    EXPECT_TRUE(hidden().empty());
    click_box(0);
    EXPECT_EQ(ranges(), (std::vector<std::string>{"1-3"})) << "a line that heads no range has no box";

    EXPECT_EQ(fold_menu(2), std::make_pair(false, false)) << "inside a range: neither entry";
    // The range is collapsed again, so the removal below must also show the lines it hid.
    click_box(1);
    EXPECT_EQ(fold_menu(1, QStringLiteral("Remove wrap...")), std::make_pair(false, true));
    EXPECT_TRUE(ranges().empty());
    EXPECT_TRUE(hidden().empty()) << "a removed range shows what it hid";
}

TEST_F(code_wraps_test, a_range_may_not_be_added_where_it_would_share_or_enclose_a_line)
{
    show_text(lines(seven));
    add_wrap(1, 3);
    struct attempt {
        int from_line, from_col, to_line, to_col;
        bool allowed;
        const char* why;
    };
    const attempt attempts[] = {
        {4, 0, 5, 0, false, "ends on an empty line"},
        {5, 0, 6, 1, false, "starts on an empty line"},
        {4, 1, 4, 3, false, "a single line"},
        {0, 0, 1, 1, false, "ends on the head of a range"},
        {2, 0, 4, 1, false, "starts inside a range"},
        {3, 0, 4, 1, false, "starts on the last line of a range"},
        {0, 0, 4, 1, false, "encloses a range"},
        {4, 1, 6, 1, true, "below the range"},
    };
    for (const attempt& t : attempts) {
        select(t.from_line, t.from_col, t.to_line, t.to_col);
        EXPECT_EQ(editor().can_add_wrap(), t.allowed) << t.why;
    }
    // Without a selection the lines under the last press and release count.
    editor().moveCursor(QTextCursor::Start);
    const QPoint from(20, y_of(4));
    const QPoint to(20, y_of(6));
    QTest::mousePress(editor().viewport(), Qt::LeftButton, {}, to);
    QTest::mouseRelease(editor().viewport(), Qt::LeftButton, {}, to);
    QTest::mousePress(editor().viewport(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(editor().viewport(), Qt::LeftButton, {}, from);
    EXPECT_FALSE(editor().can_add_wrap()) << "press and release on one line";
}

TEST_F(code_wraps_test, keys_in_at_and_around_a_range)
{
    struct key_case {
        const char* what;
        std::vector<std::string> text;
        bool collapsed;
        int line, col;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<std::string> after;
        std::vector<std::string> ranges;
    };
    // Two variants of seven: one with an empty line right after the range, and one with an empty
    // head.
    std::vector<std::string> empty_after = seven;
    empty_after[4] = "";
    std::vector<std::string> empty_head = seven;
    empty_head[1] = "";
    // Ranges read as first-last by line number, with + when collapsed. On a collapsed head or just
    // below one, these keys leave the text unchanged. The exceptions are Return at the head's end,
    // which opens a line after the hidden ones, and Delete there, which removes an empty line that
    // follows them. Splitting a line inside the range widens the range. A line opened after the
    // last line stays outside. Joining the head upward moves the range up.
    const key_case cases[] = {
        {"Return at the end of a collapsed head: after the hidden lines", seven, true, 1, 10, Qt::Key_Return, {},
         {"a = NOT(x)", "b = NOT(a)", "c = NOT(b)", "d = NOT(c)", "", "e = NOT(d)", "", "f = NOT(e)"}, {"1-3+"}},
        {"Return inside a collapsed head", seven, true, 1, 3, Qt::Key_Return, {}, seven, {"1-3+"}},
        {"Return inside the last line", seven, false, 3, 3, Qt::Key_Return, {},
         {"a = NOT(x)", "b = NOT(a)", "c = NOT(b)", "d =", " NOT(c)", "e = NOT(d)", "", "f = NOT(e)"}, {"1-4"}},
        {"Return inside an inner line", seven, false, 2, 3, Qt::Key_Return, {},
         {"a = NOT(x)", "b = NOT(a)", "c =", " NOT(b)", "d = NOT(c)", "e = NOT(d)", "", "f = NOT(e)"}, {"1-4"}},
        {"Return at the end of the last line", seven, false, 3, 10, Qt::Key_Return, {},
         {"a = NOT(x)", "b = NOT(a)", "c = NOT(b)", "d = NOT(c)", "", "e = NOT(d)", "", "f = NOT(e)"}, {"1-3"}},
        {"Delete joins the head to the line above", seven, false, 0, 10, Qt::Key_Delete, {},
         {"a = NOT(x)b = NOT(a)", "c = NOT(b)", "d = NOT(c)", "e = NOT(d)", "", "f = NOT(e)"}, {"0-2"}},
        {"Delete at the end of a collapsed head before a line", seven, true, 1, 10, Qt::Key_Delete, {}, seven, {"1-3+"}},
        {"Delete at the end of a collapsed head before an empty line", empty_after, true, 1, 10, Qt::Key_Delete, {},
         {"a = NOT(x)", "b = NOT(a)", "c = NOT(b)", "d = NOT(c)", "", "f = NOT(e)"}, {"1-3+"}},
        {"Delete at the end of an empty head", empty_head, false, 1, 0, Qt::Key_Delete, {},
         {"a = NOT(x)", "c = NOT(b)", "d = NOT(c)", "e = NOT(d)", "", "f = NOT(e)"}, {"1-2"}},
        {"Delete at the end of the last line", seven, false, 3, 10, Qt::Key_Delete, {},
         {"a = NOT(x)", "b = NOT(a)", "c = NOT(b)", "d = NOT(c)e = NOT(d)", "", "f = NOT(e)"}, {"1-3"}},
        {"Shift+Delete", seven, false, 2, 0, Qt::Key_Delete, Qt::ShiftModifier, seven, {"1-3"}},
        {"Backspace joins the head to the line above", seven, false, 1, 0, Qt::Key_Backspace, {},
         {"a = NOT(x)b = NOT(a)", "c = NOT(b)", "d = NOT(c)", "e = NOT(d)", "", "f = NOT(e)"}, {"0-2"}},
        {"Backspace at a collapsed head", seven, true, 1, 0, Qt::Key_Backspace, {}, seven, {"1-3+"}},
        {"Backspace below a collapsed range", seven, true, 4, 0, Qt::Key_Backspace, {}, seven, {"1-3+"}},
        {"Backspace below an open range", seven, false, 4, 0, Qt::Key_Backspace, {},
         {"a = NOT(x)", "b = NOT(a)", "c = NOT(b)", "d = NOT(c)e = NOT(d)", "", "f = NOT(e)"}, {"1-3"}},
        {"Backspace into the head", seven, false, 2, 0, Qt::Key_Backspace, {},
         {"a = NOT(x)", "b = NOT(a)c = NOT(b)", "d = NOT(c)", "e = NOT(d)", "", "f = NOT(e)"}, {"1-2"}},
        {"Backspace into an empty head", empty_head, false, 2, 0, Qt::Key_Backspace, {},
         {"a = NOT(x)", "c = NOT(b)", "d = NOT(c)", "e = NOT(d)", "", "f = NOT(e)"}, {"1-2"}},
        {"Shift+Backspace", seven, false, 2, 1, Qt::Key_Backspace, Qt::ShiftModifier, seven, {"1-3"}},
        {"Backspace into a two-line range's head", {"x = NOT(y)", "p = NOT(x)", "q = NOT(p)"}, false, 2, 0,
         Qt::Key_Backspace, {}, {"x = NOT(y)", "p = NOT(x)q = NOT(p)"}, {}},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.what);
        show_text(lines(c.text));
        // Three-line texts get the range 1 to 2, all others 1 to 3. In the last case the head and
        // the last line join into one, so that range is dropped.
        add_wrap(1, c.text.size() == 3 ? 2 : 3, c.collapsed);
        cursor_at(c.line, c.col);
        QTest::keyClick(&editor(), c.key, c.mods);
        EXPECT_EQ(text(), lines(c.after));
        EXPECT_EQ(ranges(), c.ranges);
        expect_sound();
    }
}

TEST_F(code_wraps_test, removing_a_selection_moves_or_drops_the_range)
{
    struct removal {
        const char* what;
        int from_line, from_col, to_line, to_col;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<std::string> ranges;
    };
    // Removing the head's whole text moves the head to the next line, and removing the last line's
    // whole text moves the last line up. A cut that takes part of the head leaves the head's rest
    // heading the range. A removal reaching past the last line stops the range at the line where
    // the removal ends.
    const removal cases[] = {
        {"the whole range", 0, 3, 4, 3, Qt::Key_Delete, {}, {}},
        {"the head's whole text: the head moves below", 1, 0, 1, 10, Qt::Key_X, Qt::ControlModifier, {"2-3"}},
        {"part of the head: the head's rest heads it", 0, 3, 1, 3, Qt::Key_Backspace, {}, {"0-2"}},
        {"the last line's whole text: the last line moves above", 3, 0, 3, 10, Qt::Key_Delete, {}, {"1-2"}},
        {"the last line and below", 3, 3, 5, 0, Qt::Key_Delete, {}, {"1-3"}},
        {"inside the range", 2, 1, 2, 5, Qt::Key_Delete, {}, {"1-3"}},
    };
    for (const removal& c : cases) {
        SCOPED_TRACE(c.what);
        show_text(lines(seven));
        add_wrap(1, 3);
        select(c.from_line, c.from_col, c.to_line, c.to_col);
        QTest::keyClick(&editor(), c.key, c.mods);
        EXPECT_EQ(ranges(), c.ranges) << text();
        expect_sound();
    }
}

TEST_F(code_wraps_test, edits_no_key_foresaw_leave_no_range_on_a_lost_line)
{
    // Undo, paste over hidden lines, and text typed over a selection: every range still names
    // lines of the document, and what stays hidden is inside a collapsed range.
    struct edit {
        const char* what;
        std::function<void()> run;
    };
    const edit edits[] = {
        {"paste over the head and above", [this] {
             QApplication::clipboard()->setText(QStringLiteral("z = NOT(q)"));
             select(0, 2, 1, 4);
             editor().paste();
         }},
        {"a character typed over the last line and below", [this] {
             select(3, 2, 4, 2);
             QTest::keyClick(&editor(), Qt::Key_Q);
         }},
        {"undo after lines joined", [this] {
             cursor_at(0, 10);
             QTest::keyClick(&editor(), Qt::Key_Delete);
             editor().undo();
         }},
        {"undo and redo of a removed range", [this] {
             select(0, 0, 5, 0);
             editor().textCursor().removeSelectedText();
             editor().undo();
             editor().redo();
         }},
        {"everything replaced", [this] { editor().selectAll(); editor().insertPlainText(QStringLiteral("new")); }},
    };
    for (const edit& e : edits) {
        SCOPED_TRACE(e.what);
        show_text(lines(seven));
        add_wrap(1, 3, true);
        e.run();
        expect_sound();
    }
}

TEST_F(code_wraps_test, a_lost_head_drops_its_range_once_and_the_walk_goes_on)
{
    show_text(lines(seven));
    wrap_data* lost = add_wrap(1, 2, true);
    wrap_data* kept = add_wrap(4, 6, true);
    ASSERT_TRUE(lost && kept);
    QSignalSpy changed(lost, &wrap_data::changed);
    // Past the end of the document: a line no edit can bring back.
    lost->set_first(editor().document()->lastBlock().next());
    editor().toggle_wraps();
    // The walk drops the lost range, emits changed once, and still collapses the range after it.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(ranges(), (std::vector<std::string>{"4-6+"}));
    EXPECT_EQ(hidden(), (std::vector<int>{5, 6}));
    editor().toggle_wraps();
    // After the second walk, reading first() emits nothing, so the dropped range is neither walked
    // nor reported again.
    lost->first();
    EXPECT_EQ(changed.count(), 1) << "a dropped range is read no more";

    // A last line past the end comes back as the document's last line.
    wrap_data* open = kept;
    // A last line set past the end is read back as the document's last line, and the range does
    // not become empty.
    open->set_last(editor().document()->lastBlock().next());
    EXPECT_EQ(open->last(), editor().document()->lastBlock());
    EXPECT_FALSE(open->empty);
}

TEST_F(code_wraps_test, restored_by_line_texts_and_stored_only_when_changed)
{
    shown().wraps = {
        {"b = NOT(a)", "d = NOT(c)", true},
        {"gone = NOT(x)", "f = NOT(e)", false},
        {"e = NOT(d)", "no such line", false},
        {"e = NOT(d)", "f = NOT(e)", false},
    };
    const std::vector<subprogram_wrap> as_stored = shown().wraps;
    show_text(lines(seven));
    // The second record's head is gone; the third reaches to the end; the fourth finds its
    // head taken by the third and is dropped too.
    EXPECT_EQ(ranges(), (std::vector<std::string>{"1-3+", "4-6"}));
    EXPECT_EQ(hidden(), (std::vector<int>{2, 3}));

    window.commit();
    EXPECT_EQ(shown().wraps, as_stored) << "visiting the page changes nothing";

    // Collapsing the range at 4 is a change. The commit writes back only the two ranges shown,
    // drops the records that were not restored, and stores the one that reached the end with its
    // true last line.
    click_box(4);
    window.commit();
    EXPECT_EQ(shown().wraps, (std::vector<subprogram_wrap>{{"b = NOT(a)", "d = NOT(c)", true},
                                                          {"e = NOT(d)", "f = NOT(e)", true}}));
}

TEST_F(code_wraps_test, the_shift_release_and_mouse_keep_selections_out_of_hidden_lines)
{
    show_text(lines(seven));
    add_wrap(1, 3, true);
    // A selection that Shift took up to a collapsed head is let go when Shift is released.
    select(4, 2, 1, 10);
    QTest::keyRelease(&editor(), Qt::Key_Shift);
    EXPECT_FALSE(editor().textCursor().hasSelection());
    EXPECT_EQ(editor().textCursor().position(), line(1).position() + 10);
    select(4, 2, 6, 1);
    QTest::keyRelease(&editor(), Qt::Key_Shift);
    EXPECT_TRUE(editor().textCursor().hasSelection()) << "away from the range";

    // A selection dragged to a collapsed head's line is let go at the release.
    QTest::mousePress(editor().viewport(), Qt::LeftButton, {}, QPoint(20, y_of(0)));
    QTest::mouseMove(editor().viewport(), QPoint(40, y_of(1)));
    QTest::mouseRelease(editor().viewport(), Qt::LeftButton, {}, QPoint(40, y_of(1)));
    EXPECT_FALSE(editor().textCursor().hasSelection());
}
