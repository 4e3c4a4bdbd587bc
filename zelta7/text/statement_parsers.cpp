/*
 * Token-driven state machines for single lines of program text: comment lines, empty lines, block
 * statements of the form "[public] name = OPERATION(arguments)" whose arguments may be bracketed
 * inline formulas, and the if, elseif, else and endif keyword lines. Each parser is fed one token
 * at a time through feed, moves state_ from its start toward done_state through set_state, and
 * records a problem through set_error, after which the block and keyword parsers pass over every
 * further token. A formula in square brackets is handed token by token to a child
 * block_formula_parser until that reports done. The statement then takes the formula's name as its
 * argument and, for block statements, the formula's text comes ahead of the statement's own in
 * text_. result reports what a finished parser built.
 */
#include "zelta7/text/line_parsers.h"
#include "zelta7/text/text_scan.h"

#include "common/string_case.h"
#include "common/translation.h"
#include "zelta7/inversion_mark.h"
#include "zelta7/program/block_type.h"
#include "zelta7/text/program_text_writer.h"

#include <boost/format.hpp>

#include <cctype>

namespace {


// Only space, line break and tab count here; a carriage return or other blank does not.
bool holds_space(const std::string& s)
{
    return s.find_first_of(" \n\t") != std::string::npos;
}

// "public" marks a name only as a word of its own: followed by white space.
bool take_public(std::string& name)
{
    // The name must be longer than six characters, so "public" alone stays a name. The match is
    // case-sensitive and only the six letters are erased; the blank after them stays for the
    // caller to trim. Example: "public x" becomes " x" and returns true.
    if (name.size() > 6 && name.compare(0, 6, "public") == 0
        && (name[6] == ' ' || name[6] == '\t' || name[6] == '\n')) {
        name.erase(0, 6);
        return true;
    }
    return false;
}

// The catalogue key text of a block opcode, so the statement's operation word can be compared with
// particular operations.
const std::string& key_of(std::uint32_t opcode)
{
    return tagged_enum<block_type_definition>::key(opcode);
}

} // namespace

// ---- comment lines ----------------------------------------------------------------------------

comment_str_parser::comment_str_parser(base_parser* parent) : base_parser(parent, PARSER_COMMENT) {}

std::string comment_str_parser::state_name(std::int32_t state) const
{
    // Each state number maps to a key and a translated label for common_state_name; the numbers
    // must match the cases of feed.
    static const std::vector<tagged_enum_row> table = {
        {0, "start", tr_utf8("program_big_parser", "start")},
        {1, "start2", tr_utf8("program_big_parser", "start2")},
        {2, "body", tr_utf8("program_big_parser", "body")},
    };
    return common_state_name(state, table);
}

// A comment line is two "/" tokens and then anything up to a line break or the last token. Tokens
// before the first "/" are passed over, but anything other than "/" right after it is an error.
std::int32_t comment_str_parser::feed(const std::string& token, bool last)
{
    switch (state_) {
    case 0:
        if (token == "/")
            state_ = 1;
        break;
    case 1:
        if (token == "/")
            state_ = 2;
        else
            set_error(ERR_TOKEN, false);
        break;
    case 2:
        if (token == "\n" || last)
            set_state(done_state);
        break;
    default:
        break;
    }
    return state_;
}

// ---- empty lines ------------------------------------------------------------------------------

empty_str_parser::empty_str_parser(base_parser* parent) : base_parser(parent, PARSER_EMPTY)
{
    // A new parser starts in state 2 rather than start_state, and reset leaves it there until a
    // token has moved it.
    state_ = 2;
}

std::string empty_str_parser::state_name(std::int32_t state) const
{
    static const std::vector<tagged_enum_row> table = {
        {0, "start", tr_utf8("program_big_parser", "start")},
        {1, "body", tr_utf8("program_big_parser", "body")},
        {2, "init", tr_utf8("program_big_parser", "init")},
    };
    return common_state_name(state, table);
}

void empty_str_parser::reset(bool)
{
    if (state_ != 2)
        state_ = start_state;
}

