// The test configuration generator: turns a configuration into one that exercises the
// installed hardware. It keeps the processor, the module list and the panels' device
// settings, empties the rest, binds one channel group to every I/O module by its bus address,
// gives the channels fixed test settings, shows every channel on every panel of the module
// list, and builds a ring of cyclogram stages that switch the discrete outputs between
// automatic and hand mode in five-second steps.
#pragma once

#include <cstdint>
#include <string>

class zelta7;

// The analog input kind (analog_input_definition value) the generator gives the inputs of a
// module of that device type code.
std::uint32_t generator_model_value(std::uint32_t type_code);

// The group-name prefix of a channel type slot (channel_type_definition value): "DI", "AI"
// for analog and pulse inputs, "DO", "AO"; empty for any other slot.
std::string generator_group_prefix(std::uint32_t slot);

// Replaces root's contents in place by the generated configuration. The debugger's run state
// and target stay: they describe the session, not the configuration.
void generate_config(zelta7& root);
