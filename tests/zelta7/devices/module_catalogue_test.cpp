/*
 * Pins down the module catalogue row by row: each modification's value, key, caption, module kind,
 * channel-type slot and channel count. It also checks the lookups by value, which fall back to row
 * 0 for unknown values, the throwing find, and saving and loading through s11n storage. The
 * smaller tables for module kinds, communication sub-modules and bus device kinds are checked the
 * same way. That includes how their load rejects a text that is not a key and keeps the previous
 * value.
 */
#include "zelta7/devices/module_catalogue.h"

#include "common/s11n.h"
#include "zelta7/channels/channel_type_definition.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using ct = channel_type_definition;
using mt = module_type_definition;

// One expected catalogue row, compared field by field against module_modif_definition::values() at
// the same index.
struct modif_case {
    std::uint32_t value;
    // The value written in hexadecimal, so 273 gives "111" and 801 gives "321"; this is also the
    // text saved to and loaded from storage, and each caption starts with it.
    const char* key;
    const char* caption;
    std::uint32_t kind;
    // Channel type whose count is set; rows for modules without channels use ct::err.
    std::uint32_t slot;
    // Channels in that slot; 0 for every row whose slot is ct::err.
    std::uint8_t count;
};

// The whole catalogue, in its order.
const modif_case modif_cases[] = {
    { 0, "0", "0 - none", mt::none, ct::err, 0 },
    { 273, "111", "111 - Discrete input module, 16 channels", mt::input, ct::di, 16 },
    { 274, "112", "112 - Discrete input module contact, 16 channels", mt::input, ct::di, 16 },
    { 275, "113", "113 - Discrete input module contact 220, 16 channels", mt::input, ct::di, 16 },
    { 289, "121", "121 - Termopairs input module, 8 channels", mt::input, ct::ai, 8 },
    { 305, "131", "131 - Termoresistors input module, 8 channels", mt::input, ct::ai, 8 },
    { 306, "132", "132 - Termoconv resistors input module, 8 channels", mt::input, ct::ai, 8 },
    { 337, "151", "151 - Universal input module, 8 channels", mt::input, ct::ai, 8 },
    { 353, "161", "161 - Pulse module (contact, volt), 8 channels", mt::input, ct::pi, 8 },
    { 354, "162", "162 - Pulse module contact, 8 channels", mt::input, ct::pi, 8 },
    { 355, "163", "163 - Freq - pulse module, 4 channels", mt::input, ct::pi, 8 },
    { 385, "181", "181 - Const current input module, 8 channels", mt::input, ct::ai, 8 },
    { 401, "191", "191 - Current input module, 8 channels", mt::input, ct::ai, 8 },
    { 402, "192", "192 - Active current input module, 8 channels", mt::input, ct::ai, 8 },
    { 404, "194", "194 - Current input module with g, 8 channels", mt::input, ct::ai, 8 },
    { 408, "198", "198 - Active current/volt input module, 8 channels", mt::input, ct::ai, 8 },
    { 529, "211", "211 - Discrete output module, 5 channels", mt::output, ct::do_, 5 },
    { 530, "212", "212 - Discrete output module, 10 channels", mt::output, ct::do_, 10 },
    { 545, "221", "221 - Simistor output module, 10 channels", mt::output, ct::do_, 10 },
    { 561, "231", "231 - Discrete current output module, 10 channels", mt::output, ct::do_, 10 },
    { 593, "251", "251 - Transistor output module, 10 channels", mt::output, ct::do_, 10 },
    { 594, "252", "252 - Transistor output module with control line, 10 keys", mt::output, ct::do_, 10 },
    { 641, "281", "281 - Volt output module, 8 channels", mt::output, ct::ao, 8 },
    { 657, "291", "291 - Current output module, 8 channels", mt::output, ct::ao, 8 },
    { 664, "298", "298 - Current/volt output module, 8 channels", mt::output, ct::ao, 8 },
    { 785, "311", "311 - Universal processor module", mt::processor, ct::err, 0 },
    { 801, "321", "321 - Universal processor module 520", mt::processor, ct::err, 0 },
    { 1041, "411", "411 - Receiver Link module, RS-485", mt::link, ct::err, 0 },
    { 1042, "412", "412 - Transmitter Link module, RS-485", mt::link, ct::err, 0 },
    { 1057, "421", "421 - Up Link module, RS-485", mt::link, ct::err, 0 },
    { 1073, "431", "431 - Down Link module, RS-485", mt::link, ct::err, 0 },
    { 1074, "432", "432 - Down Link module, RS-485", mt::link, ct::err, 0 },
    { 1089, "441", "441 - Down Link module, Ethernet", mt::link, ct::err, 0 },
    { 1169, "491", "491 - Comm Link module", mt::link, ct::ai, 64 },
    { 1553, "611", "611 - Universal Panel module", mt::panel, ct::di, 4 },
    { 1585, "631", "631 - KVR Panel module", mt::panel, ct::di, 4 },
    { 1601, "641", "641 - Big Panel module", mt::panel, ct::di, 4 },
};

} // namespace

