// The analog output formula language: an infix expression language whose parse builds
// function blocks as it goes, so that a successful parse leaves the compiled subprogram.
//
// Output mode is the formula of an analog output (arithmetic only); inline mode is a
// formula written in program text (comparisons, "&&", "||", "!", more functions, and free
// identifiers that become arguments of the generated subprogram). One grammar serves one
// parse. The Spirit grammar itself stays inside its source file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class program;
class subprogram;

class aout_formula_grammar {
public:
    // Fills the name tables from the program (null: an empty program) and the catalogue.
    // compiling: errors go to the exceptions log, and the boundary operand "AI1.50" of the
    // rewritten text is accepted; otherwise (the text check) a channel reference outside its
    // group is an error and nothing is logged.
    aout_formula_grammar(const program* prog, bool inline_mode, bool compiling);
    ~aout_formula_grammar();
    aout_formula_grammar(const aout_formula_grammar&) = delete;
    aout_formula_grammar& operator=(const aout_formula_grammar&) = delete;

    // Parses the text as a phrase, skipping white space; stop is how far it got. Throws
    // aout_formula::syntax_error where the text breaks a required form.
    bool parse(const std::string& text, std::size_t& stop);

    const std::vector<std::string>& argument_names() const;
    // The parse left something to compute: a block or an operand.
    bool has_result() const;
    // The compiled subprogram; a formula that is a single operand gets one ADD block of it.
    subprogram& emit_blocks();

    struct impl;

private:
    std::unique_ptr<impl> impl_;
};

// Reads a whole text as a number of the language ("1,5", "-2e3", "nan"); false when the text
// is not exactly one number.
bool read_formula_number(const std::string& text, float& value);
