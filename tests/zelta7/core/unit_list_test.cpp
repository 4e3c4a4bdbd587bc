/*
 * Checks the unit list containers: insert, remove, resize, copy, move and assignment must keep
 * each element's parent link on its list and its index equal to its place. Positions past the end
 * throw out_of_range with the list's text and leave the list as it was. verify must report a count
 * mismatch once and still compare the common pairs. item counts its live objects so leaks and
 * double deletes show, list_of adds the overrides a concrete list needs, and holder gives a list a
 * parent of its own; inline record arrays, std::array arrays and owning pointer arrays go through
 * the same checks.
 */
#include "zelta7/unit_list.h"

#include "common/validator.h"

#include "support/error_text.h"
#include "support/inert_unit.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using test::out_of_range_text;

// A numbered leaf that compares its number.
class item : public test::inert<leaf_unit> {
public:
    // Number of item objects that exist now: each constructor adds one and the destructor
    // subtracts one, so tests reset it to zero and read it after lists are destroyed.
    static int alive;

    explicit item(int v = 0) : value(v) { ++alive; }
    // The copy is a new object, so it counts in alive like the other constructor.
    item(const item& o) : test::inert<leaf_unit>(o), value(o.value) { ++alive; }
    // Assignment creates no object, so alive is left unchanged.
    item& operator=(const item&) = default;
    ~item() override { --alive; }

    std::string display_name() const override { return "item " + std::to_string(value); }
    // The caller owns the returned object; the tests hold it in a unique_ptr.
    unit* clone() const override { return new item(*this); }

    // Records "Value" under this item's scope when the numbers differ, so the item shown as "item
    // 2" gives the message "item 2: Value"; the result is whether the numbers match.
    bool compare(validator* store, const item& other) const
    {
        const validator::scope s(store, this, display_name());
        return s.check(value == other.value, "Value");
    }
    // Compares only the number, like compare, and is what list equality uses in these tests.
    friend bool operator==(const item& a, const item& b) { return a.value == b.value; }

    int value;
};
int item::alive = 0;

// The operations every concrete list adds.
template <class Base>
class list_of : public test::inert<Base> {
public:
    using test::inert<Base>::inert;
    // Every list built from list_of shows as "list", which verify records as the source of its
    // count message.
    std::string display_name() const override { return "list"; }
    unit* clone() const override { return new list_of(*this); }
};

using item_deque = list_of<unit_list<item, unit, std::deque<item>>>;
using item_fixed = list_of<unit_array<item, 5, unit, std::array>>;

// An owner holding a list, so that the list itself has a parent.
class holder : public test::inert<unit> {
public:
    // Links the member list to this holder, so list.parent() is the holder and the assignment
    // tests can check that a target keeps its parent.
    holder() { link_children(); }
    item_deque list;

    // The list is the only child, whatever index is asked for.
    std::size_t child_count() const override { return 1; }
    const unit& child(std::size_t) const override { return list; }
    unit& child(std::size_t) override { return list; }
    std::string display_name() const override { return "holder"; }
    unit* clone() const override { return nullptr; }
};

// Collects the numbers in iteration order, so a list can be compared with a vector literal.
template <class L>
std::vector<int> values(const L& l)
{
    std::vector<int> v;
    for (const item& i : l)
        v.push_back(i.value);
    return v;
}

// Every element has the list as parent and sits at its own index.
template <class L>
void expect_linked(const L& l)
{
    for (std::size_t i = 0; i < l.child_count(); ++i) {
        EXPECT_EQ(l.child(i).parent(), &l) << "child " << i;
        EXPECT_EQ(l.child(i).index(), static_cast<int>(i)) << "child " << i;
    }
}

// Appends the numbers in order; make({}) gives an empty list.
item_deque make(std::initializer_list<int> vs)
{
    item_deque l;
    for (int v : vs)
        l.push_back(item(v));
    return l;
}

