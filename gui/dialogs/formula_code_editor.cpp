/*
 * Edits the formula text and drives completion and a floating block description while the user
 * types. keyPressEvent lets the base editor take the key first, then scans the text before the
 * cursor backwards. Depending on what it meets, it fills the completer with block names or
 * identifiers, or it shows the description of the block whose call the cursor stands in.
 * formula_popup_view reports each highlighted list entry to popup_current_changed, which shows the
 * hint for that entry. The hint is a label parented to the enclosing dialog and held in a
 * QPointer, so deleting it in hide_hint leaves hint_ null. Both word lists stay empty until
 * set_completion_sources fills them.
 */
#include "gui/dialogs/formula_code_editor.h"

#include "gui/framework/block_description.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/program_text_helpers.h"

#include <QCompleter>
#include <QDialog>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextCursor>

#include <algorithm>

namespace {

// The six characters that end a name when find_call_block scans backwards from a "(".
bool is_operator_char(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('/')
        || c == QLatin1Char('(') || c == QLatin1Char(')');
}

// The program editor's keys, and the arithmetic operators after which a formula goes on with
// a new operand.
bool is_formula_completion_key(int key)
{
    return is_completion_key(key) || key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Slash
        || key == Qt::Key_Asterisk;
}

// The first catalogue row whose key equals name, case ignored; NONE for none.
block_type block_of_key(const std::string& name)
{
    const block_info* row = block_type::try_find_key(name);
    return block_type(row != nullptr ? row->value : OP_NONE);
}

// Only spaces and tabs are dropped, wherever they stand, so "max (" and "m ax(" both read as
// "max"; paragraph separators stay.
QString without_blanks(QString s)
{
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('\t'));
    return s;
}

} // namespace

// ---- the completion list ---------------------------------------------------------------------

formula_popup_view::formula_popup_view(formula_code_editor* e) : QListView(e), editor(e) {}

void formula_popup_view::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Forwarded before the base class runs, so the hint follows every change of the highlighted
    // row, by key or by mouse.
    editor->popup_current_changed(current);
    QListView::currentChanged(current, previous);
}

// ---- the editor ------------------------------------------------------------------------------

formula_code_editor::formula_code_editor(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, &formula_code_editor::on_block_count_changed);
    popup_ = new formula_popup_view(this);
    set_completer(make_code_completer(this, popup_));
}

void formula_code_editor::set_completion_sources(const std::vector<prog_id>& prog_ids,
                                                 const std::vector<name_hash_record>& names)
{
    ident_words_ = to_qstring_list(&prog_ids, &names);
    block_words_ = completion_words(true);
}

void formula_code_editor::set_completer(QCompleter* c)
{
    // Every connection from the old completer to this editor is cut, so its activated signal no
    // longer inserts text here; the old completer itself is not deleted.
    if (completer_)
        QObject::disconnect(completer_, nullptr, this, nullptr);
    completer_ = c;
    if (!c)
        return;
    attach_code_completer(c, this);
    connect(c, QOverload<const QString&>::of(&QCompleter::activated), this, &formula_code_editor::insertCompletion);
}

QLabel* formula_code_editor::hint_label() const
{
    // hint_ turns null once the label is deleted, and a hidden label is reported as none too.
    return hint_ && hint_->isVisible() ? hint_.data() : nullptr;
}

void formula_code_editor::insertCompletion(const QString& completion)
{
    if (!completer_ || completer_->widget() != this)
        return;
    // A completion chosen with the mouse describes nothing; Return shows its own hint after.
    hide_hint();
    QTextCursor cursor = textCursor();
    // Only the part of the completion past the typed prefix is inserted: with prefix "ma" and
    // completion "max(" this inserts "x(". std::max keeps the count at zero when the prefix is
    // longer than the completion.
    cursor.insertText(completion.right(std::max(0, completion.size() - completer_->completionPrefix().size())));
    setTextCursor(cursor);
}

void formula_code_editor::on_block_count_changed(int)
{
    update();
}

