// The recognisers of discrete outputs and of valve networks.
#include "common/float_equal.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/image/generated_blocks.h"
#include "zelta7/image/recognizer_support.h"
#include "zelta7/image/recognizers.h"
#include "zelta7/process/valve.h"

using namespace recognize;

namespace {

bool arg_float_equal(const block& b, std::size_t i, float v)
{
    // False when argument i is not a number, so callers need not check its kind first.
    return number_at(b, i) && float_equal(b.args[i].number(), v);
}

} // namespace

// ---- discrete outputs -----------------------------------------------------------------------

void dout_recognizer::collector::clear()
{
    // Only the formula is reset; the phase is kept by the caller.
    formula = dout_formula();
}

// Phase 0 waits for this collector's separator. The first block after it clears the old formula.
// ASK_LIM blocks are then collected as limited arguments until an AND or OR completes the formula
// and returns to phase 0. Any other block is refused.
bool dout_recognizer::collector::feed(const block& b)
{
    if (phase == 0) {
        if (!is_separator_with(b, separator))
            return false;
        phase = 1;
        return true;
    }
    if (phase == 1) {
        clear();
        phase = 2;
    }
    const auto op = b.algorithm.value();
    if (op == OP_ASK_LIM && b.args.size() >= 2 && ref_at(b, 1) && b.args[1].ref().is_valid()) {
        if (formula.arguments.size() >= dout_formula::max_arguments)
            return false;
        dout_formula::argument a;
        a.chan = b.args[1].ref();
        a.inv = false;
        // A limit bit that is not a number counts as bit 0.
        const std::uint32_t bit = number_at(b, 0) ? truncated(b.args[0].number()) : 0;
        a.set_limit(limit_from_bit(bit));
        formula.arguments.push_back(a);
        return true;
    }
    if (op != OP_AND && op != OP_OR)
        return false;
    // The AND or OR ends the formula: its channel arguments go between the limit queries in
    // their places, its references to the queries carry their inversions.
    dout_formula f = formula;
    // k counts the reference arguments, with numbers and empties skipped. A channel reference is
    // inserted at position k. A block reference, to one of the queries, passes its inversion to
    // argument k. For example, collected [A] and AND(ref to query, B) give [A, B]. This is the
    // order lower_formula wrote them in.
    std::size_t k = 0;
    for (const block_arg& arg : b.args) {
        if (arg.is_number() || arg.is_empty())
            continue;
        const cnumber ref = arg.ref();
        if (is_channel_ref(ref)) {
            // Works on the copy f, so a refused AND/OR leaves the collected formula untouched and
            // the phase unchanged.
            if (f.arguments.size() >= dout_formula::max_arguments || k > f.arguments.size())
                return false;
            dout_formula::argument a;
            a.chan = ref;
            a.inv = arg.inverted;
            f.arguments.insert(f.arguments.begin() + static_cast<std::ptrdiff_t>(k), a);
        } else if (k < f.arguments.size()) {
            f.arguments[k].inv = arg.inverted;
        }
        ++k;
    }
    f.operation = op == OP_AND ? dout_formula_operation_definition::op_and : dout_formula_operation_definition::op_or;
    formula = f;
    phase = 0;
    return true;
}

std::string dout_recognizer::collector::text() const
{
    return formula.str();
}

dout_recognizer::dout_recognizer(channels& chans) : chans_(chans)
{
}

void dout_recognizer::reset()
{
    // phase_ and current_ are not touched, so the clear-acknowledge, blink and acknowledge steps
    // after a RESULT still find their output.
    del_on_ = del_off_ = force_ = 0.0f;
    hand_ = trigger_ = false;
    on_.clear();
    on_.phase = 0;
    off_.clear();
    off_.phase = 0;
    memory_ = false;
    cell_ = 0;
    reset_ref_ = cnumber();
}

