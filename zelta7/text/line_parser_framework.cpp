/*
 * Holds the shared machinery of the line parsers: the caption tables for parser kinds, faults and
 * formula operators, the run-wide records and counters, the base and list parser behaviour, the
 * main parser and the driver. parse_structured_text cuts the prepared text into tokens, sizing
 * each one by asking which parser is reading at that position, and feeds them to a root
 * main_parser. The root main_parser hands each token to its children. A child that finishes
 * records its line as a side effect of set_state(done_state). At the last token the root must
 * stand between statements before the records are joined, and any parser_error becomes a
 * program::syntax_error quoting the offending line up to the bad token.
 */
#include "zelta7/text/line_parsers.h"
#include "zelta7/text/text_scan.h"

#include "common/string_case.h"
#include "common/translation.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

// ---- definition tables ------------------------------------------------------------------------

std::vector<tagged_enum_row> parser_type_definition::build()
{
    // Each row maps a parser_kind value to a key and a translated caption; the comment row's key
    // is the comment marker itself.
    return {
        {PARSER_NONE, "no_p", tr_utf8("program_big_parser", "no_p")},
        {PARSER_MAIN, "main", tr_utf8("program_big_parser", "main")},
        {PARSER_BLOCK, "block", tr_utf8("program_big_parser", "block")},
        {PARSER_FORMULA, "block_formula", tr_utf8("program_big_parser", "block_formula")},
        {PARSER_IF_STRUCT, "if_struct", tr_utf8("program_big_parser", "if_struct")},
        {PARSER_IFSTART, "ifstart", tr_utf8("program_big_parser", "ifstart")},
        {PARSER_ELSEIF, "elseif", tr_utf8("program_big_parser", "elseif")},
        {PARSER_ELSE, "else", tr_utf8("program_big_parser", "else")},
        {PARSER_ENDIF, "endif", tr_utf8("program_big_parser", "endif")},
        {PARSER_SWITCH, "switch", tr_utf8("program_big_parser", "switch")},
        {PARSER_COMMENT, "//", tr_utf8("program_big_parser", "comment_str")},
        {PARSER_EMPTY, "empty_str", tr_utf8("program_big_parser", "emprty_str")},
    };
}

const std::vector<tagged_enum_row>& parser_type_definition::values()
{
    return tagged_enum<parser_type_definition>::definitions();
}

std::vector<tagged_enum_row> error_type_definition::build()
{
    // The rows are not in enum order (ERR_ELSE is 17 but listed tenth), so this table must not be
    // indexed by an error value.
    return {
        {ERR_NONE, "none", tr_utf8("program_big_parser", "none")},
        {ERR_TOKEN, "token_error", tr_utf8("program_big_parser", "token_error")},
        {ERR_ALL_IN_ERRORS, "all_in_errors", tr_utf8("program_big_parser", "All parser in errors")},
        {ERR_LAST_TOK, "last_tok", tr_utf8("program_big_parser", "Last tok")},
        {ERR_INVALID_SYM_IN_NAME, "invalid_sym_in_name", tr_utf8("program_big_parser", "Invalid symbol in name")},
        {ERR_SYMS_BEFORE, "syms_before", tr_utf8("program_big_parser", "Symbols before")},
        {ERR_ARG_CONTAIN_SPACE, "arg_contain_space", tr_utf8("program_big_parser", "Arg contain space")},
        {ERR_ARG_EMPTY, "arg_empty", tr_utf8("program_big_parser", "Arg empty")},
        {ERR_EMPTY_NAME, "empty_name", tr_utf8("program_big_parser", "Empty name")},
        {ERR_END_IF, "end_if_error", tr_utf8("program_big_parser", "Endif error")},
        {ERR_ELSE, "else_error", tr_utf8("program_big_parser", "Else error")},
        {ERR_BLOCK_NAME_CONTAIN_SPACE, "block_name_contain_space", tr_utf8("program_big_parser", "Block name contain space")},
        {ERR_FORMULA_BR_COUNT, "formula_br_count", tr_utf8("program_big_parser", "Formula breakets count")},
        {ERR_INVALID_BEFORE_CLOSED_BR, "invalid before closed br", tr_utf8("program_big_parser", "Invalid symbol before closed bracket")},
        {ERR_INVALID_BEFORE_OPEN_BR, "invalid before open br", tr_utf8("program_big_parser", "Invalid symbol before opened bracket")},
        {ERR_SYMS_BEFORE_FUNC, "syms before func", tr_utf8("program_big_parser", "Syms before func")},
        {ERR_INVALID_SYMBOL_IN_FUNC, "invalid symbol in func", tr_utf8("program_big_parser", "Invalid symbol in func")},
        {ERR_INVALID_SYMBOL, "invalid symbol", tr_utf8("program_big_parser", "Invalid symbol")},
        {ERR_INVALID_FORMULA, "invalid formula", tr_utf8("program_big_parser", "Invalid formula")},
        {ERR_TOO_LONG_FORMULA, "too long formula", tr_utf8("program_big_parser", "Too long formula")},
        {ERR_NO_PAIR_IF_ENDIF, "no pair if endif", tr_utf8("program_big_parser", "No pair if endif")},
    };
}

