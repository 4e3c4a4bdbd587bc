/*
 * Converts a regulator to and from its fixed-size little-endian record in the processor's
 * regulator area. pack writes fields at fixed offsets into a buffer the caller has zeroed,
 * choosing per field between the project regulator and the device's record when a hot load keeps
 * device values. unpack reads the same offsets back and applies the cascade rules against the
 * regulator's list neighbours. Channel fields use 1-based numbers counted from the first channel
 * of their kind, with 0 for none, and times are stored in tenths. overflows repeats the packing of
 * the narrow fields to tell which would not fit.
 */
#include "zelta7/process/regulator_record.h"

#include "common/basic_real.h"
#include "zelta7/channels/channel_record.h"
#include "zelta7/process/regulator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace regulator_record {

namespace {

// Flat addresses of the first channel of each kind the numbered fields count from.
constexpr std::uint32_t first_di = 0;
// Analog-input and digital-output numbers count from the flat index where their group begins;
// digital inputs count from 0.
constexpr std::uint32_t first_ai = cnumber::ai_base;
constexpr std::uint32_t first_do = cnumber::do_base;

void put16(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get16(const std::uint8_t* at) { return at[0] | (std::uint32_t(at[1]) << 8); }

std::uint32_t get32(const std::uint8_t* at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(at[i]) << (8 * i);
    return v;
}

// Reals use the same encoding as channel records.
void put_real(std::uint8_t* at, float v) { channel_record::put_real(at, v); }
float get_real(const std::uint8_t* at) { return channel_record::get_real(at); }

std::uint32_t channel_number(const cnumber& ref, std::uint32_t first)
{
    if (!ref.is_valid() || !ref.is_channel())
        return 0;
    // The number is 1-based and cut to 16 bits: a digital output at flat index first_do + 2
    // becomes 3. Invalid or non-channel references become 0.
    return (static_cast<std::uint32_t>(ref.flat_index()) - first + 1u) & 0xFFFFu;
}

cnumber from_number(std::uint32_t number, std::uint32_t first)
{
    // Inverse of channel_number: 0 is no reference, and 3 is flat index first + 2.
    return number == 0 ? cnumber() : cnumber::from_flat_index(number - 1u + first);
}

// value x 10 + 0.5, truncated; kept as the low bits of a wide integer so that a value out of
// range wraps (validation reports it) rather than being undefined.
std::uint32_t tenths(float value)
{
    // The value is rounded to five decimals first: Tx 12.34 gives 123.4 + 0.5 = 123.9, stored as
    // 123.
    const double t = static_cast<double>(basic_real<float, 5>::round(value)) * 10.0 + 0.5;
    // A NaN, an infinity or a value beyond the 64-bit range packs as 0 instead of reaching the
    // integer conversion.
    if (!(t > -9.0e18 && t < 9.0e18))
        return 0;
    // A negative value wraps through the unsigned conversion: -1.0 gives -9.5, truncated to -9,
    // stored as 0xFFFFFFF7.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(t)));
}

bool is_analog(const cnumber& ref) { return ref.is_ai() || ref.is_ao(); }

} // namespace

std::uint32_t record_size(std::uint32_t processor_type) noexcept
{
    // Only the 785 and the 801 have a regulator area.
    switch (processor_type) {
    case 785: return size_785;
    case 801: return size_801;
    default: return 0;
    }
}

bool has_ramp_fields(std::uint32_t processor_type, char letter) noexcept
{
    // Every 801 qualifies, as does any processor type whose letter is 'R' or later.
    return processor_type == 801 || letter >= 'R';
}

void pack(const regulator& r, const regulator& device, const write_context& context,
          std::uint8_t* record)
{
    // A cascade slave is paired with the regulator just before it in the same list, which serves
    // as its master.
    const bool slave = r.is_cascade_slave();
    const regulator* master = slave ? dynamic_cast<const regulator*>(
                                  &r.parent()->child(static_cast<std::size_t>(r.index()) - 1))
                                    : nullptr;
    // The restr_auto flag is set only when the regulator has a task source or a valid channel.
    const bool task_source = r.has_task_source() || r.chan.is_valid();

    // Second flag byte: bits 2-3 valve, bit 4 enabled (the master's for a slave), bit 5 PID type,
    // bit 6 PWM output.
    std::uint8_t flags_b = static_cast<std::uint8_t>((r.valve.value() & 3u) << 2);
    if (slave ? master->enabled : r.enabled)
        flags_b |= 1u << 4;
    if (r.type.value() == regulator_type_definition::pid)
        flags_b |= 1u << 5;
    if (context.chans && r.has_pwm_output(*context.chans))
        flags_b |= 1u << 6;

    // First flag byte: bit 0 restore auto, bit 1 restr_auto with a task source, bit 2 save task,
    // bits 5-6 valve control type, bit 7 ramp.
    std::uint8_t flags_a = 0;
    if (r.is_restore_auto)
        flags_a |= 1u << 0;
    if (task_source && r.restr_auto)
        flags_a |= 1u << 1;
    if (r.is_save_task)
        flags_a |= 1u << 2;
    flags_a |= static_cast<std::uint8_t>((r.valve_control_type.value() & 3u) << 5);
    if (r.has_ramp)
        flags_a |= 1u << 7;

    // A channel that is neither an analog input nor an analog output is written as no reference.
    put32(record + 0, is_analog(r.chan) ? r.chan.pack() : cnumber::none);

    // On a hot load to the processor the task stays what the device holds, unless the regulator
    // asks to load its own.
    const bool keep_device_task = !context.cold_restart && !r.load_hot_task && !context.to_data_file;
    cnumber task = keep_device_task ? device.task_chan : r.task_chan;
    // A task that is neither a task reference nor analog is dropped.
    if (task.is_valid() && !(task.is_task() || is_analog(task)))
        task = cnumber();
    // A cascade master without a task points its task word at the next regulator (the identifier
    // built from index + 1). unpack reads this back as casc.
    if (!task.is_valid() && r.can_be_cascade_master() && r.casc)
        task = cnumber::parse(regulator::format_id(static_cast<std::uint32_t>(r.index()) + 1u));
    std::uint32_t master_word = cnumber::none;
    // A slave's task word is empty, and its master word holds the regulator reference of the slot
    // before it.
    if (slave) {
        task = cnumber();
        master_word = cnumber(cnumber::regulator_code, static_cast<std::uint32_t>(r.index()) - 1u).pack();
    }
    put32(record + 4, task.pack());
    put32(record + 8, master_word);

    // On a hot load to the processor, both coefficient groups and the active group index come from
    // the device record. This holds unless the regulator (for a slave, its master) asks to load
    // them. The algorithm coefficients always come from r.
    const bool own_coefficients = context.cold_restart || context.to_data_file
        || (slave ? master->load_hot_coef : r.load_hot_coef);
    const regulator& coefficients = own_coefficients ? r : device;
    // The two groups are interleaved: Td at 12 and 16, Ko at 20 and 24, Kp at 28 and 32, Ti at 36
    // and 40.
    for (std::size_t g = 0; g < 2; ++g) {
        const coeff_group& c = coefficients.cgroup[g];
        put_real(record + 12 + 4 * g, c.Td);
        put_real(record + 20 + 4 * g, c.Ko);
        put_real(record + 28 + 4 * g, c.Kp);
        put_real(record + 36 + 4 * g, c.Ti);
    }
    put_real(record + 44, r.Umin);
    put_real(record + 48, r.Umax);
    put_real(record + 52, r.alg_coeff.D1);
    put_real(record + 56, r.alg_coeff.D2);
    put_real(record + 60, r.alg_coeff.Kp);
    put_real(record + 64, r.alg_coeff.Ti);
    put_real(record + 68, r.alg_coeff.Ko);
    put_real(record + 72, r.Fon);
    // Differential-valve outputs are stored only for a regulator that is not a slave; otherwise
    // bytes 76-79 stay zero.
    if (r.valve.value() == regulator_valve_definition::diff && !slave) {
        put16(record + 76, channel_number(r.out_plus, first_do));
        put16(record + 78, channel_number(r.out_min, first_do));
    }
    // The cycle stage is written only when the panel has task channels and a task channel is set.
    const bool stage = !r.panel.task_chans.empty() && r.task_chan.is_valid();
    record[84] = static_cast<std::uint8_t>(stage ? r.cycle_stage : 0u);
    record[85] = flags_a;
    put16(record + 86, channel_number(r.pos_chan, first_ai));
    put16(record + 88, channel_number(r.lim_down, first_di));
    put16(record + 90, channel_number(r.lim_up, first_di));
    put16(record + 92, channel_number(r.stop_chan, first_do));
    // Tx keeps the low 16 bits of its tenths and the stop time the low 8; overflows reports which
    // would be cut.
    put16(record + 94, tenths(r.Tx));
    record[96] = static_cast<std::uint8_t>(tenths(r.stopt));
    // PVmin and PVmax keep only their low byte.
    record[97] = static_cast<std::uint8_t>(r.PVmin);
    record[98] = static_cast<std::uint8_t>(r.PVmax);
    put_real(record + 100, r.ramp);
    put_real(record + 104, r.dead_space);
    record[108] = flags_b;
    record[109] = r.Tf;
    record[110] = static_cast<std::uint8_t>(coefficients.cgroup_idx);
    record[111] = static_cast<std::uint8_t>(r.alg.value());
}

float four_digit_trim(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    std::string s(text);
    // The count is four digits, plus one for a minus sign and one for the point. 3.14159 prints as
    // 3.141590 and keeps 3.141; 12345.6 keeps 12345 because the point sits at position 5.
    std::size_t keep = 4;
    if (!s.empty() && s[0] == '-')
        ++keep;
    const std::size_t point = s.find('.');
    if (point != std::string::npos) {
        ++keep;
        // The integer digits stay whole.
        keep = std::max(keep, point);
    }
    return std::strtof(s.substr(0, keep).c_str(), nullptr);
}

void unpack(const std::uint8_t* record, regulator& r, std::uint32_t processor_type, char letter,
            reals how)
{
    // trimmed cuts to four digits for showing in a project; rounded keeps five decimals for
    // comparing with one.
    const auto coefficient = [how](const std::uint8_t* at) {
        const float v = get_real(at);
        return how == reals::trimmed ? four_digit_trim(v) : basic_real<float, 5>::round(v);
    };
    // The flag bits are laid out as in pack.
    const std::uint8_t flags_a = record[85];
    const std::uint8_t flags_b = record[108];

    r.valve = regulator_valve((flags_b >> 2) & 3u);
    r.enabled = (flags_b >> 4) & 1u;
    r.restr_auto = (flags_a >> 1) & 1u;
    r.is_restore_auto = flags_a & 1u;
    r.is_save_task = (flags_a >> 2) & 1u;
    r.valve_control_type = valve_control_type((flags_a >> 5) & 3u);

    const cnumber chan = cnumber::unpack(get32(record + 0));
    r.chan = is_analog(chan) ? chan : cnumber();
    // Differential outputs are read only for a differential valve; otherwise out_plus and out_min
    // keep their values.
    if (r.valve.value() == regulator_valve_definition::diff) {
        r.out_plus = from_number(get16(record + 76), first_do);
        r.out_min = from_number(get16(record + 78), first_do);
    }
    const cnumber task = cnumber::unpack(get32(record + 4));
    // Any other task word leaves task_chan as it was.
    if ((task.is_valid() && task.is_task()) || is_analog(task))
        r.task_chan = task;
    // A master's casc reflects whether its task word names a regulator. A slave takes enabled from
    // its master at index - 1, which must already be unpacked.
    if (r.can_be_cascade_master()) {
        r.casc = task.group == cnumber::regulator_code;
    } else if (r.is_cascade_slave()) {
        const auto& master = dynamic_cast<const regulator&>(
            r.parent()->child(static_cast<std::size_t>(r.index()) - 1));
        r.enabled = master.enabled;
    }

    r.Umin = get_real(record + 44);
    r.Umax = get_real(record + 48);
    r.Tf = record[109];
    for (std::size_t g = 0; g < 2; ++g) {
        coeff_group& c = r.cgroup[g];
        c.Td = coefficient(record + 12 + 4 * g);
        c.Ko = coefficient(record + 20 + 4 * g);
        c.Kp = coefficient(record + 28 + 4 * g);
        c.Ti = coefficient(record + 36 + 4 * g);
    }
    // A group index other than 0 or 1 is ignored, keeping the current one.
    if (record[110] < 2)
        r.cgroup_idx = record[110];

    r.lim_up = from_number(get16(record + 90), first_di);
    r.lim_down = from_number(get16(record + 88), first_di);
    r.PVmin = record[97];
    r.PVmax = record[98];
    // Tenths back to units: 123 gives 12.3.
    r.Tx = static_cast<float>(get16(record + 94)) / 10.0f;
    r.stopt = static_cast<float>(record[96]) / 10.0f;
    r.Fon = get_real(record + 72);
    r.stop_chan = from_number(get16(record + 92), first_do);
    r.pos_chan = from_number(get16(record + 86), first_ai);

    r.type = regulator_type((flags_b >> 5) & 1u);
    r.alg = regulator_alg(record[111]);
    r.alg_coeff.D1 = coefficient(record + 52);
    r.alg_coeff.D2 = coefficient(record + 56);
    r.alg_coeff.Kp = coefficient(record + 60);
    r.alg_coeff.Ti = coefficient(record + 64);
    r.alg_coeff.Ko = coefficient(record + 68);
    r.cycle_stage = record[84];

    // For a 785 with a letter before 'R', the ramp flag, ramp and dead zone are not read and keep
    // their values.
    if (has_ramp_fields(processor_type, letter)) {
        r.has_ramp = (flags_a >> 7) & 1u;
        r.ramp = get_real(record + 100);
        r.dead_space = get_real(record + 104);
    }
}

overflow overflows(const regulator& r)
{
    overflow o;
    // Uses the same tenths as pack, so a negative Tx also counts as overflowing through the wrap.
    o.tx = tenths(r.Tx) > 0xFFFFu;
    o.stopt = tenths(r.stopt) > 0xFFu;
    o.pv_min = r.PVmin > 0xFFu;
    o.pv_max = r.PVmax > 0xFFu;
    return o;
}

} // namespace regulator_record
