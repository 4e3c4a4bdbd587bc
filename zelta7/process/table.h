// Value tables: numbered lists of up to 256 reals that the control program reads by table
// and cell, and the list that holds them in the configuration together with the limit
// tables read from the device.
//
// In the processor the tables lie in the tables area of the program area, after the
// programmed tasks: a count byte, then one record per table (count - 1, a zero byte, the
// values), the user tables first and the limit tables (which carry the editable limits of
// the analog channels, see limit_cells.h) after them.
#pragma once

#include "common/array.h"
#include "common/basic_real.h"
#include "zelta7/item_list.h"
#include "zelta7/unit_list.h"

#include <boost/operators.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class validator;

using table_value = basic_real<float, 5>;

class table : public leaf_unit,
              public item_array<table_value, 256, array>,
              boost::equality_comparable<table> {
public:
    static constexpr std::uint32_t max_values = 256;

    // One value 0; loading a new table.
    table();
    table(const table& other);
    table& operator=(const table& other);
    // A moved-from table keeps its values and flag; caption and description go with the move.
    table(table&& other) noexcept;
    table& operator=(table&& other) noexcept;
    ~table() override;

    // "TBL%d" with index + 1; an object outside a list (index -1)
    // is number 0. Numbers print as signed decimals.
    static std::string format_id(std::uint32_t index);
    // "([Tt][Bb][Ll])(\d+)", followed by "(_.+)?" when with_suffix is true
    // (an identifier with a tail).
    static std::string id_pattern(bool with_suffix);
    // "Table" (translated) followed by " %d" with index + 1.
    static std::string default_caption(std::uint32_t index);
    // The caption when it is not empty (blanks count as set), else "Table" and the number.
    std::string caption_or_default() const;

    std::string display_name() const override;
    std::string id_text() const override;
    unit* clone() const override;

    // The values in use: 1 to 256.
    std::uint32_t count() const noexcept { return items_.count; }
    // Clamped to 1..256; slots that come into use keep what they held.
    void set_count(std::uint32_t n) noexcept;
    float value(std::size_t i) const { return items_.at(i); }
    void set_value(std::size_t i, float v) { items_.at(i) = v; }

    // 256 cells holding the empty-cell marker of the limit tables.
    void fill_empty();

    void set_descr(const std::string& text);

    // "Counts" and "Value %d" as messages about this table in the store (null: compare only).
    // Without a store the description, the caption (as a panel shows it) and is_load count
    // too; with the store's debug mode only the counts do, as the values change while the
    // device runs.
    bool compare(validator* store, const table& other) const;
    friend bool operator==(const table& a, const table& b) { return a.compare(nullptr, b); }

    std::string caption;
    std::string descr;
    // A soft-restart write sends the project's values; else the device keeps its own.
    bool is_load = true;

protected:
    // "is_load", "caption", "descr", one "value" per value in use.
    void do_save(s11n::storage& node) const override;
    // Every key optional; at most 256 values, at least one.
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;
};

class table_list : public unit_list<table, unit, std::deque<table>> {
public:
    // The most tables a project file gives and a reference reaches.
    static constexpr std::size_t capacity = 255;

    table_list();
    table_list(const table_list& other);
    table_list& operator=(const table_list& other);
    ~table_list() override;

    std::string display_name() const override;
    // The linked table carries its caption-or-default as caption.
    void link_child(std::size_t i) override;
    unit* clone() const override;

    // The table whose identifier equals text ignoring case; null when none.
    table* find(const std::string& text);
    const table* find(const std::string& text) const;

    // What the list takes of the tables area: the count byte and every record.
    std::uint32_t image_size() const;

    // Sizes tables to the limit table count of the letter, every cell empty.
    static void make_limit_tables(std::vector<table>& tables, char version_letter);

    // The limit tables the last device read found; empty before one.
    std::vector<table> limit_tables;

protected:
    void do_save(s11n::storage& node) const override;
    // At most 255 "table" children; other children are skipped.
    void do_load(const s11n::storage& node) override;
    // The tables area behind the programmed tasks; sets the end offset of the program header.
    // A list with more user tables than the processor takes is refused, nothing written.
    void do_write(protocol& p) override;
    // Parses the whole area first: a broken area leaves the list, the limit tables and the
    // channels' limits as they were.
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    // "Tables count exceeded max tables".
    void do_validate(validator& store) override;
};

// What a range of tables takes of the tables area: the count byte, a two-byte header and
// four bytes a value for each table (the limit tables not counted).
template <class It>
std::uint32_t tables_image_size(It first, It last)
{
    std::uint32_t n = 1;
    for (; first != last; ++first)
        n += 2 + 4 * first->count();
    return n;
}

// 27 limit tables below letter 'C', else 40; the user tables are what remains of 255.
std::uint32_t limit_table_count(char version_letter) noexcept;
std::uint32_t max_user_tables(char version_letter) noexcept;
