// The comparison of generated blocks: one object's record in the history against its record
// in the current configuration, in both modes, with the change records it leaves.
#include "zelta7/history/generated_compare.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/program/block_type.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// References to the first objects the tests build; do2 follows do1 in the same group.
const cnumber di1 {0, 0};
const cnumber ai1 {40, 0};
const cnumber do1 {80, 0};
const cnumber do2 {80, 1};
const cnumber ao1 {120, 0};
const cnumber reg1 {cnumber::regulator_code, 0};
const cnumber tbl1 {cnumber::table_code, 0};
const cnumber stg1 {cnumber::stage_code, 0};

// Mutates a configuration. The setup runs before the old map is built, the change runs between the
// two maps.
typedef std::function<void(zelta7&)> edit;

// The result of generated_blocks_changed together with the change records and visited references
// it fills.
struct outcome {
    bool changed;
    std::vector<change_record> changes;
    std::vector<cnumber> visited;
};

// The record of ref before and after edit, compared in the given mode.
outcome compare(const edit& setup, const edit& change, const cnumber& ref, int mode, bool one_limit = false,
                std::uint32_t code = 0)
{
    // Each call builds a fresh root, so no case sees the edits of another.
    auto root = std::make_unique<zelta7>();
    setup(*root);
    auto old_map = make_block_store_map();
    rebuild_gen_map(*old_map, root->chans, &root->prog);
    change(*root);
    auto new_map = make_block_store_map();
    rebuild_gen_map(*new_map, root->chans, &root->prog);
    // Sets real_mode only for this comparison. The guard restores it on scope exit, as the last
    // test checks.
    const real_mode_guard guard(mode);
    outcome o;
    o.changed = generated_blocks_changed(*root, o.changes, o.visited, *old_map, *new_map, ref, one_limit, code);
    return o;
}

// Linear search relying on change_record equality.
bool has(const outcome& o, const change_record& r)
{
    return std::find(o.changes.begin(), o.changes.end(), r) != o.changes.end();
}

// Each accessor returns item i of the first group of its channel kind.
discrete_input& di(zelta7& r, std::size_t i = 0) { return r.chans.discrete_inputs().item(0).item(i); }
analog_input& ai(zelta7& r, std::size_t i = 0) { return r.chans.analog_inputs().item(0).item(i); }
discrete_output& dout(zelta7& r, std::size_t i = 0) { return r.chans.discrete_outputs().item(0).item(i); }
analog_output& ao(zelta7& r, std::size_t i = 0) { return r.chans.analog_outputs().item(0).item(i); }

// Indexes from 0, so it enables the appended regulators only when regs starts empty.
void add_regulators(zelta7& r, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        r.regs.push_back(regulator());
        r.regs.link_child(r.regs.size() - 1);
        r.regs.at(i).enabled = true;
    }
}

} // namespace

