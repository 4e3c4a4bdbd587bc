// Panel users written with their panel, read back and verified, on the recording protocol for
// every type and version whose layout differs and against the simulator: a fresh write
// verifies clean (short layout and packed passwords included), a changed byte reports its
// field, and panels below 71 leave the block alone.
#include "panel_test_support.h"

#include "comm/zelbus.h"
#include "common/validator.h"
#include "support/validator_texts.h"
#include "support/zsim_support.h"
#include "zelta7/panels/rig_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace panel_test;

namespace {

// Slot 4: configured_root puts this panel's module at bus address 45.
constexpr std::size_t users_position = 4;

rig_password device_password(const std::string& text)
{
    // Value-initialised, so bytes past the text stay zero; a longer text is cut to the field's
    // size.
    rig_password p {};
    std::memcpy(p.data(), text.data(), std::min<std::size_t>(text.size(), p.size()));
    return p;
}

// Users as the dialog leaves them: digits only where the panel packs its passwords.
void configure_users(panel& p)
{
    // Packed panels get an eight-digit password, text panels a sixteen-character one.
    const bool packed = rig_packed_passwords(p.ver);
    rig_list& list = p.rigs;
    list.enabled = true;
    list.auto_logon_user = 1;
    list.logoff = cnumber(85, 4);
    rig& a = list.at(0);
    a.enabled = true;
    a.set_caption("Operator");
    a.pass = device_password(packed ? "13572468" : "Operator-key-16!");
    a.timeout = 600;
    a.logon = cnumber(80, 0);
    a.mnemos[1] = attribute_type_definition::edit;
    a.trends[4] = attribute_type_definition::view;
    a.bars[5] = attribute_type_definition::view;
    a.states[2] = attribute_type_definition::edit;
    a.regs = attribute_type_definition::full;
    a.time = attribute_type_definition::edit;
    rig& b = list.at(3);
    b.enabled = true;
    b.set_caption("Engineer");
    b.pass = device_password(packed ? "99990000" : "engineer");
    b.infos[15] = attribute_type_definition::edit;
    b.lims = attribute_type_definition::edit;
}

class rig_device : public ::testing::TestWithParam<device_case> {};

std::string rig_case_name(const ::testing::TestParamInfo<device_case>& info)
{
    return case_name(info.param);
}

} // namespace

TEST_P(rig_device, write_read_verify)
{
    auto root = configured_root(GetParam(), users_position);
    panel& p = root->panels[users_position];
    configure_users(p);
    recording_protocol proto(p.ver.pack(), root.get());
    p.write(proto);

    // Where the block lies for this type and version, and how long it is.
    const std::uint32_t at = rig_list::block_address(p);
    const std::uint32_t size = rig_block_size(rig_layout_of(p.ver));
    // Only a write that starts exactly at the block address counts as the users' block.
    const auto written = std::find_if(proto.writes.begin(), proto.writes.end(),
                                      [&](const recording_protocol::write_op& w) { return w.address == at; });
    // Below 71 no write may start at the block address, and nothing more is checked.
    if (p.ver.modpo < 71) {
        EXPECT_EQ(written, proto.writes.end());
        return;
    }
    ASSERT_NE(written, proto.writes.end());
    {
        // The block goes out in the panel's character set.
        const panel_mode_guard modes(is_1601(p));
        EXPECT_TRUE(written->data == p.rigs.pack(p.ver));
    }
    // The whole block goes out in a single write.
    EXPECT_EQ(written->data.size(), size);

    // A verification against the recorded memory reports nothing.
    EXPECT_EQ(verify_against_written(p, proto, root.get()), std::vector<std::string>());

    zelta7 other(*root);
    other.panels[users_position] = panel();
    other.panels[users_position].set_version(p.ver);
    other.panels[users_position].config.net_settings.addr = p.config.net_settings.addr;
    recording_protocol reader(p.ver.pack(), &other);
    // The reader serves the bytes the write recorded.
    reader.memory = proto.memory;
    panel& back = other.panels[users_position];
    back.read(reader);
    EXPECT_EQ(back.rigs.at(0).caption(), "Operator");
    EXPECT_EQ(back.rigs.logoff, cnumber(85, 4));
    EXPECT_EQ(back.rigs.at(3).lims.value(), attribute_type_definition::edit);
    validator differences(root.get());
    EXPECT_TRUE(p.compare(&differences, back)) << test::texts_of(differences).front();

    // Changed bytes: user 4's flags, user 1's caption, the list's switch.
    const std::uint32_t record = rig_record_size(rig_layout_of(p.ver));
    // Offsets follow the block's record table: in the full layout user 4's enabled flag is at at +
    // 4 + 3 * 128 + 36 = at + 424; user 1's caption starts at at + 4, so at + 6 is its third
    // character; byte 0 of the block is the list's switch.
    const std::uint32_t flags = rig_layout_of(p.ver) == rig_layout::full ? 36 : 24;
    const struct {
        std::uint32_t address;
        std::uint8_t mask;
        std::vector<std::string> texts;
    } changes[] = {
        {at + 4 + 3 * record + flags, 0x01, {"Rig: Enabled"}},
        {at + 4 + 2, 0x01, {"Rig: Caption"}},
        {at, 0x01, {"Rigs: Enabled"}},
    };
    // Each change starts from a fresh copy of the written memory, so every verification sees
    // exactly one flipped bit and the expected texts name only its field.
    for (const auto& c : changes) {
        recording_protocol changed(p.ver.pack(), root.get());
        changed.memory = proto.memory;
        changed.memory[c.address] = static_cast<std::uint8_t>(changed.memory[c.address] ^ c.mask);
        validator report(root.get());
        p.verify(report, changed);
        // On failure the message shows the changed byte's offset inside the block.
        EXPECT_EQ(test::texts_of(report), c.texts) << c.address - at;
    }
}