const std::vector<tagged_enum_row>& error_type_definition::values()
{
    return tagged_enum<error_type_definition>::definitions();
}

std::vector<tagged_enum_row> formula_operator_definition::build()
{
    // The keys are the operator symbols that is_formula_operator matches after upper-casing; the
    // captions play no part in matching.
    return {
        {0, "", ""},      {1, "==", "eq"},  {2, "&&", "and"}, {3, "||", "or"},
        {4, "+", "plus"}, {5, "-", "minus"}, {6, "*", "mul"}, {7, "/", "div"},
    };
}

const std::vector<tagged_enum_row>& formula_operator_definition::values()
{
    return tagged_enum<formula_operator_definition>::definitions();
}

// ---- run-wide state ---------------------------------------------------------------------------

std::vector<parser_result>& parsed_lines()
{
    // Records of finished lines for the current run, in finishing order; set_state appends to it
    // and parse_structured_text clears it at the start of each run.
    static std::vector<parser_result> lines;
    return lines;
}

int& line_counter()
{
    // Counts finished block, comment and empty lines and whole structures; each line_parse_context
    // resets it to 0.
    static int count = 0;
    return count;
}

int& unnamed_block_counter()
{
    // Reset to 0 together with line_counter by each line_parse_context.
    static int count = 0;
    return count;
}

// ---- base parsers -----------------------------------------------------------------------------

base_parser::parser_error::parser_error(std::uint32_t k, const std::string& m)
    : exception(m), kind(k), message(m)
{
}

base_parser::parser_error::~parser_error() noexcept = default;

base_parser::base_parser(base_parser* parent, std::uint32_t kind) : parent_(parent), kind_(kind) {}

base_parser::~base_parser() = default;

base_parser* base_parser::current()
{
    // A leaf parser is itself the innermost reader; list parsers override this to descend into an
    // accepting child.
    return this;
}

void base_parser::reset(bool)
{
    // Only the state goes back to start; text_, the error fields and the flag argument are left as
    // they are.
    state_ = start_state;
}

parser_result base_parser::result() const
{
    // The base result carries only text and kind; name, arguments and formula fields stay empty
    // unless a subclass overrides result().
    parser_result r;
    r.text = text_;
    r.kind = kind_;
    return r;
}

std::string base_parser::common_state_name(std::int32_t state, const std::vector<tagged_enum_row>& table)
{
    // The class table is searched first, so main_parser's table names state 0 "start" and state 1
    // "work" instead of the common names.
    for (const tagged_enum_row& r : table)
        if (static_cast<std::int32_t>(r.value) == state)
            return r.key;
    // A state in no table and not one of the three common ones gets an empty name.
    switch (state) {
    case done_state: return "Done";
    case error_state: return "Error";
    case start_state: return "Start";
    default: return std::string();
    }
}

std::string base_parser::state_name(std::int32_t state) const
{
    return common_state_name(state, {});
}

