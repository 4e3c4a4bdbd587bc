// The trend screen: up to twelve of the panel's trends in one chart, each slot with its line
// and text colour, over a common vertical shift, vertical scale and period; and the panel's
// group of up to 24 of them with their records in the panel image.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/panels/panel_screen.h"
#include "zelta7/panels/trend_period.h"

#include <cstdint>
#include <string>
#include <vector>

class trend_screen;

// The text colours a slot offers; the slot keeps the plain number.
struct tr_scr_txt_color_definition {
    TAGGED_ENUM_NAME(tr_scr_txt_color_definition);
    enum : std::uint32_t { black = 0, white = 1 };
    static std::vector<tagged_enum_row> build();
};

// One trend slot of a trend screen.
struct tr_scr_element {
    // 0: no trend; n: trend n of the panel's trend list, counted from 1.
    std::uint32_t num = 0;
    // 5-6-5 panel colour.
    std::uint16_t color = 0;
    // A tr_scr_txt_color_definition value.
    std::uint32_t txt_color = 0;

    void save(s11n::storage& node) const;
    // Also the older form of an "item" node that holds just the trend number.
    void load(const s11n::storage& node);
    // The colours only where the screen's panel carries them (from software version 71), or
    // for a plain equality test.
    bool compare(validator* report, const tr_scr_element& other, const trend_screen& screen) const;
};

// A trend screen's slots are written by the slot itself.
template <>
void fixed_panel_screen<tr_scr_element, 12>::do_save(s11n::storage& node) const;
template <>
void fixed_panel_screen<tr_scr_element, 12>::do_load(const s11n::storage& node);

class trend_screen : public fixed_panel_screen<tr_scr_element, 12> {
public:
    // The vertical scale is whole percent; the record keeps (100 - scale) / 10 in 4 bits, and
    // the shift divided by 5 in 5 bits.
    static constexpr std::uint32_t max_vertical_scale = 100;
    static constexpr std::uint32_t max_vertical_shift = 155;
    static constexpr std::uint32_t record_size_70 = 34;
    static constexpr std::uint32_t record_size = 70;
    // Panels from this software version keep the slots' colours.
    static constexpr std::uint8_t colour_version = 71;

    trend_screen();

    std::uint32_t vertical_shift = 0;
    std::uint32_t vertical_scale = 100;
    trend_period period { 0 };

    std::string display_name() const override;
    unit* clone() const override { return new trend_screen(*this); }
    std::string id_text() const override { return format_id(static_cast<std::uint32_t>(index())); }
    static std::string format_id(std::uint32_t index);
    static std::string id_pattern();

    // The line colour of a new screen's slot i; 0 for i beyond the slots.
    static std::uint16_t default_color(std::size_t i);
    // A slot names a trend.
    bool in_use() const;

    // Against the device's copy: shift, scale, period, then every slot. The caption is not
    // compared.
    bool compare(validator* report, const trend_screen& other) const;
    friend bool operator==(const trend_screen& a, const trend_screen& b) { return a.compare(nullptr, b); }
    friend bool operator!=(const trend_screen& a, const trend_screen& b) { return !(a == b); }

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_validate(validator& store) override;
};

// 34 bytes below software version 71, 70 from it.
std::uint32_t trend_screen_record_size(const panel& p);
// One record each way (size 34 or 70); encode expects the record zeroed.
void encode_trend_screen(const trend_screen& screen, std::uint8_t* record, std::uint32_t size);
void decode_trend_screen(trend_screen& screen, const std::uint8_t* record, std::uint32_t size);

class trend_screens : public panel_screen_group<trend_screen, 24> {
public:
    std::string display_name() const override;
    unit* clone() const override { return new trend_screens(*this); }
    std::string screen_key() const override;

protected:
    void do_write(protocol& p) override;
    // A count above the capacity is a read error before the list changes.
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
};
