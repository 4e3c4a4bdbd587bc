/*
 * Turns program text into the blocks of a subprogram, and provides the name helpers the editors
 * share. parse rejects a line with several blocks, optionally flattens structured text, and parses
 * statements, reporting any unparsed tail as a syntax error. build_blocks then runs two passes.
 * The first sets each block's operation, name and comment and registers public names. The second
 * resolves each argument text, in a fixed order of precedence, to a number, argument, reference,
 * id, title, call hash or foreign public name. The names table used is the root program's for
 * generated subprograms and the parent's otherwise, and it is restored when building throws.
 */
#include "zelta7/text/program_text_parser.h"

#include "common/exception.h"
#include "common/string_case.h"
#include "common/translation.h"
#include "zelta7/channels/channel.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/table.h"
#include "zelta7/program/block_checks.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/text/line_parsers.h"
#include "zelta7/text/program_text_writer.h"
#include "zelta7/text/subprogram_grammar.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

// Errors of the parse carry the parser's own place in the exceptions log.
#define THROW_PARSE_ERROR(error)                                                                  \
    ::throw_logged((error), boost::format("%s > %s > line %d") % "program_parser"                \
                                % "program_parser::parse" % __LINE__)

// The pattern is built once; group 1 holds the digits, so "arg3" gives 2.
int arg_index(const std::string& text)
{
    static const boost::regex re(arg_name_regex(false));
    boost::smatch m;
    if (!boost::regex_match(text, m, re))
        return -1;
    return std::stoi(m[1].str()) - 1;
}

std::string reference_base_name(const std::string& text)
{
    // Built once: the four reference patterns as alternatives, optionally followed by an
    // underscore suffix; group 1 is the reference part.
    static const boost::regex re((boost::format("(%s|%s|%s|%s)(_.*)?") % channel::name_regex(false)
                                  % regulator::id_pattern(false) % table::id_pattern(false)
                                  % arg_name_regex(false))
                                     .str());
    boost::smatch m;
    if (!boost::regex_match(text, m, re))
        return std::string();
    return m[1].str();
}

// For example, 6 bytes with max_bytes 4, where byte 4 continues a character whose lead is byte 3:
// n steps back to 3, and 3 bytes are returned.
std::string utf8_prefix(const std::string& text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes)
        return text;
    std::size_t n = max_bytes;
    // Step back over continuation bytes so that the cut falls before a character's lead byte.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

namespace {

bool is_jump(std::uint32_t opcode)
{
    return opcode == OP_GOTO || opcode == OP_IF_GOTO || opcode == OP_DYN_GOTO || opcode == OP_DYN_IF_GOTO;
}

// Generated subprograms resolve names through the root's program, falling back to the parent when
// there is no root; the result is null when the parent is not a program.
const program* resolution_program(const subprogram& target)
{
    if (target.is_generated()) {
        if (const zelta7* root = target.root())
            return &root->prog;
    }
    return dynamic_cast<const program*>(target.parent());
}

// A text that cnumber::parse finds out of range gives an invalid cnumber; only out_of_range is
// caught here.
cnumber parse_reference(const std::string& text)
{
    try {
        return cnumber::parse(text);
    } catch (const std::out_of_range&) {
        return cnumber();
    }
}

// The blocks of the subprogram by title: the first block of each title ignoring case, and
// every title in exact case in sorted order for the search by beginning.
class block_titles {
public:
    explicit block_titles(const subprogram& s)
    {
        sorted_.reserve(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) {
            const std::string title = s.at(i).title_at(i);
            // emplace keeps the earlier entry, so titles that differ only in case resolve to the
            // lowest block index.
            first_.emplace(to_upper(title), static_cast<int>(i));
            sorted_.emplace_back(title, static_cast<int>(i));
        }
        // Pairs sort by title, then by block index.
        std::sort(sorted_.begin(), sorted_.end());
    }

    // The first block whose title equals name ignoring case; -1 for none.
    int find(const std::string& name) const
    {
        const auto it = first_.find(to_upper(name));
        return it == first_.end() ? -1 : it->second;
    }

    // The first block, in block order, whose title begins with head; -1 for none.
    int find_beginning(const std::string& head) const
    {
        int best = -1;
        // Starting from lower_bound with index -1, the loop walks the run of titles that share the
        // prefix and keeps the smallest block index, because sorted order follows titles, not
        // block order.
        for (auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(head, -1));
             it != sorted_.end() && it->first.compare(0, head.size(), head) == 0; ++it)
            if (best < 0 || it->second < best)
                best = it->second;
        return best;
    }

private:
    std::unordered_map<std::string, int> first_;
    std::vector<std::pair<std::string, int>> sorted_;
};

void build_blocks(const std::vector<block_statement>& statements, subprogram& target, program* names_program);

// A public name declared by another subprogram of the program that still exists.
bool declared_elsewhere(const program& p, const std::string& name, const subprogram& target)
{
    const std::string upper = to_upper(name);
    const std::uint32_t own = name_hash(target.caption());
    for (const name_hash_record& r : p.names) {
        // Records for the whole program (cap_hash 0) and records under the target's own caption do
        // not count.
        if (r.cap_hash == 0 || r.cap_hash == own || to_upper(r.name) != upper)
            continue;
        // A record counts only while some other subprogram still bears a caption with that hash.
        for (const subprogram& s : p)
            if (&s != &target && name_hash(s.caption()) == r.cap_hash)
                return true;
    }
    return false;
}

} // namespace

