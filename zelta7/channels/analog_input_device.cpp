// The analog inputs in the processor's device image: one record per input, 24 bytes for
// processor type 785 and 32 for type 801, all 320 in one area.
#include "zelta7/devices/device_codes.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/devices/memory_map.h"

#include "comm/protocol.h"
#include "common/validator.h"
#include "platform/little_endian.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/channel_record.h"
#include "zelta7/devices/module_port_protocol.h"

#include <cmath>
#include <vector>

using namespace channel_record;

namespace {

using kind = analog_input_definition;

// What the ports serving the channel's group decide about its record.
struct served {
    // Set when module_port_of finds another module's port for the group. The record then carries
    // the current kind, whatever the channel's own kind is.
    bool other_module = false; // another module's port carries the group
    std::uint32_t group_module = 0;
    channel_port qx;
    // True when the protocol of the qx port at the channel's network device address comes out as
    // 2. The calibration code then always comes from the current table.
    bool modbus = false;
    bool node = false;
};

// Gathers the port facts for one channel, so that the kind code, the calibration code and the
// break bit of a record are all derived from the same lookup.
served served_of(const analog_input& ch)
{
    const channel_environment& env = channel_environment::current();
    served s;
    s.other_module = static_cast<bool>(module_port_of(ch));
    s.group_module = env.group_module_type(ch);
    s.qx = qx_port_of(ch);
    s.modbus = module_port_protocol(env.link_protocols(ch), s.qx, ch.net_par.dev_addr) == 2;
    s.node = env.node_refers_to_group(ch);
    return s;
}

// The checks run in this order, and only a channel that none of them matches keeps its own kind.
// Example: a volt channel in a qx310 group whose qx port is a qx310 with bus_dev_type 1 is written
// as cur (3).
std::uint32_t kind_code(const analog_input& ch, const served& s)
{
    if (s.other_module)
        return kind::cur;
    if (s.group_module == device_code::qx310 && (s.modbus || (s.qx.module_type == device_code::qx310 && s.qx.bus_dev_type == 1)))
        return kind::cur;
    if (s.group_module == device_code::qx320 && (s.modbus || (s.qx.module_type == device_code::qx320 && s.qx.bus_dev_type == 1)))
        return kind::cur;
    if (s.node)
        return kind::cur;
    return ch.type.value();
}

// Of the six calibrations the channel stores, only the one its kind uses reaches the record.
// Modbus or node service forces the current calibration instead.
std::uint32_t calibration_code(const analog_input& ch, const served& s)
{
    if (s.modbus || s.node)
        return curr_calibr::find(ch.curr_calibr_.value()).value;
    switch (ch.type.value()) {
    case kind::tp: return tp_calibr::find(ch.tp_calibr_.value()).value;
    case kind::tr3: return tr_calibr::find(ch.tr3_calibr.value()).value;
    case kind::tr4: return tr_calibr::find(ch.tr4_calibr.value()).value;
    case kind::cur: return curr_calibr::find(ch.curr_calibr_.value()).value;
    case kind::volt: return volt_calibr::find(ch.volt_calibr_.value()).value;
    case kind::termopr: return tr_calibr::find(ch.tpr2_calibr.value()).value;
    // Pneumatic and pulse kinds give 0 here. Pulse inputs later put their threshold into the same
    // bits.
    default: return 0;
    }
}

// Tenths of an over-range value in four bits; the checks keep the value inside 0 .. 1.5.
std::uint8_t oversize_tenths(float v)
{
    const float r = basic_real<float, 5>::round(v);
    // Rounds to the nearest tenth and keeps the low nibble: 1.5 gives 15 (0x0F) and 0.5 gives 5.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(std::trunc(r * 10.0f + 0.5f)) & 0x0F);
}

} // namespace

// Each call looks the serving ports up again, so the result follows the current channel
// environment.
std::uint32_t analog_input::device_kind() const { return kind_code(*this, served_of(*this)); }

std::uint32_t analog_input::device_calibration() const
{
    return calibration_code(*this, served_of(*this));
}

