/*
 * Builds the generated subprogram from the configuration: limit chains of channels, RESULT blocks
 * of analog outputs and regulators, and physical-output blocks, with separators around the
 * analog-output formulas. A chain is built either directly at the end of generated, where
 * last_block_ref links each block to the one before, or in a scratch subprogram. append_blocks
 * then copies the scratch blocks, shifting their block references by the blocks already present.
 * All blocks of one chain share the name generated_block_key gives them, and
 * program::generate_blocks fixes the order of the chains.
 */
#include "zelta7/image/generated_blocks.h"

#include "common/float_equal.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/devices/modules.h"
#include "zelta7/formulas/aout_formula_grammar.h"
#include "zelta7/process/limit_cells.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/process/valve.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <array>

namespace {

// Times are rounded to this step, five decimal places, before they are scaled or tested against
// zero.
constexpr float step = 1.0f / 100000.0f;

// The family keys of the generated-block names.
constexpr std::int32_t limit_key = 80;
constexpr std::int32_t aout_formula_key = 16;
constexpr std::int32_t result_key = 90;
constexpr std::int32_t phy_analog_key = 92;

// set_lim is the first SET_LIM argument and hyster_op the comparison block of the limit. bit is
// the limit's bit in the mask that limit_bit and limit_from_bit translate.
struct limit_row {
    float set_lim;
    std::uint32_t hyster_op;
    unsigned bit;
};

// Indexed by limit code LL, L, LT, HT, H, HH.
constexpr std::array<limit_row, 6> limit_rows {{
    {2, OP_DOWN_HYSTER, 16},
    {1, OP_DOWN_HYSTER, 4},
    {0, OP_DOWN_HYSTER, 1},
    {128, OP_UP_HYSTER, 2},
    {129, OP_UP_HYSTER, 8},
    {130, OP_UP_HYSTER, 32},
}};

// The table with 0-based index i, as a reference.
cnumber table_ref(std::uint32_t i) { return cnumber::parse(table::format_id(i)); }

// Signal-address tables are numbered after the configuration's own tables, so their references are
// offset by this count; it is 0 without a root.
std::uint32_t user_table_count(const channel& ch)
{
    const zelta7* r = ch.root();
    return r ? static_cast<std::uint32_t>(r->tables.size()) : 0;
}

} // namespace

float generated_time(float seconds)
{
    // E.g. 1.5 s gives 15, and 0.000004 s rounds to 0.
    return round_to_step(seconds, step) * 10.0f;
}

bool generated_time_set(float seconds)
{
    return round_to_step(seconds, step) != 0.0f;
}

cnumber last_block_ref(const subprogram& s)
{
    // Index size() - 1, so the block to be referenced must already be in s.
    return cnumber(cnumber::block_code, static_cast<std::uint32_t>(s.size() - 1));
}

void add_delay_pair(subprogram& generated, const std::string& name, const cnumber& input,
    float del_on, float del_off)
{
    block& on = generated.add_block(OP_DELAY);
    on.set_name(name);
    on.add_ref_arg(input);
    on.add_value_arg(generated_time(del_on));
    on.add_value_arg(1);
    // Taken before the off block is added, so it points at the on block; the off block delays the
    // on block's output, not the raw input.
    const cnumber first = last_block_ref(generated);
    block& off = generated.add_block(OP_DELAY);
    off.set_name(name);
    off.add_ref_arg(first);
    off.add_value_arg(generated_time(del_off));
    off.add_value_arg(0);
}

std::uint32_t limit_from_bit(unsigned bit)
{
    // Linear search over the six rows; a bit matching no row, including 0 or several bits, gives
    // LL.
    for (std::uint32_t code = 0; code < limit_rows.size(); ++code)
        if (limit_rows[code].bit == bit)
            return code;
    return limit_definition::LL;
}

unsigned limit_bit(std::uint32_t limit_code)
{
    // Codes past HH give 0, a mask with no bit.
    return limit_code < limit_rows.size() ? limit_rows[limit_code].bit : 0;
}