std::int32_t empty_str_parser::feed(const std::string& token, bool)
{
    // previous_ is updated before the state check, so even a token that arrives after completion
    // becomes the previous token.
    const std::string previous = previous_;
    previous_ = token;
    if (state_ != 0 && state_ != 1 && state_ != 2)
        return state_;
    // Two line breaks in a row from state 0 complete the line, and a first one moves to state 1.
    // From states 1 and 2 a line break completes at once and state_ is then put back to 1, so the
    // returned state is 1 rather than done_state.
    if (token == "\n") {
        if (state_ == 0) {
            if (previous == "\n")
                set_state(done_state);
            else
                state_ = 1;
        } else {
            set_state(done_state);
            state_ = 1;
        }
    } else if (token != " " && token != "\t") {
        set_error(ERR_EMPTY_NAME, false);
    }
    return state_;
}

// ---- block statements -------------------------------------------------------------------------

block_simple_parser::block_simple_parser(base_parser* parent) : base_parser(parent, PARSER_BLOCK) {}

block_simple_parser::~block_simple_parser() = default;

std::string block_simple_parser::state_name(std::int32_t state) const
{
    static const std::vector<tagged_enum_row> table = {
        {0, "start", tr_utf8("program_big_parser", "start")},
        {1, "block_name", tr_utf8("program_big_parser", "block_name")},
        {2, "sigtn_eq", tr_utf8("program_big_parser", "sigtn_eq")},
        {3, "block_type", tr_utf8("program_big_parser", "block_type")},
        {4, "body_start", tr_utf8("program_big_parser", "body_start")},
        {5, "block_arg", tr_utf8("program_big_parser", "block_arg")},
        {6, "block_formula_arg", tr_utf8("program_big_parser", "block_formula_arg")},
        {7, "arg_delim", tr_utf8("program_big_parser", "arg_delim")},
        {8, "body_end", tr_utf8("program_big_parser", "body_end")},
    };
    return common_state_name(state, table);
}

parser_result block_simple_parser::result() const
{
    parser_result r = base_parser::result();
    r.name = name_;
    return r;
}

void block_simple_parser::name_unnamed()
{
    // An unnamed statement is named after its line: a line_counter() of 4 gives "line5". Each such
    // naming also counts up unnamed_block_counter.
    name_ = (boost::format("%s%d") % "line" % (line_counter() + 1)).str();
    ++unnamed_block_counter();
}

void block_simple_parser::finish_argument()
{
    // An argument of blanks only is refused and not stored, while one with inner blanks is flagged
    // but still stored. The untrimmed text is kept, and the single minus allowance is renewed for
    // the next argument.
    const std::string trimmed = text_scan::trim(current_argument_);
    if (trimmed.empty()) {
        set_error(ERR_ARG_EMPTY, false);
        return;
    }
    if (holds_space(trimmed))
        set_error(ERR_ARG_CONTAIN_SPACE, true);
    arguments_.push_back(current_argument_);
    current_argument_.clear();
    minus_seen_ = false;
}

// Appends to whatever text_ already holds, which is the text of any inline formulas. Example:
// public_ set, name "x", operation "ADD", arguments "a" and "b" give "public x = ADD(a;b)".
void block_simple_parser::build_text()
{
    if (public_)
        text_ += "public ";
    text_ += name_;
    text_ += " = ";
    text_ += operation_;
    text_ += "(";
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
        if (i > 0)
            text_ += ";";
        text_ += arguments_[i];
    }
    text_ += ")";
}

