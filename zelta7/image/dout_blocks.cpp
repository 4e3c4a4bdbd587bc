// The generated blocks of discrete outputs: their formulas lowered into blocks, the output
// stage that writes the output, and a signal output's break indication on its module.
#include "zelta7/image/generated_blocks.h"

#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/modules.h"
#include "zelta7/zelta7.h"

#include <vector>

namespace {

// The family keys of the generated-block names.
constexpr std::int32_t formula_key = 1;
constexpr std::int32_t result_chain_key = 84;
constexpr std::int32_t hand_result_key = 90;
constexpr std::int32_t blink_key = 53;
constexpr std::int32_t ack_key = 71;
constexpr std::int32_t phy_key = 91;

// Names every block of one family for this output from the output's flat channel index and the
// family key. All blocks of a family therefore share one name, and the third part is always 0.
std::string output_key(const discrete_output& output, std::int32_t family)
{
    return generated_block_key(cnumber::from_channel(output).flat_index(), family, 0);
}

// The processor modification of the output's configuration, taken as a character. Formula lowering
// and the memory block compare it with 'Q'.
char version_letter(const discrete_output& output)
{
    return static_cast<char>(config_processor_modpo(output.root()));
}

// Only these outputs get the on/off formula pair joined by a trigger, and the shorter result
// chain.
bool is_dsc_reg_output(const discrete_output& output)
{
    return output.type.value() == out_type_definition::control && output.is_dsc_reg;
}

// The physical-output stage and the break indication need all of these: use_phys set, a root, a
// group, and a nonzero output-module type for that group.
bool on_module(const discrete_output& output)
{
    const zelta7* r = output.root();
    const channel_group* group = output.group();
    return output.use_phys && r && group && r->modules.output_module_type(*group) != 0;
}

// A reference to the block at this position in a subprogram, as later blocks take it for their
// arguments.
cnumber block_ref(std::size_t position)
{
    return cnumber(cnumber::block_code, static_cast<std::uint32_t>(position));
}

// Lowers one formula into s; true when it appended its combining block.
bool lower_formula(subprogram& s, const dout_formula& formula, const std::string& name)
{
    // The combining block is assembled aside: the limit queries it refers to come first.
    std::vector<block_arg> combined;
    // Each limited argument gets its own ASK_LIM block, appended at once, and the combining block
    // refers to that block instead of the channel. For example, A with a limit and B give
    // ASK_LIM(bit, A), then AND(ref to the ASK_LIM, B). Inversions stay on the combining block's
    // arguments.
    for (const dout_formula::argument& a : formula.arguments) {
        const std::optional<limit_code> lim = a.limit();
        // A discrete output keeps its reference whatever limit the formula names for it.
        if (lim && !a.chan.is_do()) {
            block& ask = s.add_block(OP_ASK_LIM);
            ask.set_name(name);
            ask.add_value_arg(static_cast<float>(limit_bit(lim->value())));
            ask.add_ref_arg(a.chan);
            combined.emplace_back(last_block_ref(s), a.inv);
        } else {
            combined.emplace_back(a.chan, a.inv);
        }
    }
    // A formula without arguments appends nothing. The false return lets callers know there is no
    // combining block to refer to.
    if (combined.empty())
        return false;
    const bool op_and = formula.operation.value() == dout_formula_operation_definition::op_and;
    // Every block of the formula, queries included, gets the same name.
    block& m = s.add_block(op_and ? OP_AND : OP_OR);
    m.set_name(name);
    for (const block_arg& a : combined)
        m.add_ref_arg(a.ref(), a.inverted);
    return true;
}

// The RESULT of the output over input (FORCE_OFF first when the output is switched off by
// time), with the initial value when the output has one.
void add_result(subprogram& generated, const discrete_output& output, const std::string& name,
    const cnumber& input)
{
    const cnumber c = cnumber::from_channel(output);
    cnumber value = input;
    // FORCE_OFF goes between the input and RESULT, so RESULT then reads the forced value instead
    // of the input.
    if (generated_time_set(output.force_off)) {
        block& f = generated.add_block(OP_FORCE_OFF);
        f.set_name(name);
        f.add_ref_arg(input);
        f.add_value_arg(generated_time(output.force_off));
        value = last_block_ref(generated);
    }
    block& result = generated.add_block(OP_RESULT);
    result.set_name(name);
    result.add_ref_arg(c);
    result.add_ref_arg(value);
    // The recognizer treats any third argument of RESULT as an initial value, so it is only added
    // when the output has one.
    if (output.has_init_value)
        result.add_value_arg(output.init_value ? 1.0f : 0.0f);
}

} // namespace

