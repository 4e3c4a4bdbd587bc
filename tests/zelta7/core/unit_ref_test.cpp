// Handles on configuration objects: they follow an object that its list shifts to another
// place, end with an object that is removed or destroyed, and stay on an object that takes
// new settings in place.
#include "zelta7/unit.h"

#include "common/s11n.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/program/block.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

regulator_list regulators(std::size_t n)
{
    regulator_list list;
    for (std::size_t i = 0; i < n; ++i) {
        regulator r;
        r.set_caption("R" + std::to_string(i));
        list.push_back(r);
    }
    return list;
}

std::vector<unit_ref> handles_on(unit& list)
{
    std::vector<unit_ref> out;
    for (std::size_t i = 0; i < list.child_count(); ++i)
        out.emplace_back(&list.child(i));
    return out;
}

// What each handle names now: the caption of its regulator, with its place in the list, or
// "-" once it names nothing.
std::vector<std::string> named(const std::vector<unit_ref>& handles, const regulator_list& list)
{
    std::vector<std::string> out;
    for (const unit_ref& h : handles) {
        const auto* r = dynamic_cast<const regulator*>(h.get());
        if (!r) {
            out.push_back("-");
            continue;
        }
        EXPECT_EQ(r->parent(), &list);
        out.push_back(r->caption + "@" + std::to_string(r->index()));
    }
    return out;
}

struct list_edit {
    const char* what;
    bool insert;
    std::size_t place;
    std::vector<std::string> expected; // for the handles on R0..R3, in that order
};

} // namespace

TEST(unit_ref, handles_follow_their_objects_through_edits_of_their_list)
{
    const std::vector<list_edit> edits = {
        { "remove the first", false, 0, { "-", "R1@0", "R2@1", "R3@2" } },
        { "remove from the middle", false, 1, { "R0@0", "-", "R2@1", "R3@2" } },
        { "remove the last", false, 3, { "R0@0", "R1@1", "R2@2", "-" } },
        { "insert in front", true, 0, { "R0@1", "R1@2", "R2@3", "R3@4" } },
        { "insert in the middle", true, 2, { "R0@0", "R1@1", "R2@3", "R3@4" } },
        { "append", true, 4, { "R0@0", "R1@1", "R2@2", "R3@3" } },
    };
    for (const list_edit& e : edits) {
        SCOPED_TRACE(e.what);
        regulator_list list = regulators(4);
        const std::vector<unit_ref> handles = handles_on(list);
        if (e.insert)
            list.insert(e.place, regulator());
        else
            list.remove(e.place);
        EXPECT_EQ(named(handles, list), e.expected);
    }
}

TEST(unit_ref, a_refused_edit_leaves_every_handle_where_it_was)
{
    regulator_list list = regulators(3);
    const std::vector<unit_ref> handles = handles_on(list);
    EXPECT_THROW(list.remove(3), std::out_of_range);
    EXPECT_THROW(list.insert(9, regulator()), std::out_of_range);
    EXPECT_EQ(named(handles, list), (std::vector<std::string> { "R0@0", "R1@1", "R2@2" }));
}

TEST(unit_ref, objects_below_an_element_go_where_the_element_goes)
{
    program p;
    for (int s = 0; s < 3; ++s) {
        subprogram sub;
        sub.set_caption("S" + std::to_string(s));
        for (int b = 0; b < 3; ++b) {
            block blk(0, static_cast<std::uint16_t>(10 * s + b));
            sub.push_back(blk);
        }
        p.push_back(sub);
    }
    const unit_ref sub2(&p.at(2));
    const unit_ref block21(&p.at(2).at(1));
    const unit_ref block01(&p.at(0).at(1));

    p.remove(0);
    EXPECT_EQ(sub2.get(), &p.at(1));
    EXPECT_EQ(block21.get(), &p.at(1).at(1));
    EXPECT_EQ(p.at(1).at(1).id(), 21);
    EXPECT_EQ(block01.get(), nullptr);

    // A block removed from its own subprogram ends; its subprogram stays.
    p.at(1).remove(1);
    EXPECT_EQ(block21.get(), nullptr);
    EXPECT_EQ(sub2.get(), &p.at(1));
}

TEST(unit_ref, new_settings_in_place_keep_the_handle_and_a_copy_is_another_object)
{
    regulator_list list = regulators(2);
    const unit_ref first(&list.at(0));

    regulator replacement;
    replacement.set_caption("pasted");
    list.at(0) = replacement;
    ASSERT_EQ(first.get(), &list.at(0));
    EXPECT_EQ(list.at(0).caption, "pasted");

    const regulator copy = list.at(0);
    EXPECT_EQ(first.get(), &list.at(0));
    // The copy has handles of its own only when someone takes one.
    const unit_ref on_copy(&copy);
    EXPECT_EQ(on_copy.get(), &copy);
    EXPECT_EQ(first.get(), &list.at(0));

    EXPECT_EQ(unit_ref().get(), nullptr);
    EXPECT_EQ(unit_ref(nullptr).get(), nullptr);
}

TEST(unit_ref, a_list_read_anew_or_destroyed_ends_the_handles_on_its_elements)
{
    auto root = std::make_unique<zelta7>();
    root->regs = regulators(3);
    root->link_children();
    const unit_ref list(&root->regs);
    const unit_ref element(&root->regs.at(1));

    // Loading replaces the elements by those read, as reading the device does.
    s11n::storage saved;
    regulators(3).save(saved);
    root->regs.load(saved);
    EXPECT_EQ(element.get(), nullptr);
    EXPECT_EQ(list.get(), &root->regs);

    root.reset();
    EXPECT_EQ(list.get(), nullptr);
}

TEST(unit_ref, a_move_by_copy_hands_the_handles_over_to_the_copy)
{
    program p;
    subprogram sub;
    sub.set_caption("moved");
    sub.push_back(block(0, 7));
    p.push_back(subprogram());
    p.push_back(sub);
    const unit_ref moved(&p.at(1));
    const unit_ref inner(&p.at(1).at(0));

    // The way the list pages move an element up: copy, remove, insert the copy.
    subprogram copy = p.at(1);
    identity_shift::move(p.at(1), copy);
    p.remove(1);
    EXPECT_EQ(moved.get(), &copy);
    p.insert(0, copy);
    identity_shift::move(copy, p.at(0));

    EXPECT_EQ(moved.get(), &p.at(0));
    EXPECT_EQ(p.at(0).caption(), "moved");
    EXPECT_EQ(inner.get(), &p.at(0).at(0));
    EXPECT_EQ(p.at(0).at(0).id(), 7);
}
