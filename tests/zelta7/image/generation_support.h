// Generated block lists as comparable lines: "ALGO name(arg; ~arg; ...)" with numbers as
// they print, references as group:index and block references as bN.
#pragma once

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/version.h"
#include "zelta7/image/generated_blocks.h"
#include "zelta7/process/valve.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace gen {

// The algorithm key is upper-cased, and each argument gets "~" first when it is inverted. For
// example, key "add", name "x" and the arguments 1.5 and an inverted reference to group 40, index
// 3 give "ADD x(1.5; ~40:3)".
inline std::string describe(const block& b)
{
    std::ostringstream out;
    std::string algorithm = b.algorithm.definition().key;
    // The char goes through unsigned char before std::toupper, because a negative value other than
    // EOF is undefined behaviour for it.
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

// There is one line for each block, in the subprogram's own order from at(0) up.
inline std::vector<std::string> describe(const subprogram& s)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size(); ++i)
        out.push_back(describe(s.at(i)));
    return out;
}

// program::generate_blocks fills a fresh subprogram, built with the flag true, from root's
// configuration, and the result is returned as comparable lines.
inline std::vector<std::string> generate(const zelta7& root)
{
    subprogram g(true);
    program::generate_blocks(root, g);
    return describe(g);
}

// A separator of the value: NONE named "-1" with 32 equal numbers.
inline std::string separator(int value)
{
    // For example, separator(0) gives "NONE -1(0; 0; ...; 0)" with 32 zeros.
    std::string s = "NONE -1(";
    for (int i = 0; i < 32; ++i)
        s += (i ? "; " : "") + std::to_string(value);
    return s + ")";
}

inline std::string key(std::int32_t f, std::int32_t k, std::int32_t l = 0) { return generated_block_key(f, k, l); }

inline std::string line(const char* algorithm, const std::string& name, const std::string& args)
{
    return std::string(algorithm) + " " + name + "(" + args + ")";
}

// The whole version is replaced first, so modpo must be set after the assignment or the letter
// would be lost.
inline void set_letter(zelta7& root, char letter)
{
    root.cpu.ver = version(module_modif(785));
    root.cpu.ver.modpo = static_cast<std::uint8_t>(letter);
}

// Channels by kind, group and index from 0.
inline discrete_input& di(zelta7& root, std::uint32_t group, std::uint32_t index)
{
    // Discrete inputs use groups from 0, analog inputs from 40, discrete outputs from 80 and
    // analog outputs from 120. The reference dynamic_cast throws std::bad_cast when the channel at
    // that number is of another kind.
    return dynamic_cast<discrete_input&>(*root.chans.find_channel(cnumber(group, index)));
}
inline analog_input& ai(zelta7& root, std::uint32_t group, std::uint32_t index)
{
    return dynamic_cast<analog_input&>(*root.chans.find_channel(cnumber(40 + group, index)));
}
inline discrete_output& dout(zelta7& root, std::uint32_t group, std::uint32_t index)
{
    return dynamic_cast<discrete_output&>(*root.chans.find_channel(cnumber(80 + group, index)));
}
inline analog_output& ao(zelta7& root, std::uint32_t group, std::uint32_t index)
{
    return dynamic_cast<analog_output&>(*root.chans.find_channel(cnumber(120 + group, index)));
}

// The lines with every bN moved by shift.
inline std::vector<std::string> shifted(const std::vector<std::string>& lines, std::uint32_t shift)
{
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        std::string s;
        for (std::size_t i = 0; i < l.size(); ++i) {
            // A 'b' is shifted only right after '(', ' ' or '~' and when a digit follows. This
            // leaves a 'b' inside a word untouched, and position 0 never counts. For example, "ADD
            // x(b3; ~b10)" with shift 2 becomes "ADD x(b5; ~b12)".
            const bool ref = l[i] == 'b' && i > 0 && (l[i - 1] == '(' || l[i - 1] == ' ' || l[i - 1] == '~')
                && i + 1 < l.size() && std::isdigit(static_cast<unsigned char>(l[i + 1]));
            if (!ref) {
                s += l[i];
                continue;
            }
            std::size_t end = i + 1;
            while (end < l.size() && std::isdigit(static_cast<unsigned char>(l[end])))
                ++end;
            s += "b" + std::to_string(std::stoul(l.substr(i + 1, end - i - 1)) + shift);
            // Setting i to end - 1 lets the loop's ++i resume at the first character after the
            // digits.
            i = end - 1;
        }
        out.push_back(s);
    }
    return out;
}

// The parts are concatenated in the order they are listed.
inline std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One configuration and the whole generated subprogram it must give.
struct generation_case {
    const char* what;
    std::function<void(zelta7&)> setup;
    std::vector<std::string> expected;
};

// Each case gets a fresh root with the default letter already set, so setup may still change the
// letter. The case's what text labels any failed comparison.
inline void run_cases(const std::vector<generation_case>& cases, char default_letter = 'S')
{
    for (const generation_case& c : cases) {
        zelta7 root;
        set_letter(root, default_letter);
        c.setup(root);
        EXPECT_EQ(generate(root), c.expected) << c.what;
    }
}

// Each reference its own channel, so that every argument shows which field it came from.
inline valve distinct_valve(std::uint32_t group_offset)
{
    // Discrete outputs take indices 0 to 9 of group 80 + offset, discrete inputs take 0 to 2 of
    // group offset, and analog outputs take 0 and 1 of group 120 + offset.
    valve v;
    v.prior_pos = cnumber(80 + group_offset, 0);
    v.mode = cnumber(80 + group_offset, 1);
    v.control_block = cnumber(80 + group_offset, 2);
    v.out_state = cnumber(80 + group_offset, 3);
    v.avar = cnumber(group_offset, 0);
    v.auto_open = cnumber(80 + group_offset, 4);
    v.hand_open = cnumber(80 + group_offset, 5);
    v.lim_open = cnumber(group_offset, 1);
    v.lim_open_timeout = cnumber(120 + group_offset, 0);
    v.lamp_open = cnumber(80 + group_offset, 6);
    v.auto_close = cnumber(80 + group_offset, 7);
    v.hand_close = cnumber(80 + group_offset, 8);
    v.lim_close = cnumber(group_offset, 2);
    v.lim_close_timeout = cnumber(120 + group_offset, 1);
    v.lamp_close = cnumber(80 + group_offset, 9);
    return v;
}

} // namespace gen
