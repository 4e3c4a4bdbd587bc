/*
 * Reads formula text with a Boost.Spirit Qi grammar whose semantic actions build blocks during the
 * parse. Each operand read is pushed on an operand stack; each operator or call pops its
 * arguments, appends a block to the result and pushes a reference to that block, so the last block
 * built computes the formula. The grammar is built once per program and mode, from the function
 * tables, the program's identifiers and the captions of its called subprograms, and reset clears
 * only the per-text state. Calls whose form can fail midway snapshot and restore that state, and
 * expectation failures become aout_formula::syntax_error, logged only when compiling.
 */
#include "zelta7/formulas/aout_formula_grammar.h"

#include "common/string_case.h"
#include "common/translation.h"
#include "zelta7/cnumber.h"
#include "zelta7/formulas/aout_formula.h"
#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/program/block.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include <boost/phoenix/bind/bind_member_function.hpp>
#include <boost/phoenix/core.hpp>
#include <boost/phoenix/operator.hpp>
#include <boost/spirit/include/qi.hpp>

#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace qi = boost::spirit::qi;
namespace standard = boost::spirit::standard;
namespace phx = boost::phoenix;

namespace {

typedef std::string::const_iterator text_iterator;
typedef boost::iterator_range<text_iterator> text_range;

// Used as a block's argument count, it makes add take operands until it reaches the boundary
// marker rather than a fixed number.
constexpr std::uint32_t all_arguments = 0xFFFFFFFFu;
// Parentheses open at once, at most.
constexpr std::size_t max_nesting = 100;
// The index of the boundary operand "AI1.50": an analog input group has 8 channels.
constexpr std::uint32_t boundary_index = 49;
// push_channel accepts this text only while compiling, because only the rewritten text contains
// it; a check of the text as written rejects it if it names no valid channel.
const char* const boundary_text = "AI1.50";

// The same six characters serve as token separators in the skipper and as "only blanks remain" in
// report_error.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The white space between tokens: the ASCII space class. Written out rather than taken from
// the library's character classes, which assume every byte of the text to be a plain
// character.
struct blank_skipper : qi::primitive_parser<blank_skipper> {
    template <class Context, class Iterator>
    struct attribute {
        typedef boost::spirit::unused_type type;
    };

    template <class Iterator, class Context, class Skipper, class Attribute>
    bool parse(Iterator& first, const Iterator& last, Context&, const Skipper&, Attribute&) const
    {
        // Each call consumes a single blank; Spirit calls the skipper again and again until it
        // fails, so runs of blanks are skipped as well.
        if (first == last || !is_blank(*first))
            return false;
        ++first;
        return true;
    }

    template <class Context>
    boost::spirit::info what(Context&) const
    {
        // This name stands for the skipper in Spirit's info descriptions.
        return boost::spirit::info("space");
    }
};

// Numbers take a comma as well as a point before their fraction.
template <class T>
struct formula_real_policies : qi::real_policies<T> {
    template <class Iterator>
    static bool parse_dot(Iterator& first, const Iterator& last)
    {
        // Arguments are separated by ';', so a comma here can only be a decimal separator: "1,5"
        // reads as 1.5.
        if (first == last || (*first != '.' && *first != ','))
            return false;
        ++first;
        return true;
    }
};

// Shared by number, by delay's second argument and by read_formula_number, so all of them accept
// either separator.
const qi::real_parser<double, formula_real_policies<double>> real_number = {};

std::string text_of(const text_range& r) { return std::string(r.begin(), r.end()); }

// The reference a text names; a number too large for the reference names nothing.
cnumber parse_reference(const std::string& text)
{
    try {
        return cnumber::parse(text);
    } catch (const std::exception&) {
        return cnumber();
    }
}

std::string unknown_param(const std::string& rest)
{
    // Same message shape as aout_formula::check_text's, so a status line reads the same whether
    // the grammar or the check found the fault.
    return tr_utf8("aout_formula", " : unknown param \"") + rest + "\"";
}

} // namespace