std::string generated_block_key(std::int32_t f, std::int32_t k, std::int32_t l)
{
    // Wrapping 32-bit arithmetic, as the stored names were made.
    const std::uint32_t v = (static_cast<std::uint32_t>(f) * 255u + static_cast<std::uint32_t>(k)) * 6u
        + static_cast<std::uint32_t>(l);
    // E.g. f = 3, k = 80, l = 1 gives (765 + 80) x 6 + 1 = 5071, and f = -1, k = 90, l = 0 wraps
    // to (-165) x 6 = -990.
    return std::to_string(static_cast<std::int32_t>(v));
}

void add_separator_block(subprogram& target, float value)
{
    block& b = target.add_block(OP_NONE);
    // Fills every one of the block::max_args argument slots.
    for (std::uint32_t i = 0; i < block::max_args; ++i)
        b.add_value_arg(value);
    b.set_name("-1");
}

void append_blocks(subprogram& generated, const subprogram& scratch, const unit* owner)
{
    // n, the block count before copying, turns scratch index i into generated index i + n; e.g.
    // with 10 blocks present, a reference to scratch block 2 becomes block 12. References to other
    // groups keep their target, inversion is kept, and arguments that are neither reference nor
    // number are not copied.
    const std::uint32_t n = static_cast<std::uint32_t>(generated.size());
    const std::string owner_text = owner ? owner->id_text() : std::string();
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        const block& b = scratch.at(i);
        block& copy = generated.add_block(b.algorithm.value(), owner_text);
        for (const block_arg& a : b.args) {
            if (a.is_ref()) {
                const cnumber ref = a.ref();
                if (ref.group == cnumber::block_code)
                    copy.add_ref_arg(cnumber::from_flat_index(static_cast<std::uint32_t>(ref.flat_index()) + n),
                                     a.inverted);
                else
                    copy.add_ref_arg(ref, a.inverted);
            } else if (a.is_number()) {
                copy.add_value_arg(a.number(), a.inverted);
            }
        }
        // The name is the scratch block's title at its own index.
        copy.set_name(b.title_at(i));
    }
}

void generate_limit_blocks(subprogram& generated, int version_letter, const channel& ch, unsigned limit_code,
                           const float* limit_value, const float* hysteresis)
{
    // Codes past HH have no limit row and append nothing.
    if (limit_code > 5)
        return;
    const cnumber c = cnumber::from_channel(ch);
    const std::string name = generated_block_key(c.flat_index(), limit_key, static_cast<std::int32_t>(limit_code));
    const limit_row& row = limit_rows[limit_code];
    // The size before the chain, used below to tell whether any block was appended.
    const std::size_t before = generated.size();
    const char letter = static_cast<char>(version_letter);

    // The chain is TBL_SEL for an editable analog limit, then the comparison, then the DELAY pair
    // when delays are set, then SET_LIM, all named with the limit key.
    bool have_table = false;
    if (limit_value) {
        const analog_limits* limits = nullptr;
        if (const auto* ai = dynamic_cast<const analog_input*>(&ch))
            limits = &ai->limits;
        else if (const auto* ao = dynamic_cast<const analog_output*>(&ch))
            limits = &ao->limits;
        if (limits) {
            const limit_param& lp = (*limits)[limit_code];
            // An editable limit reads its threshold from a table cell. A hand limit uses its
            // 1-based table and cell, turned into 0-based indices; any other uses the
            // signal-address slot for the version letter, its table counted after the user tables.
            // When limit_slot finds no slot, TBL_SEL is still appended without arguments and used
            // as the threshold.
            if (lp.enabled && lp.editable) {
                block& t = generated.add_block(OP_TBL_SEL);
                t.set_name(name);
                std::uint32_t slot = 0;
                if (lp.is_hand) {
                    t.add_ref_arg(table_ref(lp.tbl_num - 1));
                    t.add_value_arg(static_cast<float>(static_cast<std::uint32_t>(lp.cell_num - 1)));
                } else if (limit_slot(letter, limit_code, slot)) {
                    t.add_ref_arg(table_ref(user_table_count(ch) + signal_address_high(ch, letter, slot)));
                    t.add_value_arg(static_cast<float>(signal_address_low(ch, letter, slot)));
                }
                have_table = true;
            }
        }
    }

    cnumber x = c;
    if (limit_value) {
        // Taken before the comparison block is added, so with have_table it refers to the TBL_SEL;
        // otherwise it goes unused.
        const cnumber table_block = last_block_ref(generated);
        block& h = generated.add_block(row.hyster_op);
        h.set_name(name);
        // Compares the channel with the table's output or the fixed limit value; the hysteresis
        // argument is added only when one is given.
        h.add_ref_arg(c);
        if (have_table)
            h.add_ref_arg(table_block);
        else
            h.add_value_arg(*limit_value);
        if (hysteresis)
            h.add_value_arg(*hysteresis);
        x = last_block_ref(generated);
    }

    if (generated_time_set(ch.del_on) || generated_time_set(ch.del_off)) {
        add_delay_pair(generated, name, x, ch.del_on, ch.del_off);
    }

    // When nothing was appended, as for a discrete input without delays, SET_LIM takes the channel
    // itself as its condition; otherwise it takes the chain's last block.
    const cnumber y = generated.size() > before ? last_block_ref(generated) : c;
    block& set = generated.add_block(OP_SET_LIM);
    set.set_name(name);
    set.add_value_arg(row.set_lim);
    set.add_ref_arg(c);
    set.add_ref_arg(y);
}

