// What a page or dialog showed right after it loaded its object, field by field. Its store
// writes back only the fields whose widgets now show something else: a stored value that a
// widget cannot show exactly (clamped by a range, cut by a length, missing from a combo's
// items) stays as the object holds it until the user edits that field, so looking at an
// object never changes it.
#pragma once

#include <QHash>
#include <QList>
#include <QVariant>

class MultiLineEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QString;
class QWidget;

class shown_values {
public:
    // Remembers what each widget shows now, forgetting every widget remembered before.
    void remember(const QList<QWidget*>& widgets);
    // True when the widget shows something other than what was remembered for it, and for a
    // widget never remembered.
    bool edited(const QWidget* widget) const;

    // What a field widget shows: a combo's current index, a spin box's value, a check box's or
    // checkable group box's state, a line edit's text (a masked one's as shown), a plain text
    // or multi-line edit's text, a reference picker's text. Invalid for any other widget.
    static QVariant value_of(const QWidget* widget);

private:
    QHash<const QWidget*, QVariant> values_;
};

// Whether a cell's spin box, opened on the value shown, now holds something else: a value
// beyond the box's range or decimals counts as shown until the user edits it, so opening a
// cell and leaving it changes nothing.
bool spin_box_edited(const QDoubleSpinBox& box, double shown);

// After a store, a text field the user edited shows the text as its object keeps it (trailing
// blanks dropped, characters the panels lack blanked, the outer white space of a multi-line
// text gone, the default caption for an empty one), as the next load and the saved file show
// it. Only what differs is replaced: the cursor stays where it was, and a plain text edit
// keeps its other lines as they are. A line edit's signals stay quiet, as when it is loaded.
void show_kept_text(QLineEdit& field, const QString& kept);
// The lines as MultiLineEdit::set_text cuts the kept text.
void show_kept_text(MultiLineEdit& field, const QString& kept);
void show_kept_text(QPlainTextEdit& field, const QString& kept);
