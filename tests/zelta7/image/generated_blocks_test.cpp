// The generated subprogram as whole block lists (algorithm, name, arguments, inversions)
// for configurations of each family built so far, and the driver's fixed order.
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/version.h"
#include "zelta7/image/generated_blocks.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/table.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// "ALGO name(arg; ~arg; ...)" with references as group:index and blocks as bN.
std::string describe(const block& b)
{
    std::ostringstream out;
    std::string algorithm = b.algorithm.definition().key;
    for (char& c : algorithm)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out << algorithm << " " << b.name << "(";
    for (std::size_t i = 0; i < b.args.size(); ++i) {
        const block_arg& a = b.args[i];
        if (i)
            out << "; ";
        if (a.inverted)
            out << "~";
        if (a.is_number()) {
            out << a.number();
        } else {
            const cnumber r = a.ref();
            if (r.group == cnumber::block_code)
                out << "b" << r.index;
            else
                out << r.group << ":" << r.index;
        }
    }
    out << ")";
    return out.str();
}

[[maybe_unused]] std::vector<std::string> describe(const subprogram& s)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size(); ++i)
        out.push_back(describe(s.at(i)));
    return out;
}

const std::string separator = [] {
    std::string s = "NONE -1(";
    for (int i = 0; i < 32; ++i)
        s += i ? "; 2" : "2";
    return s + ")";
}();


[[maybe_unused]] void set_letter(zelta7& root, char letter)
{
    root.cpu.ver = version(module_modif(785));
    root.cpu.ver.modpo = static_cast<std::uint8_t>(letter);
}

[[maybe_unused]] discrete_input& di(zelta7& root, std::uint32_t group, std::uint32_t index)
{
    return dynamic_cast<discrete_input&>(*root.chans.find_channel(cnumber(group, index)));
}
[[maybe_unused]] analog_input& ai(zelta7& root, std::uint32_t group, std::uint32_t index)
{
    return dynamic_cast<analog_input&>(*root.chans.find_channel(cnumber(40 + group, index)));
}
[[maybe_unused]] analog_output& ao(zelta7& root, std::uint32_t group, std::uint32_t index)
{
    return dynamic_cast<analog_output&>(*root.chans.find_channel(cnumber(120 + group, index)));
}

std::string key(std::int32_t f, std::int32_t k, std::int32_t l) { return generated_block_key(f, k, l); }

struct generation_case {
    const char* what;
    std::function<void(zelta7&)> setup;
    std::vector<std::string> expected; // without the separators, which the case places itself
};

} // namespace

TEST(generated_blocks, keys_bits_and_separators)
{
    EXPECT_EQ(key(0, 80, 5), "485");
    EXPECT_EQ(key(0, 80, 0), "480");
    EXPECT_EQ(key(-1, 55, 0), "-1200");
    EXPECT_EQ(key(640, 80, 2), std::to_string((640 * 255 + 80) * 6 + 2));
    EXPECT_EQ(key(1680, 90, 0), std::to_string((1680 * 255 + 90) * 6));
    EXPECT_EQ(limit_from_bit(8), limit_definition::H);
    EXPECT_EQ(limit_from_bit(3), limit_definition::LL);
    EXPECT_EQ(limit_from_bit(0), limit_definition::LL);
    for (std::uint32_t code = 0; code < 6; ++code)
        EXPECT_EQ(limit_from_bit(limit_bit(code)), code);

}

TEST(generated_blocks, append_blocks_moves_block_references)
{
    subprogram scratch;
    scratch.add_block(OP_ADD);
    scratch.add_block(OP_ADD);
    block& b = scratch.add_block(OP_MUL);
    b.add_ref_arg(cnumber(cnumber::block_code, 2), true);
    b.add_ref_arg(cnumber(cnumber::table_code, 3));
    b.add_value_arg(1.5f);
    b.set_name("named");
    subprogram g(true);
    for (int i = 0; i < 7; ++i)
        g.add_block(OP_ADD);
    const zelta7 root;
    append_blocks(g, scratch, root.chans.find_channel(cnumber(0, 0)));
    ASSERT_EQ(g.size(), 10u);
    EXPECT_EQ(describe(g.at(9)), "MUL named(~b9; 161:3; 1.5)");
    EXPECT_EQ(g.at(7).name, "block1");
    EXPECT_EQ(g.at(9).object_text(), root.chans.find_channel(cnumber(0, 0))->id_text());
    EXPECT_EQ(g.at(9).aux_text(), "block10");
}

