// A spin box that shows and reads its number in hexadecimal (lower-case digits; the "0x" in
// front is the box's prefix). Text that does not read as hexadecimal is judged as a plain
// spin box judges it.
#pragma once

#include <QSpinBox>

class hex_spin : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

    QValidator::State validate(QString& text, int& pos) const override;

protected:
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
};
