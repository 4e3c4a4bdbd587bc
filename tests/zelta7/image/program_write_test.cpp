// The program's write into the processor: the header it needs, the block-count and size
// limits of both processor types, subprograms kept as text, the public-names subprogram, and
// a device that refuses the write. Against zsim over zelbus TCP and into a data file.
#include "comm/datfile.h"
#include "comm/zelbus.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/version.h"
#include "zelta7/image/program_header.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/zelta7.h"

#include "support/recording_protocol.h"
#include "support/temp_dir.h"
#include "support/zsim_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// Builds the version from the type's modification and stores the letter's character code in modpo.
// set_processor(root, 785, 'G') therefore gives type 785 at letter G.
void set_processor(zelta7& root, std::uint32_t type, char letter)
{
    root.cpu.ver = version(module_modif(type));
    root.cpu.ver.modpo = static_cast<std::uint8_t>(letter);
}

// The header as a processor write would have read it: nothing written yet.
program_header& start_write(zelta7& root)
{
    // Gives the program a fresh shared header for the processor's type code, replacing any earlier
    // one. refused_without_a_header shows that a write with no header fails.
    root.prog.header = std::make_shared<program_header>(root.cpu.type_code());
    return *root.prog.header;
}

// Appends a subprogram with only a caption set; called and dyn keep their defaults.
subprogram& add_sub(zelta7& root, const std::string& caption)
{
    root.prog.push_back(subprogram());
    subprogram& s = root.prog.at(root.prog.size() - 1);
    s.set_caption(caption);
    return s;
}

// An empty configuration generates its two separators of 32 arguments.
constexpr std::size_t generated_blocks = 2;
// Each separator is a 12-byte record plus 32 four-byte arguments, so the two together take 2 * (12
// + 128) = 280 bytes.
constexpr std::uint32_t generated_bytes = 2 * (12 + 4 * 32);

// A program whose image takes exactly `size` bytes (a multiple of 4, at least 340): one
// subprogram captioned "S" of full 32-argument blocks and one shorter block.
void program_of_size(zelta7& root, std::uint32_t size)
{
    subprogram& s = add_sub(root, "S");
    // Worked example: size 340 leaves 340 - 24 - 20 - 280 = 16 bytes for the blocks.
    std::uint32_t left = size - 24 - 20 - generated_bytes; // start and END, the header of "S"
    while (left > 0) {
        // A full 32-argument block takes 140 bytes and is used while at least 152 bytes remain.
        // Otherwise the last block gets (left - 12) / 4 arguments so that left ends at 0; with 16
        // left that is one argument.
        const std::uint32_t args = left >= 140 + 12 ? 32 : (left - 12) / 4;
        block& b = s.add_block(OP_ADD);
        for (std::uint32_t i = 0; i < args; ++i)
            b.add_value_arg(static_cast<float>(i));
        left -= 12 + 4 * args;
    }
}

// Program area size in bytes: 360000 for type 801 and 180000 for any other type, which is 785 in
// these tests.
std::uint32_t limit_of(std::uint32_t type) { return type == 801 ? 360000 : 180000; }

