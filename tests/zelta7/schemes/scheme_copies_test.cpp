// Schemes and faceplates as values: copies, assignments and moves relink every element to the
// scheme that holds it, a faceplate stays a faceplate, identifiers follow the position.
#include "zelta7/panels/panel_screens.h"
#include "zelta7/schemes/msch_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using K = msch_element_definition;

// Each element gets its position as `left`, so a copy's element order can be checked by value.
msch_screen scheme_of(int elements, const char* caption)
{
    msch_screen s;
    s.set_caption(caption);
    for (int i = 0; i < elements; ++i)
        s.add_element(K::value).left = i;
    return s;
}

::testing::AssertionResult elements_linked_to(const msch_screen& s)
{
    // An element counts as linked when its parent is this scheme and its index is its position in
    // the scheme.
    for (std::size_t i = 0; i < s.child_count(); ++i)
        if (s.child(i).parent() != &s || s.child(i).index() != static_cast<int>(i))
            return ::testing::AssertionFailure() << "element " << i << " is not linked";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(scheme_copies, every_copy_links_its_elements_to_itself)
{
    const msch_screen a = scheme_of(3, "A");
    // A copied element on its own belongs to no scheme: no parent and index -1.
    const msch_element copied(a.at(1));
    EXPECT_EQ(copied.parent(), nullptr);
    EXPECT_EQ(copied.index(), -1);

    const msch_screen copy(a);
    ASSERT_EQ(copy.child_count(), 3u);
    EXPECT_TRUE(elements_linked_to(copy));
    EXPECT_EQ(copy.at(2).left, 2);

    msch_screen b = scheme_of(1, "B");
    // Assignment drops B's single element and caption and takes A's three elements, linked to B. A
    // must stay linked to itself afterwards.
    b = a;
    EXPECT_EQ(b.child_count(), 3u);
    EXPECT_EQ(b.caption, "A");
    EXPECT_TRUE(elements_linked_to(b));
    EXPECT_TRUE(elements_linked_to(a));

    // Moving out of B and move-assigning from a temporary must both leave the elements linked to
    // the new scheme.
    msch_screen moved(std::move(b));
    EXPECT_EQ(moved.child_count(), 3u);
    EXPECT_TRUE(elements_linked_to(moved));
    msch_screen target;
    target = msch_screen(a);
    EXPECT_TRUE(elements_linked_to(target));
}

TEST(scheme_copies, faceplates_stay_faceplates_and_identifiers_follow_the_position)
{
    panel_screens screens;
    for (int i = 0; i < 3; ++i)
        screens.mschs().push_back(scheme_of(1, "S"));
    for (int i = 0; i < 5; ++i)
        screens.faces().push_back(msch_face());
    // The identifier is "MSCH" followed by the position in the list plus one, and "MSCH0" for a
    // scheme in no list. Faceplates count their own list, so faceplate 4 is "MSCH5".
    EXPECT_EQ(screens.mschs().at(2).id_text(), "MSCH3");
    EXPECT_EQ(msch_screen().id_text(), "MSCH0");
    EXPECT_EQ(screens.faces().at(4).id_text(), "MSCH5");
    EXPECT_TRUE(screens.faces().at(4).is_face());
    EXPECT_FALSE(screens.mschs().at(0).is_face());

    // `clone()` through the `unit` base must keep the faceplate type, checked with `dynamic_cast`.
    const std::unique_ptr<unit> clone(screens.faces().at(1).clone());
    const auto* face = dynamic_cast<const msch_face*>(clone.get());
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->is_face());
    const msch_face copy(screens.faces().at(1));
    EXPECT_TRUE(copy.is_face());
}
