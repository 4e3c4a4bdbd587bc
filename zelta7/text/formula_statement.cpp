/*
 * Parses a "[public] name = [expression]" statement token by token and turns the expression into
 * generated statement text. feed moves through states 0 (start), 1 (name), 3 (expecting "[") and 4
 * (body). The closing "]" calls compile, which compiles the expression into the blocks of a
 * scratch program, writes them as text under the statement's name and substitutes the argN
 * references with the compiler's argument names. When the parent is a block, ifstart or elseif
 * parser, no name is read and tokens go straight to the body.
 */
#include "zelta7/text/line_parsers.h"
#include "zelta7/text/text_scan.h"

#include "common/translation.h"
#include "zelta7/program/program.h"
#include "zelta7/text/inline_formula_compiler.h"
#include "zelta7/text/program_text_writer.h"

#include <boost/format.hpp>

#include <cctype>

namespace {

// The result name of a formula compiled while the statement has no name yet.
const std::string placeholder_name = "w_w_bname_w_w";



// Replaces every whole word "arg<k>" (1 <= k <= names) by name k, in one pass: a replaced
// name is never looked at again, and names are inserted literally.
std::string replace_argument_refs(const std::string& text, const std::vector<std::string>& names)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (!text_scan::is_word_char(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t e = i;
        while (e < text.size() && text_scan::is_word_char(text[e]))
            ++e;
        const std::string word = text.substr(i, e - i);
        bool replaced = false;
        // Only "arg" followed by one to nine digits without a leading zero qualifies: with names
        // {x, y}, "arg2+arg10+arg02" becomes "y+arg10+arg02". The length cap keeps stoul within
        // range.
        if (word.size() > 3 && word.size() <= 12 && word.compare(0, 3, "arg") == 0
            && word.find_first_not_of("0123456789", 3) == std::string::npos && word[3] != '0') {
            const unsigned long k = std::stoul(word.substr(3));
            if (k >= 1 && k <= names.size()) {
                out += names[k - 1];
                replaced = true;
            }
        }
        if (!replaced)
            out += word;
        i = e;
    }
    return out;
}

} // namespace

// embedded_ is decided here from the parent's kind and selects the body-only path in feed.
block_formula_parser::block_formula_parser(base_parser* parent)
    : base_parser(parent, PARSER_FORMULA),
      embedded_(parent
                && (parent->kind() == PARSER_BLOCK || parent->kind() == PARSER_IFSTART
                    || parent->kind() == PARSER_ELSEIF))
{
}

std::string block_formula_parser::state_name(std::int32_t state) const
{
    static const std::vector<tagged_enum_row> table = {
        {0, "start", tr_utf8("program_big_parser", "start")},
        {1, "block_name", tr_utf8("program_big_parser", "block_name")},
        {2, "sigtn_eq", tr_utf8("program_big_parser", "sign_eq")},
        {3, "open_br", tr_utf8("program_big_parser", "open_br")},
        {4, "body", tr_utf8("program_big_parser", "body")},
    };
    return common_state_name(state, table);
}

std::int32_t block_formula_parser::feed(const std::string& token, bool)
{
    // A finished or failed statement ignores every further token.
    if (is_done() || is_error())
        return state_;
    // Whitespace is dropped in every state but the name state, so an expression typed as "a + b"
    // is collected as "a+b"; in the name state space tokens go on to the switch.
    if (is_space_token(token) && state_ != 1)
        return state_;

    switch (state_) {
    case 0:
        // An embedded parser keeps name_ as it is and re-feeds this token in the body state;
        // otherwise the token falls through to the name state.
        if (!embedded_)
            name_.clear();
        text_.clear();
        expression_.clear();
        public_ = false;
        state_ = embedded_ ? 4 : 1;
        if (state_ == 4)
            return feed(token, false);
        // fall through
    case 1:
        if (token == "=") {
            if (text_scan::trim(name_).empty()) {
                set_error(ERR_EMPTY_NAME, false);
                break;
            }
            std::string name = name_;
            // A leading "public" followed by whitespace marks the result public: "public  total"
            // yields public_ true and the name "total", while "publicity" stays a plain name.
            if (name.size() > 6 && name.compare(0, 6, "public") == 0
                && (name[6] == ' ' || name[6] == '\t' || name[6] == '\n')) {
                name.erase(0, 6);
                public_ = true;
            }
            name = text_scan::trim(name);
            if (name.empty()) {
                set_error(ERR_EMPTY_NAME, false);
                break;
            }
            if (name.find_first_of(" \n\t") != std::string::npos)
                set_error(ERR_BLOCK_NAME_CONTAIN_SPACE, true);
            name_ = name;
            state_ = 3;
        } else if (is_name_token(token)) {
            name_ += token;
        } else {
            set_error(ERR_TOKEN, false);
        }
        break;
    case 3:
        if (token == "[")
            state_ = 4;
        else
            set_error(ERR_TOKEN, false);
        break;
    case 4:
        // Every token up to "]" is appended to the expression; once compile has run, the done or
        // error state makes feed ignore later tokens.
        if (token == "]")
            compile();
        else
            expression_ += token;
        break;
    default:
        break;
    }
    return state_;
}

void block_formula_parser::compile()
{
    program prog;
    if (public_)
        prog.register_name(name_, std::string(), false);

    const inline_formula_compilation compiled = compile_inline_formula(expression_, prog);
    // Status 1 maps to an empty argument, 2 and 3 to an invalid formula, and any other non-zero
    // value to a token error; in each of these cases text_ is left unchanged.
    if (compiled.status == 1) {
        set_error(ERR_ARG_EMPTY, false);
        return;
    }
    if (compiled.status == 2 || compiled.status == 3) {
        set_error(ERR_INVALID_FORMULA, false);
        return;
    }
    if (compiled.status != 0) {
        set_error(ERR_TOKEN, false);
        return;
    }

    // The statements are written from a user subprogram of the scratch program, so that the
    // writer marks a public result.
    prog.push_back(subprogram(false));
    subprogram& blocks = prog.at(prog.size() - 1);
    for (const block& b : compiled.blocks)
        blocks.push_back(b);

    if (name_.empty())
        name_ = placeholder_name;
    if (!embedded_)
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
            blocks.at(i).set_name((boost::format("%s1_block%d") % inline_formula_marker() % (i + 1)).str());

    // The blocks are written as text under name_ before the argN references are replaced, so the
    // inserted argument names are never rescanned.
    text_ = replace_argument_refs(subprogram_text(blocks, "\n", name_), compiled.argument_names);
    set_state(done_state);
}
