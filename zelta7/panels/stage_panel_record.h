// A stage's settings for one panel as the panel's stage table holds them: 19 bytes, an
// 18-byte caption and a byte of flags.
#pragma once

#include <cstdint>
#include <string>

class zelta7;

struct stage_panel_record {
    static constexpr std::uint32_t size = 19;
    static constexpr std::uint32_t table_records = 80;
    static constexpr std::uint32_t table_size = size * table_records;

    std::string caption;
    bool enabled = false;
    bool pause_enabled = false;
    bool start_enabled = false;
    bool arch = false;
    bool confirm = false;

    void pack(std::uint8_t* record) const;
    void unpack(const std::uint8_t* record);
};

// Where the stages of the cyclogram meet the panels. The cyclogram comes with the stages;
// until then a configuration has no stage and these find nothing.
std::size_t config_stage_count(const zelta7* root);
bool config_stage_enabled(const zelta7* root, std::size_t stage);
// Stage i's display name (the prefix of its verification messages).
std::string config_stage_name(const zelta7* root, std::size_t stage);
stage_panel_record config_stage_panel_record(const zelta7* root, std::size_t stage, std::size_t panel);
void config_set_stage_panel_record(zelta7* root, std::size_t stage, std::size_t panel,
                                   const stage_panel_record& record);