subprogram lower_dout_formulas(const discrete_output& output)
{
    const std::string name = output_key(output, formula_key);
    subprogram s;
    lower_formula(s, output.fml, name);
    // Outputs that are not discrete registers, and processors below 'Q', get only the on formula.
    // The delay, off formula and trigger below are never built for them.
    if (!is_dsc_reg_output(output) || version_letter(output) < 'Q')
        return s;

    // x stays invalid when the on formula appended nothing. The trigger's set input then becomes
    // the constant 0.
    cnumber x;
    if (!s.empty()) {
        const cnumber on = last_block_ref(s);
        block& d = s.add_block(OP_DELAY);
        d.set_name(name);
        d.add_ref_arg(on);
        d.add_value_arg(generated_time(output.del_on));
        // The trailing 1 marks this as the on delay. The off delay in
        // generate_dsc_reg_result_blocks ends in 0, and the recognizer's delay_step tells them
        // apart by this value.
        d.add_value_arg(1);
        x = last_block_ref(s);
    }
    // Separator 3 marks where the off formula begins. It is written only when there is an off
    // formula.
    if (!output.off_fml.empty())
        add_separator_block(s, 3);
    cnumber y;
    if (lower_formula(s, output.off_fml, name))
        y = last_block_ref(s);

    block& trg = s.add_block(OP_TRG);
    trg.set_name(name);
    if (x.is_valid())
        trg.add_ref_arg(x);
    else
        trg.add_value_arg(0);
    if (y.is_valid())
        trg.add_ref_arg(y);
    else
        trg.add_value_arg(0);
    // The third trigger argument is 1 unless off has priority. The recognizer sets off_priority
    // back to the negation of this value.
    trg.add_value_arg(output.off_priority ? 0.0f : 1.0f);
    return s;
}

// AND and OR become CLR_ACK; every other block, including ASK_LIM, keeps its algorithm. Arguments
// are copied unchanged and every copy is renamed with the formula key.
subprogram clear_ack_copy(const subprogram& lowered, const discrete_output& output)
{
    const std::string name = output_key(output, formula_key);
    subprogram c;
    for (const block& b : lowered) {
        const std::uint32_t algorithm = b.algorithm.value();
        block& copy = c.add_block(algorithm == OP_AND || algorithm == OP_OR ? OP_CLR_ACK : algorithm);
        copy.args = b.args;
        copy.set_name(name);
    }
    return c;
}

void generate_dout_blocks(subprogram& generated, const discrete_output& output)
{
    // Lowered once here; the signal branch below lowers it again for the clear-acknowledge copy.
    const subprogram f = lower_dout_formulas(output);
    const std::uint32_t type = output.type.value();

    // The branches are exclusive. A discrete register, PWM or RIM output, or an output with a
    // formula, never falls through to the hand result, even when is_hand is set.
    if (is_dsc_reg_output(output)) {
        if (!f.empty()) {
            add_separator_block(generated, 1);
            append_blocks(generated, f, &output);
            generate_dsc_reg_result_blocks(generated, output);
        }
    } else if (type == out_type_definition::pwm || type == out_type_definition::rim) {
        // Driven by the module's own pulse logic.
    } else if (!f.empty()) {
        add_separator_block(generated, 1);
        append_blocks(generated, f, &output);
        generate_dout_result_blocks(generated, output);
    } else if (output.is_hand) {
        add_result(generated, output, output_key(output, hand_result_key), cnumber::from_channel(output));
    }

    if (!on_module(output))
        return;
    // formula_result is captured before the copy is appended, so the acknowledgement refers to the
    // real result chain's last block and not to the copy.
    if (type == out_type_definition::signal && !f.empty()) {
        const cnumber formula_result = last_block_ref(generated);
        append_blocks(generated, clear_ack_copy(lower_dout_formulas(output), output), &output);
        generate_blink_block(generated, output);
        generate_ack_block(generated, output, formula_result);
    }
    // generate_phy_output_block checks on_module itself, so it is also callable on its own.
    generate_phy_output_block(generated, output);
}