void analog_input::to_device_24(std::uint8_t* r, const analog_input& ch)
{
    // Byte 0 holds the flags, bytes 2 and 3 the pulse word, byte 4 onward the network parameters,
    // bytes 8 and 9 the kind and calibration, 12 to 19 the scale, and 20 to 23 the corrections,
    // filter and over-range.
    const served s = served_of(ch);
    set_bit(r[0], 0, ch.enabled);
    set_bit(r[0], 1, ch.arch);
    // Bit 2 is set for network-served channels and for non-thermal kinds whatever break_ holds, so
    // reading a current input back yields break_ true.
    const bool broken = s.modbus || s.node || !thermal_kind(ch.type.value()) || ch.break_;
    set_bit(r[0], 2, broken);

    const std::uint32_t k = analog_input_kind::find(kind_code(ch, s)).value;
    // The kind goes in bits 0 to 3 and the converter setting in bits 6 and 7; bits 4 and 5 stay
    // clear. Example: cur (3) with adc 2 gives 0x83.
    r[8] = static_cast<std::uint8_t>((k & 0x0F) | (ch.adc & 0x03) << 6);
    const std::uint32_t c = calibration_code(ch, s);
    // The calibration goes in bits 0 to 6 and the square-root flag in bit 7: Pt100 (6) with square
    // set gives 0x86.
    r[9] = static_cast<std::uint8_t>((c & 0x7F) | (ch.square ? 0x80 : 0));

    put_real(r + 12, ch.scale.low);
    put_real(r + 16, ch.scale.high);
    r[20] = put_correction(ch.m);
    r[21] = put_correction(ch.n);
    r[22] = static_cast<std::uint8_t>(ch.filter);
    // The low over-range goes in the low nibble and the high one in the high nibble: 0.5 and 1.2
    // give 5 | 12 << 4 = 0xC5.
    r[23] = static_cast<std::uint8_t>(oversize_tenths(ch.oversize.low)
                                      | oversize_tenths(ch.oversize.high) << 4);

    ch.net_par_to_device(r + 4);

    // Pulse inputs use bytes 2 and 3 for the frequency in 15 bits, with the contact flag in bit
    // 15: a contact input at 1000 gives 0x83E8.
    if (ch.type.value() == kind::freq) {
        const bool contact = ch.pulse.type.value() == pulse_type_definition::contact;
        platform::put_little_endian(r + 2, (ch.pulse.freq & 0x7FFF) | (contact ? 0x8000u : 0u), 2);
        const std::uint32_t lim = pulse_lim::find(ch.pulse.lim.value()).value;
        // The threshold replaces the low five calibration bits. Bits 5 to 7, including the square
        // flag, stay as written above.
        r[9] = static_cast<std::uint8_t>((r[9] & ~0x1F) | (lim & 0x1F));
    }
}

// The 32-byte record is the 24-byte one, with the zero value written from byte 24 on.
void analog_input::to_device_32(std::uint8_t* r, const analog_input& ch, const zelta7*)
{
    to_device_24(r, ch);
    put_real(r + 24, ch.zero_value);
}

void analog_input::from_device_24(const std::uint8_t* r, analog_input& ch)
{
    // Decoding has no port lookup. The kind is taken as the record stores it, so a network-served
    // channel reads back as whatever kind was written.
    ch.enabled = (r[0] & 0x01) != 0;
    ch.arch = (r[0] & 0x02) != 0;
    ch.break_ = (r[0] & 0x04) != 0;
    ch.type = analog_input_kind(r[8] & 0x0Fu);
    ch.adc = r[8] >> 6;
    const std::uint32_t c = r[9] & 0x7Fu;
    // Only the calibration of the decoded kind is replaced; the other five keep their previous
    // values.
    switch (ch.type.value()) {
    case kind::tp: ch.tp_calibr_ = tp_calibr(c); break;
    case kind::tr3: ch.tr3_calibr = tr_calibr(c); break;
    case kind::tr4: ch.tr4_calibr = tr_calibr(c); break;
    case kind::cur: ch.curr_calibr_ = curr_calibr(c); break;
    case kind::volt: ch.volt_calibr_ = volt_calibr(c); break;
    case kind::termopr: ch.tpr2_calibr = tr_calibr(c); break;
    default: break;
    }
    ch.square = (r[9] & 0x80) != 0;
    ch.scale.low = get_real(r + 12);
    ch.scale.high = get_real(r + 16);
    ch.m = get_correction(r[20]);
    ch.n = get_correction(r[21]);
    ch.filter = r[22];
    // Each nibble counts tenths: 0xC5 gives a low of 0.5 and a high of 1.2.
    ch.oversize.low = static_cast<float>(r[23] & 0x0F) / 10.0f;
    ch.oversize.high = static_cast<float>(r[23] >> 4) / 10.0f;
    ch.net_par_from_device(r + 4);
    // Here the same five bits of byte 9 become the threshold. The switch above set no calibration
    // for this kind.
    if (ch.type.value() == kind::freq) {
        const auto v = static_cast<std::uint32_t>(platform::little_endian(r + 2, 2));
        ch.pulse.freq = v & 0x7FFF;
        ch.pulse.type = pulse_type((v & 0x8000) ? pulse_type_definition::contact : pulse_type_definition::volt);
        ch.pulse.lim = pulse_lim(r[9] & 0x1Fu);
    }
}

