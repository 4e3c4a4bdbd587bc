/*
 * Validates one subprogram's blocks against the configuration and the program, filing errors and
 * warnings in a validator with an owner (the subprogram, or a channel for generated blocks) and
 * the block position. A block_checks object is built for one subprogram and first gathers the
 * outputs that regulators drive. run then checks each block's arguments, counts and algorithm
 * rules, and afterwards the subprogram as a whole: called-subprogram rules or stray argument
 * references, block names, and text lines. Several rules accept more, or word their messages
 * differently, when late() holds. Free helpers supply the argument-name pattern, the
 * multi-statement line search and the caption verdict.
 */
#include "zelta7/program/block_checks.h"

#include "common/float_equal.h"
#include "common/string_case.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_checks.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/node.h"
#include "zelta7/program/block.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include <boost/format.hpp>
#include <boost/regex.hpp>

#include <cmath>

namespace {

// Translates the template in the "program" context before substituting, so translations keep the
// %s slots.
std::string fmt(const char* text, const std::string& a)
{
    return (boost::format(tr_utf8("program", text)) % a).str();
}

std::string fmt(const char* text, const std::string& a, const std::string& b)
{
    return (boost::format(tr_utf8("program", text)) % a % b).str();
}

// A number argument as the integer the device takes: truncated toward zero.
std::int64_t truncated(float x) { return static_cast<std::int64_t>(std::trunc(x)); }

// Truncates, then keeps the low 16 bits: 70000.9 gives 70000, and 70000 & 0xFFFF is 4464.
std::uint32_t hash_of(float x) { return static_cast<std::uint32_t>(truncated(x)) & 0xFFFFu; }

// Positions past the count read as an empty argument, so rules can test a missing argument like
// any other without bounds checks.
const block_arg& arg_at(const block& b, std::size_t i)
{
    static const block_arg none;
    return i < b.args.size() ? b.args[i] : none;
}

// Takes a cnumber predicate as a member pointer; a number or empty argument always fails.
bool is_ref_of(const block_arg& a, bool (cnumber::*test)() const)
{
    return a.is_ref() && (a.ref().*test)();
}

// The high byte of a channel's address in the device's signal area.
std::uint32_t signal_address_high(const char* channel_text, char letter, std::uint32_t offset)
{
    // The factor is 6 for processor letters from 'C' on, else 4; e.g. flat index 100 with factor 6
    // and offset 0 gives 600 >> 8 = 2.
    const std::uint32_t k = letter >= 'C' ? 6 : 4;
    const std::uint32_t flat = static_cast<std::uint32_t>(cnumber::parse(channel_text).flat_index());
    return (flat * k + offset) >> 8;
}

// The numbers that stand for the limit codes in the program.
bool valid_limit_code_value(float x)
{
    // Matched with float_equal, so values within its tolerance of a listed code pass.
    static const float codes[] = {2, 1, 0, 128, 129, 130};
    for (float c : codes)
        if (float_equal(x, c))
            return true;
    return false;
}

// Indexed by the REF kind taken from a REF block's first argument, 1 to 6; entry 0 is never used.
const char* const ref_kinds[] = {"", "di", "ai", "do", "ao", "tbl", "reg"};

} // namespace

std::string arg_name_regex(bool with_suffix)
{
    // "arg" in any case followed by one or two captured digits; with_suffix also accepts an
    // optional "_" and text after it.
    std::string re = "[aA][rR][gG](\\d{1,2})";
    if (with_suffix)
        re += "(_.+)?";
    return re;
}

std::string find_multi_block_line(const std::string& text)
{
    // Scans line by line; for each line it counts "=" signs outside a "//" comment, skipping those
    // of "<=" and ">=" and cancelling the pair in "==". E.g. "a = 1; b = 2" counts 2 and is
    // returned, while "a = b == c" counts 1. The first line above 1 is returned, or an empty
    // string when there is none.
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        int count = 0;
        char prev = 0;
        for (char c : line) {
            if (c == '/' && prev == '/')
                break;
            if (c == '=') {
                if (prev == '=')
                    --count;
                else if (prev != '<' && prev != '>')
                    ++count;
            }
            prev = c;
        }
        if (count > 1)
            return line;
        // Ends after the last line, including a text without a newline; an empty text yields one
        // empty line.
        if (end == text.size())
            break;
        start = end + 1;
    }
    return std::string();
}

int check_called_caption(const std::string& caption, char letter)
{
    // Returns 0 for a non-identifier, 2 for an identifier without a service prefix, and 1
    // otherwise, an empty caption included.
    if (caption.empty())
        return 1;
    static const boost::regex identifier("[a-zA-Z][a-zA-Z0-9_]*");
    if (!boost::regex_match(caption, identifier))
        return 0;
    return program::has_no_service_prefix(caption, letter) ? 2 : 1;
}

