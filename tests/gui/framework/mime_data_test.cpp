/*
 * Tests the drag-and-drop payloads: which kind format strings a kind mask gives, which formats a
 * unit reference advertises, and what group and block payloads carry. Every kind format is
 * "text/x-zcfg7-" followed by a kind word, built here by fmt. A reference's data always advertises
 * text/plain, holding the reference's text, and adds at most one kind format, which carries no
 * bytes of its own.
 */
#include "gui/framework/mime_data.h"

#include "zelta7/program/block_type.h"

#include <gtest/gtest.h>

namespace {

QString fmt(const char* word)
{
    return QStringLiteral("text/x-zcfg7-") + QLatin1String(word);
}

// The twelve bits of 0xfff give eleven formats, and 0x800 alone gives none. 0x10a and 0x20a differ
// only in bit 8 against bit 9, which select "reg" and "task" respectively. The output order is
// fixed no matter which bits are set.
TEST(unit_mime_formats, follow_the_fixed_order_and_ignore_high_bits)
{
    EXPECT_TRUE(unit_mime_formats(0).isEmpty());
    EXPECT_TRUE(unit_mime_formats(0x800).isEmpty());
    const QStringList all = unit_mime_formats(0xfff);
    const QStringList expected { fmt("di"), fmt("ai"), fmt("do"), fmt("ao"), fmt("di_gr"), fmt("do_gr"),
        fmt("ai_gr"), fmt("ao_gr"), fmt("reg"), fmt("tbl"), fmt("task") };
    EXPECT_EQ(all, expected);
    EXPECT_EQ(unit_mime_formats(0x10a), (QStringList { fmt("ai"), fmt("ao"), fmt("reg") }));
    EXPECT_EQ(unit_mime_formats(0x20a), (QStringList { fmt("ai"), fmt("ao"), fmt("task") }));
    EXPECT_EQ(unit_mime_formats(0x0f0), (QStringList { fmt("di_gr"), fmt("do_gr"), fmt("ai_gr"), fmt("ao_gr") }));
}

// One reference case: a cnumber's group and index, and the kind word it should advertise.
struct kind_case {
    std::uint32_t group;
    std::uint32_t index;
    const char* word; // null: plain text only
};

TEST(unit_mime_data, advertises_plain_text_and_the_one_kind_of_its_reference)
{
    // The groups sit at range edges: 0–39 give di, 40–79 ai, 80–119 do and 120–159 ao. Index none
    // turns these into the "_gr" kinds. 160 is reg with or without an index, 161 is tbl, 162 is
    // task, and 163 and above give plain text only.
    const kind_case cases[] = {
        { 0, 3, "di" }, { 39, 0, "di" }, { 40, 1, "ai" }, { 80, 9, "do" }, { 159, 7, "ao" },
        { 0, cnumber::none, "di_gr" }, { 79, cnumber::none, "ai_gr" }, { 119, cnumber::none, "do_gr" },
        { 120, cnumber::none, "ao_gr" }, { 160, 4, "reg" }, { 160, cnumber::none, "reg" }, { 161, 0, "tbl" },
        { 162, 2, "task" }, { 163, 0, nullptr }, { 164, 0, nullptr }, { 65534, 5, nullptr },
        { cnumber::none, cnumber::none, nullptr },
    };
    for (const kind_case& c : cases) {
        const cnumber ref(c.group, c.index);
        unit_mime_data data(ref);
        QStringList expected { QStringLiteral("text/plain") };
        if (c.word)
            expected << fmt(c.word);
        EXPECT_EQ(data.formats(), expected) << c.group << "/" << c.index;
        // The plain text is the reference's own to_text form, and ref() gives back the same
        // cnumber.
        EXPECT_EQ(data.text().toStdString(), ref.to_text());
        EXPECT_EQ(data.ref(), ref);
        // The kind formats carry no payload.
        if (c.word) {
            EXPECT_TRUE(data.data(fmt(c.word)).isEmpty());
        }
    }
}

// Group data carries its name as text() yet does not advertise text/plain; "SUB" is its only
// format.
TEST(group_mime_data, advertises_sub_only)
{
    group_mime_data data(3, QStringLiteral("Pumps"));
    EXPECT_EQ(data.formats(), QStringList { QStringLiteral("SUB") });
    EXPECT_EQ(data.text(), QStringLiteral("Pumps"));
    EXPECT_EQ(data.index(), 3);
    EXPECT_FALSE(data.hasFormat(QStringLiteral("text/plain")));
}

// Block data advertises only text/plain, whose text is the caption of the algorithm it carries.
TEST(block_mime_data, carries_the_algorithm_and_its_caption)
{
    block_mime_data data(OP_ADD);
    EXPECT_EQ(data.algorithm(), std::uint32_t(OP_ADD));
    EXPECT_EQ(data.text().toStdString(), tagged_enum<block_type_definition>::caption(OP_ADD));
    EXPECT_EQ(data.formats(), QStringList { QStringLiteral("text/plain") });
}

} // namespace