void base_parser::set_state(std::int32_t state)
{
    // Reaching done records the line, so done must be set once per line: setting it twice pushes
    // two records.
    if (state == done_state) {
        // A no_result parser neither records nor changes state when told done, so it stays in the
        // state it had.
        if (no_result)
            return;
        switch (kind_) {
        case PARSER_BLOCK:
        case PARSER_COMMENT:
        case PARSER_EMPTY:
            // Block, comment and empty lines each count as one line and record their own result.
            ++line_counter();
            parsed_lines().push_back(result());
            break;
        case PARSER_FORMULA:
            // The cast assumes a parser of kind PARSER_FORMULA is a block_formula_parser; an
            // embedded formula's statements go to its owning line, so only a stand-alone formula
            // statement gets its own record.
            if (!static_cast<const block_formula_parser*>(this)->embedded())
                parsed_lines().push_back(result());
            break;
        // Keyword lines record themselves without being counted; the whole structure is counted
        // once, when it closes.
        case PARSER_IFSTART:
        case PARSER_ELSEIF:
        case PARSER_ELSE:
            parsed_lines().push_back(result());
            break;
        // A closing structure records only a marker of kind PARSER_IF_STRUCT with text "endif",
        // not its own result, after whatever records its lines already pushed.
        case PARSER_IF_STRUCT: {
            ++line_counter();
            parser_result mark;
            mark.kind = PARSER_IF_STRUCT;
            mark.text = "endif";
            parsed_lines().push_back(mark);
            break;
        }
        case PARSER_ENDIF:
            parsed_lines().push_back(result());
            break;
        default:
            break;
        }
    }
    state_ = state;
}

void base_parser::set_error(std::uint32_t kind, bool throw_error)
{
    // The caption is looked up by kind; error_state_ keeps the state the fault arose in, and the
    // parser lands in error_state whether or not it throws.
    error_text_ = tagged_enum<error_type_definition>::caption(kind);
    error_kind_ = kind;
    error_state_ = state_;
    state_ = error_state;
    // The thrown error has an empty message, so the driver falls back to the kind's caption.
    if (throw_error)
        throw parser_error(kind, std::string());
}

base_list_parser::base_list_parser(base_parser* parent, std::uint32_t kind) : base_parser(parent, kind) {}

bool base_list_parser::accepts() const
{
    // A list has completed a statement when any child has.
    return std::any_of(children_.begin(), children_.end(), [](const base_parser* c) { return c->accepts(); });
}

base_parser* base_list_parser::current()
{
    // Only block, formula, structure, comment and main children are descended into. Empty-line and
    // keyword parsers never become the current reader, so white space alone leaves current() at
    // the list itself.
    for (base_parser* c : children_) {
        const std::uint32_t k = c->kind();
        if ((k == PARSER_MAIN || k == PARSER_BLOCK || k == PARSER_FORMULA || k == PARSER_IF_STRUCT
             || k == PARSER_COMMENT)
            && c->accepts())
            return c->current();
    }
    return this;
}

void base_list_parser::reset(bool notify_parent)
{
    // Children are only flagged here and reset on this list's next feed. With notify_parent a list
    // parent is flagged too, and resets all its children, this one included, on its next token.
    state_ = start_state;
    reset_children_ = true;
    if (notify_parent)
        if (auto* p = dynamic_cast<base_list_parser*>(parent_))
            p->reset_children_ = true;
}

void base_list_parser::reset_every_child()
{
    // Children reset without notifying, so a reset never travels back up the tree.
    for (base_parser* c : children_)
        c->reset(false);
}

std::int32_t base_list_parser::feed(const std::string&, bool)
{
    // The base list only carries out a pending child reset; it reads no token and always returns
    // 0.
    if (reset_children_) {
        reset_children_ = false;
        reset_every_child();
    }
    return 0;
}

// ---- helpers ----------------------------------------------------------------------------------

namespace {

const std::unordered_set<std::string>& upper_keys()
{
    // Built once from the block-type catalogue and upper-cased, so key lookups ignore case.
    static const std::unordered_set<std::string> keys = [] {
        std::unordered_set<std::string> k;
        for (const block_info& row : block_type_definition::values())
            k.insert(to_upper(row.key));
        return k;
    }();
    return keys;
}

std::size_t longest_key_length()
{
    // The longest catalogue key bounds how far the tokenizer looks ahead for a key after a block's
    // operation.
    std::size_t n = 0;
    for (const block_info& row : block_type_definition::values())
        n = std::max(n, row.key.size());
    return n;
}



} // namespace

