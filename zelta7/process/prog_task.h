// Programmed tasks: time profiles of up to 256 points that regulators take as task sources
// and the control program refers to (TSK1 ...), and their list in the configuration.
//
// In the processor the tasks lie in the programmed tasks area of the program area, between
// the cyclogram and the tables: a count byte, then per task r - 1, a zero byte and r point
// records (the value of a point and the time to the next one). A task of c points has r = c
// records, the last with time 0; a cyclic task has r = c - 1, the last carrying the interval
// back to the first point, so the last time tells a reader whether the task is cyclic.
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

class prog_task;
class validator;

// One point: the interval from the previous point, and the value reached.
struct task_item {
    std::int32_t time = 0;
    basic_real<float, 5> value;

    // "Item %d" with index + 1.
    static std::string point_caption(std::uint32_t index);

    // "time" and "value".
    void save(s11n::storage& node) const;
    // Each key when present; the rest stays.
    void load(const s11n::storage& node);

    // "Item %d: Time" and "Item %d: Value" about the owner task.
    bool compare(validator* store, const task_item& other, const prog_task& owner,
                 std::uint32_t index) const;
};

class prog_task : public leaf_unit,
                  public item_array<task_item, 256, array>,
                  boost::equality_comparable<prog_task> {
public:
    static constexpr std::uint32_t max_points = 256;

    // Two zero points, not cyclic.
    prog_task();
    prog_task(const prog_task& other);
    prog_task& operator=(const prog_task& other);
    ~prog_task() override;

    // "TSK%d" with index + 1; an object outside a list (index -1)
    // is number 0. Numbers print as signed decimals.
    static std::string format_id(std::uint32_t index);
    // "([Tt][Ss][Kk])(\d+)": the prefix letters in either case and the 1-based number.
    static std::string id_pattern();
    // "Prog task" (translated) followed by " %d" with index + 1.
    static std::string default_caption(std::uint32_t index);
    // The caption when not empty, else "Task" and the number.
    std::string caption_or_default() const;

    std::string display_name() const override;
    std::string id_text() const override;
    unit* clone() const override;

    std::uint32_t count() const noexcept { return items_.count; }
    // Clamped to 2..256; points that come into use keep what they held.
    void set_count(std::uint32_t n) noexcept;
    task_item& point(std::size_t i) { return items_.at(i); }
    const task_item& point(std::size_t i) const { return items_.at(i); }

    // "Is cycle", "Size", then the points up to the shorter count; the last point of a cyclic
    // task only by its time.
    bool compare(validator* store, const prog_task& other) const;
    friend bool operator==(const prog_task& a, const prog_task& b) { return a.compare(nullptr, b); }

    // The caption as a page stores it: two panel lines of ten characters, kept padded, with a
    // control character as the blank the panel shows (so the file gives it back as it is).
    void set_caption(const std::string& text);

    std::string caption;
    bool cycle = false;

protected:
    friend class prog_tasks_list;

    // "caption", "cycle", one "value" (time and value) per point in use.
    void do_save(s11n::storage& node) const override;
    // Every key optional; 2 to 256 points.
    void do_load(const s11n::storage& node) override;
    void do_write(protocol& p) override;
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    // "Point %d time must be more than prev" for each negative time.
    void do_validate(validator& store) override;
};

class prog_tasks_list : public unit_list<prog_task, unit, std::deque<prog_task>> {
public:
    static constexpr std::size_t capacity = 255;

    prog_tasks_list();
    prog_tasks_list(const prog_tasks_list& other);
    prog_tasks_list& operator=(const prog_tasks_list& other);
    ~prog_tasks_list() override;

    std::string display_name() const override;
    // The linked task carries its caption-or-default as caption.
    void link_child(std::size_t i) override;
    unit* clone() const override;

    prog_task* find(const std::string& text);
    const prog_task* find(const std::string& text) const;

    // What the list takes of the tasks area.
    std::uint32_t image_size() const;

protected:
    void do_save(s11n::storage& node) const override;
    // At most 255 "prog_task" children; other children are skipped.
    void do_load(const s11n::storage& node) override;
    // The tasks area behind the cyclogram; sets the tables offset of the program header.
    void do_write(protocol& p) override;
    // Parses the whole area first: a broken area leaves the list as it was.
    void do_read(protocol& p) override;
    void do_verify(validator& report, protocol& p) override;
    void do_validate(validator& store) override;
};

// The point records a task sends: its count, one less when cyclic.
inline std::uint32_t task_records(const prog_task& t)
{
    return t.cycle ? t.count() - 1 : t.count();
}

// What a range of tasks takes of the tasks area: the count byte, a two-byte header and eight
// bytes a point record for each task.
template <class It>
std::uint32_t tasks_image_size(It first, It last)
{
    std::uint32_t n = 1;
    for (; first != last; ++first)
        n += 2 + 8 * task_records(*first);
    return n;
}
