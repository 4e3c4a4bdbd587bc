// The formula field as it is typed into: which words the list offers and in what order, what
// accepting one inserts, and the description of the block whose call the cursor stands in.
#include "gui/dialogs/formula_code_editor.h"

#include "gui/framework/block_description.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/program_text_helpers.h"
#include "zelta7/program/program.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class formula_editor_test : public ::testing::Test {
protected:
    formula_editor_test()
    {
        prog.set_prog_id(cnumber(cnumber::regulator_code, 0), "boiler");
        prog.register_name("b_level", "Callee", false);
        prog.register_name("a_level", "Callee", false);
        auto* column = new QVBoxLayout(&dialog);
        editor = new formula_code_editor(&dialog);
        column->addWidget(editor);
        editor->set_completion_sources(prog.ids, prog.names);
        dialog.resize(400, 200);
        dialog.show();
        dialog.activateWindow();
        editor->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    QAbstractItemView* popup() { return editor->completer()->popup(); }

    // Types as a user would: while the list is open it has the keys and hands on what it
    // does not use. "{Name}" is a special key, anything else a character.
    void type(const QString& keys)
    {
        for (int i = 0; i < keys.size(); ++i) {
            QWidget* target = popup()->isVisible() ? static_cast<QWidget*>(popup()) : static_cast<QWidget*>(editor);
            if (keys.at(i) != QLatin1Char('{')) {
                QTest::keyClick(target, keys.at(i).toLatin1());
                continue;
            }
            const int end = keys.indexOf(QLatin1Char('}'), i);
            const QString name = keys.mid(i + 1, end - i - 1);
            i = end;
            static const std::vector<std::pair<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>>> special {
                {QStringLiteral("Return"), {Qt::Key_Return, Qt::NoModifier}},
                {QStringLiteral("Enter"), {Qt::Key_Enter, Qt::KeypadModifier}},
                {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier}},
                {QStringLiteral("Down"), {Qt::Key_Down, Qt::NoModifier}},
                {QStringLiteral("Left"), {Qt::Key_Left, Qt::NoModifier}},
                {QStringLiteral("Escape"), {Qt::Key_Escape, Qt::NoModifier}},
                {QStringLiteral("Backspace"), {Qt::Key_Backspace, Qt::NoModifier}},
                {QStringLiteral("CtrlSpace"), {Qt::Key_Space, Qt::ControlModifier}},
            };
            const auto k = std::find_if(special.begin(), special.end(), [&](const auto& s) { return s.first == name; });
            if (k == special.end())
                ADD_FAILURE() << "no key " << name.toStdString();
            else
                QTest::keyClick(target, k->second.first, k->second.second);
        }
    }

    std::string text() const { return to_std_string(editor->toPlainText()); }

    // The rows the list offers now; empty when it is hidden.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        if (!popup()->isVisible())
            return out;
        QAbstractItemModel* m = editor->completer()->completionModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(to_std_string(m->index(r, 0).data().toString()));
        return out;
    }

    // The shown hint; empty without one.
    std::string hint()
    {
        const QLabel* h = editor->hint_label();
        return h ? to_std_string(h->text()) : std::string();
    }

    // The formula blocks whose keys begin with prefix, case ignored, sorted ignoring case.
    static std::vector<std::string> blocks_from(const QString& prefix)
    {
        QStringList words = completion_words(true).filter(QRegularExpression(QStringLiteral("^") + prefix,
                                                                             QRegularExpression::CaseInsensitiveOption));
        words.sort(Qt::CaseInsensitive);
        std::vector<std::string> out;
        for (const QString& w : words)
            out.push_back(to_std_string(w));
        return out;
    }

    program prog;
    QDialog dialog;
    formula_code_editor* editor;
};

std::string bold(const std::string& s)
{
    return "<b>" + s + "</b>";
}

} // namespace

