// Buttons that open screens by position: which buttons count for which list, the listing that
// refuses a removal, and the numbers after a removal or an exchange, on the panel that owns
// the list only, whatever the screens' captions.
#include "zelta7/schemes/screen_buttons.h"

#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include "support/scheme_buttons.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using K = msch_element_definition;
using numbers = std::vector<std::uint32_t>;
using namespace test;

// Panel 1 with two schemes of one caption and a faceplate without one, their buttons watched;
// panel 2 with buttons of the same numbers.
class button_panels {
public:
    button_panels()
    {
        panel& p = root_.panels[0];
        for (int i = 0; i < 2; ++i) {
            p.screens.mschs().push_back(msch_screen());
            // Two schemes of one caption.
            p.screens.mschs().at(i).set_caption("Pumps");
        }
        p.screens.faces().push_back(msch_face());
        p.screens.faces().at(0).caption.clear();

        msch_screen& first = p.screens.mschs().at(0);
        first.add_element(K::value);
        watch(face_button(first, 2));                    // Button [2]
        watch(switch_button(first, to_bar, 1));          // Button [3]
        watch(switch_button(first, to_trend, 3));        // Button [4]
        watch(switch_button(first, to_scheme, 1));       // Button [5]
        msch_element& checkbox = face_button(first, 2);  // Button [6]: no plain button
        checkbox.butt_mode = msch_button_mode_definition::checkbox;
        watch(checkbox);
        watch(switch_button(first, to_bar, 7));          // Button [7]: names no screen

        msch_screen& second = p.screens.mschs().at(1);
        watch(switch_button(second, to_info, 0));        // Button [1]
        watch(switch_button(second, to_state, 2));       // Button [2]
        watch(face_button(second, 0));                   // Button [3]
        msch_element& by_channel = face_button(second, 2);
        by_channel.is_ref_num = true;                    // Button [4]: its face from a channel
        watch(by_channel);
        watch(switch_button(second, to_warn, 1));        // Button [5]: no list of the panel

        msch_screen& face = p.screens.faces().at(0);
        watch(face_button(face, 2));                     // Button [1] on a faceplate
        watch(switch_button(face, to_bar, 0));           // Button [2]

        // The same numbers on another panel.
        panel& other = root_.panels[1];
        other.screens.mschs().push_back(msch_screen());
        other_.push_back(&face_button(other.screens.mschs().at(0), 2));
        other_.push_back(&switch_button(other.screens.mschs().at(0), to_bar, 1));
    }

    void watch(msch_element& e) { watched_.push_back(&e); }

    numbers watched_numbers() const
    {
        numbers out;
        for (const msch_element* e : watched_)
            out.push_back(e->move_button ? e->butt_move_num : e->butt_mnemo_num);
        return out;
    }

    panel& owner() { return root_.panels[0]; }

    zelta7 root_;
    std::vector<msch_element*> watched_;
    std::vector<msch_element*> other_;
};

class screen_buttons : public ::testing::Test, protected button_panels {};

} // namespace

