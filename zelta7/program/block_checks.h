// The validation of a subprogram: every block against the rules of its algorithm and the
// rest of the configuration, then the subprogram as a whole (what a called subprogram may
// hold, its caption, argument references, block names, one statement per line).
//
// Every failed check adds one message to the validator; nothing stops the run early and no
// rule throws. Messages about a block carry its position in the subprogram as their field.
#pragma once

#include "zelta7/cnumber.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class block;
struct block_arg;
class channel;
class program;
class subprogram;
class unit;
class validator;
class zelta7;

class block_checks {
public:
    // Reads the processor letter and builds the set of regulator outputs once.
    block_checks(validator& store, const subprogram& sub);

    // The per-block checks of the block at position.
    void check_block(std::size_t position);
    // The position of the last block that references a subprogram argument; -1 when none.
    int last_argument_ref_block() const { return last_arg_ref_; }

    // The whole validation of the subprogram: every block, then the checks of the whole.
    void run();

    char letter() const { return letter_; }

private:
    bool late() const { return letter_ >= 'N'; }
    bool ref_block(const block_arg& a) const;
    const channel* find_channel(const cnumber& ref) const;
    std::uint32_t dout_type(const cnumber& ref, bool& found) const;
    bool add(bool ok, const std::string& text, const unit* owner, std::size_t position,
             int kind) const;

    void check_arguments(const block& b, std::size_t position, const std::string& label,
                         const unit* owner);
    bool check_algorithm_rules(const block& b, std::size_t position, const std::string& label,
                               const unit* owner, bool first_ref);
    void check_call(const block& b, std::size_t position);
    void check_exception_pair(const block& b, std::size_t position, std::uint32_t partner,
                              const char* pair_text, const char* one_pair_text);
    void check_ref_elements(const block& b, std::size_t position);

    void check_called_subprogram();
    void check_argument_refs();
    void check_names();
    void check_lines();

    validator& store_;
    const subprogram& sub_;
    const zelta7* root_;
    const program* prog_;
    char letter_;
    std::vector<cnumber> regulator_outputs_;
    int last_arg_ref_ = -1;
};

// The first line of text holding more than one assignment; the empty text when none does.
// Equals signs count one each, except that one right after another takes one away (so a
// doubled sign counts nothing) and one right after < or > counts nothing; "//" ends a line.
std::string find_multi_block_line(const std::string& text);

// Whether a caption can name a called subprogram: 1 empty or beginning with a service word,
// 0 not an identifier, 2 acceptable.
int check_called_caption(const std::string& caption, char letter);

// The pattern of subprogram argument names, "[aA][rR][gG](\d{1,2})", followed by "(_.+)?"
// when with_suffix is true; group 1 is the argument number.
std::string arg_name_regex(bool with_suffix);
