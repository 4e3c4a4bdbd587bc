// The analog output formula language: an infix expression language whose parse builds
// function blocks as it goes, so that a successful parse leaves the compiled subprogram.
//
// Output mode is the formula of an analog output (arithmetic only); inline mode is a
// formula written in program text (comparisons, "&&", "||", "!", more functions, and free
// identifiers that become arguments of the generated subprogram). One grammar serves one
// parse at a time; reset readies it for the next. The Spirit grammar itself stays inside
// its source file.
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

    // Forgets what the last parse built, so that the grammar, whose name tables and rules
    // cost far more than a parse, serves the next text as a new one would.
    void reset();

    const std::vector<std::string>& argument_names() const;
    // The parse left something to compute: a block or an operand.
    bool has_result() const;
    // The compiled subprogram; a formula that is a single operand gets one ADD block of it.
    subprogram& emit_blocks();

    struct impl;

private:
    std::unique_ptr<impl> impl_;
};

// Compiles many texts against one program with one grammar for each mode, so that the name
// tables and rules are built once rather than for every text (a project's load compiles
// every formula in use). Each result is that of aout_formula::compile; the program must
// stay as it is while the compiler is in use.
class aout_formula_compiler {
public:
    explicit aout_formula_compiler(const program* prog);
    aout_formula_compiler(const aout_formula_compiler&) = delete;
    aout_formula_compiler& operator=(const aout_formula_compiler&) = delete;
    ~aout_formula_compiler();

    subprogram& compile(subprogram& out, const std::string& text, bool inline_mode);

private:
    const program* prog_;
    std::unique_ptr<aout_formula_grammar> grammars_[2];
};

// Reads a whole text as a number of the language ("1,5", "-2e3", "nan"); false when the text
// is not exactly one number.
bool read_formula_number(const std::string& text, float& value);
