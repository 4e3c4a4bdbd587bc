/*
 * Validates number and unit text while it is typed and checks numbers again when they are stored.
 * rx_validator first matches its pattern, then compares the value with its bounds as whole counts
 * of 0.00001, so float bounds still accept their own edge values. checked_edit_number repeats that
 * comparison on the final text and throws a translated message naming the field.
 */
#include "gui/framework/number_validators.h"

#include "common/exception.h"
#include "common/translation.h"
#include "gui/framework/gui_helpers.h"

#include <QLineEdit>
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
    // Example: a float lower bound of 0.1 is not exactly 0.1, but both it and a typed "0.1" round
    // to 10000 steps and compare equal.
    const double q = 1.0 / 100000.0;
    const auto round = [](double x) { return std::floor(x + 0.5); };
    // Out of range is only Intermediate: "1" is on its way to 15 in a 10 to 100 field, and
    // refusing it would make such values impossible to type. The range holds when stored.
    if (round(v / q) < round(lower_ / q) || round(upper_ / q) < round(v / q))
        return Intermediate;
    // Within the range, the base QDoubleValidator has the last word.
    return QDoubleValidator::validate(input, pos);
}

QValidator::State eu_validator::validate(QString& input, int&) const
{
    return input.size() <= 7 ? Acceptable : Invalid;
}

double checked_edit_number(const QLineEdit* edit, const QString& field)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = QLocale().toDouble(text, &ok);
    const auto* rx = qobject_cast<const rx_validator*>(edit->validator());
    const double q = 1.0 / 100000.0;
    const auto steps = [q](double x) { return std::floor(x / q + 0.5); };
    if (ok && (rx == nullptr || (steps(rx->lower()) <= steps(v) && steps(v) <= steps(rx->upper()))))
        return v;
    QString name = field;
    name.remove(QLatin1Char('&'));
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // A field without an rx_validator has no bounds to name, so the message reports only that the
    // text is not a number.
    if (rx == nullptr)
        THROW_LOGGED(exception(tr_format("editor", "%s: \"%s\" is not a number", to_std_string(name),
                                         to_std_string(text))));
    THROW_LOGGED(exception(tr_format("editor", "%s: \"%s\" is not a number from %s to %s", to_std_string(name),
                                     to_std_string(text), to_std_string(locale.toString(rx->lower())),
                                     to_std_string(locale.toString(rx->upper())))));
}