bool dout_recognizer::feed(const block& b)
{
    const auto op = b.algorithm.value();
    bool ok = false;
    // Phase 1 follows an off delay and expects FORCE_OFF or RESULT. Phase 2 follows FORCE_OFF and
    // expects RESULT. Phases 3 to 6 walk the clear-acknowledge copy, blink, acknowledgement and
    // physical output in that order. A block that does not fit sends the machine back to phase 0
    // and is refused.
    switch (phase_) {
    case 0:
        return phase0(b);
    case 1:
        if (forced_off_step(b)) {
            phase_ = 2;
            return true;
        }
        if (closing_step(b)) {
            phase_ = 0;
            return true;
        }
        break;
    case 2:
        if (closing_step(b)) {
            phase_ = 0;
            return true;
        }
        break;
    case 3:
        // The clear-acknowledge copy's ASK_LIM blocks are passed over until its CLR_ACK arrives.
        if (op == OP_ASK_LIM && b.args.size() >= 2 && ref_at(b, 1))
            return true;
        if (clr_ack_step(b)) {
            phase_ = 4;
            return true;
        }
        break;
    case 4:
        if (blink_step(b)) {
            phase_ = 5;
            return true;
        }
        break;
    case 5:
        if (ack_step(b)) {
            phase_ = 6;
            return true;
        }
        break;
    case 6:
        ok = physical_step(b);
        // Phase 0 follows whether or not the physical block matched.
        phase_ = 0;
        return ok;
    default:
        break;
    }
    phase_ = 0;
    return false;
}

bool dout_recognizer::phase0(const block& b)
{
    const auto op = b.algorithm.value();
    // off_ is tried before on_, so while off_ is inside its formula it takes the formula blocks
    // first. An on delay leaves the phase at 0, while an off delay moves it to 1.
    if (off_.feed(b) || on_.feed(b) || closing_step(b) || delay_step(b, true))
        return true;
    if (delay_step(b, false)) {
        phase_ = 1;
        return true;
    }
    if (trigger_step(b) || memory_step(b))
        return true;
    if (forced_off_step(b)) {
        phase_ = 2;
        return true;
    }
    if (physical_step(b))
        return true;
    // Separators that neither collector took are passed over.
    if (is_separator_with(b, 1.0f) || is_separator_with(b, 3.0f))
        return true;
    if (clr_ack_step(b)) {
        phase_ = 4;
        return true;
    }
    // An ASK_LIM that neither collector took starts the clear-acknowledge copy.
    if (op == OP_ASK_LIM && b.args.size() >= 2 && ref_at(b, 1)) {
        phase_ = 3;
        return true;
    }
    phase_ = 0;
    return false;
}

bool dout_recognizer::delay_step(const block& b, bool on)
{
    // Exactly three arguments are needed: the input reference, the time, and the flag that is 1
    // for an on delay and 0 for an off delay.
    if (b.algorithm.value() != OP_DELAY || b.args.size() != 3 || !ref_at(b, 0) || !number_at(b, 1)
        || !number_is(b, 2, on ? 1.0f : 0.0f))
        return false;
    (on ? del_on_ : del_off_) = seconds(b.args[1].number());
    return true;
}

bool dout_recognizer::trigger_step(const block& b)
{
    if (b.algorithm.value() != OP_TRG || b.args.size() != 3 || !number_at(b, 2))
        return false;
    // Any nonzero third argument counts as true. closing_step then sets off_priority to its
    // negation.
    trigger_ = b.args[2].number() != 0.0f;
    return true;
}

bool dout_recognizer::memory_step(const block& b)
{
    if (b.algorithm.value() != OP_MEMORY || b.args.size() < 3 || !number_at(b, 1) || !ref_at(b, 2))
        return false;
    const cnumber reset = b.args[2].ref();
    // The reset argument must be a discrete output found among the channels. Otherwise the block
    // is refused and no memory is recorded.
    if (!reset.is_do() || !dynamic_cast<discrete_output*>(chans_.find_channel(reset)))
        return false;
    memory_ = true;
    const std::uint32_t cell = truncated(b.args[1].number());
    // A cell read as 0xFFFFFFFF is stored as 0.
    cell_ = cell == 0xFFFFFFFFu ? 0 : cell;
    reset_ref_ = reset;
    return true;
}

bool dout_recognizer::forced_off_step(const block& b)
{
    if (b.algorithm.value() != OP_FORCE_OFF || !ref_at(b, 0) || !number_at(b, 1))
        return false;
    // A channel reference as input means the RESULT reads the output's own channel, which is how
    // the hand result is built.
    hand_ = is_channel_ref(b.args[0].ref());
    force_ = seconds(b.args[1].number());
    return true;
}

bool dout_recognizer::physical_step(const block& b)
{
    const auto op = b.algorithm.value();
    if ((op != OP_PHY_DSC && op != OP_PHY_ANALOG) || b.args.size() < 1 || !ref_at(b, 0))
        return false;
    // An optional second argument is accepted only when it is a reference.
    if (b.args.size() >= 2 && !ref_at(b, 1))
        return false;
    auto* out = dynamic_cast<discrete_output*>(chans_.find_channel(b.args[0].ref()));
    if (!out)
        return false;
    out->use_phys = true;
    return true;
}

