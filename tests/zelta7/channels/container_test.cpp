/*
 * Tests the zelta7 channels container: its four group lists, lookup of groups and channels by text
 * and by cnumber code, saving and loading through storage, copying, and checks that span groups.
 * The fixture installs a fake channel environment and a fake_nodes check environment through
 * scoped overrides, and points fake_nodes at the fixture's own container, so references resolved
 * with a null zelta7 are expected to land in that container. Group codes come in blocks of 40 per
 * kind: DI from 0, AI from 40, DO from 80 and AO from 120. The fill helper gives every channel
 * distinct values, so a round trip that loses or moves a channel fails comparison. The root tests
 * repeat save, load and compare through a whole zelta7, and verify channels against a device copy.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

#include <memory>
#include <stdexcept>

using namespace channels_test;
using strings = std::vector<std::string>;

namespace {

// Answers check_environment queries with whatever the test puts in its fields, ignoring the zelta7
// argument; groups listed in groups are exempt from the not-assigned warning in
// unserved_input_groups.
class fake_nodes : public check_environment {
public:
    channels* chans = nullptr;
    std::vector<cnumber> groups;
    channels* config_channels(const zelta7*) const override { return chans; }
    std::vector<cnumber> node_groups(const zelta7*) const override { return groups; }
};

class container_test : public ::testing::Test {
protected:
    fake_environment env;
    // Declared after env so that env exists when the override binds it; members are destroyed in
    // reverse order, so the override ends before env goes away.
    channel_environment::scoped_override use {env};
    fake_nodes nodes;
    // Same ordering rule as above: nodes must be constructed before this override and outlive it.
    check_environment::scoped_override use_nodes {nodes};
    std::unique_ptr<channels> chans = std::make_unique<channels>();

    // Links the fake to the container only after construction; without this, config_channels
    // returns nullptr and lookups through a null zelta7 find nothing.
    void SetUp() override { nodes.chans = chans.get(); }
};

// Parallel tables indexed in the order of the container's child lists: name prefix, channels per
// group and first group code. For example, AI5 has code 40 + 4 = 44 and holds 8 channels.
const char* const kinds[] = {"DI", "AI", "DO", "AO"};
const std::uint32_t sizes[] = {16, 8, 10, 8};
const std::uint32_t first_codes[] = {0, 40, 80, 120};

TEST_F(container_test, structure_and_names)
{
    EXPECT_EQ(chans->display_name(), "Channels");
    ASSERT_EQ(chans->child_count(), 4u);
    const strings names {"DI Groups", "AI Groups", "DO Groups", "AO Groups"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(chans->child(i).display_name(), names[i]);
        EXPECT_EQ(chans->child(i).parent(), chans.get());
    }
    // An index past the four lists must throw instead of returning anything.
    EXPECT_THROW(chans->child(4), std::out_of_range);
}

TEST_F(container_test, every_group_and_channel_by_reference_and_name)
{
    for (std::size_t k = 0; k < 4; ++k)
        for (std::uint32_t g = 0; g < 40; ++g) {
            // Builds group names such as "AI7" for k = 1 and g = 6; group numbers in names are
            // one-based.
            const std::string name = (boost::format("%s%d") % kinds[k] % (g + 1)).str();
            const channel_group* group = chans->find_group(name);
            ASSERT_NE(group, nullptr) << name;
            EXPECT_EQ(group->id_text(), name);
            // Group lookup by name is expected to ignore case.
            EXPECT_EQ(chans->find_group(to_lower(name)), group);
            const cnumber group_ref = cnumber::from_group(first_codes[k] + g);
            EXPECT_EQ(chans->find_group(group_ref), group) << name;
            // Resolving with a null root goes through the check environment, which returns the
            // fixture's container.
            EXPECT_EQ(group_ref.resolve(static_cast<const zelta7*>(nullptr)), group) << name;
            // A group-only reference never names a channel.
            EXPECT_EQ(chans->find_channel(group_ref), nullptr);
            for (std::uint32_t i = 0; i < sizes[k]; ++i) {
                // Channel indexes in cnumber are zero-based, while id_text is one-based:
                // cnumber(44, 2) reads as "AI5.3".
                const cnumber r(first_codes[k] + g, i);
                const channel* ch = chans->find_channel(r);
                ASSERT_NE(ch, nullptr);
                EXPECT_EQ(ch->parent(), group);
                EXPECT_EQ(cnumber::from_channel(*ch), r);
                EXPECT_EQ(ch->id_text(), (boost::format("%s.%d") % name % (i + 1)).str());
            }
            // An index equal to the group size is one past the last channel, so nothing is found.
            EXPECT_EQ(chans->find_channel(cnumber(first_codes[k] + g, sizes[k])), nullptr);
        }
}

TEST_F(container_test, lookups_that_find_nothing)
{
    // Code 45 is AI6 (45 − 40 + 1), and index 7 is its eighth and last channel; index 8 is past
    // the end.
    EXPECT_EQ(chans->find_channel(cnumber(45, 7))->id_text(), "AI6.8");
    EXPECT_EQ(chans->find_channel(cnumber(45, 8)), nullptr);
    // Code 160 is the first code past the AO block (120 + 40).
    EXPECT_EQ(chans->find_channel(cnumber(160, 0)), nullptr);
    EXPECT_EQ(chans->find_group("do12"), chans->find_group("DO12"));
    EXPECT_EQ(chans->find_group("DO12")->id_text(), "DO12");
    // Only group numbers 1 to 40 with a known prefix and nothing trailing are accepted; "pi" is
    // rejected as a name even though the pi type maps to the AI list.
    for (const char* bad : {"di0", "di41", "xi3", "di3a", "pi3", ""})
        EXPECT_EQ(chans->find_group(bad), nullptr) << bad;
    // A group number too large to convert throws out_of_range instead of returning nullptr.
    EXPECT_THROW(chans->find_group("di99999999999"), std::out_of_range);
    // Both pi and ni types share the AI list, child 1.
    EXPECT_EQ(chans->group_list(channel_type_definition::pi), &chans->child(1));
    EXPECT_EQ(chans->group_list(channel_type_definition::ni), &chans->child(1));
    EXPECT_EQ(chans->group_list(channel_type_definition::err), nullptr);
    // group_at takes a zero-based group index, so 40 is past the last group.
    EXPECT_EQ(chans->group_at(channel_type_definition::ao, 40), nullptr);
    // Code 159 is the last AO group, and 160 falls outside every kind.
    EXPECT_EQ(channels::channel_type_of(cnumber(159, 0)), channel_type_definition::ao);
    EXPECT_EQ(channels::channel_type_of(cnumber(160, 0)), channel_type_definition::err);
    EXPECT_EQ(channels::find_channel_ref(static_cast<channels*>(nullptr), cnumber(0, 0)), nullptr);
}

TEST_F(container_test, references_resolve_and_report_their_use)
{
    // AO3.4 parses to AO group 3, channel index 3.
    const cnumber r = cnumber::parse("AO3.4");
    EXPECT_FALSE(r.is_enabled(nullptr));
    chans->find_channel(r)->enabled = true;
    EXPECT_TRUE(r.is_enabled(nullptr));
    // A group reference counts as enabled once one of its channels is enabled.
    EXPECT_TRUE(cnumber::parse("AO3").is_enabled(nullptr));
    EXPECT_FALSE(cnumber::parse("AO4").is_enabled(nullptr));
    // A REG reference names no channel or group in the container.
    EXPECT_EQ(cnumber::parse("REG1").resolve(static_cast<const zelta7*>(nullptr)), nullptr);

    named_leaf owner;
    validator v;
    // Only the disabled AO4.1 produces a message. The text starts with the label and the channel
    // name, and the field keeps the index passed in (3).
    v.check_channel_ref(cnumber::parse("AO4.1"), &owner, "Arg", 3, validator::warning);
    v.check_channel_ref(r, &owner, "Arg", 3, validator::warning);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v.messages[0].text.substr(0, 10), "Arg AO4.1 ");
    EXPECT_EQ(v.messages[0].field, 3);
}

// Every channel of every group with something of its own, so that a lost or misplaced
// channel changes the comparison.
void fill(channels& chans)
{
    // Codes 0 to 159 cover all four kinds, and group_size gives each code's channel count (16, 8,
    // 10 or 8).
    for (std::uint32_t code = 0; code < 160; ++code)
        for (std::uint32_t i = 0; i < cnumber::group_size(code); ++i) {
            channel& ch = *chans.find_channel(cnumber(code, i));
            // Every third channel is enabled, and the pattern shifts from group to group because
            // the code is part of the sum.
            ch.enabled = (code + i) % 3 == 0;
            ch.del_on = static_cast<float>(code) / 7.0f;
            ch.set_descr((boost::format("c%d.%d") % code % i).str());
            if (auto* ai = dynamic_cast<analog_input*>(&ch)) {
                ai->scale = {static_cast<float>(i), 100.0f + code};
                ai->m = static_cast<std::int32_t>(i) - 4;
                // Sets one limit per channel, cycling through limit indexes 0 to 5.
                ai->limits[i % 6] = {true, 1.0f + i};
            } else if (auto* ao = dynamic_cast<analog_output*>(&ch)) {
                // For AO codes 120 to 159, code − 119 gives the AO group number 1 to 40. Code 125
                // (AO6) therefore gets formulas such as "AI6.1 + 3".
                ao->formula.text = (boost::format("AI%d.1 + %d") % (code - 119) % i).str();
                ao->zero_value = 0.25f * i;
            }
        }
    // Only codes 0 to 39, the DI groups, get captions.
    for (std::uint32_t g = 0; g < 40; ++g)
        chans.find_group(cnumber::from_group(g))->caption = "group " + std::to_string(g);
}

TEST_F(container_test, full_container_through_the_project_file)
{
    fill(*chans);
    s11n::storage node;
    chans->save(node);
    strings keys;
    for (const s11n::storage& c : node)
        keys.push_back(c.name());
    // Saving writes one child per list, keyed and ordered like the container's children.
    EXPECT_EQ(keys, (strings {"dinputs", "ainputs", "doutputs", "aoutputs"}));
    // Each list stores one child per group.
    EXPECT_EQ(node.get_child("ainputs").size(), 40u);

    channels back;
    back.load(through_xml(node));
    // Compares in both directions, so neither side can hide an extra or missing value.
    EXPECT_TRUE(back.compare(*chans));
    EXPECT_TRUE(chans->compare(back));

    // Code 125, index 3 is AO6.4. Its m was not set by fill, so the change alone must break
    // equality.
    static_cast<analog_output&>(*back.find_channel(cnumber(125, 3))).m = 50;
    EXPECT_FALSE(chans->compare(back));
}

// Loading a storage that lacks a list leaves that list exactly as it was before the load.
TEST_F(container_test, missing_list_keeps_its_state)
{
    s11n::storage node;
    chans->find_channel(cnumber(80, 0))->enabled = true;
    chans->save(node);
    // Drops the DO list, so DO1.1's saved enabled flag never reaches back.
    node.remove_child("doutputs");
    channels back;
    back.find_channel(cnumber(80, 1))->enabled = true;
    back.load(node);
    // DO1.2 keeps the value set before loading.
    EXPECT_TRUE(back.find_channel(cnumber(80, 1))->enabled);
    EXPECT_FALSE(back.find_channel(cnumber(80, 0))->enabled);
}

TEST_F(container_test, copies_own_their_lists)
{
    fill(*chans);
    // Copy construction must reparent each list to the copy, not leave it pointing at the source.
    channels copy(*chans);
    EXPECT_TRUE(copy.compare(*chans));
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(copy.child(i).parent(), &copy);
    channels other;
    // Copy assignment must reparent the same way.
    other = copy;
    EXPECT_TRUE(other.compare(*chans));
    EXPECT_EQ(other.child(2).parent(), &other);
    // Code 85 is DO6, and index 9 is its last channel, DO6.10; its group's parent must be the DO
    // list of other.
    EXPECT_EQ(other.find_channel(cnumber(85, 9))->parent()->parent(), &other.child(2));
}

TEST_F(container_test, unserved_input_groups)
{
    for (const char* text : {"DI3.1", "DI3.5", "AI2.8", "AO1.1", "DI4.1", "DI5.2"})
        chans->find_channel(cnumber::parse(text))->enabled = true;
    // DI4 is served by a node and DI5 has a module value, so neither should be reported; AO1 is
    // not reported either.
    nodes.groups = {cnumber::parse("DI4")};
    env.group_modules["DI5"] = 337;
    validator v;
    chans->validate(v);
    std::vector<std::string> texts;
    for (const validator_message& m : v.messages)
        if (m.kind == validator::warning) {
            texts.push_back(m.text);
            EXPECT_EQ(m.field, 0);
        }
    // Expected warnings come in this order: AI2 before DI3.
    EXPECT_EQ(texts, (strings {"Group AI2 have enabled chans but not assigned to module",
                               "Group DI3 have enabled chans but not assigned to module"}));
    EXPECT_EQ(v.messages.back().object, chans->find_group("DI3"));
}

TEST_F(container_test, shared_memory_cells)
{
    // Six outputs become memory blocks sharing cell 7.
    for (const char* text : {"DO1.1", "DO2.3", "DO5.10", "DO6.1", "DO7.1", "DO8.1"}) {
        auto& out = static_cast<discrete_output&>(*chans->find_channel(cnumber::parse(text)));
        out.enabled = true;
        out.type = out_type_definition::block;
        out.is_mem = true;
        out.mem_cell = 7;
    }
    // DO6.1 through DO8.1 each differ by one property and get no module entry, and none of them
    // appears in the expected messages.
    static_cast<discrete_output&>(*chans->find_channel(cnumber::parse("DO6.1"))).enabled = false;
    static_cast<discrete_output&>(*chans->find_channel(cnumber::parse("DO7.1"))).type = out_type_definition::signal;
    static_cast<discrete_output&>(*chans->find_channel(cnumber::parse("DO8.1"))).is_mem = false;
    // Only DO1, DO2 and DO5 get a module value.
    env.group_modules["DO1"] = env.group_modules["DO2"] = env.group_modules["DO5"] = 529;
    validator v;
    chans->validate(v);
    std::vector<std::string> texts;
    std::vector<const unit*> objects;
    for (const validator_message& m : v.messages)
        if (m.text.find("memory cell") != std::string::npos) {
            texts.push_back(m.text);
            objects.push_back(m.object);
            EXPECT_EQ(m.kind, validator::error);
            EXPECT_EQ(m.field, 0);
        }
    // Each clash pairs the later channel with DO1.1 and is attached to the later channel's group.
    EXPECT_EQ(texts, (strings {"DO2.3  and DO1.1 use same memory cell 7", "DO5.10  and DO1.1 use same memory cell 7"}));
    EXPECT_EQ(objects, (std::vector<const unit*> {chans->find_group("DO2"), chans->find_group("DO5")}));
}

} // namespace

namespace {

TEST(container_in_root, saved_loaded_and_compared_with_the_configuration)
{
    zelta7 root;
    // The container is the root's second child, and its parent is the root.
    EXPECT_EQ(&root.child(1), &root.chans);
    EXPECT_EQ(root.chans.parent(), &root);
    fill(root.chans);
    s11n::storage tree;
    root.save(tree);
    std::vector<std::string> keys;
    for (const s11n::storage& c : tree)
        keys.push_back(c.name());
    ASSERT_GE(keys.size(), 3u);
    // In the saved root, the channels key is expected to be the third child.
    EXPECT_EQ(keys[2], "channels");

    zelta7 back;
    back.load(through_xml(tree));
    EXPECT_TRUE(back.chans.compare(root.chans));
    // Whole-configuration equality must also hold after the reload.
    EXPECT_TRUE(back == root);
    zelta7 copy(back);
    EXPECT_EQ(copy.chans.parent(), &copy);
    // Code 3, index 3 is DI4.4. fill does not set arch, so toggling it on the copy alone makes the
    // configurations differ.
    copy.chans.find_channel(cnumber(3, 3))->arch = !copy.chans.find_channel(cnumber(3, 3))->arch;
    EXPECT_FALSE(copy == root);

    // References resolve in the configuration that the validator carries.
    validator v(&root);
    named_leaf owner;
    // fill enabled DI1.1 because (0 + 0) % 3 == 0, and left DI1.2 disabled because (0 + 1) % 3 !=
    // 0; only the second check fails and adds an error.
    EXPECT_TRUE(v.check_channel_ref(cnumber(0, 0), &owner, "Arg", 0, validator::error));
    EXPECT_FALSE(v.check_channel_ref(cnumber(0, 1), &owner, "Arg", 0, validator::error));
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v.messages[0].text, "Arg DI1.2 is disabled");
}

TEST(container_in_root, modules_bind_their_output_groups)
{
    zelta7 root;
    root.chans.find_channel(cnumber::parse("DO2.1"))->enabled = true;
    bind_output_group(root.chans, "DO2");
    bind_output_group(root.chans, "AO2");
    bind_output_group(root.chans, "DI2");
    // DO2.1 was enabled before binding and keeps use_phys false, while the disabled DO2.2 is
    // marked physical; AO2 is bound throughout, AO3 is not, and binding DI2 touches no output.
    EXPECT_FALSE(static_cast<discrete_output&>(*root.chans.find_channel(cnumber::parse("DO2.1"))).use_phys);
    EXPECT_TRUE(static_cast<discrete_output&>(*root.chans.find_channel(cnumber::parse("DO2.2"))).use_phys);
    EXPECT_TRUE(static_cast<analog_output&>(*root.chans.find_channel(cnumber::parse("AO2.8"))).use_phys);
    EXPECT_FALSE(static_cast<analog_output&>(*root.chans.find_channel(cnumber::parse("AO3.1"))).use_phys);
}

} // namespace

namespace {

// A stand-in device that accepts every exchange and holds no memory: the lists verify against
// the device copy a processor verification has read, not against the device itself.
class silent_protocol : public memory_protocol {
public:
    silent_protocol() : memory_protocol(0) {}
};

TEST(container_in_root, verification_against_the_device_copy)
{
    zelta7 project;
    zelta7 device;
    project.chans.find_channel(cnumber::parse("AI3.2"))->enabled = true;
    device.chans.find_channel(cnumber::parse("AI3.2"))->enabled = true;
    static_cast<analog_input&>(*device.chans.find_channel(cnumber::parse("AI3.2"))).m = 4;
    project.chans.find_channel(cnumber::parse("AO1.1"))->enabled = true;
    validator report(&project);
    silent_protocol p;
    // The device copy is process-wide state, so it is reset right after verify to keep it from
    // leaking into other tests.
    zelta7::set_device_copy(&device);
    project.chans.verify(report, p);
    zelta7::set_device_copy(nullptr);
    std::vector<std::string> texts;
    for (const validator_message& m : report.messages)
        texts.push_back(m.object->id_text() + ": " + m.text);
    // The output's own step and the channel part's step both name the flag; the validator's
    // unique() folds such repeats for the window.
    EXPECT_EQ(texts, (strings {"AI3.2: m", "AO1.1: Enabled", "AO1.1: Enabled"}));
    // Verification must read nothing through the protocol.
    EXPECT_TRUE(p.reads.empty());
}

} // namespace