TEST(generated_compare, kinds_in_both_modes)
{
    // One edit case, with the expected result under each mode.
    struct row {
        const char* what;
        edit setup;
        edit change;
        cnumber ref;
        bool real;   // result with real_mode 1
        bool theory; // result with real_mode 0
    };
    // An edit that does nothing. It serves as the setup when only the change matters, and as both
    // edits when an object is compared with itself.
    const edit nothing = [](zelta7&) {};
    // Real mode reports fewer changes than theory mode. Scale, inversion, frequency, formula, hand
    // mode, algorithm, coefficient and stage point value changes count only in theory. Enabling,
    // contact, input kind, table values and counts, and stage start count in both.
    const std::vector<row> rows = {
        {"a task has no generated blocks", nothing, nothing, cnumber(cnumber::task_code, 0), false, false},
        {"an argument reference neither", nothing, nothing, cnumber(cnumber::argument_code, 0), false, false},
        {"two disabled inputs, other fields apart", nothing, [](zelta7& r) { ai(r).m = 5; ai(r).scale.high = 7; },
         ai1, false, false},
        {"an input enabled since", nothing, [](zelta7& r) { ai(r).enabled = true; }, ai1, true, true},
        {"a discrete input's delay", [](zelta7& r) { di(r).enabled = true; }, [](zelta7& r) { di(r).del_on = 3; },
         di1, false, false},
        {"a discrete input's contact", [](zelta7& r) { di(r).enabled = true; },
         [](zelta7& r) { di(r).contact = contact_type_definition::nz; }, di1, true, true},
        {"an analog input's scale", [](zelta7& r) { ai(r).enabled = true; }, [](zelta7& r) { ai(r).scale.high = 50; },
         ai1, false, true},
        {"an analog input's kind", [](zelta7& r) { ai(r).enabled = true; }, [](zelta7& r) { ai(r).type = 3; }, ai1,
         true, true},
        {"a discrete output's inversion", [](zelta7& r) { dout(r).enabled = true; }, [](zelta7& r) { dout(r).inv = true; },
         do1, false, true},
        {"a PWM output's frequency", [](zelta7& r) { dout(r).enabled = true; dout(r).type = out_type_definition::pwm; },
         [](zelta7& r) { dout(r).freq = 100; }, do1, false, true},
        {"a discrete output's formula", [](zelta7& r) { dout(r).enabled = true; },
         [](zelta7& r) { dout(r).fml.set_str("AND(DI1.1; DI1.2)"); }, do1, false, true},
        {"an analog output's scale", [](zelta7& r) { ao(r).enabled = true; }, [](zelta7& r) { ao(r).scale.low = -5; },
         ao1, false, true},
        {"an analog output's hand mode", [](zelta7& r) { ao(r).enabled = true; }, [](zelta7& r) { ao(r).is_hand = true; },
         ao1, false, true},
        {"a regulator enabled", [](zelta7& r) { add_regulators(r, 1); r.regs.at(0).enabled = false; },
         [](zelta7& r) { r.regs.at(0).enabled = true; }, reg1, true, true},
        {"a regulator's algorithm", [](zelta7& r) { add_regulators(r, 1); },
         [](zelta7& r) { r.regs.at(0).alg = regulator_alg_definition::sa2; }, reg1, false, true},
        {"a regulator's coefficients", [](zelta7& r) { add_regulators(r, 1); },
         [](zelta7& r) { r.regs.at(0).cgroup[0].Kp = 3; }, reg1, false, true},
        {"a table's value", [](zelta7& r) { r.tables.push_back(table()); r.tables.link_child(0); r.tables.at(0).set_count(3); },
         [](zelta7& r) { r.tables.at(0).set_value(2, 9); }, tbl1, true, true},
        {"a value of a table not loaded", [](zelta7& r) { r.tables.push_back(table()); r.tables.link_child(0); r.tables.at(0).set_count(3); r.tables.at(0).is_load = false; },
         [](zelta7& r) { r.tables.at(0).set_value(2, 9); }, tbl1, false, false},
        {"the value count of a table not loaded", [](zelta7& r) { r.tables.push_back(table()); r.tables.link_child(0); r.tables.at(0).is_load = false; },
         [](zelta7& r) { r.tables.at(0).set_count(4); }, tbl1, true, true},
        {"a stage's start", [](zelta7& r) { r.stages.push_back(stage()); r.stages.link_child(0); r.stages.at(0).is_enabled = true; },
         [](zelta7& r) { r.stages.at(0).start = di1; }, stg1, true, true},
        {"a stage point's value", [](zelta7& r) {
             // One stage parameter acting on ao1 with a single set_c point. The change then edits
             // only the point's value.
             r.stages.push_back(stage()); r.stages.link_child(0); r.stages.at(0).is_enabled = true;
             r.stages.at(0).push_back(stage_param()); r.stages.at(0).at(0).chan = ao1;
             r.stages.at(0).at(0).push_back(stage_point()); r.stages.at(0).at(0).at(0).action = stage_point_action_definition::set_c; },
         [](zelta7& r) { r.stages.at(0).at(0).at(0).value = 4; }, stg1, false, true},
    };
    // Every row runs in both modes, each on fresh roots. The message names the row and the mode.
    for (const row& r : rows) {
        EXPECT_EQ(compare(r.setup, r.change, r.ref, 1).changed, r.real) << r.what << " (real)";
        EXPECT_EQ(compare(r.setup, r.change, r.ref, 0).changed, r.theory) << r.what << " (theory)";
    }
}

