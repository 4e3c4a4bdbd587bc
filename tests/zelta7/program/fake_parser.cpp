// Stands in for the program text parser in these tests: it reads the plain statement form
// "[name =] operation(number; number ...)", one statement a line, which the real parser reads
// the same way. Remove this file when the library gets its parser.
#include "common/exception.h"
#include "common/string_case.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/program/subprogram.h"

#include <cstdlib>
#include <sstream>

namespace {

// Trims spaces, tabs and carriage returns from both ends; text made only of these gives an empty
// string.
std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

// The bool argument is not read here. Each line adds at most one block to target, in line order,
// and blocks added for earlier lines stay in target when a later line throws.
void program_parser::parse(const std::string& text, subprogram& target, bool)
{
    std::istringstream in(text);
    std::string line;
    // Character offset of the current line within text, passed to syntax_error; the +1 counts the
    // newline getline removed, so for "a(1)\nb(2)" the second line starts at 5.
    std::size_t offset = 0;
    while (std::getline(in, line)) {
        const std::size_t line_offset = offset;
        offset += line.size() + 1;
        // Text after the first "//" is dropped, so blank lines and lines holding only a comment
        // are skipped.
        std::string statement = trim(line.substr(0, line.find("//")));
        if (statement.empty())
            continue;
        std::string name;
        // The first '=' splits off the block name; without one the name stays empty.
        const auto eq = statement.find('=');
        if (eq != std::string::npos) {
            name = trim(statement.substr(0, eq));
            statement = trim(statement.substr(eq + 1));
        }
        const auto open = statement.find('(');
        // Taking the last ')' keeps inner parentheses in the argument text; a missing or misplaced
        // bracket is reported with the raw line and its offset.
        const auto close = statement.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            THROW_LOGGED(program::syntax_error(target, line, static_cast<std::int32_t>(line_offset)));
        // Lowercased before the lookup in tagged_enum<block_type_definition>, whose find_key
        // signals an unknown operation with std::out_of_range; that is turned into the same syntax
        // error.
        const std::string op = to_lower(trim(statement.substr(0, open)));
        std::uint32_t opcode = 0;
        try {
            opcode = tagged_enum<block_type_definition>::find_key(op).value;
        } catch (const std::out_of_range&) {
            THROW_LOGGED(program::syntax_error(target, line, static_cast<std::int32_t>(line_offset)));
        }
        block& b = target.add_block(opcode);
        b.name = name;
        std::istringstream args(statement.substr(open + 1, close - open - 1));
        std::string arg;
        // Empty pieces between ';' are skipped, so "add(1;;2)" gets two arguments; strtof yields 0
        // for text it cannot read.
        while (std::getline(args, arg, ';')) {
            arg = trim(arg);
            if (!arg.empty())
                b.add_value_arg(std::strtof(arg.c_str(), nullptr));
        }
    }
}
