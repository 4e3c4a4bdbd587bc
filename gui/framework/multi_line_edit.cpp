#include "gui/framework/multi_line_edit.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/panel_line.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// What Ctrl+C last took from the first two lines of any multi-line edit.
QString copied_lines[2];

} // namespace

MultiLineEdit::MultiLineEdit(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    set_lines(1);
    setFocusPolicy(Qt::StrongFocus);
}

int MultiLineEdit::lines() const
{
    return layout()->count();
}

QLineEdit* MultiLineEdit::line(int i) const
{
    if (i < 0 || i >= lines())
        return nullptr;
    return qobject_cast<QLineEdit*>(layout()->itemAt(i)->widget());
}

void MultiLineEdit::set_lines(int n)
{
    // At least one line always remains, so line(0) stays valid for the focus proxy and for
    // line_size.
    if (n < 1)
        n = 1;
    while (lines() < n) {
        auto* edit = new QLineEdit(this);
        edit->setFrame(false);
        keep_panel_line(*edit);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &MultiLineEdit::textEdited);
        layout()->addWidget(edit);
    }
    while (lines() > n) {
        QLayoutItem* item = layout()->takeAt(lines() - 1);
        delete item->widget();
        delete item;
    }
    setFocusProxy(line(0));
    // Enables every line again, so any change in the line count discards an earlier enabled count.
    set_enabled_lines(n);
}

void MultiLineEdit::set_enabled_lines(int k)
{
    enabled_lines_ = k;
    for (int i = 0; i < lines(); ++i)
        line(i)->setEnabled(i < k);
}

int MultiLineEdit::line_size() const
{
    return lines() > 0 ? line(0)->maxLength() : 0;
}

void MultiLineEdit::set_max_length(int n)
{
    for (int i = 0; i < lines(); ++i)
        line(i)->setMaxLength(n);
}

void MultiLineEdit::set_text(const QString& text)
{
    const int len = line_size();
    for (int i = 0; i < enabled_lines_ && i < lines(); ++i) {
        // Example: with line_size 20 and three enabled lines, a 45-character text is cut into
        // pieces 0-19, 20-39 and 40-44, each with its trailing blanks trimmed.
        line(i)->setText(right_trimmed(text.mid(i * len, len)));
        // A line wider than its field shows its beginning, where the text starts.
        line(i)->setCursorPosition(0);
    }
}

QString MultiLineEdit::text() const
{
    const int len = line_size();
    QString result;
    for (int i = 0; i < enabled_lines_ && i < lines(); ++i)
        result += line(i)->text().leftJustified(len, QLatin1Char(' '), false);
    return result;
}

bool MultiLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int current = layout()->indexOf(edit);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (key->key() == Qt::Key_Up && current > 0) {
        QLineEdit* above = line(current - 1);
        above->setFocus();
        above->setCursorPosition(edit->cursorPosition());
        // The cursor keeps its column, and returning true consumes the key so the line edit never
        // sees it.
        return true;
    }
    if (key->key() == Qt::Key_Down && current >= 0 && current < lines() - 1) {
        QLineEdit* below = line(current + 1);
        below->setFocus();
        below->setCursorPosition(edit->cursorPosition());
        return true;
    }
    if (ctrl && key->key() == Qt::Key_A) {
        edit->selectAll();
        return true;
    }
    if (ctrl && key->key() == Qt::Key_C) {
        for (int i = 0; i < 2 && i < lines(); ++i)
            copied_lines[i] = line(i)->selectedText();
        // Returning false lets the line edit copy its selection to the clipboard as usual.
        return false;
    }
    if (ctrl && key->key() == Qt::Key_D) {
        for (int i = 0; i < 2 && i < lines(); ++i)
            line(i)->setText(copied_lines[i]);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