QString formula_code_editor::text_before_cursor() const
{
    QTextCursor cursor = textCursor();
    // Collapses any selection onto the cursor, so the selection made next runs exactly from the
    // start to the cursor.
    cursor.setPosition(cursor.position());
    cursor.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

QRect formula_code_editor::cursor_rect() const
{
    // cursorRect is in viewport coordinates; shifting it by the viewport's position gives editor
    // coordinates.
    return cursorRect().translated(viewport()->pos());
}

block_type formula_code_editor::find_call_block(const std::string& text)
{
    const QString s = to_qstring(text);
    // The last "(" is taken whether or not a ")" closes it later. For "a + max (b;" the head
    // becomes "a+max", the scan stops after "+", and "max" is looked up. With no "(" the name
    // looked up is empty.
    const int bracket = s.lastIndexOf(QLatin1Char('('));
    const QString head = bracket < 0 ? QString() : without_blanks(s.left(bracket));
    int start = head.size();
    while (start > 0 && !is_operator_char(head.at(start - 1)))
        --start;
    return block_of_key(to_std_string(head.mid(start)));
}

void formula_code_editor::hide_hint()
{
    delete hint_.data();
}

void formula_code_editor::show_block_hint(int x, int y, block_type type, int arg_index)
{
    // Each call first removes the previous hint, so an early return leaves no hint shown at all.
    hide_hint();
    if (type == OP_NONE)
        return;
    const block_description d = block_html_description(type, "<br/>", arg_index);
    // An argument index at or past the block's argument count shows nothing, e.g. a third ";"
    // inside a two-argument call.
    if (arg_index != -1 && arg_index >= d.argc)
        return;
    // The label belongs to the nearest QDialog ancestor, so it can float outside the editor's own
    // bounds; the top-level window is used when there is no dialog.
    QWidget* dialog = this;
    while (dialog && !qobject_cast<QDialog*>(dialog))
        dialog = dialog->parentWidget();
    if (!dialog)
        dialog = window();
    auto* label = new QLabel(dialog);
    label->setStyleSheet(QStringLiteral("QLabel { background-color : rgb(240, 240, 240); color : black; padding: 0px 0px 0px 0px; }"));
    hint_ = label;

    // The size is counted in line heights: with 16-pixel lines and a 3-line description the label
    // is 880 by 80 pixels.
    const int line = fontMetrics().height();
    const int width = 55 * line;
    const int height = (d.lines + 2) * line;
    QPoint at = mapTo(dialog, QPoint(x, y + 5));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The place is in the dialog's coordinates but meets the screen's numbers as they are.
        const QRect area = screen->geometry();
        // With the screen's right edge at 1919, the label at x 1500 and a width of 880, only 419
        // pixels remain, so x becomes 1039. A label too near the bottom is lifted by 1.3 times its
        // height.
        if (area.right() - at.x() < width)
            at.setX(area.right() - width);
        if (area.bottom() - at.y() < height)
            at.setY(area.bottom() - static_cast<int>(1.3 * height));
    }
    label->setGeometry(at.x(), at.y(), width, height);
    label->setText(to_qstring(d.text));
    label->show();
    label->raise();
}

void formula_code_editor::popup_current_changed(const QModelIndex& current)
{
    if (!current.isValid() || !completer_)
        return;
    const QRect r = popup_->visualRect(current);
    const QRect c = cursor_rect();
    const block_type b = block_of_key(to_std_string(current.data().toString()));
    // A highlighted block name is described to the right of its row. Any other entry shows the
    // block whose call is being typed, or no hint when there is none.
    if (b != OP_NONE) {
        show_block_hint(r.right() + c.right() + 25, r.bottom() + c.bottom(), b, -1);
        return;
    }
    show_block_hint(c.left() + 25 + r.width(), 0,
                    find_call_block(tail_after_equals(to_std_string(text_before_cursor()))), -1);
}

