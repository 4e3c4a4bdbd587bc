/*
 * A Boost.Spirit Qi grammar that turns plain program text into block statements "[public] name =
 * OPERATION(arguments)" with an optional closing comment. The skipper drops white space and line
 * comments between tokens, while names, references and numbers are rules without a skipper and so
 * allow no blanks inside. Operation words come from the block catalogue and match in any case. A
 * name is refused when it is an operation word, a channel, regulator, table or argument reference,
 * or the public keyword. parse_statements runs one shared grammar over the text and returns how
 * far it got.
 */
#include "zelta7/text/subprogram_grammar.h"

#include "zelta7/inversion_mark.h"
#include "zelta7/program/block_type.h"

#include <boost/fusion/include/adapt_struct.hpp>
#include <boost/spirit/include/qi.hpp>
#include <boost/spirit/repository/include/qi_confix.hpp>
#include <boost/spirit/repository/include/qi_distinct.hpp>

#include <cctype>

// The fields are filled in the order of the rule's attributes, so these lists must follow
// block_body: public flag, name, operation, arguments, comment.
BOOST_FUSION_ADAPT_STRUCT(statement_argument, inverted, operand)
BOOST_FUSION_ADAPT_STRUCT(block_statement, is_public, name, operation, arguments, comment)

namespace {

namespace qi = boost::spirit::qi;
namespace ascii = boost::spirit::ascii;
namespace repo = boost::spirit::repository;

typedef std::string::const_iterator iterator;

// White space, and line comments with their line break.
struct skip_grammar : qi::grammar<iterator> {
    skip_grammar() : skip_grammar::base_type(start, "skip")
    {
        // The confix needs a line break after the comment, so a comment that ends the text without
        // one is left for the comment rule.
        start = ascii::space | repo::confix("//", qi::eol)[*(qi::char_ - qi::eol)];
    }
    qi::rule<iterator> start;
};

// Numbers take "," as well as "." for their decimal point.
template <typename T>
struct real_policies2 : qi::real_policies<T> {
    template <typename Iterator>
    static bool parse_dot(Iterator& first, const Iterator& last)
    {
        // Example: "1,5" reads as 1.5. The argument separator is ";", so a comma never clashes
        // with it.
        if (first == last || (*first != '.' && *first != ','))
            return false;
        ++first;
        return true;
    }
};

// Keys compare with the ASCII letters of the text lower-cased and every other byte as it
// is: the case folding of the character encodings would be undefined for bytes of UTF-8
// names and comments.
struct ascii_lower {
    char operator()(char c) const { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
};

struct subprogram_parser : qi::grammar<iterator, std::vector<block_statement>(), skip_grammar> {
    subprogram_parser() : subprogram_parser::base_type(start, "subprogram parser")
    {
        using ascii::alnum;
        using ascii::alpha;
        using qi::char_;
        using qi::lit;
        using qi::raw;

        operation_symbols.name("symbols");
        // Keys are stored lower-cased and ascii_lower lowers the text before lookup, so any case
        // of a key finds the same row.
        for (const block_info& row : block_type_definition::values()) {
            std::string key = row.key;
            for (char& c : key)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            operation_symbols.add(key, row.value);
        }

        const qi::uint_parser<std::uint32_t, 10, 1, -1> digits;
        const qi::real_parser<float, real_policies2<float>> number;

        start = *block_body;
        // A statement needs "=", the operation and both brackets, while the arguments may be
        // absent. A comment matches here only at the very end of the text, because the skipper
        // takes every comment that ends in a line break.
        block_body = publ >> block_name >> '=' >> operation >> '(' >> -(argument % ';') >> ')'
            >> -comment;
        // "public" marks the statement only as a word of its own followed by white space.
        publ = qi::matches[public_keyword >> &ascii::space];
        // Words of any case are spelt as character sets, one set per letter.
        public_keyword = char_("pP") >> char_("uU") >> char_("bB") >> char_("lL") >> char_("iI") >> char_("cC");
        block_name = identifier.alias();
        identifier = !keywords >> raw[(alpha | char_('_')) >> *(alnum | char_('_'))];
        // A keyword is refused only as a whole word: "reg12" cannot be a name, but "reg12a" can,
        // because a letter follows the reference.
        keywords = repo::distinct(alnum | char_('_'))[operation_symbols | channel | regulator | table
                                             | public_keyword | argument_ref];
        operation = operation_symbols;
        // Alternatives are tried in order. Since identifier refuses references, "tbl3" fails
        // block_name and falls through to table.
        argument = inversion >> (value | channel | block_name | regulator | table | argument_ref);
        inversion = qi::matches[lit(inversion_mark)];
        value = number;
        // A channel is "di", "do", "ai" or "ao" in any case, then a number, a dot and a number, as
        // in "AO2.7"; raw keeps it as written.
        channel = raw[channel_name >> digits >> '.' >> digits];
        channel_name = char_("dDaA") >> char_("iIoO");
        regulator = raw[regulator_name >> digits];
        regulator_name = char_("rR") >> char_("eE") >> char_("gG");
        table = raw[table_name >> digits];
        table_name = char_("tT") >> char_("bB") >> char_("lL");
        // For example "arg3_low"; the suffix after "_" takes letters and digits only.
        argument_ref = raw[argument_ref_name >> digits >> -name_suffix];
        argument_ref_name = char_("aA") >> char_("rR") >> char_("gG");
        name_suffix = char_('_') >> alpha >> *alnum;
        // The attribute is the text after "//"; the line break is consumed but not kept.
        comment = "//" >> *(char_ - qi::eol) >> -qi::omit[qi::eol];

        start.name("start");
        block_body.name("block_body");
        publ.name("publ");
        public_keyword.name("public_keyword");
        block_name.name("block_name");
        identifier.name("identifier");
        keywords.name("keywords");
        operation.name("operation");
        argument.name("argument");
        inversion.name("inversion");
        value.name("value");
        channel.name("channel");
        channel_name.name("channel_name");
        regulator.name("regulator");
        regulator_name.name("regulator_name");
        table.name("table");
        table_name.name("table_name");
        argument_ref.name("argument_ref");
        argument_ref_name.name("argument_ref_name");
        name_suffix.name("name_suffix");
        comment.name("comment");
    }

