/*
 * Checks, compiles, renders, compares and stores a formula held as text. status and check_text
 * parse the text with a non-compiling grammar and turn a syntax error or an unread remainder into
 * a message. to_subprogram first runs the text through rewrite_for_compilation, which puts the
 * boundary operand after the opening parenthesis of variable-count calls, then compiles it with a
 * fresh grammar or with an aout_formula_compiler that keeps one grammar per mode and resets it
 * between formulas. A failed compilation yields an empty subprogram instead of an exception.
 * compare compiles both formulas against the same program and moves the block comparison's
 * messages onto the context.
 */
#include "zelta7/formulas/aout_formula.h"

#include "common/s11n.h"
#include "common/string_case.h"
#include "common/validator.h"
#include "common/translation.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/formulas/aout_formula_grammar.h"
#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/formulas/formula_render.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/unit.h"

#include <boost/format.hpp>

#include <algorithm>
#include <set>

// One row per status code: the numeric value, the key stored in files, and the translated caption
// that aout_formula_status_text puts before the message.
std::vector<tagged_enum_row> formula_status_definition::build()
{
    return {
        {ok, "ok", tr_utf8("aout_formula", "Formula is OK")},
        {empty, "empty", tr_utf8("aout_formula", "Formula is empty")},
        {invalid, "invalid", tr_utf8("aout_formula", "Formula is invalid")},
    };
}

const std::vector<tagged_enum_row>& formula_status_definition::values()
{
    // The rows come from build through the tagged_enum traits, which hand back the same vector on
    // every call.
    return tagged_enum_traits<formula_status_definition>::definitions();
}

namespace {

// A format filled with what it has placeholders for, so that a translation with fewer or
// more placeholders still gives a message.
std::string format_lenient(const std::string& pattern, const std::string& a,
                           const std::string& b = std::string())
{
    boost::format f(pattern);
    // Clearing the two argument-count bits keeps a translated pattern with fewer or more
    // placeholders than arguments from throwing when it is fed.
    f.exceptions(boost::io::all_error_bits ^ (boost::io::too_many_args_bit | boost::io::too_few_args_bit));
    return (f % a % b).str();
}

std::string syntax_error_what(std::uint32_t position, const std::string& description,
                              const std::string& source)
{
    // Position 0 and a position past the end both show the whole source; otherwise the message
    // shows the text from the fault onward, e.g. source "a+*b" at position 2 shows "*b".
    const std::string rest = position == 0 || position > source.size() ? source : source.substr(position);
    if (description.empty())
        return format_lenient(tr_utf8("doutput", "Syntax error at \"%1%\""), rest);
    return format_lenient(tr_utf8("doutput", "Syntax error: expecting %2% here: \"%1%\""), rest, description);
}

const program& empty_program()
{
    // One shared default program stands in whenever a caller passes a null program, so the grammar
    // always has a program to read identifiers and subprograms from.
    static const program none;
    return none;
}

bool is_word_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The lower-case names that get a boundary operand in the mode.
const std::set<std::string>& variable_count_names(bool inline_mode)
{
    // Both sets are built once on first use. Output mode takes only the variable-count block
    // types, while inline mode takes every catalogue key, all lower-cased so that lookups ignore
    // case.
    static const std::set<std::string> output = [] {
        std::set<std::string> names;
        for (std::uint32_t type : formula_variable_count_types())
            names.insert(to_lower(tagged_enum<block_type_definition>::key(type)));
        return names;
    }();
    static const std::set<std::string> all = [] {
        std::set<std::string> names;
        for (const block_info& row : block_type_definition::values())
            names.insert(to_lower(row.key));
        return names;
    }();
    return inline_mode ? all : output;
}

} // namespace

aout_formula::syntax_error::syntax_error(const std::string& text, std::uint32_t position,
                                         const std::string& description, const std::string& source)
    : exception(syntax_error_what(position, description, source)), text(text), position(position)
{
}

aout_formula::syntax_error::~syntax_error() noexcept = default;

aout_formula::aout_formula(const std::string& text, bool inline_mode)
    : text(text), inline_mode(inline_mode)
{
}

aout_formula::~aout_formula() = default;

// ---- status ---------------------------------------------------------------------------------

