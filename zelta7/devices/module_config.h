// What the module objects take from the rest of the configuration: the processor's type
// and firmware letter, the panels, the module list of the device copy and the channels.
//
// The configuration root, the panels and the channels are built apart from the modules;
// these calls are where the module code meets them. Without a configuration the defaults
// below hold; until the panels and the channels exist their calls find nothing.
#pragma once

#include <cstdint>
#include <string>

class zelta7;
class module_list;
class channels;
class version;

// The device type code of the configuration's processor; 785 without a configuration.
std::uint32_t config_processor_type(const zelta7* root);
// The firmware letter (modpo) of the configuration's processor; 'S', the letter of a new
// processor, without a configuration.
std::uint8_t config_processor_modpo(const zelta7* root);
// The configuration's module list; null without a configuration.
const module_list* config_modules(const zelta7* root);
// Gives the panel in slot `slot` (0 to 7) of the configuration's panel list a new version
// record; nothing happens without a configuration or such a panel.
void config_set_panel_version(zelta7* root, std::uint32_t slot, const version& v);
// The module list of the process-wide device copy that a processor verification reads the
// device into; null while there is none.
const module_list* device_copy_modules();
// For every channel of the output group of that name whose enabled flag is clear, sets
// use_phys: an output group that a module serves drives its outputs physically even where
// the program leaves them off. Nothing for an unknown name or an input group.
void bind_output_group(channels& chans, const std::string& group_name);