// The grammar with its state: the operand stack, the calls being read and the blocks built.
struct aout_formula_grammar::impl : qi::grammar<text_iterator, blank_skipper> {
    typedef blank_skipper skipper;
    typedef qi::rule<text_iterator, skipper> rule;

    // The position of a name in this vector is the argument number its operand refers to.
    std::vector<std::string> argument_names;
    const program* prog;
    // Blocks in the order they were built; a block-code reference on the operand stack is an index
    // into this list.
    subprogram result {true};
    // Operands not yet consumed by a block; the back is the most recent.
    std::deque<block_arg> operands;
    // Table-function calls that are open but not closed, with their declared argument counts.
    // Nested calls close innermost first, from the back.
    std::deque<std::pair<tagged_enum<block_type_definition>, std::uint32_t>> pending_functions;
    bool inline_mode;
    // True only for grammars that compile; it decides whether raise logs its error.
    bool compiling;

    impl(const program* p, bool inline_mode, bool compiling);

    bool parse(const std::string& text, std::size_t& stop)
    {
        // text_ must be set before the nesting scan, because raise and offset read it.
        text_ = &text;
        // The parse descends once per parenthesis; a text nested deeper than any formula
        // would be is refused before it can exhaust the stack.
        std::size_t depth = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A ")" with no open "(" does not make the depth negative. Example: 101 "(" in a row
            // raise at the 101st, at its own offset.
            if (text[i] == '(' && ++depth > max_nesting)
                raise(unknown_param(text.substr(i)), static_cast<std::uint32_t>(i), std::string());
            if (text[i] == ')' && depth > 0)
                --depth;
        }
        text_iterator first = text.begin();
        const bool matched = qi::phrase_parse(first, text.end(), *this, blank_skipper());
        // stop is the offset at which reading ended; callers compare it with the text's size to
        // detect an unread remainder.
        stop = static_cast<std::size_t>(first - text.begin());
        return matched;
    }

    void reset()
    {
        // Only the state of one text is cleared; the function tables, identifiers and symbol
        // tables stay as built for the program.
        argument_names.clear();
        result = subprogram(true);
        operands.clear();
        pending_functions.clear();
        attempts_.clear();
        found_type_ = OP_ADD;
        text_ = nullptr;
    }

    subprogram& emit_blocks()
    {
        // A formula of a single operand, such as "5" or "AI1.3", builds no block; it is wrapped in
        // a one-argument ADD so the subprogram still has a block that yields the value.
        if (result.size() == 0 && !operands.empty())
            result.add_block(OP_ADD).args.push_back(operands.back());
        return result;
    }

    [[noreturn]] void report_error(text_iterator, text_iterator, text_iterator where,
                                   const boost::spirit::info& what) const;