bool dout_recognizer::clr_ack_step(const block& b)
{
    if (b.algorithm.value() != OP_CLR_ACK || b.args.size() < 1)
        return false;
    // The output of the last RESULT that closing_step took. If that is not a discrete output, the
    // block is refused.
    auto* out = dynamic_cast<discrete_output*>(chans_.find_channel(current_));
    if (!out)
        return false;
    out->is_clear_confirm = true;
    return true;
}

bool dout_recognizer::blink_step(const block& b)
{
    if (b.algorithm.value() != OP_FRQ || b.args.size() < 2 || !number_at(b, 0) || !number_at(b, 1))
        return false;
    auto* out = dynamic_cast<discrete_output*>(chans_.find_channel(current_));
    if (!out)
        return false;
    out->break_up_len = seconds(b.args[0].number());
    out->break_down_len = seconds(b.args[1].number());
    return true;
}

bool dout_recognizer::ack_step(const block& b)
{
    if (b.algorithm.value() != OP_ACK || b.args.size() < 5 || !ref_at(b, 2) || !number_at(b, 0))
        return false;
    auto* out = dynamic_cast<discrete_output*>(chans_.find_channel(current_));
    if (!out)
        return false;
    // The generator writes 1 in place of the blink reference for a continuous break, and a
    // reference in the fifth place only when clearing confirms.
    out->is_continues_break = b.args[1].is_number();
    out->is_clear_confirm = b.args[4].is_ref();
    const std::uint32_t kind = truncated(b.args[0].number());
    out->break_type = tagged_enum<out_break_type_definition>(kind);
    out->break_chan = b.args[3].is_ref() ? b.args[3].ref() : cnumber();
    return true;
}

bool dout_recognizer::closing_step(const block& b)
{
    if (b.algorithm.value() != OP_RESULT || b.args.size() < 2 || !ref_at(b, 0) || !ref_at(b, 1))
        return false;
    const cnumber ref = b.args[0].ref();
    auto* out = ref.is_do() ? dynamic_cast<discrete_output*>(chans_.find_channel(ref)) : nullptr;
    if (!out)
        return false;
    out->del_on = del_on_;
    out->del_off = del_off_;
    out->force_off = force_;
    // A RESULT whose input is the output itself, or that follows a FORCE_OFF on a channel, marks a
    // hand output. It also drops any on formula collected so far.
    if (hand_ || ref == b.args[1].ref()) {
        out->is_hand = true;
        on_.clear();
    }
    if (b.args.size() >= 3) {
        out->has_init_value = true;
        out->init_value = b.args[2].number() != 0.0f;
    }
    // The formulas go through their text form, as the editor would store them.
    auto take = [](dout_formula& target, const dout_formula& collected) {
        try {
            dout_formula parsed;
            parsed.set_str(collected.str());
            target = parsed;
        } catch (const std::exception&) {
            target = collected;
        }
    };
    take(out->fml, on_.formula);
    take(out->off_fml, off_.formula);
    // A non-empty off formula alone makes the output a discrete register.
    if (!out->off_fml.empty()) {
        out->is_dsc_reg = true;
        out->off_priority = !trigger_;
    }
    // A formula overrides the hand flag set just above.
    if (!out->fml.empty() || !out->off_fml.empty())
        out->is_hand = false;
    out->is_mem = memory_;
    out->mem_cell = cell_;
    out->mem_reset = reset_ref_;
    reset();
    // Remembered for the clear-acknowledge, blink and acknowledge steps that may follow.
    current_ = ref;
    return true;
}

// ---- valves ---------------------------------------------------------------------------------

namespace {

bool refs_0_to_2(const block& b)
{
    return b.args.size() >= 3 && ref_at(b, 0) && ref_at(b, 1) && ref_at(b, 2);
}

bool result_row(const block& b)
{
    return b.algorithm.value() == OP_RESULT && b.args.size() >= 3 && ref_at(b, 0) && arg_float_equal(b, 2, 0.0f);
}

bool force_off_row(const block& b, float v)
{
    return b.algorithm.value() == OP_FORCE_OFF && b.args.size() >= 2 && ref_at(b, 0) && arg_float_equal(b, 1, v);
}

bool op_row(const block& b, std::uint32_t op, std::size_t min_args)
{
    return b.algorithm.value() == op && b.args.size() >= min_args;
}

bool if_refs_row(const block& b)
{
    return b.algorithm.value() == OP_IF && refs_0_to_2(b);
}

} // namespace

