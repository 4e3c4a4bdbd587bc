/*
 * Gives module code access to the configuration root with fixed fallbacks when the root is null: a
 * 785 processor, firmware letter 'S', no module list, and no panel update. bind_output_group marks
 * the disabled channels of an output group so that they are driven physically.
 */
#include "zelta7/devices/module_config.h"

#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/zelta7.h"

std::uint32_t config_processor_type(const zelta7* root)
{
    return root != nullptr ? root->cpu.type_code() : device_code::processor_785;
}

std::uint8_t config_processor_modpo(const zelta7* root)
{
    return root != nullptr ? root->cpu.ver.modpo : std::uint8_t('S');
}

const module_list* config_modules(const zelta7* root)
{
    return root != nullptr ? &root->modules : nullptr;
}

void config_set_panel_version(zelta7* root, std::uint32_t slot, const version& v)
{
    // Slots at or past panel_list::panel_count are ignored, as is a null root.
    if (root != nullptr && slot < panel_list::panel_count)
        root->panels[slot].set_version(v);
}

const module_list* device_copy_modules()
{
    const zelta7* copy = zelta7::device_copy();
    // No device copy yields null rather than a list.
    return copy != nullptr ? &copy->modules : nullptr;
}

void bind_output_group(channels& chans, const std::string& group_name)
{
    channel_group* group = chans.find_group(group_name);
    // An unknown name changes nothing.
    if (!group)
        return;
    const std::uint32_t kind = group->type();
    for (std::size_t i = 0; i < group->item_count(); ++i) {
        channel& ch = group->item(i);
        // Enabled outputs keep their use_phys setting; only disabled ones are forced on.
        if (ch.enabled)
            continue;
        // The casts rely on a do_ group holding discrete_output channels and an ao group holding
        // analog_output channels. Input groups match neither branch.
        if (kind == channel_type_definition::do_)
            static_cast<discrete_output&>(ch).use_phys = true;
        else if (kind == channel_type_definition::ao)
            static_cast<analog_output&>(ch).use_phys = true;
    }
}
