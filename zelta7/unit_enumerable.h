// Typed access to the children of a unit whose children are all of one kind: channels of a
// group, groups of a list. The array-based classes answer item_count and item directly and
// the unit's child_count and child give the same answers.
#pragma once

#include "zelta7/unit.h"

#include <cstddef>
#include <iterator>

template <class Element, class Owner>
class unit_enumerable : public unit {
public:
    virtual std::size_t item_count() const { return child_count(); }
    virtual Element& item(std::size_t i) { return static_cast<Element&>(child(i)); }
    virtual const Element& item(std::size_t i) const
    {
        return static_cast<const Element&>(child(i));
    }

    // Walks the elements by index; never moves past item_count.
    template <class O, class E>
    class basic_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using pointer = E*;
        using reference = E&;

        basic_iterator(O* owner = nullptr, std::size_t i = 0) : owner_(owner), i_(i) {}

        E& operator*() const { return owner_->item(i_); }
        E* operator->() const { return &owner_->item(i_); }
        basic_iterator& operator++()
        {
            if (i_ < owner_->item_count())
                ++i_;
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator old = *this;
            ++*this;
            return old;
        }
        std::size_t index() const { return i_; }
        friend bool operator==(const basic_iterator& a, const basic_iterator& b)
        {
            return a.owner_ == b.owner_ && a.i_ == b.i_;
        }
        friend bool operator!=(const basic_iterator& a, const basic_iterator& b)
        {
            return !(a == b);
        }

    private:
        O* owner_;
        std::size_t i_;
    };

    using iterator = basic_iterator<unit_enumerable, Element>;
    using const_iterator = basic_iterator<const unit_enumerable, const Element>;

    iterator item_begin() { return iterator(this, 0); }
    iterator item_end() { return iterator(this, item_count()); }
    const_iterator item_begin() const { return const_iterator(this, 0); }
    const_iterator item_end() const { return const_iterator(this, item_count()); }
};