namespace {

// The formula chain compiled by the given compiler, or on its own without one.
void lower_aout_formula_with(subprogram& scratch, const analog_output& output, const program& prog,
                             aout_formula_compiler* compiler)
{
    // Expects an empty scratch, since the RESULT below refers to compiled.size() - 1, the last
    // compiled block's scratch index only when copying starts at 0.
    const cnumber c = cnumber::from_channel(output);
    const std::string name = generated_block_key(c.flat_index(), aout_formula_key, 0);
    subprogram compiled(true);
    if (compiler) {
        const aout_formula& f = output.formula;
        compiler->compile(compiled, aout_formula::rewrite_for_compilation(f.text, f.inline_mode), f.inline_mode);
        // Stored in the formula so the estimate can count it without compiling; only this path
        // updates it.
        f.block_count = static_cast<std::uint32_t>(compiled.size());
    } else {
        output.formula.to_subprogram(compiled, &prog);
    }
    append_blocks(scratch, compiled, &output);
    // Renames every scratch block, overwriting the titles append_blocks copied.
    for (block& b : scratch)
        b.set_name(name);
    // An empty compilation leaves scratch empty, so the caller falls back to the hand RESULT.
    if (compiled.empty())
        return;
    block& result = scratch.add_block(OP_RESULT);
    result.add_ref_arg(c);
    result.add_ref_arg(cnumber(cnumber::block_code, static_cast<std::uint32_t>(compiled.size() - 1)));
    if (output.has_init_value)
        result.add_value_arg(output.init_value);
    result.set_name(name);
}

// With a compiler, the outputs of its program's configuration share its grammars.
void generate_aout_blocks_with(subprogram& generated, const analog_output& output,
                               aout_formula_compiler* compiler, const zelta7* compiler_root)
{
    // An output without a root is compiled against this empty program. The shared compiler serves
    // only outputs of its own configuration; any other output is converted on its own.
    static const program no_program;
    const zelta7* r = output.root();
    subprogram scratch(true);
    lower_aout_formula_with(scratch, output, r ? r->prog : no_program, r && r == compiler_root ? compiler : nullptr);
    if (!scratch.empty()) {
        // Scratch indices start at 0, so append_blocks shifts the internal references to their
        // positions in generated.
        append_blocks(generated, scratch, &output);
        return;
    }
    // Without formula blocks only a hand output gets a RESULT, taking the channel as its own
    // source. Its value is the init value when set, else the bottom of the scale.
    if (!output.is_hand)
        return;
    const cnumber c = cnumber::from_channel(output);
    block& result = generated.add_block(OP_RESULT);
    result.add_ref_arg(c);
    result.add_ref_arg(c);
    result.add_value_arg(output.has_init_value ? float(output.init_value) : float(output.scale.low));
    result.set_name(generated_block_key(c.flat_index(), result_key, 0));
}

} // namespace

void lower_aout_formula(subprogram& scratch, const analog_output& output, const program& prog)
{
    lower_aout_formula_with(scratch, output, prog, nullptr);
}

