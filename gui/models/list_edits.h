// What the list models over the configuration's unit lists and record arrays share: a new
// element's caption made distinct with "_2", moving by copy, removal and re-insertion, and
// inserting or removing rows of a fixed slot array whose count says how many are in use.
#pragma once

#include "common/float_equal.h"
#include "gui/models/unit_model.h"
#include "zelta7/unit.h"

#include <QFont>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace list_edits {

// The font of a row shown in bold while its object is in use.
inline QFont bold_if(bool bold)
{
    QFont font;
    font.setBold(bold);
    return font;
}

// A real as the list models show it: the nearest multiple of 10^-5.
inline float five_decimals(float value)
{
    return round_to_step(value, 1.0f / 100000.0f);
}

// One pass over the elements before the last, in order: each whose caption-or-default equals
// the last one's appends "_2" to the last one's, which the later comparisons then see.
template <class List, class Caption, class SetCaption>
void make_last_caption_distinct(List& list, Caption caption, SetCaption set_caption)
{
    const std::size_t n = list.size();
    if (n == 0)
        return;
    auto& last = list.at(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (caption(list.at(i)) == caption(last))
            set_caption(last, caption(last) + "_2");
}

// Swaps the element at row with its neighbour (row - 1 or row + 1): copies the neighbour,
// removes it through the model's own removeRow, and inserts the copy at row inside a reset,
// then expands the list. The caller has checked both rows. The handles on the neighbour go
// with it to its new place.
template <class List>
void move_by_copy(unit_model& model, List& list, int row, int neighbour)
{
    auto moved = list.at(static_cast<std::size_t>(neighbour));
    identity_shift::move(list.at(static_cast<std::size_t>(neighbour)), moved);
    model.removeRow(neighbour);
    model.begin_reset();
    list.insert(static_cast<std::size_t>(row), moved);
    identity_shift::move(moved, list.at(static_cast<std::size_t>(row)));
    model.end_reset();
    emit model.expand(list);
}

// Appends a new element inside a reset, its caption made distinct from the others', then
// expands the list. The caller has checked the capacity.
template <class List>
void append_distinct(unit_model& model, List& list)
{
    using element = std::decay_t<decltype(list.at(0))>;
    model.begin_reset();
    list.push_back(element());
    make_last_caption_distinct(
        list, [](const element& e) { return e.caption_or_default(); },
        [](element& e, const std::string& text) { e.caption = text; });
    model.end_reset();
    emit model.expand(list);
}

// Appends one default element inside a reset, then expands the list. The caller has checked
// the capacity.
template <class List>
void append_default(unit_model& model, List& list)
{
    using element = std::decay_t<decltype(list.at(0))>;
    model.begin_reset();
    list.push_back(element());
    model.end_reset();
    emit model.expand(list);
}

// Removes the element at row inside a reset and expands the list; false for a row outside.
template <class List>
bool remove_row(unit_model& model, List& list, int row, int count)
{
    if (row < 0 || static_cast<std::size_t>(row) >= list.size() || count < 1)
        return false;
    model.begin_reset();
    list.remove(static_cast<std::size_t>(row));
    model.end_reset();
    emit model.expand(list);
    return true;
}

// move_by_copy with both rows checked; false when either lies outside the list.
template <class List>
bool move_row(unit_model& model, List& list, int row, int neighbour)
{
    const auto inside = [&](int r) { return r >= 0 && static_cast<std::size_t>(r) < list.size(); };
    if (!inside(row) || !inside(neighbour))
        return false;
    move_by_copy(model, list, row, neighbour);
    return true;
}

// The rows an insertion of count rows at row adds to a slot array of count_in_use of
// capacity slots: what fits, 0 when row lies outside 0..count_in_use.
inline int rows_that_fit(int row, int count, std::uint32_t count_in_use, std::uint32_t capacity)
{
    if (count < 1 || row < 0 || static_cast<std::uint32_t>(row) > count_in_use || count_in_use >= capacity)
        return 0;
    return static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(count), capacity - count_in_use));
}

// The rows a removal of count rows at row takes from count_in_use slots keeping at least
// minimum in use: what lies in use from row on, 0 when row lies outside.
inline int rows_to_remove(int row, int count, std::uint32_t count_in_use, std::uint32_t minimum)
{
    if (count < 1 || row < 0 || static_cast<std::uint32_t>(row) >= count_in_use || count_in_use <= minimum)
        return 0;
    const std::uint32_t available = std::min(count_in_use - static_cast<std::uint32_t>(row), count_in_use - minimum);
    return static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(count), available));
}

// After the count grew from old_count by n: the n slots just beyond the old count move to
// row, the slots from row on move behind them. Nothing is lost.
template <class T>
void rotate_in(T* cells, int row, std::uint32_t old_count, int n)
{
    std::rotate(cells + row, cells + old_count, cells + old_count + n);
}

// Before the count shrinks from old_count by n: the n slots from row move just beyond the
// new count, the slots behind them move up to row.
template <class T>
void rotate_out(T* cells, int row, std::uint32_t old_count, int n)
{
    std::rotate(cells + row, cells + row + n, cells + old_count);
}

} // namespace list_edits
