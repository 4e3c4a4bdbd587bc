// Moving a subprogram between projects: what the export file holds, a round trip through the
// file into another project, every refusal leaving the target and the project's lists as they
// were, the entry limit, and the optional reference keys.
#include "zelta7/program/subprogram_exchange.h"

#include "common/s11n_xml.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_records.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Serialises a tree to the XML text that import_subprogram takes, without going through a file.
std::string xml_text(const s11n::storage& tree)
{
    std::ostringstream out;
    s11n::xml::write(out, tree);
    return out.str();
}

// A project with a subprogram "Pumps" that uses the identifier "Start" three times and the
// public name "level" of another subprogram, and an empty target subprogram "Target".
class exchange_test : public ::testing::Test {
protected:
    // The same fixture layout puts the subprogram under test at index 1 of both programs, after
    // "Tank".
    exchange_test()
    {
        source->cpu.ver.modpo = 'S';
        // Identifiers name only channels in use.
        for (zelta7* r : { source.get(), target_root.get() })
            r->chans.find_channel(cnumber::parse("DI1.1"))->enabled = true;
        program& p = source->prog;
        p.set_prog_id(cnumber::parse("DI1.1"), "Start");
        add(p, "Tank", "public level = ADD(AI1.1; 1)");
        // Start appears three times in this text, which is why the export is expected to carry
        // three identifier entries.
        add(p, "Pumps", "a = AND(Start; DI1.2)\nb = OR(Start; ~Start; level)");

        target_root->cpu.ver.modpo = 'S';
        add(target_root->prog, "Tank", "public level = ADD(AI1.1; 2)");
        add(target_root->prog, "Target", "");
    }

    // The subprogram is placed in the program and the name lists are refreshed before its text is
    // set.
    static void add(program& p, const char* caption, const char* text)
    {
        subprogram s;
        s.set_caption(caption);
        p.push_back(s);
        p.link_children();
        update_subprogram_names(p);
        p.at(p.size() - 1).set_text(text, true, true);
    }

    // Index 1 is "Target", since "Tank" was added first.
    subprogram& target() { return target_root->prog.at(1); }

    std::unique_ptr<zelta7> source = std::make_unique<zelta7>();
    std::unique_ptr<zelta7> target_root = std::make_unique<zelta7>();
};

} // namespace

TEST_F(exchange_test, the_export_holds_the_subprogram_then_its_identifiers_and_names)
{
    // Source index 1 is "Pumps".
    const s11n::storage tree = export_subprogram(source->prog, source->prog.at(1));
    EXPECT_EQ(tree.name(), "subprogram");
    std::vector<id_name_entry> ids;
    std::vector<id_name_entry> globals;
    id_name_entry::read_all(tree, "id_names", ids);
    id_name_entry::read_all(tree, "global_names", globals);
    // Identifier entries are not merged: one per use in the text, all naming DI1.1 as Start.
    ASSERT_EQ(ids.size(), 3u);
    for (const id_name_entry& e : ids) {
        EXPECT_EQ(e.ref, cnumber::parse("DI1.1"));
        EXPECT_EQ(e.name, "Start");
    }
    ASSERT_EQ(globals.size(), 1u);
    EXPECT_EQ(globals[0].name, "level");

    // The entries follow the subprogram's own keys.
    std::string last;
    bool entries_started = false;
    for (const s11n::storage& child : tree) {
        const bool entry = child.name() == "id_names" || child.name() == "global_names";
        EXPECT_TRUE(entry || !entries_started) << child.name();
        entries_started = entries_started || entry;
    }
    const std::string text = xml_text(tree);
    EXPECT_NE(text.find("<id_names cnum=\"DI1.1\" name=\"Start\""), std::string::npos) << text;
    // A public name is referred to by the reference made from the subprogram name, not by a
    // channel.
    EXPECT_NE(text.find("<global_names cnum=\"" + cnumber::from_subprogram("level").to_text() + "\" name=\"level\""),
        std::string::npos) << text;
}

