// A panel written into the simulator over zelbus TCP and into a data file, read back and
// verified: a fresh write verifies clean, a changed byte reports its field, and a refused
// command stops the operation with the modes and the protocol's root restored.
#include "panel_test_support.h"

#include "comm/datfile.h"
#include "comm/zelbus.h"
#include "common/validator.h"
#include "support/temp_dir.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace panel_test;

namespace {

// Slot of the panel under test; configured_root gives its module bus address 41 + 2 = 43 and fills
// that slot's channel and stage settings.
constexpr std::size_t position = 2;

// The simulator's device: the panel's identification at zelbus address 1.
std::vector<std::string> panel_device(const panel& p)
{
    // The device argument is "1:", the panel's type code, then bytes 2 and 3 of its packed version
    // as decimals, so the simulated device at zelbus address 1 is built from the same packed
    // version the panel holds.
    const std::vector<std::uint8_t> id = p.ver.pack();
    return {"--device", "1:" + std::to_string(p.ver.modif.value()) + ":" + std::to_string(id[2]) + ":"
                            + std::to_string(id[3])};
}

std::string hex_byte(std::uint8_t b)
{
    // Three characters: two lowercase hex digits and the terminator, e.g. 7 gives "07".
    char text[3];
    std::snprintf(text, sizeof text, "%02x", b);
    return text;
}

version first_letter(version v)
{
    // Keeps the type and verpo and resets only modpo: 1553 cases get 66, 1601 version 2 gets 80,
    // other 1601 cases get 73, e.g. {1601, 1, 77} becomes 73.
    v.modpo = v.modif.value() != device_code::panel_1601 ? 66 : v.verpo == 2 ? 80 : 73;
    return v;
}

class panel_zsim : public ::testing::TestWithParam<device_case> {};

} // namespace

TEST_P(panel_zsim, write_read_verify_over_zelbus)
{
    auto root = configured_root(GetParam(), position);
    panel& p = root->panels[position];
    test::zsim_process sim(panel_device(p));
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    link->root = root.get();
    p.write(*link);
    // A completed write sends the counted command twice; the refused write in the next test sends
    // it once.
    EXPECT_EQ(sim.count(0xD1), 2u);

    validator clean(root.get());
    p.verify(clean, *link);
    EXPECT_EQ(test::texts_of(clean), std::vector<std::string>());

    // The copy keeps channels, regulators and stages, so only the reset panel slot and stage
    // settings have to be filled by the read.
    zelta7 other(*root);
    // A new panel of the type and version number at its first letter: the read takes the
    // device's letter.
    other.panels[position] = panel();
    other.panels[position].set_version(first_letter(p.ver));
    // The interface's number is not in the image.
    other.panels[position].config.net_settings.addr = p.config.net_settings.addr;
    // Cleared so the caption checked below can come only from the device.
    other.stages.at(0).psettings[position] = stage_panel_settings();
    // The read fills objects through the link's root, so the root points at the copy until the
    // header check switches it back.
    link->root = &other;
    other.panels[position].read(*link);
    validator differences(root.get());
    EXPECT_TRUE(p.compare(&differences, other.panels[position])) << test::texts_of(differences).front();
    EXPECT_EQ(other.stages.at(0).psettings[position].caption(), "Heating");

    // The header's address byte, changed in the device.
    link->root = root.get();
    // The poke writes config.addr (7, sent as "07") at the image header's address, and the
    // verification must then report a field named Addr first.
    const std::uint32_t header = p.image_address(2048);
    sim.control("poke " + std::to_string(header) + " " + hex_byte(static_cast<std::uint8_t>(p.config.addr)));
    validator changed(root.get());
    p.verify(changed, *link);
    ASSERT_FALSE(changed.empty());
    EXPECT_NE(changed.messages.front().text.find("Addr"), std::string::npos) << changed.messages.front().text;
}

TEST_P(panel_zsim, a_refused_command_stops_the_operation)
{
    auto root = configured_root(GetParam(), position);
    panel& p = root->panels[position];
    test::zsim_process sim(panel_device(p));
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    link->root = root.get();
    sim.control("fault refuse always 0xC4");
    // With every 0xC4 command refused, the write throws.
    EXPECT_ANY_THROW(p.write(*link));
    // Framed by the opening command only: nothing after the refused write.
    EXPECT_EQ(sim.count(0xD1), 1u);
    // After the throw the link's root and the two global modes are back at their values, the root
    // and 1 and 0.
    EXPECT_EQ(link->root, root.get());
    EXPECT_EQ(panel_text_mode, 1);
    EXPECT_EQ(panel_color_order, 0);

    // Faults are cleared so this write completes and only the verification below meets refusals.
    sim.control("clear");
    p.write(*link);
    sim.control("fault refuse always 0xA8");
    validator report(root.get());
    EXPECT_ANY_THROW(p.verify(report, *link));
    EXPECT_EQ(link->root, root.get());
    EXPECT_EQ(panel_text_mode, 1);
    EXPECT_EQ(panel_color_order, 0);
}

TEST_P(panel_zsim, write_read_verify_through_a_data_file)
{
    test::temp_dir dir;
    // Both file objects below open this same location in the temporary directory.
    const comm::datfile_location location {41, dir.path()};
    auto root = configured_root(GetParam(), position);
    panel& p = root->panels[position];
    {
        // Opened with the packed version for the write; the enclosing block ends this object
        // before the file is opened again for reading.
        comm::datfile file(root.get(), location, p.ver.pack());
        p.write(file);
    }
    {
        comm::datfile file(root.get(), location);
        // The file reports the slot the panel was written from, 2.
        EXPECT_EQ(read_panel_number(file, p.ver), static_cast<int>(position));
        validator clean(root.get());
        p.verify(clean, file);
        EXPECT_EQ(test::texts_of(clean), std::vector<std::string>());
        EXPECT_EQ(file.root, root.get());

        zelta7 other(*root);
        other.panels[position] = panel();
        other.panels[position].set_version(first_letter(p.ver));
        other.panels[position].config.net_settings.addr = p.config.net_settings.addr;
        file.root = &other;
        other.panels[position].read(file);
        validator differences(root.get());
        EXPECT_TRUE(p.compare(&differences, other.panels[position])) << test::texts_of(differences).front();
        file.root = root.get();

        // Reads the byte two past the start of the statistics area, flips its two low bits with
        // 0x03 and writes it back, so the verification must report a Type field first.
        const std::uint32_t stat = stat_address(p) + 2;
        std::uint8_t type = 0;
        file.read_memory(stat, &type, 1);
        type ^= 0x03;
        file.write_memory(stat, &type, 1);
        validator changed(root.get());
        p.verify(changed, file);
        ASSERT_FALSE(changed.empty());
        EXPECT_NE(changed.messages.front().text.find("Type"), std::string::npos) << changed.messages.front().text;
    }
}

// Test names come from case_name, e.g. type_1601_v2_80.
INSTANTIATE_TEST_SUITE_P(types_and_versions, panel_zsim,
                         ::testing::Values(device_case {1553, 1, 67}, device_case {1553, 1, 71},
                                           device_case {1601, 1, 77}, device_case {1601, 2, 80}),
                         [](const ::testing::TestParamInfo<device_case>& info) { return case_name(info.param); });
