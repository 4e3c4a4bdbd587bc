/*
 * Holds the programmed tasks of the configuration and moves them between the project file, the
 * processor's tasks area and the checks. A prog_task keeps its points in a fixed array of 256 with
 * a count in use, plus a caption and a cyclic flag. prog_tasks_list owns the tasks in a deque; a
 * task's identifier and names come from its position there. Writing and reading go through the
 * list only: it packs every task into one buffer behind the program header, and a read parses into
 * a new deque before replacing the items.
 */
#include "zelta7/process/prog_task.h"

#include "comm/protocol.h"
#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/string_case.h"
#include "common/validator.h"
#include "zelta7/image/program_header.h"
#include "zelta7/process/area_buffer.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <algorithm>
#include <utility>
#include <vector>

// ---- task_item ------------------------------------------------------------------------------

std::string task_item::point_caption(std::uint32_t index)
{
    return tr_format("task_item", "Item %d", index + 1);
}

void task_item::save(s11n::storage& node) const
{
    node.put("time", static_cast<int>(time));
    node.put("value", value);
}

void task_item::load(const s11n::storage& node)
{
    node.get("time", time);
    node.get("value", value);
}

bool task_item::compare(validator* store, const task_item& other, const prog_task& owner,
                        std::uint32_t index) const
{
    const validator::scope s(store, &owner, point_caption(index));
    bool ok = s.check(time == other.time, tr_utf8("task_item", "Time"));
    // Each check runs before it is folded into ok, so every differing field is reported, not only
    // the first.
    ok = s.check(float_equal(value, other.value), tr_utf8("task_item", "Value")) && ok;
    return ok;
}

// ---- prog_task ------------------------------------------------------------------------------

prog_task::prog_task()
{
    items_.count = 2;
}

prog_task::prog_task(const prog_task& other)
    : leaf_unit(other), item_array(other), caption(other.caption), cycle(other.cycle)
{
}

prog_task& prog_task::operator=(const prog_task& other)
{
    if (this != &other) {
        leaf_unit::operator=(other);
        items_ = other.items_;
        caption = other.caption;
        cycle = other.cycle;
    }
    return *this;
}

prog_task::~prog_task() = default;