block_checks::block_checks(validator& store, const subprogram& sub)
    : store_(store), sub_(sub), root_(store.root), prog_(config_program(store.root)),
      letter_(channel_environment::current().processor_letter(store.root))
{
    // Outputs of disabled regulators and of cascade slaves are left out; out_plus and out_min
    // count only for type 0 regulators.
    const std::size_t n = config_regulator_count(root_);
    for (std::size_t i = 0; i < n; ++i) {
        const regulator_view r = config_regulator(root_, i);
        if (!r.enabled || config_regulator_is_cascade_slave(root_, i))
            continue;
        if (r.output.is_valid())
            regulator_outputs_.push_back(r.output);
        if (r.type == 0) {
            if (r.out_plus.is_valid())
                regulator_outputs_.push_back(r.out_plus);
            if (r.out_min.is_valid())
                regulator_outputs_.push_back(r.out_min);
        }
    }
}

bool block_checks::add(bool ok, const std::string& text, const unit* owner, std::size_t position,
                       int kind) const
{
    // Callers read a false result as a failed check and skip the checks that depend on it.
    return store_.add(ok, text, owner, static_cast<int>(position), kind);
}

bool block_checks::ref_block(const block_arg& a) const
{
    // True only for a block reference inside this subprogram that points at a REF block; an index
    // past the end gives false.
    if (!a.is_ref() || !a.ref().is_block())
        return false;
    const std::uint32_t i = a.ref().index;
    return i < sub_.size() && sub_.at(i).algorithm.value() == OP_REF;
}

const channel* block_checks::find_channel(const cnumber& ref) const
{
    return channels::find_channel_ref(config_channels(root_), ref);
}

std::uint32_t block_checks::dout_type(const cnumber& ref, bool& found) const
{
    // found stays false for a non-DO reference, for one that names no channel, and for a channel
    // that is not a discrete output.
    found = false;
    if (!ref.is_do())
        return 0;
    const auto* out = dynamic_cast<const discrete_output*>(find_channel(ref));
    if (!out)
        return 0;
    found = true;
    return out->type.value();
}

void block_checks::run()
{
    // Block checks run first and set last_arg_ref_, which check_argument_refs reads; generated
    // subprograms skip the argument-reference and name checks.
    for (std::size_t i = 0; i < sub_.size(); ++i)
        check_block(i);
    if (sub_.called)
        check_called_subprogram();
    else if (!sub_.is_generated())
        check_argument_refs();
    if (!sub_.is_generated())
        check_names();
    check_lines();
}

void block_checks::check_block(std::size_t position)
{
    const block& b = sub_.at(position);
    const block_info& info = b.algorithm.definition();

    std::string label;
    const unit* owner = &sub_;
    // A generated block is labelled by its algorithm key, with the formula object added when
    // known; a channel found under that object text becomes the owner of its messages.
    if (sub_.is_generated()) {
        const std::string object = b.object_text();
        if (object.empty())
            label = info.key;
        else {
            label = (boost::format("%s in formula %s") % info.key % object).str();
            if (const channel* ch = find_channel(cnumber::parse(object)))
                owner = ch;
        }
    } else
        label = b.title(true);

    check_arguments(b, position, label, owner);

    // Only under late() may a REF block in first place stand in for the kind a rule asks of the
    // first argument.
    const bool first_ref = b.args.size() > 0 && late() && ref_block(b.args[0]);

    std::uint32_t min_args = info.min_args;
    // A generated ALARM must carry the full maximum of arguments, not just the catalogue minimum.
    if (sub_.is_generated() && b.algorithm.value() == OP_ALARM)
        min_args = info.max_args;
    // A count outside the catalogue range ends the block's checks here, so the algorithm rules
    // only ever see a valid count.
    if (!add(b.args.size() >= min_args, fmt("Block %s : Too few arguments", label), owner,
             position, validator::error))
        return;
    if (!add(b.args.size() <= info.max_args, fmt("Block %s : Too many arguments", label), owner,
             position, validator::error))
        return;

    check_algorithm_rules(b, position, label, owner, first_ref);
}

