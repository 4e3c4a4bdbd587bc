// The program image byte for byte: records, argument words and masks, captions, positions of
// subprograms, and the arguments that packing rewrites or adds.
#include "zelta7/image/program_impl.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

#include "support/error_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bytes = program_impl::bytes;

std::uint32_t bits(float f)
{
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// The records of an image, read back with the record reader.
std::vector<block> records(const bytes& image)
{
    std::vector<block> out;
    const std::uint8_t* p = image.data();
    const std::uint8_t* end = p + image.size();
    while (p != end) {
        block b;
        if (!program_impl::read_block_record(p, b, end)) {
            ADD_FAILURE() << "record cut short";
            break;
        }
        out.push_back(b);
    }
    return out;
}

cnumber blk(std::uint32_t i) { return cnumber(cnumber::block_code, i); }

subprogram& add_sub(program& p, const std::string& caption, std::size_t blocks, bool called = false)
{
    p.push_back(subprogram());
    subprogram& s = p.at(p.size() - 1);
    s.set_caption(caption);
    s.called = called;
    for (std::size_t i = 0; i < blocks; ++i)
        s.add_block(OP_ADD).add_value_arg(static_cast<float>(i));
    return s;
}

bytes pack(const program& p)
{
    bytes image;
    program_impl::pack(image, p);
    return image;
}

float hash_arg(const std::string& caption) { return static_cast<float>(name_hash(caption)); }

} // namespace

TEST(program_image, empty_program_is_start_and_end)
{
    packed_blocks().clear();
    const program p;
    const bytes expected {0x00, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(pack(p), expected);
    ASSERT_EQ(packed_blocks().size(), 2u);
    EXPECT_EQ(packed_blocks()[0].subprogram, -1);
    EXPECT_EQ(packed_blocks()[1].body.algorithm.value(), static_cast<std::uint32_t>(OP_END));
    // Packing only appends to the list.
    pack(p);
    EXPECT_EQ(packed_blocks().size(), 4u);
}

TEST(program_image, caption_records)
{
    block h(OP_NONE, 1);
    program_impl::set_text_args(h, "ABCDE");
    bytes image;
    program_impl::write_block_record(image, h, 0, {}, false, -1, 0);
    const bytes expected {0x00, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 'A', 'B', 'C', 'D', 'E', 0, 0, 0};
    EXPECT_EQ(image, expected);
    EXPECT_EQ(program_impl::record_size(h), 24u);

    struct caption_case {
        std::string caption;
        std::size_t words;
        std::string read_back;
    };
    const std::string long_ascii(200, 'x');
    // 123 bytes, then a two-byte character that would end at byte 125.
    const std::string straddling = std::string(123, 'a') + "\xC3\xA9" + "b";
    const caption_case cases[] = {
        {"abc", 2, "abc"},
        {"", 0, ""},
        {long_ascii, 32, long_ascii.substr(0, 124)},
        {straddling, 32, std::string(123, 'a')},
        {std::string(122, 'a') + "\xC3\xA9", 32, std::string(122, 'a') + "\xC3\xA9"},
    };
    for (const caption_case& c : cases) {
        block b(OP_NONE, 1);
        program_impl::set_text_args(b, c.caption);
        EXPECT_EQ(b.args.size(), c.words) << c.caption;
        EXPECT_EQ(program_impl::text_from_args(b), c.read_back) << c.caption;
    }

    // A length word that claims more than the record holds reads only the words there are.
    block lying(OP_NONE, 1);
    program_impl::set_text_args(lying, "abcd");
    lying.args[0] = block_arg(static_cast<float>(0)); // overwritten below with raw bits
    std::uint32_t claim = 100;
    float f;
    std::memcpy(&f, &claim, 4);
    lying.args[0] = block_arg(f);
    EXPECT_EQ(program_impl::text_from_args(lying), "abcd");
}

TEST(program_image, argument_words_and_masks)
{
    block b(OP_ADD, 77);
    b.add_value_arg(1.5f);
    b.args.push_back(block_arg());                          // holds nothing: not written
    b.add_ref_arg(cnumber(cnumber::regulator_code, 4), true); // regulator 5
    b.add_ref_arg(cnumber());                               // unset
    b.add_ref_arg(cnumber(40, cnumber::none));              // a whole group
    b.add_ref_arg(cnumber(40, 8));                          // outside its group
    b.add_ref_arg(blk(cnumber::none));                      // an invalid block reference
    b.add_ref_arg(blk(3));
    bytes image;
    program_impl::write_block_record(image, b, 57, {}, false, 0, 0);
    ASSERT_EQ(image.size(), 12u + 4 * 7);
    EXPECT_EQ(image[0], OP_ADD);
    EXPECT_EQ(image[1], 7);
    EXPECT_EQ(image[2] | image[3] << 8, 77);
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(image[at]) | std::uint32_t(image[at + 1]) << 8 | std::uint32_t(image[at + 2]) << 16
            | std::uint32_t(image[at + 3]) << 24;
    };
    EXPECT_EQ(u32(4), 0x7Eu);  // reference mask: words 1 to 6
    EXPECT_EQ(u32(8), 0x02u);  // inversion mask: word 1
    EXPECT_EQ(u32(12), bits(1.5f));
    EXPECT_EQ(u32(16), 160u * 65536 + 4);
    EXPECT_EQ(u32(20), 0xFFFFFFFFu);
    EXPECT_EQ(u32(24), 0xFFFFFFFFu);
    EXPECT_EQ(u32(28), 0xFFFFFFFFu);
    EXPECT_EQ(u32(32), 0xFFFFFFFFu); // no base added to a reference that names no block
    EXPECT_EQ(u32(36), 164u * 65536 + 60);

    // A block reference whose position would run past 16 bits names no block either.
    block far(OP_GOTO);
    far.add_ref_arg(blk(65000));
    bytes far_image;
    program_impl::write_block_record(far_image, far, 1000, {}, false, 0, 0);
    EXPECT_EQ(records(far_image).at(0).args[0].ref(), cnumber());
}

