/*
 * Sets DO1.1 to DO1.5 and DO2.1 to one output of each type, with their formulas, memory, forcing,
 * initial value, hand and physical settings. It also marks all eight outputs of AO5 as physical
 * and AO6.1 as hand with no formula.
 */
#include "support/full_config_outputs.h"

#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/zelta7.h"

namespace test {

namespace {

// Looks up an output by group and index, both counted from 0, and sets its type before returning
// it for the caller's other settings.
discrete_output& dout(zelta7& root, std::uint32_t group, std::uint32_t index, std::uint32_t type)
{
    discrete_output& d = root.chans.discrete_outputs().item(group).item(index);
    d.type = tagged_enum<out_type_definition>(type);
    return d;
}

} // namespace

void fill_output_logic(zelta7& root)
{
    // DO1 is served by a module: a signal output with its break indication.
    discrete_output& signal = dout(root, 0, 0, out_type_definition::signal);
    signal.fml.set_str("AND(DI1.1; ~AI1.1H; DO1.2)");
    signal.use_phys = true;
    signal.break_chan = cnumber(0, 5);
    signal.break_type = tagged_enum<out_break_type_definition>(out_break_type_definition::sound);

    discrete_output& memory = dout(root, 0, 1, out_type_definition::block);
    memory.fml.set_str("OR(DI1.2; DI1.3)");
    // The memory output keeps its state in cell 12, and its force_off is set to zero.
    memory.is_mem = true;
    memory.mem_cell = 12;
    memory.force_off = 0.0f;

    discrete_output& regulated = dout(root, 0, 2, out_type_definition::control);
    regulated.is_dsc_reg = true;
    regulated.off_priority = true;
    regulated.fml.set_str("AND(AI1.2HH)");
    regulated.off_fml.set_str("OR(~AI1.2LL; DI2.1)");

    discrete_output& forced = dout(root, 0, 3, out_type_definition::start);
    forced.fml.set_str("OR(DI1.4)");
    // A nonzero force_off together with an initial value that is on.
    forced.force_off = 4.5f;
    forced.has_init_value = true;
    forced.init_value = true;

    // The hand output sits in the second group and is given no formula.
    discrete_output& hand = dout(root, 1, 0, out_type_definition::signal);
    hand.is_hand = true;
    hand.force_off = 2.0f;

    discrete_output& pwm = dout(root, 0, 4, out_type_definition::pwm);
    pwm.fml.set_str("OR(DI1.5)");
    pwm.use_phys = true;

    // AO5 is served by a module.
    analog_output_groups& outputs = root.chans.analog_outputs();
    // Group index 4 is AO5; all eight of its outputs are set.
    for (std::size_t i = 0; i < 8; ++i)
        outputs.item(4).item(i).use_phys = true;
    outputs.item(5).item(0).is_hand = true;
    // AO6.1 is a hand output, and its formula text is emptied.
    outputs.item(5).item(0).formula.text.clear();
}

} // namespace test
