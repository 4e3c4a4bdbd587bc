// The colours of program text, line by line: each part of a line and the colour, weight and
// slant it shows, from the fourteen rules, the comment and the public names.
#include "gui/pages/program/program_highlighter.h"
#include "zelta7/program/program_records.h"
#include "zelta7/text/line_parsers.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One piece of the tested line, looked up in order after the previous piece, with the format every
// character of it must show.
struct part {
    const char* text;
    // The colour; an invalid one for text that no rule colours.
    Qt::GlobalColor colour;
    // Coloured text is expected bold unless a case says otherwise; the comment cases pass false,
    // true to expect a regular, italic face.
    bool bold = true;
    bool italic = false;
};
// Marks a piece whose characters must carry no foreground property at all.
constexpr Qt::GlobalColor none = Qt::transparent;

// The format the highlighter gave the character at col of the document's first line.
QTextCharFormat format_at(const QTextDocument& doc, int col)
{
    QTextCharFormat f;
    // The last range that covers col wins. A column that no range covers keeps a default format
    // without properties, which is what the none check expects.
    for (const QTextLayout::FormatRange& r : doc.firstBlock().layout()->formats())
        if (r.start <= col && col < r.start + r.length)
            f = r.format;
    return f;
}

void expect_parts(const QString& line, const std::vector<part>& parts, const std::vector<name_hash_record>& names = {})
{
    QTextDocument doc;
    // A document tells of its changes only once it is laid out, as an editor's is.
    doc.documentLayout();
    auto* h = new program_highlighter(&doc);
    // The names are set before the text so that the highlighting pass triggered by setPlainText
    // already matches them.
    h->set_public_names(names);
    doc.setPlainText(line);
    int from = 0;
    for (const part& p : parts) {
        const QString text = QString::fromUtf8(p.text);
        // The search starts where the previous piece ended, so equal texts map to successive
        // occurrences. In "x = OR(level; levels) // level", the first "level" is found at 7 and
        // from becomes 12, so "levels" is found at 14 and the last "level" after the comment.
        const int at = line.indexOf(text, from);
        // On failure the ASSERT returns from this function, and the remaining pieces of the line
        // go unchecked.
        ASSERT_GE(at, 0) << p.text;
        from = at + text.size();
        for (int col = at; col < at + text.size(); ++col) {
            const QTextCharFormat f = format_at(doc, col);
            SCOPED_TRACE(line.toStdString() + " | " + p.text + " at " + std::to_string(col));
            // For uncoloured pieces only the absence of a foreground is checked; weight and slant
            // are not.
            if (p.colour == none) {
                EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush));
                continue;
            }
            EXPECT_EQ(f.foreground().color(), QColor(p.colour));
            EXPECT_EQ(f.fontWeight() == QFont::Bold, p.bold);
            EXPECT_EQ(f.fontItalic(), p.italic);
        }
    }
}

} // namespace

TEST(program_highlighter, parts_of_a_line_take_their_colours)
{
    struct line_case {
        const char* line;
        std::vector<part> parts;
    };
    const line_case cases[] = {
        {"public x = AND(a; b) // note",
         {{"public", Qt::darkGreen}, {" x ", Qt::red}, {"=", none}, {"AND", Qt::magenta}, {"a", Qt::black},
          {"b", Qt::black}, {"// note", Qt::lightGray, false, true}}},
        {"y = and(k)", {{"y", Qt::black}, {"and", Qt::magenta}}},
        {"y = Timer(k)", {{"Timer", Qt::magenta}}},
        {"y = RETURN(none; End)", {{"RETURN", Qt::black}, {"none", Qt::black}, {"End", Qt::black}}},
        {"y = NOT(ai1.2)", {{"ai1.2", Qt::darkCyan}}},
        {"y = NOT(DO3.4)", {{"DO3.4", Qt::darkCyan}}},
        {"y = NOT(Ai1.2_x)", {{"Ai1.2_x", Qt::darkCyan}, {")", none}}},
        {"y = NOT(reg5)", {{"reg5", Qt::blue}}},
        {"y = NOT(REG5_in)", {{"REG5_in", Qt::blue}}},
        {"y = NOT(tbl12)", {{"tbl12", Qt::darkGreen}}},
        {"y = sub7abc(k)", {{"sub7abc", Qt::darkYellow}}},
        {"y = NOT(arg3)", {{"arg3", Qt::darkGreen}}},
        {"y = NOT(~k)", {{"~", Qt::red}, {"k", Qt::black}}},
        {"~", {{"~", Qt::red}}},
        {"ifstart(k)", {{"ifstart", Qt::blue}}},
        {"elseif(k)", {{"elseif", Qt::blue}}},
        {"else", {{"else", Qt::blue}}},
        {"endif", {{"endif", Qt::blue}}},
        {"y = OR(k) // AND(DI1.1)", {{"// AND(DI1.1)", Qt::lightGray, false, true}}},
        {"12 + 3", {{"12 + 3", none}}},
    };
    // Each case is highlighted in a fresh document with no public names.
    for (const line_case& c : cases)
        expect_parts(QString::fromUtf8(c.line), c.parts);
}

TEST(program_highlighter, public_names_show_everywhere_they_stand_as_words)
{
    // The empty name and "a+(" must not colour anything. Read as a pattern, "a+(" would cover
    // "aaa" in the second line.
    const std::vector<name_hash_record> names = {{"level", "Tank", false}, {"", "Tank", false}, {"a+(", "Tank", false}};
    expect_parts(QStringLiteral("x = OR(level; levels) // level"),
                 {{"level", Qt::darkGreen}, {"levels", Qt::black}, {"//", Qt::lightGray, false, true},
                  {"level", Qt::darkGreen}},
                 names);
    // A name is matched as written, never as a pattern.
    expect_parts(QStringLiteral("x = aaa(k)"), {{"aaa", Qt::black}}, names);
}

TEST(program_highlighter, the_rules_in_order)
{
    QTextDocument doc;
    program_highlighter h(&doc);
    const auto& rules = h.rules();
    // The rule count is the general word rule, one rule per block type, then groups of 6, 2 and 4
    // rules, ending with endif.
    ASSERT_EQ(rules.size(), 1 + block_type_definition::valid_values().size() + 6 + 2 + 4);
    EXPECT_EQ(rules.front().pattern.pattern(), QStringLiteral("\\b[A-Za-z_]+\\w*\\b"));
    EXPECT_EQ(rules[1].pattern.pattern(), QStringLiteral("\\band\\b"));
    // Case-insensitive matching is why lower-case "and" in the first test takes the block colour.
    EXPECT_EQ(rules[1].pattern.caseSensitivity(), Qt::CaseInsensitive);
    EXPECT_EQ(rules.back().pattern.pattern(), QStringLiteral("\\bendif\\b"));
}

TEST(parser_types, a_value_missing_from_the_table_becomes_the_first)
{
    // Value 12 is not in the table, so construction falls back to the first entry, value 0 with
    // key "no_p", while find throws std::out_of_range for the same value.
    EXPECT_EQ(tagged_enum<parser_type_definition>(12).value(), 0u);
    EXPECT_EQ(tagged_enum<parser_type_definition>(12).key(), "no_p");
    EXPECT_THROW(tagged_enum<parser_type_definition>::find(12), std::out_of_range);
    EXPECT_EQ(tagged_enum<parser_type_definition>::caption(PARSER_COMMENT), "comment_str");
}
