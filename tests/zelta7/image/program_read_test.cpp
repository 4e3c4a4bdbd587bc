// The program image read back: generate, pack, unpack and compare over configurations with
// every kind of generated block and user subprograms that call and reference each other; the
// images the reader must refuse; the read through a protocol, all or nothing.
#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/block_store.h"
#include "zelta7/history/history_data.h"
#include "zelta7/image/program_header.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/valve.h"

#include "generation_support.h"
#include "program_read_support.h"
#include "support/recording_protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using bytes = std::vector<std::uint8_t>;
using namespace image_test;

namespace {

// Packs root's program after regenerating its generated blocks.
bytes packed(zelta7& root)
{
    program::generate_blocks(root, root.prog.generated());
    bytes image;
    program_impl::pack(image, root.prog);
    return image;
}

// Reads image into a scrubbed copy of source and returns it.
std::unique_ptr<zelta7> read_back(const zelta7& source, const bytes& image)
{
    auto copy = std::make_unique<zelta7>(source);
    scrub_generated_settings(*copy);
    program_impl::unpack(image, *copy, copy->prog);
    return copy;
}

std::string error_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(program_read, rich_configuration_reads_back_as_written)
{
    zelta7 root;
    build_rich_configuration(root);
    const std::vector<std::string> written_generated = gen::generate(root);
    const bytes image = packed(root);

    auto back = read_back(root, image);
    // Every record has its packed_blocks entry, the service records included.
    std::size_t records = 0;
    for (const std::uint8_t* p = image.data(); p < image.data() + image.size();) {
        block b;
        ASSERT_TRUE(program_impl::read_block_record(p, b, image.data() + image.size()));
        ++records;
    }
    EXPECT_EQ(packed_blocks().size(), records);

    // The settings came back: the same generated blocks, the same image.
    EXPECT_EQ(gen::generate(*back), written_generated);
    EXPECT_EQ(packed(*back), image);

    // The user subprograms: captions, call flags, algorithms and arguments.
    ASSERT_EQ(back->prog.size(), root.prog.size());
    for (std::size_t i = 0; i < root.prog.size(); ++i) {
        const subprogram& a = root.prog.at(i);
        const subprogram& b = back->prog.at(i);
        EXPECT_EQ(b.caption(), a.caption());
        EXPECT_EQ(b.called, a.called) << a.caption();
        EXPECT_EQ(b.dyn, a.dyn) << a.caption();
        ASSERT_EQ(b.size(), a.size()) << a.caption();
        for (std::size_t j = 0; j < a.size(); ++j)
            EXPECT_EQ(b.at(j).algorithm.value(), a.at(j).algorithm.value()) << a.caption() << " " << j;
    }

    // Settings one by one where a regeneration would hide a difference.
    const discrete_output& signal = gen::dout(*back, 0, 0);
    EXPECT_EQ(signal.fml.str(), gen::dout(root, 0, 0).fml.str());
    EXPECT_TRUE(signal.use_phys);
    EXPECT_FLOAT_EQ(signal.break_up_len, 1.0f);
    EXPECT_EQ(gen::dout(*back, 0, 3).off_fml.str(), gen::dout(root, 0, 3).off_fml.str());
    EXPECT_TRUE(gen::dout(*back, 0, 3).is_dsc_reg);
    EXPECT_EQ(gen::ao(*back, 0, 0).formula.text, gen::ao(root, 0, 0).formula.text);
    // Rebuilt from the blocks: the renderer's spacing, the same blocks.
    EXPECT_NE(gen::ao(*back, 0, 2).formula.text.find("call2(Pump; 3)"), std::string::npos);
    ASSERT_EQ(back->valves.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        for (const valve::field_row& row : valve::fields())
            EXPECT_EQ(back->valves.at(i).*row.member, root.valves.at(i).*row.member);
    EXPECT_EQ(back->regs.at(0).output, root.regs.at(0).output);
    EXPECT_FLOAT_EQ(gen::di(*back, 0, 0).del_on, 1.5f);
    EXPECT_TRUE(gen::ai(*back, 0, 0).hyster);
}

TEST(program_read, references_between_subprograms_come_back_by_name)
{
    zelta7 root;
    gen::set_letter(root, 'S');
    subprogram& main = add_subprogram(root, "main");
    subprogram& second = add_subprogram(root, "second");
    for (int i = 0; i < 5; ++i)
        second.add_block(OP_ADD).add_value_arg(static_cast<float>(i));
    main.add_block(OP_ADD).add_value_arg(1);
    // A reference into the same subprogram and one into block 5 of the second.
    main.add_block(OP_ADD).add_ref_arg(cnumber(cnumber::block_code, 0));
    second.at(4).set_name("target");
    root.prog.register_name("target", "second", false);
    main.add_block(OP_ADD).add_ref_arg(cnumber::from_subprogram("target"), true);

    auto back = read_back(root, packed(root));
    const subprogram& m = back->prog.at(0);
    EXPECT_EQ(m.at(1).args[0].ref(), cnumber(cnumber::block_code, 0));
    EXPECT_EQ(m.at(2).args[0].ref(), cnumber::from_subprogram("pb2_5"));
    EXPECT_TRUE(m.at(2).args[0].inverted);
    EXPECT_EQ(back->prog.at(1).at(4).name, "pb2_5");
    EXPECT_EQ(back->prog.name_by_hash(name_hash("pb2_5")), "pb2_5");
    // Only the referenced block has a name, and no block has a comment.
    for (const subprogram& s : back->prog)
        for (std::size_t j = 0; j < s.size(); ++j) {
            EXPECT_EQ(s.at(j).name.empty(), !(&s == &back->prog.at(1) && j == 4));
            EXPECT_TRUE(s.at(j).comment.empty());
        }
}

TEST(program_read, programs_without_subprograms_and_empty_subprograms)
{
    zelta7 root;
    gen::set_letter(root, 'S');
    EXPECT_EQ(read_back(root, packed(root))->prog.size(), 0u);

    add_subprogram(root, "only");
    EXPECT_EQ(read_back(root, packed(root))->prog.size(), 0u);

    add_subprogram(root, "second");
    EXPECT_EQ(read_back(root, packed(root))->prog.size(), 2u);
}

// ---- images the reader refuses --------------------------------------------------------------

namespace {

struct corruption {
    const char* what;
    std::function<void(bytes&)> change;
    const char* message;
};

// The record boundaries of an image.
std::vector<std::size_t> record_offsets(const bytes& image)
{
    std::vector<std::size_t> out;
    const std::uint8_t* p = image.data();
    const std::uint8_t* end = p + image.size();
    while (p < end) {
        out.push_back(static_cast<std::size_t>(p - image.data()));
        block b;
        if (!program_impl::read_block_record(p, b, end))
            break;
    }
    return out;
}

// The offset of the first record with this opcode and identifier (any identifier when -1).
std::size_t find_record(const bytes& image, std::uint8_t opcode, int id = -1)
{
    for (std::size_t at : record_offsets(image))
        if (image[at] == opcode && (id < 0 || image[at + 2] == id))
            return at;
    ADD_FAILURE() << "no record " << int(opcode);
    return 0;
}

void put_u32(bytes& image, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

TEST(program_read, malformed_images_leave_everything_unchanged)
{
    zelta7 root;
    build_rich_configuration(root);
    const bytes image = packed(root);
    const char* invalid = "Invalid program format";

    const std::vector<corruption> cases {
        {"count byte over 32", [](bytes& b) { b[find_record(b, OP_ADD) + 1] = 33; }, invalid},
        {"opcode missing from the catalogue", [](bytes& b) { b[find_record(b, OP_ADD)] = 254; }, invalid},
        {"no END record", [](bytes& b) { b.resize(b.size() - 12); }, invalid},
        {"cut inside the last record", [](bytes& b) { b.resize(b.size() - 3); }, invalid},
        {"cut inside a record of the middle",
         [](bytes& b) { b.resize(find_record(b, OP_NONE, 1) + 14); }, invalid},
        {"no start record first", [](bytes& b) { b.erase(b.begin(), b.begin() + 12); }, invalid},
        {"a CALL position that is no subprogram start",
         [](bytes& b) {
             const std::size_t at = find_record(b, OP_CALL);
             put_u32(b, at + 12, (cnumber::block_code << 16) | ((b[at + 12] | (b[at + 13] << 8)) + 1));
         },
         invalid},
        {"a caption length beyond its record",
         [](bytes& b) { put_u32(b, find_record(b, OP_NONE, 1) + 12, 40); }, invalid},
        {"a caption length beyond 124",
         [](bytes& b) { put_u32(b, find_record(b, OP_NONE, 1) + 12, 125); }, invalid},
        {"a generated record no recogniser takes",
         [](bytes& b) { b[record_offsets(b)[1]] = OP_SIN; }, invalid},
        {"a regulator result naming no regulator",
         [](bytes& b) {
             const std::size_t at = find_record(b, OP_RESULT);
             put_u32(b, at + 16, (cnumber::regulator_code << 16) | 99);
         },
         invalid},
        {"a block reference into no subprogram",
         [](bytes& b) {
             // The reference of main's second block to its first, pointed past the END record.
             const std::vector<std::size_t> at = record_offsets(b);
             const std::size_t main_header = find_record(b, OP_NONE, 1);
             std::size_t i = 0;
             while (at[i] != main_header)
                 ++i;
             put_u32(b, at[i + 2] + 12, (cnumber::block_code << 16) | 9999);
         },
         "Block block2: Argument name not found: \"Block "},
    };

    for (const corruption& c : cases) {
        bytes broken = image;
        c.change(broken);
        zelta7 target(root);
        scrub_generated_settings(target);
        const zelta7 before(target);
        const std::vector<std::string> before_generated = gen::generate(target);
        recording_protocol p(&target);
        put_program(p, target, broken);
        packed_blocks().clear();
        packed_blocks().emplace_back(block(OP_ADD), 7, 7);
        const std::vector<std::string> names_before = subprogram_names();
        history_data sentinel;
        sentinel.records.resize(3);
        block_store::replace(sentinel);
        EXPECT_EQ(error_of([&] { target.prog.read(p); }).find(c.message) != std::string::npos, true)
            << c.what << ": " << error_of([&] { target.prog.read(p); });
        EXPECT_TRUE(target.prog.equals(before.prog, nullptr, nullptr)) << c.what;
        EXPECT_EQ(gen::generate(target), before_generated) << c.what;
        EXPECT_EQ(target.valves.size(), before.valves.size()) << c.what;
        EXPECT_EQ(target.regs.at(0).output, before.regs.at(0).output) << c.what;
        ASSERT_EQ(packed_blocks().size(), 1u) << c.what;
        EXPECT_EQ(packed_blocks()[0].subprogram, 7) << c.what;
        EXPECT_EQ(subprogram_names(), names_before) << c.what;
        EXPECT_EQ(block_store::instance().records.size(), 3u) << c.what;
    }
}

TEST(program_read, truncations_and_byte_flips_never_crash)
{
    zelta7 root;
    build_rich_configuration(root);
    const bytes image = packed(root);
    for (std::size_t cut = 0; cut < image.size(); cut += 7) {
        bytes b(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
        zelta7 target(root);
        const std::string text = error_of([&] { program_impl::unpack(b, target, target.prog); });
        EXPECT_NE(text.find("Invalid program format"), std::string::npos) << cut << ": " << text;
    }
    for (std::size_t at = 0; at < image.size(); at += 5) {
        bytes b = image;
        b[at] ^= 0x5A;
        zelta7 target(root);
        // Either it reads or it gives one of the program's errors.
        const std::string text = error_of([&] { program_impl::unpack(b, target, target.prog); });
        EXPECT_TRUE(text == "no error" || text.find("Invalid program format") != std::string::npos
                    || text.find("Argument name not found") != std::string::npos)
            << at << ": " << text;
    }
}

// ---- the read through a protocol ------------------------------------------------------------

TEST(program_read, read_takes_the_settings_over_and_names_the_generated_blocks)
{
    zelta7 root;
    build_rich_configuration(root);
    const bytes image = packed(root);

    zelta7 target(root);
    scrub_generated_settings(target);
    recording_protocol p(&target);
    put_program(p, target, image);
    block_store::replace(history_data());
    target.prog.read(p);

    EXPECT_EQ(gen::generate(target), gen::generate(root));
    // What was read becomes the history that the next hot write compares with.
    std::size_t counted = 0;
    for (const subprogram& s : target.prog)
        for (const block& b : s)
            counted += is_counted_block(b) ? 1 : 0;
    EXPECT_GT(counted, 0u);
    EXPECT_GE(block_store::instance().records.size(), counted);
    EXPECT_EQ(block_store::instance().records.size(), program_write_store().history.records.size());
    EXPECT_EQ(target.prog.size(), root.prog.size());
    // The generated blocks are not kept; the caption list follows the program.
    EXPECT_TRUE(target.prog.generated().empty());
    std::vector<std::string> captions;
    for (const subprogram& s : target.prog)
        captions.push_back(s.caption());
    EXPECT_EQ(subprogram_names(), captions);
    EXPECT_EQ(packed_blocks().size(), record_offsets(image).size());

    // An empty program area leaves the program as it was.
    recording_protocol empty(&target);
    program_header header(785);
    header.write(empty);
    const program before = target.prog;
    target.prog.read(empty);
    EXPECT_TRUE(target.prog.equals(before, nullptr, nullptr));
}

TEST(program_read, the_public_names_subprogram_is_dropped_only_in_its_form)
{
    // A registered name that no block carries ("ghost") is written as the empty reference;
    // the subprogram that holds it is still the write's own and does not come back.
    for (const bool ghost : {false, true}) {
        zelta7 root;
        gen::set_letter(root, 'S');
        subprogram& main = add_subprogram(root, "main");
        main.add_block(OP_ADD).set_name("x");
        main.at(0).add_value_arg(1);
        if (ghost)
            root.prog.register_name("ghost", "main", false);
        root.prog.register_name("x", "main", false);
        start_write(root);
        recording_protocol p(&root);
        root.prog.write(p);
        root.prog.header->write(p);

        zelta7 target(root);
        target.prog.read(p);
        ASSERT_EQ(target.prog.size(), 1u) << ghost;
        EXPECT_EQ(target.prog.at(0).caption(), "main") << ghost;
    }

    // Written before letter G there is no such subprogram, and the last one stays.
    zelta7 old;
    gen::set_letter(old, 'F');
    subprogram& s1 = add_subprogram(old, "one");
    s1.add_block(OP_ADD).add_value_arg(1);
    subprogram& s2 = add_subprogram(old, "two");
    s2.add_block(OP_ADD).add_value_arg(2);
    start_write(old);
    recording_protocol q(&old);
    old.prog.write(q);
    old.prog.header->write(q);
    gen::set_letter(old, 'S');
    old.prog.read(q);
    EXPECT_EQ(old.prog.size(), 2u);
}

// A user END or RETURN block has the shape of a service record; only its place tells it
// apart. Neither may end the read of its own subprogram or of those after it.
TEST(program_read, end_and_return_blocks_inside_a_subprogram_come_back)
{
    zelta7 root;
    gen::set_letter(root, 'S');
    subprogram& callee = add_subprogram(root, "callee", true);
    callee.add_block(OP_ADD).add_ref_arg(cnumber::from_argument(0));
    subprogram& all = add_subprogram(root, "all");
    all.add_block(OP_ADD).add_value_arg(1);
    all.add_block(OP_RETURN);
    all.add_block(OP_END);
    all.add_block(OP_OR).add_ref_arg(cnumber(cnumber::block_code, 0));
    subprogram& group = add_subprogram(root, "group");
    group.type = subprogram_type(SUBPROGRAM_GROUP);
    group.add_block(OP_CALL).add_value_arg(static_cast<float>(name_hash("callee")));
    subprogram& last = add_subprogram(root, "last", true);
    last.add_block(OP_ADD).add_value_arg(3);
    last.add_block(OP_END);
    start_write(root);
    recording_protocol p(&root);
    root.prog.write(p);
    root.prog.header->write(p);

    zelta7 target(root);
    target.prog.read(p);
    std::vector<std::string> shapes;
    for (const subprogram& s : target.prog) {
        std::string shape = s.caption() + (s.called ? " called:" : ":");
        for (const block& b : s)
            shape += " " + b.algorithm.key();
        shapes.push_back(shape);
    }
    EXPECT_EQ(shapes, (std::vector<std::string> {"callee called: add", "all: add return end or", "group: call",
                                                 "last called: add end"}));
    ASSERT_EQ(target.prog.size(), 4u);
    EXPECT_EQ(target.prog.at(1).at(3).args[0].ref(), cnumber(cnumber::block_code, 0));
}