void formula_code_editor::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Return while the list is open takes the highlighted entry instead of reaching the editor, so
    // no line break is typed. A block name gets its "(" and its hint with argument 0 in bold. For
    // any other entry b is NONE and the hint only closes.
    if (key == Qt::Key_Return && completer_ && completer_->popup()->isVisible()) {
        QString text = completer_->popup()->currentIndex().data().toString();
        const block_type b = block_of_key(to_std_string(text));
        if (b != OP_NONE)
            text += QLatin1Char('(');
        insertCompletion(text);
        completer_->popup()->hide();
        const QPoint corner = cursor_rect().bottomRight();
        show_block_hint(corner.x(), corner.y(), b, 0);
        return;
    }
    // Return with no list open breaks the line; the hint for the previous position would be stale.
    if (key == Qt::Key_Return)
        hide_hint();

    // The key is applied first, so text_before_cursor already holds the typed character.
    QPlainTextEdit::keyPressEvent(e);

    // Any key outside the completion set closes both the list and the hint.
    if (!is_formula_completion_key(key)) {
        if (completer_ && completer_->popup()->isVisible())
            completer_->popup()->hide();
        hide_hint();
        return;
    }
    const bool ctrl_space = (e->modifiers() & Qt::ControlModifier) && key == Qt::Key_Space;
    const QString s = text_before_cursor();
    if (!completer_)
        return;

    QStringList words;
    QString word;
    // An empty document offers every block name with no prefix.
    if (s.isEmpty()) {
        words = block_words_;
    } else {
        // What stands before a call's "(" or ";" names the block being called; the hint of
        // that block replaces the completion unless Ctrl+Space asks for identifiers.
        const auto call_hint = [&](QPoint at) {
            const std::string t = tail_after_equals(to_std_string(s));
            const block_type b = find_call_block(t);
            if (b == OP_NONE)
                return false;
            show_block_hint(at.x(), at.y(), b, count_semicolons(t));
            return true;
        };
        // Scans backwards from the cursor and gathers into word what follows the nearest
        // separator. Without Ctrl+Space a ";" is gathered too: for "max(a; b" the scan reaches
        // "(", the hint shows argument 1 in bold (one ";"), and words stays empty.
        for (int i = s.size() - 1; i >= 0; --i) {
            const QChar ch = s.at(i);
            // A ")" means the nearest call is closed; words stays empty.
            if (ch == QLatin1Char(')')) {
                hide_hint();
                break;
            }
            if (ch == QLatin1Char('(') || (ch == QLatin1Char(';') && ctrl_space)) {
                // Ctrl+Space inside a call offers identifiers, filtered by what follows the
                // nearest "(" or ";".
                if (ctrl_space)
                    words = ident_words_;
                const QPoint corner = cursor_rect().bottomRight();
                // A hint reached through ";" is placed 40 pixels right and 15 pixels lower than
                // the cursor corner.
                if (!call_hint(ch == QLatin1Char('(') ? corner : corner + QPoint(40, 15))) {
                    hide_hint();
                    // A list left open from before the bracket would complete a word that
                    // is no longer being typed.
                    completer_->popup()->hide();
                    return;
                }
                break;
            }
            // After an operator a new operand starts: block names, filtered by what was typed
            // since the operator.
            if (ch == QLatin1Char('+') || ch == QLatin1Char('-') || ch == QLatin1Char('*') || ch == QLatin1Char('/')) {
                words = block_words_;
                break;
            }
            word.prepend(ch);
            // The start was reached without a separator, so the whole text is the prefix for block
            // names.
            if (i == 0)
                words = block_words_;
        }
    }

    // The old prefix is cleared before the new list is set, so only the word found now filters it.
    completer_->setCompletionPrefix(QString());
    // Drops the blanks after an operator: "a + ma" gathers " ma", and the prefix becomes "ma".
    word = word.trimmed();
    words.sort(Qt::CaseInsensitive);
    completer_->setModel(new QStringListModel(words, completer_));
    if (!words.isEmpty() && !word.isEmpty())
        completer_->setCompletionPrefix(word);
    QAbstractItemView* view = completer_->popup();
    // The first match is highlighted so that Return takes it at once.
    view->setCurrentIndex(completer_->completionModel()->index(0, 0));
    QRect rect = cursor_rect();
    // The popup is as wide as its longest entry plus the scroll bar.
    rect.setWidth(view->sizeHintForColumn(0) + view->verticalScrollBar()->sizeHint().width());
    completer_->complete(rect);
}

void formula_code_editor::keyReleaseEvent(QKeyEvent* e)
{
    QPlainTextEdit::keyReleaseEvent(e);
}

void formula_code_editor::mousePressEvent(QMouseEvent* e)
{
    // A click moves the cursor, so the hint no longer matches its position.
    hide_hint();
    QPlainTextEdit::mousePressEvent(e);
}

void formula_code_editor::focusOutEvent(QFocusEvent* e)
{
    // Only a mouse click elsewhere closes the hint; focus lost by other means, such as Tab or a
    // popup opening, keeps it.
    if (e->reason() == Qt::MouseFocusReason)
        hide_hint();
    QPlainTextEdit::focusOutEvent(e);
}