void program_parser::parse(const std::string& text, subprogram& target, bool structured)
{
    const std::string line = find_multi_block_line(text);
    if (!line.empty())
        THROW_PARSE_ERROR(exception(tr_format("program", "Only one block must be in string '%s'", line)));

    std::string source;
    if (structured) {
        // Structured text is flattened into source, and a line break is appended after it.
        parse_structured_text(text, source);
        source += "\n";
    } else {
        source = text;
    }

    std::vector<block_statement> statements;
    const std::size_t stop = parse_statements(source, statements);
    // The parser stopped before the end. Trailing whitespace is dropped, and at most 100 bytes
    // from the stop offset are shown; a stop inside that whitespace shows an empty rest.
    if (stop != source.size()) {
        std::string trimmed = source;
        while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
            trimmed.pop_back();
        const std::string rest = stop < trimmed.size() ? trimmed.substr(stop) : std::string();
        THROW_PARSE_ERROR(program::syntax_error(target, utf8_prefix(rest, 100), static_cast<std::int32_t>(stop)));
    }

    // One block per statement; build_blocks fills them by index.
    target.resize(statements.size());
    // The names table is written through this pointer when public names are registered.
    program* names_program = const_cast<program*>(resolution_program(target));
    // A text that fails takes back the public names it registered.
    const std::vector<name_hash_record> names_before =
        names_program ? names_program->names : std::vector<name_hash_record>();
    try {
        build_blocks(statements, target, names_program);
    } catch (...) {
        if (names_program)
            names_program->names = names_before;
        // The original exception propagates after the names are restored.
        throw;
    }
}

namespace {

void build_blocks(const std::vector<block_statement>& statements, subprogram& target, program* names_program)
{

    // Pass one gives every block its final title and registers public names before any argument is
    // read, so that pass two can resolve references to later blocks.
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const block_statement& st = statements[i];
        block& b = target.at(i);
        b.algorithm = tagged_enum<block_type_definition>(st.operation);
        b.name = st.name;
        if (st.comment)
            b.comment = *st.comment;
        if (st.is_public && names_program)
            names_program->register_name(b.title_at(i), target.caption(), false);
    }

    // The titles are indexed after pass one, from the titles the blocks now bear.
    const block_titles titles(target);

    for (std::size_t i = 0; i < statements.size(); ++i) {
        const block_statement& st = statements[i];
        if (!st.arguments)
            continue;
        block& b = target.at(i);
        const std::uint32_t opcode = b.algorithm.value();
        for (const statement_argument& a : *st.arguments) {
            // A block holds at most block::max_args arguments; one more is a syntax error.
            if (b.args.size() >= block::max_args)
                THROW_PARSE_ERROR(program::syntax_error(
                    target, tr_format("validator", "Block %s too many arguments (max 32)", b.algorithm.caption()), 0));
            const std::size_t j = b.args.size();
            if (const float* number = boost::get<float>(&a.operand)) {
                b.add_value_arg(*number, a.inverted);
                continue;
            }
            const std::string& t = boost::get<std::string>(a.operand);

            // Argument names, also with a suffix such as arg2_speed, become argument references.
            const int k = arg_index(reference_base_name(t));
            if (k >= 0 && k <= 32) {
                b.add_ref_arg(cnumber::from_argument(static_cast<std::uint32_t>(k)), a.inverted);
                continue;
            }
            // Then comes text that cnumber::parse reads as a valid reference.
            const cnumber ref = parse_reference(t);
            if (ref.is_valid()) {
                b.add_ref_arg(ref, a.inverted);
                continue;
            }
            if (names_program) {
                // Then comes a program id. by_id lets the writer print the id back instead of the
                // raw reference.
                const cnumber id_ref = names_program->find_prog_id(true, t);
                if (id_ref.is_valid()) {
                    b.add_ref_arg(id_ref, a.inverted);
                    b.args[b.args.size() - 1].by_id = true;
                    continue;
                }
                const std::string upper = to_upper(t);
                bool whole_program_name = false;
                // Then a name registered for the whole program (cap_hash 0) becomes a
                // subprogram-name reference.
                for (const name_hash_record& r : names_program->names)
                    if (r.cap_hash == 0 && to_upper(r.name) == upper) {
                        whole_program_name = true;
                        break;
                    }
                if (whole_program_name) {
                    b.add_ref_arg(cnumber::from_subprogram(t), a.inverted);
                    continue;
                }
            }
            // Then comes a block title of this subprogram, ignoring case.
            const int m = titles.find(t);
            if (m >= 0) {
                if (is_jump(opcode)) {
                    // A jump onto a statement with inline formulas lands on the first block
                    // those formulas produced, so that they are computed first.
                    int entry = -1;
                    // The first three inline formula names are tried in order; for such a jump the
                    // argument's inversion mark is not kept.
                    for (int f = 0; f < 3 && entry < 0; ++f)
                        entry = titles.find_beginning(inline_formula_arg_name(t, f));
                    if (entry >= 0) {
                        b.add_ref_arg(cnumber(cnumber::block_code, static_cast<std::uint32_t>(entry)), false);
                        continue;
                    }
                }
                b.add_ref_arg(cnumber(cnumber::block_code, static_cast<std::uint32_t>(m)), a.inverted);
                continue;
            }
            // The first argument of a call that matches no title is stored as the number of its
            // name hash; the writer maps it back through called_caption.
            if ((opcode == OP_CALL || opcode == OP_DYN_CALL) && j == 0) {
                b.add_value_arg(static_cast<float>(name_hash(t)), a.inverted);
                continue;
            }
            // A block another subprogram declares public is referenced by its name; the
            // image resolves the name to the block's position. Asked last, so that every
            // text that names something nearer keeps its meaning.
            if (names_program && declared_elsewhere(*names_program, t, target)) {
                b.add_ref_arg(cnumber::from_subprogram(t), a.inverted);
                continue;
            }
            // Nothing matched. parse then restores the names registered by this text.
            THROW_PARSE_ERROR(program::argument_not_found(st.name, t));
        }
    }
}

} // namespace
