/*
 * Makes a spin box read and write hexadecimal, and leaves text that toUInt cannot read in base 16
 * to QSpinBox's own handling.
 */
#include "gui/framework/hex_spin.h"

#include <climits>

QValidator::State hex_spin::validate(QString& text, int& pos) const
{
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    // Compared as qint64, so a value above INT_MAX is checked against the range without wrapping
    // negative.
    if (ok && qint64(v) >= minimum() && qint64(v) <= maximum())
        return QValidator::Acceptable;
    return QSpinBox::validate(text, pos);
}

int hex_spin::valueFromText(const QString& text) const
{
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    // Hexadecimal above INT_MAX cannot be an int and goes to the base parsing.
    if (ok && v <= uint(INT_MAX))
        return static_cast<int>(v);
    return QSpinBox::valueFromText(text);
}

QString hex_spin::textFromValue(int value) const
{
    return QStringLiteral("%1").arg(value, 1, 16);
}
