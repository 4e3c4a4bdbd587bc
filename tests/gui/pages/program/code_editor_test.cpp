// The code editor as it is typed into: the completion list, what accepting an entry inserts,
// the description of the block being called with its current argument in bold; drops from
// the project tree, the palette and other programs; the go-to entry of the context menu;
// showing a symbol.
#include "code_editor_fixture.h"

#include "gui/framework/block_description.h"
#include "gui/framework/mime_data.h"
#include "gui/pages/program/key_press_eater.h"
#include "zelta7/debugger/break_point.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStringListModel>
#include <QTimer>

using namespace code_test;

namespace {

// Fixture for the typing, drop and menu tests. The constructor registers the names that argument
// lists offer, and the helpers read the completion list and the tip back as plain strings.
class code_editor_test : public code_fixture {
protected:
    code_editor_test()
    {
        // The names offered in argument lists: an identifier and a public name.
        root->prog.set_prog_id(cnumber(cnumber::regulator_code, 0), "boiler");
        // b_level is registered before a_level, yet the CtrlSpace cases expect a_level first. The
        // rows are therefore sorted, not kept in the order they were registered.
        root->prog.register_name("b_level", "Callee", false);
        root->prog.register_name("a_level", "Callee", false);
    }

    QAbstractItemView* popup() { return editor().completer()->popup(); }

    // Types keys as a user would: while the list is open it has the keys, and hands what it
    // does not use to the editor. "{Name}" is a special key, anything else a character.
    void type(const QString& keys)
    {
        for (int i = 0; i < keys.size(); ++i) {
            // The target is chosen again for every key because a key may open or close the list.
            // After "x = ti" the list is open, so a following {Down} must reach it and not the
            // editor.
            QWidget* target = popup()->isVisible() ? static_cast<QWidget*>(popup()) : static_cast<QWidget*>(&editor());
            if (keys.at(i) == QLatin1Char('{')) {
                // For "x = ti{Down}{Return}" at i = 6, end is 11 and name is mid(7, 4) = "Down".
                // Setting i to end lets the loop's ++i resume just past the brace.
                const int end = keys.indexOf(QLatin1Char('}'), i);
                const QString name = keys.mid(i + 1, end - i - 1);
                i = end;
                if (name == QLatin1String("Return"))
                    QTest::keyClick(target, Qt::Key_Return);
                else if (name == QLatin1String("Down"))
                    QTest::keyClick(target, Qt::Key_Down);
                else if (name == QLatin1String("Left"))
                    QTest::keyClick(target, Qt::Key_Left);
                else if (name == QLatin1String("Escape"))
                    QTest::keyClick(target, Qt::Key_Escape);
                else if (name == QLatin1String("CtrlSpace"))
                    QTest::keyClick(target, Qt::Key_Space, Qt::ControlModifier);
                else
                    ADD_FAILURE() << "no key " << name.toStdString();
                continue;
            }
            // Every ordinary character becomes one click of its Latin-1 key, so only Latin-1 text
            // can be typed this way.
            QTest::keyClick(target, keys.at(i).toLatin1());
        }
    }

    // The rows the list offers now; empty when it is hidden.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        if (!popup()->isVisible())
            return out;
        // The completion model holds only the rows that match the typed prefix, which is what the
        // list shows.
        QAbstractItemModel* m = editor().completer()->completionModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(m->index(r, 0).data().toString().toStdString());
        return out;
    }

    // The shown description; empty without one.
    std::string tip()
    {
        QLabel* t = editor().block_tip();
        // A tip that exists but is hidden counts as none, so after hide_tip a case reads an empty
        // string.
        return t && t->isVisible() ? t->text().toStdString() : std::string();
    }
};

std::string bold(const std::string& s)
{
    // The tip marks the argument the cursor stands in with these tags.
    return "<b>" + s + "</b>";
}

} // namespace