TEST_F(exchange_test, a_subprogram_whose_blocks_are_not_built_is_exported_from_its_text)
{
    subprogram& s = source->prog.at(1);
    // Setting the text with false and clearing the blocks leaves only the text, so the export must
    // find the identifiers by reading that text.
    s.set_text(s.get_text(), false, true);
    s.clear_blocks();
    const s11n::storage tree = export_subprogram(source->prog, s);
    std::vector<id_name_entry> ids;
    id_name_entry::read_all(tree, "id_names", ids);
    EXPECT_EQ(ids.size(), 3u);
    // Exporting does not rebuild the blocks it read from text.
    EXPECT_EQ(s.size(), 0u);
}

TEST_F(exchange_test, export_then_import_elsewhere_then_export_gives_the_same_file)
{
    test::temp_dir dir;
    const std::string path = (dir.path() / "pumps.help").string();
    s11n::xml::write_file(path, export_subprogram(source->prog, source->prog.at(1)));
    // xmllint, which must be on the path, checks that the written file is well-formed XML.
    ASSERT_EQ(std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()), 0);

    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::vector<name_hash_record> names_before = target_root->prog.names;
    ASSERT_TRUE(import_subprogram(target_root->prog, target(), bytes.str()));

    EXPECT_EQ(target().caption(), "Pumps");
    EXPECT_EQ(target().get_text(), source->prog.at(1).get_text());
    // The identifier the text needs came along; the names were only lent for the loading.
    EXPECT_EQ(target_root->prog.find_prog_id(false, "Start"), cnumber::parse("DI1.1"));
    // The source's public names were needed only while the text was loaded and are taken out again
    // afterwards.
    EXPECT_EQ(target_root->prog.names, names_before);
    target().rebuild_blocks();
    // The two text lines become two blocks.
    EXPECT_EQ(target().size(), 2u);

    const std::string again = (dir.path() / "again.help").string();
    s11n::xml::write_file(again, export_subprogram(target_root->prog, target()));
    std::ifstream in2(again, std::ios::binary);
    std::ostringstream bytes2;
    bytes2 << in2.rdbuf();
    // Exporting the imported copy must reproduce the first file byte for byte.
    EXPECT_EQ(bytes2.str(), bytes.str());
}

TEST_F(exchange_test, a_changed_caption_takes_its_group_row_and_names_along)
{
    program& p = target_root->prog;
    add(p, "Group", "");
    // A group subprogram lists members as rows whose first argument is the member's name hash
    // stored as a float.
    p.at(2).type = subprogram_type(SUBPROGRAM_GROUP);
    block row(OP_NONE);
    row.args.push_back(block_arg(static_cast<float>(name_hash("Target"))));
    p.at(2).push_back(row);
    const std::string text = xml_text(export_subprogram(source->prog, source->prog.at(1)));
    ASSERT_TRUE(import_subprogram(p, target(), text));
    // After the caption changes from Target to Pumps, the group row must follow the new hash.
    EXPECT_EQ(p.group_of_hash(name_hash("Pumps")), &p.at(2));
}

TEST_F(exchange_test, every_refusal_leaves_the_target_and_the_lists_as_they_were)
{
    const std::string good = xml_text(export_subprogram(source->prog, source->prog.at(1)));
    // Builds a variant of the good export whose caption attribute is swapped for the given text.
    auto with_caption = [&](const std::string& caption) {
        std::string text = good;
        const std::string key = "caption=\"Pumps\"";
        const std::size_t at = text.find(key);
        EXPECT_NE(at, std::string::npos) << text;
        text.replace(at, key.size(), "caption=\"" + caption + "\"");
        return text;
    };
    struct refusal {
        const char* what;
        std::string text;
        std::function<void(program&)> prepare;
    };
    const refusal cases[] = {
        { "broken XML", "<subprogram caption=\"Pumps\"><id_names", nullptr },
        { "another document", "<zelta7 caption=\"Pumps\"/>", nullptr },
        { "identifier of another channel", good,
            [](program& p) { p.set_prog_id(cnumber::parse("DI1.5"), "Start"); } },
        { "channel with another identifier", good,
            [](program& p) { p.set_prog_id(cnumber::parse("DI1.1"), "Go"); } },
        { "empty caption", with_caption("  "), nullptr },
        { "long caption", with_caption(std::string(32, 'x')), nullptr },
        { "caption of another subprogram", with_caption("tank"), nullptr },
    };
    for (const refusal& c : cases) {
        // Each case gets a fresh project, and Target is given a text so that an import that
        // changed it halfway would show.
        zelta7 root;
        add(root.prog, "Tank", "public level = ADD(AI1.1; 2)");
        add(root.prog, "Target", "x = NOT(DI1.7)");
        if (c.prepare)
            c.prepare(root.prog);
        // Snapshots taken after the preparation, so the check covers only what the failed import
        // did.
        const std::vector<prog_id> ids = root.prog.ids;
        const std::vector<name_hash_record> names = root.prog.names;
        const subprogram before = root.prog.at(1);
        EXPECT_ANY_THROW(import_subprogram(root.prog, root.prog.at(1), c.text)) << c.what;
        EXPECT_TRUE(root.prog.at(1) == before) << c.what;
        EXPECT_EQ(root.prog.ids, ids) << c.what;
        EXPECT_EQ(root.prog.names, names) << c.what;
    }
}

