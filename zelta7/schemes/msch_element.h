// One element placed on a mnemonic scheme: a value, icon, banner, bar, gauge, stream, trend,
// regulator control, button, column bar, parameter text, control value, radio group, clock,
// value-switched image or cyclogram view. It carries the settings of every kind; each kind uses
// its own share (and the file keeps only that share, besides the common fields).
//
// Display properties that depend on the panel's software version are answered by the *_for
// accessors; a version of -1 means that no panel is known and counts as below every threshold.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/panels/trend_period.h"
#include "zelta7/schemes/msch_enums.h"
#include "zelta7/unit.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class channels;

// A picture held by a state record: the converted bytes as the panel keeps them, and their
// width and height (all bits set when there is no picture).
struct image_data {
    std::vector<std::uint8_t> buf;
    std::uint32_t x = 0xFFFFFFFFu;
    std::uint32_t y = 0xFFFFFFFFu;
    friend bool operator==(const image_data& a, const image_data& b)
    {
        return a.buf == b.buf && a.x == b.x && a.y == b.y;
    }
};

struct msch_trend_chan {
    std::uint32_t chan = 0xFFFFFFFFu; // no pen
    std::uint16_t color = 0;
};

struct msch_element_trend {
    tagged_enum<trend_period_definition> period;
    bool is_show_legend = true;
    bool is_thick_trend = false;
    std::array<msch_trend_chan, 4> chans;
    msch_element_trend();
};

struct msch_value_item {
    std::string name;
    std::string value = "0";
};

struct msch_element_value_items {
    static constexpr std::size_t capacity = 40;
    std::array<msch_value_item, capacity> items;
    bool ban_hand_inp = false;
    bool ban_arrow_inp = false;
    tagged_enum<msch_list_type_definition> type;
    tagged_enum<msch_arrow_prec_definition> prec;
    std::uint32_t count = 2;
    std::array<std::string, capacity> numbers;
    msch_element_value_items();
    // The entries in use: count, but never more than the list holds.
    std::size_t used() const { return count < capacity ? count : capacity; }
};

struct msch_banner_item {
    std::string text1;
    std::string text2;
    std::string ipath;
    image_data image;
    std::uint8_t lims = 0;
    tagged_enum<msch_status_definition> status_type { 1 };
    std::uint16_t color = 0;
    std::uint16_t back_color = 0;
    bool is_transparent = true;
    std::uint8_t font_size = 0;
};

struct msch_button_state {
    std::string text;
    std::string ipath;
    image_data image;
    std::uint16_t color = 0;
    std::uint16_t back_color = 0;
    void set_text(const std::string& t)
    {
        if (t != text)
            text = t;
    }
    void set_ipath(const std::string& t)
    {
        if (t != ipath)
            ipath = t;
    }
};

struct msch_button_states {
    std::string name; // the storage key: "button_states" or "fan_states"
    std::array<msch_button_state, 4> items;
    tagged_enum<msch_block_type_definition> blocked_type;

    explicit msch_button_states(const std::string& node_name);
    // The widest non-empty state text by panel width (limit 19); the later wins a tie.
    std::string longest_text() const;
};

struct msch_image_state {
    std::string ipath;
    std::string ipath2;
    image_data image;
    image_data image2;
    std::string value = "0";
    tagged_enum<msch_image_speed_definition> speed;
    bool use_one = false;
};

class msch_element : public leaf_unit {
public:
    explicit msch_element(std::uint32_t kind = msch_element_definition::none);

