// What the two views of a subprogram keep beside its blocks: for the diagram, one record per
// drawn block and per comment and the view settings; for the text, the folded line ranges.
// The editors make and change these records; the program image does not depend on them.
#pragma once

#include "common/s11n.h"
#include "zelta7/debugger/break_point.h"
#include "zelta7/program/block_type.h"

#include <cstdint>
#include <string>
#include <vector>

// View settings of one diagram. Colours are RGB565 words.
struct schema_settings {
    std::uint16_t bg_color = 0xFFFF;
    bool has_grid = true;
    std::uint32_t grid_step = 40;
    std::uint32_t off_x = 0;
    std::uint32_t off_y = 200;
    bool is_magn = true;
    std::uint32_t grid_scale = 75;
    bool has_order = true;
    bool show_dbg_values = false;
    std::uint16_t trace_0_color = 0xF800;
    std::uint16_t trace_1_color = 0x001F;

    // Writes all eleven keys, each preceded by "sch_" when with_prefix is set.
    void save(s11n::storage& node, bool with_prefix) const;
    // Each key present replaces its field; a missing key leaves the field as it is.
    void load(const s11n::storage& node, bool with_prefix);

    friend bool operator==(const schema_settings& a, const schema_settings& b);
    friend bool operator!=(const schema_settings& a, const schema_settings& b) { return !(a == b); }
};

// An arrow end of a drawn block.
struct schema_link {
    std::string name;
    std::uint32_t res = 0;
    std::uint32_t pin = 0;

    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);
    friend bool operator==(const schema_link& a, const schema_link& b);
};

struct schema_point {
    float x = 0;
    float y = 0;

    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);
    friend bool operator==(const schema_point& a, const schema_point& b);
};

struct schema_path_num {
    std::int32_t num = 0;

    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);
    friend bool operator==(const schema_path_num& a, const schema_path_num& b);
};

// A drawn arrow.
struct schema_route {
    std::vector<schema_point> points;
    std::vector<schema_path_num> path_nums;
    std::string end;
    std::uint32_t pin = 0;

    // "end", "pin", then the "points", then the "path_nums".
    void save(s11n::storage& node) const;
    // At most 10000 points and 10000 path numbers.
    void load(const s11n::storage& node);
    friend bool operator==(const schema_route& a, const schema_route& b);
};

// An input pin.
struct schema_pin {
    std::string name;
    bool inv = false;

    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);
    friend bool operator==(const schema_pin& a, const schema_pin& b);
};

// One drawn block or comment of a diagram.
struct schema_block {
    // The algorithm the diagram editor gives comment records.
    static constexpr std::uint32_t comment_algorithm = 112;

    tagged_enum<block_type_definition> algorithm {OP_AND};
    float x = 0;
    float y = 0;
    std::uint32_t is_new = 0;
    std::uint16_t color = 0;
    block_diagram_type dtype;
    bool is_small = false;
    bool has_point = false;
    // The block's break point; a new record holds a default one.
    break_point bpoint;
    bool comment_block = false;
    float width = 0;
    float height = 0;
    std::string name;
    // The program text the drawn block stands for.
    std::string body;
    std::uint32_t pin_count = 0;
    bool is_public = false;
    std::string comment;
    std::string comment2;
    std::string comment3;
    std::string prog;
    std::vector<std::string> block_names;
    std::vector<schema_link> arrs;
    std::vector<schema_route> routes;
    std::vector<schema_pin> pins;

    // The first catalogue algorithm, at 0, 0, colour 0, shape none, a default break point,
    // no comment flag, size 0 by 0, empty texts and lists.
    schema_block();

    // Writes every key, also empty texts and default values.
    void save(s11n::storage& node) const;
    // Reads the keys present; a comment record always gets the comment algorithm, and a
    // record without "type" gets NONE. Lists are read up to their limits.
    void load(const s11n::storage& node);

    friend bool operator==(const schema_block& a, const schema_block& b);
    friend bool operator!=(const schema_block& a, const schema_block& b) { return !(a == b); }
};

// One folded range of the text view: its first and last lines and whether it is folded.
struct subprogram_wrap {
    std::string txt;
    std::string last;
    bool is_plus = false;

    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);
    friend bool operator==(const subprogram_wrap& a, const subprogram_wrap& b);
};

// The "body" texts of the records in order, each followed by a line feed: the program text of
// a subprogram drawn as a diagram.
std::string join_record_texts(const std::vector<schema_block>& records);

// Whether two storage subtrees hold the same names, values and children.
bool same_tree(const s11n::storage& a, const s11n::storage& b);