void block_checks::check_arguments(const block& b, std::size_t position, const std::string& label,
                                   const unit* owner)
{
    const std::uint32_t alg = b.algorithm.value();
    const bool ordinary = !sub_.is_generated();
    for (std::size_t i = 0; i < b.args.size(); ++i) {
        const block_arg& a = b.args[i];
        const cnumber ref = a.ref();
        // In ordinary subprograms a table may stand only in first place of the three table blocks,
        // or of a REF block under late().
        if (ordinary && a.is_ref() && ref.is_table()) {
            const bool allowed = i == 0
                && (alg == OP_TBL_APPROX || alg == OP_TBL_SEL || alg == OP_TBL_WRITE
                    || (alg == OP_REF && late()));
            add(allowed,
                fmt("Block %s : Tables only can be used only in TBL_APPROX or TBL_SEL or TBL_WRITE blocks on first place",
                    label),
                owner, position, validator::error);
        }
        if (a.is_ref()) {
            // References to cascade-slave regulators, to blocks and, in generated subprograms, to
            // tables skip check_ref; table references are errors there, other references warnings.
            const bool slave = ref.is_regulator() && ref.index < config_regulator_count(root_)
                && config_regulator_is_cascade_slave(root_, ref.index);
            if (!ref.is_block() && !(ref.is_table() && !ordinary) && !slave) {
                const std::string prefix = fmt("Block %s :", label);
                store_.check_ref(ref, owner, prefix, static_cast<int>(position),
                                 ref.is_table() ? validator::error : validator::warning,
                                 alg != OP_TBL_SEL && alg != OP_TBL_WRITE);
            }
            // Keeps the position of the last block holding an argument reference, for the single
            // message of check_argument_refs.
            if (ref.is_argument())
                last_arg_ref_ = static_cast<int>(position);
            if (ordinary && i == 0
                && (alg == OP_RESULT || alg == OP_PHY_DSC || alg == OP_PHY_ANALOG)) {
                // A channel that an enabled regulator drives may not be the first argument of
                // RESULT, PHY_DSC or PHY_ANALOG.
                bool used = false;
                for (const cnumber& r : regulator_outputs_)
                    used = used || r == ref;
                add(!used, fmt("Block %s : Channel %s used in regs", label, ref.to_text()), owner,
                    position, validator::error);
            }
            // A subprogram reference's index is the hash the program must know a name for; with no
            // program loaded it always fails.
            if (ref.is_subprogram())
                add(prog_ && !prog_->name_by_hash(ref.index).empty(),
                    (boost::format(tr_utf8("program", "Block %s : Global block in arg %d not found")) % label % (i + 1))
                        .str(),
                    owner, position, validator::error);
        }
        // BREAK accepts only channel or block references, and each argument gets its own message.
        if (alg == OP_BREAK)
            add(a.is_ref() && (ref.is_channel() || ref.is_block()),
                (boost::format(tr_utf8("program", "Block  %s : Wrong %d argument")) % label % (i + 1)).str(), owner,
                position, validator::error);
    }
}

