// A translator for tests of translated texts: it answers from a table the test fills, keyed
// by context and source text, and leaves every other text as it is.
#pragma once

#include <QString>
#include <QTranslator>

#include <map>
#include <string>
#include <utility>

namespace test {

class table_translator : public QTranslator {
public:
    std::map<std::pair<std::string, std::string>, QString> texts;

    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override
    {
        const auto it = texts.find({context ? context : "", source ? source : ""});
        return it == texts.end() ? QString() : it->second;
    }
    bool isEmpty() const override { return false; }
};

} // namespace test
