/*
 * Translates the debugger's objects into zelbus exchanges with the device. Break point conditions
 * become twelve-byte debug entries sent under a block number, and the stop state read back becomes
 * a stop point. Watches are read as channel, block, regulator or table values. Blocks are found by
 * linear scans of packed_blocks that match the subprogram number together with a title or a hash,
 * and the position found is the number the device uses. Values travel as 32-bit words, and floats
 * are carried bit for bit through float_bits and bits_float.
 */
#include "comm/debugger/debug_operations.h"

#include "common/basic_real.h"
#include "platform/little_endian.h"
#include "zelta7/devices/scale.h"
#include "zelta7/debugger/debug_data.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/text/program_text_writer.h"
#include "zelta7/zelta7.h"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cstring>
#include <limits>

namespace comm {

namespace {

constexpr std::uint32_t code_none = 0;
constexpr std::uint32_t code_goto = 100;
constexpr std::uint32_t code_return = 106;
constexpr std::uint32_t code_ref = 110;
constexpr std::uint32_t no_hash = 0xFFFFFFFFu;
// A debug point reference that names nothing.
constexpr std::uint32_t no_reference = 0xFFFFFFFFu;
// A discrete channel's invalid state as the device keeps it.
constexpr std::int32_t discrete_invalid_state = 24580;

// lexical_cast throws boost::bad_lexical_cast for text that is not wholly an integer in range, and
// callers such as debug_point_entry let it pass.
std::int32_t to_int(const std::string& text) { return boost::lexical_cast<std::int32_t>(text); }

std::uint32_t float_bits(float f)
{
    std::uint32_t bits = 0;
    // memcpy copies the bits with no numeric conversion, so a single travels unchanged inside a
    // 32-bit word.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float bits_float(std::uint32_t bits)
{
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t algorithm_code(const block& b) { return static_cast<std::uint32_t>(b.algorithm.value()); }

std::string block_title(const packed_block& b) { return b.body.title(false); }

// A watch or argument value truncated to an integer; -1 for what is no finite number.
std::int32_t truncated(float v)
{
    // Converting a float outside the int32 range is undefined, so NaN, infinities and such values
    // become -1. Other values truncate toward zero: 3.9 gives 3 and -2.5 gives -2.
    if (!std::isfinite(v) || v >= 2147483648.0f || v < -2147483648.0f)
        return -1;
    return static_cast<std::int32_t>(v);
}

// A number of the main text forms of a value number; false for a text that is none.
bool value_number(const std::string& text, std::int32_t& out)
{
    // out is assigned only when the cast succeeds; on failure it keeps its old value.
    try {
        out = to_int(text);
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

const zelta7* root_of(const zelbus& z) { return z.root; }

// Fields 0 to 10 of a regulator record are singles, 11 to 15 bytes.
bool regulator_field(const std::vector<std::uint8_t>& group, std::uint32_t record, std::int32_t field,
                     float& value)
{
    // Records lie record_size bytes apart in the group; the callers pass a record index from 0 to
    // 4.
    const std::size_t base = record * zelbus::record_size;
    if (field >= 0 && field <= 10) {
        // Field 3 is the little-endian single at bytes 12 to 15 of the record.
        value = bits_float(static_cast<std::uint32_t>(platform::little_endian(group.data() + base + 4 * field, 4)));
        return true;
    }
    if (field >= 11 && field <= 15) {
        // Field 12 is the byte at offset 45, widened to a float.
        value = static_cast<float>(group[base + 44 + (field - 11)]);
        return true;
    }
    return false;
}

// Element or channel number of a reference block's argument (-1 where nothing applies);
// sentinel is set when the argument names another reference block.
std::int32_t ref_argument(zelbus& z, std::int32_t snum, const block_arg& a, bool& sentinel)
{
    // Number arguments are truncated. Channel references read the live channel value, and block
    // references read the value of the image block found by title.
    if (a.is_number())
        return truncated(a.number());
    if (!a.is_ref())
        return -1;
    const cnumber ref = a.ref();
    if (ref.is_channel())
        return truncated(z.read_channel_value(static_cast<std::uint16_t>(ref.group), static_cast<std::uint16_t>(ref.index)).value);
    const zelta7* root = root_of(z);
    if (root == nullptr || snum < 0 || static_cast<std::size_t>(snum) >= root->prog.size())
        return -1;
    const subprogram& sub = root->prog.at(static_cast<std::size_t>(snum));
    if (ref.index >= sub.size())
        return -1;
    const block& target = sub.at(ref.index);
    // A reference to another REF block is not followed; the caller returns the sentinel instead.
    if (algorithm_code(target) == code_ref) {
        sentinel = true;
        return -1;
    }
    const std::int32_t n = block_number(snum, target.title(false));
    if (n < 0)
        return -1;
    return truncated(z.read_block_value(static_cast<std::uint16_t>(n)).value);
}

} // namespace

float ref_block_sentinel() noexcept { return bits_float(0xCAE99762u); }

debug_entry debug_point_entry(const dbg_condition& c, std::uint32_t snum)
{
    using operand = dbg_cond_operand_type_definition;
    const std::uint32_t ltype = c.ltype;
    const std::uint32_t rtype = c.rtype;
    // A state comparison changes the kind for channels and blocks and clears the sub-kind.
    const bool state = rtype == operand::state;

    std::uint32_t kind = ltype;
    if (state && ltype == operand::chan)
        kind = operand::chan_state;
    else if (state && ltype == operand::block)
        kind = operand::block_state;
    // A channel compared with a value gives kind chan and sub-kind value; a channel compared with
    // a state gives chan_state and sub-kind 0.
    const std::uint32_t sub_kind = (ltype == operand::time || ltype == operand::cycle_stage || state) ? 0 : rtype;

    std::uint32_t reference = 0;
    cnumber channel;
    switch (ltype) {
    case operand::chan:
        channel = cnumber::parse(c.left);
        // Channel text that does not parse is sent as no_reference.
        reference = channel.is_valid() ? channel.pack() : no_reference;
        break;
    case operand::block: {
        const std::int32_t n = block_number(static_cast<std::int32_t>(snum), c.left);
        // An unknown title is sent as the count of image blocks, which is one past the last block
        // number.
        reference = n >= 0 ? static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(packed_blocks().size());
        break;
    }
    case operand::cycle_stage:
        // Only these three left sides carry a reference; every other left side sends 0.
        reference = static_cast<std::uint32_t>(to_int(c.left));
        break;
    default:
        break;
    }

    std::uint32_t value = 0;
    if (ltype == operand::time) {
        value = static_cast<std::uint32_t>(to_int(c.right));
    } else if (ltype == operand::cycle_stage) {
        // The stage is sent one lower: the text "3" is sent as 2.
        value = static_cast<std::uint32_t>(to_int(c.right) - 1);
    } else if (state) {
        std::int32_t v = to_int(c.right);
        // channel is parsed only for a channel left side, and the test below also requires one.
        const bool discrete = channel.group < 40 || (channel.group >= 80 && channel.group < 120);
        if (ltype == operand::chan && discrete && v == dbg_chan_state_definition::invalid)
            v = discrete_invalid_state;
        value = static_cast<std::uint32_t>(v);
    } else if (rtype == operand::value) {
        // A value comparison sends the float's bits; every other right side is sent as an integer.
        value = float_bits(boost::lexical_cast<float>(c.right));
    } else {
        value = static_cast<std::uint32_t>(to_int(c.right));
    }

    debug_entry e {};
    // The layout is op, kind, sub-kind and a zero byte, then the reference in bytes 4 to 7 and the
    // value in bytes 8 to 11, both little-endian. A reference of 0x0102 becomes 02 01 00 00.
    e[0] = static_cast<std::uint8_t>(c.op);
    e[1] = static_cast<std::uint8_t>(kind);
    e[2] = static_cast<std::uint8_t>(sub_kind);
    e[3] = 0;
    for (int i = 0; i < 4; ++i) {
        e[4 + i] = static_cast<std::uint8_t>(reference >> (8 * i));
        e[8 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return e;
}

std::int32_t block_number(std::int32_t snum, const std::string& title)
{
    // An empty title never matches, not even a block whose title is empty.
    if (title.empty())
        return -1;
    // The first match wins, so two blocks with the same title in one subprogram resolve to the
    // lower number.
    const auto& blocks = packed_blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].subprogram == snum && block_title(blocks[i]) == title)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t break_point_block(const break_point& p)
{
    // The hash and the subprogram together locate the block; the title is not consulted.
    const auto& blocks = packed_blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].subprogram == static_cast<std::int32_t>(p.snum) && blocks[i].hash == p.hash)
            return static_cast<std::int32_t>(i);
    return -1;
}

void write_debug_points(zelbus& z, std::uint16_t id, const break_point& p)
{
    std::vector<std::uint8_t> entries;
    // Every entry is built first, so a throw from debug_point_entry leaves the device unchanged.
    entries.reserve(debug_entry_size * p.conds.size());
    for (const dbg_condition& c : p.conds) {
        const debug_entry e = debug_point_entry(c, p.snum);
        entries.insert(entries.end(), e.begin(), e.end());
    }
    // The count and the join go as single bytes, followed by twelve entry bytes per condition.
    z.write_debug_point(id, static_cast<std::uint8_t>(p.conds.size()), static_cast<std::uint8_t>(p.join.value()),
                        entries.data());
}

void write_point(zelbus& z, const break_point& p)
{
    const std::int32_t id = break_point_block(p);
    if (id != -1)
        write_debug_points(z, static_cast<std::uint16_t>(id), p);
}

void write_points(zelbus& z)
{
    // Break points are written from here only to the emulator; for a device nothing is sent.
    if (z.root == nullptr || z.root->debug.target != debug_data::target_emulator)
        return;
    for (const break_point& p : z.root->debug.break_points)
        write_point(z, p);
}

void debug_run(debug_data& d, zelbus& z)
{
    z.debug_run();
    d.run_state = debug_data::running;
}

void debug_pause(debug_data& d, zelbus& z)
{
    z.debug_pause();
    // The five polls let the data pick up where the program stopped; their results are not
    // checked.
    for (int i = 0; i < 5; ++i)
        debug_poll(d, z);
    // After the polls, not_running replaces whatever state they left, stopped included.
    d.run_state = debug_data::not_running;
}

void debug_step(debug_data& d, zelbus& z)
{
    z.debug_step();
    d.run_state = debug_data::running;
}

void debug_clear_points(zelbus& z) { z.debug_clear_points(); }

bool passed_over(const packed_block& b, const zelta7* root)
{
    const std::uint32_t code = algorithm_code(b.body);
    // A subprogram number of -1 marks blocks outside the user's subprograms.
    const bool service = b.subprogram == -1;
    // Returns and gotos without a hash are blocks the image adds.
    if ((code == code_return || code == code_goto) && service && b.hash == no_hash)
        return true;
    // The fillers the image adds.
    if (service && b.body.is_service())
        return true;
    if (!service && is_inline_formula_arg(b.body))
        return true;
    if (code == code_none && service)
        return true;
    // A block that names a subprogram beyond the configuration's list is passed over.
    if (!service && root != nullptr && static_cast<std::size_t>(b.subprogram) >= root->prog.size())
        return true;
    return false;
}

bool debug_poll(debug_data& d, zelbus& z)
{
    const auto state = z.read_stop_state();
    // A nonzero second value leaves the data as it was and counts as a good poll.
    if (state.second != 0)
        return true;
    d.run_state = debug_data::stopped;
    // The stop point is cleared before the position is checked. On a false return it therefore
    // stays empty and the state stays stopped.
    d.stop_point = break_point();
    const auto& blocks = packed_blocks();
    if (state.first >= blocks.size())
        return false;
    const packed_block& b = blocks[state.first];
    if (passed_over(b, root_of(z))) {
        // Stepping sets the state back to running, so the tick does not stop on a hidden block.
        debug_step(d, z);
        return true;
    }
    d.stop_point = break_point(break_point::at_block, static_cast<std::uint32_t>(b.subprogram), b.hash, "",
                               block_title(b));
    return true;
}

void read_watches(debug_data& d, zelbus& z)
{
    for (watch& w : d.watches) {
        // Each watch is marked unread first, so a watch that read_watch skips shows as unread.
        w.is_readed = false;
        read_watch(z, w);
    }
}

void read_watch(zelbus& z, watch& w)
{
    if (w.str_f.empty())
        return;
    w.is_readed = false;
    const zelta7* root = root_of(z);

    cnumber ref = cnumber::parse(w.str_f);
    // Text that is neither a plain channel nor a regulator is looked up as a program id; without a
    // root the reference is left empty.
    if ((ref.index == cnumber::none || ref.group >= cnumber::channel_codes) && ref.group != cnumber::regulator_code)
        ref = root ? root->prog.find_prog_id(false, w.str_f) : cnumber();

    if (ref.is_channel()) {
        const auto v = z.read_channel_value(static_cast<std::uint16_t>(ref.group), static_cast<std::uint16_t>(ref.index));
        w.value = v.value;
        w.status = v.status;
        w.is_readed = true;
        return;
    }
    if (ref.is_regulator()) {
        // Records are numbered as the kind-1 watch numbers them: regulator i is record i mod 5
        // of group i / 5.
        if (ref.index == cnumber::none || ref.index / 5 > 255)
            return;
        const auto group = z.read_record_group(static_cast<std::uint8_t>(ref.index / 5));
        // Only field 1 is read for a regulator named in the text.
        regulator_field(group, ref.index % 5, 1, w.value);
        w.is_readed = true;
        return;
    }

    const std::int32_t m = w.number();
    const auto& blocks = packed_blocks();
    switch (w.kind()) {
    case watch::kind_subprogram_block:
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const std::string title = block_title(blocks[i]);
            // Subprogram blocks match on their title; the first match is read and the walk stops
            // there.
            if (blocks[i].subprogram != m || title.empty() || title != w.str_f)
                continue;
            const auto v = z.read_block_value(static_cast<std::uint16_t>(i));
            w.value = v.value;
            w.status = static_cast<std::int32_t>(v.status);
            w.is_readed = true;
            if (algorithm_code(blocks[i].body) == code_ref)
                w.value = ref_block_value(z, m, blocks[i].body);
            break;
        }
        break;
    case watch::kind_main_block:
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // Main blocks match on their aux text rather than their title, but the title must not
            // be empty.
            if (blocks[i].subprogram != -1 || block_title(blocks[i]).empty() || blocks[i].body.aux_text() != w.str_f)
                continue;
            // The walk goes on: the last matching block's value stays.
            const auto v = z.read_block_value(static_cast<std::uint16_t>(i));
            w.value = v.value;
            w.status = static_cast<std::int32_t>(v.status);
            w.is_readed = true;
        }
        break;
    case watch::kind_regulator: {
        if (m < 0)
            break;
        const auto group = z.read_record_group(static_cast<std::uint8_t>(m / 5));
        w.is_readed = true;
        // str_s picks the field. A field outside 0 to 15 leaves the value unchanged, yet the watch
        // still counts as read.
        regulator_field(group, static_cast<std::uint32_t>(m % 5), w.str_s, w.value);
        break;
    }
    case watch::kind_table:
    case watch::kind_service_table: {
        std::int32_t k = 0;
        if (!value_number(w.str_f, k))
            break;
        // The element text counts from one: "1" reads element 0.
        k -= 1;
        const std::size_t tables = root ? root->tables.size() : 0;
        // An object above 255 does not fit the request: no read.
        if (m < 0 || m > 255 || k < 0)
            break;
        if (w.kind() == watch::kind_table) {
            if (static_cast<std::size_t>(m) >= tables || static_cast<std::uint32_t>(k) >= root->tables.at(static_cast<std::size_t>(m)).count())
                break;
        } else if (static_cast<std::size_t>(m) >= tables + 40 || k >= 256) {
            break;
        }
        // Start and end are both k, so the request covers a single element.
        const auto words = z.read_value_range(static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(k),
                                              static_cast<std::uint8_t>(k));
        if (!words.empty())
            w.value = bits_float(words[0]);
        // An empty answer keeps the old value, but the watch still counts as read.
        w.is_readed = true;
        break;
    }
    default:
        break;
    }
}

float ref_block_value(zelbus& z, std::int32_t snum, const block& b)
{
    std::string prefix;
    if (b.args.size() > 0 && b.args[0].is_number()) {
        // The first argument picks the prefix: 2 gives "ai", and any number outside 1 to 4 leaves
        // the prefix empty.
        switch (truncated(b.args[0].number())) {
        case 1:
            prefix = "di";
            break;
        case 2:
            prefix = "ai";
            break;
        case 3:
            prefix = "do";
            break;
        case 4:
            prefix = "ao";
            break;
        default:
            break;
        }
    }
    bool sentinel = false;
    // Each argument is checked for the sentinel before the next one is read, so a REF target in
    // the element argument stops before the channel argument is read.
    const std::int32_t element = b.args.size() > 1 ? ref_argument(z, snum, b.args[1], sentinel) : -1;
    if (sentinel)
        return ref_block_sentinel();
    const std::int32_t channel = b.args.size() > 2 ? ref_argument(z, snum, b.args[2], sentinel) : -1;
    if (sentinel)
        return ref_block_sentinel();
    // Arguments 2, 3 and 7 build "ai3.7". Anything parse rejects, or takes for no channel, yields
    // the sentinel.
    const cnumber ref = cnumber::parse(prefix + std::to_string(element) + "." + std::to_string(channel));
    if (!ref.is_valid() || !ref.is_channel())
        return ref_block_sentinel();
    return z.read_channel_value(static_cast<std::uint16_t>(ref.group), static_cast<std::uint16_t>(ref.index)).value;
}

float analog_hand_value(float value, const scale& range)
{
    using grid = basic_real<float, 5>;
    // Comparing on the grid means a value that differs from a limit only beyond five decimals is
    // not clamped. The result lands on the grid either way.
    if (grid::round(value) < grid::round(range.low.value()))
        value = range.low.value();
    else if (grid::round(value) > grid::round(range.high.value()))
        value = range.high.value();
    return grid::round(value);
}

} // namespace comm
