// The debugger's data travels in the project file under the root's "debugger" node: the
// cases below go through a whole root written as XML and loaded into a new root.
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/debugger/debug_data.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/through_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <iterator>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using operand = dbg_cond_operand_type_definition;

// Saves two globals before each test and restores them after it, so a test that changes them (for
// example through a load) does not affect the tests that follow.
class debug_data_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_version_ = loaded_file_version;
        saved_names_ = subprogram_names();
    }
    void TearDown() override
    {
        loaded_file_version = saved_version_;
        subprogram_names() = saved_names_;
    }

private:
    std::uint32_t saved_version_ = 0;
    std::vector<std::string> saved_names_;
};

// Returns what a load would see from a written project file: the save of root passed through XML
// and read back.
s11n::storage file_of(const zelta7& root)
{
    s11n::storage tree;
    root.save(tree);
    return test::through_xml(tree);
}

// The names of node's children in order.
std::vector<std::string> child_names(const s11n::storage& node)
{
    std::vector<std::string> names;
    for (const s11n::storage& c : node)
        names.push_back(c.name());
    return names;
}

// Builds one break point condition from its five fields, so the cases below fit on one line.
dbg_condition condition(std::uint32_t op, std::uint32_t ltype, const std::string& left, std::uint32_t rtype,
                        const std::string& right)
{
    dbg_condition c;
    c.op = op;
    c.ltype = ltype;
    c.left = left;
    c.rtype = rtype;
    c.right = right;
    return c;
}

// A "debugger" node of a root file, built by hand as an older or foreign writer leaves it.
s11n::storage root_file_with(const s11n::storage& debugger)
{
    // The save of a default root is made once and reused; each call then works on its own copy.
    static const s11n::storage base = [] {
        s11n::storage tree;
        zelta7().save(tree);
        return tree;
    }();
    s11n::storage tree(base);
    // The existing node is removed first so the file ends up with exactly one "debugger" child.
    tree.remove_child("debugger");
    s11n::storage& node = tree.add_child("debugger");
    // The assignment also copies the argument's name, which is why the name is set back on the
    // next line.
    node = debugger;
    node.name() = "debugger";
    return test::through_xml(tree);
}

} // namespace

TEST_F(debug_data_test, new_configuration_saves_default_watches_after_the_valves)
{
    zelta7 root;
    // A new root is not running, has no target and has an empty stop point.
    EXPECT_EQ(root.debug.run_state, debug_data::not_running);
    EXPECT_EQ(root.debug.target, debug_data::target_none);
    EXPECT_EQ(root.debug.stop_point, break_point());

    s11n::storage saved;
    root.save(saved);
    const std::vector<std::string> parts = child_names(saved);
    // Gives a node's index among the saved parts; a missing name gives parts.size().
    const auto at = [&parts](const std::string& name) {
        return std::find(parts.begin(), parts.end(), name) - parts.begin();
    };
    // The expected order is valves, then debugger, then history.
    EXPECT_EQ(at("debugger"), at("valves") + 1);
    EXPECT_EQ(at("history"), at("debugger") + 1);

    const s11n::storage file = test::through_xml(saved);
    const s11n::storage& debugger = file.get_child("debugger");
    // A new configuration saves only its default watches, 25 of them, with no break points.
    ASSERT_EQ(debugger.size(), 25u);
    for (const s11n::storage& w : debugger) {
        EXPECT_EQ(w.name(), "watches");
        EXPECT_EQ(child_names(w), (std::vector<std::string> {"type_f", "type_s", "str_f", "str_s", "value",
                                                             "status", "bname", "is_readed"}));
        // type_f is written as an empty text, while the numeric fields of a default watch are
        // written as numbers.
        EXPECT_EQ(w.get_child("type_f").value(), "");
        EXPECT_EQ(w.get_child("type_s").value(), "0");
        EXPECT_EQ(w.get_child("str_s").value(), "0");
        EXPECT_EQ(w.get_child("value").value(), "987654336");
        // The default status is -1 held in a signed 32-bit field and written as its unsigned bit
        // pattern: 2^32 - 1 = 4294967295.
        EXPECT_EQ(w.get_child("status").value(), "4294967295");
        EXPECT_EQ(w.get_child("is_readed").value(), "0");
    }
}