private:
    // What a call tried as a whole had built before it began, to be restored when its form
    // does not match and the next alternative is tried.
    struct attempt {
        std::deque<block_arg> operands;
        std::size_t blocks;
        std::size_t names;
        std::size_t pending;
    };

    // Valid only during a parse, while text_ points at the text being read.
    std::uint32_t offset(text_iterator at) const
    {
        return static_cast<std::uint32_t>(at - text_->begin());
    }

    [[noreturn]] void raise(const std::string& message, std::uint32_t position,
                            const std::string& description) const
    {
        const aout_formula::syntax_error error(message, position, description, *text_);
        // When compiling, THROW_LOGGED records the error before throwing; a check throws it
        // unlogged.
        if (compiling)
            THROW_LOGGED(error);
        throw error;
    }

    void add(std::uint32_t type, std::uint32_t count);

    // The parsed double is narrowed to float, the type block arguments hold.
    void push_number(double value) { operands.push_back(block_arg(static_cast<float>(value))); }
    void push_unsigned(unsigned value) { operands.push_back(block_arg(static_cast<float>(value))); }

    void push_reference(const text_range& r) { operands.push_back(block_arg(parse_reference(text_of(r)))); }

    void push_channel(const text_range& r)
    {
        const std::string text = text_of(r);
        const cnumber ref = parse_reference(text);
        // The message shows the text from the channel to the end, and the fault position is where
        // the channel starts.
        if (!ref.is_valid() && !(compiling && text == boundary_text))
            raise(unknown_param(std::string(r.begin(), text_->end())), offset(r.begin()), std::string());
        operands.push_back(block_arg(ref));
    }

    void push_identifier(const text_range& r)
    {
        const auto found = identifiers_.find(text_of(r));
        cnumber ref;
        // Only identifiers that name a channel with an index, a regulator or a table become
        // operands; the reference is taken again from its text form.
        if (found != identifiers_.end()) {
            const cnumber& named = found->second;
            const bool operand = (named.group < cnumber::channel_codes && named.index != cnumber::none)
                || named.group == cnumber::regulator_code || named.group == cnumber::table_code;
            if (operand)
                ref = parse_reference(named.to_text());
        }
        // A name of a whole group, a task, a stage or a block would leave its operation
        // without this operand.
        if (!ref.is_valid())
            raise(unknown_param(std::string(r.begin(), text_->end())), offset(r.begin()), std::string());
        operands.push_back(block_arg(ref));
    }

    void push_subprogram(const text_range& r)
    {
        // A subprogram is passed by the hash of its caption, stored as a number argument.
        operands.push_back(block_arg(static_cast<float>(name_hash(text_of(r)))));
    }

    bool push_argument(const text_range& r)
    {
        const std::string name = text_of(r);
        // A word that names a function is refused, so the call alternatives keep it. Each
        // appearance gets a new number, e.g. "x + x" gives arguments 0 and 1 with names "x" and
        // "x".
        if (function_type(name, 0) != nullptr)
            return false;
        operands.push_back(block_arg(cnumber::from_argument(static_cast<std::uint32_t>(argument_names.size()))));
        argument_names.push_back(name);
        return true;
    }

    // The type of a function-table name of the table (1 one-argument, 2 two-argument, 0
    // either), ignoring case; null when it is none.
    const std::uint32_t* function_type(const std::string& name, int table) const
    {
        // Both tables are keyed in lower case, so "MAX" and "max" find the same type.
        const std::string key = to_lower(name);
        if (table != 2) {
            const auto found = one_argument_.find(key);
            if (found != one_argument_.end())
                return &found->second;
        }
        if (table != 1) {
            const auto found = two_argument_.find(key);
            if (found != two_argument_.end())
                return &found->second;
        }
        return nullptr;
    }

    bool find_function(const text_range& r, int table)
    {
        const std::uint32_t* type = function_type(text_of(r), table);
        // The type is stored for open_call, which runs only once the "(" after the name has been
        // read.
        if (type)
            found_type_ = *type;
        return type != nullptr;
    }

    bool is_call_keyword(const text_range& r) const
    {
        // Call keywords include every catalogue key as well as call2 to call4.
        return call_keywords_.count(to_lower(text_of(r))) != 0;
    }

    void open_call(std::uint32_t count)
    {
        pending_functions.emplace_back(tagged_enum<block_type_definition>(found_type_), count);
    }

    void close_call()
    {
        const auto call = pending_functions.back();
        pending_functions.pop_back();
        // The block is built when ")" is read, so it takes the operands of all of its arguments,
        // which by then are on the stack.
        add(call.first.value(), call.second);
    }

    // ASK_LIM is written channel first, but its block takes the limit mask first, as every
    // other producer of the block and the device have it.
    void add_ask_lim(std::uint32_t count)
    {
        // The block built by add is the last one, so swapping its first two arguments reorders
        // only this call.
        add(OP_ASK_LIM, count);
        block& b = result.at(result.size() - 1);
        if (b.args.size() >= 2)
            std::swap(b.args[0], b.args[1]);
    }

    void negate()
    {
        // "-x" becomes MUL(x; -1): x is already on the stack, and -1 is pushed after it.
        operands.push_back(block_arg(-1.0f));
        add(OP_MUL, 2);
    }

    void begin_attempt()
    {
        // The whole operand deque is copied, while the blocks, names and pending calls are
        // recorded as sizes, because the latter only grow during an attempt.
        attempts_.push_back({operands, result.size(), argument_names.size(), pending_functions.size()});
    }

    void end_attempt() { attempts_.pop_back(); }

    // Shrinking to the recorded sizes drops whatever the failed attempt built. The attempt is then
    // popped, so begin_attempt and rollback or end_attempt must pair up.
    void rollback()
    {
        const attempt& a = attempts_.back();
        operands = a.operands;
        result.resize(a.blocks);
        argument_names.resize(a.names);
        pending_functions.resize(a.pending);
        attempts_.pop_back();
    }

    const std::string* text_ = nullptr;
    std::map<std::string, std::uint32_t> one_argument_;
    std::map<std::string, std::uint32_t> two_argument_;
    std::set<std::string> call_keywords_;
    std::map<std::string, cnumber> identifiers_;
    // The symbol tables match the longest known name at the cursor; rules add word_end so a name
    // does not match the start of a longer word.
    qi::symbols<char, unsigned> identifier_table_;
    qi::symbols<char, unsigned> subprogram_table_;
    // Set by find_function and read by open_call immediately afterward.
    std::uint32_t found_type_ = OP_ADD;
    std::vector<attempt> attempts_;

    rule expression, expression2, expression3, expression4, term, unary, factor, group;
    rule channel, func, tbl, tbl_sel, lim, if_func, table_name, subprogram_name, register_ref;
    rule identifier, free_identifier, number, arg_list, call_head;
    rule fixed_required, fixed_tried, ask_lim3, valve;
    rule channel_state, alarm, delay, down_hyster, up_hyster, reg_getpar, sys_error;
    rule mean_sel, median_sel, prio_sel, min_sel, max_sel, or_sel, and_sel, dsc_pack, break_sel;
    rule call1, call2, call3, call4;
    qi::rule<text_iterator> channel_name, word, word_end;
    qi::rule<text_iterator, text_range(), skipper> func1_name, func2_name, func_name;
};

