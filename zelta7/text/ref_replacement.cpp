#include "zelta7/text/ref_replacement.h"

#include "zelta7/channels/channel.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/table.h"
#include "zelta7/program/program.h"

#include <QRegularExpression>

#include <regex>
#include <stdexcept>

namespace {

// A name is whole when no word character touches it; a "." after it would make it the start
// of a longer channel name.
const QString before_name = QStringLiteral("(?<![\\p{L}\\p{N}_])");
const QString after_name = QStringLiteral("(?![\\p{L}\\p{N}_.])");

// Fills a rule: the operators first, the name last, so that a "%" in the name stays text.
QString fill(const std::string& rule, const QString& name, const QString& op2, const QString& op3)
{
    QString pattern = QString::fromStdString(rule);
    pattern.replace(QStringLiteral("%2"), op2);
    pattern.replace(QStringLiteral("%3"), op3);
    pattern.replace(QStringLiteral("%1"), before_name + name + after_name);
    return pattern;
}

// Every match of the rule in text replaced by its two groups around the new name: building the
// result by hand keeps "\" and "$" of the new name literal.
QString apply(const QString& text, const QString& pattern, const QString& replacement)
{
    const QRegularExpression re(pattern,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString result;
    int done = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += text.mid(done, m.capturedStart() - done);
        result += m.captured(1);
        result += replacement;
        result += m.captured(2);
        done = m.capturedEnd();
    }
    result += text.mid(done);
    return result;
}

// The matched text of every successive match of pattern in text, appended in order.
void collect_matches(std::vector<std::string>& out, const std::string& text, const std::string& pattern)
{
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
}

} // namespace

const std::vector<std::string>& ref_rule_templates()
{
    static const std::vector<std::string> rules = {
        R"((\[\s*)%1(\s*\]))", R"((\[\s*)~%1(\s*\]))",
        R"((\(\s*)%1(\s*\)))", R"((\(\s*)~%1(\s*\)))",
        R"((\(\s*)%1(\s*;))", R"((\(\s*)~%1(\s*;))",
        R"((;\s*)%1(\s*;))", R"((;\s*)~%1(\s*;))",
        R"((;\s*)%1(\s*\)))", R"((;\s*)~%1(\s*\)))",
        R"((\[.*\(?\s*)%1(\s*\%2))", R"((\[.*\(?\s*)~%1(\s*\%2))",
        R"((^\s*)%1(\s*\%2))", R"((^\s*)~%1(\s*\%2))",
        R"((\%2\s*\[\s*\(?\s*)%1(\s*\)?.*\]\s*\%3))", R"((\%2\s*\[\s*\(?\s*)~%1(\s*\)?.*\]\s*\%3))",
        R"((\%2\s*)%1(\s*\%3))", R"((\%2\s*)~%1(\s*\%3))",
        R"((\%2\s*)%1(\s*\)?.*\]\s*))", R"((\%2\s*)~%1(\s*\)?.*\]\s*))",
        R"((\%2\s*)%1(\s*$))", R"((\%2\s*)~%1(\s*))",
    };
    return rules;
}

std::vector<std::string> operator_list()
{
    return { "+", "-", "*", "/", "!", ">", ">=", "<", "<=", "&&", "==", "!=", "|", ")", "(" };
}

QString replace_ref_in_text(const QString& text, const QString& from, const QString& to)
{
    // Every rule needs the name: a text without it comes back as it is, and so does one
    // without a name to look for.
    if (from.isEmpty() || !text.contains(from, Qt::CaseInsensitive))
        return text;
    const std::vector<std::string>& rules = ref_rule_templates();
    const QString name = QRegularExpression::escape(from);
    const QString plain = to;
    const QString inverted = QStringLiteral("~") + to;
    QString result = text;
    // Once the last occurrence is gone the remaining rules cannot match.
    bool left = true;
    auto pair = [&](std::size_t n, const QString& a, const QString& b) {
        if (!left)
            return;
        result = apply(result, fill(rules[2 * n], name, a, b), plain);
        result = apply(result, fill(rules[2 * n + 1], name, a, b), inverted);
        left = result.contains(from, Qt::CaseInsensitive);
    };
    for (std::size_t n = 0; n < 5; ++n)
        pair(n, QString(), QString());
    const std::vector<std::string> ops = operator_list();
    for (const std::string& a : ops) {
        const QString op_a = QString::fromStdString(a);
        pair(5, op_a, QString());
        pair(6, op_a, QString());
        for (const std::string& b : ops) {
            const QString op_b = QString::fromStdString(b);
            pair(7, op_a, op_b);
            pair(8, op_a, op_b);
        }
        pair(9, op_a, QString());
        pair(10, op_a, QString());
    }
    return result;
}

QString replace_refs(const QString& text, const QString& from, const QString& to)
{
    const QString r1 = replace_ref_in_text(text, from, to);
    if (r1 == text)
        return text;
    const QString r2 = replace_ref_in_text(r1, to, from);
    const QString r3 = replace_ref_in_text(r2, from, to);
    return r3 == r1 ? r1 : text;
}

QString identifier_text(const program& p, const QString& text)
{
    static const std::string patterns[] = { channel::name_regex(false), table::id_pattern(false),
        regulator::id_pattern(false) };
    const std::string old = text.toStdString();
    std::vector<std::string> refs;
    for (const std::string& pattern : patterns)
        collect_matches(refs, old, pattern);
    QString now = text;
    for (const std::string& r : refs) {
        cnumber ref;
        try {
            ref = cnumber::parse(r);
        } catch (const std::out_of_range&) {
            continue;
        }
        const prog_id record = p.get_prog_id(ref, false);
        // A record without text would swap the reference for nothing.
        if (record != prog_id() && !record.id.empty())
            now = replace_refs(now, QString::fromStdString(r), QString::fromStdString(record.id));
    }
    return now;
}

QString standard_names_text(const program& p, const QString& text)
{
    QString now = text;
    for (const prog_id& record : p.ids)
        if (!record.id.empty())
            now = replace_refs(now, QString::fromStdString(record.id), QString::fromStdString(record.ref.to_text()));
    return now;
}
