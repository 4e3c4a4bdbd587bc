/*
 * Parses an infix expression by recursive descent and turns each binary operator into a block of
 * two arguments. Each new block's result is returned as a reference to that block's index.
 * Precedence rises from || through &&, one comparison, + and -, to * and / over primaries. A
 * primary is a bracketed expression, a number or a name, and names become argument references
 * numbered in the order they first appear. compile_stub_formula runs one parse and reports status
 * 0, 1 or 2, and formula_stub_scope installs it as the formula compiler for as long as it lives.
 */
#include "formula_stub.h"

#include "zelta7/program/block.h"
#include "zelta7/program/program.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace text_test {

namespace {

// Holds only a reference to the text, so the string must outlive the compiler; i is the read
// position, and blanks are never skipped.
struct compiler {
    const std::string& s;
    std::size_t i = 0;
    inline_formula_compilation out;

    explicit compiler(const std::string& text) : s(text) {}

    bool at(const char* op)
    {
        const std::string o(op);
        if (s.compare(i, o.size(), o) == 0) {
            i += o.size();
            return true;
        }
        return false;
    }

    // The returned reference is the index of the block just added, so the first emit gives block
    // 0.
    block_arg emit(std::uint32_t opcode, const block_arg& a, const block_arg& b)
    {
        block& blk = out.blocks.add_block(opcode);
        blk.args.push_back(a);
        blk.args.push_back(b);
        return block_arg(cnumber(cnumber::block_code, static_cast<std::uint32_t>(out.blocks.size() - 1)));
    }

    block_arg primary()
    {
        if (i < s.size() && s[i] == '(') {
            ++i;
            block_arg a = logic_or();
            if (!at(")"))
                throw std::runtime_error("bracket");
            return a;
        }
        std::size_t e = i;
        while (e < s.size() && (std::isalnum(static_cast<unsigned char>(s[e])) || s[e] == '_' || s[e] == '.'))
            ++e;
        if (e == i)
            throw std::runtime_error("operand");
        const std::string word = s.substr(i, e - i);
        i = e;
        if (std::isdigit(static_cast<unsigned char>(word[0])))
            return block_arg(std::strtof(word.c_str(), nullptr));
        // A linear search keeps the first index of a repeated name: in a+b*a, a is argument 0 both
        // times and b is argument 1.
        std::size_t k = 0;
        while (k < out.argument_names.size() && out.argument_names[k] != word)
            ++k;
        if (k == out.argument_names.size())
            out.argument_names.push_back(word);
        return block_arg(cnumber::from_argument(static_cast<std::uint32_t>(k)));
    }

    // The loop makes the operators left-associative: a/b*c becomes div(a; b) first, then mul of
    // that block and c.
    block_arg product()
    {
        block_arg a = primary();
        for (;;) {
            if (at("*"))
                a = emit(OP_MUL, a, primary());
            else if (at("/"))
                a = emit(OP_DIV, a, primary());
            else
                return a;
        }
    }

    block_arg sum()
    {
        block_arg a = product();
        for (;;) {
            if (at("+"))
                a = emit(OP_ADD, a, product());
            else if (at("-"))
                a = emit(OP_SUB, a, product());
            else
                return a;
        }
    }

    // At most one comparison is read, so in a>b>c the second > stays unread and
    // compile_stub_formula rejects the rest.
    block_arg comparison()
    {
        block_arg a = sum();
        if (at("=="))
            return emit(OP_EQ, a, sum());
        if (at(">"))
            return emit(OP_GT, a, sum());
        if (at("<"))
            return emit(OP_LT, a, sum());
        return a;
    }

    block_arg logic_and()
    {
        block_arg a = comparison();
        while (at("&&"))
            a = emit(OP_AND, a, comparison());
        return a;
    }

    block_arg logic_or()
    {
        block_arg a = logic_and();
        while (at("||"))
            a = emit(OP_OR, a, logic_and());
        return a;
    }
};

} // namespace

// For a+b*c the names get 0, 1 and 2, mul(b; c) becomes block 0 and add(a; block 0) block 1, so
// the last block holds the result.
inline_formula_compilation compile_stub_formula(const std::string& expression, program&)
{
    compiler c(expression);
    if (expression.empty()) {
        c.out.status = 1;
        return c.out;
    }
    try {
        const block_arg result = c.logic_or();
        if (c.i != expression.size())
            throw std::runtime_error("rest");
        // A lone name or number emits no block, so it is wrapped as ADD with 0 to give every
        // result at least one block.
        if (c.out.blocks.size() == 0)
            c.emit(OP_ADD, result, block_arg(0.0f));
        c.out.status = 0;
    } catch (const std::runtime_error&) {
        // A failure returns a fresh result, dropping any blocks and names gathered before the
        // error.
        inline_formula_compilation failed;
        failed.status = 2;
        failed.message = "invalid";
        return failed;
    }
    return c.out;
}

// The constructor keeps the compiler that replace_inline_formula_compiler hands back, and the
// destructor reinstalls it.
formula_stub_scope::formula_stub_scope() : previous(replace_inline_formula_compiler(compile_stub_formula)) {}

formula_stub_scope::~formula_stub_scope()
{
    replace_inline_formula_compiler(previous);
}

} // namespace text_test