aout_formula_grammar::impl::impl(const program* p, bool inline_mode, bool compiling)
    : impl::base_type(expression, "analog output formula grammar"), prog(p),
      inline_mode(inline_mode), compiling(compiling)
{
    // The one-argument and two-argument tables come from the mode's block-type lists; output mode
    // uses them to choose the call form.
    for (std::uint32_t type : formula_block_types(inline_mode))
        one_argument_.emplace(to_lower(tagged_enum<block_type_definition>::key(type)), type);
    for (std::uint32_t type : formula_block_types_alt(inline_mode))
        two_argument_.emplace(to_lower(tagged_enum<block_type_definition>::key(type)), type);
    for (const block_info& row : block_type_definition::values())
        call_keywords_.insert(to_lower(row.key));
    call_keywords_.insert({"call2", "call3", "call4"});
    if (prog) {
        // Empty ids are skipped, and for a duplicate id only the first reference is kept and only
        // it is added to the symbol table.
        for (const prog_id& id : prog->ids)
            if (!id.id.empty() && identifiers_.emplace(id.id, id.ref).second)
                identifier_table_.add(id.id.c_str());
        for (const subprogram& s : *prog)
            if (s.called && !s.caption().empty())
                subprogram_table_.add(s.caption().c_str());
    }

    using qi::_1;
    using qi::eps;
    using qi::lexeme;
    using qi::lit;
    using qi::raw;
    using standard::char_;
    using standard::no_case;

    // Returns a Phoenix actor that calls add with fixed type and count when its rule matches.
    const auto add_block = [this](std::uint32_t type, std::uint32_t count) {
        return phx::bind(&impl::add, this, type, count);
    };
    const auto push_unsigned = phx::bind(&impl::push_unsigned, this, _1);
    const auto push_number = phx::bind(&impl::push_number, this, _1);
    const auto begin = phx::bind(&impl::begin_attempt, this);
    const auto end = phx::bind(&impl::end_attempt, this);
    const auto back_out = phx::bind(&impl::rollback, this);
    const auto close = phx::bind(&impl::close_call, this);

    // Operators never split a longer one: "a+-b" has no "+" here.
    expression2 = term
        >> *((lexeme[lit('+') >> !(lit('+') | lit('-'))] > term)[add_block(OP_ADD, 2)]
             | (lexeme[lit('-') >> !(lit('+') | lit('-'))] > term)[add_block(OP_SUB, 2)]);
    term = unary >> *((lit('*') > unary)[add_block(OP_MUL, 2)] | (lit('/') > unary)[add_block(OP_DIV, 2)]);
    // Inline precedence from lowest to highest: "&&" and "||", then "==", then the orderings, then
    // "+" and "-", then "*" and "/", then unary.
    if (inline_mode) {
        expression = expression4
            >> *((lit("&&") > expression4)[add_block(OP_AND, 2)]
                 | (lit("||") > expression4)[add_block(OP_OR, 2)]);
        expression4 = expression3 >> *((lit("==") > expression3)[add_block(OP_EQ, 2)]);
        // "<" and ">" must not be followed by "<", ">" or "=", so the two-character operators are
        // tried before them and are not split.
        expression3 = expression2
            >> *((lit(">=") > expression2)[add_block(OP_GTE, 2)]
                 | (lit("<=") > expression2)[add_block(OP_LTE, 2)]
                 | (lexeme[lit('>') >> !char_(">=")] > expression2)[add_block(OP_GT, 2)]
                 | (lexeme[lit('<') >> !char_("<=")] > expression2)[add_block(OP_LT, 2)]);
        // A signed number is read by factor first: "-5" is a constant, "-x" MUL(x; -1).
        unary = factor | (lit('-') >> factor)[phx::bind(&impl::negate, this)]
            | (lit('!') >> factor)[add_block(OP_NOT, 1)];
    } else {
        // Output formulas have no comparisons or logic: expression is just arithmetic.
        expression = expression2 >> eps;
        unary = factor | (lit('-') >> factor)[phx::bind(&impl::negate, this)];
    }

    word = char_("a-zA-Z") >> *char_("a-zA-Z0-9_");
    word_end = !char_("a-zA-Z0-9_");
    group = (lit('(') >> expression) > lit(')');
    channel_name = no_case[lit("ai") | lit("ao") | lit("di") | lit("do")];
    // After the "AI", "AO", "DI" or "DO" prefix, the number, "." and number are required, e.g.
    // "AI1.3"; raw hands the whole text to push_channel.
    channel = raw[lexeme[channel_name > qi::uint_ > lit('.') > qi::uint_]]
        [phx::bind(&impl::push_channel, this, _1)];
    // Functions whose names begin like a channel (DIFF, DOWN_HYSTER) are calls, not channels.
    call_head = raw[lexeme[word]][qi::_pass = phx::bind(&impl::is_call_keyword, this, _1)] >> lit('(');
    // A number directly followed by a letter or "_" is not a number, so that text can still be
    // read by the other alternatives.
    number = lexeme[real_number[push_number] >> !char_("a-zA-Z_")];
    table_name = raw[lexeme[no_case[lit("tbl")] > qi::uint_]][phx::bind(&impl::push_reference, this, _1)];
    register_ref = raw[lexeme[no_case[lit("reg")] > qi::uint_]][phx::bind(&impl::push_reference, this, _1)];
    identifier = raw[lexeme[identifier_table_ >> word_end]][phx::bind(&impl::push_identifier, this, _1)];
    subprogram_name = raw[lexeme[subprogram_table_ >> word_end]][phx::bind(&impl::push_subprogram, this, _1)];
    // _pass follows push_argument, so a function name fails here and a free word becomes a
    // numbered argument.
    free_identifier = raw[lexeme[word]][qi::_pass = phx::bind(&impl::push_argument, this, _1)];
    // Reads the ';'-separated arguments of a variable-count call.
    arg_list = (expression % ';') >> -(expression % ';');

    // Table functions: a name is a call only when "(" follows; then the rest is required.
    func1_name = raw[lexeme[word]][qi::_pass = phx::bind(&impl::find_function, this, _1, 1)];
    func2_name = raw[lexeme[word]][qi::_pass = phx::bind(&impl::find_function, this, _1, 2)];
    func_name = raw[lexeme[word]][qi::_pass = phx::bind(&impl::find_function, this, _1, 0)];
    if (inline_mode)
        func = (func_name >> lit('('))[phx::bind(&impl::open_call, this, all_arguments)] > arg_list
            > lit(')')[close];
    else
        func = ((func1_name >> lit('('))[phx::bind(&impl::open_call, this, 1u)] > expression
                > lit(')')[close])
            | ((func2_name >> lit('('))[phx::bind(&impl::open_call, this, 2u)] > expression
               > lit(';') > expression > lit(')')[close]);

#define ZCFG7_KEYWORD(text) no_case[lit(text)]
    // Fixed functions whose keyword commits to the whole form.
    channel_state = (ZCFG7_KEYWORD("channel_state") > lit('(') > channel > lit(';')
                     > qi::uint_[push_unsigned] > lit(')'))[add_block(OP_CHANNEL_STATE, 2)];
    tbl = (ZCFG7_KEYWORD("tbl_approx") > lit('(') > table_name > lit(';') > expression
           > lit(')'))[add_block(OP_TBL_APPROX, 2)];
    tbl_sel = (ZCFG7_KEYWORD("tbl_sel") > lit('(') > table_name > lit(';') > expression
               > lit(')'))[add_block(OP_TBL_SEL, 2)];
    alarm = (ZCFG7_KEYWORD("alarm") > lit('(') > expression > lit(';') > expression > lit(';')
             > expression > lit(';') > expression > lit(')'))[add_block(OP_ALARM, 4)];
    if_func = (ZCFG7_KEYWORD("if") > lit('(') > expression > lit(';') > expression > lit(';')
               > expression > lit(')'))[add_block(OP_IF, 3)];
    // The second argument must be a literal number and the third a literal unsigned integer, not
    // expressions.
    delay = (ZCFG7_KEYWORD("delay") > lit('(') > expression > lit(';') > real_number[push_number]
             > lit(';') > qi::uint_[push_unsigned] > lit(')'))[add_block(OP_DELAY, 3)];
    down_hyster = (ZCFG7_KEYWORD("down_hyster") > lit('(') > expression > lit(';') > expression
                   > lit(';') > qi::uint_[push_unsigned] > lit(')'))[add_block(OP_DOWN_HYSTER, 3)];
    up_hyster = (ZCFG7_KEYWORD("up_hyster") > lit('(') > expression > lit(';') > expression
                 > lit(';') > qi::uint_[push_unsigned] > lit(')'))[add_block(OP_UP_HYSTER, 3)];
    reg_getpar = (ZCFG7_KEYWORD("reg_getpar") > lit('(') > register_ref > lit(';')
                  > qi::uint_[push_unsigned] > lit(')'))[add_block(OP_REG_GETPAR, 2)];
    // Inside lexeme no blanks are skipped, so only "sys_error()" with nothing between the
    // parentheses matches.
    sys_error = lexeme[ZCFG7_KEYWORD("sys_error") > lit("()")][add_block(OP_SYS_ERROR, 0)];
    // The three-argument form, reached in fixed_tried only after lim, the two-argument form, has
    // failed and rolled back.
    ask_lim3 = (ZCFG7_KEYWORD("ask_lim") > lit('(') > channel > lit(';') > qi::uint_[push_unsigned]
                > lit(';') > expression > lit(')'))[phx::bind(&impl::add_ask_lim, this, 3u)];
    valve = (ZCFG7_KEYWORD("valve") > lit('(') > expression > lit(';') > expression > lit(';')
             > expression > lit(';') > expression > lit(')'))[add_block(OP_VALVE, 4)];

    // Calls tried as a whole: when the form does not match, what its arguments built is
    // taken back before the next alternative.
#define ZCFG7_TRIED(keyword, body, type, count)                                                   \
    ((ZCFG7_KEYWORD(keyword) >> lit('('))                                                        \
     >> ((eps[begin] >> (body) >> lit(')') >> eps[end] >> eps[add_block(type, count)])          \
         | (eps[back_out] >> eps(false))))
    mean_sel = ZCFG7_TRIED("mean_sel", arg_list, OP_MEAN_SEL, all_arguments);
    median_sel = ZCFG7_TRIED("median_sel", expression >> lit(';') >> expression >> lit(';') >> arg_list,
                             OP_MEDIAN_SEL, all_arguments);
    prio_sel = ZCFG7_TRIED("prio_sel", arg_list, OP_PRIO_SEL, all_arguments);
    min_sel = ZCFG7_TRIED("min", arg_list, OP_MIN, all_arguments);
    max_sel = ZCFG7_TRIED("max", arg_list, OP_MAX, all_arguments);
    or_sel = ZCFG7_TRIED("or", arg_list, OP_OR, all_arguments);
    and_sel = ZCFG7_TRIED("and", arg_list, OP_AND, all_arguments);
    dsc_pack = ZCFG7_TRIED("dsc_pack", arg_list, OP_DSC_PACK, all_arguments);
    break_sel = ZCFG7_TRIED("break", (channel % ';') >> -(channel % ';'), OP_BREAK, all_arguments);
    call1 = ZCFG7_TRIED("call", subprogram_name, OP_CALL, 1);
    call2 = ZCFG7_TRIED("call2", subprogram_name >> lit(';') >> expression, OP_CALL, 2);
    call3 = ZCFG7_TRIED("call3", subprogram_name >> lit(';') >> expression >> lit(';') >> expression,
                        OP_CALL, 3);
    call4 = ZCFG7_TRIED("call4",
                        subprogram_name >> lit(';') >> expression >> lit(';') >> expression
                            >> lit(';') >> expression,
                        OP_CALL, 4);
    // "ask_lim(AI1.1;3;x)" fails here at ")", rolls back, and then matches ask_lim3.
    lim = ((ZCFG7_KEYWORD("ask_lim") >> lit('('))
           >> ((eps[begin] >> channel >> lit(';') >> qi::uint_[push_unsigned] >> lit(')') >> eps[end]
                >> eps[phx::bind(&impl::add_ask_lim, this, 2u)])
               | (eps[back_out] >> eps(false))));
#undef ZCFG7_TRIED
#undef ZCFG7_KEYWORD

    fixed_required = channel_state | tbl | tbl_sel | alarm | if_func | delay | down_hyster
        | up_hyster | reg_getpar | sys_error;
    fixed_tried = mean_sel | median_sel | prio_sel | min_sel | max_sel | or_sel | and_sel | dsc_pack
        | break_sel | call1 | call2 | call3 | call4 | lim | ask_lim3 | valve;
    // The order decides which reading wins: call heads stop channel, table functions come before
    // the keyword forms, keywords before program identifiers, and free_identifier (inline only)
    // comes last, so any known form is preferred.
    if (inline_mode)
        factor = group | (!call_head >> channel) | number | func | fixed_required | identifier
            | fixed_tried | register_ref | free_identifier;
    else
        factor = group | (!call_head >> channel) | number | func | fixed_required | identifier
            | fixed_tried | register_ref;

    // These names appear in Spirit's info and thus in the "expected" part of error messages.
    expression.name(tr_utf8("aout_formula", "Operand"));
    term.name(tr_utf8("aout_formula", "Operand"));
    unary.name(tr_utf8("aout_formula", "Operand"));
    factor.name(tr_utf8("aout_formula", "Operand"));
    channel.name(tr_utf8("aout_formula", "Channel"));
    func.name(tr_utf8("aout_formula", "Function"));
    table_name.name(tr_utf8("aout_formula", "Table name"));
    subprogram_name.name(tr_utf8("aout_formula", "Subprogram name"));
    expression2.name("expression2");
    expression3.name("expression3");
    expression4.name("expression4");
    group.name("group");
    channel_name.name("channel_name");
    lim.name("lim");
    tbl.name("tbl");
    if_func.name("if_func");

    // Any expectation failure inside expression reaches report_error, which throws; the fail
    // action never returns normally.
    qi::on_error<qi::fail>(expression, phx::bind(&impl::report_error, this, qi::_1, qi::_2,
                                                  qi::_3, qi::_4));
}