std::pair<formula_status, std::string> aout_formula::status(const program* prog) const
{
    // An empty text is reported before any parse, so it never reaches the grammar and never gets a
    // message.
    if (text.empty())
        return {formula_status(empty), std::string()};
    std::string message;
    // check_text leaves message empty exactly when the text reads completely and builds something;
    // any other outcome puts the text after the status caption.
    check_text(message, text, prog, inline_mode);
    if (!message.empty())
        return {formula_status(invalid), message};
    return {formula_status(ok), std::string()};
}

std::string aout_formula_status_text(const std::pair<formula_status, std::string>& status)
{
    return status.first.caption() + status.second;
}

void aout_formula::check_text(std::string& message, const std::string& source, const program* prog,
                              bool inline_mode) const
{
    // The grammar is built with compiling false, so its syntax errors are thrown without going to
    // the exceptions log, and a check leaves the log untouched.
    aout_formula_grammar grammar(prog ? prog : &empty_program(), inline_mode, false);
    std::size_t stop = 0;
    bool matched = false;
    try {
        matched = grammar.parse(source, stop);
    } catch (const syntax_error& e) {
        message = e.text;
        return;
    }
    // A parse that fails outright shows the whole text, while a parse that stops early shows what
    // it left unread, e.g. "a++b" reads "a" and reports "++b".
    if (!matched || stop != source.size()) {
        message = tr_utf8("aout_formula", " : unknown param \"") + (matched ? source.substr(stop) : source) + "\"";
        return;
    }
    // A text that reads but leaves nothing to compute would compile to no block.
    if (!grammar.has_result()) {
        message = tr_utf8("aout_formula", " : unknown param \"") + source + "\"";
        return;
    }
    // argument_names changes only when the check succeeds, so a failed check keeps the names found
    // by the last good one.
    argument_names = grammar.argument_names();
    message.clear();
}

// ---- compilation ----------------------------------------------------------------------------

subprogram& aout_formula::compile(subprogram& out, const std::string& source, const program* prog,
                                  bool inline_mode)
{
    try {
        // With compiling true, every syntax error is logged where raise throws it before it
        // reaches the catch below.
        aout_formula_grammar grammar(prog ? prog : &empty_program(), inline_mode, true);
        std::size_t stop = 0;
        // A partial read counts as failure: a formula compiles only when the whole text is
        // consumed.
        if (grammar.parse(source, stop) && stop == source.size()) {
            out = grammar.emit_blocks();
            return out;
        }
    } catch (const syntax_error&) {
        // Logged where it was raised; the formula simply compiles to nothing.
    } catch (const std::exception&) {
    }
    // Every failure path ends here, so out never keeps blocks from an earlier formula or from a
    // half-built parse.
    out = subprogram(true);
    return out;
}

subprogram& aout_formula::to_subprogram(subprogram& out, const program* prog) const
{
    // The text is rewritten first, because the grammar treats a variable-count call's arguments as
    // bounded only by the boundary operand that the rewrite inserts.
    compile(out, rewrite_for_compilation(text, inline_mode), prog, inline_mode);
    block_count = static_cast<std::uint32_t>(out.size());
    return out;
}

subprogram& aout_formula::to_subprogram(subprogram& out, aout_formula_compiler& compiler) const
{
    // Same path as the overload above, but the compiler's cached grammar is reused instead of
    // building a new one from the program.
    compiler.compile(out, rewrite_for_compilation(text, inline_mode), inline_mode);
    block_count = static_cast<std::uint32_t>(out.size());
    return out;
}

aout_formula_compiler::aout_formula_compiler(const program* prog) : prog_(prog) {}

aout_formula_compiler::~aout_formula_compiler() = default;

subprogram& aout_formula_compiler::compile(subprogram& out, const std::string& source, bool inline_mode)
{
    try {
        // Slot 0 holds the output-mode grammar and slot 1 the inline-mode one, because the two
        // modes build different rule sets.
        std::unique_ptr<aout_formula_grammar>& grammar = grammars_[inline_mode ? 1 : 0];
        // A reused grammar must be reset, or the operands, blocks and argument names of the
        // previous formula would leak into this one. The program's tables are kept from
        // construction.
        if (grammar)
            grammar->reset();
        else
            grammar = std::make_unique<aout_formula_grammar>(prog_ ? prog_ : &empty_program(), inline_mode, true);
        std::size_t stop = 0;
        if (grammar->parse(source, stop) && stop == source.size()) {
            out = grammar->emit_blocks();
            return out;
        }
    } catch (const aout_formula::syntax_error&) {
        // Logged where it was raised; the formula simply compiles to nothing.
    } catch (const std::exception&) {
    }
    out = subprogram(true);
    return out;
}

