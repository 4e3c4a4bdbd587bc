// The state screen: 400 signals on a 20 by 20 grid in four captioned groups of 10 by 10, and
// the panel's group of up to four of them with their records in the panel image.
#pragma once

#include "zelta7/panels/panel_screen.h"

#include <array>
#include <cstdint>
#include <string>

class state_screen : public fixed_panel_screen<cnumber, 400> {
public:
    static constexpr std::size_t group_count = 4;
    // Cell k lies in group k / 100, column (k % 100) / 10 and row k % 10 of that group.
    static constexpr std::size_t group_cells = 100;
    static constexpr std::uint32_t record_size = 900;

    state_screen();

    std::array<std::string, group_count> group_captions;

    std::string display_name() const override;
    unit* clone() const override { return new state_screen(*this); }
    std::string id_text() const override { return format_id(static_cast<std::uint32_t>(index())); }
    static std::string format_id(std::uint32_t index);
    static std::string id_pattern();

    // Stores the text as the panel shows it, without leading blanks (as the project file
    // gives it back); g from 0 to 3.
    void set_group_caption(std::size_t g, const std::string& text);

    // Against the device's copy: the group captions up to the first that differs, then every
    // cell. The screen caption is not compared.
    bool compare(validator* report, const state_screen& other) const;
    friend bool operator==(const state_screen& a, const state_screen& b) { return a.compare(nullptr, b); }
    friend bool operator!=(const state_screen& a, const state_screen& b) { return !(a == b); }

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_validate(validator& store) override;
};

// One 900-byte record each way; encode expects the record zeroed.
void encode_state_screen(const state_screen& screen, std::uint8_t* record);
void decode_state_screen(state_screen& screen, const std::uint8_t* record);

class state_screens : public panel_screen_group<state_screen, 4> {
public:
    std::string display_name() const override;
    unit* clone() const override { return new state_screens(*this); }
    std::string screen_key() const override;

protected:
    void do_write(protocol& p) override;
    // A count above the capacity is a read error before the list changes.
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
};
