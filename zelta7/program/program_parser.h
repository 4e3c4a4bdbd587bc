// The road between a subprogram's program text and its blocks, both ways.
#pragma once

#include <cstddef>
#include <string>

class block;
class subprogram;

class program_parser {
public:
    // Builds the blocks of target, whose block list is empty, from text (structured: the
    // text may hold conditional structures and formulas). Program text that does not parse
    // raises the program's syntax errors. Not re-entrant: the line parsers keep run-wide
    // state.
    static void parse(const std::string& text, subprogram& target, bool structured);

    // The statement of one block of a subprogram. with_name adds the public mark, the name,
    // " = " and the comment line; block_numbers writes references to blocks of the same
    // subprogram as "block" and their position; strict makes a reference past the last block
    // an error; prefix goes with "_" before every block name and names the last block alone.
    static std::string str(const block& b, bool with_name, bool block_numbers, bool strict,
                           std::string prefix);
    // The same for the block standing at position in its subprogram: a caller walking a whole
    // subprogram knows it, and finding it again for each block made the walk quadratic.
    static std::string str_at(const block& b, std::size_t position, bool with_name, bool block_numbers,
                              bool strict, std::string prefix);
};
