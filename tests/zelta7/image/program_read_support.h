// A configuration with every kind of generated block and user subprograms that call and
// reference each other, and the helpers the read tests share.
#pragma once

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/image/program_header.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/valve.h"

#include "generation_support.h"
#include "support/recording_protocol.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace image_test {

// Appends a default subprogram to the end of root.prog and returns it by its last index, with
// called and dyn set from the arguments. The rich build below passes called for the subprograms
// reached by CALL, and dyn as well for the one reached by OP_DYN_CALL.
inline subprogram& add_subprogram(zelta7& root, const std::string& caption, bool called = false, bool dyn = false)
{
    root.prog.push_back(subprogram());
    subprogram& s = root.prog.at(root.prog.size() - 1);
    s.set_caption(caption);
    s.called = called;
    s.dyn = dyn;
    return s;
}

// The header as a processor write would have read it: nothing written yet.
inline program_header& start_write(zelta7& root)
{
    // Replaces any earlier header with a fresh one for the processor's type code, kept in the
    // shared pointer root.prog.header. The returned reference stays valid while that pointer holds
    // it.
    root.prog.header = std::make_shared<program_header>(root.cpu.type_code());
    return *root.prog.header;
}

// A device whose program area holds image behind its header.
inline void put_program(recording_protocol& p, const zelta7& root, const std::vector<std::uint8_t>& image)
{
    // A separate header for the same type code is sized to the image and written through the
    // protocol first. The image then goes to the address that header reports, so the size a read
    // finds and the body behind it agree.
    program_header header(root.cpu.type_code());
    header.set_program_size(static_cast<std::uint32_t>(image.size()));
    header.write(p);
    p.put(header.program_address(), image);
}

// Starts from an empty formula so that arguments never pile up across calls. Each tuple holds a
// name, a flag and an optional limit, passed unchanged to add_argument in list order.
inline void dout_formula_of(dout_formula& f, std::uint32_t operation,
                            std::initializer_list<std::tuple<const char*, bool, std::optional<std::uint32_t>>> args)
{
    f = dout_formula();
    f.operation = tagged_enum<dout_formula_operation_definition>(operation);
    for (const auto& a : args)
        f.add_argument(std::get<0>(a), std::get<1>(a), std::get<2>(a));
}