    tagged_enum<msch_element_definition> type;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    cnumber channel;
    std::uint16_t color = 0;
    std::uint16_t bgcolor = 0;
    bool transparent = true;
    std::uint32_t digits = 8;
    tagged_enum<msch_value_prec_definition> value_prec { 5 };
    tagged_enum<msch_icon_definition> icon;
    std::string banner_text;
    std::uint8_t font_size = 0;
    std::uint8_t limits = 0;
    bool color_limits = false;
    tagged_enum<msch_dir_definition> dir;
    tagged_enum<msch_status_definition> status;
    tagged_enum<msch_invers_definition> invers;
    bool edit = false;
    bool dont_show_static = false;
    tagged_enum<msch_fan_rotate_dir_definition> rotate_dir;
    msch_element_trend trend;
    msch_element_value_items value_items;
    std::array<msch_banner_item, 4> banner_items;
    msch_button_states button_states { "button_states" };
    msch_button_states fan_states { "fan_states" };
    bool confirm_button = false;
    bool move_button = false;
    tagged_enum<msch_button_mode_definition> butt_mode;
    tagged_enum<msch_button_move_mode_definition> butt_move_mode;
    std::uint32_t butt_move_num = 0;
    cnumber edit_chan;
    std::uint32_t preview_state = 0; // the editor's state, 0 to 7; never saved
    bool mnemo_button = false;
    std::uint32_t butt_mnemo_num = 0;
    std::uint32_t mnemo_x = 0;
    std::uint32_t mnemo_y = 0;
    bool cbar_panel_flag = false; // set by a panel read only; never saved, compared or written
    std::uint16_t legend_color = 0;
    tagged_enum<msch_cbar_vert_size_definition> vert_size;
    tagged_enum<msch_cbar_legend_pos_definition> legend_pos;
    bool ban_slider = false;
    std::uint16_t grad_color = 0;
    tagged_enum<msch_param_type_definition> param_type;
    tagged_enum<msch_cvalue_interface_type_definition> iterf_type;
    tagged_enum<msch_time_type_definition> time_type;
    tagged_enum<msch_time_format_definition> time_format;
    std::array<msch_image_state, 8> image_states;
    cnumber hide_elems;
    std::uint16_t gauge_disc_color = 0x07E0;
    bool gauge_show_value = false;
    bool gauge_show_legend = false;
    bool is_ref_num = false;
    cnumber ref_chan;

    // The kind's default size (and a radio group's list of names).
    void set_default_size();

    // "%s [%d]": the kind's caption and the position + 1.
    std::string display_name() const override;
    unit* clone() const override { return new msch_element(*this); }

    // Keeps the text as the panel shows it.
    void set_banner_text(const std::string& text);

    // What the panel shows for a software version (-1: no panel): banners from 71 and buttons
    // and fans take these from their state records, chosen by preview_state.
    std::uint16_t color_for(int version) const;
    std::uint16_t bgcolor_for(int version) const;
    bool transparent_for(int version) const;
    std::uint8_t font_size_for(int version) const;
    std::string text_for(int version) const;

    // The width in characters of the value field as the panel receives it.
    std::uint32_t value_text_width(int version, int hand) const;

    bool has_move_button() const;
    bool has_mnemo_button() const;

    // Whether the panel may change the element's value (root: the top of e's parent chain).
    static bool is_editable(const zelta7* root, const msch_element& e);
    bool is_editable() const;
    // A value element bound to a hand-operated analog output on a panel from version 71.
    static bool ao_channel_flag(const channels& chans, const msch_element& e, int version);

    // Field by field against the panel's copy; messages about `scheme` in report (null:
    // compare only). Every check runs; only a different kind stops at once.
    bool compare(validator* report, const msch_element& other, const unit* scheme, int version) const;
    friend bool operator==(const msch_element& a, const msch_element& b)
    {
        return a.compare(nullptr, b, nullptr, -1);
    }

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    // The scheme list transfers the elements and the scheme validates them.
    void do_write(protocol&) override {}
    void do_read(protocol&) override {}
    void do_verify(validator&, protocol&) override {}
    void do_validate(validator&) override {}
};

// The length of a text as the panel shows it (an empty text counts 1), at most limit.
std::uint32_t panel_text_width(const std::string& text, std::uint32_t limit);
// A value text as a 32-bit float; ',' and '.' both separate the decimals, whatever the
// locale (the separator argument is kept for the callers' sake). A text that does not read: 0.
float number_from_text(const std::string& text, const std::string& separator = ",");
// Drops the trailing fractional zeros and a separator left at the end ("12.500" -> "12.5").
std::string trim_number_text(const std::string& text);
std::string dots_to_commas(const std::string& text);
// The panel's number as an element text: "%f", trimmed, '.' turned into ','.
std::string number_to_text(float value);

// Lower-case hexadecimal without leading zeros; reading keeps the low 16 bits.
std::string color565_to_text(std::uint16_t color);
std::uint16_t color565_from_text(const std::string& text);