bool block_checks::check_algorithm_rules(const block& b, std::size_t position,
                                         const std::string& label, const unit* owner,
                                         bool first_ref)
{
    const std::uint32_t alg = b.algorithm.value();
    const std::size_t count = b.args.size();
    const block_arg& a0 = arg_at(b, 0);
    const block_arg& a1 = arg_at(b, 1);
    const cnumber r0 = a0.ref();
    const std::string title = b.title(true);
    const unit* sub = &sub_;
    // err and wrong_arg file under the block's label and owner; err_t uses the full title with the
    // subprogram as owner, whatever the generated owner.
    const auto wrong_arg = [&](bool ok, int n) {
        return add(ok, (boost::format(tr_utf8("program", "Block  %s : Wrong %d argument")) % label % n).str(), owner,
                   position, validator::error);
    };
    const auto err = [&](bool ok, const char* text) {
        return add(ok, fmt(text, label), owner, position, validator::error);
    };
    const auto err_t = [&](bool ok, const char* text) {
        return add(ok, fmt(text, title), sub, position, validator::error);
    };
    const auto by_letter = [&](bool ok, const char* late_text, const char* text) {
        return err(ok, late() ? late_text : text);
    };
    const auto by_letter_t = [&](bool ok, const char* late_text, const char* text) {
        return err_t(ok, late() ? late_text : text);
    };

    switch (alg) {
    case OP_RESULT: {
        bool found = false;
        const std::uint32_t type = dout_type(r0, found);
        // The target may be a discrete output of any type but rim, an analog output, or a REF
        // block.
        const bool target = a0.is_ref()
            && ((found && type != out_type_definition::rim) || r0.is_ao() || ref_block(a0));
        err(target, "Block %s : Block result musn have discrete out not rim or analog out as 1-st argument");
        if (a0.is_ref() && !ref_block(a0))
            err(!r0.is_block(), "Block %s : Block result musn't have algo block as 1-st argument");
        // Applies only when the catalogue maximum is 3 and all three arguments are given.
        if (count == b.algorithm.definition().max_args && count == 3)
            err(arg_at(b, 2).is_number(), "Block %s : Block result must have constant as 3-d argument");
        if (!sub_.is_generated() && a0.is_ref() && (r0.is_ao() || r0.is_do())) {
            if (find_channel(r0)) {
                const std::string group = channel_group::name(
                    r0.group_index(), cnumber::channel_kind(r0.group));
                const int node = config_find_channel_node(root_, group);
                // Passes only when the node lookup returns -1 for the output's channel group.
                add(node == -1,
                    (boost::format(tr_utf8("node", "Block %s: First arg is chan %s group used in %s"))
                     % label % r0.to_text() % node_caption(node))
                        .str(),
                    owner, position, validator::error);
            }
        }
        break;
    }
    case OP_TBL_WRITE:
        if (!err_t(!sub_.called, "Block %s: Called subprogram must not have TBL_WRITE block"))
            return false;
        // TBL_WRITE in an ordinary subprogram then undergoes the same table checks as TBL_APPROX
        // and TBL_SEL.
        [[fallthrough]];
    case OP_TBL_APPROX:
    case OP_TBL_SEL: {
        by_letter(is_ref_of(a0, &cnumber::is_table) || first_ref,
                  "Block %s : first arg must be table or ref block", "Block %s : first arg must be table");
        if (is_ref_of(a0, &cnumber::is_table)) {
            const std::size_t tables = config_table_count(root_);
            const std::uint32_t n = r0.index;
            bool exists = true;
            if (!sub_.is_generated()) {
                // Besides real tables, ordinary subprograms accept indexes in a window above the
                // table count, bounded by the address high bytes of ai1.1 and ao40.1.
                const std::uint32_t low = static_cast<std::uint32_t>(tables)
                    + signal_address_high("ai1.1", letter_, 0);
                const std::uint32_t high = static_cast<std::uint32_t>(tables)
                    + signal_address_high("ao40.1", letter_, 5);
                exists = err(n < tables || (n >= low && n <= high), "Block %s : table not exist");
            }
            // Skipped for TBL_APPROX and window indexes; e.g. a table with 4 values accepts cell 3
            // but not cell 4.
            if (exists && alg != OP_TBL_APPROX && n < tables && a1.is_number())
                err(static_cast<float>(config_table_value_count(root_, n)) > a1.number(),
                    "Block %s : table cell not exist");
        }
        break;
    }
    case OP_ENGINE:
    case OP_VALVE1:
    case OP_VALVE2: {
        bool ok = false;
        const char* text = nullptr;
        if (alg == OP_ENGINE) {
            ok = count == 5 || count == 8 || count == 9;
            text = "Block %s: Argumetns count in ENGINE is 5, 8 or 9";
        } else if (alg == OP_VALVE1) {
            ok = count == 7 || count == 9 || count == 10 || count == 13 || count == 14;
            text = "Block %s: Argumetns count in VALVE1 is 7, 9, 10, 13 or 14";
        } else {
            ok = count == 12 || count == 13 || count == 16 || count == 17;
            text = "Block %s: Argumetns count in VALVE2 is 12, 13, 16 or 17";
        }
        // A count outside the list stops the rules here, before the first-argument check.
        if (!err_t(ok, text))
            return false;
        err(is_ref_of(a0, &cnumber::is_do) || first_ref, "Block %s : first arg must be DO or ref block");
        break;
    }
    case OP_RIM_SELECT:
        // Arguments 2 to 4 must each be a rim discrete output; each one that is not gets its own
        // message.
        for (int n = 2; n <= 4; ++n) {
            bool found = false;
            const std::uint32_t type = dout_type(arg_at(b, n - 1).ref(), found);
            wrong_arg(arg_at(b, n - 1).is_ref() && found && type == out_type_definition::rim, n);
        }
        break;
    case OP_ASK_LIM:
        // Below processor letter 'H' exactly two arguments are allowed.
        add(letter_ >= 'H' || count == 2, fmt("Block  %s : too many args", label), owner, position,
            validator::error);
        wrong_arg(is_ref_of(a1, &cnumber::is_channel) || ref_block(a1), 2);
        break;
    case OP_REG_GETPAR:
        by_letter(is_ref_of(a0, &cnumber::is_regulator) || first_ref,
                  "Block %s : first arg must be regulator or ref block", "Block %s : first arg must be regulator");
        break;
    case OP_DIFF:
        if (!err_t(!sub_.called, "Block %s: Called subprogram must not have DIFF block"))
            return false;
        // The time bound applies only when the second argument is a number; a reference is not
        // range-checked.
        if (a1.is_number())
            add(float_between(1, a1.number(), 600),
                (boost::format(tr_utf8("program", "Block  %s : Time must be in interval from %d to %d")) % label % 1 % 600)
                    .str(),
                owner, position, validator::error);
        // Below processor letter 'S' a DIFF block may have at most two arguments.
        if (letter_ < 'S')
            err(count < 3, "Block  %s : Arguments count shuld be 2");
        break;
    case OP_CHANNEL_STATE:
        wrong_arg(is_ref_of(a0, &cnumber::is_channel) || ref_block(a0), 1);
        break;
    case OP_ALARM:
        // One message per block, however many arguments are not constants.
        for (std::size_t i = 0; i < count; ++i)
            if (!b.args[i].is_number()) {
                err(false, "Block  %s : All arguments must be const");
                break;
            }
        break;
    case OP_EXP:
        wrong_arg(a0.is_number() || is_ref_of(a0, &cnumber::is_channel) || is_ref_of(a0, &cnumber::is_block), 1);
        break;
    case OP_ID_STATE:
        wrong_arg(is_ref_of(a0, &cnumber::is_block), 1);
        wrong_arg(a1.is_number() || a1.is_empty() || is_ref_of(a1, &cnumber::is_block)
                      || is_ref_of(a1, &cnumber::is_channel),
                  2);
        break;
    case OP_GET_INFO:
        wrong_arg(is_ref_of(a0, &cnumber::is_ai) || is_ref_of(a0, &cnumber::is_ao) || ref_block(a0), 1);
        wrong_arg(a1.is_number() && a1.number() < 4, 2);
        break;
    case OP_IMP: {
        bool pulse = false;
        if (is_ref_of(a0, &cnumber::is_ai))
            if (const channel* ch = find_channel(r0)) {
                const std::uint32_t m = channel_environment::current().group_module_type(*ch);
                // The first argument passes if it is a REF block, or an analog input whose group
                // module type is one of these three values.
                pulse = m == 353 || m == 354 || m == 355;
            }
        wrong_arg(ref_block(a0) || pulse, 1);
        break;
    }
    case OP_SET_LIM:
        // A number first argument must be one of the limit codes; a reference is left to the
        // channel check.
        if (a0.is_number())
            add(valid_limit_code_value(a0.number()),
                (boost::format(tr_utf8("program", "Block  %s : Wrong %d argument - not valid lim code")) % label % 1).str(),
                owner, position, validator::error);
        add(is_ref_of(a1, &cnumber::is_channel) || ref_block(a1),
            (boost::format(tr_utf8("program", "Block  %s : Wrong %d argument - must be channel or ref")) % label % 2).str(),
            owner, position, validator::error);
        break;
    case OP_PHY_DSC:
    case OP_PHY_ANALOG: {
        bool found = false;
        const std::uint32_t type = dout_type(r0, found);
        bool ok;
        if (alg == OP_PHY_DSC)
            ok = err((found && type != out_type_definition::pwm) || ref_block(a0),
                     "Block %s : first arg in block phy_dsc must be not PWM discrete out");
        else
            ok = err(is_ref_of(a0, &cnumber::is_ao) || (found && type == out_type_definition::pwm)
                         || ref_block(a0),
                     "Block %s : first arg in block phy_analog must be discrete PWM out or analog out as 1-st argument");
        // A failed first-argument check ends the rules, so the module warning only ever concerns a
        // fitting channel.
        if (!ok)
            return false;
        if (a0.is_ref())
            if (const channel* ch = find_channel(r0)) {
                const std::string group = ch->parent() ? ch->parent()->id_text() : std::string();
                // A warning rather than an error: group module type 0 means no module was found
                // for the channel's group.
                add(channel_environment::current().group_module_type(*ch) != 0,
                    fmt(alg == OP_PHY_DSC
                            ? "Block %s : in block phy_dsc to group %s must be assigned phys module"
                            : "Block %s : in block phy_analog to group %s must be assigned phys module",
                        label, group),
                    owner, position, validator::warning);
            }
        break;
    }
    case OP_FUNC_RES:
        err_t(sub_.called, "Block %s : Subproram must be called for using FUNC_RES");
        break;
    case OP_CALL:
    case OP_DYN_CALL:
        check_call(b, position);
        break;
    case OP_GOTO:
    case OP_DYN_GOTO:
        err_t(position != 0, "Block %s : GOTO can't be first block in subprogram");
        err_t(is_ref_of(a0, &cnumber::is_block), "Block %s : first arg must be alg");
        break;
    case OP_IF_GOTO:
    case OP_DYN_IF_GOTO:
        // The second argument is checked only when present, and the conditional jumps then take
        // TIMEOUT's check of a third argument.
        if (count > 1)
            err_t(is_ref_of(a1, &cnumber::is_block), "Block %s : second arg must be block");
        [[fallthrough]];
    case OP_TIMEOUT:
        if (count > 2)
            err_t(is_ref_of(arg_at(b, 2), &cnumber::is_block), "Block %s : third arg must be block");
        break;
    case OP_EXCEPTION_RUN:
        err_t(count > 0 && (is_ref_of(a0, &cnumber::is_channel) || ref_block(a0)),
              "Block %s : first arg must be chan or block REF");
        // Both exception blocks demand a partner block of the opposite kind on the same first
        // argument.
        check_exception_pair(b, position, OP_EXCEPTION_STOP, "Block %s : EXCEPTION_RUN must have pair",
                             "Block %s : EXCEPTION_RUN must have ONE pair");
        break;
    case OP_EXCEPTION_STOP:
        err_t(count > 0 && (is_ref_of(a0, &cnumber::is_channel) || ref_block(a0)),
              "Block %s : first arg must be chan or block REF");
        check_exception_pair(b, position, OP_EXCEPTION_RUN, "Block %s : EXCEPTION_STOP must have pair",
                             "Block %s : EXCEPTION_STOP must have ONE pair");
        break;
    case OP_LOGIC_ENABLE:
    case OP_LOGIC_DISABLE:
        by_letter_t((count > 0 && is_ref_of(a0, &cnumber::is_channel) && !r0.is_do()) || first_ref,
                    "Block %s : first arg must be chan ai, di, ao or block REF",
                    "Block %s : first arg must be chan ai, di, ao");
        break;
    case OP_VALUE_FORCE:
        by_letter_t((count > 0 && is_ref_of(a0, &cnumber::is_do))
                        || (!is_ref_of(a0, &cnumber::is_channel) && first_ref),
                    "Block %s : first arg must be chan do or block REF", "Block %s : first arg must be chan do");
        break;
    case OP_REG_MODE_ENABLE:
    case OP_REG_MODE_DISABLE:
        by_letter_t((count > 0 && is_ref_of(a0, &cnumber::is_regulator)) || first_ref,
                    "Block %s : first arg must be regulator or ref block",
                    "Block %s : first arg must be regulator");
        // The second argument must be a number, and only 1, 2 or 3; the range is checked only
        // after the number check passes.
        if (count > 1 && err_t(a1.is_number(), "Block %s : second arg must be value")) {
            const float x = a1.number();
            err_t(x == 1 || x == 2 || x == 3, "Block %s : second arg must be 1 - automat; 2, 3 - program, cascad");
        }
        break;
    case OP_RAW_VALUE:
        err(is_ref_of(a0, &cnumber::is_ai) || first_ref, "Block %s : first arg must be AI or ref block");
        break;
    case OP_REF:
        // A REF block without a number first argument is rejected before its elements are looked
        // at.
        if (!err(count > 0 && a0.is_number(), "Block  %s : First argument must be contstant"))
            return false;
        check_ref_elements(b, position);
        break;
    default:
        break;
    }
    return true;
}

