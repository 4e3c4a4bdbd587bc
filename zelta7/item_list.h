// The record container of configuration objects, and its fixed-capacity form.
//
// item_list<T, Container> holds one container of T: a std::deque (variable length), a
// std::array (exactly N elements, always present), an array or a ptr_array (variable
// length up to N; a ptr_array owns its elements through pointers). Every access, insertion
// and removal checks its position and reports a bad one as std::out_of_range through the
// exceptions log, leaving the list unchanged.
//
// item_list::verify compares two lists for device verification or plain equality; the
// element comparison is found through item_compare<T>, which a kind specialises when its
// comparison is not a compare(store, other[, owner]) member.
#pragma once

#include "common/array.h"
#include "common/exception.h"
#include "common/ptr_array.h"
#include "common/validator.h"
#include "zelta7/unit.h"

#include <boost/iterator/indirect_iterator.hpp>
#include <boost/operators.hpp>

#include <array>
#include <cstddef>
#include <deque>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace item_list_detail {

// What item_list needs of each kind of container.
template <class C>
struct container_traits;

// The iterators of a container that has its own.
template <class C>
struct own_iterators {
    using iterator = typename C::iterator;
    using const_iterator = typename C::const_iterator;
    static iterator begin(C& c) { return c.begin(); }
    static iterator end(C& c) { return c.end(); }
    static const_iterator begin(const C& c) { return c.begin(); }
    static const_iterator end(const C& c) { return c.end(); }
};

template <class T, class A>
struct container_traits<std::deque<T, A>> : own_iterators<std::deque<T, A>> {
    using container = std::deque<T, A>;
    static constexpr bool variable = true;
    static std::size_t size(const container& c) { return c.size(); }
    static T& element(container& c, std::size_t i) { return c[i]; }
    static const T& element(const container& c, std::size_t i) { return c[i]; }
    static void insert(container& c, std::size_t i, const T& v)
    {
        c.insert(c.begin() + static_cast<std::ptrdiff_t>(i), v);
    }
    static void remove(container& c, std::size_t i)
    {
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
    }
    static void push_back(container& c, const T& v) { c.push_back(v); }
};

template <class T, std::size_t N>
struct container_traits<std::array<T, N>> : own_iterators<std::array<T, N>> {
    using container = std::array<T, N>;
    static constexpr bool variable = false;
    static std::size_t size(const container&) { return N; }
    static T& element(container& c, std::size_t i) { return c[i]; }
    static const T& element(const container& c, std::size_t i) { return c[i]; }
};

template <class T, std::size_t N>
struct container_traits<array<T, N>> : own_iterators<array<T, N>> {
    using container = array<T, N>;
    static constexpr bool variable = true;
    static std::size_t size(const container& c) { return c.size(); }
    static T& element(container& c, std::size_t i) { return c.elems[i]; }
    static const T& element(const container& c, std::size_t i) { return c.elems[i]; }
    // A full array refuses with "array::insert".
    static void insert(container& c, std::size_t i, const T& v) { c.insert(c.begin() + i, v); }
    static void remove(container& c, std::size_t i) { c.erase(c.begin() + i); }
    static void push_back(container& c, const T& v) { c.push_back(v); }
};

template <class T, std::size_t N>
struct container_traits<ptr_array<T, N>> {
    using container = ptr_array<T, N>;
    using iterator = boost::indirect_iterator<T**>;
    using const_iterator = boost::indirect_iterator<T* const*, const T>;
    static constexpr bool variable = true;
    static iterator begin(container& c) { return iterator(c.begin()); }
    static iterator end(container& c) { return iterator(c.end()); }
    static const_iterator begin(const container& c) { return const_iterator(c.begin()); }
    static const_iterator end(const container& c) { return const_iterator(c.end()); }
    static std::size_t size(const container& c) { return c.size(); }
    static T& element(container& c, std::size_t i) { return *c.items.elems[i]; }
    static const T& element(const container& c, std::size_t i) { return *c.items.elems[i]; }
    // Objects enter a pointer array only through its owner, which creates them (the copy
    // of a polymorphic element would lose its kind), so there is no insert here.
    static void remove(container& c, std::size_t i) { c.erase(i); }
};