// Runs the write and turns any std::exception into its message, or into "no error", so tests
// compare text for both outcomes.
std::string write_error_text(zelta7& root, protocol& p)
{
    try {
        root.prog.write(p);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// Decodes an image record by record and stops quietly at the end or at the first record
// read_block_record refuses. A short result therefore shows up as a count mismatch.
std::vector<block> records(const bytes& image)
{
    std::vector<block> out;
    const std::uint8_t* p = image.data();
    const std::uint8_t* end = p + image.size();
    block b;
    while (p != end && program_impl::read_block_record(p, b, end))
        out.push_back(b);
    return out;
}

} // namespace

TEST(program_write, refused_without_a_header)
{
    zelta7 root;
    // With no header set, the write must fail before anything reaches the protocol, and the header
    // pointer must stay null.
    add_sub(root, "a").add_block(OP_ADD);
    recording_protocol p(&root);
    EXPECT_NE(write_error_text(root, p), "no error");
    EXPECT_TRUE(p.writes.empty());
    EXPECT_EQ(root.prog.header, nullptr);
}

TEST(program_write, block_count_limit_of_each_type)
{
    struct count_case {
        std::uint32_t type;
        std::size_t blocks;
        bool passes;
    };
    // Each type is tried at its maximum and one past it: 4000 and 4001 for 785, 8190 and 8191 for
    // 801.
    const count_case cases[] = {{785, 4000, true}, {785, 4001, false}, {801, 8190, true}, {801, 8191, false}};
    for (const count_case& c : cases) {
        zelta7 root;
        set_processor(root, c.type, 'S');
        subprogram& s = add_sub(root, "S");
        // The loop starts at generated_blocks because the two separators count toward the limit,
        // so 4000 blocks means 3998 user blocks.
        for (std::size_t i = generated_blocks; i < c.blocks; ++i)
            s.add_block(OP_ADD);
        start_write(root);
        recording_protocol p(&root);
        const std::string text = write_error_text(root, p);
        if (c.passes) {
            EXPECT_EQ(text, "no error") << c.type;
            // word(1) holds the image size. For 4000 blocks on 785 it is 24 + 280 + 20 + 12 * 3998
            // = 48300 bytes, each argument-less OP_ADD taking 12.
            EXPECT_EQ(root.prog.header->word(1), 24 + generated_bytes + 20 + 12 * (c.blocks - generated_blocks));
        } else {
            EXPECT_NE(text.find("Block counts " + std::to_string(c.blocks) + " exceed max counts "
                                + std::to_string(c.type == 785 ? 4000 : 8190)),
                      std::string::npos)
                << text;
            // On refusal nothing reaches the protocol and the size word stays 0.
            EXPECT_TRUE(p.writes.empty());
            EXPECT_EQ(root.prog.header->word(1), 0u);
        }
    }
}

TEST(program_write, text_subprograms_and_public_names)
{
    // Letters F and G differ only in the public-names subprogram, which the write adds at G, as
    // the record counts below show.
    for (const char letter : {'F', 'G'}) {
        zelta7 root;
        set_processor(root, 785, letter);
        subprogram& s = add_sub(root, "texts");
        // Loaded from a project file: the text without blocks.
        s.set_text("first = add(1;2)\nsecond = mul(first;3)\n", false, true);
        ASSERT_TRUE(s.empty());
        root.prog.register_name("first", "texts", false);
        root.prog.register_name("second", "texts", false);
        // One registered name is not a valid identifier and one points to a subprogram that does
        // not exist. public_names_text keeps only first and second.
        root.prog.register_name("not a name)", "texts", false);
        root.prog.register_name("elsewhere", "no such subprogram", false);
        EXPECT_EQ(public_names_text(root.prog), "\nbdfsdf0 = add(first;second)");
        const std::vector<name_hash_record> names = root.prog.names;

        start_write(root);
        recording_protocol p(&root);
        root.prog.write(p);
        ASSERT_EQ(p.writes.size(), 1u);
        EXPECT_EQ(p.writes[0].address, 26768u);
        // The public-names subprogram lives only during the write.
        EXPECT_EQ(root.prog.size(), 1u) << letter;
        EXPECT_EQ(s.size(), 2u);
        // The name table is compared by value with the copy taken before the write, so the write
        // must leave it unchanged.
        EXPECT_EQ(root.prog.names, names);

        const std::vector<block> r = records(p.writes[0].data);
        const std::size_t g = generated_blocks;
        // start, generated, header, two blocks, [header, the public names], END.
        ASSERT_EQ(r.size(), letter == 'G' ? g + 7 : g + 5) << letter;
        // r[g + 1] is the caption record of "texts", decoded by text_from_args. At G, r[g + 4] is
        // the public-names caption.
        EXPECT_EQ(program_impl::text_from_args(r[g + 1]), "texts");
        if (letter == 'G') {
            EXPECT_EQ(program_impl::text_from_args(r[g + 4]), "Subprogram 2");
            EXPECT_EQ(r[g + 5].algorithm.value(), OP_ADD);
            ASSERT_EQ(r[g + 5].args.size(), 2u);
            // The public-names block refers to the two compiled blocks by their absolute record
            // indices, g + 2 and g + 3.
            EXPECT_EQ(r[g + 5].args[0].ref(), cnumber(cnumber::block_code, static_cast<std::uint32_t>(g + 2)));
            EXPECT_EQ(r[g + 5].args[1].ref(), cnumber(cnumber::block_code, static_cast<std::uint32_t>(g + 3)));
        }
        // packed_blocks gets one entry for each record, the service records included.
        EXPECT_EQ(packed_blocks().size(), r.size());
    }

    // Many names: lines of 32.
    program many;
    // 33 names overflow one line of 32 arguments, so n32 starts a second line.
    many.push_back(subprogram());
    many.at(0).set_caption("c");
    for (int i = 0; i < 33; ++i)
        many.register_name("n" + std::to_string(i), "c", false);
    const std::string text = public_names_text(many);
    EXPECT_NE(text.find(";n31)\nbdfsdf32 = add(n32)"), std::string::npos) << text;
}

namespace {

// Each device test runs once per processor type, 785 and 801, as set by INSTANTIATE_TEST_SUITE_P
// below.
class program_device : public ::testing::TestWithParam<std::uint32_t> {};

} // namespace

TEST_P(program_device, size_limit_into_zsim_and_a_data_file)
{
    const std::uint32_t type = GetParam();
    const std::uint32_t limit = limit_of(type);
    test::zsim_process sim;
    // Each test gets its own simulator process and TCP zelbus link, and the data file lives in a
    // temporary directory.
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    test::temp_dir dir;
    const comm::datfile_location location {9, dir.path()};

    // An image exactly at the limit must be written and read back byte for byte; 4 bytes more must
    // be refused with "Program size exceeded".
    for (const std::uint32_t size : {limit, limit + 4}) {
        zelta7 root;
        set_processor(root, type, 'S');
        program_of_size(root, size);
        start_write(root);
        link->root = &root;
        comm::datfile file(&root, location, {0x0C, 0x03, 1, 2, 0, 0x11});
        // The same write goes first to zsim and then to the data file, and each is read back from
        // the area base of the type.
        for (protocol* p : {static_cast<protocol*>(link.get()), static_cast<protocol*>(&file)}) {
            const std::string text = write_error_text(root, *p);
            if (size == limit) {
                EXPECT_EQ(text, "no error");
                // After success word(0) stays 0 and word(1) equals the image size, 360000 bytes
                // for 801 and 180000 for 785.
                EXPECT_EQ(root.prog.header->word(0), 0u);
                EXPECT_EQ(root.prog.header->word(1), limit);
                bytes expected;
                program_impl::pack(expected, root.prog);
                ASSERT_EQ(expected.size(), limit);
                bytes back(limit);
                // read_memory reads the program area itself, so the comparison checks the bytes on
                // the device or in the file, not just the header.
                p->read_memory(program_header::area_base(type), back.data(), limit);
                EXPECT_EQ(back, expected) << type;
            } else {
                EXPECT_NE(text.find("Program size exceeded"), std::string::npos) << text;
            }
        }
    }
}

TEST_P(program_device, block_count_limit_into_zsim_and_a_data_file)
{
    const std::uint32_t type = GetParam();
    const std::size_t limit = type == 785 ? 4000 : 8190;
    test::zsim_process sim;
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    test::temp_dir dir;
    const comm::datfile_location location {9, dir.path()};

    for (const std::size_t blocks : {limit, limit + 1}) {
        zelta7 root;
        set_processor(root, type, 'S');
        subprogram& s = add_sub(root, "S");
        for (std::size_t i = generated_blocks; i < blocks; ++i)
            s.add_block(OP_ADD).add_value_arg(static_cast<float>(i));
        start_write(root);
        link->root = &root;
        comm::datfile file(&root, location, {0x0C, 0x03, 1, 2, 0, 0x11});
        for (protocol* p : {static_cast<protocol*>(link.get()), static_cast<protocol*>(&file)}) {
            const std::string text = write_error_text(root, *p);
            if (blocks == limit) {
                EXPECT_EQ(text, "no error") << type;
                bytes expected;
                program_impl::pack(expected, root.prog);
                bytes back(expected.size());
                p->read_memory(program_header::area_base(type), back.data(), static_cast<std::uint32_t>(back.size()));
                EXPECT_EQ(back, expected) << type;
            } else {
                EXPECT_NE(text.find("Block counts " + std::to_string(limit + 1) + " exceed max counts "
                                    + std::to_string(limit)),
                          std::string::npos)
                    << text;
                // On refusal the size word stays 0 for both the link and the file.
                EXPECT_EQ(root.prog.header->word(1), 0u);
            }
        }
    }
}

TEST_P(program_device, failed_device_write_leaves_the_program)
{
    test::zsim_process sim;
    auto link = test::connect_zelbus(test::wire::tcp, sim, nullptr);
    zelta7 root;
    set_processor(root, GetParam(), 'S');
    subprogram& s = add_sub(root, "main");
    s.add_block(OP_ADD).set_name("x");
    root.prog.register_name("x", "main", false);
    start_write(root);
    link->root = &root;
    const program before = root.prog;
    // The simulator refuses every write, so the failure comes from the device after the write's
    // own checks have passed.
    sim.control("fault refuse always");
    EXPECT_NE(write_error_text(root, *link), "no error");
    // The public-names subprogram added during the write is gone again, and the program and the
    // name table equal the copies taken before.
    EXPECT_EQ(root.prog.size(), 1u);
    EXPECT_TRUE(root.prog.equals(before, nullptr, nullptr));
    EXPECT_EQ(root.prog.names, before.names);
}

TEST_P(program_device, image_too_large_with_public_names_leaves_the_program)
{
    const std::uint32_t type = GetParam();
    zelta7 root;
    set_processor(root, type, 'S');
    // limit - 140 leaves room for one more full block. The 40 names need two blocks of 32 and 8
    // arguments, 140 + 44 bytes plus their caption record, so the image overflows.
    program_of_size(root, limit_of(type) - 140);
    // The public-names subprogram pushes the image past the limit.
    for (int i = 1; i <= 40; ++i)
        root.prog.register_name("block" + std::to_string(i), "S", false);
    start_write(root);
    const program before = root.prog;
    recording_protocol p(&root);
    EXPECT_NE(write_error_text(root, p).find("Program size exceeded"), std::string::npos);
    EXPECT_TRUE(p.writes.empty());
    EXPECT_EQ(root.prog.size(), 1u);
    EXPECT_TRUE(root.prog.equals(before, nullptr, nullptr));

    // Without the names the same program fits.
    root.prog.names.clear();
    // With the names cleared there is no public-names subprogram, and the image is exactly the
    // limit - 140 bytes it was built to be.
    EXPECT_EQ(write_error_text(root, p), "no error");
    EXPECT_EQ(root.prog.header->word(1), limit_of(type) - 140);
}

INSTANTIATE_TEST_SUITE_P(types, program_device, ::testing::Values(785u, 801u));

TEST(program_write, break_points_and_identifiers_follow_the_debugger)
{
    zelta7 root;
    set_processor(root, 801, 'S');
    add_sub(root, "main").add_block(OP_ADD).set_name("x");
    start_write(root);
    const break_point generated(0, break_point::none, 1, "generated one", "g");
    const break_point own(0, 0, name_hash("X"), "x = ADD()", "x");
    const break_point service(0, break_point::none, 2, "Service block 1", "s");
    for (const break_point& b : {generated, own, service})
        root.debug.add_break_point(b);

    // A failed write leaves the break points as they were.
    recording_protocol p(&root);
    // fail_write_at = 0 makes the recording protocol fail at write 0, so the write throws and the
    // three points keep their order.
    p.fail_write_at = 0;
    EXPECT_NE(write_error_text(root, p), "no error");
    ASSERT_EQ(root.debug.break_points.size(), 3u);
    EXPECT_EQ(root.debug.break_points[2], service);

    // After a write the service blocks' points are gone, the other generated ones at the end.
    p.fail_write_at = -1;
    EXPECT_EQ(write_error_text(root, p), "no error");
    // After a success the service block's point is removed, and own comes before generated
    // although generated was added first.
    ASSERT_EQ(root.debug.break_points.size(), 2u);
    EXPECT_EQ(root.debug.break_points[0], own);
    EXPECT_EQ(root.debug.break_points[1], generated);

    // Identifiers are given only while nothing is debugged.
    for (const std::uint32_t target : {debug_data::target_none, debug_data::target_emulator, debug_data::target_device}) {
        // Each target uses a fresh configuration, so an identifier given in an earlier round
        // cannot carry over into the check.
        zelta7 fresh;
        set_processor(fresh, 801, 'S');
        add_sub(fresh, "main").add_block(OP_ADD).set_name("x");
        start_write(fresh);
        fresh.debug.target = target;
        recording_protocol q(&fresh);
        EXPECT_EQ(write_error_text(fresh, q), "no error");
        EXPECT_EQ(fresh.prog.at(0).at(0).id() != 0, target == debug_data::target_none) << target;
    }
}