// Limits around 'C' need a letter from 'C' on; every discrete-output stage, a discrete
// regulator output, analog formulas with a call, regulators and two valves.
inline void build_rich_configuration(zelta7& root, char letter = 'S')
{
    gen::set_letter(root, letter);
    root.modules.make_module(530, false).set_group(channel_type_definition::do_, "DO1");
    root.modules.make_module(641, false).set_group(channel_type_definition::ao, "AO5");
    // An empty optional marks an argument with no limit. A limit_definition value fills the slot
    // where an argument tests an analog limit, as the AI1.1 arguments below do.
    const std::optional<std::uint32_t> no_lim;
    constexpr std::uint32_t op_and = dout_formula_operation_definition::op_and;
    constexpr std::uint32_t op_or = dout_formula_operation_definition::op_or;

    // User subprograms first: the formulas call one of them.
    subprogram& main = add_subprogram(root, "main");
    // main's first block adds a reference numbered 40 and the value 2. Its second refers to block
    // 0 through block_code, a reference inside the same subprogram.
    main.add_block(OP_ADD).add_ref_arg(cnumber(40, 0));
    main.at(0).add_value_arg(2);
    main.add_block(OP_ADD).add_ref_arg(cnumber(cnumber::block_code, 0));
    main.at(1).add_value_arg(1);
    // The call target is named by the hash of "Pump", carried as a float value argument.
    // OP_DYN_CALL does the same for "Dyn". Both targets are added after main.
    block& call = main.add_block(OP_CALL);
    call.add_value_arg(static_cast<float>(name_hash("Pump")));
    call.add_ref_arg(cnumber(40, 1));
    block& dyn_call = main.add_block(OP_DYN_CALL);
    dyn_call.add_value_arg(static_cast<float>(name_hash("Dyn")));
    dyn_call.add_ref_arg(cnumber(0, 3));
    // This is a reference by the name "y", which Pump's first block carries and which is
    // registered below, so it crosses from main into Pump.
    main.add_block(OP_ADD).add_ref_arg(cnumber::from_subprogram("y"));
    main.add_block(OP_EXIT);

    // Pump's first block reads argument 0, and its IF_EXIT tests block 0 with the flag set, so the
    // image holds a called subprogram that takes arguments and can exit early.
    subprogram& pump = add_subprogram(root, "Pump", true);
    pump.add_block(OP_ADD).add_ref_arg(cnumber::from_argument(0));
    pump.at(0).add_value_arg(1);
    pump.at(0).set_name("y");
    root.prog.register_name("y", "Pump", false);
    pump.add_block(OP_IF_EXIT).add_ref_arg(cnumber(cnumber::block_code, 0), true);
    pump.add_block(OP_ADD).add_ref_arg(cnumber(cnumber::block_code, 0));

    // Dyn has both called and dyn set; it is the target of main's OP_DYN_CALL.
    subprogram& dyn = add_subprogram(root, "Dyn", true, true);
    dyn.add_block(OP_ADD).add_value_arg(1);
    dyn.add_block(OP_EXIT);

    // Limit chains.
    discrete_input& di1 = gen::di(root, 0, 0);
    // di1 gets an H limit with on and off delays, and di2 an LL limit with none, so discrete limit
    // chains are generated both with and without delays.
    di1.enabled = true;
    di1.limit.enabled = true;
    di1.limit.type = limit_code(limit_definition::H);
    di1.del_on = 1.5f;
    di1.del_off = 0.5f;
    discrete_input& di2 = gen::di(root, 0, 1);
    di2.enabled = true;
    di2.limit.enabled = true;
    di2.limit.type = limit_code(limit_definition::LL);

    // ai1 combines hysteresis, an on delay, two limits with values and an editable HT limit left
    // at its default value, so several limit kinds meet on one channel.
    analog_input& ai1 = gen::ai(root, 0, 0);
    ai1.enabled = true;
    ai1.hyster = true;
    ai1.hyster_value = 0.5f;
    ai1.limits[limit_definition::LT].enabled = true;
    ai1.limits[limit_definition::LT].value = 1.5f;
    ai1.limits[limit_definition::HT].enabled = true;
    ai1.limits[limit_definition::HT].editable = true;
    ai1.limits[limit_definition::H].enabled = true;
    ai1.limits[limit_definition::H].value = 80.0f;
    ai1.limits[limit_definition::H].editable = true;
    ai1.del_on = 2.0f;
    analog_input& ai2 = gen::ai(root, 0, 1);
    ai2.enabled = true;
    ai2.limits[limit_definition::L].enabled = true;
    ai2.limits[limit_definition::L].value = -5.0f;
    // ai3's HH limit is the only limit here with is_hand set and with a table and cell number in
    // place of a value.
    analog_input& ai3 = gen::ai(root, 0, 2);
    ai3.enabled = true;
    ai3.limits[limit_definition::HH].enabled = true;
    ai3.limits[limit_definition::HH].editable = true;
    ai3.limits[limit_definition::HH].is_hand = true;
    ai3.limits[limit_definition::HH].tbl_num = 1;
    ai3.limits[limit_definition::HH].cell_num = 3;

    // Regulators, the second the master of a cascade pair.
    regulator r1;
    r1.enabled = true;
    r1.output = cnumber(120, 3);
    root.regs.push_back(r1);
    regulator r2;
    r2.enabled = true;
    r2.output = cnumber(81, 0);
    root.regs.push_back(r2);

    // Two valves built from different arguments, then linked. The scrub empties root.valves, so
    // both must be rebuilt from the image.
    root.valves.push_back(gen::distinct_valve(10));
    root.valves.push_back(gen::distinct_valve(11));
    root.valves.link_children();

    // Discrete outputs, every stage.
    discrete_output& signal = gen::dout(root, 0, 0);
    signal.enabled = true;
    signal.type = tagged_enum<out_type_definition>(out_type_definition::signal);
    dout_formula_of(signal.fml, op_and, {{"DI1.1", false, no_lim}, {"DI1.2", true, no_lim}});
    signal.use_phys = true;
    signal.break_up_len = 1.0f;
    signal.break_down_len = 0.5f;

    // A block-type output with both delays and memory cell 7, whose reset comes from the mem_reset
    // reference.
    discrete_output& mem = gen::dout(root, 0, 1);
    mem.enabled = true;
    mem.type = tagged_enum<out_type_definition>(out_type_definition::block);
    dout_formula_of(mem.fml, op_or, {{"DI1.3", false, no_lim}});
    mem.del_on = 1.0f;
    mem.del_off = 2.0f;
    mem.is_mem = true;
    mem.mem_cell = 7;
    mem.mem_reset = cnumber(80, 2);

    // A hand-controlled output with no formula: only a force_off time and an initial value of
    // true.
    discrete_output& hand = gen::dout(root, 0, 2);
    hand.enabled = true;
    hand.type = tagged_enum<out_type_definition>(out_type_definition::control);
    hand.is_hand = true;
    hand.force_off = 3.0f;
    hand.has_init_value = true;
    hand.init_value = true;

    // The discrete regulator has its own off formula. One of that formula's arguments tests AI1.1
    // against the H limit that ai1 enables above.
    discrete_output& reg = gen::dout(root, 0, 3);
    reg.enabled = true;
    reg.type = tagged_enum<out_type_definition>(out_type_definition::control);
    reg.is_dsc_reg = true;
    reg.off_priority = true;
    dout_formula_of(reg.fml, op_and, {{"DI2.1", false, no_lim}});
    dout_formula_of(reg.off_fml, op_or, {{"DI2.2", false, no_lim}, {"AI1.1", true, limit_definition::H}});
    reg.del_on = 1.0f;
    reg.del_off = 2.0f;

    // A start output whose formula also tests AI1.1's H limit, together with a force_off time.
    discrete_output& forced = gen::dout(root, 0, 4);
    forced.enabled = true;
    forced.type = tagged_enum<out_type_definition>(out_type_definition::start);
    dout_formula_of(forced.fml, op_or, {{"AI1.1", false, limit_definition::H}, {"DI1.4", true, no_lim}});
    forced.force_off = 2.5f;

    // A PWM output with only use_phys set and no formula.
    discrete_output& pwm = gen::dout(root, 0, 5);
    pwm.enabled = true;
    pwm.type = tagged_enum<out_type_definition>(out_type_definition::pwm);
    pwm.use_phys = true;

    // Analog outputs: formulas (one calling a subprogram), a hand value, an output on its
    // module, a limit.
    analog_output& ao1 = gen::ao(root, 0, 0);
    ao1.enabled = true;
    // A one-decimal constant the compiler moves off the float its text reads as.
    ao1.formula.text = "AI1.1 * 0,3 + AI1.2";
    // ao1 also gets an initial value and an L limit, so one channel carries a formula, an init
    // value and a limit together.
    ao1.has_init_value = true;
    ao1.init_value = 4.0f;
    ao1.limits[limit_definition::L].enabled = true;
    ao1.limits[limit_definition::L].value = 5.0f;
    analog_output& ao2 = gen::ao(root, 0, 1);
    ao2.enabled = true;
    ao2.is_hand = true;
    ao2.has_init_value = true;
    ao2.init_value = 7.0f;
    analog_output& ao3 = gen::ao(root, 0, 2);
    ao3.enabled = true;
    // The read test expects this call to come back as "call2(Pump; 3)" inside the formula rebuilt
    // from the blocks.
    ao3.formula.text = "call2(Pump; 3) + AI1.1";
    // ao5 is at group index 4, a hand output that drives its physical output.
    analog_output& ao5 = gen::ao(root, 4, 0);
    ao5.enabled = true;
    ao5.is_hand = true;
    ao5.use_phys = true;
}