TEST_F(code_editor_test, typing_completes_and_describes)
{
    struct typing {
        const char* keys;
        std::string text;
        std::vector<std::string> rows;
        // A part of the description the tip must show; empty: no tip.
        std::string tip;
        // A part it must not show.
        std::string not_in_tip;
    };
    // The bold part names the current argument, counted from zero by the semicolons before the
    // cursor. In "AND(a; b" one semicolon makes Logic value1 bold and leaves Logic value0 plain.
    // Block names match in either case. A closed call, an unknown block and a NOT given a second
    // argument show no tip.
    const typing cases[] = {
        // The highlighted first row describes itself.
        {"x = ti", "x = ti", {"timeout", "timer"}, "TIMEOUT", ""},
        {"x = TI", "x = TI", {"timeout", "timer"}, "TIMEOUT", ""},
        {"x = ti{Down}{Return}", "x = timer(", {}, bold("Logic value"), ""},
        {"x = tim{Return}", "x = timeout(", {}, bold("Delay"), ""},
        {"x = ti{Escape}", "x = ti", {}, "", ""},
        {"x = ti{Left}", "x = ti", {}, "", ""},
        {"y = AND(a; b", "y = AND(a; b", {}, bold("Logic value1"), bold("Logic value0")},
        // The names offered; the highlighted one describes the call it stands in, no argument
        // current.
        {"y = AND(a; b{CtrlSpace}", "y = AND(a; b", {"b_level", "boiler"}, "<b>AND</b> (Logic value1; Logic value2; ...)", ""},
        {"y = AND(a; {CtrlSpace}", "y = AND(a; ", {"a_level", "b_level", "boiler"}, "<b>AND</b> (", "<b>Logic"},
        {"y = and(a", "y = and(a", {}, bold("Logic value0"), ""},
        {"y = AND(a; b) c", "y = AND(a; b) c", {}, "", ""},
        {"y = nothing(a", "y = nothing(a", {}, "", ""},
        {"y = not(a; b", "y = not(a; b", {}, "", ""},
        {"y = CALL(sub; a; b", "y = CALL(sub; a; b", {}, bold("Arg2"), ""},
        {"z = max(", "z = max(", {}, bold("Real value0"), ""},
    };
    for (const typing& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case starts from an empty text, so its keys alone decide the rows and the tip.
        show_text("");
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(rows(), c.rows);
        const std::string shown = tip();
        if (c.tip.empty()) {
            EXPECT_EQ(shown, "");
        } else {
            EXPECT_NE(shown.find(c.tip), std::string::npos) << shown;
        }
        if (!c.not_in_tip.empty()) {
            EXPECT_EQ(shown.find(c.not_in_tip), std::string::npos) << shown;
        }
        // The list and the tip are closed by hand, so the next case's rows() and tip() see only
        // what its own keys opened.
        popup()->hide();
        editor().hide_tip();
    }
}

TEST_F(code_editor_test, every_key_after_equals_sorted_in_twenty_rows)
{
    show_text("");
    type(QStringLiteral("x = "));
    const std::vector<std::string> offered = rows();
    // After "x = " the list offers one row for each valid block type key.
    ASSERT_EQ(offered.size(), block_type_definition::valid_values().size());
    // The sort ignores case, compared the way QString::compare does with Qt::CaseInsensitive.
    EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end(), [](const std::string& a, const std::string& b) {
        return QString::compare(QString::fromStdString(a), QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    }));
    EXPECT_EQ(editor().completer()->maxVisibleItems(), 20);
    // Wide enough for the longest key beside its scroll bar.
    EXPECT_GE(popup()->width(), popup()->sizeHintForColumn(0));
    // The first row is current, and its description stands beside the list.
    EXPECT_EQ(popup()->currentIndex().row(), 0);
    EXPECT_NE(tip().find("ABS"), std::string::npos);
}

TEST_F(code_editor_test, a_mouse_choice_appends_no_bracket)
{
    show_text("");
    type(QStringLiteral("x = ti"));
    ASSERT_EQ(rows(), (std::vector<std::string>{"timeout", "timer"}));
    // Row 1 of the completion model is "timer", as the assertion above fixed.
    const QModelIndex timer = editor().completer()->completionModel()->index(1, 0);
    QTest::mouseClick(popup()->viewport(), Qt::LeftButton, {}, popup()->visualRect(timer).center());
    // A click inserts only the key. Return, as in typing_completes_and_describes, also appends
    // "(".
    EXPECT_EQ(text(), "x = timer");
    EXPECT_FALSE(popup()->isVisible());
}

