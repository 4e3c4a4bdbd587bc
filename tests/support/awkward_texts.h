// Texts chosen for what they do to a text field: a plain one, trailing blanks a store may
// trim, nothing at all, more than a field holds, Cyrillic, Arabic (right to left, and beyond
// what the operator panels show), and the characters XML escapes.
#pragma once

#include <QString>

#include <vector>

namespace test {

inline const std::vector<QString>& awkward_texts()
{
    static const std::vector<QString> texts {
        QStringLiteral("Pump 2"),
        QStringLiteral("Feed line   "),
        QString(),
        QStringLiteral("Long caption of a field that holds far less than this ").repeated(4),
        QStringLiteral("Насос подачи №2"),
        QStringLiteral("مضخة التغذية"),
        QStringLiteral("<&>\"'"),
    };
    return texts;
}

} // namespace test