void aout_formula_grammar::impl::add(std::uint32_t type, std::uint32_t count)
{
    block& b = result.add_block(type);
    // Operands are taken from the top. A boundary marker (an invalid reference with index
    // boundary_index) is consumed and ends the taking, so a variable-count call takes only its own
    // arguments.
    const std::size_t n = std::min<std::size_t>(count, operands.size());
    std::vector<block_arg> taken;
    while (taken.size() < n && !operands.empty()) {
        const block_arg& top = operands.back();
        if (top.is_ref() && !top.ref().is_valid() && top.ref().index == boundary_index) {
            operands.pop_back();
            break;
        }
        // A call with more arguments than a block holds is refused at offset 0 with the upper-case
        // type name.
        if (taken.size() == block::max_args)
            raise(tr_format("aout_formula", "Exceeded max counts of arguments in function %s.",
                            to_upper(tagged_enum<block_type_definition>::key(type))),
                  0, std::string());
        taken.push_back(top);
        operands.pop_back();
    }
    // Reversed back into written order: operands [a, b] are taken as [b, a] and become SUB(a; b).
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        if (it->is_ref())
            b.add_ref_arg(it->ref());
        else
            b.add_value_arg(it->number());
    }
    // The new block's result replaces its arguments on the stack, as a block-code reference to its
    // index.
    operands.push_back(block_arg(cnumber(cnumber::block_code, static_cast<std::uint32_t>(result.size() - 1))));
}