void generate_dout_result_blocks(subprogram& generated, const discrete_output& output)
{
    const std::string name = output_key(output, result_chain_key);
    const cnumber formula_result = last_block_ref(generated);
    // The delay pair is added when any one of the three times is set.
    if (generated_time_set(output.force_off) || generated_time_set(output.del_on)
        || generated_time_set(output.del_off)) {
        add_delay_pair(generated, name, formula_result, output.del_on, output.del_off);
    }
    // The memory block is skipped whenever a forced-off time is set. It is only added for
    // block-type outputs with is_mem on 'Q' processors or later. Its arguments are the preceding
    // block, the memory cell and the reset channel.
    if (!generated_time_set(output.force_off) && output.type.value() == out_type_definition::block
        && output.is_mem && version_letter(output) >= 'Q') {
        const cnumber input = last_block_ref(generated);
        block& m = generated.add_block(OP_MEMORY);
        m.set_name(name);
        m.add_ref_arg(input);
        m.add_value_arg(static_cast<float>(output.mem_cell));
        m.add_ref_arg(output.mem_reset);
    }
    // add_result adds the FORCE_OFF block itself when that time is set.
    add_result(generated, output, name, last_block_ref(generated));
}

void generate_dsc_reg_result_blocks(subprogram& generated, const discrete_output& output)
{
    const std::string name = output_key(output, result_chain_key);
    // The off delay only applies when there is an off formula. Its final 0 marks it as an off
    // delay for the recognizer.
    if (!output.off_fml.empty() && generated_time_set(output.del_off)) {
        const cnumber last = last_block_ref(generated);
        block& d = generated.add_block(OP_DELAY);
        d.set_name(name);
        d.add_ref_arg(last);
        d.add_value_arg(generated_time(output.del_off));
        d.add_value_arg(0);
    }
    add_result(generated, output, name, last_block_ref(generated));
}

void generate_blink_block(subprogram& generated, const discrete_output& output)
{
    block& b = generated.add_block(OP_FRQ);
    b.set_name(output_key(output, blink_key));
    b.add_value_arg(generated_time(output.break_up_len));
    b.add_value_arg(generated_time(output.break_down_len));
}

// Must follow generate_blink_block directly after the clear-acknowledge copy. The blink block is
// then the last block and the copy's final CLR_ACK the one before it.
void generate_ack_block(subprogram& generated, const discrete_output& output, const cnumber& last_before)
{
    // The blink block and, before it, the end of the clear-acknowledge copy.
    const cnumber blink = last_block_ref(generated);
    const cnumber clear = block_ref(generated.size() - 2);
    block& b = generated.add_block(OP_ACK);
    b.set_name(output_key(output, ack_key));
    // Arguments in order: break type, blink reference or 1 for a continuous break, formula result,
    // break channel or 0, clear reference or 0. ack_step reads them by these positions.
    b.add_value_arg(static_cast<float>(output.break_type.value()));
    if (output.is_continues_break)
        b.add_value_arg(1);
    else
        b.add_ref_arg(blink);
    b.add_ref_arg(last_before);
    if (output.break_chan.is_valid())
        b.add_ref_arg(output.break_chan);
    else
        b.add_value_arg(0);
    if (output.is_clear_confirm)
        b.add_ref_arg(clear);
    else
        b.add_value_arg(0);
}

void generate_phy_output_block(subprogram& generated, const discrete_output& output)
{
    if (!on_module(output))
        return;
    const std::uint32_t type = output.type.value();
    const std::size_t before = generated.size();
    // A PWM output gets the analog physical block and every other type the discrete one.
    block& b = generated.add_block(type == out_type_definition::pwm ? OP_PHY_ANALOG : OP_PHY_DSC);
    b.set_name(output_key(output, phy_key));
    b.add_ref_arg(cnumber::from_channel(output));
    // A signal output with a formula also refers to the block just before it. When the signal
    // branch of generate_dout_blocks ran, that block is the acknowledgement block.
    if (type == out_type_definition::signal && !output.fml.empty() && before > 0)
        b.add_ref_arg(block_ref(before - 1));
}
