// Stages of the cyclogram: a stage drives a start output when it begins and a stop output
// when it ends, runs for a length or without end, repeats, names its successor, may start by
// a weekly schedule, and applies actions to its parameters at time offsets or on events.
// Each stage also keeps display settings for each of the eight operator panels.
//
// In the processor a stage is a packed record of the cyclogram area (cyclogram.h): 16 bytes,
// then per parameter a 16-bit flat index, a length byte and the point words (each followed
// by a value word for regulator and analog-output parameters).
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/cnumber.h"
#include "zelta7/item_list.h"
#include "zelta7/unit_list.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/operators.hpp>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class area_reader;
class area_writer;
class validator;
class version;

using duration = boost::posix_time::time_duration;

struct stage_point_type_definition {
    TAGGED_ENUM_NAME(stage_point_type_definition);
    enum : std::uint32_t { event = 0, time = 1 };
    static std::vector<tagged_enum_row> build();
};

struct stage_point_action_definition {
    TAGGED_ENUM_NAME(stage_point_action_definition);
    enum : std::uint32_t {
        none = 0,
        set_hand = 1,
        set_auto = 2,
        set_c = 3,
        set_p = 4,
        set_group1 = 5,
        set_group2 = 6,
        set_hand_value = 7,
        set_auto_value = 8,
        set_task_func = 9,
        disable_auto_mode = 10,
        enable_auto_mode = 11,
        disable_prog_mode = 12,
        enable_prog_mode = 13,
    };
    static std::vector<tagged_enum_row> build();
};

// The action of an analog-output parameter that sets its value.
constexpr std::uint32_t aout_set_value_action = 3;

struct stage_point {
    tagged_enum<stage_point_type_definition> type {stage_point_type_definition::time};
    cnumber event {80, 0}; // DO1.1
    duration time;
    tagged_enum<stage_point_action_definition> action;
    float value = 0.0f;
    cnumber func;

    bool is_event() const noexcept { return type.value() == stage_point_type_definition::event; }

    // The actions the stage editor offers for a parameter on chan, as (value, caption) rows;
    // the regulator's last four only from firmware letter 'S' of the 785 and the 801.
    static std::vector<tagged_enum_row> allowed_actions(const cnumber& chan, const version& processor);

    // "Point %d" with index + 1: the prefix of the point's comparison messages.
    static std::string point_caption(std::uint32_t index);

    void save(s11n::storage& node) const;
    // Each key when present; an unknown type or action key fails.
    void load(const s11n::storage& node);

    // The point word; the value word of an 8-byte parameter on chan.
    std::uint32_t pack() const;
    std::uint32_t pack_value(const cnumber& chan) const;
    // The fields of the word's type (the other type's stay), then, for 8-byte parameters,
    // those of the value word.
    void unpack(std::uint32_t word);
    void unpack_value(const cnumber& chan, std::uint32_t word);
};

class stage_param : public leaf_unit,
                    public item_list<stage_point, std::deque<stage_point>>,
                    boost::equality_comparable<stage_param> {
public:
    static constexpr std::size_t max_points = 64;

    stage_param();
    stage_param(const stage_param& other);
    stage_param& operator=(const stage_param& other);
    ~stage_param() override;

    // "STG_PARAM%d" with index + 1.
    static std::string format_id(std::uint32_t index);
    // Bytes a point takes on the device: 8 for regulator and analog-output parameters.
    static std::uint32_t point_size(const cnumber& chan) noexcept;
    // The most points the length byte counts: 31 or 63.
    static std::uint32_t max_device_points(const cnumber& chan) noexcept { return 255 / point_size(chan); }

    std::string display_name() const override;
    std::string id_text() const override;
    unit* clone() const override;

    // "Chan", "Size", then the point pairs up to the smaller count.
    bool compare(validator* store, const stage_param& other, const std::string& prefix = std::string()) const;
    friend bool operator==(const stage_param& a, const stage_param& b) { return a.compare(nullptr, b); }

    std::uint32_t image_size() const { return 3 + point_size(chan) * static_cast<std::uint32_t>(size()); }
    void pack(area_writer& out) const;
    void unpack(area_reader& in);

    cnumber chan {0, 0};

protected:
    void do_save(s11n::storage& node) const override;
    // "chan", then at most 64 "point" children.
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;
};

// What one operator panel shows of a stage.
struct stage_panel_settings {
    bool enabled = false;
    bool start_enabled = false;
    bool pause_enabled = false;
    bool arch = false;
    bool confirm = false;

    std::string caption() const { return caption_; }
    // Kept as the panel shows it.
    void set_caption(const std::string& text);

    void save(s11n::storage& node) const;
    // Each key optional; start and pause fall back to "arch".
    void load(const s11n::storage& node);
    // "Enabled", and only when it passes, the caption and the four flags.
    bool compare(validator* store, const stage_panel_settings& other, const unit* owner,
                 const std::string& prefix = std::string()) const;

private:
    std::string caption_;
};

class stage : public unit_list<stage_param, unit, std::deque<stage_param>>,
              boost::equality_comparable<stage> {
public:
    static constexpr std::size_t max_params = 40;
    static constexpr std::size_t panels = 8;
    using panel_block = std::array<stage_panel_settings, panels>;

    stage();
    stage(const stage& other);
    stage& operator=(const stage& other);
    ~stage() override;

    // "STG%d" with index + 1; an object outside a list (index -1)
    // is number 0. Numbers print as signed decimals.
    static std::string format_id(std::uint32_t index);
    // "([Ss][Tt][Gg])(\d+)": the prefix letters in either case and the 1-based number.
    static std::string id_pattern();
    // "Stage" and " %d" with index + 1.
    static std::string default_caption(std::uint32_t index);
    std::string caption_or_default() const;

    std::string display_name() const override;
    std::string id_text() const override;
    unit* clone() const override;

    // The first panel record that is enabled; -1 when none.
    int first_panel() const;
    bool is_default() const;
    void assign_panel_settings(const stage& other);

    // The device comparison; without a store the equality of two stages. Caption and
    // description never count.
    bool compare(validator* store, const stage& other, const std::string& prefix = std::string()) const;
    bool compare_panel_settings(validator* store, const stage& other,
                                const std::string& prefix = std::string()) const;
    friend bool operator==(const stage& a, const stage& b) { return a.compare(nullptr, b); }

    std::uint32_t image_size() const;
    void pack(area_writer& out, char letter) const;
    // Refuses (through the reader's failure) more than 40 parameters or 64 points.
    void unpack(area_reader& in, char letter);

    // The parameter checks of the stage's validation; the stage is infinite or not.
    void check_param(validator& store, std::size_t i, bool infinite) const;

    bool is_enabled = false;
    std::string caption;
    std::string description;
    bool is_arch = false;
    cnumber start;
    cnumber stop;
    bool is_infinite = false;
    duration length;
    std::uint32_t loop_count = 0;
    std::uint32_t next = 0;
    bool is_timed = false;
    duration start_time;
    std::bitset<7> days;
    bool is_auto = false;
    panel_block psettings;
    bool copy = false;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;
};

// What a range of stages takes of the cyclogram area: the count byte and the records.
template <class It>
std::uint32_t stages_image_size(It first, It last)
{
    std::uint32_t n = 1;
    for (; first != last; ++first)
        n += first->image_size();
    return n;
}
