// The most complete configuration survives its project file: saved, written, read and
// loaded into a new root it equals the original, and writing the loaded root gives the same
// bytes again.
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/validator.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel.h"
#include "zelta7/loaded_file_version.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/full_config_history.h"
#include "support/project_text.h"
#include "support/through_xml.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

class full_config_test : public test::project_file_test {};

} // namespace

TEST_F(full_config_test, survives_the_project_file)
{
    const std::unique_ptr<zelta7> original = test::make_full_config();
    const boost::filesystem::path file = base_ / "full.zlt7";
    s11n::storage saved;
    original->save(saved);
    s11n::xml::write_file(file, saved);

    s11n::storage read;
    s11n::xml::read_file(file, read);
    zelta7 loaded;
    loaded.load(read);
    // A project file keeps subprograms as their texts; their blocks come back when the
    // program is next rebuilt, as validation and the device write do.
    for (subprogram& s : loaded.prog)
        s.rebuild_blocks();

    EXPECT_TRUE(loaded == *original);
    EXPECT_EQ(test::text_difference(test::project_text(loaded), test::xml_text(saved)), "");
    // The generated blocks depend on nothing but what the file keeps: names, object texts
    // and arguments come back alike.
    subprogram generated(true);
    subprogram generated_back(true);
    program::generate_blocks(*original, generated);
    program::generate_blocks(loaded, generated_back);
    EXPECT_GT(generated.size(), 1000u);
    EXPECT_TRUE(generated == generated_back);
    // The comparison would see a lost channel.
    EXPECT_TRUE(original->chans.find_channel(cnumber(159, 7))->enabled);
    EXPECT_EQ(loaded.chans.find_channel(cnumber(159, 7))->descr, original->chans.find_channel(cnumber(159, 7))->descr);
    EXPECT_EQ(loaded.prog.size(), original->prog.size());
    // Nor would it see stages, links or valves the builder forgot.
    EXPECT_GT(original->stages.size(), 0u);
    EXPECT_GT(original->valves.size(), 0u);
    EXPECT_EQ(original->links.at(3).ptype.value(), protocol_type_definition::modbus);
    EXPECT_EQ(loaded.stages.size(), original->stages.size());
    EXPECT_EQ(loaded.valves.size(), original->valves.size());
}

namespace {

// The first unit below node whose parent link is not its owner; null when all are linked.
const unit* first_unlinked(const unit& node)
{
    for (std::size_t i = 0; i < node.child_count(); ++i) {
        const unit& child = node.child(i);
        if (child.parent() != &node)
            return &child;
        if (const unit* bad = first_unlinked(child))
            return bad;
    }
    return nullptr;
}

} // namespace

// A load hands the loaded parts over to the root instead of copying them: the whole tree below
// the root is linked to it, and loading again over a loaded configuration gives the file's
// configuration again.
TEST_F(full_config_test, loaded_parts_are_linked_to_the_root_that_took_them)
{
    const std::unique_ptr<zelta7> original = test::make_full_config();
    s11n::storage saved;
    original->save(saved);
    std::ostringstream text;
    s11n::xml::write(text, saved);

    zelta7 root;
    for (int round = 0; round < 2; ++round) {
        std::istringstream in(text.str());
        s11n::storage read;
        s11n::xml::read(in, read);
        root.load(read);
        const unit* bad = first_unlinked(root);
        EXPECT_EQ(bad, nullptr) << round << ": " << (bad ? bad->display_name() : std::string());
        EXPECT_TRUE(test::same_project_text(test::project_text(root), test::project_text(*original))) << round;
    }
}

namespace {

// A configuration as a user starts one: an analog output with a formula, written to the
// processor once, so that the block store holds its formula as blocks.
std::unique_ptr<zelta7> new_written_config()
{
    auto root = std::make_unique<zelta7>();
    analog_output& out = root->chans.analog_outputs().item(0).item(0);
    out.enabled = true;
    out.formula.text = "AI1.1 * 0,3 + 2";
    test::fill_history(*root);
    return root;
}

std::unique_ptr<zelta7> loaded_full_config()
{
    const std::string file = test::project_text(*test::make_full_config());
    auto root = std::make_unique<zelta7>();
    test::load_project_text(*root, file);
    return root;
}

} // namespace

// Saving is repeatable: the first save writes what every later save of the same configuration
// writes, and what the file's configuration reloaded saves again.
TEST_F(full_config_test, saves_without_an_edit_write_the_same_bytes)
{
    const struct {
        const char* what;
        std::function<std::unique_ptr<zelta7>()> make;
    } cases[] = {
        {"a new configuration", new_written_config},
        {"the most complete configuration", test::make_full_config},
        {"a configuration loaded from a file", loaded_full_config},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<zelta7> root = c.make();
        const std::string first = test::project_text(*root);
        EXPECT_EQ(test::text_difference(test::project_text(*root), first), "");
        zelta7 reloaded;
        test::load_project_text(reloaded, first);
        EXPECT_EQ(test::text_difference(test::project_text(reloaded), first), "");
    }
}

// The builder leaves nothing behind that a second build would take in: two builds in one
// process are equal and save the same file, and the first saves as it did before the second.
TEST_F(full_config_test, two_builds_are_equal_and_save_alike)
{
    const std::unique_ptr<zelta7> first = test::make_full_config();
    const std::string first_file = test::project_text(*first);
    const std::unique_ptr<zelta7> second = test::make_full_config();
    EXPECT_TRUE(*first == *second);
    EXPECT_EQ(test::text_difference(test::project_text(*second), first_file), "");
    EXPECT_EQ(test::text_difference(test::project_text(*first), first_file), "");
}

// Validation compiles the diagrams and stores their sources as their texts; the configuration
// it leaves reads back from its file as it was, so that a file opened and saved again is the
// same file.
TEST_F(full_config_test, a_validated_configuration_reads_back_from_its_file_as_it_was)
{
    const std::unique_ptr<zelta7> root = test::make_full_config();
    validator store(root.get());
    root->validate(store);
    const std::string file = test::project_text(*root);
    zelta7 back;
    test::load_project_text(back, file);
    EXPECT_TRUE(test::same_project_text(test::project_text(back), file));
}