std::int32_t block_simple_parser::feed(const std::string& token, bool last)
{
    if (is_done() || is_error())
        return state_;
    // Blanks are dropped except while a name or an argument is gathered, so that the blank after
    // "public" and the inner-space checks can see them.
    if (is_space_token(token) && state_ != 1 && state_ != 5)
        return state_;

    switch (state_) {
    // The first token clears everything a previous statement left behind.
    case 0:
        state_ = 1;
        public_ = false;
        name_.clear();
        operation_.clear();
        current_argument_.clear();
        arguments_.clear();
        history_.clear();
        text_.clear();
        minus_seen_ = false;
        inverted_ = false;
        inline_formula_.reset();
        // fall through
    case 1:
        // An operation word before any "=" starts an unnamed statement and drops whatever name
        // text was gathered so far.
        if (is_catalogue_key(token)) {
            operation_ = token;
            name_.clear();
            state_ = 4;
        } else if (token == "=") {
            std::string name = name_;
            const bool is_public = take_public(name);
            if (text_scan::trim(name).empty()) {
                set_error(ERR_EMPTY_NAME, false);
                break;
            }
            if (holds_space(text_scan::trim(name)))
                set_error(ERR_BLOCK_NAME_CONTAIN_SPACE, true);
            public_ = is_public;
            name_ = name;
            state_ = 3;
        } else if (is_name_token(token)) {
            name_ += token;
        } else {
            set_error(ERR_TOKEN, false);
        }
        break;
    case 2:
        if (token == "=")
            state_ = 3;
        else
            set_error(ERR_TOKEN, false);
        break;
    case 3:
        if (is_catalogue_key(token)) {
            operation_ = token;
            state_ = 4;
        } else {
            set_error(ERR_TOKEN, false);
        }
        break;
    case 4:
        // The name is settled at the opening bracket so that inline formulas can be named from it.
        if (token == "(") {
            state_ = 5;
            if (text_scan::trim(name_).empty())
                name_unnamed();
        } else {
            set_error(ERR_TOKEN, false);
        }
        break;
    case 5: {
        // The last token that reached the switch; in this state blanks are recorded as well.
        const std::string previous = history_.empty() ? std::string() : history_.back();
        if (token == "[") {
            // A formula is refused as an argument of OP_GOTO and OP_DYN_GOTO, and of OP_IF_GOTO
            // after its first argument. Operation words are compared without regard to case.
            const std::string op = to_upper(operation_);
            if (op == to_upper(key_of(OP_GOTO)) || op == to_upper(key_of(OP_DYN_GOTO))
                || (op == to_upper(key_of(OP_IF_GOTO)) && !arguments_.empty())) {
                set_error(ERR_TOKEN, false);
                break;
            }
            const std::string trimmed = text_scan::trim(current_argument_);
            // Only the inversion mark may come before "[" in the same argument, and it makes the
            // formula argument inverted.
            if (!trimmed.empty() && trimmed != inversion_mark) {
                set_error(ERR_SYMS_BEFORE, false);
                break;
            }
            inline_formula_.reset(new block_formula_parser(this));
            inverted_ = trimmed == inversion_mark;
            current_argument_.clear();
            state_ = 6;
        } else if (token == ";") {
            // A separator after nothing is an empty argument; one after blanks only reaches
            // finish_argument, which refuses it as well.
            if (current_argument_.empty())
                set_error(ERR_ARG_EMPTY, false);
            else
                finish_argument();
        } else if (token == ")") {
            // A ";" just before ")" would leave a trailing empty argument.
            if (previous == ";") {
                set_error(ERR_TOKEN, false);
                break;
            }
            // "()" and "( )" are an empty argument list.
            if (previous != "(" && !(arguments_.empty() && text_scan::trim(current_argument_).empty()))
                finish_argument();
            // When finish_argument has failed, the statement text is not built.
            if (is_error())
                break;
            build_text();
            set_state(done_state);
        } else if (token == "-" && !minus_seen_) {
            minus_seen_ = true;
            current_argument_ += token;
        } else if (is_name_token(token)) {
            current_argument_ += token;
        } else if ((token == "+" || token == "-") && !current_argument_.empty()
                   && (current_argument_.back() == 'e' || current_argument_.back() == 'E')) {
            current_argument_ += token;
        } else {
            set_error(ERR_TOKEN, false);
        }
        break;
    }
    case 6:
        if (!inline_formula_->is_done()) {
            // Inside a formula a lone "=" is refused. Once a "=" is followed by another token, the
            // token before it must form "==", ">=", "<=" or "!=". For "[a>=b]" the pair is ">="
            // and passes; for "[a=b]" it is "a=" and fails.
            if (!history_.empty() && history_.back() == "=" && token != "=") {
                const std::string pair = history_.size() >= 2 ? history_[history_.size() - 2] + "=" : std::string();
                if (pair != "==" && pair != ">=" && pair != "<=" && pair != "!=") {
                    set_error(ERR_TOKEN, false);
                    break;
                }
            }
            // Formulas do not nest.
            if (token == "[") {
                set_error(ERR_TOKEN, false);
                break;
            }
            if (text_scan::trim(name_).empty())
                name_unnamed();
            // Before each token the formula is named from the statement name and the index its
            // argument will take, so the name follows the argument's position.
            inline_formula_->set_name(inline_formula_arg_name(text_scan::trim(name_), static_cast<int>(arguments_.size())));
            inline_formula_->feed(token, last);
            // A formula the language refuses fails its statement at once.
            if (inline_formula_->is_error())
                set_error(inline_formula_->error_kind(), false);
        } else {
            // After the formula ends, only a separator or the closing bracket may follow. The
            // argument becomes the formula's name, with the inversion mark in front when one
            // preceded "[", and the formula's text goes into text_ ahead of the statement.
            if (token != ";" && token != ")") {
                set_error(ERR_TOKEN, false);
                break;
            }
            if (inline_formula_->text().empty()) {
                set_error(ERR_ARG_EMPTY, false);
                break;
            }
            arguments_.push_back((inverted_ ? inversion_mark : std::string()) + inline_formula_->name());
            inverted_ = false;
            text_ += inline_formula_->text();
            // ";" returns to plain arguments, while ")" finishes the statement.
            if (token == ";") {
                state_ = 5;
            } else {
                build_text();
                set_state(done_state);
            }
        }
        break;
    default:
        break;
    }
    // Every token that reaches the switch is recorded, including one that raised an error.
    history_.push_back(token);
    return state_;
}

