// The formula that computes an analog output's value from other signals, and the formulas
// written inline in program text.
//
// A formula lives as its text: the project file keeps the text, and the blocks are derived
// by compiling it whenever they are needed (program image, program text, comparison with a
// device). A formula read back from a device exists only as blocks and becomes text again
// through the renderer. Parse errors stay inside: callers see statuses, messages and
// possibly empty subprograms.
#pragma once

#include "common/exception.h"
#include "common/tagged_enum.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace s11n {
class storage;
}
class aout_formula_compiler;
class program;
class subprogram;
class unit;
class validator;

struct formula_status_definition {
    TAGGED_ENUM_NAME(formula_status_definition);
    enum : std::uint32_t { ok = 0, empty = 1, invalid = 2 };
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};
typedef tagged_enum<formula_status_definition> formula_status;

class aout_formula {
public:
    enum status_code : std::uint32_t {
        ok = formula_status_definition::ok,
        empty = formula_status_definition::empty,
        invalid = formula_status_definition::invalid,
    };

    // A text that breaks the language. `text` is the message the caller shows after the
    // status caption; `position` the byte offset of the fault in the parsed text. what() is
    // the form the exceptions log gets.
    class syntax_error : public exception {
    public:
        syntax_error(const std::string& text, std::uint32_t position,
                     const std::string& description, const std::string& source);
        syntax_error(const syntax_error&) = default;
        ~syntax_error() noexcept override;

        std::string text;
        std::uint32_t position;
    };

    std::string text;
    // The blocks of the last to_subprogram or set_from_subprogram. Derived, so it changes
    // also on a const formula.
    mutable std::uint32_t block_count = 0;
    // False: an analog output's formula; true: a formula of program text.
    bool inline_mode = false;
    // The free identifiers of an inline formula in order of appearance, as the last text
    // check found them.
    mutable std::vector<std::string> argument_names;

    explicit aout_formula(const std::string& text = std::string(), bool inline_mode = false);
    aout_formula(const aout_formula&) = default;
    aout_formula& operator=(const aout_formula&) = default;
    ~aout_formula();

    bool is_empty() const { return text.empty(); }

    // {empty, ""} for an empty text; {invalid, message} when the text is no formula;
    // {ok, ""} otherwise. Writes nothing to the exceptions log. A null program stands for an
    // empty one.
    std::pair<formula_status, std::string> status(const program* prog) const;
    // The check behind status on any text: message empty when it is a formula of the mode.
    // Fills argument_names.
    void check_text(std::string& message, const std::string& text, const program* prog,
                    bool inline_mode) const;

    // Compiles the formula (with the boundary operands of its variable-count calls) into out;
    // an empty subprogram when the text does not compile. Sets block_count.
    subprogram& to_subprogram(subprogram& out, const program* prog) const;
    // The same through a compiler of the program, whose grammars many formulas share.
    subprogram& to_subprogram(subprogram& out, aout_formula_compiler& compiler) const;
    // Parses text as written and builds its blocks into out; out is emptied when the text is
    // not a formula. Nothing is thrown; syntax errors go to the exceptions log.
    static subprogram& compile(subprogram& out, const std::string& text, const program* prog,
                               bool inline_mode);
    // The text as the compiler reads it: "AI1.50" opens the arguments of every call of a
    // variable-count function (output mode) or of any catalogue block (inline mode).
    static std::string rewrite_for_compilation(const std::string& text, bool inline_mode);

    // The text rendered from compiled blocks; block_count their number.
    void set_from_subprogram(const subprogram& blocks);

    // Compiles both formulas against the program of context (context itself when it is a
    // program, the program of its configuration otherwise, an empty one outside a
    // configuration) and compares the blocks; differences go into the store about context.
    // True when equal. A null store only compares.
    bool compare(validator* store, const aout_formula& other, const unit* context) const;

    // The text under "text", also when empty; loading a node without "text" keeps the text.
    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);

    friend bool operator==(const aout_formula& a, const aout_formula& b)
    {
        return a.text == b.text && a.inline_mode == b.inline_mode;
    }
    friend bool operator!=(const aout_formula& a, const aout_formula& b) { return !(a == b); }
};

// The status line of a formula: the status caption, followed directly by the message (which
// only an invalid formula has).
std::string aout_formula_status_text(const std::pair<formula_status, std::string>& status);