void aout_formula_grammar::impl::report_error(text_iterator, text_iterator, text_iterator where,
                                              const boost::spirit::info& what) const
{
    const std::string rest(where, text_->end());
    bool blank = true;
    for (char c : rest)
        blank = blank && is_blank(c);
    // A remainder of only blanks is reported as the end of the text; otherwise the unread text is
    // quoted.
    const std::string at = blank ? tr_utf8("aout_formula", "in end")
                                 : tr_utf8("aout_formula", "in position \"") + rest + "\"";

    std::ostringstream printed;
    printed << what;
    std::string expected = printed.str();
    // Spirit's tags for a literal character, integers and reals are replaced by translated
    // wording; for an alternative list, the printed form is kept after its first 13 characters.
    if (what.tag == "literal-char")
        expected = tr_utf8("aout_formula", "symbol ") + expected;
    else if (what.tag == "unsigned-integer" || what.tag == "integer")
        expected = tr_utf8("aout_formula", "integer value");
    else if (what.tag == "real")
        expected = tr_utf8("aout_formula", "real value");
    else if (what.tag == "alternative" && expected.size() >= 13)
        expected = tr_utf8("aout_formula", " alternative ") + expected.substr(13);

    // The untranslated printed info becomes the description that syntax_error_what puts into the
    // logged message.
    raise(tr_format("aout_formula", " : expected %s %s", expected, at), offset(where), printed.str());
}

