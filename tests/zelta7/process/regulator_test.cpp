// Regulators as objects: identifiers and captions, the cascade rule, the project file with its
// tolerance of old and odd files, and the task components they save.
#include "process_test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/task_comp.h"
#include "zelta7/zelta7.h"

#include "support/device_test_support.h"
#include "support/full_config_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace process_test;

namespace {

// Follows a slash-separated path such as "pwm_params/Fon" with one get_child per part and returns
// the last node's value. A path without a slash reads a direct child.
std::string value_of(const s11n::storage& node, const std::string& path)
{
    const s11n::storage* n = &node;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('/', start);
        n = &n->get_child(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            return n->value();
        start = dot + 1;
    }
}

} // namespace

TEST(regulator, identifiers_and_captions)
{
    // Identifiers count from 1: index 0 is REG1 and index 99 is REG100. Captions do the same, so
    // index 4 gives Regulator 5.
    EXPECT_EQ(regulator::format_id(0), "REG1");
    EXPECT_EQ(regulator::format_id(99), "REG100");
    EXPECT_EQ(regulator::default_caption(4), "Regulator 5");
    // The pattern matches REG in any letter case, then digits, then an optional part starting with
    // an underscore.
    EXPECT_EQ(regulator::id_pattern(true), "([Rr][Ee][Gg])(\\d+)(_.+)?");
    EXPECT_EQ(regulator().display_name(), "Regulator");

    zelta7 root;
    root.regulators().push_back(regulator());
    regulator named;
    named.set_caption("Boiler");
    root.regulators().push_back(named);
    // A regulator pushed without a caption shows the default caption of its position.
    EXPECT_EQ(root.regulators().at(0).caption, "Regulator 1");
    EXPECT_EQ(root.regulators().at(1).display_name(), "Regulator 2 - Boiler");
    root.regulators().at(1).enabled = true;
    root.prog.set_prog_id(cnumber(cnumber::regulator_code, 1), "boiler");
    // With a program id set for regulator index 1, the id appears in parentheses after the number.
    EXPECT_EQ(root.regulators().at(1).display_name(), "Regulator 2(boiler) - Boiler");

    // Lookup by text ignores letter case and counts from 1, so reg2 is index 1. REG3 is past the
    // two regulators.
    EXPECT_EQ(root.regulators().find("reg2"), &root.regulators().at(1));
    EXPECT_EQ(root.regulators().find("REG3"), nullptr);
    // Lookup by channel uses the 0-based index and matches only the regulator code.
    EXPECT_EQ(root.regulators().find(cnumber(cnumber::regulator_code, 1)), &root.regulators().at(1));
    EXPECT_EQ(root.regulators().find(cnumber(cnumber::regulator_code, 2)), nullptr);
    EXPECT_EQ(root.regulators().find(cnumber(cnumber::table_code, 0)), nullptr);
}

TEST(regulator, cascade_rule)
{
    regulator_list regs;
    regulator master;
    master.casc = true;
    regs.push_back(master);
    // A master needs a following regulator as its slave; with a single regulator there is none.
    EXPECT_FALSE(regs.at(0).can_be_cascade_master()); // the last of an odd-sized list
    regs.push_back(regulator());
    regs.push_back(regulator());
    EXPECT_TRUE(regs.at(0).can_be_cascade_master());
    EXPECT_TRUE(regs.at(1).is_cascade_slave());
    // The third regulator has no next one to pair with, and its predecessor is not a master.
    EXPECT_FALSE(regs.at(2).can_be_cascade_master());
    EXPECT_FALSE(regs.at(2).is_cascade_slave());
    regs.at(0).casc = false;
    // Slave status follows the previous regulator's casc flag, so clearing that flag ends the
    // pair.
    EXPECT_FALSE(regs.at(1).is_cascade_slave());
    EXPECT_FALSE(regulator().is_cascade_slave());
}