TEST(unit_list, insert_at_each_position_and_past_the_end)
{
    // On a two-element list, positions 0, 1 and 2 cover the front, the middle and the position
    // equal to the size, which appends; for example pos 1 gives {1, 9, 2}.
    for (std::size_t pos = 0; pos <= 2; ++pos) {
        item_deque l = make({1, 2});
        l.insert(pos, item(9));
        std::vector<int> expected {1, 2};
        expected.insert(expected.begin() + pos, 9);
        EXPECT_EQ(values(l), expected);
        expect_linked(l);
    }
    item_deque l = make({1, 2});
    // Position 3 is past size 2; the insert throws with "item_list::insert" and the list is left
    // unchanged.
    EXPECT_EQ(out_of_range_text([&] { l.insert(3, item(9)); }), "item_list::insert");
    EXPECT_EQ(values(l), (std::vector<int> {1, 2}));
    expect_linked(l);
}

TEST(unit_list, remove_relinks_and_refuses_positions_at_the_size)
{
    item_deque l = make({1, 2, 3});
    // Removing the first element shifts the others down, so their indices must be renumbered to 0
    // and 1.
    l.remove(0);
    EXPECT_EQ(values(l), (std::vector<int> {2, 3}));
    expect_linked(l);
    // Unlike insert, remove refuses a position equal to the size: 2 on a two-element list throws.
    EXPECT_EQ(out_of_range_text([&] { l.remove(2); }), "item_list::remove");
    EXPECT_EQ(values(l), (std::vector<int> {2, 3}));

    item_deque one = make({7});
    one.remove(0);
    EXPECT_EQ(one.child_count(), 0u);
    EXPECT_EQ(out_of_range_text([&] { one.remove(0); }), "item_list::remove");
}

TEST(unit_list, element_access_is_checked)
{
    item_deque l = make({1, 2});
    EXPECT_EQ(l.at(1).value, 2);
    // at and child, const or not, all give the same "item_list::at" text for a position at or past
    // the size.
    EXPECT_EQ(out_of_range_text([&] { (void)l.at(2); }), "item_list::at");
    EXPECT_EQ(out_of_range_text([&] { (void)l.child(2); }), "item_list::at");
    const item_deque& c = l;
    EXPECT_EQ(out_of_range_text([&] { (void)c.child(5); }), "item_list::at");
}

TEST(unit_list, copies_link_their_own_elements_and_start_unlinked)
{
    holder h;
    h.list.push_back(item(1));
    h.list.push_back(item(2));
    ASSERT_EQ(h.list.parent(), &h);

    // A copy does not take the source's parent, but its elements are linked to the copy, and the
    // source's elements stay linked to the source.
    item_deque copy(h.list);
    EXPECT_EQ(copy.parent(), nullptr);
    expect_linked(copy);
    expect_linked(h.list);
    EXPECT_EQ(values(copy), (std::vector<int> {1, 2}));

    // A clone follows the same rule: it has no parent, and its elements name the clone.
    std::unique_ptr<unit> cloned(h.list.clone());
    EXPECT_EQ(cloned->parent(), nullptr);
    EXPECT_EQ(cloned->child(1).parent(), cloned.get());

    item_deque moved(std::move(copy));
    expect_linked(moved);
}

TEST(unit_list, assignment_keeps_the_target_parent)
{
    holder h;
    h.list.push_back(item(1));
    const item_deque other = make({4, 5, 6});
    // Copy assignment replaces the elements but keeps h as the list's parent; the source keeps its
    // own links.
    h.list = other;
    EXPECT_EQ(h.list.parent(), &h);
    EXPECT_EQ(values(h.list), (std::vector<int> {4, 5, 6}));
    expect_linked(h.list);
    expect_linked(other);

    item_deque temp = make({8});
    h.list = std::move(temp);
    EXPECT_EQ(h.list.parent(), &h);
    EXPECT_EQ(values(h.list), (std::vector<int> {8}));
    expect_linked(h.list);
}

