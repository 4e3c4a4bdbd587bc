/*
 * Turns discrete outputs into the device's 12-byte records and back, compares two outputs field by
 * field, and saves and loads them as named keys. The record layout depends on the processor's
 * modification letter: below 'C', bits 1 and 3 of byte 0 hold the PWM and block flags; from 'C'
 * on, bits 4 to 6 hold the type and bits 2 and 3 the break state. The list builds the whole area,
 * zero-filled, from every output's record and writes it at the processor's address; reading
 * decodes a zero-filled buffer with the same letter.
 */
#include "zelta7/channels/discrete_output.h"

#include "comm/protocol.h"
#include "common/basic_real.h"
#include "common/exception.h"
#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "platform/little_endian.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/memory_map.h"

#include <boost/format.hpp>

#include <stdexcept>

namespace {

// The old record layout knows only PWM and block outputs.
bool old_layout(char letter) { return letter < 'C'; }

// Returns byte with one bit forced on or off; bit must be below 8, because the mask is cut to one
// byte.
std::uint8_t set_bit(std::uint8_t byte, unsigned bit, bool on)
{
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
    return static_cast<std::uint8_t>(on ? byte | mask : byte & ~mask);
}

bool bit(std::uint8_t byte, unsigned n) { return (byte >> n) & 1u; }

// A formula text read into a copy, so that a text that does not read leaves the output's
// formula as it was.
void load_formula(const s11n::storage& node, const char* key, dout_formula& target)
{
    std::string text;
    if (!node.get(key, text))
        return;
    // set_str clears the target's arguments before it parses and throws on bad text, so parsing
    // the live formula could leave it half filled; if the copy throws, the assignment never runs.
    dout_formula parsed = target;
    parsed.set_str(text);
    target = parsed;
}

} // namespace

std::vector<tagged_enum_row> out_type_definition::build()
{
    return {
        {signal, "signal", tr_utf8("doutput", "Signal")},
        {control, "control", tr_utf8("doutput", "Control")},
        {block, "block", tr_utf8("doutput", "Block")},
        {start, "start", tr_utf8("doutput", "Start")},
        {pwm, "pwm", tr_utf8("doutput", "PWM")},
        {rim, "rim", tr_utf8("doutput", "RIM")},
    };
}

std::vector<tagged_enum_row> out_break_type_definition::build()
{
    return {
        {light, "light", tr_utf8("doutput", "Light")},
        {sound, "sound", tr_utf8("doutput", "Sound")},
    };
}

// The rows are built once so that references to them stay valid; each call builds a fresh table
// only to copy its captions over. The loop needs both builds to give the same rows in the same
// order.
const std::vector<tagged_enum_row>& tagged_enum_traits<out_break_type_definition>::definitions()
{
    static std::vector<tagged_enum_row> rows = out_break_type_definition::build();
    const std::vector<tagged_enum_row> fresh = out_break_type_definition::build();
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].caption = fresh[i].caption;
    return rows;
}

void tagged_enum_traits<out_break_type_definition>::handle_invalid()
{
    // The record names the fixed place every enumeration's failed lookup names.
    const std::string name = std::string("struct ") + out_break_type_definition::type_name;
    throw_logged(std::out_of_range(name + ": out_of_range"),
                 boost::format("%s > %s > line %d") % "common/tagged_enum"
                     % ("tagged_enum_traits<" + name + ">::handle_invalid") % 101);
}

std::vector<tagged_enum_row> break_state_definition::build()
{
    return {
        {save, "save", tr_utf8("doutput", "Save")},
        {on, "on", tr_utf8("doutput", "On")},
        {off, "off", tr_utf8("doutput", "Off")},
    };
}

// ---- discrete output ------------------------------------------------------------------------

std::string discrete_output::name_regex() { return "([dD][oO])(\\d+)[.](\\d+)"; }

unit* discrete_output::clone() const { return new discrete_output(*this); }