TEST(regulator, default_file_form)
{
    regulator r;
    s11n::storage node;
    r.save(node);
    std::vector<std::string> order {"enabled", "caption", "descr", "casc", "chan", "task_chan", "Umin",
                                    "Umax", "valve", "signal", "output", "restr_auto", "cgroup", "cgroup",
                                    "cgroup_idx", "Tf", "type", "alg", "alg_coeff", "pwm_params",
                                    "has_ramp", "ramp", "dead_space"};
    // Eight panel_enabled keys follow dead_space, and each is saved as 0.
    order.insert(order.end(), 8, "panel_enabled");
    for (const char* key : {"trend_dsc", "prec", "load_hot_task", "load_hot_coef", "cycle_stage",
                            "is_restr_task", "min_task", "max_task", "valve_view", "is_restore_auto",
                            "is_save_task"})
        order.push_back(key);
    EXPECT_EQ(names(node), order);
    EXPECT_EQ(names(node.get_child("pwm_params")),
              (std::vector<std::string> {"out_min", "out_plus", "lim_up", "lim_down", "Fon", "PVmin", "PVmax",
                                         "pos_chan", "stop_chan", "stopt", "Tx", "valve_contorl_type"}));
    // Paths with a slash read inside a nested node. A none channel saves as an empty string.
    const std::pair<const char*, const char*> expected[] = {
        {"valve", "open"}, {"signal", "direct"}, {"type", "pi"}, {"alg", "none"}, {"prec", "max"},
        {"valve_view", "open_percent"}, {"pwm_params/valve_contorl_type", "auto"}, {"Umax", "100"},
        {"pwm_params/Fon", "3600"}, {"pwm_params/PVmax", "100"}, {"pwm_params/stopt", "0.1"},
        {"ramp", "0.0001"}, {"load_hot_task", "1"}, {"load_hot_coef", "1"}, {"trend_dsc", "500ms"},
        {"chan", ""}, {"cgroup/Ti", "10"}, {"alg_coeff/Ti", "10"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(value_of(node, key), value) << key;
    int panels = 0;
    for (const s11n::storage& c : node)
        if (c.name() == "panel_enabled") {
            ++panels;
            EXPECT_EQ(c.value(), "0");
        }
    EXPECT_EQ(panels, 8);
}

TEST(regulator, tolerant_loading)
{
    s11n::storage node;
    node.put("valve", "DIFF");  // enumeration keys in any case
    node.put("ENABLED", "1");   // names exact: not found
    // Only two groups exist, so the third cgroup child is not loaded. Each loaded group keeps the
    // default of any key it lacks, so Ti stays 10.
    for (int g = 0; g < 3; ++g)
        node.add_child("cgroup").put("Kp", std::to_string(g + 2));
    // 31 task_chans children are given and 25 are kept.
    for (int i = 0; i < 30; ++i)
        node.add_child("task_chans").put("cnum", "AI1." + std::to_string(i % 8 + 1));
    node.add_child("task_chans"); // no "cnum": the reference none
    // A comma decimal separator is accepted: 1,5 loads as 1.5.
    node.put("Umin", "1,5");
    regulator r;
    r.Fon = 5.0f;
    r.load(node);
    EXPECT_EQ(r.valve.value(), regulator_valve_definition::diff);
    EXPECT_FALSE(r.enabled);
    EXPECT_FLOAT_EQ(r.cgroup[0].Kp, 2.0f);
    EXPECT_FLOAT_EQ(r.cgroup[1].Kp, 3.0f);
    EXPECT_FLOAT_EQ(r.cgroup[1].Ti, 10.0f);
    EXPECT_EQ(r.panel.task_chans.size(), 25u);
    EXPECT_FLOAT_EQ(r.Umin, 1.5f);
    EXPECT_FLOAT_EQ(r.Fon, 5.0f); // no "pwm_params": all twelve keep their values

    regulator fresh;
    // An empty node leaves a default regulator equal to a default one.
    fresh.load(s11n::storage());
    EXPECT_TRUE(fresh == regulator());

    s11n::storage list;
    // Loading 120 regulator nodes keeps 100, the number of slots.
    for (int i = 0; i < 120; ++i)
        list.add_child("regulator");
    regulator_list regs;
    regs.load(list);
    EXPECT_EQ(regs.size(), 100u);

    s11n::storage bad;
    bad.put("alg", "sa9");
    // An unknown enumeration value aborts the load with a load_error naming the regulator and the
    // enumeration.
    try {
        regulator().load(bad);
        ADD_FAILURE();
    } catch (const unit::load_error& e) {
        EXPECT_EQ(std::string(e.what()), "Regulator: load error. struct regulator_alg_definition: out_of_range");
    }

    s11n::storage pwm;
    // The value's letter case is ignored here, as it is for other enumeration values.
    pwm.add_child("pwm_params").put("valve_contorl_type", "Hand_Off");
    regulator with_pwm;
    with_pwm.load(pwm);
    EXPECT_EQ(with_pwm.valve_control_type.value(), valve_control_type_definition::hand_off);
    EXPECT_FLOAT_EQ(with_pwm.Tx, 1.0f);
}

TEST(regulator, every_field_through_the_project_file)
{
    zelta7 root;
    test::fill_process(root);
    s11n::storage saved;
    root.regulators().save(saved);
    regulator_list back;
    // The saved tree goes through XML text before loading, so the check covers the whole save and
    // load path.
    back.load(test::through_xml(saved));
    ASSERT_EQ(back.size(), root.regulators().size());
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_TRUE(back.at(i) == root.regulators().at(i)) << i;

    // Each field takes part in the equality.
    regulator changed = root.regulators().at(2);
    EXPECT_TRUE(changed == root.regulators().at(2));
    // Changing a single panel task channel is enough to break equality.
    changed.panel.task_chans.at(1).cnum = cnumber(42, 7);
    EXPECT_FALSE(changed == root.regulators().at(2));
}

TEST(task_comp, items_and_list)
{
    regulator r;
    for (std::uint32_t k : {0u, 3u, 5u})
        r.panel.task_chans.push_back(task_comp_item {cnumber(40, k)});
    s11n::storage node;
    r.save(node);
    int seen = 0;
    // Each panel task channel saves as its own task_chans child, holding only cnum.
    for (const s11n::storage& c : node)
        if (c.name() == "task_chans") {
            EXPECT_EQ(names(c), std::vector<std::string> {"cnum"});
            ++seen;
        }
    EXPECT_EQ(seen, 3);
    regulator back;
    back.load(node);
    EXPECT_TRUE(back.panel.task_chans == r.panel.task_chans);

    EXPECT_TRUE((task_comp_item {cnumber(40, 1)}) == (task_comp_item {cnumber(40, 1)}));
    // A none index differs from index 0.
    EXPECT_FALSE((task_comp_item {cnumber(40, cnumber::none)}) == (task_comp_item {cnumber(40, 0)}));

    task_comp_list list = r.panel.task_chans;
    s11n::storage own;
    // Saved on its own, the list adds no children to the node, and validating it gives no
    // messages.
    list.save(own);
    EXPECT_EQ(own.size(), 0u);
    validator store;
    list.validate(store);
    EXPECT_TRUE(store.empty());
}