TEST_F(debug_data_test, watches_and_break_points_survive_the_file)
{
    zelta7 root;
    root.debug.watches.clear();
    watch w;
    w.type_f = "Regulator";
    w.type_s = 1003;
    w.str_f = "REG3";
    w.str_s = 11;
    w.value = 0.1f;
    w.status = -2;
    // The '&' and '<' characters have to survive XML escaping.
    w.bname = "pid & <loop>";
    w.is_readed = true;
    root.debug.add_watch(w);
    watch negative;
    negative.type_s = -4001;
    negative.str_s = -7;
    // A tiny negative value checks that the text form keeps enough digits to restore the float
    // exactly.
    negative.value = -1.23456789e-20f;
    root.debug.add_watch(negative);

    // The hash is written in decimal: 0xFEDCBA98 = 4275878552, as the check below shows.
    break_point p(break_point::at_block, 2, 0xFEDCBA98u, "x = MUL(AI1.1; 2)", "x");
    p.join = dbg_operator(dbg_operator_definition::op_and);
    p.add_condition(condition(dbg_cond_operator_definition::greater_or_equal, operand::chan, "AI1.1",
                              operand::state, "16384"));
    p.add_condition(condition(dbg_cond_operator_definition::less, operand::time, "", operand::value, "3725"));
    root.debug.add_break_point(p);
    // A point with no subprogram number uses break_point::none, which the file holds as
    // 4294967295.
    root.debug.add_break_point(break_point(break_point::at_block, break_point::none, 77, "Service block 3", ""));
    root.debug.run_state = debug_data::stopped;
    root.debug.target = debug_data::target_emulator;

    const s11n::storage file = file_of(root);
    const s11n::storage& debugger = file.get_child("debugger");
    // All watches are written before all break points, each under a repeated key.
    EXPECT_EQ(child_names(debugger), (std::vector<std::string> {"watches", "watches", "break_pnts", "break_pnts"}));
    const s11n::storage& first = *debugger.begin();
    // 0.1f is written with 9 significant digits, "0.100000001", which reads back as the same
    // float.
    EXPECT_EQ(first.get_child("value").value(), "0.100000001");
    EXPECT_EQ(first.get_child("status").value(), "4294967294");
    EXPECT_EQ(first.get_child("is_readed").value(), "1");
    const s11n::storage& point = debugger.get_child("break_pnts");
    // A point writes its scalar fields first and then one "conds" node per condition.
    EXPECT_EQ(child_names(point), (std::vector<std::string> {"type", "snum", "hash", "str", "bname", "conds", "conds"}));
    EXPECT_EQ(point.get_child("hash").value(), "4275878552");
    const s11n::storage& cond = point.get_child("conds");
    EXPECT_EQ(child_names(cond), (std::vector<std::string> {"op", "ltype", "rtype", "left", "right"}));
    // Operator and operand fields are written as table names, not numbers.
    EXPECT_EQ(cond.get_child("op").value(), "GreaterOrEqual");
    EXPECT_EQ(cond.get_child("ltype").value(), "Chan");
    EXPECT_EQ(cond.get_child("rtype").value(), "State");
    EXPECT_EQ(std::next(debugger.begin(), 3)->get_child("snum").value(), "4294967295");

    zelta7 back;
    back.load(file);
    ASSERT_EQ(back.debug.watches.size(), 2u);
    const watch& r = back.debug.watches[0];
    EXPECT_EQ(r.type_f, w.type_f);
    EXPECT_EQ(r.type_s, 1003);
    EXPECT_EQ(r.str_f, "REG3");
    EXPECT_EQ(r.str_s, 11);
    EXPECT_EQ(r.value, 0.1f);
    EXPECT_EQ(r.status, -2);
    EXPECT_EQ(r.bname, w.bname);
    EXPECT_TRUE(r.is_readed);
    EXPECT_EQ(back.debug.watches[1].type_s, -4001);
    EXPECT_EQ(back.debug.watches[1].str_s, -7);
    EXPECT_EQ(back.debug.watches[1].value, negative.value);

    ASSERT_EQ(back.debug.break_points.size(), 2u);
    const break_point& q = back.debug.break_points[0];
    // Break point equality ignores the join and the conditions, so the conditions are compared on
    // their own.
    EXPECT_EQ(q, p);
    EXPECT_EQ(q.conds, p.conds);
    // The join is not kept: a loaded point joins its conditions with OR.
    EXPECT_EQ(q.join.value(), dbg_operator_definition::op_or);
    EXPECT_EQ(back.debug.break_points[1].snum, break_point::none);
    // Only the lists are kept.
    EXPECT_EQ(back.debug.run_state, debug_data::not_running);
    EXPECT_EQ(back.debug.target, debug_data::target_none);
}