TEST(generated_compare, change_records_of_each_kind)
{
    // A stage point acting on an analog output: RESULT for the output.
    {
        // The stage point's change leaves a RESULT record for the output its parameter names.
        const outcome o = compare(
            [](zelta7& r) {
                r.stages.push_back(stage()); r.stages.link_child(0); r.stages.at(0).is_enabled = true;
                r.stages.at(0).push_back(stage_param()); r.stages.at(0).at(0).chan = ao1;
                r.stages.at(0).at(0).push_back(stage_point());
                r.stages.at(0).at(0).at(0).action = stage_point_action_definition::set_c;
            },
            [](zelta7& r) { r.stages.at(0).at(0).at(0).value = 4; }, stg1, 1);
        EXPECT_TRUE(has(o, change_record::result(ao1.to_text())));
    }
    // A stage point switching an analog output to hand mode: SET_LIM for its enabled limits.
    {
        // The hand switch appears only in the change, while the limit was enabled in the setup.
        // The stage comparison then yields SET_LIM for that limit of ao1.
        const outcome o = compare(
            [](zelta7& r) {
                ao(r).enabled = true;
                ao(r).limits[limit_definition::H].enabled = true;
                r.stages.push_back(stage()); r.stages.link_child(0); r.stages.at(0).is_enabled = true;
            },
            [](zelta7& r) {
                r.stages.at(0).push_back(stage_param()); r.stages.at(0).at(0).chan = ao1;
                r.stages.at(0).at(0).push_back(stage_point());
                r.stages.at(0).at(0).at(0).action = stage_point_action_definition::set_hand;
            },
            stg1, 1);
        EXPECT_TRUE(has(o, change_record::set_lim(limit_definition::H, ao1.to_text())));
    }
    // A regulator's differential outputs: both the old and the new reference, also when the
    // comparison is decided by something else as well.
    {
        // out_plus moves from do1 to do2 while the algorithm also changes. Both references still
        // get a RESULT record, not only the new one.
        const outcome o = compare(
            [](zelta7& r) {
                add_regulators(r, 1);
                r.regs.at(0).valve = regulator_valve_definition::diff;
                r.regs.at(0).out_plus = do1;
            },
            [](zelta7& r) {
                r.regs.at(0).out_plus = do2;
                r.regs.at(0).alg = regulator_alg_definition::sa1;
            },
            reg1, 1);
        EXPECT_TRUE(has(o, change_record::result(do1.to_text())));
        EXPECT_TRUE(has(o, change_record::result(do2.to_text())));
    }
    // A network node's address: every channel of its groups.
    {
        // The node maps own group 80 to ext group 81. Changing its address in theory mode marks
        // the node changed. It also leaves a RESULT record for each of the first ten channels of
        // group 80.
        const outcome o = compare(
            [](zelta7& r) {
                r.nodes.push_back(node());
                r.nodes.link_child(0);
                node_item item;
                item.own = cnumber::from_group(80);
                item.ext = cnumber::from_group(81);
                r.nodes.at(0).push_back(item);
            },
            [](zelta7& r) { r.nodes.at(0).address = boost::asio::ip::make_address_v4("10.0.0.9"); },
            cnumber(cnumber::block_code, 0), 0);
        EXPECT_TRUE(o.changed);
        for (std::uint32_t i = 0; i < 10; ++i)
            EXPECT_TRUE(has(o, change_record::result(cnumber(80, i).to_text()))) << i;
    }
    // A module's group at record 0: the channels of both groups.
    {
        // The module's group slot points at group 0; the change edits only its modif.
        const outcome o = compare(
            [](zelta7& r) {
                module& m = r.modules.make_module(275, false); // discrete inputs, 16
                m.set_group(module_type_group_slot(m.modif), cnumber::from_group(0).to_text());
            },
            [](zelta7& r) { r.modules.find_by_address(1)->modif = 337; },
            di1, 1);
        // The comparison reports no change, yet the module edit still leaves a RESULT record for
        // each of the 16 channels.
        EXPECT_FALSE(o.changed);
        for (std::uint32_t i = 0; i < 16; ++i)
            EXPECT_TRUE(has(o, change_record::result(cnumber(0, i).to_text()))) << i;
    }
    // Records are added once.
    std::vector<change_record> changes;
    // The second identical RESULT is dropped. A SET_LIM for the same reference differs, so two
    // records remain.
    add_change(changes, change_record::result("DO1.1"));
    add_change(changes, change_record::result("DO1.1"));
    add_change(changes, change_record::set_lim(std::nullopt, "DO1.1"));
    EXPECT_EQ(changes.size(), 2u);
}

