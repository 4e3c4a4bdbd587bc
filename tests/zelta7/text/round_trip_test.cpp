/*
 * Checks round trips between blocks and program text. Blocks are written with subprogram_text,
 * parsed back by program_parser::parse into a second subprogram of the same program, and compared
 * block by block on equality, title and each argument. Further tests check the blocks that
 * structured text and inline formulas expand into and where their jumps land, and that a failing
 * set_text leaves the subprogram, its block ids and the program's names as before. The last test
 * saves a full configuration, reads it back through XML and expects the same texts and blocks. The
 * fixture owns a fresh zelta7 root and puts the global subprogram name list back when it is
 * destroyed.
 */
#include "formula_stub.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_parser.h"
#include "zelta7/program/program_records.h"
#include "zelta7/text/program_text_writer.h"
#include "zelta7/zelta7.h"

#include "support/full_config_text.h"
#include "support/through_xml.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Blocks equal in algorithm, arguments and name. Comments are written as lines of their own
// before the statement, which the grammar passes over.
void expect_same_blocks(const subprogram& a, const subprogram& b)
{
    // ASSERT returns only from this helper, so a size mismatch skips the block comparisons while
    // the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(a.at(i).equals(b.at(i))) << i << ": " << program_parser::str(a.at(i), true, false, false, "")
                                             << " / " << program_parser::str(b.at(i), true, false, false, "");
        EXPECT_EQ(a.at(i).title_at(i), b.at(i).title_at(i));
        // Arguments are compared one by one up to the shorter list, so a failure names the
        // argument that differs.
        for (std::size_t k = 0; k < a.at(i).args.size() && k < b.at(i).args.size(); ++k)
            EXPECT_EQ(a.at(i).args[k], b.at(i).args[k]) << i << " arg " << k;
    }
}

struct round_trip : ::testing::Test {
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    // Copies the global name list when the fixture is made. Tests change it, and the destructor
    // restores it.
    std::vector<std::string> saved_names = subprogram_names();
    ~round_trip() override { subprogram_names() = saved_names; }

    // Appends a subprogram with the caption and returns the element at the end of the program
    // rather than the local s.
    subprogram& sub(const std::string& caption)
    {
        subprogram s;
        s.set_caption(caption);
        root->prog.push_back(s);
        return root->prog.at(root->prog.size() - 1);
    }
    // The subprogram's text parsed into a second subprogram of the same program.
    subprogram& reparsed(const subprogram& s, bool structured)
    {
        // Writes s with newline separators and parses it into a new subprogram, captioned with
        // "_back" appended. The flag is passed straight to the parser.
        const std::string text = subprogram_text(s, "\n");
        subprogram& back = sub(s.caption() + "_back");
        program_parser::parse(text, back, structured);
        return back;
    }
};