void analog_input::from_device_32(const std::uint8_t* r, analog_input& ch, const zelta7*)
{
    from_device_24(r, ch);
    ch.zero_value = get_real(r + 24);
}

// ---- the list's area -------------------------------------------------------------------------

std::uint32_t analog_input_groups::area_address(std::uint32_t processor_type)
{
    return image_area_base(image_area::analog_inputs, processor_type);
}

std::size_t analog_input_groups::record_size(std::uint32_t processor_type)
{
    // Only processor types 785 and 801 have a record layout. Any other type gets 0, and do_write
    // and do_read then return without touching the device.
    if (processor_type == device_code::processor_785)
        return analog_input::record_size_785;
    if (processor_type == device_code::processor_801)
        return analog_input::record_size_801;
    return 0;
}

namespace {

// Puts a channel's own settings back when the pairing of module type 355 lent it another's
// for its record: writing an image never changes the project.
class lent_settings {
public:
    // Copies the whole channel on construction and assigns it back in the destructor. Anything
    // assigned to the channel in between lasts only for that scope.
    explicit lent_settings(analog_input& ch) : ch_(ch), own_(ch) {}
    ~lent_settings() { ch_ = own_; }
    lent_settings(const lent_settings&) = delete;
    lent_settings& operator=(const lent_settings&) = delete;

private:
    analog_input& ch_;
    analog_input own_;
};

} // namespace

void analog_input_groups::do_write(protocol& p)
{
    const std::uint32_t cpu = channel_environment::current().processor_type_code(p.root);
    const std::size_t size = record_size(cpu);
    if (size == 0)
        return;
    // All 320 records are built in a zero-filled buffer and sent in one write. A record that no
    // channel reaches stays zero.
    std::vector<std::uint8_t> area(size * 320, 0);
    const auto put = [&](std::uint8_t* record, const analog_input& ch) {
        // The layout is chosen by the record size, so the 801 form follows the size and cpu is not
        // tested again.
        size == analog_input::record_size_801 ? analog_input::to_device_32(record, ch, p.root)
                                              : analog_input::to_device_24(record, ch);
    };
    std::size_t offset = 0;
    for (std::size_t g = 0; g < item_count(); ++g) {
        analog_input_group& group = item(g);
        // Holds the last even channel of the current group. It is declared per group, so a pairing
        // never crosses a group boundary.
        analog_input carry;
        // Pairing depends on the module type of the group's first channel. With 355, each odd
        // channel's record carries the settings of the even channel before it.
        const bool paired = channel_environment::current().group_module_type(group.item(0)) == 355;
        for (std::size_t i = 0; i < group.item_count(); ++i, offset += size) {
            analog_input& ch = group.item(i);
            std::uint8_t* record = area.data() + offset;
            // The odd channel is overwritten with its partner only for this write. keep restores
            // it when this block ends, after put.
            if (paired && i % 2 == 1) {
                lent_settings keep(ch);
                ch = carry;
                put(record, ch);
            } else {
                if (paired)
                    carry = ch;
                put(record, ch);
            }
        }
    }
    // One write covers the whole area at the processor's address: 320 times the record size, so
    // 7680 bytes for 785 and 10240 for 801.
    p.write_memory(area_address(cpu), area.data(), static_cast<std::uint32_t>(area.size()));
}

void analog_input_groups::do_read(protocol& p)
{
    const std::uint32_t cpu = channel_environment::current().processor_type_code(p.root);
    const std::size_t size = record_size(cpu);
    if (size == 0)
        return;
    std::vector<std::uint8_t> area(size * 320, 0);
    // Reads the whole area in one request before any channel is decoded. No pairing is undone, so
    // the odd channels of a 355 group take their partner's settings from their records.
    p.read_memory(area_address(cpu), area.data(), static_cast<std::uint32_t>(area.size()));
    get_records(area, size, [&](analog_input& ch, const std::uint8_t* record) {
        size == analog_input::record_size_801 ? analog_input::from_device_32(record, ch, p.root)
                                              : analog_input::from_device_24(record, ch);
    });
}