TEST(program_image, record_reader)
{
    // A count byte above 32 gives 32 arguments; the record after them starts right there.
    bytes image {OP_ADD, 40, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 32; ++i) {
        const std::uint32_t w = bits(static_cast<float>(i));
        for (int k = 0; k < 4; ++k)
            image.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    }
    const bytes end_record {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    image.insert(image.end(), end_record.begin(), end_record.end());
    const std::vector<block> read = records(image);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].args.size(), 32u);
    EXPECT_EQ(read[0].id(), 5);
    EXPECT_TRUE(read[0].args[0].inverted);
    EXPECT_FLOAT_EQ(read[0].args[31].number(), 31.0f);
    EXPECT_EQ(read[1].algorithm.value(), static_cast<std::uint32_t>(OP_END));

    // Cut short, and an algorithm the catalogue does not hold.
    for (std::size_t cut : {std::size_t(5), std::size_t(12), std::size_t(20)}) {
        const bytes part(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
        const std::uint8_t* p = part.data();
        block b;
        EXPECT_FALSE(program_impl::read_block_record(p, b, p + part.size())) << cut;
        EXPECT_EQ(p, part.data());
    }
    const bytes unknown {250, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(records(unknown).at(0).algorithm.value(), static_cast<std::uint32_t>(OP_AND));
}

TEST(program_image, positions_of_called_subprograms)
{
    program p;
    p.generated().add_block(OP_ADD).add_value_arg(1);
    add_sub(p, "called", 2, true);
    const std::vector<block> read = records(pack(p));
    ASSERT_EQ(read.size(), 8u);
    EXPECT_EQ(read[0].id(), 2);
    EXPECT_EQ(read[2].id(), 1);
    EXPECT_EQ(program_impl::text_from_args(read[2]), "called");
    EXPECT_EQ(read[3].algorithm.value(), static_cast<std::uint32_t>(OP_GOTO));
    EXPECT_EQ(read[3].args[0].ref(), blk(7));
    EXPECT_FALSE(read[3].args[0].inverted);
    EXPECT_EQ(read[6].algorithm.value(), static_cast<std::uint32_t>(OP_RETURN));
    EXPECT_EQ(read[7].algorithm.value(), static_cast<std::uint32_t>(OP_END));

    // Ten generated blocks: the header at 11, the entry at 12, the first block at 13.
    program q;
    for (int i = 0; i < 10; ++i)
        q.generated().add_block(OP_ADD);
    add_sub(q, "a", 3, true).dyn = true;
    add_sub(q, "b", 7, false);
    EXPECT_EQ(program_impl::subprogram_starts(q, 11), (std::vector<std::uint32_t> {13, 18}));
    const std::vector<block> r = records(pack(q));
    ASSERT_EQ(r.size(), 1 + 10 + 6 + 8 + 1u);
    EXPECT_EQ(r[12].args[0].ref(), blk(13 + 3 + 1));
    EXPECT_TRUE(r[12].args[0].inverted);
    EXPECT_EQ(r[17].id(), 1);
}

TEST(program_image, rewritten_calls_exits_and_references)
{
    program p;
    // The generated blocks: a DYN_CALL and a CALL of the called subprogram, a block reference.
    block& gen_dyn = p.generated().add_block(OP_DYN_CALL);
    gen_dyn.add_value_arg(hash_arg("callee"));
    block& gen_ref = p.generated().add_block(OP_ADD);
    gen_ref.add_ref_arg(blk(3));
    gen_ref.add_ref_arg(cnumber(cnumber::subprogram_code, name_hash("named")));
    // Subprogram 0 (not called) at header 3, start 4.
    subprogram& user = add_sub(p, "user", 0);
    block& call = user.add_block(OP_CALL);
    call.add_value_arg(hash_arg("callee"));
    block& dyn = user.add_block(OP_DYN_CALL);
    dyn.add_value_arg(hash_arg("callee"));
    dyn.add_ref_arg(cnumber(cnumber::subprogram_code, name_hash("named")));
    block& exit = user.add_block(OP_EXIT);
    block& ref = user.add_block(OP_ADD);
    ref.add_ref_arg(blk(1));
    ref.add_ref_arg(cnumber(cnumber::subprogram_code, name_hash("unregistered")));
    ref.add_ref_arg(cnumber(cnumber::subprogram_code, name_hash("registered_missing")));
    (void)exit;
    // Subprogram 1 (called, 2 blocks) at header 8, entry 9, start 10, RETURN 12, END 13.
    subprogram& callee = add_sub(p, "callee", 2, true);
    callee.at(1).set_name("named");
    callee.add_block(OP_IF_EXIT).add_value_arg(1);
    p.register_name("named", "callee", false);
    p.register_name("registered_missing", "callee", false);
    // callee now has 3 blocks: start 10, RETURN 13, END 14.

    packed_blocks().clear();
    const std::vector<block> r = records(pack(p));
    ASSERT_EQ(r.size(), 15u);
    ASSERT_EQ(packed_blocks().size(), 15u);

    // Generated DYN_CALL: start, then start + count + called.
    ASSERT_EQ(r[1].args.size(), 2u);
    EXPECT_EQ(r[1].args[0].ref(), blk(10));
    EXPECT_EQ(r[1].args[1].ref(), blk(14));
    // Generated references: base 1; by name never resolved there.
    EXPECT_EQ(r[2].args[0].ref(), blk(4));
    EXPECT_EQ(r[2].args[1].ref(), cnumber());
    // User CALL and DYN_CALL: start and start + count.
    EXPECT_EQ(r[4].args[0].ref(), blk(10));
    ASSERT_EQ(r[5].args.size(), 3u);
    EXPECT_EQ(r[5].args[0].ref(), blk(10));
    EXPECT_EQ(r[5].args[1].ref(), blk(13));
    // The by-name argument keeps its own resolution after the insert: callee's block 1.
    EXPECT_EQ(r[5].args[2].ref(), blk(11));
    // EXIT of a subprogram not called: the next header.
    ASSERT_EQ(r[6].args.size(), 1u);
    EXPECT_EQ(r[6].args[0].ref(), blk(8));
    EXPECT_EQ(r[7].args[0].ref(), blk(5));
    EXPECT_EQ(r[7].args[1].ref(), cnumber());
    EXPECT_EQ(r[7].args[2].ref(), cnumber());
    // IF_EXIT of a called subprogram: its RETURN.
    ASSERT_EQ(r[12].args.size(), 2u);
    EXPECT_EQ(r[12].args[1].ref(), blk(13));
    EXPECT_EQ(r[13].algorithm.value(), static_cast<std::uint32_t>(OP_RETURN));

    // Packing reads the program only.
    EXPECT_EQ(user.at(0).args[0].number(), hash_arg("callee"));
    EXPECT_EQ(user.at(1).args.size(), 2u);
    EXPECT_EQ(user.at(2).args.size(), 0u);
    // Generated blocks are listed by the hash of their block name.
    EXPECT_EQ(packed_blocks()[1].hash, name_hash("block1"));
    EXPECT_EQ(packed_blocks()[4].subprogram, 0);
    EXPECT_EQ(packed_blocks()[9].subprogram, -1);
}

TEST(program_image, call_of_no_subprogram_is_refused)
{
    for (const bool generated : {false, true}) {
        for (const std::uint32_t op : {std::uint32_t(OP_CALL), std::uint32_t(OP_DYN_CALL)}) {
            program p;
            add_sub(p, "only", 1);
            block& b = generated ? p.generated().add_block(op) : p.at(0).add_block(op);
            b.add_value_arg(hash_arg("missing"));
            b.set_name("caller");
            EXPECT_EQ(test::error_text([&] { pack(p); }),
                      "Block caller - " + std::string(b.algorithm.definition().key)
                          + " : CALL block Subprogram doesn't exist");
        }
    }
    // Editor mode refuses it as well, before changing anything it could not place.
    program p;
    add_sub(p, "only", 0).add_block(OP_CALL);
    bytes image;
    std::uint32_t position = 1;
    EXPECT_THROW(program_impl::pack_subprograms(image, p, position, program_impl::subprogram_starts(p, 1), true),
                 exception);
}

TEST(program_image, editor_mode_shapes_the_copy)
{
    program p;
    subprogram& callee = add_sub(p, "callee", 2, true);
    (void)callee;
    subprogram& caller = add_sub(p, "caller", 0);
    caller.add_block(OP_DYN_CALL).add_value_arg(hash_arg("callee"));
    caller.add_block(OP_EXIT);

    program copy(p);
    bytes image;
    std::uint32_t position = 1;
    const std::vector<std::uint32_t> starts = program_impl::subprogram_starts(copy, 1);
    program_impl::pack_subprograms(image, copy, position, starts, true);
    ASSERT_EQ(copy.at(0).size(), 4u);
    EXPECT_EQ(copy.at(0).at(0).algorithm.value(), static_cast<std::uint32_t>(OP_GOTO));
    EXPECT_EQ(copy.at(0).at(3).algorithm.value(), static_cast<std::uint32_t>(OP_RETURN));
    const block& rewritten = copy.at(1).at(0);
    ASSERT_EQ(rewritten.args.size(), 2u);
    EXPECT_EQ(rewritten.args[0].ref(), blk(starts[0]));
    EXPECT_EQ(rewritten.args[1].ref(), blk(starts[0] + 2));
    EXPECT_EQ(copy.at(1).at(1).args.size(), 0u);
    // The original is untouched.
    EXPECT_EQ(p.at(0).size(), 2u);
    EXPECT_EQ(p.at(1).at(0).args.size(), 1u);
}
