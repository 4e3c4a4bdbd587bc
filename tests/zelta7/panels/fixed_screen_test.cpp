// The screens of fixed cell counts (bar 12, info 48, state 400) as their lists and pages use
// them: emptiness, cells through the project file whatever the layout shows, tolerant
// loading, layout values outside their tables, identifiers by position, copies.
#include "common/s11n.h"
#include "support/through_xml.h"
#include "zelta7/panels/panel_screens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a node with count children named name, each cycling through AI1.1 to AI1.8 by i % 8 + 1,
// so child 0 is AI1.1, child 2 is AI1.3 and child 11 is AI1.4 (11 % 8 = 3, plus 1).
s11n::storage node_with_items(const char* name, int count)
{
    s11n::storage node;
    for (int i = 0; i < count; ++i)
        node.put(name, "AI1." + std::to_string(i % 8 + 1));
    return node;
}

} // namespace

// A default screen of each of the three kinds is empty, and setting only the index or only the
// group of a single cell is enough to make it non-empty.
TEST(fixed_screen, empty_while_every_cell_holds_the_empty_reference)
{
    bar_screen bar;
    EXPECT_TRUE(bar.is_empty());
    EXPECT_TRUE(info_screen().is_empty());
    EXPECT_TRUE(state_screen().is_empty());
    // Either word set makes a cell used, valid reference or not.
    bar.items[11].index = 3;
    EXPECT_FALSE(bar.is_empty());
    // Cell 11 is reset first, so in the next check only the group word of cell 0 can make the
    // screen used.
    bar.items[11] = cnumber();
    bar.items[0].group = 40;
    EXPECT_FALSE(bar.is_empty());
    state_screen state;
    state.items[399] = cnumber(cnumber::stage_code, 2);
    EXPECT_FALSE(state.is_empty());
}

TEST(fixed_screen, every_cell_goes_through_the_file_whatever_the_layout_shows)
{
    bar_screen bar;
    // Cell 11 is set under the vert6 orientation, and the load must still bring it back unchanged.
    bar.orientation = bar_orientation_definition::vert6;
    bar.items[7] = cnumber(40, 2);
    bar.items[11] = cnumber(cnumber::regulator_code, 5);
    s11n::storage node;
    bar.save(node);
    bar_screen back;
    // The load reads the node returned by test::through_xml, not the saved node itself.
    back.load(test::through_xml(node));
    EXPECT_TRUE(back == bar);
    EXPECT_EQ(back.items[11], cnumber(cnumber::regulator_code, 5));

    // A default state screen writes its caption, 400 empty cells and its four group captions.
    s11n::storage state_node;
    state_screen().save(state_node);
    int items = 0;
    int groups = 0;
    for (const s11n::storage& child : state_node) {
        if (child.name() == "item") {
            ++items;
            // Each of the 400 empty cells is saved with an empty value.
            EXPECT_EQ(child.value(), "");
        }
        // The comparison yields a bool, which adds 0 or 1 to the group count.
        groups += child.name() == "group";
    }
    EXPECT_EQ(items, 400);
    EXPECT_EQ(groups, 4);
    EXPECT_TRUE(state_node.get_child("caption").value().empty());
}

