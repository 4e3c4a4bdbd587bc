// A unit whose children are the elements of an item_list, and its fixed-capacity form.
//
// The list owns its elements, and after every operation that adds, removes, moves or copies
// them each element's parent link is the list. Linking goes through the virtual link_child,
// so a list that numbers or names its elements while linking them gets that done too; a
// constructor still reaches only the link_child of the classes built so far, so such a list
// links its children again in its own constructors.
//
// Copies of a list over ptr_array are made by the concrete class, which clones its objects.
//
// Inserting or removing in the middle shifts the later elements to other places; the handles
// on them (unit_ref) follow them there, and those on a removed element end.
#pragma once

#include "zelta7/item_list.h"
#include "zelta7/unit.h"

#include <boost/operators.hpp>

#include <cstddef>
#include <utility>

template <class T, class Base, class Container>
class unit_list : public Base,
                  public item_list<T, Container>,
                  boost::equality_comparable<unit_list<T, Base, Container>> {
public:
    using items_type = item_list<T, Container>;

    // Both the unit's device verification and the list comparison answer to verify.
    using Base::verify;
    using items_type::verify;

    unit_list() { this->link_children(); }

    unit_list(const unit_list& other) : Base(other), items_type(other) { this->link_children(); }

    unit_list(unit_list&& other) : Base(std::move(other)), items_type(std::move(other))
    {
        this->link_children();
    }

    // The list's own parent link stays; the elements are replaced and linked to the list.
    unit_list& operator=(const unit_list& other)
    {
        if (this != &other) {
            Base::operator=(other);
            this->items_ = other.items_;
            this->link_children();
        }
        return *this;
    }

    unit_list& operator=(unit_list&& other)
    {
        if (this != &other) {
            Base::operator=(std::move(other));
            this->items_ = std::move(other.items_);
            this->link_children();
        }
        return *this;
    }

    ~unit_list() override = default;

    std::size_t child_count() const override { return items_type::size(); }
    const unit& child(std::size_t i) const override { return items_type::at(i); }
    unit& child(std::size_t i) override { return items_type::at(i); }

    // Appends a copy and links that new child.
    void push_back(const T& value)
    {
        items_type::push_back(value);
        this->link_child(items_type::size() - 1);
    }

    void insert(std::size_t i, const T& value)
    {
        identity_shift shift(*this);
        items_type::insert(i, value);
        shift.inserted(i);
        this->link_children();
    }

    void remove(std::size_t i)
    {
        identity_shift shift(*this);
        items_type::remove(i);
        shift.removed(i);
        this->link_children();
    }

    // Appends default elements, or destroys elements from the end, until there are count.
    void resize(std::size_t count)
    {
        this->items_.resize(count);
        this->link_children();
    }

    friend bool operator==(const unit_list& a, const unit_list& b)
    {
        return static_cast<const items_type&>(a) == static_cast<const items_type&>(b);
    }
};

// A unit list of capacity N over Storage (std::array or ptr_array).
template <class T, std::size_t N, class Base, template <class, std::size_t> class Storage>
class unit_array : public unit_list<T, Base, Storage<T, N>> {
public:
    static constexpr std::size_t capacity = N;
};
