// The control network of a valve: commands by hand and by automatic, the priority position,
// the end switches with their timeouts, the lamps and the control block, as one fixed table
// of blocks over the valve's references.
#include "zelta7/image/generated_blocks.h"

#include "zelta7/process/valve.h"

#include <array>

namespace {

// Passed with the valve's index to generated_block_key, so it becomes part of the name of every
// block in a valve network.
constexpr std::int32_t valve_key = 55;

// One argument of the network: a field of the valve, a block of the network (1-based, as
// the rows are numbered) or a constant.
struct net_arg {
    // kind::none marks an unused slot. Rows written with two arguments leave their third slot at
    // none, and the generator then gives that block only two arguments.
    enum class kind { none, field, block, number };
    kind what = kind::none;
    // Read from the valve when the blocks are generated; inverted is passed along with the
    // reference to add_ref_arg.
    cnumber valve::*field = nullptr;
    // The 1-based row number of the block that is referred to; generate_valve_blocks turns it into
    // an absolute position.
    std::uint32_t block = 0;
    float number = 0.0f;
    bool inverted = false;
};

// f, b and n build the three kinds of argument, which keeps each row of the table on one line.
constexpr net_arg f(cnumber valve::*field, bool inverted = false)
{
    return {net_arg::kind::field, field, 0, 0.0f, inverted};
}
constexpr net_arg b(std::uint32_t n) { return {net_arg::kind::block, nullptr, n, 0.0f, false}; }
constexpr net_arg n(float value) { return {net_arg::kind::number, nullptr, 0, value, false}; }

// Each row holds one algorithm and up to three arguments, in the order they are added to the
// block.
struct net_row {
    std::uint32_t algorithm;
    std::array<net_arg, 3> args;
};

// Names the inverted flag of f wherever it appears in the table.
constexpr bool inv = true;

// Row n of the table is block Bn of the network.
const std::array<net_row, 35> network {{
    {OP_FORCE_OFF, {f(&valve::prior_pos), n(1)}},                                      // 1
    {OP_FORCE_OFF, {f(&valve::hand_open), n(5)}},                                      // 2
    {OP_RESULT, {f(&valve::hand_open), b(2), n(0)}},                                   // 3
    {OP_FORCE_OFF, {f(&valve::hand_close), n(5)}},                                     // 4
    {OP_RESULT, {f(&valve::hand_close), b(4), n(0)}},                                  // 5
    {OP_FRN, {f(&valve::hand_open), n(1)}},                                            // 6
    {OP_FRN, {f(&valve::hand_close), n(1)}},                                           // 7
    {OP_IF, {f(&valve::mode), f(&valve::auto_open), b(6)}},                            // 8
    {OP_IF, {f(&valve::mode), f(&valve::auto_close), b(7)}},                           // 9
    {OP_OR, {b(8), b(1)}},                                                             // 10
    {OP_TRG, {b(10), b(9), f(&valve::prior_pos)}},                                     // 11
    {OP_RESULT, {f(&valve::out_state), b(11), n(0)}},                                  // 12
    {OP_FRQ, {n(10), n(10), b(6)}},                                                    // 13
    {OP_FRQ, {n(2), n(2), b(6)}},                                                      // 14
    {OP_FRQ, {n(10), n(10), b(7)}},                                                    // 15
    {OP_FRQ, {n(2), n(2), b(7)}},                                                      // 16
    {OP_MUL, {f(&valve::lim_open_timeout), n(10)}},                                    // 17
    {OP_DELAY, {f(&valve::out_state), b(17), n(1)}},                                   // 18
    {OP_IF, {b(18), b(14), b(13)}},                                                    // 19
    {OP_AND, {f(&valve::out_state), f(&valve::lim_open, inv), b(19)}},                 // 20
    {OP_AND, {f(&valve::out_state), f(&valve::lim_open)}},                             // 21
    {OP_OR, {b(20), b(21)}},                                                           // 22
    {OP_MUL, {f(&valve::lim_close_timeout), n(10)}},                                   // 23
    {OP_DELAY, {f(&valve::out_state, inv), b(23), n(1)}},                              // 24
    {OP_IF, {b(24), b(16), b(15)}},                                                    // 25
    {OP_AND, {f(&valve::out_state, inv), f(&valve::lim_close, inv), b(25)}},           // 26
    {OP_AND, {f(&valve::out_state, inv), f(&valve::lim_close)}},                       // 27
    {OP_OR, {b(26), b(27)}},                                                           // 28
    {OP_IF, {f(&valve::avar), b(14), b(22)}},                                          // 29
    {OP_IF, {f(&valve::avar), b(16), b(28)}},                                          // 30
    {OP_RESULT, {f(&valve::lamp_open), b(29), n(0)}},                                  // 31
    {OP_RESULT, {f(&valve::lamp_close), b(30), n(0)}},                                 // 32
    {OP_OR, {n(0), f(&valve::avar)}},                                                  // 33
    {OP_IF, {b(33), n(1), f(&valve::control_block)}},                                  // 34
    {OP_RESULT, {f(&valve::control_block), b(34), n(0)}},                              // 35
}};

} // namespace

// If any field listed by valve::fields is not valid, nothing is appended, so a valve produces
// either all 35 blocks or none.
void generate_valve_blocks(subprogram& generated, const valve& v)
{
    for (const valve::field_row& row : valve::fields())
        if (!(v.*row.member).is_valid())
            return;

    // The valve's reference (a special one) has no flat address: every valve's blocks share
    // one name.
    const std::string name = generated_block_key(cnumber::from_special(static_cast<std::uint32_t>(v.index())).flat_index(),
                                                 valve_key, 0);
    // The position of B1 in generated. For example, if generated already holds 120 blocks, b(6)
    // becomes a reference to block 125.
    const std::uint32_t first = static_cast<std::uint32_t>(generated.size());
    for (const net_row& row : network) {
        // Each row appends exactly one block, so row n always lands at first + n - 1, and that is
        // what the b() references expect.
        block& blk = generated.add_block(row.algorithm);
        blk.set_name(name);
        for (const net_arg& a : row.args) {
            switch (a.what) {
            case net_arg::kind::none: break;
            case net_arg::kind::field: blk.add_ref_arg(v.*a.field, a.inverted); break;
            // For example, with first = 120, b(17) in row 18 refers to block 136, the MUL that
            // turns the open timeout into tenths for the DELAY.
            case net_arg::kind::block: blk.add_ref_arg(cnumber(cnumber::block_code, first + a.block - 1)); break;
            case net_arg::kind::number: blk.add_value_arg(a.number); break;
            }
        }
    }
}
