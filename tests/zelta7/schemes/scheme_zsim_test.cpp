// Schemes, faceplates and pictures written into the simulator over zelbus TCP, verified and
// read back; the pictures travel in 256-byte chunks, and the chunk size comes back after a fault.
#include "../panels/panel_test_support.h"

#include "comm/zelbus.h"
#include "common/validator.h"
#include "support/full_config_schemes.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panel_test;

namespace {

// The configured panel sits at panels[position] in every test here.
constexpr std::size_t position = 1;

std::vector<std::string> device_of(const panel& p, const std::vector<std::string>& more = {})
{
    // The device argument takes the modification and bytes 2 and 3 of the packed version; the
    // extra arguments, such as a memory size, follow it.
    const std::vector<std::uint8_t> id = p.ver.pack();
    std::vector<std::string> args {"--device", "1:" + std::to_string(p.ver.modif.value()) + ":"
                                                   + std::to_string(id[2]) + ":" + std::to_string(id[3])};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

} // namespace

TEST(scheme_zsim, a_filled_panel_verifies_clean_and_reads_back)
{
    for (const device_case c : {device_case{1601, 2, 80}, device_case{1553, 1, 71}}) {
        auto root = configured_root(c, position);
        panel& p = root->panels[position];
        test::fill_schemes(p);
        test::zsim_process sim(device_of(p));
        auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
        link->root = root.get();
        // The write switches to 256-byte chunks only for pictures, and afterwards the link is back
        // at its earlier chunk size of 200.
        p.write(*link);
        EXPECT_EQ(link->chunk_size(), 200u);

        validator clean(root.get());
        p.verify(clean, *link);
        EXPECT_EQ(test::texts_of(clean), std::vector<std::string>()) << case_name(c);

        // The copy keeps the configuration but gets empty screens. The link is pointed at it, so
        // the read resolves references against the copy.
        zelta7 other(*root);
        other.panels[position].screens = panel_screens();
        other.panels[position].screens.link_children();
        link->root = &other;
        {
            const panel_mode_guard modes(is_1601(p));
            other.panels[position].screens.mschs().read(*link);
        }
        const panel_mode_guard modes(is_1601(p));
        validator differences(root.get());
        // compare returns true when equal; on failure the first difference text is printed.
        EXPECT_TRUE(p.screens.compare(&differences, other.panels[position].screens, nullptr))
            << test::texts_of(differences).front();
    }
}

TEST(scheme_zsim, pictures_travel_in_256_byte_chunks)
{
    auto root = configured_root({1553, 1, 76}, position);
    panel& p = root->panels[position];
    msch_screen s;
    s.bg_image = test::picture_bytes(2560, 5);
    p.screens.mschs().push_back(s);
    test::zsim_process sim(device_of(p));
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    link->root = root.get();
    // The clear resets the simulator's request counts, so only requests of this write are counted.
    sim.control("clear");
    p.screens.mschs().write(*link);
    // The count byte, one record of 19622 bytes in 200-byte chunks, the size table, and the
    // background in ten chunks of 256.
    EXPECT_EQ(sim.count(0xC4), 1u + 99u + 1u + 10u);
    EXPECT_EQ(link->chunk_size(), 200u);
}

TEST(scheme_zsim, the_chunk_size_comes_back_after_a_fault)
{
    auto root = configured_root({1553, 1, 76}, position);
    panel& p = root->panels[position];
    msch_screen s;
    s.bg_image = test::picture_bytes(20000, 5);
    p.screens.mschs().push_back(s);
    // The picture area ends inside the background: its write fails half-way.
    test::zsim_process sim(device_of(p, {"--memory-size", "530000"}));
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    link->root = root.get();
    // The fault must leave the link at the size set here, 120, and not at the picture chunk size.
    link->set_chunk_size(120);
    EXPECT_THROW(p.screens.mschs().write(*link), unit::write_error);
    EXPECT_EQ(link->chunk_size(), 120u);
    // Chunk sizes are accepted only from 1 up to max_chunk_size; 0 and max + 1 throw.
    EXPECT_THROW(link->set_chunk_size(0), std::invalid_argument);
    EXPECT_THROW(link->set_chunk_size(comm::zelbus::max_chunk_size + 1), std::invalid_argument);
}
