/*
 * Records what each field widget shows as a QVariant and compares it later, and puts the text a
 * store kept back into line, multi-line and plain text fields. remember must run right after a
 * page loads its object, so that edited can tell a widget the user changed from one still showing
 * the loaded value. value_of is the one reading used on both sides, so a widget kind it does not
 * know reads as an invalid QVariant both times and, once remembered, never counts as edited. The
 * show_kept_text overloads replace only what differs and keep the cursor near its place.
 */
#include "gui/framework/shown_values.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/multi_line_edit.h"
#include "gui/framework/tree_box.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

void shown_values::remember(const QList<QWidget*>& widgets)
{
    // Clearing first means a widget left out of this list reads as edited later, just as one never
    // remembered does.
    values_.clear();
    for (const QWidget* w : widgets)
        values_.insert(w, value_of(w));
}

bool shown_values::edited(const QWidget* widget) const
{
    const auto found = values_.constFind(widget);
    // A widget missing from the map counts as edited, so its value is written back rather than
    // skipped.
    return found == values_.constEnd() || found.value() != value_of(widget);
}

QVariant shown_values::value_of(const QWidget* widget)
{
    // The first cast that succeeds decides what is read; a combo compares by index, so an item
    // list changed under the same index reads as unchanged.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentIndex();
    if (const auto* spin = qobject_cast<const QSpinBox*>(widget))
        return spin->value();
    if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(widget))
        return spin->value();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->isChecked();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->isChecked();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // A masked field's text drops its blank characters ("10:00:00" and "01:00:00" both
        // give "1::" under "99:99:99;0"); what it shows tells the two apart.
        return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return plain->toPlainText();
    if (const auto* lines = qobject_cast<const MultiLineEdit*>(widget))
        return lines->text();
    if (const auto* box = qobject_cast<const TreeBox*>(widget))
        return box->current_text();
    // Two invalid QVariants compare equal, so such a widget is edited only when it was never
    // remembered.
    return QVariant();
}

bool spin_box_edited(const QDoubleSpinBox& box, double shown)
{
    // Both values are compared in whole units of the box's last decimal: with 2 decimals the scale
    // is 100, and 1.234 and 1.23 both round to 123.
    const double scale = std::pow(10.0, box.decimals());
    // The shown value is clamped as the box clamps it, so a stored 150 in a box up to 100 matches
    // the box's 100 and counts as unedited.
    const double as_shown = std::clamp(shown, box.minimum(), box.maximum());
    return std::round(box.value() * scale) != std::round(as_shown * scale);
}

void show_kept_text(QLineEdit& field, const QString& kept)
{
    // Leaving an equal text alone keeps the cursor and selection untouched.
    if (field.text() == kept)
        return;
    // With signals blocked, setText emits no textChanged, so the field does not look edited again.
    const QSignalBlocker quiet(&field);
    const int at = field.cursorPosition();
    field.setText(kept);
    // The cursor keeps its offset, cut to the new length: at 8 in a kept text of 5 characters it
    // goes to 5.
    field.setCursorPosition(std::min(at, kept.size()));
}

void show_kept_text(MultiLineEdit& field, const QString& kept)
{
    const int len = field.line_size();
    for (int i = 0; i < field.enabled_lines() && i < field.lines(); ++i) {
        QLineEdit* line = field.line(i);
        const QString piece = right_trimmed(kept.mid(i * len, len));
        if (line->text() == piece)
            continue;
        const QSignalBlocker quiet(line);
        line->setText(piece);
        line->setCursorPosition(0);
    }
}

void show_kept_text(QPlainTextEdit& field, const QString& kept)
{
    const QString now = field.toPlainText();
    if (now == kept)
        return;
    // head counts the common leading characters and tail the common trailing ones, tail limited so
    // the two never overlap: "abcXdef" against "abcYYdef" gives head 3 and tail 3.
    int head = 0;
    const int shorter = std::min(now.size(), kept.size());
    while (head < shorter && now[head] == kept[head])
        ++head;
    int tail = 0;
    while (tail < shorter - head && now[now.size() - 1 - tail] == kept[kept.size() - 1 - tail])
        ++tail;
    // The cursor keeps its place in the text around the replaced part.
    const int at = field.textCursor().position();
    // A cursor before the changed part keeps its place, one after it moves by the change in
    // length, one inside it goes to its start: in the example a cursor at 5 moves to 6.
    const int kept_at = at <= head ? at : at >= now.size() - tail ? at - now.size() + kept.size() : head;
    // A document cursor selects just the differing middle and insertText replaces it, leaving the
    // surrounding text as it is.
    QTextCursor cursor(field.document());
    cursor.setPosition(head);
    cursor.setPosition(now.size() - tail, QTextCursor::KeepAnchor);
    cursor.insertText(kept.mid(head, kept.size() - head - tail));
    QTextCursor shown = field.textCursor();
    // The position is clamped so it never lies past the end of the new text.
    shown.setPosition(std::clamp(kept_at, 0, kept.size()));
    field.setTextCursor(shown);
}
