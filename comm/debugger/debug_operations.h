// The device side of the debugger: run control, the poll that asks where the program
// stands, the debug points that carry a break point's conditions, and the watch reads.
//
// The device knows the program's blocks by their position in the image last packed for the
// processor (packed_blocks): a position is a block number. Every operation speaks zelbus;
// the protocol's root is the configuration read for the program, the tables and the debugger
// data.
#pragma once

#include "comm/zelbus.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class block;
class debug_data;
class zelta7;
struct break_point;
struct dbg_condition;
struct packed_block;
struct scale;
struct watch;

namespace comm {

// The bytes of one condition on the wire.
constexpr std::size_t debug_entry_size = 12;
using debug_entry = std::array<std::uint8_t, debug_entry_size>;

// The value a reference block shows when its channel cannot be determined.
float ref_block_sentinel() noexcept;

// The entry of condition c of a break point of subprogram snum. A left or right text that
// must be a number and is not one throws boost::bad_lexical_cast.
debug_entry debug_point_entry(const dbg_condition& c, std::uint32_t snum);

// The block number of the first image block of subprogram snum whose title is not empty and
// equals title; -1 when none.
std::int32_t block_number(std::int32_t snum, const std::string& title);

// The block number of the image block with the break point's subprogram number and hash;
// -1 when none.
std::int32_t break_point_block(const break_point& p);

// Sends the break point's conditions under id; every entry is built before anything is sent.
void write_debug_points(zelbus& z, std::uint16_t id, const break_point& p);
// Sends the break point under its block number; nothing when it stands at no image block.
void write_point(zelbus& z, const break_point& p);
// Every break point of the protocol root's debugger data, in list order; only while the
// target is the emulator.
void write_points(zelbus& z);

// Run control; the run state follows.
void debug_run(debug_data& d, zelbus& z);
// Pauses, then polls five times (results ignored); not running afterwards.
void debug_pause(debug_data& d, zelbus& z);
void debug_step(debug_data& d, zelbus& z);
void debug_clear_points(zelbus& z);

// Asks where the program stands. False when it stopped at a position that is no image
// block (the device runs another program); true otherwise. A stop at a block the user
// cannot see is passed over with a step.
bool debug_poll(debug_data& d, zelbus& z);
// The image block is one the program adds and no line of the user's program shows.
bool passed_over(const packed_block& b, const zelta7* root);

// For every watch in list order: not read, then read_watch.
void read_watches(debug_data& d, zelbus& z);
void read_watch(zelbus& z, watch& w);

// A hand value for an analog output: limited to the output's scale, both sides compared on
// the five-decimal grid, then put on that grid.
float analog_hand_value(float value, const scale& range);

// The value of the channel a reference block (REF, code 110) of subprogram snum designates;
// the sentinel when it cannot be determined.
float ref_block_value(zelbus& z, std::int32_t snum, const block& b);

} // namespace comm