// 70 is included so that a panel below 71 is checked to write no block.
INSTANTIATE_TEST_SUITE_P(types_and_versions, rig_device,
                         ::testing::Values(device_case {1553, 1, 70}, device_case {1553, 1, 71},
                                           device_case {1553, 1, 74}, device_case {1553, 1, 75},
                                           device_case {1601, 1, 73}, device_case {1601, 1, 76},
                                           device_case {1601, 1, 77}, device_case {1601, 1, 78},
                                           device_case {1601, 1, 80}, device_case {1601, 2, 80}),
                         rig_case_name);

TEST(rig_device_errors, a_failed_read_keeps_the_list)
{
    auto root = configured_root(device_case {1601, 1, 80}, users_position);
    panel& p = root->panels[users_position];
    configure_users(p);
    recording_protocol proto(p.ver.pack(), root.get());
    // Writing the list alone sends just its block.
    p.rigs.write(proto);
    ASSERT_EQ(proto.writes.size(), 1u);

    // A copy needs set_owner before it has a block to read, as the loose list below shows.
    rig_list changed(p.rigs);
    changed.set_owner(&p);
    changed.at(0).set_caption("Changed");
    changed.enabled = false;
    const rig_list before(changed);
    recording_protocol failing(p.ver.pack(), root.get());
    failing.memory = proto.memory;
    // The very first read fails.
    failing.fail_read_at = 0;
    // The failed read throws and leaves every field as it was, including the caption and switch
    // changed on the copy.
    EXPECT_THROW(changed.read(failing), unit::read_error);
    EXPECT_TRUE(changed.compare(nullptr, before));
    EXPECT_EQ(changed.at(0).caption(), "Changed");
    EXPECT_FALSE(changed.enabled);

    // Without its panel a list has no block to transfer.
    rig_list loose;
    recording_protocol nothing(p.ver.pack(), root.get());
    loose.write(nothing);
    loose.read(nothing);
    EXPECT_TRUE(nothing.writes.empty());
    EXPECT_TRUE(nothing.reads.empty());
}

class rig_zsim : public ::testing::TestWithParam<device_case> {};

TEST_P(rig_zsim, a_fresh_write_verifies_clean_and_reads_back)
{
    auto root = configured_root(GetParam(), users_position);
    panel& p = root->panels[users_position];
    configure_users(p);
    // A user still on its default password: on a packed panel only its first eight characters
    // reach the device, and those are what is compared.
    p.rigs.at(5).enabled = true;
    const std::vector<std::uint8_t> id = p.ver.pack();
    // The same device string as in the panel simulator tests: the type code and bytes 2 and 3 of
    // the packed version.
    test::zsim_process sim({"--device", "1:" + std::to_string(p.ver.modif.value()) + ":" + std::to_string(id[2]) + ":"
                                            + std::to_string(id[3])});
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    link->root = root.get();
    p.write(*link);

    validator clean(root.get());
    p.verify(clean, *link);
    EXPECT_EQ(test::texts_of(clean), std::vector<std::string>());

    zelta7 other(*root);
    other.panels[users_position] = panel();
    other.panels[users_position].set_version(p.ver);
    other.panels[users_position].config.net_settings.addr = p.config.net_settings.addr;
    link->root = &other;
    other.panels[users_position].read(*link);
    const rig_list& back = other.panels[users_position].rigs;
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.at(3).caption(), "Engineer");
    // User 6's default password is sixteen '6' characters; a packed panel returns the first eight
    // followed by the filler's characters from index 8, while a text panel returns user 1's
    // password unchanged.
    if (rig_packed_passwords(p.ver))
        EXPECT_EQ(std::string(back.at(5).pass.begin(), back.at(5).pass.end()),
                  "66666666" + std::string(rig_password_filler + 8));
    else
        EXPECT_EQ(back.at(0).pass, p.rigs.at(0).pass);
    validator differences(root.get());
    // Only the users' lists are compared here.
    EXPECT_TRUE(p.rigs.compare(&differences, back)) << test::texts_of(differences).front();
}

INSTANTIATE_TEST_SUITE_P(types_and_versions, rig_zsim,
                         ::testing::Values(device_case {1553, 1, 74}, device_case {1553, 1, 75},
                                           device_case {1601, 1, 78}, device_case {1601, 2, 80}),
                         rig_case_name);
