/*
 * Builds each program error's message in the "program" translation context and hands it to the
 * exception base. Where a message has parameters, boost::format fills them in after translation,
 * so translators keep the %s and %d marks. The destructors are defaulted out of line.
 */
#include "zelta7/program/program_errors.h"

#include "common/translation.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/unit.h"

#include <boost/format.hpp>

namespace {

} // namespace

// The block name only enters the message, while the argument name is also kept, in argument.
program_errors::argument_not_found::argument_not_found(const std::string& block_name,
                                                       const std::string& argument_name)
    : exception(boost::format(tr_utf8("program", "Block %s: Argument name not found: \"%s\"")) % block_name
                % argument_name),
      argument(argument_name)
{
}

program_errors::argument_not_found::~argument_not_found() noexcept = default;

// Only this form fills near_text, source_name and offset. The caption is read twice, once for the
// message and once for source_name.
program_errors::syntax_error::syntax_error(const subprogram& source, const std::string& near,
                                           std::int32_t at)
    : exception(boost::format(tr_utf8("program", "%s: syntax error near %s")) % source.caption() % near),
      near_text(near),
      source_name(source.caption()),
      offset(at)
{
}

// Only the message carries the name and line, so near_text, source_name and statement stay empty
// and offset stays 0.
program_errors::syntax_error::syntax_error(const std::string& name, const std::string& near, int line)
    : exception(boost::format(tr_utf8("program", "%s (Line%d): syntax error near %s")) % name % line % near)
{
}

// The message is used as given, with no translation or formatting here, and statement keeps the
// rejected line.
program_errors::syntax_error::syntax_error(const std::string& message, const std::string& line_text)
    : exception(message), statement(line_text)
{
}

program_errors::syntax_error::~syntax_error() noexcept = default;

program_errors::invalid_format::invalid_format() : exception(tr_utf8("program", "Invalid program format")) {}
program_errors::invalid_format::~invalid_format() noexcept = default;

program_errors::block_id_overflow::block_id_overflow() : exception(tr_utf8("program", "Block ID overflow")) {}
program_errors::block_id_overflow::~block_id_overflow() noexcept = default;

program_errors::invalid_format_empty_block::invalid_format_empty_block()
    : exception(tr_utf8("program", "Invalid program format: empty block"))
{
}
program_errors::invalid_format_empty_block::~invalid_format_empty_block() noexcept = default;

program_errors::invalid_format_first_block_name::invalid_format_first_block_name()
    : exception(tr_utf8("program", "Invalid program format: first block name"))
{
}
program_errors::invalid_format_first_block_name::~invalid_format_first_block_name() noexcept = default;

program_errors::invalid_block_format::invalid_block_format(const std::string& detail)
    : exception(boost::format(tr_utf8("program", "Invalid block format - %s")) % detail)
{
}
program_errors::invalid_block_format::~invalid_block_format() noexcept = default;
