/*
 * A unit's identity is a shared cell holding its address; each handle keeps a weak reference to it
 * and reads the address through it. identity_shift takes the cells off a list's whole subtree,
 * noting each one's element index and child path. After an insert or remove it gives them back
 * through an index mapping, or to their old places if the owner reported nothing. A cell that
 * finds no object is set to null. The anchored_ counter lets shifts do nothing while no object has
 * a handle.
 */
#include "zelta7/unit_ref.h"

#include "zelta7/unit.h"

std::atomic<std::size_t> unit_ref::anchored_ { 0 };

unit_ref::unit_ref(const unit* u)
{
    if (u == nullptr)
        return;
    // The first handle makes the cell and counts the object as anchored.
    if (!u->self_) {
        u->self_ = std::make_shared<unit*>(const_cast<unit*>(u));
        anchored_.fetch_add(1, std::memory_order_relaxed);
    }
    self_ = u->self_;
}

unit* unit_ref::get() const noexcept
{
    const std::shared_ptr<unit*> self = self_.lock();
    return self ? *self : nullptr;
}

identity_shift::identity_shift(unit& list) : list_(list)
{
    // With no handles anywhere, nothing is set aside and the destructor's give_back finds an empty
    // list.
    if (unit_ref::anchored_.load(std::memory_order_relaxed) == 0)
        return;
    std::vector<std::size_t> path;
    const std::size_t n = list.child_count();
    for (std::size_t k = 0; k < n; ++k)
        set_aside(list.child(k), k, path, held_);
}

identity_shift::~identity_shift()
{
    if (!done_)
        give_back(held_, [this](std::size_t k) { return element(k); });
}

void identity_shift::inserted(std::size_t i)
{
    done_ = true;
    // For inserted(2): identities from element 1 return to element 1, and those from element 3 go
    // to element 4.
    give_back(held_, [this, i](std::size_t k) { return element(k < i ? k : k + 1); });
}

void identity_shift::removed(std::size_t i)
{
    done_ = true;
    // For removed(2): identities from element 2 end, and those from element 4 go to element 3.
    give_back(held_, [this, i](std::size_t k) { return k == i ? nullptr : element(k < i ? k : k - 1); });
}

void identity_shift::move(unit& from, unit& to)
{
    if (unit_ref::anchored_.load(std::memory_order_relaxed) == 0)
        return;
    std::vector<held> kept;
    std::vector<std::size_t> path;
    set_aside(from, 0, path, kept);
    // The element index is 0 for every entry and ignored, so each path is followed below to.
    give_back(kept, [&to](std::size_t) { return &to; });
}

unit* identity_shift::element(std::size_t k) const
{
    return k < list_.child_count() ? &list_.child(k) : nullptr;
}

void identity_shift::set_aside(unit& u, std::size_t element, std::vector<std::size_t>& path, std::vector<held>& out)
{
    if (u.self_) {
        // Moving the cell out leaves u without one; give_back counts it again when it is placed.
        out.push_back({ element, path, std::move(u.self_) });
        unit_ref::anchored_.fetch_sub(1, std::memory_order_relaxed);
    }
    const std::size_t n = u.child_count();
    for (std::size_t i = 0; i < n; ++i) {
        path.push_back(i);
        set_aside(u.child(i), element, path, out);
        path.pop_back();
    }
}

template <class Element>
void identity_shift::give_back(std::vector<held>& kept, Element element)
{
    for (held& h : kept) {
        unit* u = element(h.element);
        for (std::size_t i = 0; u != nullptr && i < h.path.size(); ++i)
            u = h.path[i] < u->child_count() ? &u->child(h.path[i]) : nullptr;
        // Every identity below the list was set aside, so an object that has one is not the
        // place of this one; the identity ends rather than taking another object's over.
        if (u == nullptr || u->self_) {
            *h.self = nullptr;
            continue;
        }
        *h.self = u;
        u->self_ = std::move(h.self);
        unit_ref::anchored_.fetch_add(1, std::memory_order_relaxed);
    }
    kept.clear();
}
