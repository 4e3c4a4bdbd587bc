// The listing of every block the program will hold, compared whole: the generated blocks, the
// own blocks with their global numbers, calls, the end of a subprogram for EXIT, the indents of
// open jumps, a public name of another subprogram, and the validator's note.
#include "zelta7/text/program_listing.h"

#include "common/validator.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_records.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class program_listing_test : public ::testing::Test {
protected:
    program_listing_test() { root.cpu.ver.modpo = 'S'; }

    void add(const char* caption, const char* text, bool called = false)
    {
        subprogram s;
        s.set_caption(caption);
        s.called = called;
        s.set_text(text, false, true);
        root.prog.push_back(s);
        root.prog.link_children();
        update_subprogram_names(root.prog);
    }

    zelta7 root;
};

// The two service blocks a bare configuration generates.
const std::string generated = "////block1  = Service block                 \n"
                              "////block2  = Service block                 \n";

} // namespace

TEST_F(program_listing_test, own_blocks_get_global_numbers_calls_ends_and_indents)
{
    add("Main", "x = and(DI1.1; DI1.2)\n"
                "j1 = if_goto(x; e)\n"
                "j2 = if_goto(x; y)\n"
                "y = not(x)\n"
                "e = exit()\n"
                "c = call(Pumpset)\n"
                "w = add(z; 1)");
    add("Pumpset", "public z = or(DI1.3; DI1.4)", true);
    add("Back", "a = not(DI1.5)\nj = if_goto(a; a)\nb = not(a)");
    root.prog.register_name("z", "Pumpset", false);

    const std::string expected = generated + "\n"
        "** OWN BLOCKS **\n"
        "** sub1 **  Main\n"
        "block5  = and(DI1.1; DI1.2)             ;  ;   x\n"
        "block6  = if_goto(block5; block9)       ;  ;   j1\n"
        "     block7  = if_goto(block5; block8)       ;  ;   j2\n"
        "     block8  = not(block5)                   ;  ;   y\n"
        "block9  = exit(block12)                 ;  ;   e\n"
        "block10 = call(Pumpset)                 ;  call(Pumpset);   c\n"
        "block11 = add(block13; 1)               ;  add(z; 1);   w\n"
        "\n"
        "block12 : Subprogram end                ;  \n"
        "********************\n"
        "** sub2 **  Pumpset\n"
        "block13 = or(DI1.3; DI1.4)              ;  ;   z\n"
        "\n"
        "block14 : Subprogram end                ;  \n"
        "********************\n"
        // A jump back to where it came from is never closed. The line numbers run on without
        // the called subprogram's entry and return, the references count them.
        "** sub3 **  Back\n"
        "block15 = not(DI1.5)                    ;  ;   a\n"
        "block16 = if_goto(block17; block17)     ;  ;   j\n"
        "     block17 = not(block17)                  ;  ;   b\n"
        "\n"
        "block18 : Subprogram end                ;  \n"
        "********************\n"
        "Service blocks count: 2";
    EXPECT_EQ(program_listing(root), expected);
}

TEST_F(program_listing_test, the_listing_leaves_the_program_as_it_was)
{
    add("Main", "x = and(DI1.1; DI1.2)\ne = exit()");
    validator first(&root);
    root.validate(first);
    const program before = root.prog;
    program_listing(root);
    EXPECT_TRUE(root.prog == before);
}

TEST_F(program_listing_test, validator_errors_list_only_the_generated_blocks)
{
    add("Main", "c = call(Nowhere)");
    EXPECT_EQ(program_listing(root), generated + "\n*Validator has errors*\n");
}

TEST_F(program_listing_test, a_program_without_subprograms_lists_the_generated_blocks_and_the_count)
{
    EXPECT_EQ(program_listing(root), generated + "\n** OWN BLOCKS **\nService blocks count: 2");
}
