/*
 * Implements the task source item's file key and its reference comparison. The list itself writes,
 * reads, verifies and validates nothing, and loading it only empties it, so the owning regulator
 * refills it.
 */
#include "zelta7/process/task_comp.h"

#include "common/s11n.h"

void task_comp_item::save(s11n::storage& node) const
{
    node.put("cnum", cnum.to_text(), true);
}

void task_comp_item::load(const s11n::storage& node)
{
    node.get("cnum", cnum);
}

bool task_comp_item::compare(const task_comp_item& other, const task_comp_list&) const
{
    // Only the group code and index decide equality; the reference's other state is ignored.
    return cnum.index == other.cnum.index && cnum.group == other.cnum.group;
}

bool operator==(const task_comp_item& a, const task_comp_item& b)
{
    // compare does not use its owner, so a temporary empty list serves.
    return a.compare(b, task_comp_list());
}

task_comp_list::~task_comp_list() = default;

std::string task_comp_list::display_name() const { return std::string(); }

unit* task_comp_list::clone() const { return new task_comp_list(*this); }

bool operator==(const task_comp_list& a, const task_comp_list& b)
{
    return static_cast<const task_comp_list::item_list&>(a) == static_cast<const task_comp_list::item_list&>(b);
}

void task_comp_list::do_save(s11n::storage&) const {}
void task_comp_list::do_load(const s11n::storage&) { items_.clear(); }
void task_comp_list::do_write(protocol&) {}
void task_comp_list::do_read(protocol&) {}
void task_comp_list::do_verify(validator&, protocol&) {}
void task_comp_list::do_validate(validator&) {}
