// Handles on configuration objects that do not own them.
//
// The window remembers objects across edits: the way back, the messages of a validation or a
// verification, the hits of a search. An edit may remove such an object, or move it to
// another place when an element before it leaves or joins its list, and a raw pointer would
// then name freed memory or another object. A unit_ref answers its object while it exists, at
// its new place after a list shifted it, and null once the object was removed or destroyed.
// Giving an object new settings in place (a page's store, a paste, a read from a device)
// leaves it the object its handles name.
//
// The lists carry the handles: unit_list's insert and remove shift the identities with the
// elements (identity_shift), and a move by copy hands them from the original to its copy
// (move_identity). Everything else ends an object's identity only by destroying it.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class unit;

class unit_ref {
public:
    unit_ref() noexcept = default;
    // A handle on u; an empty one for null. u must exist.
    explicit unit_ref(const unit* u);

    // The object where it is now; null once it is gone, and for an empty handle.
    unit* get() const noexcept;

    friend bool operator==(const unit_ref& a, const unit* b) noexcept { return a.get() == b; }
    friend bool operator!=(const unit_ref& a, const unit* b) noexcept { return a.get() != b; }

private:
    friend class unit;
    friend class identity_shift;

    // How many objects have handles on them: the lists shift identities only while some do.
    static std::atomic<std::size_t> anchored_;

    std::weak_ptr<unit*> self_;
};

// The identities of a list's elements and of everything below them, set aside while the list
// moves its elements to other places, and given back to the elements at their new places.
// The owner of the list makes one before the operation and reports the operation after it;
// when the operation fails, every identity goes back where it was.
class identity_shift {
public:
    explicit identity_shift(unit& list);
    ~identity_shift();
    identity_shift(const identity_shift&) = delete;
    identity_shift& operator=(const identity_shift&) = delete;

    // One element was inserted before place i: the elements from i on moved one place on.
    void inserted(std::size_t i);
    // The element at place i was removed: its identities end, the later ones moved back.
    void removed(std::size_t i);

    // Hands the identities of from and of everything below it to to, whose subtree has the
    // same shape (a copy of from): handles on the original name the copy from now on.
    static void move(unit& from, unit& to);

private:
    struct held {
        std::size_t element;              // the list's element the object was in, or below
        std::vector<std::size_t> path;    // child positions from that element down
        std::shared_ptr<unit*> self;
    };

    // The list's element at place k now; null past its end.
    unit* element(std::size_t k) const;
    static void set_aside(unit& u, std::size_t element, std::vector<std::size_t>& path, std::vector<held>& out);
    // Gives each identity to the object at its path below element(k), k being the element it
    // was set aside from; a null element or a path that leads nowhere ends it.
    template <class Element>
    static void give_back(std::vector<held>& kept, Element element);

    unit& list_;
    std::vector<held> held_;
    bool done_ = false;
};