void block_checks::check_call(const block& b, std::size_t position)
{
    const std::string title = b.title(true);
    const std::string key = b.algorithm.definition().key;
    const auto err = [&](bool ok, const std::string& text) {
        return add(ok, text, &sub_, position, validator::error);
    };
    const subprogram* called = nullptr;
    const block_arg& a0 = arg_at(b, 0);
    // The callee is found by the hash in the first argument; without a program or a number there
    // it is reported as missing.
    if (prog_ && a0.is_number())
        called = prog_->find_subprogram_by_hash(hash_of(a0.number()));
    if (!err(called != nullptr, fmt("Block %s : CALL block Subprogram doesn't exist", title)))
        return;
    const std::string caption = called->caption();
    if (!err(called->called,
             (boost::format(tr_utf8("program", "Block %s : Subprogram %s must be callabale for using %s")) % title
              % caption % key)
                 .str()))
        return;
    static const boost::regex arg_re(arg_name_regex(false));
    int highest = 0;
    const std::string text = called->get_text();
    // Finds the highest N among every "argN" in the callee's text; e.g. arg1 and arg3 give 3, so a
    // non-dynamic callee needs 4 arguments, the first being its hash.
    for (boost::sregex_iterator it(text.begin(), text.end(), arg_re), end; it != end; ++it)
        highest = std::max(highest, std::stoi((*it)[1].str()));
    if (!called->dyn)
        err(b.args.size() == static_cast<std::size_t>(highest) + 1,
            (boost::format(tr_utf8("program", "Block %s : Subprogram %s has %d arguments")) % title % caption % highest)
                .str());
    // DYN_CALL needs a dynamic callee; a plain CALL instead rejects callees with DYN_GOTO,
    // DYN_IF_GOTO or TIMEOUT, one message per such block.
    if (b.algorithm.value() == OP_DYN_CALL)
        err(called->dyn,
            (boost::format(tr_utf8("program", "Block %s : Subprogram %s must be dynamic for using %s")) % title % caption
             % key)
                .str());
    else
        for (const block& inner : *called) {
            const std::uint32_t op = inner.algorithm.value();
            if (op == OP_DYN_GOTO || op == OP_DYN_IF_GOTO || op == OP_TIMEOUT)
                err(false, fmt("Block %s : Block CALL can't be used to call subprogram with %s", title,
                               inner.algorithm.caption()));
        }
}

