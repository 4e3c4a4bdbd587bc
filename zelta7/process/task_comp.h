// The task sources of a regulator: references to analog channels or programmed tasks, one of
// which the regulator names as its active task source. The regulator saves and loads the
// items itself (its repeated key "task_chans"); the list has no file form, device record or
// checks of its own.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/item_list.h"
#include "zelta7/unit.h"

#include <boost/operators.hpp>

#include <cstddef>
#include <deque>
#include <string>

class task_comp_list;

struct task_comp_item {
    cnumber cnum;

    // "cnum" with the reference's text.
    void save(s11n::storage& node) const;
    // "cnum" when present; otherwise the reference stays.
    void load(const s11n::storage& node);

    // Equal references (group code and index); records nothing.
    bool compare(const task_comp_item& other, const task_comp_list& owner) const;
    friend bool operator==(const task_comp_item& a, const task_comp_item& b);
    friend bool operator!=(const task_comp_item& a, const task_comp_item& b) { return !(a == b); }
};

class task_comp_list : public leaf_unit,
                       public item_list<task_comp_item, std::deque<task_comp_item>>,
                       boost::equality_comparable<task_comp_list> {
public:
    // The most items the editor appends and a regulator loads.
    static constexpr std::size_t capacity = 25;

    ~task_comp_list() override;

    // Empty: the list is shown as part of its regulator.
    std::string display_name() const override;
    unit* clone() const override;

    void clear() { items_.clear(); }

    friend bool operator==(const task_comp_list& a, const task_comp_list& b);

protected:
    // Writes nothing: the regulator saves the items.
    void do_save(s11n::storage& node) const override;
    // Only empties the list.
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;
};
