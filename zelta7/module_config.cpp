#include "zelta7/module_config.h"

#include "zelta7/zelta7.h"

// The panel list and the channel class are not part of this build yet, so the calls about
// them find nothing.

std::uint32_t config_processor_type(const zelta7* root)
{
    return root != nullptr ? root->cpu.type_code() : 785;
}

std::uint8_t config_processor_modpo(const zelta7* root)
{
    return root != nullptr ? root->cpu.ver.modpo : std::uint8_t('S');
}

const module_list* config_modules(const zelta7* root)
{
    return root != nullptr ? &root->modules : nullptr;
}

void config_set_panel_version(zelta7*, std::uint32_t, const version&)
{
}

const module_list* device_copy_modules()
{
    const zelta7* copy = zelta7::device_copy();
    return copy != nullptr ? &copy->modules : nullptr;
}

void bind_output_group(channels&, const std::string&)
{
}
