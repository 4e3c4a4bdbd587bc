// The checks of a discrete output: its physical output and break channel, its two formulas
// and the channels and limits they name, the memory reset channel, PWM on link module ports,
// and groups that a network node holds.
#include "common/translation.h"
#include "zelta7/channels/discrete_output.h"

#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program.h"

#include <boost/format.hpp>

namespace {

using out_type = out_type_definition;

} // namespace

bool driven_by_phy_dsc(const program* prog, const cnumber& ref)
{
    // Without a program nothing can drive the output, so the answer is false.
    if (!prog)
        return false;
    // Scans every block of every subprogram and stops at the first PHY_DSC block whose first
    // argument is a reference equal to ref.
    for (const subprogram& s : *prog)
        for (const block& b : s)
            if (b.algorithm.value() == OP_PHY_DSC && b.args.size() > 0 && b.args[0].is_ref()
                && b.args[0].ref() == ref)
                return true;
    return false;
}

void discrete_output::check_formula(bool off, const zelta7* root, const discrete_output& out,
                                    const dout_formula& formula, validator& store, bool old_version)
{
    (void)root;
    const std::string caption = off ? tr_utf8("doutput", "Formula off") : tr_utf8("doutput", "Formula");
    // Field 0 ties the messages to the formula and field 1 to the off formula.
    const int field = off ? 1 : 0;
    // Argument channels are looked up in the configuration of the output's own root.
    const channels* own = config_channels(channel_environment::current().root_of(out));
    for (const dout_formula::argument& a : formula.arguments) {
        // Each argument's channel reference is checked first; an argument whose channel is missing
        // or disabled gets no limit checks.
        store.check_channel_ref(a.chan, &out, caption, field, validator::warning);
        const channel* ch = channels::find_channel_ref(own, a.chan);
        if (!ch || !ch->enabled)
            continue;
        const std::optional<limit_code> code = a.limit();
        // Without a limit code, or for a channel kind other than the three below, on stays true
        // and no limit warning is added.
        bool on = true;
        if (code) {
            if (const auto* ai = dynamic_cast<const analog_input*>(ch))
                on = ai->limits[code->value()].enabled;
            else if (const auto* ao = dynamic_cast<const analog_output*>(ch))
                on = ao->limits[code->value()].enabled;
            else if (const auto* di = dynamic_cast<const discrete_input*>(ch))
                on = di->limit.enabled;
        }
        // The key is empty when the argument names no limit, so the message then shows no limit.
        const std::string key = code ? code->key() : std::string();
        store.add(on,
                  (boost::format(tr_utf8("doutput", off ? "OFF Formula chan %s lim %s not enabled"
                                        : "Formula chan %s lim %s not enabled"))
                   % ch->id_text() % key)
                      .str(),
                  &out, field, validator::warning);
        // old_version is true below modification 'C', as do_validate passes it; there the LT and
        // HT limits give a warning.
        if (code && old_version
            && (code->value() == limit_definition::LT || code->value() == limit_definition::HT))
            store.add(false,
                      (boost::format(tr_utf8("doutput", off ? "OFF Formula chan %s lim %s not valid in this version"
                                            : "Formula chan %s lim %s not valid in this version"))
                       % ch->id_text() % key)
                          .str(),
                      &out, field, validator::warning);
    }
}

