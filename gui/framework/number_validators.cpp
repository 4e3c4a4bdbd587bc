#include "gui/framework/number_validators.h"

#include <QLocale>
#include <QRegExp>

#include <cmath>

rx_validator::rx_validator(QObject* parent, const QString& pattern, int decimals, float lower, float upper)
    : QDoubleValidator(parent), pattern_(pattern), lower_(lower), upper_(upper), decimals_(decimals)
{
}

QValidator::State rx_validator::validate(QString& input, int& pos) const
{
    if (!QRegExp(pattern_, Qt::CaseSensitive, QRegExp::RegExp).exactMatch(input))
        return Invalid;
    const double v = QLocale().toFloat(input);
    const double q = 1.0 / 100000.0;
    const auto round = [](double x) { return std::floor(x + 0.5); };
    // Out of range is only Intermediate: "1" is on its way to 15 in a 10 to 100 field, and
    // refusing it would make such values impossible to type. The range holds when stored.
    if (round(v / q) < round(lower_ / q) || round(upper_ / q) < round(v / q))
        return Intermediate;
    return QDoubleValidator::validate(input, pos);
}

QValidator::State eu_validator::validate(QString& input, int&) const
{
    return input.size() <= 7 ? Acceptable : Invalid;
}
