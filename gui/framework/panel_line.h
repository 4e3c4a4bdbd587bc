// Fields of the texts the operator panels show. A panel shows a tab, a line feed or any other
// control character as a blank, and the project file cannot keep one either: a value holding
// a byte below 0x20 is written as element text, whose outer white space a load drops, so a
// caption kept padded would come back as another text. A panel line field therefore turns
// each control character into a blank the moment it arrives, typed, pasted, dropped or set,
// and shows the line as the panel does; a store then takes what the field shows as it is.
//
// The field's validator does it, since a line edit asks it about every change, set texts
// included. A field that already has a validator keeps it: that one judges the blanked text.
// Setting the rule up on a field with a control character in it changes nothing there; put
// the field under the rule before it is loaded.
#pragma once

#include <QPointer>
#include <QValidator>

class QComboBox;
class QLineEdit;

class panel_line_validator : public QValidator {
    Q_OBJECT
public:
    // own: the field's validator before, asked after the blanking; null for none. It stays
    // with its owner; should it go, the blanking alone remains.
    explicit panel_line_validator(QObject* parent, const QValidator* own = nullptr);

    const QValidator* own() const { return own_; }
    void set_own(const QValidator* own) { own_ = own; }

    // Acceptable, or what the field's own validator says of the blanked text.
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    // Whether a text was blanked since the last call.
    bool take_blanked() const;

private:
    QPointer<const QValidator> own_;
    mutable bool blanked_ = false;
};

// Puts the field under the rule, composed with the validator it has; twice does nothing.
void keep_panel_line(QLineEdit& field);
// The editable combo box's line.
void keep_panel_line(QComboBox& editable);