TEST_F(round_trip, every_catalogue_operation_with_every_argument_kind)
{
    // Registers "Pump" program-wide so the from_subprogram argument below writes back as a name.
    root->prog.register_name("Pump", "", false);
    subprogram& callee = sub("Callee");
    callee.add_block(OP_RETURN);
    // Puts "Callee" into the global name list, so a call's first argument, its hash, writes as
    // that name and parses back.
    update_subprogram_names(root->prog);

    subprogram& s = sub("Main");
    // Fourteen argument kinds: plain and inverted numbers, including small and large ones that
    // print in exponent form, and references of each code. Block 5 points ahead of the first
    // blocks.
    const block_arg kinds[] = {
        block_arg(1.5f),
        block_arg(cnumber(0, 1), true),
        block_arg(cnumber(40, 2)),
        block_arg(-0.25f, true),
        block_arg(cnumber(cnumber::regulator_code, 3)),
        block_arg(cnumber(cnumber::table_code, 1), true),
        block_arg(cnumber::from_argument(2)),
        block_arg(1e6f),
        block_arg(cnumber(cnumber::block_code, 0), true),
        block_arg(cnumber::from_subprogram("Pump")),
        block_arg(cnumber(cnumber::task_code, 4)),
        block_arg(cnumber(cnumber::stage_code, 5)),
        block_arg(cnumber(cnumber::block_code, 5)),
        block_arg(0.00001f),
    };
    const std::size_t n_kinds = sizeof kinds / sizeof kinds[0];
    std::size_t n = 0;
    // Adds one block per catalogue row. Every third is named and every seventh gets a comment, so
    // named, unnamed and commented blocks all occur.
    for (const block_info& row : block_type_definition::values()) {
        block& b = s.add_block(row.value);
        if (n % 3 == 0)
            b.name = "b" + std::to_string(n);
        if (n % 7 == 0)
            b.comment = " comment " + std::to_string(n);
        // Each block is filled to its maximum argument count, capped at 32.
        const std::size_t count = row.max_args == 0 ? 0 : std::min<std::size_t>(row.max_args, 32);
        for (std::size_t i = 0; i < count; ++i) {
            // A call's first argument must name a subprogram, so it takes the hash of "Callee"
            // instead of a kind.
            if ((row.value == OP_CALL || row.value == OP_DYN_CALL) && i == 0) {
                b.add_value_arg(static_cast<float>(name_hash("Callee")));
                continue;
            }
            // Offsetting by n rotates the kinds, so different blocks see them in different
            // positions.
            b.args.push_back(kinds[(i + n) % n_kinds]);
        }
        ++n;
    }
    // Both parser modes must give back the same blocks.
    expect_same_blocks(s, reparsed(s, false));
    expect_same_blocks(s, reparsed(s, true));
}

TEST_F(round_trip, structured_text_into_blocks_with_their_jumps)
{
    text_test::formula_stub_scope stub;
    subprogram& s = sub("Main");
    program_parser::parse("ifstart([arg1>1])\n x = ADD(arg2;1)\nelse\n y = SUB(arg2;1)\nendif", s, true);

    subprogram& expected = sub("Expected");
    auto add = [&](std::uint32_t op, const std::string& name, std::vector<block_arg> args) {
        block& b = expected.add_block(op);
        b.name = name;
        for (const block_arg& a : args)
            b.args.push_back(a);
    };
    // A block reference by zero-based position.
    const auto blk = [](std::uint32_t i) { return block_arg(cnumber(cnumber::block_code, i)); };
    // The condition formula becomes a block of its own, named after the ifstart with the inline
    // formula marker. arg1 is argument index 0.
    add(OP_GT, "ifstart_0_0_inline_formula_argument1", {block_arg(cnumber::from_argument(0)), block_arg(1.0f)});
    // The jump takes the condition block 0, the first block of the then branch at 2 and the first
    // of the else branch at 4.
    add(OP_IF_GOTO, "if_0_0", {blk(0), blk(2), blk(4)});
    add(OP_ADD, "x", {block_arg(cnumber::from_argument(1)), block_arg(1.0f)});
    // The then branch ends with a jump past the else branch to the endif block at 5.
    add(OP_GOTO, "if_skip0_0", {blk(5)});
    add(OP_SUB, "y", {block_arg(cnumber::from_argument(1)), block_arg(1.0f)});
    // endif becomes a NOT(0) block, the target of the skip jump above.
    add(OP_NOT, "endif0_0", {block_arg(0.0f)});
    expect_same_blocks(expected, s);
}

