// Info screens: a table of up to 48 signal values, 16 screens a panel, and their 116-byte
// records in the panel image.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/panels/panel_screen.h"

#include <cstdint>
#include <string>
#include <vector>

struct info_screen_kind_definition {
    TAGGED_ENUM_NAME(info_screen_kind_definition);
    // normal: 8 rows by 6 columns; large: rows 0-5 of columns 0-3.
    enum : std::uint32_t { normal = 0, large = 1 };
    static std::vector<tagged_enum_row> build();
};
using info_screen_kind = tagged_enum<info_screen_kind_definition>;

// Cell i lies in row i mod 8 and column i div 8.
class info_screen : public fixed_panel_screen<cnumber, 48> {
public:
    static constexpr std::uint32_t record_size = 116;
    static constexpr std::uint32_t rows = 8;

    // Every cell is kept, saved, written and read whatever the kind shows.
    info_screen_kind kind;

    std::string display_name() const override;
    unit* clone() const override { return new info_screen(*this); }
    std::string id_text() const override { return format_id(static_cast<std::uint32_t>(index())); }
    static std::string format_id(std::uint32_t index);
    static std::string id_pattern();

    // Kind and cells, every check run. The caption is not in the comparison.
    bool compare(validator* store, const info_screen& other) const;
    friend bool operator==(const info_screen& a, const info_screen& b)
    {
        return a.caption == b.caption && a.compare(nullptr, b);
    }

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_validate(validator& store) override;
};

// Each whole 16-bit little-endian word of [first, last) into consecutive cells from out on:
// the reference of flat index w - 1, the empty one for 0. Returns the cells filled.
std::size_t decode_cell_refs(const std::uint8_t* first, const std::uint8_t* last, cnumber* out);

void encode_info_screen(const info_screen& s, std::uint8_t* record);
void decode_info_screen(info_screen& s, const std::uint8_t* record);

class info_screens : public panel_screen_group<info_screen, 16> {
public:
    std::string display_name() const override;
    unit* clone() const override { return new info_screens(*this); }
    std::string screen_key() const override;

protected:
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
};
