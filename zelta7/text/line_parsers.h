// The line parsers of structured program text: small state machines, fed one token at a
// time, that recognise comment lines, empty lines, block statements, formula statements and
// conditional structures, and record one result per finished line. parse_structured_text
// drives them and turns what they recorded into plain program text.
//
// The parsers keep run-wide state (the recorded lines and two counters), so parsing is not
// re-entrant; every run starts by resetting that state.
#pragma once

#include "common/exception.h"
#include "common/tagged_enum.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The kinds of line parsers; keys 5 to 8 are also the keywords of the language.
struct parser_type_definition {
    TAGGED_ENUM_NAME(parser_type_definition);
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

enum parser_kind : std::uint32_t {
    PARSER_NONE = 0,
    PARSER_MAIN = 1,
    PARSER_BLOCK = 2,
    PARSER_FORMULA = 3,
    PARSER_IF_STRUCT = 4,
    PARSER_IFSTART = 5,
    PARSER_ELSEIF = 6,
    PARSER_ELSE = 7,
    PARSER_ENDIF = 8,
    PARSER_SWITCH = 9,
    PARSER_COMMENT = 10,
    PARSER_EMPTY = 11,
};

// The faults the line parsers report; the values are not in row order.
struct error_type_definition {
    TAGGED_ENUM_NAME(error_type_definition);
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

enum parser_error_kind : std::uint32_t {
    ERR_NONE = 0,
    ERR_TOKEN = 1,
    ERR_ALL_IN_ERRORS = 2,
    ERR_LAST_TOK = 3,
    ERR_INVALID_SYM_IN_NAME = 4,
    ERR_SYMS_BEFORE = 5,
    ERR_ARG_CONTAIN_SPACE = 6,
    ERR_ARG_EMPTY = 7,
    ERR_EMPTY_NAME = 8,
    ERR_END_IF = 9,
    ERR_BLOCK_NAME_CONTAIN_SPACE = 10,
    ERR_FORMULA_BR_COUNT = 11,
    ERR_INVALID_BEFORE_CLOSED_BR = 12,
    ERR_INVALID_BEFORE_OPEN_BR = 13,
    ERR_SYMS_BEFORE_FUNC = 14,
    ERR_INVALID_SYMBOL_IN_FUNC = 15,
    ERR_INVALID_SYMBOL = 16,
    ERR_ELSE = 17,
    ERR_INVALID_FORMULA = 18,
    ERR_TOO_LONG_FORMULA = 19,
    ERR_NO_PAIR_IF_ENDIF = 20,
};

// The operators of formulas in brackets: the key is the symbol, the caption its name.
struct formula_operator_definition {
    TAGGED_ENUM_NAME(formula_operator_definition);
    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

// One finished line.
struct parser_result {
    std::string text;
    std::uint32_t kind = PARSER_NONE;
    // The block name of a block line, the statement name of an "ifstart" line, or the name
    // of a lowered structure.
    std::string name;
    // The argument texts of a keyword line.
    std::vector<std::string> arguments;
    // The statements a condition formula produced, followed by "\n", and its result block.
    std::string formula_text;
    std::string formula_name;
};

// ---- run-wide state ---------------------------------------------------------------------------
std::vector<parser_result>& parsed_lines();
// Finished lines of the run; unnamed blocks are named after it.
int& line_counter();
int& unnamed_block_counter();

class base_parser {
public:
    static constexpr std::int32_t start_state = 0;
    static constexpr std::int32_t error_state = -666;
    static constexpr std::int32_t done_state = -999;

    class parser_error : public exception {
    public:
        parser_error(std::uint32_t kind, const std::string& message);
        ~parser_error() noexcept override;
        std::uint32_t kind;
        std::string message;
    };

    base_parser(base_parser* parent, std::uint32_t kind);
    base_parser(const base_parser&) = delete;
    base_parser& operator=(const base_parser&) = delete;
    virtual ~base_parser();

    // The statement read so far is complete.
    virtual bool accepts() const = 0;
    // The innermost parser reading the current statement.
    virtual base_parser* current();
    virtual void reset(bool notify_parent);
    virtual parser_result result() const;
    virtual std::int32_t feed(const std::string& token, bool last) = 0;
    virtual std::string state_name(std::int32_t state) const;