TEST(ModuleCatalogue, EveryModificationRow)
{
    const auto& rows = module_modif_definition::values();
    // ASSERT rather than EXPECT, so a length mismatch stops the test before modif_cases is indexed
    // past its end.
    ASSERT_EQ(rows.size(), std::size(modif_cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const module_modif_record& row = rows[i];
        const modif_case& c = modif_cases[i];
        SCOPED_TRACE(c.value);
        EXPECT_EQ(row.value, c.value);
        EXPECT_EQ(row.key, c.key);
        EXPECT_EQ(row.caption, c.caption);
        EXPECT_EQ(row.module_type, c.kind);
        // module_kind and module_modif(value) look the row up by value and must agree with the row
        // itself.
        EXPECT_EQ(module_kind(c.value), c.kind);
        EXPECT_EQ(module_type_group_slot(row), c.slot);
        EXPECT_EQ(module_type_group_slot(module_modif(c.value)), c.slot);
        EXPECT_EQ(module_channel_count(row), c.count);
        // At most one count is set, and it is the slot's.
        for (std::uint32_t t = 0; t < 6; ++t)
            EXPECT_EQ(row.channels[t], t == c.slot ? c.count : 0) << t;
        // Values rise strictly from row to row, so no value appears twice and lookups by value are
        // unambiguous.
        if (i > 0) {
            EXPECT_LT(rows[i - 1].value, row.value);
        }
    }
    // The same table is handed out every time.
    EXPECT_EQ(&module_modif_definition::values(), &rows);
    // module_modif::definitions hands out the very same table object as
    // module_modif_definition::values.
    EXPECT_EQ(&module_modif::definitions(), &rows);
}

TEST(ModuleCatalogue, ModificationValuesKeysAndFallback)
{
    EXPECT_EQ(module_modif(0).value(), 0u);
    EXPECT_EQ(module_modif(1601).value(), 1601u);
    // A value missing from the catalogue yields row 0 instead of an error, as does the default
    // constructor; even the largest 32-bit value gives key "0".
    EXPECT_EQ(module_modif(1600).value(), 0u);
    EXPECT_EQ(module_modif(0xFFFFFFFFu).key(), "0");
    EXPECT_EQ(module_modif().value(), 0u);
    // Unlike the constructor, find throws out_of_range for a missing value, and its message names
    // module_modif_definition.
    EXPECT_THROW(module_modif::find(1600), std::out_of_range);
    try {
        module_modif::find(5);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "struct module_modif_definition: out_of_range");
    }

    // Saved as the lower-case key, loaded ignoring case.
    for (const module_modif_record& row : module_modif_definition::values()) {
        s11n::storage node;
        // save writes nothing but the key as the node's value.
        module_modif(row.value).save(node);
        EXPECT_EQ(node.value(), row.key);
        module_modif loaded;
        for (char& c : node.value())
            c = char(std::toupper(static_cast<unsigned char>(c)));
        loaded.load(node);
        EXPECT_EQ(loaded.value(), row.value);
    }
    s11n::storage bad;
    // The trailing space makes "311 " match no key, so load throws and m keeps its earlier value
    // 801.
    bad.set_value("311 ");
    module_modif m(801);
    EXPECT_THROW(m.load(bad), std::out_of_range);
    EXPECT_EQ(m.value(), 801u);
}