// Resets everything the recognisers fill in, so that a read must bring it back.
inline void scrub_generated_settings(zelta7& root)
{
    // Discrete inputs lose their limit and their delays. The type is set to L, so the H and LL
    // types from the build can only return through the read.
    root.chans.discrete_inputs().for_each_channel([](discrete_input& ch) {
        ch.limit.enabled = false;
        ch.limit.type = limit_code(limit_definition::L);
        ch.del_on = ch.del_off = 0.0f;
    });
    // A single lambda clears enabled, editable and value on every limit_param of a channel. It is
    // shared by the analog inputs and outputs.
    const auto scrub_limits = [](analog_limits& limits) {
        for (limit_param& lp : limits) {
            lp.enabled = false;
            lp.editable = false;
            lp.value = 0.0f;
        }
    };
    root.chans.analog_inputs().for_each_channel([&](analog_input& ch) {
        scrub_limits(ch.limits);
        ch.hyster = false;
        ch.hyster_value = 0.0f;
        ch.del_on = ch.del_off = 0.0f;
    });
    // Analog outputs lose their formula text and their hand, initial-value and physical flags as
    // well as their limits.
    root.chans.analog_outputs().for_each_channel([&](analog_output& ch) {
        scrub_limits(ch.limits);
        ch.hyster = false;
        ch.del_on = ch.del_off = 0.0f;
        ch.formula.text.clear();
        ch.is_hand = false;
        ch.has_init_value = false;
        ch.init_value = 0.0f;
        ch.use_phys = false;
    });
    // Both formulas become default-constructed and the memory reset becomes an empty cnumber, so
    // every discrete-output stage starts empty.
    root.chans.discrete_outputs().for_each_channel([](discrete_output& ch) {
        ch.fml = dout_formula();
        ch.off_fml = dout_formula();
        ch.is_dsc_reg = false;
        ch.off_priority = false;
        ch.del_on = ch.del_off = ch.force_off = 0.0f;
        ch.is_hand = false;
        ch.has_init_value = false;
        ch.init_value = false;
        ch.is_mem = false;
        ch.mem_cell = 0;
        ch.mem_reset = cnumber();
        ch.use_phys = false;
        ch.break_up_len = ch.break_down_len = 0.0f;
    });
    // Regulators stay in the list with only their output cleared, while valves are removed
    // entirely. The read must fill in outputs in place and rebuild the whole valve list.
    for (regulator& r : root.regs)
        r.output = cnumber();
    root.valves.resize(0);
}

} // namespace image_test
