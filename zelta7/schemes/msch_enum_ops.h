// Positions of enumeration values within a run of rows (the entries a property offers), and
// the numeric order of a numbered list's texts.
#pragma once

#include "common/tagged_enum.h"
#include "zelta7/schemes/msch_element.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

// The position of the first row of range holding the value; -1 when none does, even if the
// whole table holds it.
template <class D, class Traits, class Range>
int index_in(const tagged_enum<D, Traits>& value, const Range& range) noexcept
{
    int i = 0;
    for (const auto& r : range) {
        if (r.value == value.value())
            return i;
        ++i;
    }
    return -1;
}

// The value of range's row at position; a position outside the range takes its first row. The
// value is checked against the whole table like any constructed one. range must hold a row.
template <class D, class Traits = tagged_enum_traits<D>, class Range>
tagged_enum<D, Traits> from_index(int position, const Range& range)
{
    auto it = std::begin(range);
    const auto count = std::distance(std::begin(range), std::end(range));
    if (position >= 0 && position < count)
        std::advance(it, position);
    return tagged_enum<D, Traits>((*it).value);
}

// The key of the first row of range holding value; std::out_of_range, logged, when none of
// them does, even if the whole table holds the value.
template <class D, class Traits = tagged_enum_traits<D>, class Range>
const std::string& key_in(std::uint32_t value, const Range& range)
{
    for (const auto& r : range)
        if (r.value == value)
            return r.key;
    Traits::handle_invalid();
}

// Number texts compare by their values rounded to five decimals; '.' and ',' both separate
// the decimals whatever the locale, and a text that does not read counts as 0.
inline long long number_text_rank(const std::string& text)
{
    const float s = static_cast<float>(1.0 / std::pow(10.0, 5));
    return static_cast<long long>(std::floor(number_from_text(text) / s + 0.5f));
}

inline bool number_text_less(const std::string& a, const std::string& b)
{
    return number_text_rank(a) - number_text_rank(b) < 0;
}

// The list's first count number texts in ascending numeric order; the texts stay as typed.
inline void sort_number_texts(msch_element_value_items& items)
{
    const std::size_t n = std::min<std::size_t>(items.count, items.numbers.size());
    std::sort(items.numbers.begin(), items.numbers.begin() + static_cast<std::ptrdiff_t>(n), number_text_less);
}
