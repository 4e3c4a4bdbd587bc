// The recognisers of channel limits, regulator outputs, physical analog outputs and analog
// output formulas.
#include "zelta7/image/recognizers.h"

#include "common/float_equal.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/image/recognizer_support.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include <array>
#include <cmath>

namespace {

// Pairs a SET_LIM limit-type number with the limit code it stands for; limit_from_lim_type and
// is_lim_type_value both scan these rows in order.
struct lim_type_row {
    float number;
    std::uint32_t code;
};

// The SET_LIM numbers the limit chains write, in the rows of the limit table.
constexpr std::array<lim_type_row, 6> lim_types {{
    {2, limit_definition::LL},
    {1, limit_definition::L},
    {0, limit_definition::LT},
    {128, limit_definition::HT},
    {129, limit_definition::H},
    {130, limit_definition::HH},
}};

// Gives the limit table of an analog input or an analog output. For any other kind of channel, and
// for a null channel, it gives null, which lets set_lim_step go on to try the discrete-input case.
analog_limits* limits_of(channel* ch)
{
    if (auto* ai = dynamic_cast<analog_input*>(ch))
        return &ai->limits;
    if (auto* ao = dynamic_cast<analog_output*>(ch))
        return &ao->limits;
    return nullptr;
}

} // namespace

namespace recognize {

bool ref_at(const block& b, std::size_t i)
{
    return i < b.args.size() && b.args[i].is_ref();
}

bool number_at(const block& b, std::size_t i)
{
    return i < b.args.size() && b.args[i].is_number();
}

bool number_is(const block& b, std::size_t i, float v)
{
    return number_at(b, i) && b.args[i].number() == v;
}

// NaN, infinities, negatives and values from 4294967040 up give the 0xFFFFFFFF sentinel, so the
// cast below only ever sees values that fit. Fractions are cut off, so 3.7 gives 3. The sentinel
// is the same value that table_ and cell_ hold for "no table, no cell".
std::uint32_t truncated(float x)
{
    if (!std::isfinite(x) || x < 0.0f || x >= 4294967040.0f)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(x);
}

// For example, 25 tenths gives 2.5 seconds.
float seconds(float tenths)
{
    return tenths / 10.0f;
}

// The bound cnumber::channel_codes is the group-code limit of 160 named in the declaration.
bool is_channel_ref(const cnumber& ref)
{
    return ref.index != cnumber::none && ref.group < cnumber::channel_codes;
}

} // namespace recognize

using namespace recognize;

// Argument 0 is never checked; only the arguments from index 1 on must equal v exactly. For
// example, an AND with block::max_args arguments whose arguments 1 and up are all 2 opens or
// closes the analog-output section.
bool is_separator_with(const block& b, float v)
{
    const auto op = b.algorithm.value();
    if ((op != OP_NONE && op != OP_AND) || b.args.size() < block::max_args)
        return false;
    for (std::size_t i = 1; i < b.args.size(); ++i)
        if (!number_is(b, i, v))
            return false;
    return true;
}

bool is_separator_block(const block& b)
{
    // Any of the three values counts; the order only decides which test runs first.
    return is_separator_with(b, 1.0f) || is_separator_with(b, 3.0f) || is_separator_with(b, 2.0f);
}

// Rounding to 0.00001 first makes a stored 128.99999 count as 129, which gives H. Non-finite
// values and magnitudes above 1e9 are turned away before the cast to long, which could not hold
// them. After the cast the fraction is dropped, so 129.4 also maps to H.
std::uint32_t limit_from_lim_type(float x)
{
    const float rounded = round_to_step(x, 0.00001f);
    if (!std::isfinite(rounded) || std::fabs(rounded) > 1.0e9f)
        return limit_definition::LL;
    const long n = static_cast<long>(rounded);
    for (const lim_type_row& row : lim_types)
        if (static_cast<long>(row.number) == n)
            return row.code;
    return limit_definition::LL;
}

// Compares each row with float_equal instead of truncating, so the answer can differ from what
// limit_from_lim_type does with the same x.
bool is_lim_type_value(float x)
{
    for (const lim_type_row& row : lim_types)
        if (float_equal(x, row.number))
            return true;
    return false;
}

