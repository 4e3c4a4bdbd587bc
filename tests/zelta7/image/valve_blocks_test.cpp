// The control network of valves, compared row for row with its inverted marks; a valve with
// an invalid reference generates nothing.
#include "zelta7/process/valve.h"

#include "generation_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gen::line;
using gen::separator;

namespace {

// Two of these close the expected subprogram in every case.
const std::string sep = separator(2);

// The network of distinct_valve(0) standing first in the generated subprogram.
std::vector<std::string> first_network()
{
    // Every row carries the same key k. Row numbers in the trailing comments count from 1 while bN
    // names a block by zero-based position, so b1 in row 3 is the FORCE_OFF of row 2; a leading ~
    // marks an inverted reference.
    const std::string k = "-1200";
    return {
        line("FORCE_OFF", k, "80:0; 1"),       // 1
        line("FORCE_OFF", k, "80:5; 5"),       // 2
        line("RESULT", k, "80:5; b1; 0"),      // 3
        line("FORCE_OFF", k, "80:8; 5"),       // 4
        line("RESULT", k, "80:8; b3; 0"),      // 5
        line("FRN", k, "80:5; 1"),             // 6
        line("FRN", k, "80:8; 1"),             // 7
        line("IF", k, "80:1; 80:4; b5"),       // 8
        line("IF", k, "80:1; 80:7; b6"),       // 9
        line("OR", k, "b7; b0"),               // 10
        line("TRG", k, "b9; b8; 80:0"),        // 11
        line("RESULT", k, "80:3; b10; 0"),     // 12
        line("FRQ", k, "10; 10; b5"),          // 13
        line("FRQ", k, "2; 2; b5"),            // 14
        line("FRQ", k, "10; 10; b6"),          // 15
        line("FRQ", k, "2; 2; b6"),            // 16
        line("MUL", k, "120:0; 10"),           // 17
        line("DELAY", k, "80:3; b16; 1"),      // 18
        line("IF", k, "b17; b13; b12"),        // 19
        line("AND", k, "80:3; ~0:1; b18"),     // 20
        line("AND", k, "80:3; 0:1"),           // 21
        line("OR", k, "b19; b20"),             // 22
        line("MUL", k, "120:1; 10"),           // 23
        line("DELAY", k, "~80:3; b22; 1"),     // 24
        line("IF", k, "b23; b15; b14"),        // 25
        line("AND", k, "~80:3; ~0:2; b24"),    // 26
        line("AND", k, "~80:3; 0:2"),          // 27
        line("OR", k, "b25; b26"),             // 28
        line("IF", k, "0:0; b13; b21"),        // 29
        line("IF", k, "0:0; b15; b27"),        // 30
        line("RESULT", k, "80:6; b28; 0"),     // 31
        line("RESULT", k, "80:9; b29; 0"),     // 32
        line("OR", k, "0; 0:0"),               // 33
        line("IF", k, "b32; 1; 80:2"),         // 34
        line("RESULT", k, "80:2; b33; 0"),     // 35
    };
}

} // namespace

TEST(valve_blocks, networks_of_valid_and_invalid_valves)
{
    // Each case names itself, fills a root with valves and lists the expected generated lines.
    const std::vector<gen::generation_case> cases {
        {"one valve: its 35 blocks row for row",
         [](zelta7& r) { r.valves.push_back(gen::distinct_valve(0)); },
         gen::joined({first_network(), {sep, sep}})},
        {"two valves: the same name, each network referring to its own blocks",
         [](zelta7& r) {
             // Two equal valves produce the same network twice; the second copy's block references
             // are shifted by the 35 blocks of the first.
             r.valves.push_back(gen::distinct_valve(0));
             r.valves.push_back(gen::distinct_valve(0));
         },
         gen::joined({first_network(), gen::shifted(first_network(), 35), {sep, sep}})},
        {"an empty lamp_close: no block at all, and the next valve starts at 0",
         [](zelta7& r) {
             // An empty lamp_close makes the first valve generate nothing, so the second valve's
             // network starts at block 0 and the output equals the single-valve case.
             valve broken = gen::distinct_valve(1);
             broken.lamp_close = cnumber();
             r.valves.push_back(broken);
             r.valves.push_back(gen::distinct_valve(0));
         },
         gen::joined({first_network(), {sep, sep}})},
        {"a whole-group reference is no valid reference",
         [](zelta7& r) {
             // A group reference in avar is rejected as well, leaving only the two separators.
             valve broken = gen::distinct_valve(0);
             broken.avar = cnumber::from_group(0);
             r.valves.push_back(broken);
         },
         {sep, sep}},
    };
    // run_cases checks each case in turn.
    gen::run_cases(cases);
}