// ---- keyword lines ----------------------------------------------------------------------------

fixed_type_block_parser::fixed_type_block_parser(base_parser* parent, std::uint32_t kind, bool has_condition,
                                                 bool has_brackets)
    : base_parser(parent, kind), has_condition_(has_condition), has_brackets_(has_brackets)
{
    // A line with a condition holds a formula parser from the start; it is replaced at "(" and
    // again at "[".
    if (has_condition_)
        condition_formula_.reset(new block_formula_parser(this));
}

fixed_type_block_parser::~fixed_type_block_parser() = default;

std::string fixed_type_block_parser::state_name(std::int32_t state) const
{
    // States 4 and 5 share a label: 4 waits for the "[" of the condition and 5 feeds the formula.
    static const std::vector<tagged_enum_row> table = {
        {0, "start", tr_utf8("program_big_parser", "start")},
        {1, "block_type", tr_utf8("program_big_parser", "block_type")},
        {2, "body_start", tr_utf8("program_big_parser", "body_start")},
        {3, "block_arg", tr_utf8("program_big_parser", "block_arg")},
        {4, "block_formula_arg", tr_utf8("program_big_parser", "block_formula_arg")},
        {5, "block_formula_arg", tr_utf8("program_big_parser", "block_formula_arg")},
        {6, "body_end", tr_utf8("program_big_parser", "body_end")},
    };
    return common_state_name(state, table);
}

parser_result fixed_type_block_parser::result() const
{
    parser_result r = base_parser::result();
    r.arguments = arguments_;
    r.name = statement_name_;
    // The condition formula is reported only once it is done. else and endif have none, hence the
    // pointer check.
    if (condition_formula_ && condition_formula_->is_done()) {
        r.formula_text = condition_formula_->text() + "\n";
        r.formula_name = condition_formula_->name();
    }
    return r;
}

void fixed_type_block_parser::build_text()
{
    // Keyword lines start on a new line. With brackets, the arguments are each followed by ";" and
    // the last one is popped, so one argument "c" gives "\n" + keyword + "(c)". It is called with
    // brackets only after an argument was pushed; with an empty list the pop would remove "(".
    text_ = "\n" + tagged_enum<parser_type_definition>::key(kind_);
    if (has_brackets_) {
        std::string list = "(";
        for (const std::string& a : arguments_)
            list += a + ";";
        list.pop_back();
        text_ += list + ")";
    }
}

