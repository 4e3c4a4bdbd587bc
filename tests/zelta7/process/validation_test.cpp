// The checks of other parts that ask the configuration for its tables and regulators, and the
// order in which the root validates the process lists.
#include "process_test_support.h"

#include "common/validator.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include "support/validator_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace process_test;

namespace {

// Appends a block of the given operation, names it and copies the arguments in order. The returned
// reference is to the block inside s.
block& add(subprogram& s, std::uint32_t op, const std::string& name, std::vector<block_arg> args)
{
    block& b = s.add_block(op);
    b.set_name(name);
    for (const block_arg& a : args)
        b.args.push_back(a);
    return b;
}

// The caption is set on a local subprogram that is then pushed. The reference returned is to the
// last element of root.prog, not to the local.
subprogram& main_subprogram(zelta7& root)
{
    subprogram s;
    s.set_caption("main");
    root.prog.push_back(s);
    return root.prog.at(root.prog.size() - 1);
}

table table_of(std::uint32_t count)
{
    table t;
    t.set_count(count);
    return t;
}

// Runs one object's own validate with a validator bound to root, so references resolve against
// root, and returns the message texts in order.
std::vector<std::string> validate(zelta7& root, unit& object)
{
    validator v(&root);
    object.validate(v);
    return test::texts_of(v);
}

} // namespace

// Table and cell numbers of a limit count from one. H names table 3 and HH names cell 3 of table
// 2, so with two tables H still fails and HH fails while table 2 holds 2 cells. Both pass once a
// third table exists and table 2 holds 3 cells. The L limit names no table and is not reported.
TEST(process_validation, limit_tables_and_cells_of_analog_channels)
{
    zelta7 root;
    auto& out = dynamic_cast<analog_output&>(*root.chans.find_channel(cnumber(120, 0)));
    out.enabled = true;
    out.limits[limit_definition::L] = {true, 20};
    out.limits[limit_definition::H] = {true, 30, true, true, 3, 1};
    out.limits[limit_definition::HH] = {true, 50, true, true, 2, 3};
    const std::vector<std::string> none_found {"Lim H tbl num not exist", "Lim HH tbl num not exist"};
    EXPECT_EQ(validate(root, out), none_found);

    root.tables.push_back(table_of(10));
    root.tables.push_back(table_of(2));
    EXPECT_EQ(validate(root, out),
              (std::vector<std::string> {"Lim H tbl num not exist", "Lim HH cell num not exist"}));

    root.tables.push_back(table_of(1));
    root.tables.at(1).set_count(3);
    EXPECT_EQ(validate(root, out), std::vector<std::string>());
}

TEST(process_validation, block_references_to_tables_and_regulators)
{
    zelta7 root;
    subprogram& s = main_subprogram(root);
    // The argument for table index 1 is shown one-based as TBL2. It is reported once as not found
    // and once as a missing table, and two tables satisfy it.
    add(s, OP_TBL_APPROX, "ta", {block_arg(cnumber(cnumber::table_code, 1)), block_arg(9.0f)});
    EXPECT_EQ(validate(root, s), (std::vector<std::string> {"Block ta - tbl_approx : TBL2 not found",
                                                            "Block ta - tbl_approx : table not exist"}));
    root.tables.push_back(table());
    root.tables.push_back(table());
    EXPECT_EQ(validate(root, s), std::vector<std::string>());

    // A cascade slave is driven by its master: references to it are not checked.
    regulator master;
    master.casc = true;
    root.regulators().push_back(master);
    root.regulators().push_back(regulator());
    subprogram& r = main_subprogram(root);
    // Regulator 1, placed after the cascade master, is referenced without any message even though
    // it is disabled. The reference to the disabled master gives one warning until the master is
    // enabled.
    add(r, OP_ADD, "a", {block_arg(cnumber(cnumber::regulator_code, 1))});
    EXPECT_EQ(validate(root, r), std::vector<std::string>());
    add(r, OP_ADD, "b", {block_arg(cnumber(cnumber::regulator_code, 0))});
    validator v(&root);
    r.validate(v);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v.messages[0].kind, static_cast<std::uint32_t>(validator::warning));
    EXPECT_NE(v.messages[0].text.find("is disabled"), std::string::npos) << v.messages[0].text;
    root.regulators().at(0).enabled = true;
    EXPECT_EQ(validate(root, r), std::vector<std::string>());
}