TEST_F(formula_editor_test, typing_completes_and_describes)
{
    const std::vector<std::string> all = blocks_from(QString());
    const std::vector<std::string> m = blocks_from(QStringLiteral("m"));
    ASSERT_GT(m.size(), 2u);
    ASSERT_EQ(m.front(), "max");
    struct typing {
        const char* keys;
        std::string text;
        std::vector<std::string> rows;
        // A part of the hint; empty: no hint.
        std::string hint;
        // A part the hint must not show.
        std::string not_in_hint;
    };
    const typing cases[] = {
        // The highlighted first row describes itself, no argument current.
        {"m", "m", m, bold("MAX"), "<b>Real"},
        {"ma", "ma", {"max"}, bold("MAX"), ""},
        {"MA", "MA", {"max"}, bold("MAX"), ""},
        {"m{Backspace}", "", all, bold("ABS"), ""},
        // Only + - * / ( ) end a name; blanks after them are no part of the word.
        {"a +", "a +", all, bold("ABS"), ""},
        {"a + m", "a + m", m, bold("MAX"), ""},
        {"2*mi", "2*mi", {"min"}, bold("MIN"), ""},
        {"a/", "a/", all, bold("ABS"), ""},
        {"x-", "x-", all, bold("ABS"), ""},
        // Accepting a block adds the bracket and describes its first argument.
        {"ma{Return}", "max(", {}, bold("Real value0"), ""},
        {"m{Down}{Return}", "mean_sel(", {}, "MEAN_SEL", ""},
        // Inside a call: no list, the argument being typed in bold.
        {"MAX(", "MAX(", {}, bold("Real value0"), ""},
        {"max(a", "max(a", {}, bold("Real value0"), ""},
        {"MAX(a;", "MAX(a;", {}, bold("Real value1"), bold("Real value0")},
        {"MAX(a) ", "MAX(a) ", {}, "", ""},
        {"abs(a;", "abs(a;", {}, "", ""},
        // What stands before "(" is a name only after an operator.
        {"a>MAX(", "a>MAX(", {}, "", ""},
        {"a;MIN(", "a;MIN(", {}, "", ""},
        {"a==MAX(", "a==MAX(", {}, "", ""},
        // A bracket after a word that names no block: the list of that word closes too.
        {"ma(", "ma(", {}, "", ""},
        {"1+MAX(", "1+MAX(", {}, bold("Real value0"), ""},
        // Ctrl+Space in a call offers the names, then the identifiers.
        {"MAX(b{CtrlSpace}", "MAX(b", {"b_level", "boiler"}, bold("MAX"), "<b>Real"},
        {"MAX(a; {CtrlSpace}", "MAX(a; ", {"a_level", "b_level", "boiler"}, bold("MAX"), "<b>Real"},
        {"MAX(b{CtrlSpace}{Down}{Return}", "MAX(boiler", {}, "", ""},
        // Keys that are no completion keys close both.
        {"ma<", "ma<", {}, "", ""},
        {"ma>", "ma>", {}, "", ""},
        {"ma&", "ma&", {}, "", ""},
        {"ma|", "ma|", {}, "", ""},
        {"ma!", "ma!", {}, "", ""},
        {"MAX({Left}", "MAX(", {}, "", ""},
        // Keypad Enter and Tab do their own work and complete nothing.
        {"ma{Enter}", "ma\n", {}, "", ""},
        {"ma{Tab}", "ma\t", {}, "", ""},
        {"ma{Escape}", "ma", {}, "", ""},
    };
    for (const typing& c : cases) {
        SCOPED_TRACE(c.keys);
        editor->clear();
        popup()->hide();
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(rows(), c.rows);
        const std::string shown = hint();
        if (c.hint.empty()) {
            EXPECT_EQ(shown, "");
        } else {
            EXPECT_NE(shown.find(c.hint), std::string::npos) << shown;
        }
        if (!c.not_in_hint.empty()) {
            EXPECT_EQ(shown.find(c.not_in_hint), std::string::npos) << shown;
        }
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(formula_editor_test, escape_without_a_list_reaches_the_dialog)
{
    type(QStringLiteral("ma{Escape}"));
    EXPECT_TRUE(dialog.isVisible());
    type(QStringLiteral("{Escape}"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(formula_editor_test, a_mouse_choice_inserts_the_rest_of_the_word_only)
{
    type(QStringLiteral("ma"));
    ASSERT_EQ(rows(), (std::vector<std::string>{"max"}));
    const QModelIndex max = editor->completer()->completionModel()->index(0, 0);
    QTest::mouseClick(popup()->viewport(), Qt::LeftButton, {}, popup()->visualRect(max).center());
    EXPECT_EQ(text(), "max");
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_EQ(hint(), "");
}

TEST_F(formula_editor_test, the_hint_is_a_child_of_the_dialog_sized_by_lines_and_kept_on_the_screen)
{
    type(QStringLiteral("1+TBL_WRITE("));
    QLabel* h = editor->hint_label();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->parentWidget(), &dialog);
    EXPECT_EQ(h->styleSheet(), QStringLiteral("QLabel { background-color : rgb(240, 240, 240); color : black; "
                                              "padding: 0px 0px 0px 0px; }"));
    const int line = editor->fontMetrics().height();
    const block_description d = block_html_description(block_type(OP_TBL_WRITE), "<br/>", 0);
    EXPECT_EQ(h->size(), QSize(55 * line, (d.lines + 2) * line));
    // Five pixels below the cursor in the dialog; the screen's numbers pull it in.
    const QPoint below = editor->mapTo(&dialog, editor->cursorRect().translated(editor->viewport()->pos()).bottomRight())
        + QPoint(0, 5);
    QPoint expected = below;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (screen.right() - expected.x() < h->width())
        expected.setX(screen.right() - h->width());
    if (screen.bottom() - expected.y() < h->height())
        expected.setY(screen.bottom() - static_cast<int>(1.3 * h->height()));
    EXPECT_EQ(h->pos(), expected);
    // Wider than the test screen: its right edge meets the screen's.
    ASSERT_LT(screen.right() - below.x(), h->width());
    EXPECT_EQ(h->geometry().right(), screen.right() - 1);
    // One hint at a time.
    type(QStringLiteral("a;"));
    EXPECT_EQ(dialog.findChildren<QLabel*>().size(), 1);
}

TEST_F(formula_editor_test, the_hint_survives_losing_the_focus_except_to_the_mouse)
{
    auto* other = new QLineEdit(&dialog);
    dialog.layout()->addWidget(other);
    other->show();
    type(QStringLiteral("MAX("));
    ASSERT_NE(hint(), "");
    other->setFocus(Qt::TabFocusReason);
    EXPECT_NE(hint(), "");
    editor->setFocus(Qt::OtherFocusReason);
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(hint(), "");

    editor->setFocus(Qt::OtherFocusReason);
    type(QStringLiteral(";"));
    ASSERT_NE(hint(), "");
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(hint(), "");
}

TEST_F(formula_editor_test, the_call_block_is_named_after_the_last_operator)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"MAX(", OP_MAX},      {"1 + m in (", OP_MIN}, {"a*(b+abs(", OP_ABS}, {"max", OP_NONE},
        {"x>max(", OP_NONE},   {"x;max(", OP_NONE},    {"", OP_NONE},         {"max(a)-min(2;", OP_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formula_code_editor::find_call_block(c.first).value(), c.second) << c.first;
}