void discrete_output::do_validate(validator& store)
{
    channel::do_validate(store);
    // A disabled output gets only the base channel checks.
    if (!enabled)
        return;
    const channel_environment& env = channel_environment::current();
    const char letter = env.processor_letter(store.root);
    const std::uint32_t t = type.value();
    const cnumber self = cnumber::from_channel(*this);
    const std::uint32_t group_module = env.group_module_type(*this);

    // With physical output in use, a break channel that names the output itself is a warning on
    // field 2.
    if (group_module != 0 && use_phys)
        store.add(break_chan != self, tr_utf8("doutput", "Break chan same chan"), this, 2, validator::warning);
    if (group_module != 0 && !use_phys) {
        // Without physical output, the output's contact must be a RIM output or driven by a
        // PHY_DSC block naming it; channel indexes 5 and up in a group of module type 529 are not
        // checked.
        const bool phy = driven_by_phy_dsc(config_program(store.root), self);
        const bool upper_half_of_529 = group_module == 529 && index() >= 5;
        if (env.output_module_type_of(*this) != 0 && !upper_half_of_529)
            store.add(t == out_type::rim || phy, tr_utf8("doutput", "Don't have phy output"), this, 3, validator::warning);
    }
    // PWM and RIM outputs use no formula, so only the other types get their formula checked.
    if (t != out_type::pwm && t != out_type::rim)
        check_formula(false, store.root, *this, fml, store, letter < 'C');
    // The off formula is checked only for a control output in trigger mode from modification 'Q'
    // on, and must then not be empty.
    if (t == out_type::control && is_dsc_reg && letter >= 'Q') {
        check_formula(true, store.root, *this, off_fml, store, false);
        store.add(!off_fml.empty(), tr_utf8("doutput", "Off formula don't exist"), this, 1, validator::warning);
    }
    // The same condition as in compare: a signal output with physical output and a formula needs a
    // valid break channel that is not a RIM output.
    if (use_phys && t == out_type::signal && !fml.empty()) {
        store.add(break_chan.is_valid(), tr_utf8("doutput", "Break chan is invalid"), this, 2, validator::warning);
        const channels* own = config_channels(env.root_of(*this));
        const auto* target = dynamic_cast<const discrete_output*>(channels::find_channel_ref(own, break_chan));
        store.add(!(target && target->type.value() == out_type::rim), tr_utf8("doutput", "Break chan can't be RIM"), this, 2,
                  validator::error);
    }
    // A PWM output on a QX port is an error; field -1 ties it to no single field.
    if (t == out_type::pwm)
        store.add(!qx_port_of(*this), tr_utf8("doutput", "Module 310 or 320 channel can't be PWM"), this, -1, validator::error);
    // The memory reset channel is checked only for a block output with memory from modification
    // 'Q' on.
    if (t == out_type::block && is_mem && letter >= 'Q')
        store.check_channel_ref(mem_reset, this, tr_utf8("doutput", "Memory reset"), 4, validator::error);

    check_network_node(store);

    // The record keeps the pulse parameters in 8, 8 and 16 bits.
    store.add(pvmin <= 0xFFu, tr_utf8("doutput", "PVmin out of bounds"), this, -1, validator::error);
    store.add(pvmax <= 0xFFu, tr_utf8("doutput", "PVmax out of bounds"), this, -1, validator::error);
    store.add(freq <= 0xFFFFu, tr_utf8("doutput", "Freq out of bounds"), this, -1, validator::error);
}

void discrete_output::check_network_node(validator& store) const
{
    const std::uint32_t t = type.value();
    const std::string group_id = parent() ? parent()->id_text() : std::string();
    // A negative node means no network node holds the output's group, and none of the node rules
    // apply.
    const int node = config_find_channel_node(store.root, group_id);
    if (node < 0)
        return;
    const std::string where = config_node_caption(node);
    const auto text = [&](const char* source) {
        return (boost::format(tr_utf8("node", source)) % where).str();
    };
    const bool pulse = t == out_type::pwm || t == out_type::rim;
    const bool trigger = t == out_type::control && is_dsc_reg;
    // For a trigger output both formulas must be empty; for any other type only the main formula
    // counts.
    const bool no_formula = fml.empty() && (!trigger || off_fml.empty());
    // A formula on a node's group is an error unless the output is hand-operated or PWM or RIM.
    store.add(is_hand || pulse || no_formula, text("Assigned formula to chan group than configured in %s"), this, 0,
              validator::error);
    // A hand-operated control output without formulas is a warning, and so is a PWM or RIM type on
    // such a group.
    store.add(!(t == out_type::control && fml.empty() && off_fml.empty() && is_hand),
              text("Assigned virtual button to chan group than configured in %s"), this, 0, validator::warning);
    store.add(!pulse, text("Assigned type PWM or RIM to chan group than configured in %s"), this, 0,
              validator::warning);
}
