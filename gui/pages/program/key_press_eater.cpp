/*
 * Filters events for plain-text views. ShortcutOverride events for copy and paste are handled by a
 * code editor itself before window shortcuts see them. Key presses drive Ctrl+F (mark all
 * matches), F3 and Shift+F3 (next or previous match) and Ctrl+F1 (block help for the call on the
 * cursor's line). search_text is shared between finding all and finding again, and each search
 * updates the status label. FocusWatcher only reports focus changes and lets every event through.
 */
#include "gui/pages/program/key_press_eater.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/program_text_helpers.h"
#include "gui/pages/program/sub_code_editor.h"
#include "gui/shell/prompt.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>

KeyPressEater::KeyPressEater(QObject* parent, QLabel* status_label) : QObject(parent), status(status_label) {}

bool KeyPressEater::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride)
        return shortcut_override(watched, static_cast<QKeyEvent*>(event)) || QObject::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    auto* editor = qobject_cast<QPlainTextEdit*>(watched);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (editor && ctrl && key->key() == Qt::Key_F1) {
        // The call on the cursor's line names the block type, and a line that names none gives no
        // help.
        const block_type op = block_type_of_call(to_std_string(editor->textCursor().block().text()));
        if (op != OP_NONE)
            emit show_block_help(to_qstring(op.key()));
        return QObject::eventFilter(watched, event);
    }
    if (editor && ctrl && key->key() == Qt::Key_F)
        return find_all(editor);
    // F3 with nothing to search falls through to the base filter, so the key is not taken.
    if (editor && key->key() == Qt::Key_F3 && find_again(editor, key->modifiers() & Qt::ShiftModifier))
        return true;
    return QObject::eventFilter(watched, event);
}

bool KeyPressEater::shortcut_override(QObject* watched, QKeyEvent* key)
{
    auto* editor = qobject_cast<sub_code_editor*>(watched);
    if (!editor)
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers();
    // The modifiers must match exactly: Ctrl+Shift+C is not taken as copy.
    if (mods == Qt::ControlModifier && (key->key() == Qt::Key_C || key->key() == Qt::Key_Insert)) {
        editor->copy();
        key->accept();
        return true;
    }
    if ((mods == Qt::ControlModifier && key->key() == Qt::Key_V) || (mods == Qt::ShiftModifier && key->key() == Qt::Key_Insert)) {
        editor->paste();
        key->accept();
        return true;
    }
    return false;
}

bool KeyPressEater::find_all(QPlainTextEdit* editor)
{
    const QTextCursor cursor = editor->textCursor();
    if (cursor.hasSelection())
        search_text = cursor.selectedText();
    const std::optional<QString> answer
        = prompt::current().text_question(editor, tr("Find"), tr("Text:"), search_text);
    // An empty answer clears the search and its marks; a cancelled prompt leaves the marks as they
    // were.
    if (answer && answer->isEmpty()) {
        search_text.clear();
        editor->setExtraSelections({});
    } else if (answer) {
        search_text = *answer;
        auto* code = qobject_cast<sub_code_editor*>(editor);
        // Searching from the start, each find selects the next match after the previous one, so
        // every match gets exactly one mark.
        editor->moveCursor(QTextCursor::Start);
        QList<QTextEdit::ExtraSelection> marks;
        while (editor->find(search_text)) {
            QTextEdit::ExtraSelection mark;
            mark.format.setBackground(QColor(Qt::gray).lighter(130));
            mark.cursor = editor->textCursor();
            marks.append(mark);
            if (code)
                code->open_wrap_over(mark.cursor.block());
        }
        editor->setExtraSelections(marks);
    }
    // This also runs after an empty answer, where the empty search text is found in any text and
    // the label is cleared.
    show_not_found(editor->toPlainText());
    return true;
}

bool KeyPressEater::find_again(QPlainTextEdit* editor, bool backwards)
{
    const QTextCursor cursor = editor->textCursor();
    if (search_text.isEmpty() && !cursor.hasSelection())
        return false;
    // A selection replaces the search text, so F3 looks for the selected words.
    if (cursor.hasSelection())
        search_text = cursor.selectedText();
    // At either end the search stops where it is: it does not start again at the other.
    editor->find(search_text, backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags());
    show_not_found(editor->toPlainText());
    return true;
}

void KeyPressEater::show_not_found(const QString& text)
{
    if (!status)
        return;
    if (text.contains(search_text, Qt::CaseInsensitive))
        status->clear();
    else {
        // The searched text is the user's: shown as it is, never read as markup.
        status->setTextFormat(Qt::PlainText);
        status->setText(tr("'%1' not found").arg(search_text));
    }
}

bool FocusWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        emit focusChanged(watched, true);
    else if (event->type() == QEvent::FocusOut)
        emit focusChanged(watched, false);
    // Never filters: the watched object still receives its focus events.
    return false;
}
