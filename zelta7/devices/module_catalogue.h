// The hardware vocabulary of the controller family: module kinds, module modifications
// (one per 16-bit device type code, with the channels each brings), the sub-modules of the
// 1169 communication module and the bus device kinds of a link-module port.
//
// Every table is a tagged enumeration built on first use; nothing changes it afterwards.
#pragma once

#include "common/tagged_enum.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct module_type_definition {
    TAGGED_ENUM_NAME(module_type_definition);

    // There is no kind 5.
    enum : std::uint32_t { none = 0, input = 1, output = 2, processor = 3, link = 4, panel = 6 };

    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

using module_type = tagged_enum<module_type_definition>;

// One modification. The caption is the key, " - " and the translated description.
struct module_modif_record : tagged_enum_row {
    // All six counts are 0 except the one of channel_type, which takes count; the channel
    // type err (6) sets none.
    module_modif_record(std::uint32_t value, const std::string& key, const std::string& caption,
        std::uint32_t module_type, std::uint32_t channel_type, std::uint8_t count);

    // A module_type_definition value.
    std::uint32_t module_type;
    // Channels brought, indexed by channel_type_definition value (di, ai, pi, ni, do, ao).
    std::array<std::uint8_t, 6> channels;
};

struct module_modif_definition {
    TAGGED_ENUM_NAME(module_modif_definition);
    using row = module_modif_record;

    static std::vector<module_modif_record> build();
    static const std::vector<module_modif_record>& values();
};

// A row in the catalogue's form: the key is the type code in lower-case hexadecimal, the
// caption the key, " - " and the description translated in "module_modif" and filled with
// display_count (a description without "%d" drops it).
module_modif_record make_module_modif_record(std::uint32_t value, std::uint32_t module_type,
    std::uint32_t channel_type, std::uint8_t count, const char* description, int display_count);

// A device type code that the catalogue holds; 0 ("none") for any other code.
using module_modif = tagged_enum<module_modif_definition>;

// The channel type a modification brings: the first, in the order di, ai, pi, ni, do, ao,
// whose count is not 0; err (6) when it brings none.
std::uint32_t module_type_group_slot(const module_modif_record& row);
std::uint32_t module_type_group_slot(module_modif modif);
// The number of channels of that type; 0 when it brings none.
std::uint8_t module_channel_count(const module_modif_record& row);
// The module kind (module_type_definition value) of a modification.
std::uint32_t module_kind(module_modif modif);

// A sub-module in one of the four slots of a 1169 communication module.
struct rvm_module_record : tagged_enum_row {
    rvm_module_record(std::uint32_t value, const std::string& key, const std::string& caption,
        std::uint32_t channels, std::uint32_t groups);

    std::uint32_t channels;
    // The number of channel-group names the sub-module carries (8 analog inputs each).
    std::uint32_t groups;
};

struct rvm_module_definition {
    TAGGED_ENUM_NAME(rvm_module_definition);
    using row = rvm_module_record;

    enum : std::uint32_t { none = 0, in8 = 1, in16 = 2 };

    static std::vector<rvm_module_record> build();
    static const std::vector<rvm_module_record>& values();
};

using rvm_module_type = tagged_enum<rvm_module_definition>;

// What a link port of a 1073 or 1074 module talks to. The key "Convertors" is what project
// files hold; the caption is spelt "Converters".
struct qx_bus_dev_type_definition {
    TAGGED_ENUM_NAME(qx_bus_dev_type_definition);

    enum : std::uint32_t { convertors = 0, controllers = 1 };

    static std::vector<tagged_enum_row> build();
    static const std::vector<tagged_enum_row>& values();
};

using qx_bus_dev_type = tagged_enum<qx_bus_dev_type_definition>;
