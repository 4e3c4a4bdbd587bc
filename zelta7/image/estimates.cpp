/*
 * Estimates the generated subprogram's block count and image bytes without building it. It walks
 * the same configuration objects as program::generate_blocks and adds a fixed amount per object
 * into one size. For the discrete-output stage and the blink, acknowledgement and physical blocks,
 * appended runs the real generators on a scratch subprogram and measures their records. Each query
 * repeats the whole walk. The image size adds each user subprogram's records, measured from its
 * blocks.
 */
#include "zelta7/image/estimates.h"

#include "common/float_equal.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/modules.h"
#include "zelta7/image/generated_blocks.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

namespace {

// Blocks and bytes of one estimate.
struct size {
    std::uint32_t blocks = 0;
    std::uint32_t bytes = 0;

    void add(std::uint32_t b, std::uint32_t n)
    {
        blocks += b;
        bytes += n;
    }
};

// True when either delay rounds to nonzero at five decimals, the same test under which
// generate_limit_blocks appends its DELAY pair.
bool has_delays(const channel& ch)
{
    return generated_time_set(ch.del_on) || generated_time_set(ch.del_off);
}

// The blocks that a generator appends behind a placeholder, so that its references to the
// last block are valid.
template <class Generator>
size appended(Generator generate)
{
    // The OP_ADD placeholder at index 0 keeps a generator's last_block_ref and block references
    // valid, and the count starts at 1 to leave it out. Each further block is one record of 12
    // bytes plus 4 per argument; e.g. two blocks of 3 and 1 arguments give 2 blocks and 24 + 16 =
    // 40 bytes.
    subprogram scratch(true);
    scratch.add_block(OP_ADD);
    generate(scratch);
    size s;
    for (std::size_t i = 1; i < scratch.size(); ++i)
        s.add(1, 12 + 4 * static_cast<std::uint32_t>(scratch.at(i).args.size()));
    return s;
}

void analog_limits_size(size& total, const channel& ch, const analog_limits& limits, bool hyster)
{
    // Each enabled limit costs 4 more bytes with hysteresis. With delays a limit counts 4 blocks
    // (comparison, two delays, SET_LIM), else an editable one 3 (its TBL_SEL in front), else 2;
    // disabled limits cost nothing.
    const std::uint32_t h = hyster ? 1 : 0;
    for (const limit_param& lp : limits) {
        if (!lp.enabled)
            continue;
        if (has_delays(ch))
            total.add(4, 92 + 4 * h);
        else if (lp.editable)
            total.add(3, 64 + 4 * h);
        else
            total.add(2, 44 + 4 * h);
    }
}

void dout_size(size& total, const zelta7& root, const discrete_output& out)
{
    const std::uint32_t type = out.type.value();
    // A PWM output's own chain adds neither blocks nor bytes, and a rim output adds its bytes but
    // not its blocks; the physical part below is counted for every type.
    const bool skip_blocks = type == out_type_definition::pwm || type == out_type_definition::rim;
    const bool skip_bytes = type == out_type_definition::pwm;
    size first;
    // Without formulas only a hand output costs a block, one of 24 bytes.
    if (out.fml.empty()) {
        if (out.is_hand)
            first.add(1, 24);
    } else {
        const subprogram lowered = lower_dout_formulas(out);
        const size chain = appended([&](subprogram& s) { generate_dout_result_blocks(s, out); });
        // One block more than the lowered formulas plus the measured stage. The bytes are 140
        // fixed plus 20 per lowered block, then 24 for each DELAY of the stage and 20 for each
        // other stage block, from a second run of the stage generator.
        first.blocks = 1 + static_cast<std::uint32_t>(lowered.size()) + chain.blocks;
        first.bytes = 140 + 20 * static_cast<std::uint32_t>(lowered.size());
        subprogram scratch(true);
        scratch.add_block(OP_ADD);
        generate_dout_result_blocks(scratch, out);
        for (std::size_t i = 1; i < scratch.size(); ++i)
            first.bytes += scratch.at(i).algorithm.value() == OP_DELAY ? 24 : 20;
    }
    if (!skip_blocks)
        total.blocks += first.blocks;
    if (!skip_bytes)
        total.bytes += first.bytes;

    const channel_group* group = out.group();
    // The physical part is counted only for a used physical channel whose group has a nonzero
    // output module type.
    if (!out.use_phys || !group || root.modules.output_module_type(*group) == 0)
        return;
    // A signal output with formulas also carries the clear-acknowledge copy, counted per record,
    // and the blink and ACK blocks; the ACK is measured with a default cnumber in place of the
    // formula result.
    if (type == out_type_definition::signal && !out.fml.empty()) {
        const subprogram copy = clear_ack_copy(lower_dout_formulas(out), out);
        for (const block& b : copy)
            total.add(1, 12 + 4 * static_cast<std::uint32_t>(b.args.size()));
        const size blink = appended([&](subprogram& s) { generate_blink_block(s, out); });
        total.add(blink.blocks, blink.bytes);
        const size ack = appended([&](subprogram& s) { generate_ack_block(s, out, cnumber()); });
        total.add(ack.blocks, ack.bytes);
    }
    const size phy = appended([&](subprogram& s) { generate_phy_output_block(s, out); });
    total.add(phy.blocks, phy.bytes);
}

size generated_size(const program& prog)
{
    size total;
    // Outside a configuration nothing is generated.
    const zelta7* root = prog.root();
    if (!root)
        return total;
    // The two separators around the analog outputs' formulas.
    total.add(2, 292);
    const channels& chans = root->chans;
    chans.discrete_inputs().for_each_channel([&](const discrete_input& ch) {
        // A discrete input's chain is SET_LIM alone, or two DELAY blocks and SET_LIM when delayed:
        // 1 or 3 blocks.
        if (ch.enabled && ch.limit.enabled) {
            if (has_delays(ch))
                total.add(3, 72);
            else
                total.add(1, 24);
        }
    });
    chans.analog_inputs().for_each_channel([&](const analog_input& ch) {
        if (ch.enabled)
            analog_limits_size(total, ch, ch.limits, ch.hyster);
    });
    chans.analog_outputs().for_each_channel([&](const analog_output& ch) {
        if (!ch.enabled)
            return;
        analog_limits_size(total, ch, ch.limits, ch.hyster);
        // A hand output without formula costs its self-driving RESULT, and a physical one 16
        // bytes. A formula costs its blocks plus RESULT at 20 bytes each, using the block_count
        // the last compiling generation stored; e.g. 4 compiled blocks give 5 blocks and 100
        // bytes.
        if (ch.formula.is_empty() && ch.is_hand)
            total.add(1, 24);
        if (ch.use_phys)
            total.add(1, 16);
        if (!ch.formula.is_empty())
            total.add(ch.formula.block_count + 1, (ch.formula.block_count + 1) * 20);
    });
    // Each enabled regulator whose output group lies in 80 to 159 adds one 20-byte RESULT.
    for (const regulator& r : root->regs)
        if (r.enabled && r.output.group >= 80 && r.output.group < 160)
            total.add(1, 20);
    chans.discrete_outputs().for_each_channel([&](const discrete_output& out) {
        if (out.enabled)
            dout_size(total, *root, out);
    });
    return total;
}

} // namespace

void block_record_size(std::uint32_t& total, std::uint32_t argument_count)
{
    total += 12 + 4 * argument_count;
}

std::uint32_t subprogram_image_size(const subprogram& s)
{
    const std::uint32_t length = static_cast<std::uint32_t>(s.caption().size());
    // Twelve plus the caption in 4-byte words rounded up, then one record per block; e.g. a
    // 5-character caption adds (5 + 3) / 4 = 2.
    std::uint32_t n = 12 + (length + 3) / 4;
    for (const block& b : s)
        block_record_size(n, static_cast<std::uint32_t>(b.args.size()));
    return n;
}

std::uint32_t generated_block_count(const program& prog)
{
    return generated_size(prog).blocks;
}

std::uint32_t generated_image_size(const program& prog)
{
    return generated_size(prog).bytes;
}

std::uint32_t program_image_size(const program& prog)
{
    // The generated part is an estimate; the user subprograms are measured from their actual
    // blocks.
    return generated_image_size(prog) + subprograms_image_size(prog.begin(), prog.end());
}