    qi::symbols<char, std::uint32_t, qi::tst<char, std::uint32_t>, ascii_lower> operation_symbols;
    qi::rule<iterator, std::vector<block_statement>(), skip_grammar> start;
    qi::rule<iterator, block_statement(), skip_grammar> block_body;
    qi::rule<iterator, bool()> publ;
    qi::rule<iterator> public_keyword;
    qi::rule<iterator, std::string()> block_name;
    qi::rule<iterator, std::string()> identifier;
    qi::rule<iterator> keywords;
    qi::rule<iterator, std::uint32_t()> operation;
    qi::rule<iterator, statement_argument()> argument;
    qi::rule<iterator, bool()> inversion;
    qi::rule<iterator, float()> value;
    qi::rule<iterator, std::string()> channel;
    qi::rule<iterator> channel_name;
    qi::rule<iterator, std::string()> regulator;
    qi::rule<iterator> regulator_name;
    qi::rule<iterator, std::string()> table;
    qi::rule<iterator> table_name;
    qi::rule<iterator, std::string()> argument_ref;
    qi::rule<iterator> argument_ref_name;
    qi::rule<iterator> name_suffix;
    qi::rule<iterator, std::string()> comment;
};

} // namespace

std::size_t parse_statements(const std::string& text, std::vector<block_statement>& statements)
{
    // Built once: the grammar holds no state of a parse, and building its rules and keyword
    // table cost more than parsing a formula's text with them.
    static const subprogram_parser grammar;
    static const skip_grammar skipper;
    iterator first = text.begin();
    qi::phrase_parse(first, text.end(), grammar, skipper, statements);
    // start always succeeds, since it takes any number of statements. The iterator stops after the
    // last whole statement and the final skip, so a value short of text.size() marks where parsing
    // stopped.
    return static_cast<std::size_t>(first - text.begin());
}
