// The colours of program text in the code editor: identifiers, algorithm keys, references to
// channels, regulators, tables, subprograms and arguments, the inversion mark, public
// declarations, conditional keywords, comments, and the public names of the whole program.
// Every line is coloured by itself; later rules win where two match the same characters, so
// comments cover what precedes them and public names show even inside comments.
#pragma once

#include <QRegExp>
#include <QSet>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <vector>

class QTextDocument;
struct name_hash_record;

class program_highlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    struct rule {
        QRegExp pattern;
        QTextCharFormat format;
        // The whole word every match is (lower case when the pattern ignores case): a line
        // without that word is passed over unsearched.
        QString needle;
    };

    explicit program_highlighter(QTextDocument* document);

    // The public names to mark, one rule each in list order; the lines take them as they are
    // highlighted again (the page sets the text after this).
    void set_public_names(const std::vector<name_hash_record>& names);

    const std::vector<rule>& rules() const { return rules_; }

protected:
    void highlightBlock(const QString& text) override;

private:
    // Every match of the rule's pattern in text takes its format.
    void apply(rule& r, const QString& text);

    // The words of the line being highlighted, as written and in lower case.
    QSet<QString> words_;
    QSet<QString> lower_words_;

    std::vector<rule> rules_;
    rule comment_;
    std::vector<rule> public_names_;
};