TEST_F(debug_data_test, numbers_are_written_with_a_point_whatever_the_locale)
{
    // A decimal comma and space grouping in threes would spoil the written numbers if the writer
    // used the global locale.
    struct comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        std::string do_grouping() const override { return "\3"; }
        char do_thousands_sep() const override { return ' '; }
    };
    // std::locale::global returns the locale it replaces, which is put back right after the save
    // so the rest of the run is unaffected.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new comma));
    zelta7 root;
    root.debug.watches[0].value = 12345.678f;
    root.debug.watches[1].value = 1.5e-7f;
    s11n::storage tree;
    root.save(tree);
    std::locale::global(previous);
    const s11n::storage& debugger = tree.get_child("debugger");
    // A point is written with no group separator and 9 significant digits: 12345.678f is stored as
    // 12345.6777, and 1.5e-7f as 1.50000005e-07.
    EXPECT_EQ(debugger.begin()->get_child("value").value(), "12345.6777");
    EXPECT_EQ(std::next(debugger.begin())->get_child("value").value(), "1.50000005e-07");
}

TEST_F(debug_data_test, a_value_that_is_not_a_number_survives_the_file)
{
    zelta7 root;
    root.debug.watches[0].value = std::numeric_limits<float>::quiet_NaN();
    root.debug.watches[1].value = -std::numeric_limits<float>::infinity();
    zelta7 back;
    // NaN and -infinity have to be written in a form the loader reads back.
    back.load(file_of(root));
    EXPECT_TRUE(std::isnan(back.debug.watches[0].value));
    EXPECT_EQ(back.debug.watches[1].value, -std::numeric_limits<float>::infinity());
}

TEST_F(debug_data_test, load_empties_both_lists_and_takes_at_most_the_limits)
{
    s11n::storage debugger;
    for (int i = 0; i < 120; ++i)
        debugger.add_child("watches").put("type_s", i);
    for (int i = 0; i < 130; ++i) {
        s11n::storage& p = debugger.add_child("break_pnts");
        p.put("snum", static_cast<std::uint32_t>(i));
        // Only the first point gets 12 conditions, more than max_conds; the rest get none.
        if (i == 0)
            for (int c = 0; c < 12; ++c)
                p.add_child("conds").put("right", std::to_string(c), true);
    }
    zelta7 root;
    // This point must be replaced by the loaded ones, not kept ahead of them: after the load
    // break_points[0] is the file's first point.
    root.debug.add_break_point(break_point(0, 9, 9, "old", "old"));
    root.load(root_file_with(debugger));
    ASSERT_EQ(root.debug.watches.size(), debug_data::max_watches);
    EXPECT_EQ(root.debug.watches[99].type_s, 99);
    ASSERT_EQ(root.debug.break_points.size(), debug_data::max_break_points);
    EXPECT_EQ(root.debug.break_points[0].snum, 0u);
    EXPECT_EQ(root.debug.break_points[99].snum, 99u);
    ASSERT_EQ(root.debug.break_points[0].conds.size(), break_point::max_conds);
    EXPECT_EQ(root.debug.break_points[0].conds[9].right, "9");
    // Missing keys keep the values of a new record.
    EXPECT_EQ(root.debug.watches[0].status, -1);
    // A loaded point with no hash key keeps break_point::none.
    EXPECT_EQ(root.debug.break_points[0].hash, break_point::none);

    // A file without break points leaves none of the open configuration's.
    s11n::storage only_watches;
    // One empty watches node gives one watch with default values.
    only_watches.add_child("watches");
    root.load(root_file_with(only_watches));
    EXPECT_EQ(root.debug.watches.size(), 1u);
    EXPECT_TRUE(root.debug.break_points.empty());
}

TEST_F(debug_data_test, adding_stops_at_the_same_limits)
{
    debug_data d;
    // add_watch returns true while below max_watches and false at the limit without growing the
    // list; add_break_point and add_condition behave the same way.
    while (d.watches.size() < debug_data::max_watches)
        EXPECT_TRUE(d.add_watch(watch()));
    EXPECT_FALSE(d.add_watch(watch()));
    EXPECT_EQ(d.watches.size(), debug_data::max_watches);

    for (std::uint32_t i = 0; i < debug_data::max_break_points; ++i)
        EXPECT_TRUE(d.add_break_point(break_point(0, 1, i, "", "")));
    EXPECT_FALSE(d.add_break_point(break_point(0, 1, 1000, "", "")));
    EXPECT_EQ(d.break_points.size(), debug_data::max_break_points);

    break_point p;
    for (std::size_t i = 0; i < break_point::max_conds; ++i)
        EXPECT_TRUE(p.add_condition(dbg_condition()));
    EXPECT_FALSE(p.add_condition(dbg_condition()));
    EXPECT_EQ(p.conds.size(), break_point::max_conds);
}

