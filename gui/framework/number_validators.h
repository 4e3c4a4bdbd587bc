// Validators of the number and engineering-unit fields.
#pragma once

#include <QDoubleValidator>
#include <QValidator>

#include <string>

class QLineEdit;

// A number field: the text must match its pattern (see decimal_regexp) and lie within its
// bounds, compared at five decimals.
class rx_validator : public QDoubleValidator {
    Q_OBJECT
public:
    rx_validator(QObject* parent, const QString& pattern, int decimals, float lower, float upper);

    State validate(QString& input, int& pos) const override;

    int decimals() const { return decimals_; }
    float lower() const { return lower_; }
    float upper() const { return upper_; }

private:
    QString pattern_;
    float lower_;
    float upper_;
    int decimals_;
};

// An engineering unit: at most 7 characters.
class eu_validator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The number a field shows, as a store takes it: 0 for an empty text. A validator lets an
// unfinished number stand while it is typed, so a text that is no number, or one outside
// the bounds of the field's rx_validator, throws the program's exception naming the field
// (its label's text, mnemonic dropped).
double checked_edit_number(const QLineEdit* edit, const QString& field);
