// The analog outputs in the processor's device image: one record per output, 24 bytes for
// processor type 785 and 32 for type 801, all 320 in one area.
#include "zelta7/devices/device_codes.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/devices/memory_map.h"

#include "comm/protocol.h"
#include "common/validator.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/channel_record.h"

#include <vector>

using namespace channel_record;

namespace {

// The output modules whose calibration the record carries.
enum : std::uint32_t { voltage_module = 641, current_module = 657, dual_module = 664 };

// Voltage when out_type is volt; any other value counts as current.
bool voltage(const analog_output& out)
{
    return out.out_type.value() == aout_out_type_definition::volt;
}

// Picks the calibration code for the record by module type. current_module writes 0. dual_module
// writes the voltage or current calibration according to out_type. voltage_module and every other
// type write the voltage calibration.
std::uint32_t calibration_code(const analog_output& out, std::uint32_t module)
{
    switch (module) {
    case voltage_module: return aout_volt_calibr::find(out.volt_calibr.value()).value;
    case current_module: return 0;
    case dual_module:
        return voltage(out) ? aout_volt_calibr::find(out.volt_calibr.value()).value
                            : curr_calibr::find(out.curr_calibr_.value()).value;
    default: return aout_volt_calibr::find(out.volt_calibr.value()).value;
    }
}

} // namespace

void analog_output::to_device_24(const zelta7*, const analog_output& out, std::uint8_t* r)
{
    const std::uint32_t bv = out.break_value.value();
    // Byte 0 holds flags: bit 0 enabled, bit 7 arch, bit 3 set unless the break value is save, and
    // bit 2 set for max. So min sets bit 3 alone, and save sets neither.
    set_bit(r[0], 0, out.enabled);
    set_bit(r[0], 7, out.arch);
    set_bit(r[0], 3, bv != break_value_definition::save);
    set_bit(r[0], 2, bv == break_value_definition::max);
    // Scale low goes at byte 12 and high at 16, corrections at 20 and 21, and the network
    // parameters are written last, from byte 8.
    put_real(r + 12, out.scale.low);
    put_real(r + 16, out.scale.high);
    r[20] = put_correction(out.m);
    r[21] = put_correction(out.n);
    const std::uint32_t module = channel_environment::current().output_module_type_of(out);
    // Only the low two bits of byte 22 take the calibration code and its other bits are kept; bit
    // 3 then marks a voltage output.
    r[22] = static_cast<std::uint8_t>((r[22] & ~0x03) | (calibration_code(out, module) & 0x03));
    set_bit(r[22], 3, voltage(out));
    out.net_par_to_device(r + 8);
}

void analog_output::to_device_32(const zelta7* root, const analog_output& out, std::uint8_t* r)
{
    // The 32-byte record starts with the 24-byte layout; from byte 24 it carries the zero value,
    // on processor 801 only.
    to_device_24(root, out, r);
    if (channel_environment::current().processor_type_code(root) == device_code::processor_801)
        put_real(r + 24, out.zero_value);
}

void analog_output::from_device_24(const zelta7*, analog_output& out, const std::uint8_t* r)
{
    out.enabled = (r[0] & 0x01) != 0;
    out.arch = (r[0] & 0x80) != 0;
    // With bit 3 clear the break value is save, whatever bit 2 holds; with bit 3 set, bit 2
    // chooses max over min.
    if ((r[0] & 0x08) == 0)
        out.break_value = ::break_value(break_value_definition::save);
    else
        out.break_value = ::break_value((r[0] & 0x04) ? break_value_definition::max : break_value_definition::min);
    out.scale.high = get_real(r + 16);
    out.scale.low = get_real(r + 12);
    out.m = get_correction(r[20]);
    out.n = get_correction(r[21]);
    // out_type must be decoded before the calibration, because the dual-module branch reads it.
    out.out_type = aout_out_type((r[22] & 0x08) ? aout_out_type_definition::volt : aout_out_type_definition::curr);
    const std::uint32_t code = r[22] & 0x03u;
    const std::uint32_t module = channel_environment::current().output_module_type_of(out);
    // The two-bit code goes to the voltage or the current calibration by module and type. For any
    // other module neither field changes, although writing still sends the voltage calibration.
    if (module == voltage_module || (module == dual_module && voltage(out)))
        out.volt_calibr = aout_volt_calibr(code);
    else if (module == current_module || module == dual_module)
        out.curr_calibr_ = curr_calibr(code);
    out.net_par_from_device(r + 8);
}

void analog_output::from_device_32(const zelta7* root, analog_output& out, const std::uint8_t* r)
{
    from_device_24(root, out, r);
    if (channel_environment::current().processor_type_code(root) == device_code::processor_801)
        out.zero_value = get_real(r + 24);
}

// ---- the list's area -------------------------------------------------------------------------

std::uint32_t analog_output_groups::area_address(std::uint32_t processor_type)
{
    return image_area_base(image_area::analog_outputs, processor_type);
}

std::size_t analog_output_groups::record_size(std::uint32_t processor_type)
{
    // Only processor types 785 and 801 have the area; for the 0 returned otherwise, do_write and
    // do_read do nothing.
    if (processor_type == device_code::processor_785)
        return analog_output::record_size_785;
    if (processor_type == device_code::processor_801)
        return analog_output::record_size_801;
    return 0;
}

void analog_output_groups::do_write(protocol& p)
{
    const std::uint32_t cpu = channel_environment::current().processor_type_code(p.root);
    const std::size_t size = record_size(cpu);
    if (size == 0)
        return;
    // One zeroed buffer holds all 320 records, so bytes the record writer leaves alone go out as
    // 0, and the whole area goes in one transfer (32 * 320 = 10240 bytes on type 801).
    std::vector<std::uint8_t> area(size * 320, 0);
    put_records(area, size, [&](const analog_output& out, std::uint8_t* record) {
        // Only the 801 record size selects the 32-byte form.
        size == analog_output::record_size_801 ? analog_output::to_device_32(p.root, out, record)
                                               : analog_output::to_device_24(p.root, out, record);
    });
    p.write_memory(area_address(cpu), area.data(), static_cast<std::uint32_t>(area.size()));
}

void analog_output_groups::do_read(protocol& p)
{
    const std::uint32_t cpu = channel_environment::current().processor_type_code(p.root);
    const std::size_t size = record_size(cpu);
    if (size == 0)
        return;
    std::vector<std::uint8_t> area(size * 320, 0);
    // The whole area is read in one transfer before any record is decoded.
    p.read_memory(area_address(cpu), area.data(), static_cast<std::uint32_t>(area.size()));
    get_records(area, size, [&](analog_output& out, const std::uint8_t* record) {
        size == analog_output::record_size_801 ? analog_output::from_device_32(p.root, out, record)
                                               : analog_output::from_device_24(p.root, out, record);
    });
}
