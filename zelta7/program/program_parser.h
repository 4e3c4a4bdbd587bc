// The road from a subprogram's program text to its blocks.
#pragma once

#include <string>

class subprogram;

class program_parser {
public:
    // Builds the blocks of target, whose block list is empty, from text (structured: the
    // text may hold conditional structures and formulas). Program text that does not parse
    // raises the program's syntax errors.
    static void parse(const std::string& text, subprogram& target, bool structured);
};