bool valve_recognizer::feed(const block& b)
{
    // The reference a row takes into the scratch valve, when it takes one.
    cnumber valve::*field = nullptr;
    std::size_t from = 0;
    bool fits = false;
    // A valve network is a fixed sequence of 31 rows, states 0 to 30, each checked only against
    // its own state.
    switch (state_) {
    case 0: fits = force_off_row(b, 1.0f); field = &valve::prior_pos; break;
    case 1: fits = force_off_row(b, 5.0f); field = &valve::hand_open; break;
    case 2: fits = result_row(b); break;
    case 3: fits = force_off_row(b, 5.0f); field = &valve::hand_close; break;
    case 4: fits = result_row(b); break;
    case 5:
    case 6: fits = op_row(b, OP_FRN, 2) && ref_at(b, 0) && arg_float_equal(b, 1, 1.0f); break;
    case 7:
        fits = if_refs_row(b);
        if (fits) {
            scratch_.mode = b.args[0].ref();
            scratch_.auto_open = b.args[1].ref();
        }
        break;
    case 8: fits = if_refs_row(b); field = &valve::auto_close; from = 1; break;
    case 9: fits = op_row(b, OP_OR, 2); break;
    case 10: fits = op_row(b, OP_TRG, 3); break;
    case 11: fits = result_row(b); field = &valve::out_state; break;
    case 12:
        // In state 12 any number of three-argument FRQ rows are passed over without advancing the
        // state.
        if (op_row(b, OP_FRQ, 3))
            return true;
        fits = op_row(b, OP_MUL, 2) && ref_at(b, 0);
        field = &valve::lim_open_timeout;
        break;
    case 13: fits = op_row(b, OP_DELAY, 3); break;
    case 14: fits = if_refs_row(b); break;
    case 15: fits = op_row(b, OP_AND, 2) && ref_at(b, 1); field = &valve::lim_open; from = 1; break;
    case 16: fits = op_row(b, OP_AND, 2); break;
    case 17: fits = op_row(b, OP_OR, 2); break;
    case 18: fits = op_row(b, OP_MUL, 2) && ref_at(b, 0); field = &valve::lim_close_timeout; break;
    case 19: fits = op_row(b, OP_DELAY, 3); break;
    case 20: fits = if_refs_row(b); break;
    case 21: fits = op_row(b, OP_AND, 2) && ref_at(b, 1); field = &valve::lim_close; from = 1; break;
    case 22: fits = op_row(b, OP_AND, 2); break;
    case 23: fits = op_row(b, OP_OR, 2); break;
    case 24: fits = if_refs_row(b); field = &valve::avar; break;
    case 25: fits = if_refs_row(b); break;
    case 26: fits = result_row(b); field = &valve::lamp_open; break;
    case 27: fits = result_row(b); field = &valve::lamp_close; break;
    case 28: fits = op_row(b, OP_OR, 2); break;
    case 29: fits = op_row(b, OP_IF, 3); break;
    case 30: fits = result_row(b); field = &valve::control_block; break;
    default: break;
    }
    // A mismatch leaves state_ and the rows taken so far in scratch_ as they were.
    if (!fits)
        return false;
    if (field)
        scratch_.*field = b.args[from].ref();
    if (state_ < 30) {
        ++state_;
        return true;
    }
    // A complete valve is dropped silently once the list is full. The scratch valve and state are
    // reset either way.
    if (valves_.size() < valve_list::capacity) {
        valves_.push_back(scratch_);
        valves_.link_children();
    }
    scratch_ = valve();
    state_ = 0;
    return true;
}

bool valve_recognizer::whole_network_at(const std::vector<block>& records, std::size_t first)
{
    // A dry run on a throwaway list, so the real list is never changed.
    valve_list found;
    valve_recognizer trial(found);
    for (std::size_t i = first; i < records.size(); ++i) {
        if (!trial.feed(records[i]))
            return false;
        // State 0 is only reached again after the thirtieth row completes a valve.
        if (trial.state_ == 0)
            return true;
    }
    // Running out of records mid-network counts as no match.
    return false;
}
