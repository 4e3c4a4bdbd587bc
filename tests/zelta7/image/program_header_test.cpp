// The program header: the chain of area offsets, the memory limit of each processor type, the
// stored form, and the header a write finds when the processor write has set none.
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/version.h"
#include "zelta7/image/program_header.h"
#include "zelta7/zelta7.h"

#include "support/recording_protocol.h"

#include <gtest/gtest.h>

#include <string>

TEST(program_header, offsets_follow_each_other)
{
    program_header h(785);
    EXPECT_TRUE(h.is_empty());
    h.set_program_size(1000);
    h.set_cyclogram_size(24);
    h.set_tasks_size(50);
    h.set_tables_size(7);
    EXPECT_FALSE(h.is_empty());
    EXPECT_EQ(h.program_size(), 1000u);
    EXPECT_EQ(h.cyclogram_size(), 24u);
    EXPECT_EQ(h.tasks_size(), 50u);
    EXPECT_EQ(h.tables_size(), 7u);
    EXPECT_EQ(h.program_address(), 26768u);
    EXPECT_EQ(h.cyclogram_address(), 26768u + 1000);
    EXPECT_EQ(h.tasks_address(), 26768u + 1024);
    EXPECT_EQ(h.tables_address(), 26768u + 1074);
    EXPECT_EQ(program_header::header_address(801), 31944u);
    EXPECT_EQ(program_header::area_base(801), 31976u);

    const program_header::bytes b = h.to_bytes();
    EXPECT_EQ(b[4], 1000 & 0xFF);
    EXPECT_EQ(b[5], 1000 >> 8);
    program_header back(785);
    back.from_bytes(b);
    EXPECT_EQ(back.word(4), 1081u);
}

TEST(program_header, memory_limit_of_each_type)
{
    struct limit_case {
        std::uint32_t type;
        std::uint32_t offset;
        bool passes;
    };
    const limit_case cases[] = {
        {785, 180000, true}, {785, 180001, false}, {801, 180001, true},
        {801, 360000, true}, {801, 360001, false}, {0, 180000, true},
    };
    for (const limit_case& c : cases) {
        program_header h(c.type);
        if (c.passes) {
            EXPECT_NO_THROW(h.check_size(c.offset)) << c.type << " " << c.offset;
            EXPECT_NO_THROW(h.set_program_size(c.offset));
        } else {
            try {
                h.check_size(c.offset);
                ADD_FAILURE() << c.type << " " << c.offset;
            } catch (const program_header::size_error& e) {
                EXPECT_STREQ(e.what(), "Program size exceeded");
            }
            EXPECT_THROW(h.set_program_size(c.offset), program_header::size_error);
        }
    }

    // A size near 2^32 does not wrap into a small offset.
    program_header h(785);
    h.set_program_size(10);
    EXPECT_THROW(h.set_cyclogram_size(0xFFFFFFF0u), program_header::size_error);

    // An area whose end lies before its start is refused like one beyond the memory.
    program_header::bytes b {};
    b[4] = 100; // program ends at 100
    b[8] = 50;  // cyclogram ends before it starts
    h.from_bytes(b);
    EXPECT_EQ(h.program_size(), 100u);
    EXPECT_THROW(h.cyclogram_size(), program_header::size_error);
}

TEST(program_header, read_write_and_the_header_of_a_write)
{
    zelta7 root;
    root.cpu.ver = version(module_modif(801));
    recording_protocol p(&root);
    program_header h(801);
    h.set_program_size(12);
    h.set_cyclogram_size(3);
    h.write(p);
    ASSERT_EQ(p.writes.size(), 1u);
    EXPECT_EQ(p.writes[0].address, 31944u);
    EXPECT_EQ(p.writes[0].data.size(), 32u);

    program_header read;
    read.read(p);
    EXPECT_EQ(read.processor_type(), 801u);
    EXPECT_EQ(read.word(2), 15u);

    // No header set by the processor write: the device's header is read and kept.
    EXPECT_EQ(root.prog.header, nullptr);
    const auto taken = writing_header(p);
    EXPECT_EQ(taken->word(2), 15u);
    EXPECT_EQ(root.prog.header, taken);
    EXPECT_EQ(writing_header(p), taken);
}