void block_checks::check_exception_pair(const block& b, std::size_t position, std::uint32_t partner,
                                        const char* pair_text, const char* one_pair_text)
{
    // Partners are matched with equals, so numbers agree within float tolerance; a block without
    // arguments finds none.
    std::size_t pairs = 0;
    if (b.args.size() > 0)
        for (const block& other : sub_)
            if (other.algorithm.value() == partner && other.args.size() > 0
                && other.args[0].equals(b.args[0]))
                ++pairs;
    const std::string title = b.title(true);
    // The "ONE pair" warning is checked only after at least one partner exists, so a block gets at
    // most one of the two messages.
    if (add(pairs >= 1, fmt(pair_text, title), &sub_, position, validator::warning))
        add(pairs == 1, fmt(one_pair_text, title), &sub_, position, validator::warning);
}

void block_checks::check_ref_elements(const block& b, std::size_t position)
{
    const std::string title = b.title(true);
    const float kind_value = b.args[0].number();
    int kind = 0;
    // Only an exact 1 to 6 selects a kind; 2.5 or 7 leave kind 0, and then no element check runs.
    for (int k = 1; k <= 6; ++k)
        if (kind_value == static_cast<float>(k))
            kind = k;
    const block_arg& a1 = arg_at(b, 1);
    const block_arg& a2 = arg_at(b, 2);
    const auto err = [&](bool ok, const char* text, const std::string& what) {
        return add(ok, fmt(text, title, what), &sub_, position, validator::error);
    };
    // E.g. REF 5, 2 names "tbl2", which passes only with at least two tables; tables are counted
    // from 1 here.
    if (kind == 5 && late() && a1.is_number()) {
        const std::int64_t n = truncated(a1.number());
        err(n >= 1 && static_cast<std::uint64_t>(n) <= config_table_count(root_), "Block %s : %s must be exist",
            (boost::format("%s%d") % ref_kinds[5] % n).str());
        return;
    }
    if (kind == 6 && late() && a1.is_number()) {
        const std::int64_t n = truncated(a1.number());
        const std::string what = (boost::format("%s%d") % ref_kinds[6] % n).str();
        const bool exists = n >= 1 && static_cast<std::uint64_t>(n) <= config_regulator_count(root_);
        // Regulator n is the configuration's (n-1)th; its enabled flag is checked only once it
        // exists.
        if (err(exists, "Block %s : %s must be exist", what))
            err(config_regulator(root_, static_cast<std::size_t>(n - 1)).enabled,
                "Block %s : %s must be enabled", what);
        return;
    }
    // Channel kinds need exactly three number arguments: REF 1, 3, 4 builds "di3.4", which must
    // name an enabled channel; an unparsable text finds none.
    if (b.args.size() == 3 && kind >= 1 && kind <= 4 && a1.is_number() && a2.is_number()) {
        const std::string text = (boost::format("%s%d.%d") % ref_kinds[kind] % truncated(a1.number())
                                  % truncated(a2.number()))
                                     .str();
        const cnumber ref = cnumber::parse(text);
        const channel* ch = ref.is_valid() ? find_channel(ref) : nullptr;
        err(ch != nullptr && ch->enabled, "Block %s : %s must be enabled", ref.to_text());
    }
}