TEST(ModuleCatalogue, ModuleKinds)
{
    // Kind values are 0 to 4 and 6; no row has value 5.
    const auto& rows = module_type_definition::values();
    const struct {
        std::uint32_t value;
        const char* key;
        const char* caption;
    } cases[] = {
        { 0, "none", "No module" },
        { 1, "input", "Input module" },
        { 2, "output", "Output module" },
        { 3, "processor", "Processor" },
        { 4, "link", "Link" },
        { 6, "panel", "Panel" },
    };
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].value, cases[i].value);
        EXPECT_EQ(rows[i].key, cases[i].key);
        EXPECT_EQ(rows[i].caption, cases[i].caption);
    }
    // Kinds 5 and 7 have no row and fall back to 0 (none), while 6 finds the panel row.
    EXPECT_EQ(module_type(5).value(), 0u);
    EXPECT_EQ(module_type(6).key(), "panel");
    EXPECT_EQ(module_type(7).value(), 0u);
}

TEST(ModuleCatalogue, SubModulesOfTheCommunicationModule)
{
    // Sub-modules of the 1169; in every row the channel count is 8 per group.
    const auto& rows = rvm_module_definition::values();
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        std::uint32_t value;
        const char* key;
        const char* caption;
        std::uint32_t channels;
        std::uint32_t groups;
    } cases[] = {
        { 0, "none", "No module", 0, 0 },
        { 1, "in8", "8 inputs", 8, 1 },
        { 2, "in16", "16 inputs", 16, 2 },
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].value, cases[i].value);
        EXPECT_EQ(rows[i].key, cases[i].key);
        EXPECT_EQ(rows[i].caption, cases[i].caption);
        EXPECT_EQ(rows[i].channels, cases[i].channels);
        EXPECT_EQ(rows[i].groups, cases[i].groups);
    }
    // 3 is past the last row and falls back to none; definition() returns the matching row, here
    // with two groups.
    EXPECT_EQ(rvm_module_type(3).value(), 0u);
    EXPECT_EQ(rvm_module_type(2).definition().groups, 2u);
}

TEST(ModuleCatalogue, BusDeviceKindsKeepTheirFileSpelling)
{
    // The key keeps the spelling "Convertors" while the caption reads "Converters"; load matches
    // against keys only.
    const auto& rows = qx_bus_dev_type_definition::values();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value, 0u);
    EXPECT_EQ(rows[0].key, "Convertors");
    EXPECT_EQ(rows[0].caption, "Converters");
    EXPECT_EQ(rows[1].value, 1u);
    EXPECT_EQ(rows[1].key, "Controllers");
    EXPECT_EQ(rows[1].caption, "Controllers");

    s11n::storage node;
    // Load ignores case, so "controllers" finds the key "Controllers".
    node.set_value("controllers");
    qx_bus_dev_type t;
    t.load(node);
    EXPECT_EQ(t.value(), 1u);
    // A caption is no key, so load throws and the value 1 loaded before stays.
    node.set_value("Converters");
    EXPECT_THROW(t.load(node), std::out_of_range);
    EXPECT_EQ(t.value(), 1u);
    // An unknown value 2 falls back to row 0, whose key is "Convertors".
    EXPECT_EQ(qx_bus_dev_type(2).key(), "Convertors");
}

TEST(ModuleCatalogue, RecordConstructorSetsOneCount)
{
    // With slot ct::err the constructor drops the count 9, so the record reports no channels at
    // all.
    const module_modif_record err(7, "7", "7 - x", mt::input, ct::err, 9);
    EXPECT_EQ(module_type_group_slot(err), ct::err);
    EXPECT_EQ(module_channel_count(err), 0);
    // For a real slot the count goes into channels at that slot's index, and module_channel_count
    // reads it back from there.
    const module_modif_record ao(8, "8", "8 - y", mt::output, ct::ao, 3);
    EXPECT_EQ(module_type_group_slot(ao), ct::ao);
    EXPECT_EQ(module_channel_count(ao), 3);
    EXPECT_EQ(ao.channels[ct::ao], 3);
}
