// Bar and info screens written into the simulator with their panel over zelbus TCP: a fresh
// write verifies clean, reads back into empty groups, and a screen count above a group's
// capacity in the device is refused by the read.
#include "panel_test_support.h"

#include "comm/zelbus.h"
#include "common/validator.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bar_info_zsim {

constexpr std::size_t position = 4;

std::vector<std::string> simulated(const panel& p)
{
    const std::vector<std::uint8_t> id = p.ver.pack();
    return {"--device", "1:" + std::to_string(p.ver.modif.value()) + ":" + std::to_string(id[2]) + ":"
                            + std::to_string(id[3])};
}

// The configured panel with screens up to both capacities; the slots that follow a
// cascaded regulator stay empty, as the panel cannot show them.
void add_screens(zelta7& root, panel& p)
{
    for (std::size_t b = 0; b < bar_screens::capacity; ++b) {
        bar_screen s;
        s.set_caption("Bar screen " + std::to_string(b + 1));
        s.orientation = bar_orientation(static_cast<std::uint32_t>(b % 3));
        for (std::uint32_t k = 0; k < 12; ++k)
            s.items[k] = cnumber(static_cast<std::uint32_t>((b * 12 + k) % 160), k % 8);
        s.items[3] = cnumber(cnumber::regulator_code, static_cast<std::uint32_t>(b % root.regs.size()));
        if (root.regs.at(b % root.regs.size()).casc)
            s.items[4] = cnumber();
        p.screens.bars().push_back(s);
    }
    for (std::size_t n = 0; n < info_screens::capacity; ++n) {
        info_screen s;
        s.set_caption("Info screen " + std::to_string(n + 1));
        s.kind = info_screen_kind(static_cast<std::uint32_t>(n % 2));
        for (std::uint32_t i = 0; i < 48; ++i)
            s.items[i] = i % 5 == n % 5 ? cnumber() : cnumber((i + static_cast<std::uint32_t>(n)) % 160, i % 8);
        p.screens.infos().push_back(s);
    }
}

class bar_info_panel_zsim : public ::testing::TestWithParam<panel_test::device_case> {};

TEST_P(bar_info_panel_zsim, a_fresh_write_verifies_clean_and_reads_back)
{
    auto root = panel_test::configured_root(GetParam(), position);
    panel& p = root->panels[position];
    add_screens(*root, p);
    test::zsim_process sim(simulated(p));
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    link->root = root.get();
    p.write(*link);

    validator clean(root.get());
    p.verify(clean, *link);
    EXPECT_EQ(test::texts_of(clean), std::vector<std::string>());

    zelta7 other(*root);
    panel& q = other.panels[position];
    q.screens = panel_screens();
    q.screens.link_children();
    link->root = &other;
    {
        const panel_mode_guard modes(panel_test::is_1601(p));
        q.screens.bars().read(*link);
        q.screens.infos().read(*link);
    }
    validator differences(root.get());
    EXPECT_TRUE(p.screens.bars().items_type::verify(&differences, q.screens.bars(), nullptr))
        << test::texts_of(differences).front();
    EXPECT_TRUE(p.screens.infos().items_type::verify(&differences, q.screens.infos(), nullptr))
        << test::texts_of(differences).front();
    EXPECT_EQ(q.screens.bars().at(23).caption, "Bar screen 24");
    EXPECT_EQ(q.screens.infos().at(15).caption, "Info screen 16");

    // One screen past each capacity in the device (the poke takes hexadecimal): the reads
    // refuse it and keep the groups.
    const std::uint32_t header = p.image_address(2048);
    sim.control("poke " + std::to_string(header + 8) + " 19");
    sim.control("poke " + std::to_string(header + 9) + " 11");
    link->root = root.get();
    EXPECT_THROW(q.screens.bars().read(*link), unit::read_error);
    EXPECT_THROW(q.screens.infos().read(*link), unit::read_error);
    EXPECT_EQ(q.screens.bars().size(), 24u);
    EXPECT_EQ(q.screens.infos().size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(layouts, bar_info_panel_zsim,
                         ::testing::Values(panel_test::device_case {1553, 1, 67}, panel_test::device_case {1553, 1, 70},
                                           panel_test::device_case {1553, 1, 75}, panel_test::device_case {1601, 1, 77},
                                           panel_test::device_case {1601, 1, 78}, panel_test::device_case {1601, 2, 80}),
                         [](const auto& info) { return panel_test::case_name(info.param); });

} // namespace bar_info_zsim