void generate_aout_blocks(subprogram& generated, const analog_output& output)
{
    generate_aout_blocks_with(generated, output, nullptr, nullptr);
}

void generate_aout_phy_block(subprogram& generated, const analog_output& output)
{
    const zelta7* r = output.root();
    const channel_group* group = output.group();
    // Appended only for a used physical channel in a configuration whose group has a nonzero
    // output module type.
    if (!output.use_phys || !r || !group || r->modules.output_module_type(*group) == 0)
        return;
    const cnumber c = cnumber::from_channel(output);
    block& b = generated.add_block(OP_PHY_ANALOG);
    b.add_ref_arg(c);
    b.set_name(generated_block_key(c.flat_index(), phy_analog_key, 0));
}

void generate_regulator_block(subprogram& generated, const regulator& r)
{
    // The same test as the checks and the hot-load comparison.
    if (r.is_cascade_slave())
        return;
    const cnumber own = cnumber::from_regulator(r);
    // Drives the regulator's output reference from the regulator; named after the regulator's flat
    // address with the result key.
    block& b = generated.add_block(OP_RESULT);
    b.add_ref_arg(r.output);
    b.add_ref_arg(own);
    b.set_name(generated_block_key(own.flat_index(), result_key, 0));
}


namespace {

// The limit chains of an analog channel's enabled limits, in the order LT, L, LL, HT, H, HH.
void generate_analog_limits(subprogram& generated, int letter, const channel& ch, const analog_limits& limits,
                            bool hyster, float hyster_value)
{
    // value is a local copy whose address is used only during the call; hysteresis is passed only
    // when the channel uses it.
    for (const tagged_enum_row& row : limit_definition::values_alt()) {
        const limit_param& lp = limits[row.value];
        if (!lp.enabled)
            continue;
        const float value = lp.value;
        generate_limit_blocks(generated, letter, ch, row.value, &value, hyster ? &hyster_value : nullptr);
    }
}

} // namespace

void program::generate_blocks(const zelta7& root, subprogram& generated)
{
    // The order fixes the positions of the blocks in the image; the identifier history
    // matches blocks across generations by their names, never by position.
    generated.clear_blocks();
    // The processor's version letter selects the signal-address slots of editable limits.
    const int letter = config_processor_modpo(&root);
    const channels& chans = root.chans;

    chans.discrete_inputs().for_each_channel([&](const discrete_input& ch) {
        if (ch.enabled && ch.limit.enabled)
            generate_limit_blocks(generated, letter, ch, ch.limit.type.value(), nullptr, nullptr);
    });
    chans.analog_inputs().for_each_channel([&](const analog_input& ch) {
        if (ch.enabled)
            generate_analog_limits(generated, letter, ch, ch.limits, ch.hyster, ch.hyster_value);
    });
    for (const regulator& r : root.regs)
        if (r.enabled && r.output.is_output())
            generate_regulator_block(generated, r);
    for (const valve& v : root.valves)
        generate_valve_blocks(generated, v);
    chans.discrete_outputs().for_each_channel([&](const discrete_output& out) {
        if (out.enabled)
            generate_dout_blocks(generated, out);
    });
    // The two separators of value 2 enclose the analog-output formulas; the estimate counts them
    // as 2 blocks of 292 bytes together.
    add_separator_block(generated, 2);
    // Every save generates the blocks again: one compiler builds the formulas' grammars once
    // for all the outputs instead of once for each.
    aout_formula_compiler compiler(&root.prog);
    chans.analog_outputs().for_each_channel([&](const analog_output& out) {
        if (out.enabled)
            generate_aout_blocks_with(generated, out, &compiler, &root);
    });
    add_separator_block(generated, 2);
    // Analog-output limits and then physical blocks follow the second separator, each in its own
    // pass over the outputs.
    chans.analog_outputs().for_each_channel([&](const analog_output& out) {
        if (out.enabled)
            generate_analog_limits(generated, letter, out, out.limits, out.hyster, out.hyster_value);
    });
    chans.analog_outputs().for_each_channel([&](const analog_output& out) {
        if (out.enabled && out.use_phys)
            generate_aout_phy_block(generated, out);
    });
}
