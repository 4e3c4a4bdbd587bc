// The grammar of plain program text: statements "[public] name = OPERATION(arguments)" with
// an optional comment at the very end of the text. Names are not resolved here.
#pragma once

#include <boost/optional.hpp>
#include <boost/variant.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct statement_argument {
    bool inverted = false;
    // A number, or the text of a reference or name exactly as written.
    boost::variant<float, std::string> operand;
};

struct block_statement {
    // The statement began with the public keyword.
    bool is_public = false;
    std::string name;
    // The opcode of the catalogue row named by the operation word.
    std::uint32_t operation = 0;
    // Absent when the brackets hold nothing.
    boost::optional<std::vector<statement_argument>> arguments;
    // Only a comment that runs to the end of the text is kept.
    boost::optional<std::string> comment;
};

// Parses text from its start into statements, skipping white space and line comments, and
// returns the offset where parsing stopped after a final skip: the text's size when all of
// it parsed.
std::size_t parse_statements(const std::string& text, std::vector<block_statement>& statements);