TEST(unit_list, append_and_resize_link_the_new_elements)
{
    // Reset so that the count covers only this block's objects.
    item::alive = 0;
    {
        item_deque l;
        l.push_back(item(1));
        expect_linked(l);
        // Growing to 4 fills with default items of value 0 and links them; shrinking to 1 destroys
        // the other three, leaving one live item.
        l.resize(4);
        EXPECT_EQ(values(l), (std::vector<int> {1, 0, 0, 0}));
        expect_linked(l);
        l.resize(1);
        EXPECT_EQ(values(l), (std::vector<int> {1}));
        EXPECT_EQ(item::alive, 1);
    }
    EXPECT_EQ(item::alive, 0);
}

TEST(unit_list, fixed_arrays_always_hold_their_capacity)
{
    // An array over std::array always holds its five elements, default-constructed and linked from
    // construction on.
    item_fixed f;
    EXPECT_EQ(f.child_count(), 5u);
    expect_linked(f);
    const item_fixed copy = f;
    EXPECT_EQ(copy.child_count(), 5u);
    expect_linked(copy);
    EXPECT_EQ(out_of_range_text([&] { (void)f.child(5); }), "item_list::at");
}

TEST(unit_list, lists_compare_element_by_element)
{
    EXPECT_EQ(make({1, 2}), make({1, 2}));
    EXPECT_NE(make({1, 2}), make({1, 3}));
    // Lists of different lengths are unequal even when the shorter is a prefix of the longer.
    EXPECT_NE(make({1, 2}), make({1, 2, 3}));
}

TEST(item_list, verify_reports_the_count_once_and_still_compares_the_pairs)
{
    const item_deque project = make({1, 2, 3});
    const item_deque device = make({1, 5});
    validator store;
    // Project {1,2,3} against device {1,5}: the counts differ, so "Items count" is recorded once
    // against the project list with source "list". Then the two common pairs are compared: 1 and 1
    // pass, and 2 against 5 adds "item 2: Value" for project.at(1). The third item has no partner
    // and gets no message.
    EXPECT_FALSE(project.verify(&store, device, &project));
    ASSERT_EQ(store.messages.size(), 2u);
    EXPECT_EQ(store.messages[0].text, "Items count");
    EXPECT_EQ(store.messages[0].object, &project);
    EXPECT_EQ(store.messages[0].source, "list");
    EXPECT_EQ(store.messages[1].text, "item 2: Value");
    EXPECT_EQ(store.messages[1].object, &project.at(1));
}

TEST(item_list, verify_compares_every_pair_and_without_a_store_only_answers)
{
    const item_deque a = make({1, 2, 3});
    const item_deque b = make({9, 2, 9});
    validator store;
    // Equal counts give no count message; positions 0 and 2 differ, so there are two messages.
    EXPECT_FALSE(a.verify(&store, b, &a));
    EXPECT_EQ(store.messages.size(), 2u);

    // With a null store verify only returns the result; the store still holds its two messages
    // afterwards.
    EXPECT_TRUE(a.verify(nullptr, make({1, 2, 3}), &a));
    EXPECT_FALSE(a.verify(nullptr, make({1, 2}), &a));
    EXPECT_TRUE(make({}).verify(&store, make({}), &a));
    EXPECT_EQ(store.messages.size(), 2u);

    const item_fixed f1, f2;
    EXPECT_TRUE(f1.verify(&store, f2, &f1));
}

// A comparison that needs the owner is found without a specialisation.
struct owned_record {
    int v = 0;
    // This form takes a third argument, the owner given to verify, so its message names the owner
    // and not the record; verify picks it for owned_record without a specialisation.
    bool compare(validator* store, const owned_record& o, const unit* owner) const
    {
        return validator::check(validator::scope(store, owner, "rec"), v == o.v, "V");
    }
    bool operator==(const owned_record& o) const { return v == o.v; }
};

