// What the root adds once every part is there: the processor's memory usage, the unpacked
// records a load drops, and the maximal configuration through its project file.
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/image/estimates.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/program_records.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/project_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class root_completion_test : public test::project_file_test {};

} // namespace

TEST_F(root_completion_test, processor_memory_usage_by_type_and_letter)
{
    // A default root plus one table with ten entries, so that the tables part adds to the image
    // size.
    zelta7 root;
    table t;
    t.set_count(10);
    root.tables.push_back(t);
    // Bytes the processor image needs, summed over the program, stages, tasks and tables parts.
    const double used = double(program_image_size(root.prog)) + root.stages.image_size() + root.tasks.image_size()
        + root.tables.image_size();
    struct row {
        std::uint32_t type;
        char letter;
        double memory;
    };
    // Each row pairs a processor type and version letter with the memory the usage is divided by;
    // for 785 with 'S' the expected usage is used * 100 / 139040.
    for (const row& r : {row {785, 'S', 180000 - 40960}, row {785, 'B', 180000 - 27648}, row {801, 'S', 360000 - 40960},
                         row {801, 'C', 360000 - 40960}}) {
        root.cpu.ver = version(module_modif(r.type));
        root.cpu.ver.modpo = static_cast<std::uint8_t>(r.letter);
        EXPECT_DOUBLE_EQ(processor_memory_usage(root), used * 100.0 / r.memory) << r.type << r.letter;
    }
    // Keeps the rows from passing on an almost empty image.
    EXPECT_GT(used, 41.0);
}

TEST_F(root_completion_test, a_load_drops_the_records_of_an_unpacked_image)
{
    zelta7 root;
    const std::string text = test::project_text(root);
    // Plants one record in the process-wide packed block store.
    packed_blocks().emplace_back(block(), 0, 5);
    // A file that fails keeps them.
    zelta7 other;
    // A document with the wrong root element fails to load and must leave the record in place;
    // only the successful load that follows clears it.
    EXPECT_ANY_THROW(test::load_project_text(other, "<?xml version=\"1.0\"?>\n<other/>\n"));
    EXPECT_EQ(packed_blocks().size(), 1u);
    test::load_project_text(other, text);
    EXPECT_TRUE(packed_blocks().empty());
}

TEST_F(root_completion_test, the_maximal_configuration_is_at_every_cap_and_survives_its_file)
{
    const std::unique_ptr<zelta7> original = test::make_full_config();
    EXPECT_EQ(original->modules.size(), module_list::capacity);
    EXPECT_EQ(original->regs.size(), regulator_list::capacity);
    EXPECT_EQ(original->stages.size(), cyclogram::capacity);
    EXPECT_EQ(original->tasks.size(), prog_tasks_list::capacity);
    EXPECT_EQ(original->tables.size(), max_user_tables(static_cast<char>(original->cpu.ver.modpo)));
    EXPECT_EQ(original->nodes.size(), node_list::capacity(original->cpu.type_code()));
    EXPECT_EQ(original->links.size(), link_list::capacity);
    EXPECT_EQ(original->valves.size(), valve_list::capacity);
    EXPECT_EQ(original->panels.size(), panel_list::panel_count);
    // At every cap the usage still stays a real percentage, between 10 and 100.
    EXPECT_GT(processor_memory_usage(*original), 10.0);
    EXPECT_LT(processor_memory_usage(*original), 100.0);

    const std::string text = test::project_text(*original);
    zelta7 loaded;
    test::load_project_text(loaded, text);
    // Without this rebuild the loaded subprograms would not equal the original ones.
    for (subprogram& s : loaded.prog)
        s.rebuild_blocks();
    EXPECT_TRUE(loaded == *original);
    // The loaded copy saves the very file it came from.
    EXPECT_TRUE(test::project_text(loaded) == text);
}