TEST(generated_compare, formula_references_are_followed_once)
{
    // The formula names DI1.1 twice and the output itself. Nothing changes between the maps; the
    // walk only shows how references are visited.
    const outcome o = compare(
        [](zelta7& r) {
            dout(r).enabled = true;
            di(r).enabled = true;
            dout(r).fml.set_str("AND(DI1.1; DI1.1; DO1.1)");
        },
        [](zelta7&) {}, do1, 0);
    EXPECT_FALSE(o.changed);
    // DI1.1 once; DO1.1 (itself) once: the cycle ends.
    EXPECT_EQ(std::count(o.visited.begin(), o.visited.end(), di1), 1);
    EXPECT_EQ(std::count(o.visited.begin(), o.visited.end(), do1), 1);
}

TEST(generated_compare, limits_and_the_keys_of_unchanged_objects)
{
    // An analog input whose L limit changed, edited hot: the SET_LIM key of L is left out.
    auto root = std::make_unique<zelta7>();
    ai(*root).enabled = true;
    ai(*root).edited_hot = false;
    ai(*root).limits[limit_definition::L].enabled = true;
    auto old_map = make_block_store_map();
    rebuild_gen_map(*old_map, root->chans, &root->prog);
    ai(*root).limits[limit_definition::L].value = 20;
    auto new_map = make_block_store_map();
    rebuild_gen_map(*new_map, root->chans, &root->prog);
    std::vector<change_record> changes;
    std::vector<cnumber> visited;
    // In the default real mode the L value change is not reported.
    EXPECT_FALSE(generated_blocks_changed(*root, changes, visited, *old_map, *new_map, ai1, false, 0));
    {
        // With one_limit set, only the limit given by code is compared: L changed, H did not, and
        // a code of 9 is out of range.
        const real_mode_guard theory(0);
        EXPECT_TRUE(generated_blocks_changed(*root, changes, visited, *old_map, *new_map, ai1, true,
                                             limit_definition::L));
        EXPECT_FALSE(generated_blocks_changed(*root, changes, visited, *old_map, *new_map, ai1, true,
                                              limit_definition::H));
        EXPECT_THROW(generated_blocks_changed(*root, changes, visited, *old_map, *new_map, ai1, true, 9),
                     std::out_of_range);
    }
    // The guard's scope ended, so the default mode is back.
    EXPECT_EQ(real_mode(), 1);
    std::vector<std::uint32_t> keys;
    // The new map is passed before the old one here.
    generated_block_keys(*root, ai1, *new_map, *old_map, keys);
    const std::int32_t f = ai1.flat_index();
    // With edited_hot false, the key for L is present once.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), generated_key(f, OP_SET_LIM, limit_definition::L)), 1);
    ai(*root).edited_hot = true;
    (*new_map)[f].is_edited_cold_load = true;
    keys.clear();
    generated_block_keys(*root, ai1, *new_map, *old_map, keys);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), generated_key(f, OP_SET_LIM, limit_definition::L)), 0);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), generated_key(f, OP_SET_LIM, limit_definition::H)), 1);
    EXPECT_EQ(keys.front(), generated_key(f, OP_DELAY, 0));

    // A mask with all six low bits set yields all six limits, in this fixed order rather than by
    // bit.
    EXPECT_EQ(limits_from_mask(63), (std::vector<std::uint32_t> {2, 3, 1, 4, 0, 5}));
}

TEST(generated_compare, the_mode_comes_back_after_an_exception)
{
    try {
        // Mode 0 holds inside the try block only; the throw unwinds the guard.
        const real_mode_guard theory(0);
        EXPECT_EQ(real_mode(), 0);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    // The guard's destructor restored mode 1 during unwinding.
    EXPECT_EQ(real_mode(), 1);
}