void discrete_output::do_save(s11n::storage& node) const
{
    // The base channel fields go first; load reads them back in the same order.
    channel::do_save(node);
    node.put("type", type);
    node.put("inv", inv);
    node.put("pvmin", pvmin);
    node.put("pvmax", pvmax);
    node.put("freq", freq);
    node.put("use_phys", use_phys);
    node.put("force_off", basic_real<float, 5>(force_off));
    node.put("break_type", break_type);
    node.put("is_clear_confirm", is_clear_confirm);
    node.put("break_chan", break_chan.to_text(), true);
    node.put("is_continues_break", is_continues_break);
    node.put("break_up_len", basic_real<float, 5>(break_up_len));
    node.put("break_down_len", basic_real<float, 5>(break_down_len));
    node.put("is_hand", is_hand);
    node.put("has_init_value", has_init_value);
    node.put("init_value", init_value);
    node.put("break_state", break_state);
    node.put("fml", fml.str(), true);
    node.put("is_dsc_reg", static_cast<int>(is_dsc_reg));
    node.put("off_priority", static_cast<int>(off_priority));
    node.put("off_fml", off_fml.str(), true);
    node.put("is_mem", static_cast<int>(is_mem));
    node.put("mem_cell", mem_cell);
    node.put("mem_reset", mem_reset.to_text(), true);
}

void discrete_output::do_load(const s11n::storage& node)
{
    channel::do_load(node);
    node.get("type", type);
    node.get("inv", inv);
    node.get("pvmin", pvmin);
    node.get("pvmax", pvmax);
    node.get("freq", freq);
    node.get("use_phys", use_phys);
    node.get("force_off", force_off);
    node.get("break_type", break_type);
    node.get("is_clear_confirm", is_clear_confirm);
    node.get("break_chan", break_chan);
    node.get("is_continues_break", is_continues_break);
    node.get("break_up_len", break_up_len);
    node.get("break_down_len", break_down_len);
    node.get("is_hand", is_hand);
    node.get("has_init_value", has_init_value);
    node.get("init_value", init_value);
    node.get("break_state", break_state);
    // A formula text that does not parse throws out of do_load, so the keys after it are not read.
    load_formula(node, "fml", fml);
    node.get("is_dsc_reg", is_dsc_reg);
    node.get("off_priority", off_priority);
    load_formula(node, "off_fml", off_fml);
    node.get("is_mem", is_mem);
    node.get("mem_cell", mem_cell);
    node.get("mem_reset", mem_reset);
}

