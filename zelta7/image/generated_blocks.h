// The blocks the program derives from the configuration: limit chains of channels, output
// stages, regulator outputs and valve networks. They live in the program's generated
// subprogram, are rebuilt from scratch whenever the whole program is needed, and are told
// apart across generations by their names, the generated-block key.
#pragma once

#include <cstdint>
#include <string>

class analog_output;
class channel;
class program;
class regulator;
class subprogram;
class unit;

// The limit code (LL 0 ... HH 5) of a single limit bit; 0, or several bits, give LL.
std::uint32_t limit_from_bit(unsigned bit);
// The limit bit of a limit code: LL 16, L 4, LT 1, HT 2, H 8, HH 32.
unsigned limit_bit(std::uint32_t limit_code);

// The name of every generated block of family key k for the object at flat address f
// (-1 when it has none) and limit code l: the decimal text of (f x 255 + k) x 6 + l, in
// signed 32-bit arithmetic.
std::string generated_block_key(std::int32_t f, std::int32_t k, std::int32_t l);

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
