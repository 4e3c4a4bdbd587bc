// A stage's settings for one panel as the panel's stage table holds them: 19 bytes, an
// 18-byte caption and a byte of flags, one record for each place of the cyclogram.
#pragma once

#include <cstdint>

struct stage_panel_settings;

struct stage_panel_record {
    static constexpr std::uint32_t size = 19;
    static constexpr std::uint32_t table_records = 80;
    static constexpr std::uint32_t table_size = size * table_records;

    static void pack(const stage_panel_settings& settings, std::uint8_t* record);
    // The caption and the five flags.
    static void unpack(stage_panel_settings& settings, const std::uint8_t* record);
};