bool discrete_output::compare(validator* store, const discrete_output& other) const
{
    const channel_environment& env = channel_environment::current();
    // Every check below is written as check(...) && ok, so each one runs and records its own error
    // even after an earlier one failed.
    const validator::scope s(store, this);
    const std::uint32_t t = type.value();
    const bool pwm_or_rim = t == out_type_definition::pwm || t == out_type_definition::rim;

    bool ok = s.check(enabled == other.enabled, tr_utf8("discrete_output", "Enabled"));
    // With a store, two outputs that are both disabled count as equal, and nothing else is
    // compared; with a null store the remaining fields are still compared.
    if (store && !enabled && ok)
        return true;
    ok = channel::compare(store, other, pwm_or_rim) && ok;

    // On the old layout only the PWM and block flags reach the device, so a control, start or RIM
    // output reads back as signal; there the type is compared only for block and signal outputs.
    if (t == out_type_definition::block || t == out_type_definition::signal
        || env.processor_letter(env.root_of(*this)) >= 'C')
        ok = s.check(t == other.type.value(), tr_utf8("discrete_output", "Type")) && ok;
    ok = s.check(inv == other.inv, tr_utf8("discrete_output", "Inv")) && ok;
    // force_off is compared only when the output has a formula and is neither PWM nor RIM.
    if (!fml.empty() && !pwm_or_rim)
        ok = s.check(float_equal(force_off, other.force_off), tr_utf8("discrete_output", "Force off")) && ok;

    const std::uint32_t holder = env.group_module_type(*this);
    // The physical-output settings count only with an output module, off a QX port, for non-PWM
    // types, and in a group of module type 529 only for channel indexes 0 to 4.
    if (env.output_module_type_of(*this) != 0 && !qx_port_of(*this) && t != out_type_definition::pwm
        && (holder != 529 || index() < 5)) {
        ok = s.check(use_phys == other.use_phys, tr_utf8("discrete_output", "Use phys")) && ok;
        // The break settings count only for a signal output that uses its physical output and has
        // a formula.
        if (use_phys && t == out_type_definition::signal && !fml.empty()) {
            ok = s.check(break_type.value() == other.break_type.value(), tr_utf8("discrete_output", "Break type")) && ok;
            ok = s.check(is_clear_confirm == other.is_clear_confirm, tr_utf8("discrete_output", "Clear confirm")) && ok;
            ok = s.check(break_chan == other.break_chan, tr_utf8("discrete_output", "Break chan")) && ok;
            ok = s.check(is_continues_break == other.is_continues_break, tr_utf8("discrete_output", "Continues break"))
                && ok;
            if (!is_continues_break) {
                ok = s.check(float_equal(break_up_len, other.break_up_len), tr_utf8("discrete_output", "Break up len"))
                    && ok;
                ok = s.check(float_equal(break_down_len, other.break_down_len),
                             tr_utf8("discrete_output", "Break down len"))
                    && ok;
            }
        }
    }

    // PWM pulse parameters are compared unless the output is network bound.
    if (!is_network_bound(*this) && t == out_type_definition::pwm) {
        ok = s.check(pvmin == other.pvmin, tr_utf8("discrete_output", "PVmin")) && ok;
        ok = s.check(pvmax == other.pvmax, tr_utf8("discrete_output", "PVmax")) && ok;
        ok = s.check(freq == other.freq, tr_utf8("discrete_output", "Freq")) && ok;
    }

    if (!pwm_or_rim) {
        // A control output without a formula is a hand-operated or trigger output; the hand branch
        // compares the initial value, the other branch the formula and trigger fields.
        if (t == out_type_definition::control && fml.empty()) {
            ok = s.check(is_hand == other.is_hand, tr_utf8("discrete_output", "Is hand")) && ok;
            if (is_hand) {
                ok = s.check(has_init_value == other.has_init_value, tr_utf8("discrete_output", "Has init value")) && ok;
                if (has_init_value)
                    ok = s.check(init_value == other.init_value, tr_utf8("discrete_output", "Init value")) && ok;
            } else {
                // The formula check gets a null store, so a differing formula gives the single
                // "Fml" error and not one per argument.
                ok = s.check(fml.check(nullptr, other.fml, this), tr_utf8("analog_output", "Fml")) && ok;
                ok = s.check(is_dsc_reg == other.is_dsc_reg, tr_utf8("discrete_output", "Trigger")) && ok;
                if (is_dsc_reg) {
                    ok = s.check(off_fml.check(nullptr, other.off_fml, this), tr_utf8("discrete_output", "Off fml")) && ok;
                    ok = s.check(off_priority == other.off_priority, tr_utf8("discrete_output", "Off priority")) && ok;
                }
            }
        } else {
            // Covers signal, block and start outputs and control outputs that have a formula;
            // delays and the initial value count only when there is a formula.
            ok = s.check(fml.check(nullptr, other.fml, this), tr_utf8("analog_output", "Fml")) && ok;
            if (!fml.empty()) {
                ok = s.check(float_equal(del_on, other.del_on), tr_utf8("channel", "Del on")) && ok;
                ok = s.check(float_equal(del_off, other.del_off), tr_utf8("channel", "del off"))
                    && ok;
                ok = s.check(has_init_value == other.has_init_value, tr_utf8("discrete_output", "Has init value")) && ok;
                if (has_init_value)
                    ok = s.check(init_value == other.init_value, tr_utf8("discrete_output", "Init value")) && ok;
            }
        }
        // The memory cell and reset channel count only for a block output with memory enabled.
        if (t == out_type_definition::block) {
            ok = s.check(is_mem == other.is_mem, tr_utf8("analog_output", "Memory block")) && ok;
            if (is_mem) {
                ok = s.check(mem_cell == other.mem_cell, tr_utf8("analog_output", "Memory cell")) && ok;
                ok = s.check(mem_reset == other.mem_reset, tr_utf8("analog_output", "Memory reset")) && ok;
            }
        }
    }

    // Without a store the break state is always compared; with one, only for processors at
    // modification 'F' or later.
    if (!store || env.processor_letter(store->root) >= 'F')
        ok = s.check(break_state.value() == other.break_state.value(), tr_utf8("analog_output", "Break state")) && ok;
    return ok;
}