TEST_F(debug_data_test, break_point_list_helpers)
{
    debug_data d;
    break_point a(0, 1, 10, "a = add(1)", "a");
    EXPECT_TRUE(d.add_break_point(a));
    // Equal regardless of join and conditions: not added twice.
    break_point same = a;
    same.add_condition(dbg_condition());
    same.join = dbg_operator(dbg_operator_definition::op_and);
    EXPECT_FALSE(d.add_break_point(same));
    // Same text, different subprogram number (2): counts as a different point and is added.
    EXPECT_TRUE(d.add_break_point(break_point(0, 2, 10, "a = add(1)", "a")));
    EXPECT_TRUE(d.add_break_point(break_point(0, 1, 11, "b = add(2)", "b")));
    // Removes every point with subprogram number 1, here the hash 10 and hash 11 points, leaving
    // only the one numbered 2.
    d.remove_break_points(1);
    ASSERT_EQ(d.break_points.size(), 1u);
    EXPECT_EQ(d.break_points[0].snum, 2u);
    d.clear_break_points();
    EXPECT_TRUE(d.break_points.empty());
}

TEST_F(debug_data_test, find_break_point_ignores_blanks)
{
    debug_data d;
    // Points 2 and 3 have the same text and subprogram 3; the lookup returns the first of them in
    // list order.
    d.add_break_point(break_point(0, 2, 1, "x=MUL(AI1.1;2)", "x"));
    d.add_break_point(break_point(0, 3, 2, "x=MUL(AI1.1;2)", "x"));
    d.add_break_point(break_point(0, 3, 3, "x=MUL(AI1.1;2)", "second"));
    const debug_data& cd = d;
    // The text is compared with all blanks and tabs removed, and the subprogram number must match
    // too.
    const break_point* found = cd.find_break_point("  x = MUL( AI1.1 ; 2 )\t", 3);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->hash, 2u);
    // The non-const overload returns a pointer into the list itself.
    EXPECT_EQ(d.find_break_point("x = MUL(AI1.1; 2)", 2), &d.break_points[0]);
    // Removing blanks does not hide other differences: a changed digit or a different subprogram
    // gives nullptr.
    EXPECT_EQ(cd.find_break_point("x = MUL(AI1.1; 3)", 3), nullptr);
    EXPECT_EQ(cd.find_break_point("x = MUL(AI1.1; 2)", 4), nullptr);
}

TEST_F(debug_data_test, condition_keys_load_ignoring_case_and_unknown_ones_fail)
{
    s11n::storage debugger;
    s11n::storage& cond = debugger.add_child("break_pnts").add_child("conds");
    // Lower-case and upper-case names map to the same table rows.
    cond.put("op", std::string("greater"), true);
    cond.put("ltype", std::string("chan"), true);
    cond.put("rtype", std::string("STATE"), true);
    zelta7 root;
    root.load(root_file_with(debugger));
    ASSERT_EQ(root.debug.break_points.size(), 1u);
    ASSERT_EQ(root.debug.break_points[0].conds.size(), 1u);
    const dbg_condition& c = root.debug.break_points[0].conds[0];
    EXPECT_EQ(c.op, dbg_cond_operator_definition::greater);
    EXPECT_EQ(c.ltype, operand::chan);
    EXPECT_EQ(c.rtype, operand::state);

    // A bad file loses nothing of the open configuration.
    const struct {
        const char* key;
        const char* value;
    } bad[] = {{"op", "Bigger"}, {"ltype", "Channel"}, {"rtype", ""}};
    for (const auto& b : bad) {
        s11n::storage broken;
        broken.add_child("break_pnts").add_child("conds").put(b.key, std::string(b.value), true);
        // The failed load must leave the point and condition loaded above unchanged.
        EXPECT_ANY_THROW(root.load(root_file_with(broken))) << b.key;
        ASSERT_EQ(root.debug.break_points.size(), 1u) << b.key;
        EXPECT_EQ(root.debug.break_points[0].conds[0], c) << b.key;
    }
    // So does a number that does not parse.
    root.debug.add_watch(watch());
    for (const char* key : {"type_s", "status", "value", "is_readed"}) {
        s11n::storage broken;
        broken.add_child("watches");
        // The first watch is valid and the second holds a number that does not parse, so the
        // failure comes after part of the list has been read; the lists must still be unchanged.
        broken.add_child("watches").put(key, std::string("12ab"), true);
        EXPECT_ANY_THROW(root.load(root_file_with(broken))) << key;
        EXPECT_EQ(root.debug.watches.size(), 1u) << key;
        EXPECT_EQ(root.debug.break_points.size(), 1u) << key;
    }
}