bool is_catalogue_key(const std::string& text)
{
    // Both sides are upper-cased, so "Sum" and "SUM" match alike.
    return upper_keys().count(to_upper(text)) != 0;
}

bool is_formula_operator(const std::string& text)
{
    // The tokenizer asks this of every one- and two-character piece of a formula's text.
    static const std::unordered_set<std::string> operators = [] {
        std::unordered_set<std::string> keys;
        for (const tagged_enum_row& r : formula_operator_definition::values())
            keys.insert(to_upper(r.key));
        return keys;
    }();
    return operators.count(to_upper(text)) != 0;
}

bool is_space_token(const std::string& token)
{
    // Only space, newline and tab count; a carriage return or other white space is not a space
    // token.
    return token == " " || token == "\n" || token == "\t";
}

bool is_name_token(const std::string& token)
{
    // Only one-character tokens can belong to a name, so multi-character keys and operators never
    // do.
    if (token.size() != 1)
        return false;
    // Brackets, ';', '=', slash and backslash break a name.
    static const std::string refused = "();=/\\";
    if (refused.find(token[0]) != std::string::npos)
        return false;
    // A single character that is itself a catalogue key or an operator, such as "+" or "*", is
    // refused too.
    return !is_catalogue_key(token) && !is_formula_operator(token);
}

std::pair<std::string, std::string> scan_statement_head(const std::string& text, std::size_t position)
{
    std::string gathered;
    std::string name;
    // Each '=' replaces name with only the text since the previous '='. So "x = y = sum(a)" yields
    // name "y" and operation "sum", and "a = b" without "(" yields name "a" and an empty
    // operation.
    for (std::size_t i = position; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            name = gathered;
            gathered.clear();
        } else if (c == '(') {
            return {text_scan::trim(name), text_scan::trim(gathered)};
        } else {
            gathered += c;
        }
    }
    return {text_scan::trim(name), std::string()};
}

// ---- main parser ------------------------------------------------------------------------------

main_parser::main_parser(base_parser* parent)
    : base_list_parser(parent, PARSER_MAIN),
      empty_(new empty_str_parser(this)),
      block_(new block_simple_parser(this)),
      formula_(new block_formula_parser(this)),
      if_struct_(new if_endif_struct_parser(this)),
      comment_(new comment_str_parser(this)),
      endif_(new endif_simple_parser(this)),
      else_(new else_simple_parser(this)),
      elseif_(new elseif_simple_parser(this))
{
    // Only these five children see every token. The endif, else and elseif parsers stand apart and
    // are fed only after all children fail, to tell a stray keyword line from garbage.
    children_ = {empty_.get(), block_.get(), formula_.get(), if_struct_.get(), comment_.get()};
    // no_result keeps these probes from recording a line of their own.
    endif_->no_result = true;
    else_->no_result = true;
    elseif_->no_result = true;
}

main_parser::~main_parser() = default;

base_parser* main_parser::current()
{
    return base_list_parser::current();
}

bool main_parser::statement_in_progress()
{
    // current() stays this unless a non-empty-line child is reading, so leading white space alone
    // is no statement.
    return current() != this;
}

std::string main_parser::state_name(std::int32_t state) const
{
    static const std::vector<tagged_enum_row> table = {
        {0, "start", tr_utf8("program_big_parser", "start")},
        {1, "work", tr_utf8("program_big_parser", "work")},
    };
    return common_state_name(state, table);
}

