/*
 * Three value tables, three programmed tasks and four regulators are appended to root.
 * fill_process calls the helpers in that order. Each object takes its flags, counts, enumerations
 * and channels from its index n, so the objects differ from one another. Task 2 and table 2 hold
 * 256 entries, so long lists take part too.
 */
#include "support/full_config_process.h"

#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include <string>

namespace test {

namespace {

// This builds a caption from the word and the number, followed by a long fixed tail.
std::string long_caption(const char* what, int n)
{
    return std::string(what) + " " + std::to_string(n) + " - a caption long enough to fill an editor line";
}

// The tables are appended to whatever root.tables already holds.
void fill_tables(zelta7& root)
{
    table_list& tables = root.tables;
    for (int n = 0; n < 3; ++n) {
        table t;
        t.caption = long_caption("Curve", n);
        t.set_descr("Table description " + std::to_string(n));
        // Table 1 is the only one with is_load off.
        t.is_load = n != 1;
        // The tables hold 3, 4 and 256 values for n = 0, 1 and 2.
        const std::uint32_t count = n == 2 ? 256u : 3u + static_cast<std::uint32_t>(n);
        t.set_count(count);
        // Value i is 0.5·i − 7.25 + n; for example, n=0, i=2 gives −6.25.
        for (std::uint32_t i = 0; i < count; ++i)
            t.set_value(i, 0.5f * static_cast<float>(i) - 7.25f + static_cast<float>(n));
        tables.push_back(t);
    }
}

void fill_tasks(zelta7& root)
{
    prog_tasks_list& tasks = root.prog_tasks();
    for (int n = 0; n < 3; ++n) {
        prog_task t;
        t.caption = long_caption("Profile", n);
        t.cycle = n == 1;
        // The tasks hold 4, 4 and 256 points, and only task 1 cycles.
        const std::uint32_t count = n == 2 ? 256u : 4u;
        t.set_count(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The first point is at time 0 and later points at 10·i + n; for example, n=2, i=3
            // gives 32.
            t.point(i).time = static_cast<std::int32_t>(i == 0 ? 0 : 10 * i + static_cast<std::uint32_t>(n));
            t.point(i).value = 20.5f + static_cast<float>(i) - static_cast<float>(n);
        }
        tasks.push_back(t);
    }
}

void fill_regulators(zelta7& root)
{
    regulator_list& regs = root.regulators();
    // These two arrays are indexed by n. The last two valves are both diff, and the last algorithm
    // is none.
    const std::uint32_t valves[] = {regulator_valve_definition::open, regulator_valve_definition::close,
                                    regulator_valve_definition::diff, regulator_valve_definition::diff};
    const std::uint32_t algs[] = {regulator_alg_definition::sa1, regulator_alg_definition::sa2,
                                  regulator_alg_definition::sa3, regulator_alg_definition::none};
    for (std::uint32_t n = 0; n < 4; ++n) {
        regulator r;
        r.set_caption(long_caption("Loop", static_cast<int>(n)));
        r.set_descr("Regulator description " + std::to_string(n));
        // Regulator 3 is the only one disabled, and regulator 0 the only one cascaded.
        r.enabled = n != 3;
        r.casc = n == 0;
        r.Umin = 5.5f + static_cast<float>(n);
        r.Umax = 95.25f;
        r.valve = regulator_valve(valves[n]);
        // The control type goes 0, 1, 2, 0 over the four regulators.
        r.valve_control_type = valve_control_type(n % 3);
        r.signal = regulator_signal(regulator_signal_definition::reverse);
        r.chan = cnumber(40 + n, 1);
        r.output = cnumber(120, n);
        // Regulator 1 takes its task from the task-code channel; the others use channel 41 in
        // group n.
        r.task_chan = n == 1 ? cnumber(cnumber::task_code, 0) : cnumber(41, n);
        r.restr_auto = true;
        r.cgroup[0] = {1.5f, 2.25f, 12.5f, 0.75f};
        r.cgroup[1] = {3.5f, 4.25f, 22.5f, 1.75f};
        r.cgroup_idx = 1;
        r.Tf = static_cast<std::uint8_t>(7 + n);
        r.type = regulator_type(n % 2);
        r.alg = regulator_alg(algs[n]);
        r.alg_coeff = {0.125f, 0.25f, 2.5f, 3.5f, 30.0f};
        // Panels 0 and 2 are enabled for every regulator, and panel 7 only for regulator 3.
        r.panel.panel_enabled = {true, false, true, false, false, false, false, n == 3};
        // The trend period and precision each step down from p5m and prec100 by n.
        r.panel.trend_dsc = trend_period(trend_period_definition::p5m - n);
        r.panel.prec = regulator_precision(regulator_precision_definition::prec100 - n);
        r.panel.is_restr_task = true;
        r.panel.min_task = -10.5f;
        r.panel.max_task = 110.5f;
        // Three task channels 42.0 to 42.2 and then the task-code channel make four items.
        for (std::uint32_t k = 0; k < 3; ++k)
            r.panel.task_chans.push_back(task_comp_item {cnumber(42, k)});
        r.panel.task_chans.push_back(task_comp_item {cnumber(cnumber::task_code, 1)});
        r.panel.valve_view = regulator_valve_view(regulator_valve_view_definition::close_percent);
        // Even regulators load the hot task and odd ones the hot coefficients, so each flag is on
        // for exactly two regulators.
        r.load_hot_task = n % 2 == 0;
        r.load_hot_coef = n % 2 == 1;
        r.cycle_stage = n + 1;
        // Regulator n uses the pair of channels 2n and 2n+1 on channel 80 for its outputs, and in
        // group 0 for its limits.
        r.out_plus = cnumber(80, 2 * n);
        r.out_min = cnumber(80, 2 * n + 1);
        r.lim_up = cnumber(0, 2 * n);
        r.lim_down = cnumber(0, 2 * n + 1);
        r.Fon = 1800.5f;
        r.PVmin = 10 + n;
        r.PVmax = 200 + n;
        r.pos_chan = cnumber(43, n);
        r.stop_chan = cnumber(81, n);
        r.stopt = 2.5f;
        r.Tx = 12.5f;
        r.is_restore_auto = true;
        r.is_save_task = n != 2;
        r.has_ramp = true;
        r.ramp = 0.5f + static_cast<float>(n);
        r.dead_space = 0.25f;
        regs.push_back(r);
    }
}

} // namespace

// Tables, tasks and regulators are filled in that order; each helper only appends to its own list.
void fill_process(zelta7& root)
{
    fill_tables(root);
    fill_tasks(root);
    fill_regulators(root);
}

} // namespace test
