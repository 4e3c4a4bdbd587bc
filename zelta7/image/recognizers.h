// The recognisers of the generated blocks in a program image read back from the processor.
//
// The image carries the blocks that the generators made for channels, regulators, outputs
// and valves, but none of the settings they were made from. Each recogniser is a small state
// machine over one generator family's block pattern: fed the generated records one by one,
// it accepts those that belong to its pattern and writes what the pattern encodes back into
// the configuration. Declining is a recogniser's only failure; a recogniser never throws for
// a block it declines and never follows a reference that designates nothing.
#pragma once

#include "zelta7/channels/dout_formula.h"
#include "zelta7/process/valve.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"

#include <cstdint>
#include <utility>
#include <vector>

class analog_output;
class block;
class channel;
class channels;
class regulator_list;
class table_list;
class valve_list;
class zelta7;

// NONE or AND with at least 32 arguments, every argument after the first the number v.
bool is_separator_with(const block& b, float v);
// A separator of the generated blocks: value 1, 3 or 2.
bool is_separator_block(const block& b);

// The limit code of a SET_LIM limit-type number: 0 LT, 1 L, 2 LL, 128 HT, 129 H, 130 HH,
// anything else LL.
std::uint32_t limit_from_lim_type(float x);
// x is the limit-type number of some limit code.
bool is_lim_type_value(float x);

// Limits, hystereses and delays of channels: the chains of the limit generator.
class limit_chain_recognizer {
public:
    limit_chain_recognizer(channels& chans, const table_list& tables);
    bool feed(const block& b);

private:
    bool hysteresis_step(const block& b);
    bool di_start_step(const block& b);
    bool delay_step(const block& b, float edge, bool on);
    bool set_lim_step(const block& b);
    bool output_result_step(const block& b);

    channels& chans_;
    const table_list& tables_;
    int phase_ = 0;
    channel* current_ = nullptr;
    cnumber current_ref_;
    float value_ = 0.0f;
    bool editable_ = false;
    std::uint32_t table_ = 0xFFFFFFFFu;
    std::uint32_t cell_ = 0xFFFFFFFFu;
};

// RESULT(output; REGn): the output a regulator drives.
class regulator_block_recognizer {
public:
    explicit regulator_block_recognizer(regulator_list& regs) : regs_(regs) {}
    bool feed(const block& b);

private:
    regulator_list& regs_;
};

// PHY_ANALOG(output): an output on a physical module.
class aout_phy_recognizer {
public:
    explicit aout_phy_recognizer(zelta7& root) : root_(root) {}
    bool feed(const block& b);

private:
    zelta7& root_;
};

// The analog output section between the two separators of value 2: each output's formula
// blocks and its closing RESULT, or its hand RESULT.
class aout_formula_recognizer {
public:
    // The formulas collected, each with the output it computes.
    using pairs_type = std::vector<std::pair<analog_output*, subprogram>>;

    aout_formula_recognizer(channels& chans, const program& prog);
    bool feed(const block& b);

    // The record position of the first block of the formula that may start next.
    void set_pattern_start(std::uint32_t position) { pattern_start_ = position; }
    std::uint32_t pattern_start() const { return pattern_start_; }
    // Inside the section, between two formulas: the pattern start follows the formulas.
    bool in_section() const { return phase_ != 0; }
    const pairs_type& pairs() const { return pairs_; }

private:
    bool closing_step(const block& b);
    bool formula_block_step(const block& b);

    channels& chans_;
    // Holds the formula under construction as its one subprogram, so that its blocks have a
    // parent program.
    program prog_;
    pairs_type pairs_;
    int phase_ = 0;
    std::uint32_t pattern_start_ = 0;
};

// The formulas and the output stage of discrete outputs, with the break indication of a
// signal output.
class dout_recognizer {
public:
    explicit dout_recognizer(channels& chans);
    bool feed(const block& b);

private:
    // Gathers one lowered formula: its limit queries and its AND or OR.
    struct collector {
        explicit collector(float separator) : separator(separator) {}
        bool feed(const block& b);
        void clear();
        std::string text() const;

        float separator;
        int phase = 0;
        dout_formula formula;
    };

    bool phase0(const block& b);
    bool delay_step(const block& b, bool on);
    bool trigger_step(const block& b);
    bool memory_step(const block& b);
    bool forced_off_step(const block& b);
    bool physical_step(const block& b);
    bool blink_step(const block& b);
    bool ack_step(const block& b);
    bool closing_step(const block& b);
    bool clr_ack_step(const block& b);
    void reset();

    channels& chans_;
    int phase_ = 0;
    float del_on_ = 0.0f;
    float del_off_ = 0.0f;
    float force_ = 0.0f;
    collector on_ {1.0f};
    collector off_ {3.0f};
    bool hand_ = false;
    bool trigger_ = false;
    bool memory_ = false;
    std::uint32_t cell_ = 0;
    cnumber reset_ref_;
    cnumber current_;
};

// The fixed 35-block network of a valve; a complete network appends one valve.
class valve_recognizer {
public:
    explicit valve_recognizer(valve_list& valves) : valves_(valves) {}
    bool feed(const block& b);
    // The blocks from first on hold a whole network (checked on a scratch copy, nothing is
    // appended): the discrete-output recogniser may take none of them.
    static bool whole_network_at(const std::vector<block>& records, std::size_t first);

private:
    valve_list& valves_;
    int state_ = 0;
    valve scratch_;
};