std::int32_t main_parser::feed(const std::string& token, bool last)
{
    // Pending child resets from the previous token's finished line happen before this token is
    // read.
    if (reset_children_) {
        reset_children_ = false;
        reset_every_child();
    }
    // The first token moves start to work and resets every child; any other state but work, such
    // as error, returns at once without reading.
    if (state_ == start_state) {
        set_state(1);
        reset_every_child();
    } else if (state_ != 1) {
        return state_;
    }

    const std::size_t n = children_.size();
    std::size_t failures = 0;
    // The structure is checked first so that, while open, it gets each token alone and no other
    // child is fed.
    if (if_struct_->in_body()) {
        // The lines of an open structure are its own: comment and empty lines inside a branch
        // must not end a line of this parser.
        if_struct_->feed(token, last);
        if (if_struct_->is_done()) {
            text_ += if_struct_->text();
            reset_children_ = true;
        } else if (if_struct_->is_error()) {
            // A structure fault counts as every child failing.
            failures = n;
        }
    } else {
        for (base_parser* c : children_) {
            // A "/" fails the whole line unless each child can take it: the formula at state 4,
            // the block at state 6, the comment and empty parsers, a child at start or already
            // failed, or the structure. Checking stops at the first child that refuses.
            if (token == "/") {
                const bool allowed = (c == formula_.get() && c->state() == 4)
                    || (c == block_.get() && c->state() == 6) || c == comment_.get() || c == empty_.get()
                    || c->state() == start_state || c->is_error() || c->kind() == PARSER_IF_STRUCT;
                if (!allowed) {
                    failures = n;
                    break;
                }
            }
            // Every child sees the token even after another finished on it. A finished child's
            // text joins this parser's text, and all children reset before the next token.
            c->feed(token, last);
            if (c->is_done()) {
                text_ += c->text();
                reset_children_ = true;
            } else if (c->is_error()) {
                ++failures;
            }
        }
    }
    // When all but one child failed and the comment parser has not started, it cannot take the
    // line either; with five children, four failures make failures 5.
    if (comment_->state() == start_state && failures + 1 == n)
        failures = n;
    if (failures == n) {
        // A block that had a name turns a total failure into a token error at once, without trying
        // the keyword probes.
        const bool had_name = block_->had_name();
        state_ = error_state;
        reset_every_child();
        if (had_name)
            set_error(ERR_TOKEN, true);
        // The token is tried as a stray endif, else or elseif line. The root stays in error_state
        // either way, and the driver reports that as ERR_ALL_IN_ERRORS when no probe throws.
        endif_->feed(token, last);
        else_->feed(token, last);
        elseif_->feed(token, last);
        if (endif_->is_error() && else_->is_error() && elseif_->is_error())
            set_error(ERR_ALL_IN_ERRORS, true);
    }
    return state_;
}

// ---- driver -----------------------------------------------------------------------------------

namespace {

bool keyword_at(const std::string& text, std::size_t i, const std::string& keyword)
{
    // compare stops at the end of the text, so a keyword cut off by the end does not match; at the
    // very end a keyword counts as whole.
    if (text.compare(i, keyword.size(), keyword) != 0)
        return false;
    // Keywords are whole words: a name that merely begins with one stays a name.
    const std::size_t end = i + keyword.size();
    return end >= text.size() || !text_scan::is_word_char(text[end]);
}

// Owns the root parser and the prepared text of one run; constructing it resets the run counters,
// so each run needs a new context.
struct line_parse_context {
    main_parser root;
    std::string text;
    std::size_t longest_key;

    explicit line_parse_context(const std::string& prepared)
        : root(nullptr), text(prepared), longest_key(longest_key_length())
    {
        line_counter() = 0;
        unnamed_block_counter() = 0;
    }

