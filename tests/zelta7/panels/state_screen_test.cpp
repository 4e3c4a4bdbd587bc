// State screens: the 900-byte record with its cells in panel-grid column order, the project
// file with the group captions, the comparison that verification reports, and validation.
#include "panel_test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "support/through_xml.h"
#include "support/validator_texts.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panel_test;

namespace {

using bytes = std::vector<std::uint8_t>;
using texts = std::vector<std::string>;

// Writes text into n bytes starting at at, cutting it to n and padding the rest with blanks, which
// is how the record holds its fixed-width text fields; "" gives n blanks.
void put_text(bytes& b, std::size_t at, const std::string& text, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        b[at + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

// Stores w low byte first, the byte order the record uses for cell words.
void put_word(bytes& b, std::size_t at, std::uint16_t w)
{
    b[at] = static_cast<std::uint8_t>(w & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(w >> 8);
}

} // namespace

TEST(state_screen, new_screen)
{
    const state_screen s;
    EXPECT_EQ(s.caption, "");
    EXPECT_EQ(s.group_captions[0], "Group 1");
    EXPECT_EQ(s.group_captions[3], "Group 4");
    for (const cnumber& c : s.items)
        ASSERT_TRUE(c.is_empty());
    // format_id takes a zero-based index and names the screen one-based, so index 2 gives
    // "STATE3".
    EXPECT_EQ(state_screen::format_id(2), "STATE3");
}

TEST(state_screen, record_lays_cells_out_by_grid_column)
{
    state_screen s;
    s.set_caption("Boiler house, line two");
    s.set_group_caption(1, "Pumps and valves of line 2");
    s.set_group_caption(3, "");
    // A flat index is group*100 + column*10 + row. Groups 0 and 1 sit side by side, with 2 and 3
    // below them, so a cell lands at x = column + 10*(group%2), y = row + 10*(group/2) on a 20 by
    // 20 grid.
    s.items[0] = cnumber(0, 0);       // DI1.1, flat index 0
    s.items[101] = cnumber(40, 3);    // group 1, column 0, row 1: x 10, y 1
    s.items[210] = cnumber(81, 2);    // group 2, column 1, row 0: x 1, y 10
    s.items[399] = cnumber(120, 7);   // group 3, column 9, row 9: x 19, y 19
    s.items[57] = cnumber(cnumber::regulator_code, 4);

    // Main caption is 19 bytes at 0, group captions are 20 bytes each at 20, 40, 60 and 80, and
    // cells are one word each from 100, with cell x,y at 100 + 2*(20*x + y), column by column.
    bytes expected(900, 0);
    put_text(expected, 0, "Boiler house, line ", 19);
    put_text(expected, 20, "Group 1", 20);
    put_text(expected, 40, "Pumps and valves of ", 20);
    put_text(expected, 60, "Group 3", 20);
    put_text(expected, 80, "", 20);
    // DI1.1 encodes as 1, not 0, so a zero word can mean an empty cell. Cell 101 (x 10, y 1) is
    // record cell 201. Cell 210 (x 1, y 10) is record cell 30, at byte 160. Cell 399 (x 19, y 19)
    // is at byte 898.
    put_word(expected, 100, 1);
    put_word(expected, 100 + 2 * 201, 644);
    put_word(expected, 160, 973);
    put_word(expected, 898, 1368);
    // Cell 57: group 0, column 5, row 7.
    put_word(expected, 100 + 2 * (20 * 5 + 7), 1685);

    bytes record(900, 0);
    encode_state_screen(s, record.data());
    EXPECT_TRUE(record == expected);

    state_screen back;
    // Cell 5 is x 0, y 5, whose record word stays zero, so it must decode empty: decode rewrites
    // every cell, not only the non-zero ones.
    back.items[5] = cnumber(0, 5);
    decode_state_screen(back, record.data());
    // Decoding drops trailing blanks, so the 19-byte cut keeps "line" without its space and an
    // all-blank field gives "".
    EXPECT_EQ(back.caption, "Boiler house, line");
    EXPECT_EQ(back.group_captions[1], "Pumps and valves of");
    EXPECT_EQ(back.group_captions[3], "");
    EXPECT_TRUE(back.items[5].is_empty());
    EXPECT_EQ(back.items[0], cnumber(0, 0));
    EXPECT_EQ(back.items[101], cnumber(40, 3));
    EXPECT_EQ(back.items[210], cnumber(81, 2));
    EXPECT_EQ(back.items[399], cnumber(120, 7));
    EXPECT_EQ(back.items[57], cnumber(cnumber::regulator_code, 4));
    // What the record cannot carry is not a difference.
    EXPECT_TRUE(back == s);
    // A caption that differs within the 20 bytes the record holds does count as a difference.
    back.set_group_caption(1, "Pumps and valves of_");
    EXPECT_FALSE(back == s);
}

TEST(state_screen, project_file)
{
    state_screen s;
    s.set_caption("Line 1");
    s.set_group_caption(2, "Valves & <drives>");
    // The captions share one name, so they are element texts, whose outer blanks a load drops:
    // a caption keeps that form from the start, control characters as the blanks shown.
    s.set_group_caption(1, "\t Pumps\tone\r\n");
    EXPECT_EQ(s.group_captions[1], "Pumps one");
    s.items[17] = cnumber(80, 9);
    s.items[399] = cnumber(3, 15);
    s11n::storage node;
    s.save(node);
    std::vector<std::string> names;
    for (const s11n::storage& child : node)
        names.push_back(child.name());
    // Nodes come in a fixed order: one caption node, one node per each of the 400 cells, then one
    // per group caption. So index 400 is the last cell and index 401 is the first group.
    ASSERT_EQ(names.size(), 1u + 400 + 4);
    EXPECT_EQ(names.front(), "caption");
    EXPECT_EQ(names[400], "item");
    EXPECT_EQ(names[401], "group");

    state_screen back;
    // The node goes through test::through_xml before the load, so the group 2 caption with & and
    // angle brackets has to survive the XML form unchanged.
    back.load(test::through_xml(node));
    EXPECT_TRUE(back == s);
    EXPECT_EQ(back.caption, "Line 1");
    EXPECT_EQ(back.group_captions[2], "Valves & <drives>");
    EXPECT_EQ(back.group_captions[1], "Pumps one");

    // Group captions without a node keep theirs; a fifth node is ignored.
    s11n::storage older;
    older.put("caption", "Old");
    older.put("group", "First");
    state_screen partly;
    partly.set_group_caption(1, "Kept");
    // Group nodes fill the captions by position: the single node sets group 0, while group 1,
    // which has no node, keeps "Kept".
    partly.load(older);
    EXPECT_EQ(partly.group_captions[0], "First");
    EXPECT_EQ(partly.group_captions[1], "Kept");
    s11n::storage more;
    for (int g = 0; g < 5; ++g)
        more.put("group", "G" + std::to_string(g));
    state_screen five;
    five.load(more);
    // The fifth "group" node, G4, has no slot; the load skips it, and the first four still land.
    EXPECT_EQ(five.group_captions[3], "G3");
}

TEST(state_screen, comparison)
{
    zelta7 root;
    state_screens& group = root.panels[0].screens.states();
    group.push_back(state_screen());
    state_screen& mine = group.at(0);
    state_screen theirs = mine;
    // The screen caption is not part of ==, so changing only the caption keeps the copies equal.
    theirs.set_caption("Not compared");
    EXPECT_TRUE(mine == theirs);

    theirs.set_group_caption(0, "Other");
    theirs.set_group_caption(2, "Also other");
    theirs.items[0] = cnumber(0, 1);
    theirs.items[123] = cnumber(40, 0);
    validator report(&root);
    // compare returns false on any difference and reports each through the validator, with every
    // message pointing at the screen compare was called on.
    EXPECT_FALSE(mine.compare(&report, theirs));
    // The two changed group captions give a single "Group caption" line. Cell texts are one-based:
    // cell 0 reads group 1, row 1, column 1, and cell 123 (group 1, column 2, row 3) reads "Group
    // 2: Item r4 c3".
    EXPECT_EQ(test::texts_of(report), (texts {"Group caption", "Group 1: Item r1 c1 ", "Group 2: Item r4 c3 "}));
    for (const validator_message& m : report.messages)
        EXPECT_EQ(m.object, &mine);
}

namespace {

// Sets up module 1553 at address 41, panel 0 at version 1553.1.71 and one empty state screen. run
// validates the states group afresh each call and refills fields and kinds alongside the texts.
class state_validation : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.modules.make_module(1553, false).address = 41;
        pn().set_version(panel_version(1553, 1, 71));
        pn().screens.states().push_back(state_screen());
    }
    panel& pn() { return root.panels[0]; }
    state_screen& screen() { return pn().screens.states().at(0); }
    texts run()
    {
        validator v(&root);
        pn().screens.states().validate(v);
        return test::texts_of(v, fields, kinds);
    }

    zelta7 root;
    std::vector<int> fields;
    std::vector<int> kinds;
};

} // namespace

TEST_F(state_validation, new_screen_has_no_channels)
{
    // A screen with every cell empty gives one warning, with field 0.
    EXPECT_EQ(run(), (texts {"No any channels"}));
    EXPECT_EQ(fields, (std::vector<int> {0}));
    EXPECT_EQ(kinds, (std::vector<int> {validator::warning}));
}

TEST_F(state_validation, cells)
{
    // Channel 80,1 is the discrete output DO1.2, typed PWM here, which a state screen refuses.
    auto& pwm = static_cast<discrete_output&>(*root.chans.find_channel(cnumber(80, 1)));
    pwm.enabled = true;
    pwm.type = out_type_definition::pwm;
    auto& hand_ao = static_cast<analog_output&>(*root.chans.find_channel(cnumber(120, 2)));
    hand_ao.enabled = true;
    hand_ao.is_hand = true;
    root.chans.find_channel(cnumber(0, 4))->enabled = true;
    screen().items[3] = cnumber(80, 1);
    screen().items[5] = cnumber(2, 30);  // no such channel
    screen().items[6] = cnumber(0, 4);
    screen().items[7] = cnumber(40, 0);  // disabled
    screen().items[250] = cnumber(120, 2);
    const std::string disabled_ai = root.chans.find_channel(cnumber(40, 0))->display_name();

    // Messages follow cell order, and fields carries the cell indices. Cell 6, an enabled input,
    // gives none. Cell 250, a hand-assigned output, gives none at version 71.
    EXPECT_EQ(run(), (texts {"Channel DO1.2 can't be PWM or RIM", " DI3.31 is invalid", " " + disabled_ai + " is disabled"}));
    EXPECT_EQ(fields, (std::vector<int> {3, 5, 7}));
    EXPECT_EQ(kinds, (std::vector<int> {1, 0, 0}));

    // Hand-assigned outputs are refused below software version 67.
    pn().set_version(panel_version(1553, 1, 66));
    const std::string version = pn().ver.to_string();
    EXPECT_EQ(run(), (texts {"Channel DO1.2 can't be PWM or RIM", " DI3.31 is invalid", " " + disabled_ai + " is disabled",
                             "State screen in panel 1 version " + version + " can't have hand assigned chan AO1.3"}));
    // The version message is not tied to a cell, so its field is -1. Here it comes last, after the
    // messages for cells 3 to 7.
    EXPECT_EQ(fields, (std::vector<int> {3, 5, 7, -1}));
    // DO1.2 becomes a hand-assigned signal output. It no longer draws the PWM message but falls
    // under the version rule, so there are still four messages, with DO1.2's first.
    pwm.type = out_type_definition::signal;
    pwm.is_hand = true;
    const texts both = run();
    ASSERT_EQ(both.size(), 4u);
    EXPECT_EQ(both[0], "State screen in panel 1 version " + version + " can't have hand assigned chan DO1.2");
    // From version 67 hand assignment is accepted, so only the invalid and disabled cells remain.
    pn().set_version(panel_version(1553, 1, 67));
    EXPECT_EQ(run(), (texts {" DI3.31 is invalid", " " + disabled_ai + " is disabled"}));
}
