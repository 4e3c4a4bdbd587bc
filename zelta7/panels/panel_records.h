// The panel's records of other parts of the configuration: the channels' panel settings
// with their screen references, the regulators and the task captions, and the stages' panel
// settings. Each reads the configuration that the protocol serves (protocol::root).
#pragma once

#include <cstdint>
#include <string>

class panel;
class protocol;
class validator;

// One byte naming a screen: kind code in bits 0-2 (1 scheme, 2 trend, 3 bar, 4 info,
// 5 state), 0-based index in bits 3-7.
std::uint8_t pack_screen_ref(const std::string& text);
std::string unpack_screen_ref(std::uint8_t ref);

void panel_write_settings(const panel& pn, protocol& p);
void panel_read_settings(const panel& pn, protocol& p);
void panel_verify_settings(validator& store, const panel& pn, protocol& p);

// 72, 76, 92 or 116 bytes by the panel's type and software version.
std::uint32_t panel_regulator_record_size(const panel& pn);
void panel_write_regulators(const panel& pn, protocol& p);
void panel_read_regulators(const panel& pn, protocol& p);
void panel_verify_regulators(validator& store, const panel& pn, protocol& p);

void panel_write_captions(const panel& pn, protocol& p);
void panel_read_captions(const panel& pn, protocol& p);

// The stages' table: 80 records of 19 bytes.
void write_panel_stage_settings(const panel& pn, protocol& p);
void read_panel_stage_settings(const panel& pn, protocol& p);
void verify_panel_stage_settings(validator& store, const panel& pn, protocol& p);
