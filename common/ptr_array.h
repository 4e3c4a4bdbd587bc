// A fixed-capacity array of owned objects held through pointers (the module list keeps its
// polymorphic modules this way). The pointers in use are owned: erase, clear and the
// destructor delete them. Copying is left to the owner, which clones the objects.
#pragma once

#include "common/array.h"

#include <utility>

template <class T, std::size_t N>
struct ptr_array {
    using value_type = T*;
    using size_type = typename array<T*, N>::size_type;
    using iterator = T**;
    using const_iterator = T* const*;

    static constexpr size_type capacity = static_cast<size_type>(N);

    array<T*, N> items; // N null pointers and count 0 when new

    ptr_array() = default;
    ptr_array(const ptr_array&) = delete;
    ptr_array& operator=(const ptr_array&) = delete;
    ptr_array(ptr_array&& other) noexcept { swap(other); }
    ptr_array& operator=(ptr_array&& other) noexcept
    {
        if (this != &other) {
            clear();
            swap(other);
        }
        return *this;
    }
    ~ptr_array() { clear(); }

    iterator begin() noexcept { return items.begin(); }
    iterator end() noexcept { return items.end(); }
    const_iterator begin() const noexcept { return items.begin(); }
    const_iterator end() const noexcept { return items.end(); }

    size_type size() const noexcept { return items.count; }
    bool empty() const noexcept { return items.count == 0; }
    bool full() const noexcept { return items.full(); }

    T* operator[](std::size_t i) const { return items.at(i); }
    T* at(std::size_t i) const { return items.at(i); }
    T* back() const { return items.back(); }

    // Takes ownership of object. Refused, without taking ownership, when the array is full.
    void push_back(T* object)
    {
        if (full())
            THROW_LOGGED(std::out_of_range("ptr_array::push_back"));
        items.elems[items.count++] = object;
    }

    // Deletes the object at index i and closes the gap.
    void erase(std::size_t i)
    {
        if (i >= items.count)
            THROW_LOGGED(std::out_of_range("array::erase"));
        T* const victim = items.elems[i];
        items.erase(items.begin() + i);
        items.elems[items.count] = nullptr;
        delete victim;
    }

    // Deletes every object in use, first to last.
    void clear() noexcept
    {
        for (size_type i = 0; i < items.count; ++i) {
            delete items.elems[i];
            items.elems[i] = nullptr;
        }
        items.count = 0;
    }

    // Exchanges all slots and the counts; no object is deleted or copied.
    void swap(ptr_array& other) noexcept
    {
        std::swap(items.elems, other.items.elems);
        std::swap(items.count, other.items.count);
    }
};