void block_checks::check_called_subprogram()
{
    const std::string caption = sub_.caption();
    const auto add_sub = [&](bool ok, const std::string& text, int kind) {
        return store_.add(ok, text, &sub_, -1, kind);
    };
    bool func_res = false, frn = false, ret = false;
    for (const block& b : sub_) {
        const std::uint32_t op = b.algorithm.value();
        func_res = func_res || op == OP_FUNC_RES;
        frn = frn || op == OP_FRN;
        ret = ret || op == OP_RETURN;
    }
    // Only a non-dynamic called subprogram must contain FUNC_RES, and its absence is a warning;
    // FRN or RETURN anywhere is an error.
    if (!sub_.dyn)
        add_sub(func_res, fmt("Called subprogram %s must have FUNC_RES", caption), validator::warning);
    add_sub(!frn, fmt("Called subprogram %s musn't have FRN", caption), validator::error);
    add_sub(!ret, fmt("Called subprogram %s musn't have RETURN", caption), validator::error);
    const std::uint32_t own_hash = name_hash(caption);
    for (std::size_t i = 0; i < sub_.size(); ++i) {
        const block& b = sub_.at(i);
        const std::uint32_t op = b.algorithm.value();
        // A CALL or DYN_CALL whose first-argument hash matches the name hash of this subprogram's
        // caption is a self-call.
        if ((op == OP_CALL || op == OP_DYN_CALL) && b.args.size() > 0 && b.args[0].is_number())
            store_.add(hash_of(b.args[0].number()) != own_hash,
                       fmt("Block %s: Called subprogram %s must not do selfcall", b.title_at(i), caption),
                       &sub_, static_cast<int>(i), validator::error);
    }
    // Verdict 2 passes; 0 and 1 give their own errors, so an empty caption is reported as holding
    // a service word.
    const int verdict = check_called_caption(caption, letter_);
    if (verdict == 0)
        add_sub(false, tr_utf8("program", "Called subprogram caption is wrong"), validator::error);
    else if (verdict == 1)
        add_sub(false, tr_utf8("program", "Called subprogram caption contains service word"), validator::error);
    if (prog_) {
        // Any holder other than the empty reference already uses this caption as an identifier.
        const cnumber holder = prog_->find_prog_id(true, caption);
        add_sub(holder.is_empty(), fmt("Called subprogram caption %s is duplicated in %s", caption, holder.to_text()),
                validator::error);
    }
}

