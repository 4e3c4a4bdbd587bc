// Valves: the fifteen channels through which the controller drives one valve. A valve holds
// references only; the program image generator turns each valve into program blocks, so the
// list travels with the configuration root but has no device record of its own.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/item_list.h"
#include "zelta7/unit_list.h"

#include <boost/operators.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class validator;

class valve : public leaf_unit, boost::equality_comparable<valve> {
public:
    static constexpr std::size_t field_count = 15;

    // The channel kinds a field must designate, as group-code ranges.
    enum class kind { dinp, dout, aout };

    // One row per field, in file and check order; the row's position is the field index of
    // its check message.
    struct field_row {
        cnumber valve::*member;
        const char* key;          // file key
        kind required;
        const char* compare_text; // device-comparison caption, context "valve"
        const char* check_text;   // check message, context "valve"
    };
    static const std::array<field_row, field_count>& fields();

    // "valve%d" with index + 1.
    static std::string format_id(std::uint32_t index);

    std::string display_name() const override;
    std::string id_text() const override;
    unit* clone() const override;

    // One check per field in table order, group code and index; all run.
    bool compare(validator* store, const valve& other) const;
    friend bool operator==(const valve& a, const valve& b) { return a.compare(nullptr, b); }

    cnumber prior_pos;
    cnumber mode;
    cnumber control_block;
    cnumber out_state;
    cnumber avar;
    cnumber auto_open;
    cnumber hand_open;
    cnumber lim_open;
    cnumber lim_open_timeout;
    cnumber lamp_open;
    cnumber auto_close;
    cnumber hand_close;
    cnumber lim_close;
    cnumber lim_close_timeout;
    cnumber lamp_close;

protected:
    void do_save(s11n::storage& node) const override;
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    // Each field's group code against its kind; the index is not looked at.
    void do_validate(validator& store) override;
};

class valve_list : public unit_list<valve, unit, std::deque<valve>> {
public:
    static constexpr std::size_t capacity = 32;

    valve_list();
    valve_list(const valve_list& other);
    valve_list& operator=(const valve_list& other);
    ~valve_list() override;

    std::string display_name() const override;
    std::string id_text() const override;
    unit* clone() const override;

protected:
    void do_save(s11n::storage& node) const override;
    // At most 32 "valve" children, into a new list that replaces this one on success.
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;
};