    // Done records the result (by kind) unless no_result is set.
    void set_state(std::int32_t state);
    // Error with the kind's caption; throws parser_error when throw_error is set.
    void set_error(std::uint32_t kind, bool throw_error);

    bool is_done() const { return state_ == done_state; }
    bool is_error() const { return state_ == error_state; }
    std::int32_t state() const { return state_; }
    std::uint32_t kind() const { return kind_; }
    const std::string& text() const { return text_; }
    const std::string& error_text() const { return error_text_; }
    std::uint32_t error_kind() const { return error_kind_; }
    base_parser* parent() const { return parent_; }

    bool no_result = false;

protected:
    // The key of a state from a class table, else the common names.
    static std::string common_state_name(std::int32_t state, const std::vector<tagged_enum_row>& table);

    base_parser* parent_;
    std::int32_t state_ = start_state;
    std::string text_;
    std::string error_text_;
    std::int32_t error_state_ = 0;
    std::uint32_t error_kind_ = ERR_NONE;
    std::uint32_t kind_;
};

class base_list_parser : public base_parser {
public:
    base_list_parser(base_parser* parent, std::uint32_t kind);
    bool accepts() const override;
    base_parser* current() override;
    void reset(bool notify_parent) override;
    std::int32_t feed(const std::string& token, bool last) override;

    const std::vector<base_parser*>& children() const { return children_; }

protected:
    void reset_every_child();

    std::vector<base_parser*> children_;
    bool reset_children_ = true;
};

class block_formula_parser;

class comment_str_parser : public base_parser {
public:
    explicit comment_str_parser(base_parser* parent);
    bool accepts() const override { return state_ >= 2; }
    std::int32_t feed(const std::string& token, bool last) override;
    std::string state_name(std::int32_t state) const override;
};

class empty_str_parser : public base_parser {
public:
    explicit empty_str_parser(base_parser* parent);
    bool accepts() const override { return state_ >= 1; }
    void reset(bool notify_parent) override;
    std::int32_t feed(const std::string& token, bool last) override;
    std::string state_name(std::int32_t state) const override;

private:
    std::string previous_;
};

class block_simple_parser : public base_parser {
public:
    explicit block_simple_parser(base_parser* parent);
    ~block_simple_parser() override;
    bool accepts() const override { return state_ >= 1; }
    parser_result result() const override;
    std::int32_t feed(const std::string& token, bool last) override;
    std::string state_name(std::int32_t state) const override;

    const std::string& name() const { return name_; }
    bool had_name() const { return !name_.empty(); }

private:
    void finish_argument();
    void build_text();
    void name_unnamed();

    bool public_ = false;
    std::string name_;
    std::string operation_;
    std::string current_argument_;
    std::vector<std::string> arguments_;
    std::vector<std::string> history_;
    std::unique_ptr<block_formula_parser> inline_formula_;
    bool inverted_ = false;
    bool minus_seen_ = false;
};

class fixed_type_block_parser : public base_parser {
public:
    fixed_type_block_parser(base_parser* parent, std::uint32_t kind, bool has_condition, bool has_brackets);
    ~fixed_type_block_parser() override;
    bool accepts() const override { return state_ >= 2; }
    parser_result result() const override;
    std::int32_t feed(const std::string& token, bool last) override;
    std::string state_name(std::int32_t state) const override;

protected:
    void build_text();

