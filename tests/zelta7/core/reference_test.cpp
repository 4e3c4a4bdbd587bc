// References made from objects in their lists, and the naming texts they are built from.
#include "zelta7/cnumber.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_groups.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/stage.h"
#include "zelta7/process/table.h"
#include "zelta7/unit_list.h"

#include <gtest/gtest.h>

#include <deque>
#include <regex>
#include <stdexcept>
#include <string>

namespace {

// Position a numbered object reports when no list holds it; the regulator case below expects it as
// the second field.
constexpr std::uint32_t none = cnumber::none;

// Stubs every abstract operation so that a test type can be instantiated: display_name gives the
// class name, clone copy-constructs, and the storage, protocol and validation hooks do nothing.
// The macro ends in a protected section, so anything declared after it needs its own access label.
#define NO_OPERATIONS(cls)                                                                        \
public:                                                                                           \
    std::string display_name() const override { return #cls; }                                   \
    unit* clone() const override { return new cls(*this); }                                       \
                                                                                                  \
protected:                                                                                        \
    void do_save(s11n::storage&) const override {}                                                \
    void do_load(const s11n::storage&) override {}                                                \
    void do_write(protocol&) override {}                                                          \
    void do_read(protocol&) override {}                                                           \
    void do_verify(validator&, protocol&) override {}                                             \
    void do_validate(validator&) override {}

class test_channel : public channel {
    NO_OPERATIONS(test_channel)
};

// A group of test channels; a channel's index inside it becomes the second field of its reference.
class test_group : public unit_list<test_channel, channel_group, std::deque<test_channel>> {
public:
    explicit test_group(std::size_t channels = 0) { resize(channels); }
    NO_OPERATIONS(test_group)
};

class test_groups : public unit_list<test_group, channel_groups, std::deque<test_group>> {
public:
    // Builds groups of 16 channels each. The kind is taken as a raw number, so kinds that have no
    // reference can be tried as well.
    test_groups(std::uint32_t kind, std::size_t groups) : kind_(kind)
    {
        for (std::size_t g = 0; g < groups; ++g)
            push_back(test_group(16));
    }
    tagged_enum<channel_type_definition> type() const override { return kind_; }
    NO_OPERATIONS(test_groups)

private:
    std::uint32_t kind_;
};

template <class T>
class test_list : public unit_list<T, unit, std::deque<T>> {
public:
    explicit test_list(std::size_t n) { this->resize(n); }
    NO_OPERATIONS(test_list)
};

class test_regulator : public regulator {
    NO_OPERATIONS(test_regulator)
};
class test_table : public table {
    NO_OPERATIONS(test_table)
};
class test_task : public prog_task {
    NO_OPERATIONS(test_task)
};
// Reports no children and throws on any child access, so each stage is a leaf here.
class test_stage : public stage {
public:
    std::size_t child_count() const override { return 0; }
    const unit& child(std::size_t) const override { throw std::out_of_range("stage"); }
    unit& child(std::size_t) override { throw std::out_of_range("stage"); }
    NO_OPERATIONS(test_stage)
};

// The expected codes add the group index to a base per list kind: 0 for kind 0, 40 for kind 1, 80
// for kind 4 and 120 for kind 5, so kind 5 with group 2 gives 122. Kinds 2, 3 and 6, and group 40
// past the last group 39, give the empty cnumber.
TEST(reference_from_object, channels_take_their_group_code_from_the_list_kind)
{
    const struct {
        std::uint32_t kind, group, channel;
        cnumber expected;
    } cases[] = {
        {0, 0, 0, cnumber(0, 0)},      {0, 39, 15, cnumber(39, 15)}, {1, 2, 7, cnumber(42, 7)},
        {4, 0, 9, cnumber(80, 9)},     {5, 2, 3, cnumber(122, 3)},   {5, 39, 0, cnumber(159, 0)},
        {2, 0, 0, cnumber()},          {3, 1, 1, cnumber()},         {6, 0, 0, cnumber()},
        {0, 40, 0, cnumber()},
    };
    for (const auto& c : cases) {
        // 41 groups, so that index 40 exists and the last case tests the code rule rather than a
        // failing at().
        const test_groups list(c.kind, 41);
        const test_channel& ch = list.at(c.group).at(c.channel);
        EXPECT_EQ(cnumber::from_channel(ch), c.expected)
            << c.kind << "/" << c.group << "/" << c.channel;
    }
}

TEST(reference_from_object, a_channel_outside_a_group_list_has_no_reference)
{
    // A channel with no parent and a channel whose group sits in no group list both lack the list
    // kind, so neither gets a group code.
    const test_channel loose;
    EXPECT_EQ(cnumber::from_channel(loose), cnumber());
    const test_group group(4); // a group that no list holds
    EXPECT_EQ(cnumber::from_channel(group.at(2)), cnumber());
}

TEST(reference_from_object, numbered_objects_by_position)
{
    const test_list<test_regulator> regulators(6);
    const test_list<test_table> tables(3);
    const test_list<test_task> tasks(2);
    const test_list<test_stage> stages(80);
    // Each numbered kind has its own first field, from 160 to 164, and its list position as the
    // second; from_block gives a table the code 164 rather than 161.
    EXPECT_EQ(cnumber::from_regulator(regulators.at(4)), cnumber(160, 4));
    EXPECT_EQ(cnumber::from_table(tables.at(2)), cnumber(161, 2));
    EXPECT_EQ(cnumber::from_task(tasks.at(0)), cnumber(162, 0));
    EXPECT_EQ(cnumber::from_stage(stages.at(79)), cnumber(163, 79));
    EXPECT_EQ(cnumber::from_block(tables.at(1)), cnumber(164, 1));
    // The text form counts from one, so position 79 prints as STG80.
    EXPECT_EQ(cnumber::from_stage(stages.at(79)).to_text(), "STG80");

    // Outside a list an object has no position.
    EXPECT_EQ(cnumber::from_regulator(test_regulator()), cnumber(160, none));
    EXPECT_FALSE(cnumber::from_regulator(test_regulator()).is_valid());
}

TEST(naming, channels_and_groups)
{
    // The arguments are group index, kind and channel index, each printed one higher; kinds 0 to 6
    // print as DI, AI, PI, NI, DO, AO and ERR.
    EXPECT_EQ(channel::name(0, 0, 0), "DI1.1");
    EXPECT_EQ(channel::name(2, 1, 7), "AI3.8");
    EXPECT_EQ(channel::name(39, 5, 7), "AO40.8");
    EXPECT_EQ(channel::name(6, 4, 9), "DO7.10");
    EXPECT_EQ(channel_group::name(0, 0), "DI1");
    EXPECT_EQ(channel_group::name(39, 4), "DO40");
    EXPECT_EQ(channel_group::name(0, 2), "PI1");
    EXPECT_EQ(channel_group::name(0, 3), "NI1");
    EXPECT_EQ(channel_group::name(0, 6), "ERR1");
    // A kind past 6 throws out_of_range, and its text names the enumeration type.
    try {
        channel_group::name(0, 7);
        ADD_FAILURE() << "kind 7 named";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "struct channel_type_definition: out_of_range");
    }
    // Channel naming rejects kind 9 the same way.
    EXPECT_THROW(channel::name(0, 9, 0), std::out_of_range);
}

TEST(naming, recognition_patterns)
{
    // The patterns are pinned as exact strings: the letter prefixes match either case, and the
    // numbers are captured as separate groups.
    EXPECT_EQ(channel::group_name_regex(), "([daDA][ioIO])(\\d+)");
    EXPECT_EQ(channel::name_regex(false), "([daDA][ioIO])(\\d+)[.](\\d+)");
    EXPECT_EQ(channel::name_regex(true), "([daDA][ioIO])(\\d+)[.](\\d+)(_.+)?");
    EXPECT_EQ(regulator::id_pattern(false), "([Rr][Ee][Gg])(\\d+)");
    EXPECT_EQ(regulator::id_pattern(true), "([Rr][Ee][Gg])(\\d+)(_.+)?");
    EXPECT_EQ(table::id_pattern(false), "([Tt][Bb][Ll])(\\d+)");
    EXPECT_EQ(table::id_pattern(true), "([Tt][Bb][Ll])(\\d+)(_.+)?");
    EXPECT_EQ(prog_task::id_pattern(), "([Tt][Ss][Kk])(\\d+)");
    EXPECT_EQ(stage::id_pattern(), "([Ss][Tt][Gg])(\\d+)");

    // The suffixed form admits a name tail, which the program text uses.
    EXPECT_TRUE(std::regex_match("DI1.2_pump", std::regex(channel::name_regex(true))));
    EXPECT_FALSE(std::regex_match("DI1.2_pump", std::regex(channel::name_regex(false))));
    EXPECT_TRUE(std::regex_match("reg3_level", std::regex(regulator::id_pattern(true))));
}

TEST(naming, identifiers_and_default_captions)
{
    // Identifiers and captions count from one, and index -1 yields TBL0 rather than an error.
    EXPECT_EQ(regulator::format_id(0), "REG1");
    EXPECT_EQ(table::format_id(2), "TBL3");
    EXPECT_EQ(prog_task::format_id(254), "TSK255");
    EXPECT_EQ(stage::format_id(79), "STG80");
    EXPECT_EQ(table::format_id(-1), "TBL0");
    EXPECT_EQ(regulator::default_caption(4), "Regulator 5");
    EXPECT_EQ(table::default_caption(0), "Table 1");
    EXPECT_EQ(prog_task::default_caption(1), "Prog task 2");
}

} // namespace
