/*
 * Reads and writes an output formula as text, an operation name followed by parenthesised
 * arguments separated by semicolons, such as "AND(DI1.2; DO3.4)"; each argument is an optional
 * inversion mark, a channel and an optional limit key. A Boost.Spirit Qi grammar fills the formula
 * while it reads, and any syntax error becomes a syntax_error holding the text and the position of
 * the fault. str() writes the text back, check() compares two formulas argument by argument, and
 * save and load keep each argument under named keys.
 */
#include "zelta7/channels/dout_formula.h"

#include "common/s11n.h"
#include "common/string_case.h"
#include "common/validator.h"
#include "zelta7/inversion_mark.h"
#include "zelta7/unit.h"

#include <boost/format.hpp>
#include <boost/optional.hpp>
#include <boost/phoenix/bind/bind_member_function.hpp>
#include <boost/phoenix/core.hpp>
#include <boost/phoenix/operator.hpp>
#include <boost/spirit/include/qi.hpp>

#include <sstream>

namespace qi = boost::spirit::qi;
namespace standard = boost::spirit::standard;
namespace phx = boost::phoenix;

std::vector<tagged_enum_row> dout_formula_operation_definition::build()
{
    return {
        {op_and, "AND", tr_utf8("dout_formula", "AND")},
        {op_or, "OR", tr_utf8("dout_formula", "OR")},
    };
}

const std::vector<tagged_enum_row>& dout_formula_operation_definition::values()
{
    return tagged_enum_traits<dout_formula_operation_definition>::definitions();
}

dout_formula::syntax_error::syntax_error(const std::string& message, const std::string& text,
                                         std::uint32_t position)
    : exception(message), text(text), position(position)
{
}

dout_formula::syntax_error::~syntax_error() noexcept = default;