std::string prog_task::format_id(std::uint32_t index)
{
    return (boost::format("TSK%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string prog_task::id_pattern() { return "([Tt][Ss][Kk])(\\d+)"; }

std::string prog_task::default_caption(std::uint32_t index)
{
    return tr_utf8("program_tasks", "Prog task")
        + (boost::format(" %d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string prog_task::caption_or_default() const
{
    if (!caption.empty())
        return caption;
    // An empty caption falls back to "Task" with the 1-based position, a different wording from
    // default_caption's "Prog task".
    return tr_utf8("program_tasks", "Task")
        + (boost::format(" %d") % static_cast<std::int32_t>(static_cast<std::uint32_t>(index()) + 1u)).str();
}

void prog_task::set_caption(const std::string& text)
{
    caption = blank_control_characters(text);
}

std::string prog_task::display_name() const
{
    const int i = index();
    if (i < 0)
        return tr_utf8("program_tasks", "Prog task");
    const std::uint32_t n = static_cast<std::uint32_t>(i);
    const std::string shown = caption_or_default();
    // A caption of spaces only shows the bare default. At position 2 with caption "Pump" the name
    // reads "Prog task 3 - Pump".
    if (shown.find_first_not_of(' ') == std::string::npos)
        return default_caption(n);
    return (boost::format("%s - %s") % default_caption(n) % shown).str();
}

std::string prog_task::id_text() const
{
    return format_id(static_cast<std::uint32_t>(index()));
}

unit* prog_task::clone() const
{
    return new prog_task(*this);
}

void prog_task::set_count(std::uint32_t n) noexcept
{
    items_.count = std::clamp<std::uint32_t>(n, 2, max_points);
}

bool prog_task::compare(validator* store, const prog_task& other) const
{
    const validator::scope s(store, this);
    bool ok = s.check(cycle == other.cycle, tr_utf8("prog_task", "Is cycle"));
    ok = s.check(count() == other.count(), tr_utf8("prog_task", "Size")) && ok;
    // Only the points both tasks have are compared; a difference in count is already reported as
    // Size.
    const std::uint32_t m = std::min(count(), other.count());
    for (std::uint32_t i = 0; i < m; ++i) {
        const task_item& a = items_.elems[i];
        const task_item& b = other.items_.elems[i];
        // In a cyclic task the last point's value is never sent to the device, because its record
        // carries only the interval back, so only its time can be compared.
        if (cycle && i == m - 1)
            ok = s.check(a.time == b.time,
                         task_item::point_caption(i) + ": " + tr_utf8("prog_task", "Time"))
                && ok;
        else
            ok = a.compare(store, b, *this, i) && ok;
    }
    return ok;
}

void prog_task::do_save(s11n::storage& node) const
{
    node.put("caption", caption, true);
    node.put("cycle", cycle);
    // One "value" child per point in use; the caption is written even when empty.
    for (const task_item& p : *this)
        p.save(node.add_child("value"));
}

void prog_task::do_load(const s11n::storage& node)
{
    node.get("caption", caption);
    node.get("cycle", cycle);
    // At most 256 "value" children are read and other names are skipped. Points beyond them are
    // reset to default instead of keeping old data. Example: a single child still gives count 2,
    // the second point a default zero point.
    std::vector<task_item> read;
    for (const s11n::storage& child : node) {
        if (read.size() >= max_points)
            break;
        if (child.name() != "value")
            continue;
        task_item p;
        p.load(child);
        read.push_back(p);
    }
    for (std::uint32_t i = 0; i < max_points; ++i)
        items_.elems[i] = i < read.size() ? read[i] : task_item();
    items_.count = std::max<std::uint32_t>(static_cast<std::uint32_t>(read.size()), 2);
}

// These three do nothing; prog_tasks_list writes, reads and verifies all tasks at once.
void prog_task::do_write(protocol&) {}
void prog_task::do_read(protocol&) {}
void prog_task::do_verify(validator&, protocol&) {}

void prog_task::do_validate(validator& store)
{
    // Every point in use is checked, the first included; a time of zero passes.
    for (std::uint32_t i = 0; i < count(); ++i)
        store.add(items_.elems[i].time >= 0,
                  tr_format("prog_task", "Point %d time must be more than prev", i + 1), this);
}

// ---- prog_tasks_list ------------------------------------------------------------------------

prog_tasks_list::prog_tasks_list()
{
    link_children();
}

prog_tasks_list::prog_tasks_list(const prog_tasks_list& other) : unit_list(other)
{
    link_children();
}

prog_tasks_list& prog_tasks_list::operator=(const prog_tasks_list& other)
{
    if (this != &other) {
        unit_list::operator=(other);
        link_children();
    }
    return *this;
}

prog_tasks_list::~prog_tasks_list() = default;

std::string prog_tasks_list::display_name() const
{
    return tr_utf8("program_tasks", "Prog tasks");
}

void prog_tasks_list::link_child(std::size_t i)
{
    unit::link_child(i);
    prog_task& t = items_[i];
    // The fallback is written into the caption itself. A task at position 0 with an empty caption
    // keeps "Task 1" even after it is moved to another position.
    t.caption = t.caption_or_default();
}

unit* prog_tasks_list::clone() const
{
    return new prog_tasks_list(*this);
}

prog_task* prog_tasks_list::find(const std::string& text)
{
    // Compares in upper case against each task's "TSK%d" text. "tsk2" finds the task at position
    // 1, while "TSK02" or a text with extra characters finds none and gives null.
    const std::string wanted = to_upper(text);
    for (prog_task& t : items_)
        if (to_upper(t.id_text()) == wanted)
            return &t;
    return nullptr;
}

const prog_task* prog_tasks_list::find(const std::string& text) const
{
    // Shares the non-const search; nothing is changed through the cast.
    return const_cast<prog_tasks_list*>(this)->find(text);
}

std::uint32_t prog_tasks_list::image_size() const
{
    return tasks_image_size(begin(), end());
}

void prog_tasks_list::do_save(s11n::storage& node) const
{
    for (const prog_task& t : items_)
        t.save(node.add_child("prog_task"));
}

void prog_tasks_list::do_load(const s11n::storage& node)
{
    // The current tasks stay until the loop ends; then the loaded items are moved in and linked,
    // which also sets their captions.
    prog_tasks_list loaded;
    for (const s11n::storage& child : node) {
        if (loaded.size() >= capacity)
            break;
        if (child.name() != "prog_task")
            continue;
        prog_task t;
        t.load(child);
        loaded.push_back(t);
    }
    items_ = std::move(loaded.items_);
    link_children();
}

void prog_tasks_list::do_write(protocol& p)
{
    // References and the device's count byte reach 255 tasks; loading and the editor keep to
    // that, so only code can make more, and the count byte must not wrap.
    if (size() > capacity)
        THROW_LOGGED(write_error(*this, tr_utf8("tasks", "Too many tasks")));
    area_writer out;
    out.u8(static_cast<std::uint32_t>(size()));
    for (const prog_task& t : items_) {
        const std::uint32_t r = task_records(t);
        out.u8(r - 1);
        out.u8(0);
        for (std::uint32_t k = 0; k < r; ++k) {
            out.real(t.point(k).value);
            // Example: a plain task of 3 points writes 2, 0, then (v0, t1), (v1, t2), (v2, 0). The
            // same points made cyclic write 1, 0, then (v0, t1), (v1, t2), where t2 is the
            // interval back to the first point.
            const bool last_plain = !t.cycle && k + 1 == r;
            out.u32(last_plain ? 0u : static_cast<std::uint32_t>(t.point(k + 1).time));
        }
    }
    program_header& header = *writing_header(p);
    // The area's size goes into the header obtained from writing_header before the bytes are
    // written at that header's tasks address.
    header.set_tasks_size(out.size());
    p.write_memory(header.tasks_address(), out.bytes.data(), out.size());
}

void prog_tasks_list::do_read(protocol& p)
{
    program_header header;
    header.read(p);
    std::vector<std::uint8_t> area(header.tasks_size());
    // A size of zero in the header leaves the list as it is.
    if (area.empty())
        return;
    p.read_memory(header.tasks_address(), area.data(), static_cast<std::uint32_t>(area.size()));

    area_reader in(area, [this] {
        THROW_LOGGED(read_error(*this, tr_utf8("tasks", "Invalid task format")));
    });
    std::deque<prog_task> read;
    const std::uint32_t n_tasks = in.u8();
    for (std::uint32_t k = 0; k < n_tasks; ++k) {
        prog_task t;
        // The byte holds records - 1, so n is records + 1 and the loop reads n - 1 records. Record
        // r fills point r - 1's value and point r's time; indices past 255 are dropped.
        const std::uint32_t n = in.u8() + 2u;
        in.u8();
        std::uint32_t last_time = 0;
        for (std::uint32_t r = 1; r < n; ++r) {
            const float value = in.real();
            last_time = in.u32();
            if (r - 1 < prog_task::max_points)
                t.items_.elems[r - 1].value = value;
            if (r < prog_task::max_points)
                t.items_.elems[r].time = static_cast<std::int32_t>(last_time);
        }
        // A nonzero last time marks a cyclic task. Trace for 3 plain points: n = 4, last time 0,
        // count n - 1 = 3. For 3 cyclic points: n = 3, t2 lands in point 2's time, count n = 3.
        t.cycle = last_time != 0;
        t.items_.count = std::min<std::uint32_t>(t.cycle ? n : n - 1, prog_task::max_points);
        read.push_back(std::move(t));
    }

    // The device keeps no captions: they stay with the positions.
    for (std::size_t i = 0; i < read.size() && i < items_.size(); ++i)
        read[i].caption = items_[i].caption_or_default();
    items_ = std::move(read);
    link_children();
}

void prog_tasks_list::do_verify(validator& report, protocol&)
{
    // Without a device copy nothing is verified.
    if (const zelta7* device = zelta7::device_copy())
        items_type::verify(&report, device->tasks, this);
}

void prog_tasks_list::do_validate(validator& store)
{
    for (std::size_t i = 0; i < size(); ++i) {
        prog_task& t = items_[i];
        t.validate(store);
        const int number = static_cast<int>(i) + 1;
        store.add(t.count() >= 2,
                  tr_format("prog_tasks_list", "Program task %d must have at least 2 points", number),
                  this);
        // A cyclic task whose last time is 0 would be written with a zero final record and read
        // back as not cyclic.
        store.add(!(t.cycle && t.point(t.count() - 1).time == 0),
                  tr_format("prog_tasks_list", "Program task %d is cycle and last interval must be more 0",
                            number),
                  this);
    }
}