std::int32_t fixed_type_block_parser::feed(const std::string& token, bool last)
{
    if (is_done() || is_error())
        return state_;
    // Blanks are passed over, so a name before "=" is gathered without them.
    if (is_space_token(token) && state_ != 3)
        return state_;

    // The keyword text of this parser's kind; a token must match it exactly, case included.
    const std::string& keyword = tagged_enum<parser_type_definition>::key(kind_);
    switch (state_) {
    case 0:
        condition_text_.clear();
        statement_name_.clear();
        leading_text_.clear();
        arguments_.clear();
        inverted_ = false;
        text_.clear();
        state_ = 1;
        // fall through
    case 1:
        // The text before "=" becomes the name. A second "=" is flagged with ERR_SYMS_BEFORE, and
        // the later text replaces the name.
        if (token == "=") {
            if (!statement_name_.empty())
                set_error(ERR_SYMS_BEFORE, true);
            statement_name_ = leading_text_;
            leading_text_.clear();
        } else if (token == keyword) {
            // Text gathered after the name but before the keyword is flagged. Without brackets, as
            // for else and endif, the keyword alone completes the line.
            if (!text_scan::trim(leading_text_).empty())
                set_error(ERR_SYMS_BEFORE, true);
            if (has_brackets_) {
                state_ = 2;
            } else {
                build_text();
                set_state(done_state);
            }
        } else if (is_name_token(token)) {
            leading_text_ += token;
        } else {
            set_error(ERR_INVALID_SYM_IN_NAME, false);
        }
        break;
    case 2:
        // Only a line with a condition accepts the bracket.
        if (token == "(" && has_condition_) {
            condition_formula_.reset(new block_formula_parser(this));
            state_ = 4;
        } else {
            set_error(ERR_TOKEN, false);
        }
        break;
    case 4:
        // The inversion mark is taken once, before the formula's "["; condition_text_ never holds
        // anything else, so the check below lets only that mark through.
        if (token == inversion_mark && condition_text_.empty()) {
            condition_text_ = token;
        } else if (token == "[") {
            const std::string trimmed = text_scan::trim(condition_text_);
            if (!trimmed.empty() && trimmed != inversion_mark) {
                set_error(ERR_SYMS_BEFORE, false);
                break;
            }
            inverted_ = trimmed == inversion_mark;
            condition_text_.clear();
            condition_formula_.reset(new block_formula_parser(this));
            state_ = 5;
        } else {
            set_error(ERR_TOKEN, false);
        }
        break;
    case 5:
        if (!condition_formula_->is_done()) {
            // The formula is named after the statement's name, or after the keyword when the line
            // has none, with argument index 0, since nothing is stored before the condition.
            const std::string owner = statement_name_.empty() ? keyword : text_scan::trim(statement_name_);
            condition_formula_->set_name(inline_formula_arg_name(owner, static_cast<int>(arguments_.size())));
            condition_formula_->feed(token, last);
            if (condition_formula_->is_error())
                set_error(condition_formula_->error_kind(), false);
        } else {
            // There is one condition only: the formula must be followed by ")", which completes
            // the line.
            if (token != ")") {
                set_error(ERR_TOKEN, false);
                break;
            }
            if (condition_formula_->text().empty()) {
                set_error(ERR_ARG_EMPTY, false);
                break;
            }
            arguments_.push_back((inverted_ ? inversion_mark : std::string()) + condition_formula_->name());
            inverted_ = false;
            build_text();
            set_state(done_state);
        }
        break;
    default:
        break;
    }
    return state_;
}

if_simple_parser::if_simple_parser(base_parser* parent)
    : fixed_type_block_parser(parent, PARSER_IFSTART, true, true)
{
}

elseif_simple_parser::elseif_simple_parser(base_parser* parent)
    : fixed_type_block_parser(parent, PARSER_ELSEIF, true, true)
{
}

parser_result elseif_simple_parser::result() const
{
    parser_result r = fixed_type_block_parser::result();
    // An elseif reports no name, even when one was written before it.
    r.name.clear();
    return r;
}

else_simple_parser::else_simple_parser(base_parser* parent) : fixed_type_block_parser(parent, PARSER_ELSE, false, false) {}

parser_result else_simple_parser::result() const
{
    // else and endif report only the base result, without a name or arguments.
    return base_parser::result();
}

endif_simple_parser::endif_simple_parser(base_parser* parent)
    : fixed_type_block_parser(parent, PARSER_ENDIF, false, false)
{
}

parser_result endif_simple_parser::result() const
{
    return base_parser::result();
}
