// The base of every configuration object, and the small helpers the whole model shares.
//
// Objects are saved, loaded, written to a device, read, verified and validated only through
// the non-virtual wrappers of unit; the do_ operations behind them are the classes' own
// work. The wrappers report progress to the protocol's hook and decide how errors travel
// through nested objects: the innermost failing object names itself once, and an interrupt
// of the user reaches the caller of the outermost wrapper unchanged.
#pragma once

#include "common/exception.h"
#include "common/translation.h"

#include <boost/operators.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace s11n {
class storage;
}
class protocol;
class process_hook;
class unit_ref;
class identity_shift;
class validator;
class zelta7;

class unit : boost::equality_comparable<unit> {
public:
    // The errors of the wrappers. Each names the unit concerned: its message is the
    // translated "%s: <kind> error. %s" filled with the unit's display name and the inner
    // error's text.
    class save_error : public exception {
    public:
        save_error(const unit& u, const std::string& text);
        save_error(const save_error&) = default;
        ~save_error() noexcept override;
    };
    class load_error : public exception {
    public:
        load_error(const unit& u, const std::string& text);
        load_error(const load_error&) = default;
        ~load_error() noexcept override;
    };
    class read_error : public exception {
    public:
        read_error(const unit& u, const std::string& text);
        read_error(const read_error&) = default;
        ~read_error() noexcept override;
    };
    class write_error : public exception {
    public:
        write_error(const unit& u, const std::string& text);
        write_error(const write_error&) = default;
        ~write_error() noexcept override;
    };
    class verify_error : public exception {
    public:
        verify_error(const unit& u, const std::string& text);
        verify_error(const verify_error&) = default;
        ~verify_error() noexcept override;
    };

    // Ends a long device operation that the user interrupted. Raised from inside the
    // progress calls of a process_hook; every unit operation lets it pass unchanged.
    class interrupt_exception : public exception {
    public:
        explicit interrupt_exception(const std::string& message);
        interrupt_exception(const interrupt_exception&) = default;
        ~interrupt_exception() noexcept override;
    };

    unit() noexcept;
    // A copy starts unlinked; its owner links it. It is an object of its own: the handles on
    // the original do not reach it.
    unit(const unit&) noexcept;
    // The target keeps its own parent link, and stays the object its handles name.
    unit& operator=(const unit&) noexcept;
    virtual ~unit();

    virtual std::size_t child_count() const = 0;
    virtual const unit& child(std::size_t i) const = 0;
    virtual unit& child(std::size_t i) = 0;
    // The translated name under which the object is shown.
    virtual std::string display_name() const = 0;
    // The short identifier; numbered objects answer their default names.
    virtual std::string id_text() const;
    // Links child i, and its whole subtree, to this object.
    virtual void link_child(std::size_t i);
    // A new heap copy; the caller owns it.
    virtual unit* clone() const = 0;

    // The object holding this one as a child; null when not in a tree.
    unit* parent() const noexcept { return parent_; }
    // The configuration root above this object; null for an object outside a tree and for
    // the root itself.
    zelta7* root() const;
    // The position among the parent's children; -1 without a parent or when the parent
    // does not hold this very object.
    int index() const;
    // Links every child; owners call it after copying or moving children into place.
    void link_children();

    void save(s11n::storage& node) const;
    void load(const s11n::storage& node);
    void write(protocol& p);
    void read(protocol& p);
    void verify(validator& report, protocol& p);
    void validate(validator& store);

protected:
    // Writes the object's keyed values and children into a node the caller made and named.
    virtual void do_save(s11n::storage& node) const = 0;
    virtual void do_load(const s11n::storage& node) = 0;
    // Transfer the object's device-image records.
    virtual void do_write(protocol& p) = 0;
    virtual void do_read(protocol& p) = 0;
    // Reads the device's records and records every difference in the report.
    virtual void do_verify(validator& report, protocol& p) = 0;
    // Records each problem of the object in the store.
    virtual void do_validate(validator& store) = 0;

    void set_parent(unit* parent) noexcept { parent_ = parent; }
    // Makes part, which this object holds without counting it among its children, belong to
    // this object's tree: its parent is this object, its own subtree is linked.
    void adopt(unit& part);

private:
    friend class unit_ref;
    friend class identity_shift;

    unit* parent_;
    // Where this object is, shared with the handles on it (unit_ref); made by the first
    // handle. Destroying the object ends it, which the handles see.
    mutable std::shared_ptr<unit*> self_;
};

// A unit without children.
class leaf_unit : public unit {
public:
    ~leaf_unit() override;
    std::size_t child_count() const override;
    // There is no child to give: std::out_of_range "leaf unit".
    const unit& child(std::size_t i) const override;
    unit& child(std::size_t i) override;
};

// The text as an operator panel can show it: characters the panel lacks become blanks and
// trailing white space goes. Setters of panel-visible texts store this form.
std::string to_panel_text(const std::string& text);
// True when both texts look the same on a panel.
bool panel_text_equal(const std::string& a, const std::string& b);
// The text with each control character (a byte below 0x20, and DEL) as a blank, and nothing
// else changed: the form of a line that a panel shows, kept with its padding. A project file
// gives such a text back as it was saved.
std::string blank_control_characters(const std::string& text);

// 5-6-5 colours as a panel keeps them: with the colour order at 1 the two 5-bit fields are
// exchanged, otherwise the value passes unchanged.
std::uint16_t color565_load(std::uint16_t stored);
void color565_store(std::uint16_t& place, std::uint16_t colour);
// The same for a little-endian field inside a device-image buffer.
std::uint16_t color565_load(const std::uint8_t* field);
void color565_store(std::uint8_t* field, std::uint16_t colour);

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