TEST_F(screen_buttons, a_screen_that_a_button_of_its_panel_opens_is_listed)
{
    const struct {
        screen_list list;
        std::size_t n;
        const char* text;
    } cases[] = {
        { screen_list::faces, 2, "Face 3 used in:\n - Panel 1 Pumps: Button [2] chan\n - Panel 1 : Button [1] chan\n" },
        { screen_list::faces, 0, "Face 1 used in:\n - Panel 1 Pumps: Button [3] chan\n" },
        { screen_list::faces, 1, "" },
        { screen_list::bars, 1, "Screen 2 used in:\n - Panel 1 Pumps: Button [3] chan\n" },
        { screen_list::bars, 0, "Screen 1 used in:\n - Panel 1 : Button [2] chan\n" },
        { screen_list::trends, 3, "Screen 4 used in:\n - Panel 1 Pumps: Button [4] chan\n" },
        { screen_list::schemes, 1, "Screen 2 used in:\n - Panel 1 Pumps: Button [5] chan\n" },
        { screen_list::infos, 0, "Screen 1 used in:\n - Panel 1 Pumps: Button [1] chan\n" },
        { screen_list::states, 2, "Screen 3 used in:\n - Panel 1 Pumps: Button [2] chan\n" },
        { screen_list::states, 1, "" },
        { screen_list::trends, 1, "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screen_usage(owner(), c.list, c.n), c.text) << static_cast<int>(c.list) << " " << c.n;
        EXPECT_EQ(buttons_opening(owner(), c.list, c.n).empty(), std::string(c.text).empty());
    }
    EXPECT_EQ(face_usage(owner(), 2), screen_usage(owner(), screen_list::faces, 2));
    // The other panel's buttons open its own screens.
    EXPECT_EQ(screen_usage(root_.panels[1], screen_list::faces, 2).substr(0, 24), "Face 3 used in:\n - Panel");
    EXPECT_EQ(buttons_opening(root_.panels[1], screen_list::faces, 2).size(), 1u);
}

TEST(screen_buttons_renumbered, follow_their_screens_through_removals_and_exchanges)
{
    // Watched, in order: face 2, bar 1, trend 3, scheme 1, checkbox (face 2), bar 7, info 0,
    // state 2, face 0, by channel (face 2), warning 1, on the faceplate: face 2, bar 0.
    const struct {
        const char* name;
        screen_list list;
        std::vector<int> map;
        numbers after;
    } cases[] = {
        { "faceplate 1 of 3 removed", screen_list::faces, removal_map(3, 1),
            { 1, 1, 3, 1, 2, 7, 0, 2, 0, 2, 1, 1, 0 } },
        { "faceplates 0 and 2 exchanged", screen_list::faces, exchange_map(3, 0, 2),
            { 0, 1, 3, 1, 2, 7, 0, 2, 2, 2, 1, 0, 0 } },
        { "bar 0 of 2 removed", screen_list::bars, removal_map(2, 0), { 2, 0, 3, 1, 2, 7, 0, 2, 0, 2, 1, 2, 0 } },
        { "schemes 0 and 1 exchanged", screen_list::schemes, exchange_map(2, 0, 1),
            { 2, 1, 3, 0, 2, 7, 0, 2, 0, 2, 1, 2, 0 } },
        { "trend 1 of 5 removed", screen_list::trends, removal_map(5, 1), { 2, 1, 2, 1, 2, 7, 0, 2, 0, 2, 1, 2, 0 } },
        { "infos 0 and 1 exchanged", screen_list::infos, exchange_map(2, 0, 1),
            { 2, 1, 3, 1, 2, 7, 1, 2, 0, 2, 1, 2, 0 } },
        { "state 0 of 3 removed", screen_list::states, removal_map(3, 0), { 2, 1, 3, 1, 2, 7, 0, 1, 0, 2, 1, 2, 0 } },
    };
    for (const auto& c : cases) {
        button_panels fresh;
        renumber_screen_buttons(fresh.owner(), c.list, c.map);
        EXPECT_EQ(fresh.watched_numbers(), c.after) << c.name;
        EXPECT_EQ(fresh.other_[0]->butt_mnemo_num, 2u) << c.name;
        EXPECT_EQ(fresh.other_[1]->butt_move_num, 1u) << c.name;
    }
}

TEST(screen_button_maps, removal_and_exchange)
{
    EXPECT_EQ(removal_map(4, 1), (std::vector<int> { 0, -1, 1, 2 }));
    EXPECT_EQ(removal_map(1, 0), (std::vector<int> { -1 }));
    EXPECT_EQ(exchange_map(3, 0, 2), (std::vector<int> { 2, 1, 0 }));
    EXPECT_EQ(exchange_map(3, 2, 1), (std::vector<int> { 0, 2, 1 }));
}