namespace {

typedef std::string::const_iterator text_iterator;

// A format filled with what it has placeholders for, so that a translation with fewer or more
// placeholders still gives a message.
std::string format_lenient(const std::string& pattern, const std::string& a,
                           const std::string& b = std::string())
{
    boost::format f(pattern);
    // Only the too-many and too-few argument errors are switched off; all other format errors
    // still throw.
    f.exceptions(boost::io::all_error_bits
                 ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
    return (f % a % b).str();
}

std::string at_message(const std::string& rest)
{
    return format_lenient(tr_utf8("doutput", "Syntax error at \"%1%\""), rest);
}

// Raised from inside the parse when an argument beyond the last record is read; set_str turns
// it into the syntax error at that argument.
struct too_many_arguments {
    text_iterator where;
};

} // namespace

// The parser of the text form, bound to the formula it fills while it reads.
class dout_formula_grammar
    : public qi::grammar<text_iterator, standard::space_type> {
public:
    typedef standard::space_type skipper;

    dout_formula_grammar(dout_formula& target, const std::string& text)
        : dout_formula_grammar::base_type(formula, "discrete output formula grammar"),
          target_(target), text_(text)
    {
        // Clearing here means a parse that fails part way leaves only the arguments read so far in
        // the target.
        target_.arguments.clear();
        // Operation and limit keys are stored in lower case and matched with no_case, so "and("
        // and "AND(" both read.
        for (const tagged_enum_row& r : dout_formula_operation_definition::values())
            operations.add(to_lower(r.key), r.value);
        for (const tagged_enum_row& r : limit_definition::values())
            limits.add(to_lower(r.key), r.value);

        using qi::_1;
        using qi::_a;
        using qi::_b;
        using qi::_c;

        // After the operation every item is required: the > operator raises an expectation failure
        // that on_error turns into report_error, where >> can still back off.
        formula = operation[phx::bind(&dout_formula_grammar::set_operation, this, _1)]
            > qi::lit('(') > argument > *(qi::lit(';') > argument) > qi::lit(')');
        operation = standard::no_case[operations];
        // raw[eps] matches nothing and only records where the argument starts, so a
        // too_many_arguments error can point at the argument that does not fit.
        argument = (qi::raw[qi::eps][phx::bind(&dout_formula_grammar::mark, this, _1)]
                    >> inversion[_a = _1])
            > channel[_b = _1] > -limit[_c = _1]
            > qi::eps[phx::bind(&dout_formula_grammar::add, this, _a, _b, _c)];
        inversion = qi::matches[qi::lit(inversion_mark)];
        limit = standard::no_case[limits];
        // lexeme allows no spaces inside a channel, and raw hands the matched text, such as
        // "di1.2", on to cnumber::parse.
        channel = qi::lexeme[qi::raw[channel_name > qi::uint_ > qi::lit('.') > qi::uint_]];
        channel_name = standard::no_case[qi::lit("di") | qi::lit("ai") | qi::lit("do") | qi::lit("ao")];

        formula.name("formula");
        operation.name("operation");
        argument.name("argument");
        inversion.name("inversion");
        limit.name("limit");
        channel.name("channel");
        channel_name.name("channel_name");

        qi::on_error<qi::fail>(formula, phx::bind(&dout_formula_grammar::report_error, this,
                                                  qi::_1, qi::_2, qi::_3, qi::_4));
    }

    // A required item is missing at where: the expecting form of the syntax error.
    [[noreturn]] void report_error(text_iterator, text_iterator, text_iterator where,
                                   const boost::spirit::info& what) const
    {
        std::ostringstream expected;
        expected << what;
        // The message shows the text from the failure point to the end, and the position is
        // counted from the start of the text.
        const std::string rest(where, text_.end());
        THROW_LOGGED(dout_formula::syntax_error(
            format_lenient(tr_utf8("doutput", "Syntax error: expecting %2% here: \"%1%\""),
                           rest, expected.str()),
            text_, static_cast<std::uint32_t>(where - text_.begin())));
    }

private:
    void set_operation(std::uint32_t value) { target_.operation = value; }

    void mark(const boost::iterator_range<text_iterator>& at) { argument_start_ = at.begin(); }

    void add(bool inv, const std::string& chan, const boost::optional<std::uint32_t>& lim)
    {
        // The argument list has a fixed capacity; the exception leaves the parse through its own
        // type and set_str catches it.
        if (target_.arguments.full())
            throw too_many_arguments {argument_start_};
        target_.add_argument(chan, inv,
                             lim ? std::optional<std::uint32_t>(*lim) : std::nullopt);
    }

    qi::symbols<char, std::uint32_t> operations;
    qi::symbols<char, std::uint32_t> limits;
    qi::rule<text_iterator, skipper> formula;
    qi::rule<text_iterator, std::uint32_t(), skipper> operation;
    qi::rule<text_iterator, skipper,
             qi::locals<bool, std::string, boost::optional<std::uint32_t>>>
        argument;
    qi::rule<text_iterator, bool(), skipper> inversion;
    qi::rule<text_iterator, std::uint32_t(), skipper> limit;
    qi::rule<text_iterator, std::string(), skipper> channel;
    qi::rule<text_iterator> channel_name;

    dout_formula& target_;
    const std::string& text_;
    text_iterator argument_start_;
};

// ---- text form ------------------------------------------------------------------------------

std::string dout_formula::argument::str() const
{
    std::string out;
    if (inv)
        out += inversion_mark;
    out += chan.to_display_text();
    // A DO channel never prints its limit, even when one is set.
    if (has_lim && !chan.is_do())
        out += lim.caption();
    return out;
}

std::optional<limit_code> dout_formula::argument::limit() const
{
    if (!has_lim)
        return std::nullopt;
    return lim;
}

void dout_formula::argument::set_limit(std::optional<std::uint32_t> code)
{
    has_lim = code.has_value();
    if (code)
        lim = limit_code(*code);
}

std::string dout_formula::str() const
{
    std::string joined;
    for (const argument& a : arguments) {
        if (!joined.empty())
            joined += "; ";
        joined += a.str();
    }
    // With no arguments the text is empty whatever the operation is, and set_str reads an empty
    // text back as no arguments.
    if (joined.empty())
        return joined;
    return operation.key() + "(" + joined + ")";
}

void dout_formula::set_str(const std::string& text)
{
    // Empty text clears the arguments and keeps the operation as it was.
    if (text.empty()) {
        arguments.clear();
        return;
    }
    dout_formula_grammar grammar(*this, text);
    text_iterator first = text.begin();
    bool matched = false;
    try {
        matched = qi::phrase_parse(first, text.end(), grammar, standard::space);
    } catch (const too_many_arguments& e) {
        THROW_LOGGED(syntax_error(at_message(std::string(e.where, text.end())), text,
                                  static_cast<std::uint32_t>(e.where - text.begin())));
    }
    // A match must also use up the whole text; after the match trailing spaces are skipped, so
    // only other leftover characters count.
    if (matched && first == text.end())
        return;
    // Only a bad operation name makes the match fail without an exception, so the error points at
    // the text's start: "XOR(DI1.1)" gives position 0.
    if (!matched)
        first = text.begin();
    THROW_LOGGED(syntax_error(at_message(std::string(first, text.end())), text,
                              static_cast<std::uint32_t>(first - text.begin())));
}

void dout_formula::add_argument(const std::string& chan_text, bool inv,
                                std::optional<std::uint32_t> lim)
{
    argument a;
    a.chan = cnumber::parse(chan_text);
    a.inv = inv;
    a.set_limit(lim);
    arguments.push_back(a);
}

// ---- comparison -----------------------------------------------------------------------------

bool dout_formula::argument::check(validator* store, const argument& other,
                                   const unit* object) const
{
    const validator::scope s(store, object);
    bool ok = s.check(chan == other.chan, tr_utf8("dout_formula", "Cnum"));
    ok = s.check(inv == other.inv, tr_utf8("dout_formula", "Inv")) && ok;
    // Limits are compared only for channels with group 40 or above that are not DO channels; an
    // absent limit matches only another absent limit.
    if (chan.group >= 40 && !chan.is_do()) {
        const bool same = has_lim == other.has_lim
            && (!has_lim || lim.value() == other.lim.value());
        ok = s.check(same, tr_utf8("dout_formula", "Lim")) && ok;
    }
    return ok;
}

bool dout_formula::check(validator* store, const dout_formula& other, const unit* object) const
{
    const validator::scope s(store, object);
    bool ok = s.check(operation.value() == other.operation.value(), tr_utf8("dout_formula", "Op"));
    // Arguments are compared pairwise up to the shorter list, and a length difference adds the
    // single "Args size" error.
    const std::size_t n = std::min(size(), other.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!arguments.elems[i].check(store, other.arguments.elems[i], object))
            ok = false;
    ok = s.check(size() == other.size(), tr_utf8("dout_formula", "Args size")) && ok;
    return ok;
}

// ---- keyed form -----------------------------------------------------------------------------

void dout_formula::argument::save(s11n::storage& node) const
{
    node.put("chan", chan.to_text(), true);
    node.put("inv", inv);
    // A missing limit writes no lim key, so load can tell that no limit is set.
    if (has_lim)
        node.put("lim", lim);
}

void dout_formula::argument::load(const s11n::storage& node)
{
    std::string text;
    if (node.get("chan", text))
        chan = cnumber::parse(text);
    node.get("inv", inv);
    if (node.get("lim", lim))
        has_lim = true;
}
