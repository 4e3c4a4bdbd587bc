/*
 * Writes blocks back as program text and holds the naming helpers that the parsers share.
 * statement builds one "name = KEY(arg; arg)" line. The line carries a public mark taken from the
 * parent program's name records, then each argument as a block title or number, argument name,
 * subprogram name, program id or raw reference, with numbers in classic-locale form. str and
 * str_at require the block to belong to a subprogram and hand it to statement. subprogram_text
 * writes a whole subprogram strictly, passing each position along.
 */
#include "zelta7/text/program_text_writer.h"

#include "common/exception.h"
#include "common/string_case.h"
#include "zelta7/inversion_mark.h"
#include "zelta7/program/block.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/program/program_records.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <locale>
#include <sstream>

std::string arg_name(int i)
{
    // The inverse of arg_index: index 1 gives "arg2".
    return (boost::format("arg%d") % (i + 1)).str();
}

std::string sub_name_regex()
{
    return "[sS][uU][bB](\\d{1,3})[a-zA-Z0-9_]*";
}

std::string prefixed_name(const std::string& prefix, const std::string& name)
{
    return prefix.empty() ? name : prefix + "_" + name;
}

const std::string& inline_formula_marker()
{
    static const std::string marker = "inline_formula_argument";
    return marker;
}

std::string inline_formula_arg_name(const std::string& name, int k)
{
    // For example, name "x" and k 0 give "x_inline_formula_argument1".
    return (boost::format("%s_%s%d") % name % inline_formula_marker() % (k + 1)).str();
}

bool is_inline_formula_arg(const block& b)
{
    return b.title(false).find(inline_formula_marker()) != std::string::npos;
}

std::string program_number_text(float value)
{
    // Whatever the global locale says, the text always has a point and the C library's %g
    // form, so that the grammar reads it back.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Six significant digits: 0.1f prints "0.1", and 1234567 prints "1.23457e+06".
    out.precision(6);
    out << static_cast<double>(value);
    return out.str();
}

namespace {

void throw_argument_not_found(const std::string& block_name, const std::string& argument)
{
    ::throw_logged(program::argument_not_found(block_name, argument),
                   boost::format("%s > %s > line %d") % "program_parser" % "program_parser::str"
                       % __LINE__);
}

std::string called_caption(float value)
{
    // The value holds a name hash, truncated to an integer and masked to 16 bits; the first
    // subprogram name with that hash wins, and no match gives "invalid_sub_name".
    const auto hash = static_cast<std::uint32_t>(static_cast<std::int64_t>(value)) & 0xFFFFu;
    for (const std::string& caption : subprogram_names())
        if (name_hash(caption) == hash)
            return caption;
    return "invalid_sub_name";
}

// The statement of block b standing at position in s; the position is passed in so that a
// whole subprogram is written without searching for each block.
std::string statement(const subprogram* s, const block& b, std::size_t position, bool with_name,
                      bool block_numbers, bool strict, const std::string& prefix)
{
    // p is null when the parent is not a program, and then no public marks, subprogram names or
    // ids are written.
    const program* p = dynamic_cast<const program*>(s->parent());
    const std::size_t n = s->size();
    const std::string title = b.title_at(position);
    const bool generated = s->is_generated();

    std::string text;
    if (with_name) {
        if (!generated && p) {
            // Only a record that is not fake, for this title under this subprogram's caption,
            // marks the block public.
            const name_hash_record* r = p->find_name_record(title, s->caption());
            if (r && !r->fake)
                text += "public ";
        }
        // When a prefix is given, the last block is named by the prefix alone, and it is marked
        // public when a whole-program record bears that name.
        if (position + 1 == n && !prefix.empty()) {
            if (!generated && p && text.empty()) {
                const std::string wanted = to_upper(prefix);
                for (const name_hash_record& r : p->names)
                    if (r.cap_hash == 0 && to_upper(r.name) == wanted) {
                        text += "public ";
                        break;
                    }
            }
            text += prefix;
        } else {
            text += prefixed_name(prefix, title);
        }
        text += " = ";
    }

    text += b.algorithm.key();
    text += "(";
    const std::uint32_t opcode = b.algorithm.value();
    for (std::size_t i = 0; i < b.args.size(); ++i) {
        const block_arg& a = b.args[i];
        if (i > 0)
            text += "; ";
        if (a.inverted)
            text += inversion_mark;
        if (a.is_ref()) {
            const cnumber r = a.ref();
            if (r.is_block()) {
                // In-range references print as a number or a prefixed title. Out of range they
                // throw in strict mode and otherwise print "blockN", counted in 64 bits so that
                // the largest index does not wrap to 0.
                if (r.index < n) {
                    text += block_numbers ? "block" + std::to_string(r.index + 1)
                                          : prefixed_name(prefix, s->at(r.index).title_at(r.index));
                } else if (strict) {
                    throw_argument_not_found(with_name ? prefixed_name(prefix, title) : b.algorithm.key(),
                                             "block" + std::to_string(std::uint64_t(r.index) + 1));
                } else {
                    text += "block" + std::to_string(std::uint64_t(r.index) + 1);
                }
            } else if (r.is_argument()) {
                text += arg_name(static_cast<int>(r.index));
            } else if (r.is_subprogram()) {
                if (p)
                    text += p->name_by_hash(r.index);
            } else {
                std::string id;
                // A by_id argument prints its program id, falling back to the reference text when
                // the id is empty.
                if (!generated && a.by_id && p && p->root())
                    id = p->get_prog_id(r, true).id;
                text += id.empty() ? r.to_text() : id;
            }
        } else if (a.is_number()) {
            if ((opcode == OP_CALL || opcode == OP_DYN_CALL) && i == 0)
                text += called_caption(a.number());
            else
                text += program_number_text(a.number());
        }
    }
    text += ")";
    // The comment line comes before the statement, and only when the name is written.
    if (with_name && !b.comment.empty())
        text = "//" + b.comment + "\n" + text;
    return text;
}

} // namespace

std::string program_parser::str(const block& b, bool with_name, bool block_numbers, bool strict,
                                std::string prefix)
{
    // The block's own index serves as the position.
    return str_at(b, static_cast<std::size_t>(b.index()), with_name, block_numbers, strict, std::move(prefix));
}

std::string program_parser::str_at(const block& b, std::size_t position, bool with_name, bool block_numbers,
                                   bool strict, std::string prefix)
{
    const subprogram* s = dynamic_cast<const subprogram*>(b.parent());
    if (!s)
        THROW_LOGGED(exception("program_parser::str: the block belongs to no subprogram"));
    return statement(s, b, position, with_name, block_numbers, strict, prefix);
}

std::string subprogram_text(const subprogram& s, const std::string& separator, const std::string& prefix)
{
    std::string text;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i > 0)
            text += (separator != "\n" && !s.at(i - 1).comment.empty()) ? std::string("\n") : separator;
        // Strict mode: a reference to a block outside the subprogram throws instead of printing.
        text += statement(&s, s.at(i), i, true, false, true, prefix);
    }
    if (!text.empty())
        text += "\n";
    return text;
}