// ---- the interface ------------------------------------------------------------------------------

aout_formula_grammar::aout_formula_grammar(const program* prog, bool inline_mode, bool compiling)
    : impl_(std::make_unique<impl>(prog, inline_mode, compiling))
{
}

aout_formula_grammar::~aout_formula_grammar() = default;

bool aout_formula_grammar::parse(const std::string& text, std::size_t& stop)
{
    // The interface forwards to impl; a grammar is used as parse, then has_result or emit_blocks,
    // then reset before the next text.
    return impl_->parse(text, stop);
}

void aout_formula_grammar::reset() { impl_->reset(); }

const std::vector<std::string>& aout_formula_grammar::argument_names() const
{
    return impl_->argument_names;
}

bool aout_formula_grammar::has_result() const
{
    // A lone operand counts as a result, because emit_blocks wraps it in a block.
    return impl_->result.size() != 0 || !impl_->operands.empty();
}

subprogram& aout_formula_grammar::emit_blocks() { return impl_->emit_blocks(); }

bool read_formula_number(const std::string& text, float& value)
{
    text_iterator first = text.begin();
    double d = 0;
    // There is no skipper and the whole text must be consumed: "1,5" gives 1.5f, while "1.5 " is
    // refused.
    if (!qi::parse(first, text.end(), real_number, d) || first != text.end())
        return false;
    value = static_cast<float>(d);
    return true;
}