TEST(process_validation, references_resolve_in_the_root)
{
    zelta7 root;
    root.tables.push_back(table());
    root.prog_tasks().push_back(prog_task());
    regulator on;
    on.enabled = true;
    root.regulators().push_back(on);
    root.regulators().push_back(regulator());

    // resolve returns the address of the element inside the root's list, or null past its end. A
    // default task counts as enabled; a default regulator does not.
    EXPECT_EQ(cnumber(cnumber::table_code, 0).resolve(&root), &root.tables.at(0));
    EXPECT_EQ(cnumber(cnumber::table_code, 1).resolve(&root), nullptr);
    EXPECT_EQ(cnumber(cnumber::task_code, 0).resolve(&root), &root.prog_tasks().at(0));
    EXPECT_EQ(cnumber(cnumber::regulator_code, 1).resolve(&root), &root.regulators().at(1));
    EXPECT_TRUE(cnumber(cnumber::regulator_code, 0).is_enabled(&root));
    EXPECT_FALSE(cnumber(cnumber::regulator_code, 1).is_enabled(&root));
    EXPECT_TRUE(cnumber(cnumber::task_code, 0).is_enabled(&root));

    validator v(&root);
    const unit& who = root.tables;
    // check_ref returns false for the disabled regulator, reported as a warning, and for the
    // missing task, reported one-based as TSK2.
    EXPECT_TRUE(v.check_ref(cnumber(cnumber::task_code, 0), &who, "Task", 1, validator::error, true));
    EXPECT_TRUE(v.check_ref(cnumber(cnumber::table_code, 0), &who, "Table", 1, validator::error, true));
    EXPECT_TRUE(v.check_ref(cnumber(cnumber::regulator_code, 0), &who, "Reg", 1, validator::error, true));
    EXPECT_FALSE(v.check_ref(cnumber(cnumber::regulator_code, 1), &who, "Reg", 1, validator::error, true));
    EXPECT_FALSE(v.check_ref(cnumber(cnumber::task_code, 1), &who, "Task", 1, validator::error, true));
    EXPECT_EQ(test::texts_of(v), (std::vector<std::string> {"Reg Regulator 2 - Regulator 2 is disabled",
                                                          "Task TSK2 not found"}));
    EXPECT_EQ(v.messages[0].kind, static_cast<std::uint32_t>(validator::warning));
}

// Each list is given one fault, and the root's messages are filtered to the three objects, which
// shows the order tasks, tables, regulators. The regulator with Tx 7000 reports its empty channel
// and output before the bound.
TEST(process_validation, root_order_of_the_process_lists)
{
    zelta7 root;
    set_processor(root, 785, 'B');
    prog_task cyclic;
    cyclic.cycle = true;
    root.prog_tasks().push_back(cyclic);
    for (int i = 0; i < 229; ++i)
        root.tables.push_back(table());
    regulator r;
    r.enabled = true;
    r.Tx = 7000.0f;
    root.regulators().push_back(r);
    validator v(&root);
    root.validate(v);
    std::vector<std::string> process;
    for (const validator_message& m : v.messages)
        if (m.object == &root.prog_tasks() || m.object == &root.tables || m.object == &root.regulators().at(0))
            process.push_back(m.text);
    EXPECT_EQ(process, (std::vector<std::string> {"Program task 1 is cycle and last interval must be more 0",
                                                  "Tables count exceeded max tables", "Channel is empty",
                                                  "Output is empty", "Tx out of bounds"}));
}

TEST(process_validation, cascade_slaves_agree_with_the_regulators)
{
    // Every cascade pattern for one to five regulators, 2 + 4 + 8 + 16 + 32 = 62 configurations,
    // checks that the free function agrees with the member at each index.
    for (std::size_t count = 1; count <= 5; ++count)
        for (unsigned pattern = 0; pattern < (1u << count); ++pattern) {
            zelta7 root;
            for (std::size_t i = 0; i < count; ++i) {
                regulator r;
                r.casc = (pattern >> i) & 1u;
                root.regulators().push_back(r);
            }
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(config_regulator_is_cascade_slave(&root, i),
                          root.regulators().at(i).is_cascade_slave())
                    << count << " " << pattern << " " << i;
        }
}
