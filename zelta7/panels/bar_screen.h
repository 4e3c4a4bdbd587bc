// Bar screens: up to twelve signals of the installation as bar graphs, 24 screens a panel,
// and their 44-byte records in the panel image.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/panels/panel_screen.h"

#include <cstdint>
#include <string>
#include <vector>

class zelta7;

struct bar_orientation_definition {
    TAGGED_ENUM_NAME(bar_orientation_definition);
    enum : std::uint32_t { vert6 = 0, vert8 = 1, horz12 = 2 };
    struct row : tagged_enum_row {
        // The slots the layout shows.
        std::uint32_t bar_count;
    };
    static std::vector<row> build();
};
using bar_orientation = tagged_enum<bar_orientation_definition>;

class bar_screen : public fixed_panel_screen<cnumber, 12> {
public:
    static constexpr std::uint32_t record_size = 44;

    // Every slot is kept, saved, written and read whatever the orientation shows.
    bar_orientation orientation;

    std::string display_name() const override;
    unit* clone() const override { return new bar_screen(*this); }
    std::string id_text() const override { return format_id(static_cast<std::uint32_t>(index())); }
    static std::string format_id(std::uint32_t index);
    static std::string id_pattern();

    // Orientation and slots, every check run. The caption is not in the comparison.
    bool compare(validator* store, const bar_screen& other) const;
    friend bool operator==(const bar_screen& a, const bar_screen& b)
    {
        return a.caption == b.caption && a.compare(nullptr, b);
    }

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_validate(validator& store) override;
};

// The screen into its zeroed record; root resolves the regulators whose cascade takes the
// place of the next bar.
void encode_bar_screen(const bar_screen& s, std::uint8_t* record, const zelta7* root);
void decode_bar_screen(bar_screen& s, const std::uint8_t* record);

class bar_screens : public panel_screen_group<bar_screen, 24> {
public:
    std::string display_name() const override;
    unit* clone() const override { return new bar_screens(*this); }
    std::string screen_key() const override;

protected:
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
};