// ---- limit chains ---------------------------------------------------------------------------

limit_chain_recognizer::limit_chain_recognizer(channels& chans, const table_list& tables)
    : chans_(chans), tables_(tables)
{
}

// The phase carries a chain across calls. Phase 0 takes the blocks that open a chain: TBL_SEL,
// SET_LIM, a hysteresis block, or a DELAY that starts a discrete-input chain. Phases 1 and 2 want
// the on-delay (edge 1) and then the off-delay (edge 0). Phase 3 then waits for a SET_LIM, and
// phase 4 for a RESULT. A declined block leaves the phase unchanged, so the chain can carry on at
// a later block.
bool limit_chain_recognizer::feed(const block& b)
{
    const auto op = b.algorithm.value();
    switch (phase_) {
    case 0:
        // editable_ is set even when the arguments have the wrong types. In that case table_ and
        // cell_ keep their earlier values, the sentinels after a SET_LIM, and the next SET_LIM
        // finds no table and keeps the limit's stored value.
        if (op == OP_TBL_SEL && b.args.size() == 2) {
            if (ref_at(b, 0))
                table_ = b.args[0].ref().index;
            if (number_at(b, 1))
                cell_ = truncated(b.args[1].number());
            editable_ = true;
            return true;
        }
        if (op == OP_SET_LIM)
            return set_lim_step(b);
        if (op == OP_UP_HYSTER || op == OP_DOWN_HYSTER)
            return hysteresis_step(b);
        // di_start_step's result is not used, and the phase moves to 1 in any case. The same block
        // is then tried as the on-delay; if it does not fit, the next block gets that try in phase
        // 1.
        if (op == OP_DELAY) {
            di_start_step(b);
            phase_ = 1;
            if (delay_step(b, 1.0f, true)) {
                phase_ = 2;
                return true;
            }
            return false;
        }
        return false;
    case 1:
        if (delay_step(b, 1.0f, true)) {
            phase_ = 2;
            return true;
        }
        return false;
    case 2:
        if (delay_step(b, 0.0f, false)) {
            // A discrete output's chain ends in a RESULT (phase 4); every other channel's chain
            // ends in a SET_LIM (phase 3).
            phase_ = current_ref_.is_do() ? 4 : 3;
            return true;
        }
        return false;
    case 3:
        if (set_lim_step(b)) {
            phase_ = 0;
            return true;
        }
        return false;
    case 4:
        if (output_result_step(b)) {
            phase_ = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Reads (channel, [value], [hysteresis]) for analog inputs and outputs only. A number at index 1
// becomes value_, which a later non-editable SET_LIM writes as the limit value. Two arguments
// clear the hysteresis flag, and three set it along with its value.
bool limit_chain_recognizer::hysteresis_step(const block& b)
{
    const std::size_t n = b.args.size();
    if ((n != 2 && n != 3) || !ref_at(b, 0))
        return false;
    if (n == 3 && !number_at(b, 2))
        return false;
    channel* ch = chans_.find_channel(b.args[0].ref());
    if (!ch)
        return false;
    auto* ai = dynamic_cast<analog_input*>(ch);
    auto* ao = dynamic_cast<analog_output*>(ch);
    if (!ai && !ao)
        return false;
    current_ = ch;
    current_ref_ = b.args[0].ref();
    if (number_at(b, 1))
        value_ = b.args[1].number();
    const bool hyster = n == 3;
    if (ai) {
        ai->hyster = hyster;
        if (hyster)
            ai->hyster_value = b.args[2].number();
    } else {
        ao->hyster = hyster;
        if (hyster)
            ao->hyster_value = b.args[2].number();
    }
    return true;
}

// A DELAY(discrete input, time, 1) makes that input the current channel, so the delays that follow
// are written to it.
bool limit_chain_recognizer::di_start_step(const block& b)
{
    if (b.algorithm.value() != OP_DELAY || b.args.size() != 3 || !ref_at(b, 0) || !number_at(b, 1)
        || !number_is(b, 2, 1.0f))
        return false;
    const cnumber ref = b.args[0].ref();
    if (!ref.is_di())
        return false;
    channel* ch = chans_.find_channel(ref);
    if (!ch)
        return false;
    current_ = ch;
    current_ref_ = ref;
    return true;
}

// The edge number tells the on-delay (1) apart from the off-delay (0). The time is stored in
// tenths, so DELAY(x, 50, 1) gives del_on = 5 s. It needs current_ to have been set by an earlier
// step.
bool limit_chain_recognizer::delay_step(const block& b, float edge, bool on)
{
    if (b.algorithm.value() != OP_DELAY || b.args.size() != 3 || !ref_at(b, 0) || !number_at(b, 1)
        || !number_is(b, 2, edge) || !current_)
        return false;
    if (on)
        current_->del_on = seconds(b.args[1].number());
    else
        current_->del_off = seconds(b.args[1].number());
    return true;
}

// SET_LIM(type, channel, ref): the last argument must be a reference but is not read. When it
// succeeds, editable_, table_ and cell_ are reset, so a TBL_SEL affects only the next SET_LIM.
// value_ is left as it is.
bool limit_chain_recognizer::set_lim_step(const block& b)
{
    if (b.algorithm.value() != OP_SET_LIM || b.args.size() != 3 || !number_at(b, 0) || !ref_at(b, 1)
        || !ref_at(b, 2))
        return false;
    const cnumber ref = b.args[1].ref();
    channel* ch = chans_.find_channel(ref);
    if (!ch)
        return false;
    const std::uint32_t code = limit_from_lim_type(b.args[0].number());
    if (analog_limits* limits = limits_of(ch)) {
        limit_param& lp = (*limits)[code];
        lp.enabled = true;
        lp.editable = editable_;
        // For example, TBL_SEL(T3, 7) followed by SET_LIM(129, AI, x) enables an editable H limit
        // and takes its value from cell 7 of table 3, but only when both that table and that cell
        // exist.
        if (!editable_) {
            lp.value = value_;
        } else if (table_ < tables_.size()) {
            const table& t = tables_.at(table_);
            if (cell_ < t.count())
                lp.value = t.value(cell_);
        }
    } else if (auto* di = dynamic_cast<discrete_input*>(ch)) {
        di->limit.enabled = true;
        di->limit.type = limit_code(code);
    } else {
        return false;
    }
    current_ = ch;
    current_ref_ = ref;
    editable_ = false;
    table_ = 0xFFFFFFFFu;
    cell_ = 0xFFFFFFFFu;
    return true;
}

// Closes a discrete output's chain only when its first argument is the channel the delays were
// written to. It records nothing.
bool limit_chain_recognizer::output_result_step(const block& b)
{
    return b.algorithm.value() == OP_RESULT && b.args.size() > 1 && ref_at(b, 0) && ref_at(b, 1)
        && current_ && b.args[0].ref() == current_ref_;
}

// ---- regulators and physical outputs --------------------------------------------------------

bool regulator_block_recognizer::feed(const block& b)
{
    // An index past the end of the list is declined here, so the at() below never sees it.
    if (b.algorithm.value() != OP_RESULT || b.args.size() < 2 || !ref_at(b, 0) || !ref_at(b, 1))
        return false;
    const cnumber reg = b.args[1].ref();
    if (reg.group != cnumber::regulator_code || reg.index >= regs_.size())
        return false;
    regs_.at(reg.index).output = b.args[0].ref();
    return true;
}

// The block is accepted even when the reference finds no channel or a channel of another kind;
// only analog and discrete outputs are marked.
bool aout_phy_recognizer::feed(const block& b)
{
    if (b.algorithm.value() != OP_PHY_ANALOG || b.args.size() < 1 || !ref_at(b, 0))
        return false;
    channel* ch = root_.chans.find_channel(b.args[0].ref());
    if (auto* ao = dynamic_cast<analog_output*>(ch))
        ao->use_phys = true;
    else if (auto* dout = dynamic_cast<discrete_output*>(ch))
        dout->use_phys = true;
    return true;
}

// ---- analog output formulas -----------------------------------------------------------------

aout_formula_recognizer::aout_formula_recognizer(channels& chans, const program& prog)
    : chans_(chans), prog_(prog)
{
    // feed, formula_block_step and closing_step all read prog_.at(0), so the copy is emptied and
    // given exactly one subprogram to hold the formula.
    prog_.resize(0);
    prog_.push_back(subprogram());
}

// Phase 0 waits for the opening separator of value 2. Phase 1 (just inside the section) and phase
// 3 (after a closing RESULT) clear the formula, so each formula starts empty, and phase 2 collects
// blocks. A second separator of value 2 ends the section.
bool aout_formula_recognizer::feed(const block& b)
{
    subprogram& formula = prog_.at(0);
    switch (phase_) {
    case 0:
        if (is_separator_with(b, 2.0f)) {
            phase_ = 1;
            return true;
        }
        return false;
    case 1:
    case 3:
        // Between two formulas the next one starts afresh; a hand RESULT there closes at
        // once, so the pattern start keeps following the records.
        formula.clear_blocks();
        phase_ = 2;
        break;
    default:
        break;
    }
    if (closing_step(b)) {
        phase_ = 3;
        return true;
    }
    // Checked after closing_step, so a RESULT is never taken for the end of the section.
    if (is_separator_with(b, 2.0f)) {
        phase_ = 0;
        return true;
    }
    return formula_block_step(b);
}

bool aout_formula_recognizer::formula_block_step(const block& b)
{
    static const std::uint32_t listed[] = {
        OP_AND,        OP_OR,          OP_DSC_PACK,  OP_ADD,        OP_SUB,     OP_MUL,     OP_DIV,
        OP_MIN,        OP_MAX,         OP_IF,        OP_TBL_SEL,    OP_TBL_APPROX, OP_ALARM, OP_BREAK,
        OP_PRIO_SEL,   OP_MEAN_SEL,    OP_MEDIAN_SEL, OP_SYS_ERROR, OP_REG_SETPAR, OP_UP_HYSTER,
        OP_DOWN_HYSTER, OP_DELAY,      OP_REG_GETPAR, OP_ASK_LIM,   OP_CALL,    OP_RETURN,  OP_VALVE,
        OP_DYN_CALL,
    };
    const std::uint32_t op = b.algorithm.value();
    // A block is known when it appears in either formula-type list or in the local listed array;
    // any other algorithm ends the match.
    bool known = formula_list_has(formula_block_types(false), op) || formula_list_has(formula_block_types_alt(false), op);
    for (std::uint32_t x : listed)
        known = known || x == op;
    if (!known)
        return false;
    subprogram& formula = prog_.at(0);
    formula.push_back(b);
    // The children are linked again after each append, so the formula's links always cover every
    // block it holds so far.
    formula.link_children();
    return true;
}

// RESULT(output, source[, initial]) on an analog output. The collected blocks are copied with
// block references made relative to pattern_start_: with a start of 40, a reference to block 42
// becomes block 2, and one to block 38 becomes an empty cnumber. The first argument of CALL and
// DYN_CALL is left as it is.
bool aout_formula_recognizer::closing_step(const block& b)
{
    if (b.algorithm.value() != OP_RESULT || b.args.size() < 2 || !ref_at(b, 0) || !ref_at(b, 1))
        return false;
    auto* out = dynamic_cast<analog_output*>(chans_.find_channel(b.args[0].ref()));
    if (!out)
        return false;
    if (b.args.size() == 3) {
        out->has_init_value = true;
        out->init_value = b.args[2].number();
    }
    if (b.args[0].ref() == b.args[1].ref())
        out->is_hand = true;

    subprogram blocks(true);
    for (const block& f : prog_.at(0)) {
        block copy(f);
        const auto op = copy.algorithm.value();
        for (std::size_t i = 0; i < copy.args.size(); ++i) {
            block_arg& a = copy.args[i];
            if (!a.is_ref() || !a.ref().is_block() || (i == 0 && (op == OP_CALL || op == OP_DYN_CALL)))
                continue;
            const cnumber q = a.ref();
            a.value = q.index >= pattern_start_ ? cnumber(cnumber::block_code, q.index - pattern_start_) : cnumber();
        }
        blocks.push_back(copy);
    }
    // Moves past this formula's blocks and its RESULT: five blocks starting at 40 give a next
    // start of 46, and a hand RESULT with no blocks moves the start by one.
    pattern_start_ += static_cast<std::uint32_t>(prog_.at(0).size()) + 1;
    pairs_.emplace_back(out, blocks);
    return true;
}
