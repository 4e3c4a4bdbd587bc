// The blocks the program derives from the configuration: limit chains of channels, output
// stages, regulator outputs and valve networks. They live in the program's generated
// subprogram, are rebuilt from scratch whenever the whole program is needed, and are told
// apart across generations by their names, the generated-block key.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/program/subprogram.h"

#include <cstdint>
#include <string>

class analog_output;
class channel;
class discrete_output;
class program;
class regulator;
class subprogram;
class unit;
class valve;

// The limit code (LL 0 ... HH 5) of a single limit bit; 0, or several bits, give LL.
std::uint32_t limit_from_bit(unsigned bit);
// The limit bit of a limit code: LL 16, L 4, LT 1, HT 2, H 8, HH 32.
unsigned limit_bit(std::uint32_t limit_code);

// The name of every generated block of family key k for the object at flat address f
// (-1 when it has none) and limit code l: the decimal text of (f x 255 + k) x 6 + l, in
// signed 32-bit arithmetic.
std::string generated_block_key(std::int32_t f, std::int32_t k, std::int32_t l);

// A time the configuration holds in seconds as blocks take it: tenths of a second, after
// rounding to five decimal places.
float generated_time(float seconds);
// A time that rounds to zero counts as none.
bool generated_time_set(float seconds);
// A reference to the block at the end of s.
cnumber last_block_ref(const subprogram& s);

// The on-delay and off-delay pair that stretches the signal at input: two DELAY blocks named
// name, the second taking the first's output.
void add_delay_pair(subprogram& generated, const std::string& name, const cnumber& input,
    float del_on, float del_off);

// A NONE block named "-1" with 32 arguments of value.
void add_separator_block(subprogram& target, float value);

// Copies the blocks of scratch to the end of generated, their block references moved by the
// blocks generated already; each new block carries owner's identifier text.
void append_blocks(subprogram& generated, const subprogram& scratch, const unit* owner);

// One limit chain of a channel's limit. limit_value is null for a discrete input;
// hysteresis is null when the channel uses none. A limit code above 5 appends nothing.
void generate_limit_blocks(subprogram& generated, int version_letter, const channel& ch,
                           unsigned limit_code, const float* limit_value, const float* hysteresis);

// The formula chain of an analog output, or its hand RESULT when it has no formula.
void generate_aout_blocks(subprogram& generated, const analog_output& output);
// The formula chain into an empty scratch subprogram: the compiled blocks, then RESULT.
void lower_aout_formula(subprogram& scratch, const analog_output& output, const program& prog);
// PHY_ANALOG for an output on a physical module that asks for it.
void generate_aout_phy_block(subprogram& generated, const analog_output& output);
// The RESULT that drives the regulator's output; none for the slave of a cascade pair.
void generate_regulator_block(subprogram& generated, const regulator& r);

// The formulas of a discrete output lowered into a scratch subprogram: ASK_LIM blocks for
// arguments asked about a limit, then the AND or OR over the arguments; for a discrete
// regulator output from version letter 'Q' also the on delay, the off formula behind a
// separator and the trigger between them. Empty when no formula yields a block.
subprogram lower_dout_formulas(const discrete_output& output);
// The network that clears a signal output's acknowledgement: lowered block for block, AND
// and OR turned into CLR_ACK.
subprogram clear_ack_copy(const subprogram& lowered, const discrete_output& output);

// Every block of an enabled discrete output: its formulas, the output stage (delays, forced
// switch-off, memory cell, RESULT), the break indication of a signal output and the
// physical-output block.
void generate_dout_blocks(subprogram& generated, const discrete_output& output);
// The output stage behind the copied formula: delays, MEMORY or FORCE_OFF, then RESULT.
void generate_dout_result_blocks(subprogram& generated, const discrete_output& output);
// The output stage of a discrete regulator output behind its trigger.
void generate_dsc_reg_result_blocks(subprogram& generated, const discrete_output& output);
// FRQ: the blinking of a signal output's break indication.
void generate_blink_block(subprogram& generated, const discrete_output& output);
// ACK over the blink block, the formula result last_before and the clear-acknowledge copy.
void generate_ack_block(subprogram& generated, const discrete_output& output, const cnumber& last_before);
// PHY_DSC, or PHY_ANALOG for a PWM output, of an output on a physical module that asks for it.
void generate_phy_output_block(subprogram& generated, const discrete_output& output);

// The 35-block control network of a valve; nothing when any of its references is invalid.
void generate_valve_blocks(subprogram& generated, const valve& v);
