/*
 * Tests the fixed-capacity array<T, N>, whose count and elems members are public, and ptr_array,
 * which owns heap objects through such an array. Insert, erase and element access are checked
 * against count and throw std::out_of_range, whose messages name the failing operation. counted
 * tracks live objects so the ptr_array tests can see each delete.
 */
#include "common/array.h"
#include "common/ptr_array.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

template <std::size_t N>
std::vector<int> contents(const array<int, N>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

// Returns the message of the std::out_of_range that f throws, or "no error" if it throws none.
// Other exception types pass through.
template <class F>
std::string out_of_range_text(F f)
{
    try {
        f();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "no error";
}

// More than 4 values would throw from push_back, which reports "array::insert".
array<int, 4> make(std::initializer_list<int> values)
{
    array<int, 4> a;
    for (int v : values)
        a.push_back(v);
    return a;
}

TEST(array, insert_moves_the_tail_up_and_counts)
{
    struct {
        std::initializer_list<int> start;
        std::size_t pos;
        int value;
        std::vector<int> expected;
    } cases[] = {
        {{}, 0, 7, {7}},
        {{1, 2}, 0, 7, {7, 1, 2}},
        {{1, 2}, 1, 7, {1, 7, 2}},
        {{1, 2}, 2, 7, {1, 2, 7}},
        {{1, 2, 3}, 3, 7, {1, 2, 3, 7}},
    };
    // insert returns an iterator at the inserted position. The last case fills the array to its
    // capacity of 4.
    for (const auto& c : cases) {
        array<int, 4> a = make(c.start);
        const auto at = a.insert(a.begin() + c.pos, c.value);
        EXPECT_EQ(at, a.begin() + c.pos);
        EXPECT_EQ(contents(a), c.expected);
    }
}

TEST(array, insert_of_an_element_of_the_same_array_keeps_its_value)
{
    array<int, 4> a = make({1, 2, 3});
    // Inserting at the front moves elems[2] from 3 to 2, so the value has to be taken before the
    // tail moves. The expected {3, 1, 2, 3} proves that it is.
    a.insert(a.begin(), a.elems[2]);
    EXPECT_EQ(contents(a), (std::vector<int> {3, 1, 2, 3}));
}

TEST(array, refused_insertions_leave_the_array_unchanged)
{
    array<int, 4> a = make({1, 2});
    // Position 3 lies past count 2, and insertion is allowed only up to the end.
    EXPECT_EQ(out_of_range_text([&] { a.insert(a.begin() + 3, 9); }), "array::insert");
    EXPECT_EQ(contents(a), (std::vector<int> {1, 2}));

    array<int, 4> full = make({1, 2, 3, 4});
    // A full array refuses every position, including the end at 4.
    for (std::size_t pos : {0u, 2u, 4u}) {
        EXPECT_EQ(out_of_range_text([&] { full.insert(full.begin() + pos, 9); }), "array::insert");
        EXPECT_EQ(contents(full), (std::vector<int> {1, 2, 3, 4}));
    }
    // push_back fails with "array::insert", which shows that it goes through insert.
    EXPECT_EQ(out_of_range_text([&] { full.push_back(9); }), "array::insert");
}

TEST(array, erase_moves_the_tail_down_and_leaves_the_freed_slot)
{
    array<int, 4> a = make({1, 2, 3});
    const auto at = a.erase(a.begin() + 1);
    EXPECT_EQ(at, a.begin() + 1);
    EXPECT_EQ(contents(a), (std::vector<int> {1, 3}));
    // erase only moves the tail down and lowers count; the old last value stays in its slot.
    EXPECT_EQ(a.elems[2], 3); // not in use any more, not cleared either

    a.erase(a.begin() + 1);
    a.erase(a.begin());
    EXPECT_TRUE(a.empty());
}

TEST(array, erase_at_or_past_the_end_is_refused)
{
    array<int, 4> a = make({1, 2});
    EXPECT_EQ(out_of_range_text([&] { a.erase(a.end()); }), "array::erase");
    EXPECT_EQ(out_of_range_text([&] { a.erase(a.begin() + 3); }), "array::erase");
    array<int, 4> none;
    // Erasing from an empty array is refused like any position at or past end().
    EXPECT_EQ(out_of_range_text([&] { none.erase(none.begin()); }), "array::erase");
    EXPECT_EQ(contents(a), (std::vector<int> {1, 2}));
}

TEST(array, element_access_is_checked_against_the_count)
{
    array<int, 4> a = make({5, 6});
    EXPECT_EQ(a[1], 6);
    EXPECT_EQ(a.at(0), 5);
    // operator[] is checked as well and reports "array::at", just like at().
    EXPECT_EQ(out_of_range_text([&] { (void)a[2]; }), "array::at");
    const array<int, 4>& c = a;
    EXPECT_EQ(out_of_range_text([&] { (void)c.at(3); }), "array::at");
    array<int, 4> none;
    // back() on an empty array fails through at().
    EXPECT_EQ(out_of_range_text([&] { (void)none.back(); }), "array::at");
}

TEST(array, copies_take_every_slot_and_compare_only_what_is_in_use)
{
    array<int, 4> a = make({1, 2, 3});
    a.erase(a.begin() + 2);
    const array<int, 4> b = a;
    EXPECT_EQ(b.count, 2u);
    // Copying takes every slot, including the unused elems[2] left by erase.
    EXPECT_EQ(b.elems[2], 3);

    array<int, 4> c = make({1, 2});
    // a still holds 3 in its unused elems[2], yet it equals c, because comparison looks only at
    // the first count elements.
    EXPECT_EQ(a, c);
    c.push_back(4);
    EXPECT_NE(a, c);
}

// ---- ptr_array ---------------------------------------------------------------------------

struct counted {
    // Shared by every ptr_array test, so each test resets it to 0 before use.
    static int alive;
    int id;
    explicit counted(int i) : id(i) { ++alive; }
    ~counted() { --alive; }
};
int counted::alive = 0;

TEST(ptr_array, owns_the_objects_in_use)
{
    counted::alive = 0;
    {
        ptr_array<counted, 3> p;
        EXPECT_EQ(p.size(), 0u);
        // Every slot starts as nullptr.
        for (counted* slot : p.items.elems)
            EXPECT_EQ(slot, nullptr);
        p.push_back(new counted(1));
        p.push_back(new counted(2));
        EXPECT_EQ(counted::alive, 2);
        EXPECT_EQ(p.back()->id, 2);
    }
    // Leaving the scope deleted both objects in use.
    EXPECT_EQ(counted::alive, 0);
}

TEST(ptr_array, erase_deletes_one_object_and_closes_the_gap)
{
    counted::alive = 0;
    ptr_array<counted, 3> p;
    p.push_back(new counted(1));
    p.erase(0);
    EXPECT_EQ(p.size(), 0u);
    EXPECT_EQ(counted::alive, 0);

    for (int i = 1; i <= 3; ++i)
        p.push_back(new counted(i));
    p.erase(1);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0]->id, 1);
    EXPECT_EQ(p[1]->id, 3);
    EXPECT_EQ(counted::alive, 2);

    // An index out of range is refused with the array's own message, and no object is deleted.
    EXPECT_EQ(out_of_range_text([&] { p.erase(2); }), "array::erase");
    EXPECT_EQ(counted::alive, 2);
    p.clear();
    EXPECT_EQ(p.size(), 0u);
    EXPECT_EQ(counted::alive, 0);
}

TEST(ptr_array, swap_moves_objects_without_deleting_any)
{
    counted::alive = 0;
    ptr_array<counted, 3> a, b;
    a.push_back(new counted(1));
    a.push_back(new counted(2));
    b.push_back(new counted(3));
    counted* first = a[0];
    // Only the pointers change places, so no object is destroyed and b now holds the very object a
    // had at index 0.
    a.swap(b);
    EXPECT_EQ(counted::alive, 3);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0]->id, 3);
    EXPECT_EQ(b[0], first);
}

TEST(ptr_array, a_full_array_refuses_and_leaves_the_object_to_the_caller)
{
    counted::alive = 0;
    ptr_array<counted, 1> p;
    p.push_back(new counted(1));
    // extra lives on the stack, so a refused push_back must not take ownership. Deleting it would
    // free stack memory.
    counted extra(2);
    EXPECT_EQ(out_of_range_text([&] { p.push_back(&extra); }), "ptr_array::push_back");
    EXPECT_EQ(p.size(), 1u);
    EXPECT_EQ(out_of_range_text([&] { (void)p[1]; }), "array::at");
}

} // namespace