void discrete_output::to_device(std::uint8_t* record, char letter) const
{
    const std::uint32_t t = type.value();
    // Starts from the byte already in the buffer, so bits the layout does not name keep their
    // value, which is zero in a zero-filled buffer.
    std::uint8_t b = record[0];
    b = set_bit(b, 0, enabled);
    // Old layout example: an enabled inverted block output gives bits 0, 2 and 3, that is 0x0D.
    if (old_layout(letter)) {
        b = set_bit(b, 1, t == out_type_definition::pwm);
        b = set_bit(b, 2, inv);
        b = set_bit(b, 3, t == out_type_definition::block);
    } else {
        // New layout example: an enabled inverted control output with break state on gives 0x01 |
        // 0x02 | 0x04 | 0x08 | (1 << 4) = 0x1F.
        b = set_bit(b, 1, inv);
        b = set_bit(b, 2, break_state.value() == break_state_definition::on);
        b = set_bit(b, 3, break_state.value() != break_state_definition::save);
        // Clears bits 4 to 6 and puts the type's low three bits there; values 0 to 5 fit.
        b = static_cast<std::uint8_t>((b & ~0x70u) | ((t & 0x07u) << 4));
    }
    b = set_bit(b, 7, arch);
    record[0] = b;
    // The cast keeps the low 8 bits, so pvmin 300 would be stored as 44; do_validate flags values
    // above 0xFF.
    record[1] = static_cast<std::uint8_t>(pvmin);
    record[2] = static_cast<std::uint8_t>(pvmax);
    // freq goes into bytes 4 and 5; with the default 720 (0x02D0) they hold 0xD0 and 0x02. Byte 3
    // and bytes 6 and 7 are not written.
    platform::put_little_endian(record + 4, freq, 2);
    // The network parameters take the record from offset 8 on.
    net_par_to_device(record + 8);
}

void discrete_output::from_device(const std::uint8_t* record, char letter)
{
    const std::uint8_t b = record[0];
    enabled = bit(b, 0);
    if (old_layout(letter)) {
        inv = bit(b, 2);
        arch = bit(b, 7);
        // PWM wins over block if both bits are set; with neither, the output is a signal. The old
        // layout keeps no break state, so break_state stays as it was.
        type = bit(b, 1) ? out_type_definition::pwm
            : bit(b, 3)  ? out_type_definition::block
                         : out_type_definition::signal;
    } else {
        inv = bit(b, 1);
        // Bit 3 clear means save whatever bit 2 holds; otherwise bit 2 chooses on or off, the
        // reverse of to_device.
        break_state = !bit(b, 3) ? break_state_definition::save
            : bit(b, 2)          ? break_state_definition::on
                                 : break_state_definition::off;
        // The three type bits are taken as they stand, with no check against the type table.
        type = tagged_enum<out_type_definition>((b >> 4) & 0x07u);
        arch = bit(b, 7);
    }
    pvmin = record[1];
    pvmax = record[2];
    // Reads back the two bytes that to_device wrote at offset 4.
    freq = static_cast<std::uint32_t>(platform::little_endian(record + 4, 2));
    net_par_from_device(record + 8);
}

// ---- group and list -------------------------------------------------------------------------

unit* discrete_output_group::clone() const { return new discrete_output_group(*this); }

std::uint32_t discrete_output_groups::address(std::uint32_t processor_type)
{
    return image_area_base(image_area::discrete_outputs, processor_type);
}

std::string discrete_output_groups::display_name() const { return tr_utf8("zelta7", "DO Groups"); }

unit* discrete_output_groups::clone() const { return new discrete_output_groups(*this); }

tagged_enum<channel_type_definition> discrete_output_groups::type() const
{
    return channel_type_definition::do_;
}

std::vector<std::uint8_t> discrete_output_groups::to_device(char letter) const
{
    // Every byte starts at zero, so each record's unset bits and unused bytes are zero before
    // put_records hands each output its slot.
    std::vector<std::uint8_t> area(area_size, 0);
    put_records(area, discrete_output::record_size,
                [letter](const discrete_output& ch, std::uint8_t* record) { ch.to_device(record, letter); });
    return area;
}

void discrete_output_groups::from_device(const std::vector<std::uint8_t>& area, char letter)
{
    // A short area is refused before any output changes; a longer one is accepted and only its
    // first area_size bytes are read.
    if (area.size() < area_size)
        THROW_LOGGED(std::length_error("discrete_output_groups::from_device"));
    get_records(area, discrete_output::record_size,
                [letter](discrete_output& ch, const std::uint8_t* record) { ch.from_device(record, letter); });
}

void discrete_output_groups::do_write(protocol& p)
{
    const channel_environment& env = channel_environment::current();
    // The layout letter and the address both come from the processor of the protocol's root.
    const std::vector<std::uint8_t> area = to_device(env.processor_letter(p.root));
    p.write_memory(address(env.processor_type_code(p.root)), area.data(),
                   static_cast<std::uint32_t>(area.size()));
}

void discrete_output_groups::do_read(protocol& p)
{
    const channel_environment& env = channel_environment::current();
    // The buffer is filled by read_memory and then decoded with the same processor's letter as
    // do_write uses.
    std::vector<std::uint8_t> area(area_size, 0);
    p.read_memory(address(env.processor_type_code(p.root)), area.data(),
                  static_cast<std::uint32_t>(area.size()));
    from_device(area, env.processor_letter(p.root));
}
