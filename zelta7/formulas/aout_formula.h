// The formula that computes an analog output's value from other signals.
//
// The project file keeps the formula as its text. The formula language, its compiler into
// blocks and the comparison of compiled formulas come with the output formulas; until then a
// formula keeps its text and the status it was given, compiles into no blocks, and two
// formulas are equal when their texts are.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace s11n {
class storage;
}
class program;
class subprogram;
class unit;
class validator;

class aout_formula {
public:
    enum status_code : std::uint32_t { ok = 0, empty = 1, invalid = 2 };

    std::string text;

    bool is_empty() const { return text.empty(); }

    // {empty, ""} for an empty text; otherwise whether the text parses against the program,
    // with the parser's message when it does not.
    std::pair<std::uint32_t, std::string> status(const program* prog) const;
    // The text compiled into blocks with names resolved against the program; an empty
    // subprogram when the text does not parse.
    subprogram to_subprogram(const program* prog) const;
    // Compares the compiled formulas; differences go into the store about owner. True when
    // equal.
    bool compare(validator* store, const aout_formula& other, const unit* owner) const;

    // The text under "text".
    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);

    friend bool operator==(const aout_formula& a, const aout_formula& b)
    {
        return a.text == b.text && a.status_ == b.status_;
    }
    friend bool operator!=(const aout_formula& a, const aout_formula& b) { return !(a == b); }

private:
    std::uint32_t status_ = ok;
    std::string message_;
};
