#include "walk_state.h"

#include "gui/shell/application.h"

#include "support/awkward_texts.h"

#include <cstdio>

namespace walk {

namespace {

// The awkward texts for the fields, and numbers a text field may have to read.
const std::vector<QString>& texts()
{
    static const std::vector<QString> table = [] {
        std::vector<QString> all = test::awkward_texts();
        for (const char* number : { "42", "-7", "3.5", "0" })
            all.push_back(QString::fromLatin1(number));
        return all;
    }();
    return table;
}

// In and out of the ranges of the usual fields, with both decimal separators (the program
// runs in a Russian locale).
const std::vector<QString>& numbers()
{
    static const std::vector<QString> table {
        QStringLiteral("0"),
        QStringLiteral("1"),
        QStringLiteral("42"),
        QStringLiteral("-1"),
        QStringLiteral("-32768"),
        QStringLiteral("65535"),
        QStringLiteral("100000"),
        QStringLiteral("3.5"),
        QStringLiteral("2,5"),
        QStringLiteral("-0,25"),
        QStringLiteral("x"),
    };
    return table;
}

const std::vector<QString>& search_texts()
{
    static const std::vector<QString> table {
        QStringLiteral("AI"),
        QStringLiteral("1"),
        QStringLiteral("Pump"),
        QStringLiteral("Насос"),
        QStringLiteral("<"),
        QStringLiteral("x"),
        QStringLiteral("Subprogram"),
        QString(),
    };
    return table;
}

// References in the text form channels and regulators take, some naming nothing.
const std::vector<QString>& references()
{
    static const std::vector<QString> table {
        QStringLiteral("AI1.1"),
        QStringLiteral("AI11.11"),
        QStringLiteral("DI3.12"),
        QStringLiteral("DO2.3"),
        QStringLiteral("AO1"),
        QStringLiteral("REG5"),
        QStringLiteral("AI99.99"),
        QStringLiteral("XYZ"),
        QString(),
    };
    return table;
}

} // namespace

QString dice::text()
{
    return one_of(texts());
}

QString dice::number()
{
    return one_of(numbers());
}

QString dice::search_text()
{
    return one_of(search_texts());
}

QString dice::reference()
{
    return percent(70) ? one_of(references()) : text();
}

void say(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void deliver(const std::function<void()>& call)
{
    application::deliver([&] {
        call();
        return true;
    });
}

QString quoted(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('\'') + shown + QLatin1Char('\'');
}

} // namespace walk
