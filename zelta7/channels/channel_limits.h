// The limits a channel signals when its value crosses them: the six limit codes, the record
// of one limit of an analog channel, and the one limit of a discrete input.
#pragma once

#include "common/tagged_enum.h"

#include <cstdint>
#include <string>
#include <vector>

namespace s11n {
class storage;
}
class unit;
class validator;

// Three low and three high limits, from the lowest to the highest. Key and caption are the
// same untranslated text.
struct limit_definition {
    TAGGED_ENUM_NAME(limit_definition);
    enum : std::uint32_t { LL = 0, L = 1, LT = 2, HT = 3, H = 4, HH = 5 };
    static std::vector<tagged_enum_row> build();
    // The main order, LL to HH.
    static const std::vector<tagged_enum_row>& values();
    // LT, L, LL, HT, H, HH: the order in which the program generators and the debugger's
    // watch list walk a channel's limits. The values are those of the main order.
    static const std::vector<tagged_enum_row>& values_alt();
};

using limit_code = tagged_enum<limit_definition>;

// One limit of an analog channel; the channel holds one per code, indexed by the code.
class limit_param {
public:
    bool enabled = false;
    float value = 0.0f;
    bool editable = false;
    bool is_hand = false; // with editable, the limit lives in the table cell below
    std::uint32_t tbl_num = 1;
    std::uint32_t cell_num = 1;

    void save(s11n::storage& node) const;
    // An absent key keeps its field.
    void load(const s11n::storage& node);

    // Compares with other for channel; each difference is an error "<code key>: <field>" in
    // store (null: compare only). Two disabled limits are equal; a limit set by hand in a
    // table cell is compared by its cell, not by its value.
    bool check(validator* store, const limit_param& other, const unit* channel,
               std::uint32_t code) const;
};

// The limit of a discrete input: which code the input signals, and a text.
class discrete_limit {
public:
    bool enabled = false;
    limit_code type {limit_definition::L};
    std::string value;

    void save(s11n::storage& node) const;
    // An absent key keeps its field.
    void load(const s11n::storage& node);

    // Equality without messages: two disabled limits are equal; otherwise the flag, the code
    // and the value text in its panel form must agree.
    bool check(const discrete_limit& other) const;
};