TEST(fixed_screen, loading_takes_what_it_finds_and_keeps_the_rest)
{
    const struct {
        const char* name;
        s11n::storage node;
        // Cells 0, 2 and 11 after the load of a screen whose cell 11 held REG1.
        const char* cells[3];
    } cases[] = {
        { "15 items: the first 12", node_with_items("item", 15), { "AI1.1", "AI1.3", "AI1.4" } },
        { "3 items: the rest kept", node_with_items("item", 3), { "AI1.1", "AI1.3", "REG1" } },
        { "names compare case-sensitively", node_with_items("Item", 5), { "", "", "REG1" } },
    };
    // Each case starts from a screen with caption "Before" and cell 11 at REG1, so the checks show
    // which cells the load overwrote and which it kept: 15 items fill only cells 0 to 11, 3 items
    // leave cell 11 alone, and children named "Item" are ignored.
    for (const auto& c : cases) {
        bar_screen bar;
        bar.set_caption("Before");
        bar.items[11] = cnumber(cnumber::regulator_code, 0);
        bar.load(c.node);
        EXPECT_EQ(bar.items[0].to_text(), c.cells[0]) << c.name;
        EXPECT_EQ(bar.items[2].to_text(), c.cells[1]) << c.name;
        EXPECT_EQ(bar.items[11].to_text(), c.cells[2]) << c.name;
        // Without "caption" the caption is empty.
        EXPECT_EQ(bar.caption, "") << c.name;
    }

    // "XYZ" does not parse, yet cell 0 becomes empty instead of keeping cnumber(40, 0), and the
    // second item still lands in cell 1.
    s11n::storage garbled;
    garbled.put("caption", "Pumps");
    garbled.put("item", "XYZ");
    garbled.put("item", "AO2.3");
    info_screen info;
    info.items[0] = cnumber(40, 0);
    info.load(garbled);
    EXPECT_TRUE(info.items[0].is_empty());
    EXPECT_EQ(info.items[1], cnumber(121, 2));
    EXPECT_EQ(info.caption, "Pumps");
}

// 7 is outside both tables and falls back to their first row, while 2 is inside the orientation
// table and keeps its own row.
TEST(fixed_screen, a_layout_value_outside_its_table_takes_the_first_row)
{
    EXPECT_EQ(bar_orientation(7).value(), bar_orientation_definition::vert6);
    EXPECT_EQ(info_screen_kind(7).value(), info_screen_kind_definition::normal);
    EXPECT_EQ(bar_orientation(2).value(), bar_orientation_definition::horz12);
}

// Identifiers are 1-based by position in the list, and a screen that belongs to no list reports 0.
TEST(fixed_screen, identifiers_follow_the_position_in_the_list)
{
    panel_screens screens;
    for (int i = 0; i < 3; ++i) {
        screens.bars().push_back(bar_screen());
        screens.infos().push_back(info_screen());
        screens.states().push_back(state_screen());
    }
    EXPECT_EQ(screens.bars().at(2).id_text(), "BAR3");
    EXPECT_EQ(screens.infos().at(0).id_text(), "INFO1");
    EXPECT_EQ(screens.states().at(1).id_text(), "STATE2");
    EXPECT_EQ(bar_screen().id_text(), "BAR0");
    EXPECT_EQ(info_screen().id_text(), "INFO0");
    EXPECT_EQ(state_screen().id_text(), "STATE0");
    // After the first bar is removed, the former third bar is second and reports BAR2.
    screens.bars().remove(0);
    EXPECT_EQ(screens.bars().at(1).id_text(), "BAR2");
}

// A copy has no parent, while assigning it into a listed screen copies every field but leaves the
// target's parent as the list.
TEST(fixed_screen, a_copy_carries_every_field_and_an_assignment_keeps_the_parent)
{
    panel_screens screens;
    screens.infos().push_back(info_screen());
    info_screen source;
    source.set_caption("Boilers");
    source.kind = info_screen_kind_definition::large;
    source.items[47] = cnumber(80, 9);
    const info_screen copy(source);
    EXPECT_EQ(copy.parent(), nullptr);
    info_screen& target = screens.infos().at(0);
    target = copy;
    EXPECT_TRUE(target == source);
    EXPECT_EQ(target.kind.value(), info_screen_kind_definition::large);
    EXPECT_EQ(target.parent(), &screens.infos());

    state_screen states;
    states.set_group_caption(3, "Valves");
    states.items[250] = cnumber(3, 3);
    // clone through the unit base must yield a state_screen that carries its group captions and
    // cells.
    const std::unique_ptr<unit> cloned(states.clone());
    const auto& state_copy = dynamic_cast<const state_screen&>(*cloned);
    EXPECT_EQ(state_copy.group_captions[3], "Valves");
    EXPECT_EQ(state_copy.items[250], cnumber(3, 3));
}