TEST_F(exchange_test, a_clashing_identifier_is_named_in_the_message)
{
    // The target already binds Start to DI1.5 while the export binds it to DI1.1.
    target_root->prog.set_prog_id(cnumber::parse("DI1.5"), "Start");
    const std::string text = xml_text(export_subprogram(source->prog, source->prog.at(1)));
    try {
        import_subprogram(target_root->prog, target(), text);
        FAIL() << "imported";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Identiifcator Start channel not matching");
    }
}

TEST_F(exchange_test, a_caption_of_31_characters_is_taken)
{
    std::string text = xml_text(export_subprogram(source->prog, source->prog.at(1)));
    // Adding 9 skips the text caption=" and the 5 characters of "Pumps" become 31, the longest
    // caption accepted.
    text.replace(text.find("caption=\"Pumps\"") + 9, 5, std::string(31, 'p'));
    EXPECT_TRUE(import_subprogram(target_root->prog, target(), text));
    EXPECT_EQ(target().caption(), std::string(31, 'p'));
}

TEST_F(exchange_test, a_subprogram_outside_the_program_imports_nothing)
{
    subprogram loose;
    loose.set_caption("Loose");
    const std::string text = xml_text(export_subprogram(source->prog, source->prog.at(1)));
    // A subprogram that is not one of the program's own is refused by returning false, not by
    // throwing, and stays unchanged.
    EXPECT_FALSE(import_subprogram(target_root->prog, loose, text));
    EXPECT_EQ(loose.caption(), "Loose");
}

TEST(id_name_entry, at_most_10000_entries_are_read_and_cnum_parses_or_is_empty)
{
    s11n::storage root;
    root.name() = "subprogram";
    // One entry over the limit, so the last one must be dropped.
    for (int i = 0; i < 10001; ++i)
        id_name_entry { cnumber::parse("DI1.1"), "n" + std::to_string(i) }.save(root.add_child("id_names"));
    std::vector<id_name_entry> read;
    id_name_entry::read_all(root, "id_names", read);
    ASSERT_EQ(read.size(), 10000u);
    // The first 10000 are kept in order, which ends at n9999.
    EXPECT_EQ(read.back().name, "n9999");

    s11n::storage odd;
    odd.put("cnum", "no reference");
    id_name_entry e { cnumber::parse("AI1.1"), "kept" };
    // An unparsable cnum leaves an invalid reference, while a missing name key leaves the name as
    // it was.
    e.load(odd);
    EXPECT_FALSE(e.ref.is_valid());
    EXPECT_EQ(e.name, "kept");
}

TEST(get_signal_ref, reads_a_present_key_and_leaves_the_reference_otherwise)
{
    s11n::storage node;
    node.put("channel", "AI2.3");
    node.put("bad", "what");
    cnumber r = cnumber::parse("DI1.1");
    EXPECT_FALSE(get_signal_ref(node, "missing", r));
    EXPECT_EQ(r, cnumber::parse("DI1.1"));
    // Key lookup is case-sensitive, so "Channel" is treated as missing.
    EXPECT_TRUE(get_signal_ref(node, "Channel", r) == false);
    EXPECT_TRUE(get_signal_ref(node, "channel", r));
    EXPECT_EQ(r, cnumber::parse("AI2.3"));
    // A present key with an unparsable value still returns true but overwrites the reference with
    // an invalid one.
    EXPECT_TRUE(get_signal_ref(node, "bad", r));
    EXPECT_FALSE(r.is_valid());
}