TEST(item_array, records_in_an_inline_array)
{
    item_array<owned_record, 3, array> a;
    for (int v : {1, 2, 3})
        a.push_back(owned_record {v});
    // With three records the array is full: position 1 is refused by the container with
    // "array::insert", while position 4, past the size, gets the list's "item_list::insert", so
    // the position check comes first.
    EXPECT_EQ(out_of_range_text([&] { a.insert(1, owned_record {9}); }), "array::insert");
    EXPECT_EQ(out_of_range_text([&] { a.insert(4, owned_record {9}); }), "item_list::insert");
    EXPECT_EQ(a.size(), 3u);
    a.remove(0);
    EXPECT_EQ(a.at(0).v, 2);
    EXPECT_EQ(out_of_range_text([&] { a.remove(2); }), "item_list::remove");
    EXPECT_EQ(out_of_range_text([&] { (void)a.at(2); }), "item_list::at");

    // b differs from a only at index 1, so exactly one message, "rec: V", recorded against owner.
    item_array<owned_record, 3, array> b = a;
    b.at(1).v = 7;
    item owner;
    validator store;
    EXPECT_FALSE(a.verify(&store, b, &owner));
    ASSERT_EQ(store.messages.size(), 1u);
    EXPECT_EQ(store.messages[0].text, "rec: V");
    EXPECT_EQ(store.messages[0].object, &owner);
}

TEST(item_array, fixed_std_array_records)
{
    // An array over std::array always has size 12, and container() gives direct access to the
    // elements.
    item_array<int, 12, std::array> a {};
    EXPECT_EQ(a.size(), 12u);
    a.at(11) = 4;
    EXPECT_EQ(a.container()[11], 4);
    EXPECT_EQ(out_of_range_text([&] { (void)a.at(12); }), "item_list::at");
}

// ---- pointer arrays of polymorphic objects ----------------------------------------------

class item_ptrs : public test::inert<unit_array<item, 3, unit, ptr_array>> {
public:
    item_ptrs() = default;
    item_ptrs(const item_ptrs&) = delete;
    std::string display_name() const override { return "ptrs"; }
    unit* clone() const override { return nullptr; }
    // Appends a new item that the array then owns and links only the new last element.
    void add(int v)
    {
        container().push_back(new item(v));
        link_child(size() - 1);
    }
};

TEST(unit_array, pointer_arrays_delete_what_they_erase)
{
    item::alive = 0;
    {
        item_ptrs p;
        EXPECT_EQ(p.child_count(), 0u);
        p.add(1);
        p.add(2);
        expect_linked(p);
        EXPECT_EQ(values(p), (std::vector<int> {1, 2}));
        // Remove deletes the pointed-to object: alive goes from 2 to 1, then to 0.
        p.remove(0);
        EXPECT_EQ(item::alive, 1);
        expect_linked(p);
        p.remove(0);
        EXPECT_EQ(p.child_count(), 0u);
        EXPECT_EQ(item::alive, 0);
        EXPECT_EQ(out_of_range_text([&] { p.remove(0); }), "item_list::remove");
        // This last element is left for the array's destructor, which must delete it for alive to
        // return to 0.
        p.add(3);
    }
    EXPECT_EQ(item::alive, 0);
}

TEST(unit_array, swapping_pointer_arrays_keeps_every_object)
{
    item::alive = 0;
    item_ptrs a, b;
    a.add(1);
    b.add(2);
    b.add(3);
    // Swapping the containers moves the pointers without relinking them, so each side relinks its
    // children by hand; no object is created or destroyed, and alive stays 3.
    a.container().swap(b.container());
    a.link_children();
    b.link_children();
    EXPECT_EQ(item::alive, 3);
    EXPECT_EQ(values(a), (std::vector<int> {2, 3}));
    expect_linked(a);
    expect_linked(b);
}

} // namespace