TEST_F(round_trip, branches_beginning_with_formulas_and_structures)
{
    text_test::formula_stub_scope stub;
    subprogram& s = sub("Main");
    program_parser::parse("ifstart([arg1>1])\n"
                          " w = [arg2*2+1]\n"
                          "elseif([arg1<0])\n"
                          " ifstart([arg2>0])\n"
                          "  v = NOT(arg2)\n"
                          " endif\n"
                          "else\n"
                          " z = ADD([arg2+1]; 1)\n"
                          "endif\n"
                          "t = GOTO(z)",
                          s, true);
    // Returns a block's index by title, or 0 after a recorded failure when none is found, so the
    // checks that follow still run.
    auto position = [&](const std::string& title) {
        const block* b = s.find_block(title);
        EXPECT_NE(b, nullptr) << title;
        return b ? static_cast<std::uint32_t>(b->index()) : 0u;
    };
    const block& first_if = *s.find_block("if_1_0");
    // The then branch starts with w's formula, so the jump lands on the formula's block rather
    // than on w.
    EXPECT_EQ(first_if.args[1].ref().index, position("w_inline_formula_argument1_block1"));
    // The first if's other target is the elseif's condition block.
    EXPECT_EQ(first_if.args[2].ref().index, position("elseif_1_0_inline_formula_argument1"));
    const block& elseif = *s.find_block("elseif_1_0");
    // The elseif's branch begins with a nested ifstart, so it jumps to that ifstart's condition
    // block.
    EXPECT_EQ(elseif.args[1].ref().index, position("ifstart_0_0_inline_formula_argument1"));
    EXPECT_EQ(elseif.args[2].ref().index, position("z_inline_formula_argument1"));
    // A jump onto a statement with an inline formula lands on the formula's first block.
    EXPECT_EQ(s.find_block("t")->args[0].ref().index, position("z_inline_formula_argument1"));

    // The blocks write back as text that parses to equal blocks.
    expect_same_blocks(s, reparsed(s, false));
}

TEST_F(round_trip, failed_set_text_keeps_everything)
{
    subprogram& s = sub("Main");
    s.set_text("a = NOT(1)\npublic b = NOT(a)\n", true, true);
    // A block id set by hand, to see that a failing text does not reset it.
    s.at(0).set_id(7);
    const std::vector<name_hash_record> names = root->prog.names;
    const subprogram before = s;
    // The first two texts start with a public statement, so the name check below also shows that a
    // name from a failed text does not stay registered.
    const std::string bad[] = {"public c = NOT(1)\nd = NOT(missing)\n", "public c = NOT(1)\nd = NOT(",
                               "c = NOT(1) e = NOT(2)\n"};
    for (const std::string& text : bad) {
        EXPECT_THROW(s.set_text(text, true, true), exception) << text;
        // The whole subprogram, the hand-set id and the program's name list must all match the
        // state before the call.
        EXPECT_TRUE(s == before) << text;
        EXPECT_EQ(s.at(0).id(), 7u);
        EXPECT_EQ(root->prog.names, names) << text;
    }
}

TEST_F(round_trip, full_configuration_text_through_the_project_file)
{
    // fill_text must give at least three subprograms, none of them empty.
    test::fill_text(*root);
    ASSERT_GE(root->prog.size(), 3u);
    for (const subprogram& s : root->prog)
        EXPECT_GT(s.size(), 0u) << s.caption();

    // Saves, passes the storage through XML and loads it into a second root, as a project file
    // would go.
    s11n::storage saved;
    root->save(saved);
    const s11n::storage read = test::through_xml(saved);
    zelta7 loaded;
    loaded.load(read);
    ASSERT_EQ(loaded.prog.size(), root->prog.size());
    for (std::size_t i = 0; i < loaded.prog.size(); ++i) {
        subprogram& s = loaded.prog.at(i);
        // The stored text comes back unchanged, and rebuild_blocks then makes it into blocks equal
        // to the originals.
        EXPECT_EQ(s.get_text(), root->prog.at(i).get_text());
        EXPECT_EQ(s.caption(), root->prog.at(i).caption());
        s.rebuild_blocks();
        expect_same_blocks(root->prog.at(i), s);
    }
    // Written back from the blocks, the text parses to the same blocks again.
    subprogram& all = root->prog.at(1);
    expect_same_blocks(all, reparsed(all, true));
}

} // namespace
