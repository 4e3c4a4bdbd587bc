// A fixed-capacity sequence stored inline: N slots followed by the count of slots in use.
//
// The layout (all N slots, then a 32-bit count) is what records of the device image and
// copies of whole objects rely on, so copying copies every slot. Slots past the count are
// not in use; erase leaves the old value in the freed slot.
//
// Every access is range-checked against the count and reports through the exceptions log;
// an insertion into a full array is refused the same way instead of writing past the end.
#pragma once

#include "common/exception.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

template <class T, std::size_t N>
struct array {
    using value_type = T;
    using size_type = std::uint32_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    static constexpr size_type capacity = static_cast<size_type>(N);

    T elems[N] {};
    size_type count = 0;

    iterator begin() noexcept { return elems; }
    iterator end() noexcept { return elems + count; }
    const_iterator begin() const noexcept { return elems; }
    const_iterator end() const noexcept { return elems + count; }

    size_type size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    bool full() const noexcept { return count >= capacity; }

    T& operator[](std::size_t i) { return at(i); }
    const T& operator[](std::size_t i) const { return at(i); }

    T& at(std::size_t i)
    {
        if (i >= count)
            THROW_LOGGED(std::out_of_range("array::at"));
        return elems[i];
    }

    const T& at(std::size_t i) const
    {
        if (i >= count)
            THROW_LOGGED(std::out_of_range("array::at"));
        return elems[i];
    }

    T& back() { return at(count - 1u); }
    const T& back() const { return at(count - 1u); }

    // Inserts before pos (pos == end() appends). Refused when pos is outside [begin, end]
    // or when every slot is in use; the array is then unchanged.
    iterator insert(iterator pos, const T& value)
    {
        if (pos < begin() || pos > end() || full())
            THROW_LOGGED(std::out_of_range("array::insert"));
        const T copy(value); // value may live in a slot that the shift overwrites
        for (iterator p = end(); p != pos; --p)
            *p = *(p - 1);
        *pos = copy;
        ++count;
        return pos;
    }

    void push_back(const T& value) { insert(end(), value); }

    // Removes the element at pos; returns pos, which now holds the next element.
    iterator erase(iterator pos)
    {
        if (pos < begin() || pos >= end())
            THROW_LOGGED(std::out_of_range("array::erase"));
        for (iterator p = pos; p + 1 != end(); ++p)
            *p = *(p + 1);
        --count;
        return pos;
    }

    void clear() noexcept { count = 0; }

    // Equal when the elements in use are equal; slots past the count do not matter.
    friend bool operator==(const array& a, const array& b)
    {
        if (a.count != b.count)
            return false;
        for (size_type i = 0; i < a.count; ++i)
            if (!(a.elems[i] == b.elems[i]))
                return false;
        return true;
    }
    friend bool operator!=(const array& a, const array& b) { return !(a == b); }
};