TEST_F(debug_data_test, a_condition_outside_its_table_is_not_saved)
{
    zelta7 root;
    break_point p(0, 0, 0, "", "");
    dbg_condition c;
    // 7 is an operand type with no row in the table, so save throws rather than writing it.
    c.ltype = 7;
    p.add_condition(c);
    root.debug.add_break_point(p);
    s11n::storage tree;
    EXPECT_ANY_THROW(root.save(tree));
}

TEST_F(debug_data_test, condition_text)
{
    break_point p(0, 0, 0, "", "");
    p.join = dbg_operator(dbg_operator_definition::op_and);
    p.add_condition(condition(dbg_cond_operator_definition::equal, operand::chan, "AI1.1", operand::state, "16384"));
    p.add_condition(condition(dbg_cond_operator_definition::greater, operand::time, "", operand::value, "3725"));
    // Conditions are joined by the join's text with no space before it; a time operand with no
    // name leaves two spaces; 3725 seconds shows as 01:02:05.
    EXPECT_EQ(condition_text(p),
              "Condition: (Channel AI1.1 State Equal invalid)AND (Time  Value Greater 01:02:05)");

    const struct {
        dbg_condition c;
        const char* text;
    } cases[] = {
        {condition(0, operand::block, "B1", operand::state, "130"), "(Block B1 State Equal invalid)"},
        {condition(1, operand::block, "B1", operand::state, "1"), "(Block B1 State NotEqual norm)"},
        // A state the table lacks shows its first row.
        {condition(0, operand::chan, "DI1.1", operand::state, "5"), "(Channel DI1.1 State Equal no_init)"},
        // A text that is no integer counts as 0.
        {condition(0, operand::chan, "DI1.1", operand::state, "x"), "(Channel DI1.1 State Equal norm)"},
        {condition(0, operand::cycle_stage, "3", operand::state, "2"), "(Stage 3 State Equal )"},
        {condition(2, operand::cycle_stage, "3", operand::value, "2"), "(Stage 3 Value Less Inpause)"},
        {condition(3, operand::cycle_stage, "3", operand::value, "1.5"), "(Stage 3 Value LessOrEqual stop)"},
        {condition(4, operand::time, "", operand::value, "86399"), "(Time  Value Greater 23:59:59)"},
        {condition(5, operand::time, "", operand::value, "360000"), "(Time  Value GreaterOrEqual 100:00:00)"},
        {condition(0, operand::chan, "AI2.3", operand::value, "2.75"), "(Channel AI2.3 Value Equal 2.75)"},
    };
    for (const auto& c : cases) {
        break_point one;
        one.add_condition(c.c);
        EXPECT_EQ(condition_text(one), std::string("Condition: ") + c.text);
    }
    // A point with no conditions gives only the prefix.
    EXPECT_EQ(condition_text(break_point()), "Condition: ");
}

TEST_F(debug_data_test, a_diagram_block_keeps_its_break_point)
{
    zelta7 root;
    subprogram s;
    s.set_caption("Diagram");
    schema_block b;
    b.name = "pump";
    b.body = "pump = AND(DI1.1; DI1.2)";
    b.has_point = true;
    // The hash is name_hash of the upper-case name.
    b.bpoint = break_point(break_point::at_block, 0, name_hash("PUMP"), b.body, "pump");
    b.bpoint.add_condition(condition(dbg_cond_operator_definition::not_equal, operand::chan, "DI1.1",
                                     operand::value, "1"));
    s.poses.push_back(b);
    root.prog.push_back(s);

    const s11n::storage file = file_of(root);
    // A block's point is saved inside its block, under program/subprogram/poses/bpoint, with the
    // same key order as in the debugger node.
    const s11n::storage& point = file.get_child("program").get_child("subprogram").get_child("poses").get_child("bpoint");
    EXPECT_EQ(child_names(point), (std::vector<std::string> {"type", "snum", "hash", "str", "bname", "conds"}));
    EXPECT_EQ(point.get_child("conds").get_child("op").value(), "NotEqual");

    zelta7 back;
    back.load(file);
    ASSERT_EQ(back.prog.size(), 1u);
    ASSERT_EQ(back.prog.at(0).poses.size(), 1u);
    const break_point& q = back.prog.at(0).poses[0].bpoint;
    EXPECT_EQ(q, b.bpoint);
    EXPECT_EQ(q.conds, b.bpoint.conds);
}

