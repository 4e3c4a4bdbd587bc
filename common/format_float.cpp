/*
 * Rounds a value to steps of 10^-5, then writes it in the default locale's number form.
 */
#include "common/format_float.h"

#include "common/float_equal.h"

#include <QLocale>
#include <QString>

std::string format_float(float value)
{
    const float rounded = round_to_step(value, 1.0f / 100000.0f);
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // 'g' with precision 5 keeps five significant digits and picks fixed or exponent form,
    // whichever is shorter.
    return locale.toString(static_cast<double>(rounded), 'g', 5).toStdString();
}