TEST_F(code_editor_test, copy_paste_and_shifted_removal_keys_are_not_the_editors)
{
    show_text("a = NOT(b)");
    // On the page these keys are the key filter's; the editor alone leaves them.
    editor().removeEventFilter(page->findChild<KeyPressEater*>());
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Everything is selected, so a paste or a cut would replace or take the whole text and the
    // checks would see it.
    editor().selectAll();
    for (const auto& [key, mods] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> {
             {Qt::Key_V, Qt::ControlModifier},
             {Qt::Key_Insert, Qt::ShiftModifier},
             {Qt::Key_Delete, Qt::ShiftModifier},
             {Qt::Key_Backspace, Qt::ShiftModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        // sendEvent hands the key straight to the editor, so focus does not decide where it goes.
        QApplication::sendEvent(&editor(), &press);
    }
    EXPECT_EQ(text(), "a = NOT(b)");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("pasted"));
    for (const auto& [key, mods] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> {
             {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&editor(), &press);
    }
    // The clipboard still holds "pasted": neither copy key put the selected "a = NOT(b)" there.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("pasted"));
}

TEST_F(code_editor_test, drops_insert_references_block_calls_and_foreign_text)
{
    // A subprogram keeps no blank at the end of its text: the user types it.
    show_text("x =");
    editor().moveCursor(QTextCursor::End);
    editor().insertPlainText(QStringLiteral(" "));
    QApplication::clipboard()->setText(QStringLiteral("clipboard"));
    // Each drop goes to the end of the text through enter, move and drop events on the viewport,
    // in the order a drag sends them. The lambda deletes the mime data afterwards, so every call
    // must be given a new object.
    const auto drop = [this](QMimeData* data) {
        editor().moveCursor(QTextCursor::End);
        const QPoint at = editor().cursorRect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor().viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor().viewport(), &move);
        QDropEvent e(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor().viewport(), &e);
        delete data;
    };
    // With insert_id set, a regulator that has an identifier drops as that identifier, "boiler"
    // from the constructor, and one without drops as its name. Once insert_id is cleared, the name
    // is dropped even where an identifier exists.
    root->prog.insert_id = true;
    drop(new unit_mime_data(cnumber(cnumber::regulator_code, 1)));
    EXPECT_EQ(text(), "x = REG2") << "a regulator without identifier";
    drop(new unit_mime_data(cnumber(cnumber::regulator_code, 0)));
    EXPECT_EQ(text(), "x = REG2boiler");
    root->prog.insert_id = false;
    drop(new unit_mime_data(cnumber(cnumber::regulator_code, 0)));
    EXPECT_EQ(text(), "x = REG2boilerREG1");

    show_text("x =");
    editor().moveCursor(QTextCursor::End);
    editor().insertPlainText(QStringLiteral(" "));
    // A dropped block lands as its key with an empty pair of brackets.
    drop(new block_mime_data(OP_TIMER));
    EXPECT_EQ(text(), "x = timer()");
    auto* html = new QMimeData;
    // When HTML comes with the text, blank lines are dropped, so "a\n\n\nb\nc" lands as "a\nb\nc".
    // Plain text alone lands as it is, blank lines included.
    html->setText(QStringLiteral("a\n\n\nb\nc"));
    html->setHtml(QStringLiteral("<p>a</p><p>b</p>"));
    drop(html);
    EXPECT_EQ(text(), "x = timer()a\nb\nc");
    auto* plain = new QMimeData;
    plain->setText(QStringLiteral("\n\nd"));
    drop(plain);
    EXPECT_EQ(text(), "x = timer()a\nb\nc\n\nd");
    // None of the drops touched the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clipboard"));

    // A task cannot stand in program text; nothing lands while the subprogram is a schema.
    unit_mime_data task(cnumber(cnumber::task_code, 0));
    QDragEnterEvent enter(editor().cursorRect().center(), Qt::CopyAction, &task, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor().viewport(), &enter);
    // The enter event is refused, so no move or drop would follow it.
    EXPECT_FALSE(enter.isAccepted());
    shown().view = subprogram_view(SUBPROGRAM_SCHEMA);
    drop(new block_mime_data(OP_TIMER));
    // The text is unchanged: no drop lands while the subprogram is a schema.
    EXPECT_EQ(text(), "x = timer()a\nb\nc\n\nd");
}

TEST_F(code_editor_test, the_go_to_entry_names_the_selection_and_its_line)
{
    show_text("a = NOT(b)\ny = AND( pump ; b)");
    std::vector<std::pair<std::string, std::string>> asked;
    QObject::connect(&editor(), &sub_code_editor::go_to,
                     [&](std::string sym, std::string body) { asked.emplace_back(sym, body); });
    // A context menu runs its own event loop, so the checks are queued on a zero timer that fires
    // once the menu is open. They read the entries, trigger Go to if asked, and close the menu so
    // the send returns. With no active popup, the list stays empty.
    const auto menu_entries = [this](bool choose) {
        QStringList entries;
        QTimer::singleShot(0, [&entries, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* go = nullptr;
            for (QAction* a : menu->actions()) {
                entries << a->text();
                if (a->text().startsWith(QStringLiteral("Go to syms ")))
                    go = a;
            }
            if (choose && go)
                go->trigger();
            menu->close();
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(20, 20), editor().viewport()->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(editor().viewport(), &e);
        return entries;
    };
    cursor_at(1, 0);
    EXPECT_FALSE(menu_entries(false).join(QLatin1Char('|')).contains(QStringLiteral("Go to syms"))) << "no selection";
    // Columns 8 to 14 of "y = AND( pump ; b)" are " pump ", blanks included. The entry shows them
    // as they are, while go_to receives the trimmed symbol and the whole line's text.
    select(1, 8, 1, 14);
    const QStringList entries = menu_entries(true);
    EXPECT_TRUE(entries.contains(QStringLiteral("Go to syms  pump "))) << entries.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(std::string("pump"), std::string("y = AND( pump ; b)")));
}

TEST_F(code_editor_test, symbols_are_selected_by_name_or_by_line_hash)
{
    show_text("// head\nx = NOT(a)\npublic  y = AND(x; b)\nz = OR(y)\nw = OR(z)");
    add_wrap(2, 4, true);
    ASSERT_EQ(hidden(), (std::vector<int>{3, 4}));
    break_point where;
    where.bname = "z";
    // The found line lies in the collapsed range 2 to 4. Selecting it must open that range first,
    // or the selection would sit on hidden text.
    editor().select_symbol(false, where);
    EXPECT_EQ(editor().textCursor().selectedText().toStdString(), "z = OR(y)");
    EXPECT_TRUE(hidden().empty()) << "the range holding the line opened";
    where.bname = "y";
    editor().select_symbol(false, where);
    // A name is found after a leading "public", and the whole line is still selected.
    EXPECT_EQ(editor().textCursor().selectedText().toStdString(), "public  y = AND(x; b)");
    where.bname = "";
    editor().select_symbol(false, where);
    // The empty name finds nothing and leaves the earlier selection as it was.
    EXPECT_EQ(editor().textCursor().selectedText().toStdString(), "public  y = AND(x; b)") << "an empty name is none";

    // The generated subprogram's lines are found by the hash of the whole line.
    where.hash = name_hash("x = NOT(a)");
    editor().select_symbol(true, where);
    EXPECT_EQ(editor().textCursor().selectedText().toStdString(), "x = NOT(a)");
    where.hash = break_point::none;
    editor().moveCursor(QTextCursor::Start);
    // With break_point::none, nothing is found and the cursor keeps its plain position at the
    // start.
    editor().select_symbol(true, where);
    EXPECT_FALSE(editor().textCursor().hasSelection());

    // A validator's field: the whole word from the cursor on.
    editor().moveCursor(QTextCursor::Start);
    editor().find_text("y");
    // In "public  y = AND(x; b)" the y stands at column 8, after "public" and two blanks. No
    // earlier line holds a y.
    EXPECT_EQ(editor().textCursor().selectionStart(), line(2).position() + 8);
}

TEST_F(code_editor_test, the_tip_stands_below_the_cursor_inside_the_screen)
{
    show_text("");
    type(QStringLiteral("y = TBL_WRITE("));
    QLabel* t = editor().block_tip();
    ASSERT_NE(t, nullptr);
    // The tip is a child of the window, not of the editor, so it can stand outside the editor's
    // area.
    EXPECT_EQ(t->parentWidget(), &window);
    EXPECT_EQ(t->styleSheet(), QStringLiteral("QLabel { background-color : rgb(240, 240, 240); color : black; "
                                              "padding: 0px 0px 0px 0px; }"));
    const int h = editor().fontMetrics().height();
    const block_description d = block_html_description(block_type(OP_TBL_WRITE), "<br/>", 0);
    // The tip is 55 line heights wide and two line heights taller than the description's lines.
    // With 6 lines it is 8 line heights high.
    const QSize size(55 * h, h * (d.lines + 2));
    EXPECT_EQ(t->size(), size);
    EXPECT_EQ(d.lines, 6) << "one line a caption";
    // Five pixels below the cursor, moved in where the screen would cut it off.
    QPoint expected = editor().viewport()->mapToGlobal(editor().cursorRect().bottomRight()) + QPoint(0, 5);
    const QRect screen = editor().screen()->geometry();
    // With h = 16 the size is 880 by 128. A cursor corner at y 900 on a screen whose bottom is
    // 1000 leaves 100 pixels, which is less than 128 + 80. The tip then goes to 900 - 80 - 128 =
    // 692, above the cursor. Too little room at the right moves it left so its right edge meets
    // the screen's right edge.
    if (screen.right() - expected.x() < size.width())
        expected.setX(screen.right() - size.width());
    if (screen.bottom() - expected.y() < size.height() + 5 * h)
        expected.setY(expected.y() - 5 * h - size.height());
    EXPECT_EQ(t->mapToGlobal(QPoint(0, 0)), expected);
    EXPECT_LE(t->mapToGlobal(QPoint(0, 0)).x() + size.width(), screen.right());
}