TEST_F(debug_data_test, an_old_file_converts_its_break_point_hashes)
{
    zelta7 root;
    subprogram s;
    s.set_caption("Main");
    s.set_text("start = add(1)\nstop = add(2)", false, false);
    root.prog.push_back(s);
    // The points are first given hashes in the old form, name_crc16 of the upper-case name.
    const std::uint32_t crc = name_crc16("STOP");
    root.debug.add_break_point(break_point(0, 0, crc, "stop = add(2)", "stop"));
    root.debug.add_break_point(break_point(0, 0, name_crc16("GONE"), "gone = add(3)", "gone"));
    root.debug.add_break_point(break_point(0, 4, crc, "elsewhere", "stop"));

    // Saves root, overwrites the "distr" value with the given build and loads the result into a
    // new root, so the loader treats the file as written by that build.
    const auto loaded_from_build = [&root](const char* distr) {
        s11n::storage tree;
        root.save(tree);
        tree.get_child("distr").set_value(distr);
        zelta7 back;
        back.load(test::through_xml(tree));
        return back.debug;
    };
    const debug_data old = loaded_from_build("1.0.0.7411");
    ASSERT_EQ(old.break_points.size(), 3u);
    // In the older build's file, a point in subprogram 0 whose name that subprogram defines gets
    // its hash recomputed with name_hash.
    EXPECT_EQ(old.break_points[0].hash, name_hash("stop"));
    // A name that no subprogram text defines keeps its old hash.
    EXPECT_EQ(old.break_points[1].hash, name_crc16("GONE"));
    // A subprogram number beyond the program is left alone.
    EXPECT_EQ(old.break_points[2].hash, crc);

    const debug_data current = loaded_from_build("1.0.0.7412");
    // In the newer build's file, hashes are not converted.
    EXPECT_EQ(current.break_points[0].hash, crc);
}

TEST_F(debug_data_test, copies_carry_the_debugger_data_and_comparisons_ignore_it)
{
    zelta7 root;
    root.debug.add_break_point(break_point(0, 1, 2, "s", "b"));
    root.debug.watches[3].str_f = "AI1.1";
    root.debug.run_state = debug_data::stopped;
    root.debug.stop_point = break_point(0, 1, 2, "", "b");
    root.debug.target = debug_data::target_device;

    const zelta7 copy(root);
    zelta7 assigned;
    assigned = root;
    // The copy constructor and the assignment both have to carry every debugger field.
    for (const zelta7* r : std::initializer_list<const zelta7*> {&copy, &assigned}) {
        EXPECT_EQ(r->debug.break_points, root.debug.break_points);
        EXPECT_EQ(r->debug.watches[3].str_f, "AI1.1");
        EXPECT_EQ(r->debug.run_state, debug_data::stopped);
        EXPECT_EQ(r->debug.stop_point, root.debug.stop_point);
        EXPECT_EQ(r->debug.target, debug_data::target_device);
    }
    // Equality ignores the debugger data: a default root equals one whose debug fields have all
    // been changed.
    EXPECT_TRUE(zelta7() == root);
}

TEST_F(debug_data_test, a_program_write_drops_service_break_points)
{
    debug_data d;
    d.break_points.clear();
    d.add_break_point(break_point(0, break_point::none, 1, "generated one", "g1"));
    d.add_break_point(break_point(0, 0, 2, "a = add(1)", "a"));
    d.add_break_point(break_point(0, break_point::none, 3, "Service block 7", "s"));
    d.add_break_point(break_point(0, 1, 4, "b = add(2)", "b"));
    // Of the two points with no subprogram number, the one whose text is "Service block 7" is
    // removed and the other goes after the rest, which keep their order.
    d.drop_service_break_points();
    ASSERT_EQ(d.break_points.size(), 3u);
    EXPECT_EQ(d.break_points[0].hash, 2u);
    EXPECT_EQ(d.break_points[1].hash, 4u);
    // Moved to the end rather than dropped.
    EXPECT_EQ(d.break_points[2].hash, 1u);
}