    bool has_condition_;
    bool has_brackets_;
    std::string leading_text_;
    std::string condition_text_;
    bool inverted_ = false;
    std::vector<std::string> arguments_;
    std::unique_ptr<block_formula_parser> condition_formula_;
    std::string statement_name_;
};

class if_simple_parser : public fixed_type_block_parser {
public:
    explicit if_simple_parser(base_parser* parent);
};

class elseif_simple_parser : public fixed_type_block_parser {
public:
    explicit elseif_simple_parser(base_parser* parent);
    parser_result result() const override;
};

class else_simple_parser : public fixed_type_block_parser {
public:
    explicit else_simple_parser(base_parser* parent);
    parser_result result() const override;
};

class endif_simple_parser : public fixed_type_block_parser {
public:
    explicit endif_simple_parser(base_parser* parent);
    parser_result result() const override;
};

// A formula statement "name = [expression]", or an inline formula owned by a block or
// keyword line (embedded: the owner takes its statements and result name).
class block_formula_parser : public base_parser {
public:
    explicit block_formula_parser(base_parser* parent);
    bool accepts() const override { return state_ >= 3; }
    std::int32_t feed(const std::string& token, bool last) override;
    std::string state_name(std::int32_t state) const override;

    const std::string& name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }
    bool embedded() const { return embedded_; }

private:
    void compile();

    std::string name_;
    std::string expression_;
    bool embedded_;
    bool public_ = false;
};

class main_parser;

// A conditional structure: "ifstart", its branch, any "elseif" branches, an optional "else"
// branch and "endif".
class if_endif_struct_parser : public base_list_parser {
public:
    explicit if_endif_struct_parser(base_parser* parent);
    ~if_endif_struct_parser() override;
    bool accepts() const override;
    base_parser* current() override;
    std::int32_t feed(const std::string& token, bool last) override;
    std::string state_name(std::int32_t state) const override;

    bool if_accepts() const;
    bool elseif_accepts() const;
    // Reading the lines of a branch (if, else or elseif body).
    bool in_body() const { return state_ >= 2 && state_ <= 4; }

private:
    void build_keyword_parsers();
    void change_state(std::int32_t state);
    main_parser* open_body() const;
    // Every child of the body stands at its start: no statement is partly read.
    static bool between_statements(const main_parser& body);
    std::unique_ptr<main_parser> new_body();

    std::unique_ptr<if_simple_parser> if_;
    std::unique_ptr<else_simple_parser> else_;
    std::unique_ptr<elseif_simple_parser> elseif_;
    std::unique_ptr<endif_simple_parser> endif_;
    std::unique_ptr<main_parser> if_body_;
    std::unique_ptr<main_parser> elseif_body_;
    std::unique_ptr<main_parser> else_body_;
    // Bodies of earlier elseif branches, kept alive while the structure is read.
    std::vector<std::unique_ptr<main_parser>> old_bodies_;
};

class main_parser : public base_list_parser {
public:
    explicit main_parser(base_parser* parent);
    ~main_parser() override;
    base_parser* current() override;
    std::int32_t feed(const std::string& token, bool last) override;
    std::string state_name(std::int32_t state) const override;

    // Some statement, comment or structure is being read (not only white space).
    bool statement_in_progress();

private:
    std::unique_ptr<empty_str_parser> empty_;
    std::unique_ptr<block_simple_parser> block_;
    std::unique_ptr<block_formula_parser> formula_;
    std::unique_ptr<if_endif_struct_parser> if_struct_;
    std::unique_ptr<comment_str_parser> comment_;
    std::unique_ptr<endif_simple_parser> endif_;
    std::unique_ptr<else_simple_parser> else_;
    std::unique_ptr<elseif_simple_parser> elseif_;
};

// ---- helpers ----------------------------------------------------------------------------------
bool is_catalogue_key(const std::string& text);
bool is_formula_operator(const std::string& text);
bool is_space_token(const std::string& token);
bool is_name_token(const std::string& token);
// From position to the first "(": the text before the last "=" as name, the rest as the
// operation, both trimmed; the operation is empty without "(".
std::pair<std::string, std::string> scan_statement_head(const std::string& text, std::size_t position);

// Expands structured text into plain program text (beginning and ending with "\n") in out;
// leaves out untouched when the text holds only white space and "/". Faults raise
// program::syntax_error with "%s - %s" of the offending text and the fault. Returns 0.
int parse_structured_text(const std::string& text, std::string& out);

// The recorded lines with their structures lowered, as text.
std::string join_parsed_lines();
// One lowering pass over the records: every innermost structure becomes one record.
std::vector<parser_result> lower_if_pass(int pass, const std::vector<parser_result>& records);