    // The token that starts at i, given the parser reading the current statement.
    std::string cut_token(std::size_t i, base_parser* top) const
    {
        // remaining is at least 1 because the driver calls only with i inside the text.
        const std::size_t remaining = text.size() - i;
        // A key is cut whole only when the text from i reaches a '(' with no '=' before it and the
        // raw text of the operation's trimmed length at i is a catalogue key. So "sum(a)" yields
        // "sum" if that is a key, while "x = sum(a)" is cut one character at a time.
        auto statement_key = [&]() -> std::string {
            const auto head = scan_statement_head(text, i);
            if (head.first.empty() && !head.second.empty() && head.second.size() <= remaining) {
                const std::string candidate = text.substr(i, head.second.size());
                if (is_catalogue_key(candidate))
                    return candidate;
            }
            return std::string();
        };
        // Two characters are tried before one, so "==" is a single token; with one character left
        // only that one is tried.
        auto operator_at = [&]() -> std::string {
            for (std::size_t n = remaining >= 2 ? 2 : 1; n >= 1; --n)
                if (is_formula_operator(text.substr(i, n)))
                    return text.substr(i, n);
            return std::string();
        };

        const std::uint32_t k = top->kind();
        // At statement level a key or the whole word "ifstart" is one token.
        if (k == PARSER_MAIN) {
            std::string key = statement_key();
            if (!key.empty())
                return key;
            if (keyword_at(text, i, "ifstart"))
                return "ifstart";
        } else if (k == PARSER_BLOCK && top->state() == 3) {
            for (std::size_t n = std::min(longest_key, remaining); n >= 1; --n) {
                const std::string candidate = text.substr(i, n);
                if (is_catalogue_key(candidate) || to_upper(candidate) == "IFSTART")
                    return candidate;
            }
        } else if (k == PARSER_IF_STRUCT) {
            auto* s = static_cast<if_endif_struct_parser*>(top);
            // While a condition is read operators are tokens; inside a branch, statement keys and
            // the four keywords are.
            if (s->if_accepts() || s->elseif_accepts()) {
                std::string op = operator_at();
                if (!op.empty())
                    return op;
            } else if (s->in_body()) {
                std::string key = statement_key();
                if (!key.empty())
                    return key;
                // "else" is tried after "elseif", so an "elseif" line is cut as the longer
                // keyword.
                for (const char* keyword : {"endif", "ifstart", "elseif", "else"})
                    if (keyword_at(text, i, keyword))
                        return keyword;
            }
        } else if (k == PARSER_FORMULA && top->state() == 4) {
            // A formula in state 4 reads operators as whole tokens.
            std::string op = operator_at();
            if (!op.empty())
                return op;
        }
        // Every other case yields one character.
        return text.substr(i, 1);
    }
};

} // namespace

int parse_structured_text(const std::string& source, std::string& out)
{
    // Trailing white space and slashes go, however they mix: a text of nothing else is empty.
    std::string prepared = source;
    // For example "a(b) /\n " becomes "a(b)".
    while (!prepared.empty()
           && (std::isspace(static_cast<unsigned char>(prepared.back())) || prepared.back() == '/'))
        prepared.pop_back();
    // A text of only white space and slashes returns 0 without touching out or the run state.
    if (prepared.empty())
        return 0;

    // Records of a previous run are dropped; the context then resets the counters.
    parsed_lines().clear();
    line_parse_context context(prepared);
    const std::string& text = context.text;

    std::size_t token_start = 0;
    std::string token;
    try {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The reader is asked anew for each token because the cut depends on which parser
            // reads at this position.
            base_parser* top = context.root.current();
            token_start = i;
            token = context.cut_token(i, top);
            // The loop's own increment then lands just past the token: "==" found at i=5 leaves i
            // at 6, and the next token starts at 7.
            i += token.size() - 1;
            const bool last = i + 1 == text.size();
            const std::int32_t result = context.root.feed(token, last);
            // The root returns error_state without throwing when the keyword probes did not all
            // fail; this turns that into a fault.
            if (result == base_parser::error_state)
                throw base_parser::parser_error(ERR_ALL_IN_ERRORS, std::string());
            if (last) {
                // The text must end between statements, with every structure closed.
                if (context.root.current() != &context.root)
                    throw base_parser::parser_error(ERR_LAST_TOK, std::string());
                // The output is the joined records plus a final newline.
                out = join_parsed_lines() + "\n";
                return 0;
            }
        }
    } catch (const base_parser::parser_error& e) {
        // The quoted text runs from the last newline at or before the token, kept, to the token's
        // end: "a\nb(c" failing on "(" at 3 gives "\nb(".
        const std::size_t line_start = text.rfind('\n', token_start);
        const std::size_t from = line_start == std::string::npos ? 0 : line_start;
        const std::string offending = text.substr(from, token_start + token.size() - from);
        // An empty message falls back to the kind's caption.
        const std::string fault = e.message.empty() ? tagged_enum<error_type_definition>::caption(e.kind) : e.message;
        // The syntax error carries the formatted message and, separately, the offending text.
        THROW_LOGGED(program::syntax_error(tr_format("program_big_parser", "%s - %s", offending, fault), offending));
    }
    return 0;
}
