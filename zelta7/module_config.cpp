#include "zelta7/module_config.h"

// No configuration root, panel list or channel class exists in this build, so no object
// sits in a configuration and every call finds nothing.

std::uint32_t config_processor_type(const zelta7*)
{
    return 785;
}

std::uint8_t config_processor_modpo(const zelta7*)
{
    return 'S';
}

const module_list* config_modules(const zelta7*)
{
    return nullptr;
}

void config_set_panel_version(zelta7*, std::uint32_t, const version&)
{
}

const module_list* device_copy_modules()
{
    return nullptr;
}

void bind_output_group(channels&, const std::string&)
{
}
