/*
 * Colours program text one line at a time. The constructor builds a fixed list of pattern rules,
 * and set_public_names adds one rule per public name, matched literally. highlightBlock first
 * gathers the line's words, then applies the fixed rules, the comment rule and the public names in
 * that order, so a later format overwrites an earlier one on the same characters. A rule that has
 * a needle is skipped when its word is not on the line, which spares the regular expression search
 * on most lines.
 */
#include "gui/pages/program/program_highlighter.h"

#include "gui/framework/gui_helpers.h"
#include "zelta7/channels/channel.h"
#include "zelta7/inversion_mark.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/table.h"
#include "zelta7/program/block_checks.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program_records.h"
#include "zelta7/text/line_parsers.h"
#include "zelta7/text/program_text_writer.h"

#include <QBrush>
#include <QFont>

#include <algorithm>

namespace {

// The colour goes in as a solid brush; bold is the default, and only the comment format is made
// without it.
QTextCharFormat highlight_format(Qt::GlobalColor colour, bool bold = true)
{
    QTextCharFormat f;
    f.setForeground(QBrush(colour, Qt::SolidPattern));
    if (bold)
        f.setFontWeight(QFont::Bold);
    return f;
}

program_highlighter::rule highlight_rule(const QString& pattern, Qt::GlobalColor colour,
                                         Qt::CaseSensitivity cs = Qt::CaseSensitive, const QString& needle = QString())
{
    // The pattern keeps the case sensitivity, and apply later reads it to choose which word set
    // the needle is looked up in.
    return {QRegExp(pattern, cs), highlight_format(colour), needle};
}

// The characters of a word as the patterns' word boundaries see them.
bool is_word_char(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

QString bounded(const std::string& pattern)
{
    // Word boundaries keep a key from being coloured inside a longer identifier: "ab" is not
    // marked within "xab".
    return QStringLiteral("\\b") + to_qstring(pattern) + QStringLiteral("\\b");
}

} // namespace

program_highlighter::program_highlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    // The catch-all identifier rule comes first, so every more specific rule below overrides its
    // black.
    rules_.push_back(highlight_rule(QStringLiteral("\\b[A-Za-z_]+\\w*\\b"), Qt::black));
    for (const block_info& row : block_type_definition::valid_values())
        rules_.push_back(highlight_rule(bounded(row.key), Qt::magenta, Qt::CaseInsensitive, to_qstring(row.key).toLower()));
    rules_.push_back(highlight_rule(bounded(channel::name_regex(true)), Qt::darkCyan));
    rules_.push_back(highlight_rule(bounded(regulator::id_pattern(true)), Qt::blue));
    rules_.push_back(highlight_rule(bounded(table::id_pattern(true)), Qt::darkGreen));
    rules_.push_back(highlight_rule(QRegExp::escape(to_qstring(inversion_mark)), Qt::red));
    rules_.push_back(highlight_rule(bounded(sub_name_regex()), Qt::darkYellow));
    rules_.push_back(highlight_rule(bounded(arg_name_regex(true)), Qt::darkGreen));
    const QString word = QStringLiteral("public");
    // The whole declaration up to the first '=' turns red, then the next rule recolours the word
    // itself: in "public x = 1" the text "public x " is red and "public" ends up dark green.
    rules_.push_back(highlight_rule(QStringLiteral("\\bpublic\\s[^=]*"), Qt::red, Qt::CaseSensitive, word));
    rules_.push_back(highlight_rule(QStringLiteral("\\bpublic\\b"), Qt::darkGreen, Qt::CaseSensitive, word));
    for (std::uint32_t kind : {PARSER_IFSTART, PARSER_ELSEIF, PARSER_ELSE, PARSER_ENDIF}) {
        const std::string& key = tagged_enum<parser_type_definition>::key(kind);
        rules_.push_back(highlight_rule(bounded(key), Qt::blue, Qt::CaseSensitive, to_qstring(key)));
    }

    // The comment rule is kept apart from rules_ so that highlightBlock can apply it after every
    // fixed rule; with no needle it is searched on every line.
    comment_.pattern = QRegExp(QStringLiteral("//.*$"));
    comment_.format = highlight_format(Qt::lightGray, false);
    comment_.format.setFontItalic(true);
}

void program_highlighter::set_public_names(const std::vector<name_hash_record>& names)
{
    public_names_.clear();
    for (const name_hash_record& r : names) {
        // A name comes from the project file: it is matched as it is written, never read as a
        // pattern of its own, and an empty one would match everywhere.
        if (r.name.empty())
            continue;
        const QString name = to_qstring(r.name);
        // A name with a character outside the word characters, such as "a.b", can never appear in
        // the line's word set, so it gets no needle and is always searched.
        const bool one_word = std::all_of(name.begin(), name.end(), is_word_char);
        public_names_.push_back({QRegExp(QStringLiteral("\\b") + QRegExp::escape(name) + QStringLiteral("\\b")),
                                 highlight_format(Qt::darkGreen), one_word ? name : QString()});
    }
}

void program_highlighter::highlightBlock(const QString& text)
{
    // The sets are rebuilt for each line from maximal runs of word characters: "x1+y_2" yields
    // "x1" and "y_2".
    words_.clear();
    lower_words_.clear();
    for (int i = 0; i < text.size();) {
        if (!is_word_char(text.at(i))) {
            ++i;
            continue;
        }
        int end = i;
        while (end < text.size() && is_word_char(text.at(end)))
            ++end;
        const QString word = text.mid(i, end - i);
        words_.insert(word);
        lower_words_.insert(word.toLower());
        i = end;
    }
    for (rule& r : rules_)
        apply(r, text);
    apply(comment_, text);
    for (rule& r : public_names_)
        apply(r, text);
}

void program_highlighter::apply(rule& r, const QString& text)
{
    // The needle must be a whole word of the line, in the set that matches the pattern's case
    // rule; an empty needle always searches.
    if (!r.needle.isEmpty()
        && !(r.pattern.caseSensitivity() == Qt::CaseSensitive ? words_ : lower_words_).contains(r.needle))
        return;
    int at = r.pattern.indexIn(text, 0);
    while (at >= 0) {
        const int length = r.pattern.matchedLength();
        setFormat(at, length, r.format);
        // An empty match would be found again at the same place forever.
        at = r.pattern.indexIn(text, at + std::max(length, 1));
    }
}