void block_checks::check_argument_refs()
{
    // Only called subprograms may use argument references; one error names the last block that
    // does.
    if (last_arg_ref_ < 0)
        return;
    const std::size_t i = static_cast<std::size_t>(last_arg_ref_);
    store_.add(false, fmt("Block %s : in non-called subprogram cannot be args refs", sub_.at(i).title_at(i)),
               &sub_, last_arg_ref_, validator::error);
}

void block_checks::check_names()
{
    const std::uint32_t own_hash = name_hash(sub_.caption());
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < sub_.size(); ++i) {
        const block& b = sub_.at(i);
        const std::string name = b.title_at(i);
        // Names compare upper-cased, so "Blk" and "BLK" clash; unnamed blocks take their "block%d"
        // titles.
        const std::string upper = to_upper(name);
        if (prog_) {
            bool id = false;
            for (const prog_id& r : prog_->ids)
                id = id || to_upper(r.id) == upper;
            // Identifier and called-caption clashes are filed with no block position; the called
            // captions are compared case-sensitively with the name as written.
            store_.add(!id, fmt("Block %s : duplication in identification blocks", name), &sub_, -1,
                       validator::error);
            bool call = false;
            for (const subprogram& s : *prog_)
                call = call || (s.called && s.caption() == name);
            store_.add(!call, fmt("Block %s : duplication in call blocks", name), &sub_, -1,
                       validator::error);
        }
        // seen holds the upper-cased names of earlier blocks only, so the first of two equal names
        // passes and the second is flagged.
        bool repeat = false;
        for (const std::string& s : seen)
            repeat = repeat || s == upper;
        const std::string with_algorithm =
            b.name.empty() ? name : (boost::format("%s - %s") % name % b.algorithm.key()).str();
        store_.add(!repeat, fmt("Block %s : duplication", with_algorithm), &sub_, static_cast<int>(i),
                   validator::error);
        seen.push_back(upper);
        // A global name equal to the block's is fine only when recorded under this subprogram's
        // caption hash; the first such record decides.
        if (prog_)
            for (const name_hash_record& r : prog_->names)
                if (to_upper(r.name) == upper) {
                    store_.add(r.cap_hash == own_hash, fmt("Block %s : duplication in global blocks", name),
                               &sub_, static_cast<int>(i), validator::error);
                    break;
                }
    }
}

void block_checks::check_lines()
{
    const std::string line = find_multi_block_line(sub_.get_text());
    // An empty result means every line holds at most one statement; otherwise the message quotes
    // the first offending line.
    store_.add(line.empty(), fmt("Only one block must be in string '%s'", line), &sub_, -1, validator::error);
}