std::string aout_formula::rewrite_for_compilation(const std::string& text, bool inline_mode)
{
    // sys_error is matched before the names set and written in lower case whatever its case in the
    // text; only inline mode remembers it for the parenthesis that follows.
    static const std::string sys_error = "sys_error";
    const std::set<std::string>& names = variable_count_names(inline_mode);
    std::string out;
    std::string remembered;
    std::size_t i = 0;
    // The output copies the text character by character, and a remembered name causes the boundary
    // operand to be inserted right after its "(".
    while (i < text.size()) {
        // A name is matched in a window of at most 20 characters, and only as a whole word:
        // the one window that can match is the word that starts at i.
        if ((i == 0 || !is_word_char(text[i - 1])) && is_word_char(text[i])) {
            std::size_t after = i;
            while (after < text.size() && is_word_char(text[after]))
                ++after;
            // A word longer than 20 characters is copied unchanged; its remaining characters
            // follow a word character, so none of them starts a new match.
            if (after - i <= 20) {
                const std::string window = text.substr(i, after - i);
                const std::string lower = to_lower(window);
                if (lower == sys_error) {
                    out += sys_error;
                    i = after;
                    if (inline_mode)
                        remembered = sys_error;
                } else if (names.count(lower) != 0) {
                    // A variable-count name keeps its original spelling in the output; only the
                    // lookup is case-blind.
                    out += window;
                    i = after;
                    remembered = window;
                }
            }
        }
        // After a name that ends the text, there is no character left to copy.
        if (i >= text.size())
            break;
        // Example: "mean_sel(AI1.1; AI1.2)" becomes "mean_sel(AI1.50;AI1.1; AI1.2)". For sys_error
        // the operand is added without the following ";".
        if (!remembered.empty() && text[i] == '(') {
            out += "(";
            out += (boost::format("AI1.%d") % 50).str();
            if (to_lower(remembered) != sys_error)
                out += ";";
            remembered.clear();
            ++i;
            continue;
        }
        // Blanks between a name and its "(" keep the name remembered, so "max (" is rewritten as
        // well; any other character cancels it.
        if (!is_blank(text[i]))
            remembered.clear();
        out += text[i];
        ++i;
    }
    return out;
}

// ---- rendering, comparison, project file ------------------------------------------------------

void aout_formula::set_from_subprogram(const subprogram& blocks)
{
    // The text comes from the renderer, so a formula read as blocks becomes editable text, and
    // block_count records how many blocks it was rendered from.
    text = render(blocks);
    block_count = static_cast<std::uint32_t>(blocks.size());
}

bool aout_formula::compare(validator* store, const aout_formula& other, const unit* context) const
{
    // The context itself is used when it is a program; otherwise the program is taken from the
    // configuration above it. A null context, or a root with no program, leaves prog null, and
    // compilation then falls back to the empty program.
    const program* prog = dynamic_cast<const program*>(context);
    if (!prog && context)
        prog = config_program(context->root());
    subprogram theirs(true);
    subprogram ours(true);
    other.to_subprogram(theirs, prog);
    to_subprogram(ours, prog);
    // Without a store, only the equality result of the block comparison is wanted.
    if (!store)
        return ours.compare(nullptr, theirs, context);
    // The block comparison names the compiled subprograms, which end here: its messages are
    // the context's.
    validator local(store->root);
    // The local validator copies the store's root and debug mode so that the block comparison
    // reports as the store would.
    local.debug_mode = store->debug_mode;
    const bool same = ours.compare(&local, theirs, context);
    for (validator_message m : local.messages) {
        if (m.object != context) {
            m.object = context;
            m.source = context ? context->display_name() : std::string();
        }
        store->messages.push_back(m);
    }
    return same;
}

// The trailing flag writes the key even for an empty text, as the header states.
void aout_formula::save(s11n::storage& node) const { node.put("text", text, true); }

// The text is read into place; a node without the key leaves the current text as it was.
void aout_formula::load(const s11n::storage& node) { node.get("text", text); }
