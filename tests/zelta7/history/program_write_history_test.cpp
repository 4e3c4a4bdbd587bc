// The block history through the program's write into zsim: a cold write, then a hot write
// after a compatible change, with the identifiers read back from the device's image.
#include "comm/zelbus.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/version.h"
#include "zelta7/history/block_store.h"
#include "zelta7/image/program_header.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/block_type.h"
#include "zelta7/zelta7.h"

#include "support/recording_protocol.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// The identifiers of the records of the device's program area, in record order.
std::vector<std::uint16_t> device_ids(protocol& p, const zelta7& root)
{
    const std::uint32_t size = root.prog.header->word(1);
    bytes image(size);
    p.read_memory(program_header::area_base(root.cpu.type_code()), image.data(), size);
    std::vector<std::uint16_t> ids;
    const std::uint8_t* at = image.data();
    const std::uint8_t* end = at + image.size();
    block b;
    while (at != end && program_impl::read_block_record(at, b, end))
        ids.push_back(b.id());
    return ids;
}

// The identifiers of the blocks of subprogram s as the image holds them: the records that
// follow its caption record.
std::vector<std::uint16_t> subprogram_ids(const std::vector<std::uint16_t>& image, const program& prog,
                                          std::size_t s)
{
    std::size_t position = 1 + prog.generated().size();
    for (std::size_t i = 0; i < s; ++i)
        position += 1 + prog.at(i).size();
    position += 1;
    return std::vector<std::uint16_t>(image.begin() + static_cast<std::ptrdiff_t>(position),
                                      image.begin() + static_cast<std::ptrdiff_t>(position + prog.at(s).size()));
}

class history_write : public ::testing::Test {
protected:
    void SetUp() override { block_store::reset(); }
    void TearDown() override { block_store::reset(); }
};

} // namespace

TEST_F(history_write, a_cold_write_then_a_hot_write_into_zsim)
{
    test::zsim_process sim;
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);

    zelta7 root;
    root.cpu.ver = version(module_modif(785));
    root.cpu.ver.modpo = 'S';
    root.prog.header = std::make_shared<program_header>(root.cpu.type_code());
    root.chans.analog_inputs().item(0).item(0).enabled = true;
    root.chans.discrete_outputs().item(0).item(0).enabled = true;
    for (const char* caption : {"First", "Second"}) {
        root.prog.push_back(subprogram());
        root.prog.at(root.prog.size() - 1).set_caption(caption);
        root.prog.link_child(root.prog.size() - 1);
    }
    root.prog.at(0).set_text("a = add(AI1.1;2)\nb = mul(a;3)\nc = sub(b;1)\n", true, true);
    root.prog.at(1).set_text("d = add(5;6)\nresult(DO1.1;d)\n", true, true);
    link->root = &root;

    // Cold: unique identifiers from 3, into the device and into the block store.
    root.prog.write(*link);
    const std::vector<std::uint16_t> cold = device_ids(*link, root);
    const std::vector<std::uint16_t> first0 = subprogram_ids(cold, root.prog, 0);
    const std::vector<std::uint16_t> first1 = subprogram_ids(cold, root.prog, 1);
    std::set<std::uint16_t> unique;
    for (std::size_t i = 1; i + 1 < cold.size(); ++i) {
        if (cold[i] == 1)
            continue; // caption records
        EXPECT_GE(cold[i], 3) << i;
        EXPECT_TRUE(unique.insert(cold[i]).second) << i;
    }
    // What the history keeps: the counted blocks (the separators are not).
    std::set<std::uint16_t> counted;
    for (const history_record& r : block_store::instance().records)
        counted.insert(r.id);
    EXPECT_EQ(first0[0], root.prog.at(0).at(0).id());
    EXPECT_EQ(block_store::instance().records.size(), cold.size() - 6); // less start, END, the captions and the two separators

    // Hot, after a compatible change: the changed block and its reader are new, the others
    // keep what the device runs.
    root.set_cold_restart(false);
    root.prog.at(0).set_text("a = add(AI1.1;2)\nb = mul(a;4)\nc = sub(b;1)\n", true, true);
    root.prog.write(*link);
    const std::vector<std::uint16_t> hot = device_ids(*link, root);
    const std::vector<std::uint16_t> second0 = subprogram_ids(hot, root.prog, 0);
    const std::vector<std::uint16_t> second1 = subprogram_ids(hot, root.prog, 1);
    EXPECT_EQ(second0[0], first0[0]);
    EXPECT_NE(second0[1], first0[1]);
    EXPECT_NE(second0[2], first0[2]);
    EXPECT_EQ(counted.count(second0[1]), 0u);
    EXPECT_EQ(counted.count(second0[2]), 0u);
    EXPECT_EQ(second1, first1);
    // The generated blocks of unchanged channels keep theirs.
    const std::size_t generated = root.prog.generated().size();
    for (std::size_t i = 1; i <= generated; ++i)
        if (!root.prog.generated().at(i - 1).is_empty()) {
            EXPECT_EQ(hot[i], cold[i]) << i;
        }
}

TEST_F(history_write, a_failed_write_leaves_the_block_store)
{
    zelta7 root;
    root.prog.header = std::make_shared<program_header>(root.cpu.type_code());
    root.prog.push_back(subprogram());
    root.prog.link_child(0);
    root.prog.at(0).set_text("a = add(1;2)\n", true, true);
    block_store::instance().gen_map[3].enabled = true;
    recording_protocol p(&root);
    p.fail_write_at = 0;
    EXPECT_ANY_THROW(root.prog.write(p));
    EXPECT_TRUE(block_store::instance().gen_map[3].enabled);
    EXPECT_TRUE(block_store::instance().records.empty());
    p.fail_write_at = -1;
    root.prog.write(p);
    EXPECT_FALSE(block_store::instance().gen_map[3].enabled);
    EXPECT_EQ(block_store::instance().records.size(), 1u);
}