template <class T, class = void>
struct has_owner_compare : std::false_type {};
template <class T>
struct has_owner_compare<T, std::void_t<decltype(std::declval<const T&>().compare(
                                std::declval<validator*>(), std::declval<const T&>(),
                                std::declval<const unit*>()))>> : std::true_type {};

} // namespace item_list_detail

// The comparison of two elements under a validator store (null: compare only). The default
// calls the element's compare(store, other, owner) when it has one, else compare(store,
// other).
template <class T>
struct item_compare {
    static bool compare(validator* store, const T& a, const T& b, const unit* owner)
    {
        if constexpr (item_list_detail::has_owner_compare<T>::value)
            return a.compare(store, b, owner);
        else
            return a.compare(store, b);
    }
};

template <class T, class Container>
class item_list : boost::equality_comparable<item_list<T, Container>> {
    using traits = item_list_detail::container_traits<Container>;

public:
    using value_type = T;
    using container_type = Container;
    using iterator = typename traits::iterator;
    using const_iterator = typename traits::const_iterator;

    iterator begin() { return traits::begin(items_); }
    iterator end() { return traits::end(items_); }
    const_iterator begin() const { return traits::begin(items_); }
    const_iterator end() const { return traits::end(items_); }

    std::size_t size() const { return traits::size(items_); }
    bool empty() const { return size() == 0; }

    T& at(std::size_t i)
    {
        if (i >= size())
            THROW_LOGGED(std::out_of_range("item_list::at"));
        return traits::element(items_, i);
    }

    const T& at(std::size_t i) const
    {
        if (i >= size())
            THROW_LOGGED(std::out_of_range("item_list::at"));
        return traits::element(items_, i);
    }

    // Inserts a copy of value before element i; i == size() appends.
    void insert(std::size_t i, const T& value)
    {
        static_assert(traits::variable, "a fixed-length list has no insert");
        if (i > size())
            THROW_LOGGED(std::out_of_range("item_list::insert"));
        traits::insert(items_, i, value);
    }

    void push_back(const T& value)
    {
        static_assert(traits::variable, "a fixed-length list has no push_back");
        traits::push_back(items_, value);
    }

    void remove(std::size_t i)
    {
        static_assert(traits::variable, "a fixed-length list has no remove");
        if (i >= size())
            THROW_LOGGED(std::out_of_range("item_list::remove"));
        traits::remove(items_, i);
    }

    // Compares this list (the project's) with other (the device's, or another project's)
    // in a scope of store and owner without prefix: "Items count" when the counts differ,
    // then every pair up to the shorter length, also after a failing pair. True when the
    // counts and every pair agree.
    bool verify(validator* store, const item_list& other, const unit* owner) const
    {
        const validator::scope s(store, owner);
        bool ok = s.check(size() == other.size(), tr_utf8("item_list", "Items count"));
        for (std::size_t i = 0; i < size() && i < other.size(); ++i)
            if (!item_compare<T>::compare(store, traits::element(items_, i),
                                          traits::element(other.items_, i), owner))
                ok = false;
        return ok;
    }

    Container& container() noexcept { return items_; }
    const Container& container() const noexcept { return items_; }

    friend bool operator==(const item_list& a, const item_list& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(traits::element(a.items_, i) == traits::element(b.items_, i)))
                return false;
        return true;
    }

protected:
    Container items_;
};

// A record container of capacity N over Storage (std::array or array).
template <class T, std::size_t N, template <class, std::size_t> class Storage>
class item_array : public item_list<T, Storage<T, N>> {
public:
    static constexpr std::size_t capacity = N;
};
