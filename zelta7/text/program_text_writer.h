// Program text: one statement per block, and the names both the writer and the parsers use.
#pragma once

#include <string>

class block;
class subprogram;

// "arg%d" with i + 1: the name of subprogram argument i (0-based).
std::string arg_name(int i);
// The pattern of default subprogram names: "sub", one to three digits, then any letters,
// digits and underscores; group 1 is the number.
std::string sub_name_regex();
// prefix + "_" + name, or the name alone when there is no prefix.
std::string prefixed_name(const std::string& prefix, const std::string& name);
// "inline_formula_argument": part of the name of every block an inline formula produced.
const std::string& inline_formula_marker();
// "%s_%s%d" of name, the marker and k + 1: the block holding inline formula argument k of
// the statement called name.
std::string inline_formula_arg_name(const std::string& name, int k);
// The block's title holds the marker.
bool is_inline_formula_arg(const block& b);

// The statements of every block of s, joined by separator (a line break instead where the
// previous block had a comment and the separator is not one), with a final "\n" when not
// empty. A dangling block reference raises program::argument_not_found.
std::string subprogram_text(const subprogram& s, const std::string& separator,
                            const std::string& prefix = std::string());

// A number as the program text writes it: "%g" in the classic "C" locale.
std::string program_number_text(float value);
