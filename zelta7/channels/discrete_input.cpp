/*
 * Implements discrete input channels, their groups and the list of those groups. It covers storage
 * under named keys, validation, field-by-field comparison, and conversion to and from the
 * fixed-size records of the processor's image. The list builds one image area from every channel's
 * record through put_records, and rebuilds the channels from an area through get_records. do_write
 * and do_read move that area to or from memory at the base address the processor type gives. The
 * bounce time sits in each record as one byte of tenths.
 */
#include "zelta7/channels/discrete_input.h"

#include "comm/protocol.h"
#include "common/basic_real.h"
#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/memory_map.h"

#include <cmath>

namespace {

// The integer part of bounce × 10 + 0.5 after rounding to the 1/10^5 step, in single
// precision: the tenths the device keeps.
double bounce_tenths(float bounce)
{
    // For example, 1.23 gives 12.3 + 0.5 = 12.8, kept as 12, while 1.25 gives 13, so the result is
    // the nearest tenth. A non-finite result counts as 0.
    const float tenths = round_to_step(bounce, 1.0f / 100000.0f) * 10.0f + 0.5f;
    return std::isfinite(tenths) ? std::trunc(static_cast<double>(tenths)) : 0.0;
}

// The low eight bits of an integral value, as the record keeps it.
std::uint8_t low_byte(double integral)
{
    // fmod keeps the sign of its operand, so negative results are shifted up. For example, -3
    // gives 253 and 300 gives 44.
    double m = std::fmod(integral, 256.0);
    if (m < 0)
        m += 256.0;
    return static_cast<std::uint8_t>(m);
}

} // namespace

std::vector<tagged_enum_row> contact_type_definition::build()
{
    return {
        {nr, "nr", tr_utf8("zelta7", "Opened")},
        {nz, "nz", tr_utf8("zelta7", "Closed")},
    };
}

// ---- discrete input -------------------------------------------------------------------------

std::string discrete_input::name_regex() { return "([dD][iI])(\\d+)[.](\\d+)"; }

unit* discrete_input::clone() const { return new discrete_input(*this); }

void discrete_input::set_limit(const discrete_limit& l)
{
    limit = l;
    // The value is stored as to_panel_text converts it, not as given.
    limit.value = to_panel_text(l.value);
}

void discrete_input::do_save(s11n::storage& node) const
{
    channel::do_save(node);
    node.put("contact", contact);
    node.put("limit", limit);
    node.put("break", break_);
    node.put("bounce", basic_real<float, 5>(bounce));
}

void discrete_input::do_load(const s11n::storage& node)
{
    channel::do_load(node);
    node.get("contact", contact);
    s11n::storage::const_iterator it;
    if (node.find("limit", false, it))
        limit.load(*it);
    node.get("break", break_);
    node.get("bounce", bounce);
}

void discrete_input::do_validate(validator& store)
{
    channel::do_validate(store);
    const char letter = channel_environment::current().processor_letter(store.root);
    const std::uint32_t code = limit.type.value();
    // Processors whose letter sorts before 'C' reject the LT and HT limit types.
    store.add(!(letter < 'C' && (code == limit_definition::LT || code == limit_definition::HT)),
              tr_utf8("discrete_input", "Not valid lim in this version"), this, -1, validator::error);
    // The device keeps the bounce time in one byte of tenths.
    const double tenths = bounce_tenths(bounce);
    // For example, a bounce of 25.5 gives 255 tenths and passes, while 25.6 gives 256 and fails;
    // to_device would keep only its low byte, 0.
    store.add(0.0 <= tenths && tenths <= 255.0, tr_utf8("discrete_input", "Bounce out of bounds"), this, -1,
              validator::error);
}

bool discrete_input::compare(validator* store, const discrete_input& other) const
{
    const validator::scope s(store, this);
    bool ok = s.check(enabled == other.enabled, tr_utf8("discrete_input", "Enabled"));
    // With a report and both sides disabled, nothing further is compared. Without a report, the
    // other fields are compared anyway.
    if (store && !enabled && ok)
        return true;
    const bool networked = is_network_bound(*this);
    // Each check keeps ok on the right of &&, so later checks still run and record their
    // differences after one fails.
    ok = channel::compare(store, other, false) && ok;
    // Network-bound inputs skip the contact, break and bounce comparisons.
    if (!networked)
        ok = s.check(contact.value() == other.contact.value(), tr_utf8("discrete_input", "Contact")) && ok;
    // The limit is compared when there is no report, or when the report is not in debug mode.
    if (!store || !store->debug_mode)
        ok = s.check(limit.check(other.limit), tr_utf8("discrete_input", "Limit")) && ok;
    // The delays are compared only when this side's limit is enabled.
    if (limit.enabled) {
        ok = s.check(float_equal(del_on, other.del_on), tr_utf8("channel", "Del on")) && ok;
        ok = s.check(float_equal(del_off, other.del_off), tr_utf8("channel", "del off")) && ok;
    }
    if (!networked) {
        ok = s.check(break_ == other.break_, tr_utf8("discrete_input", "Break")) && ok;
        ok = s.check(float_equal(bounce, other.bounce), tr_utf8("discrete_input", "Bounce")) && ok;
    }
    return ok;
}

void discrete_input::to_device(std::uint8_t* record) const
{
    // Byte 0 is changed bit by bit, so its other bits keep what the record held. Bit 0 is enabled,
    // bit 1 arch, bit 2 break and bit 7 contact.
    std::uint8_t b = record[0];
    b = static_cast<std::uint8_t>(enabled ? b | 0x01u : b & ~0x01u);
    b = static_cast<std::uint8_t>(arch ? b | 0x02u : b & ~0x02u);
    b = static_cast<std::uint8_t>(break_ ? b | 0x04u : b & ~0x04u);
    b = static_cast<std::uint8_t>(contact.value() != 0 ? b | 0x80u : b & ~0x80u);
    record[0] = b;
    record[1] = low_byte(bounce_tenths(bounce));
    // Network parameters fill the record from byte 4 on; bytes 2 and 3 are not written here.
    net_par_to_device(record + 4);
}

void discrete_input::from_device(const std::uint8_t* record)
{
    enabled = (record[0] & 0x01u) != 0;
    arch = (record[0] & 0x02u) != 0;
    break_ = (record[0] & 0x04u) != 0;
    // Bit 7 alone, shifted down, gives the contact value 0 or 1.
    contact = tagged_enum<contact_type_definition>(record[0] >> 7);
    // Reverses the tenths encoding; for example, byte 12 reads back as 1.2.
    bounce = static_cast<float>(record[1]) / 10.0f;
    net_par_from_device(record + 4);
}

// ---- group and list -------------------------------------------------------------------------

unit* discrete_input_group::clone() const { return new discrete_input_group(*this); }

std::uint32_t discrete_input_groups::address(std::uint32_t processor_type)
{
    return image_area_base(image_area::discrete_inputs, processor_type);
}

std::string discrete_input_groups::display_name() const { return tr_utf8("zelta7", "DI Groups"); }

unit* discrete_input_groups::clone() const { return new discrete_input_groups(*this); }

tagged_enum<channel_type_definition> discrete_input_groups::type() const
{
    return channel_type_definition::di;
}

std::vector<std::uint8_t> discrete_input_groups::to_device() const
{
    // The area starts zero-filled, so bytes no record writes stay 0.
    std::vector<std::uint8_t> area(area_size, 0);
    put_records(area, discrete_input::record_size,
                [](const discrete_input& ch, std::uint8_t* record) { ch.to_device(record); });
    return area;
}

void discrete_input_groups::from_device(const std::vector<std::uint8_t>& area)
{
    // A short area is rejected before any channel is changed.
    if (area.size() < area_size)
        THROW_LOGGED(std::length_error("discrete_input_groups::from_device"));
    get_records(area, discrete_input::record_size,
                [](discrete_input& ch, const std::uint8_t* record) { ch.from_device(record); });
}

void discrete_input_groups::do_write(protocol& p)
{
    const std::vector<std::uint8_t> area = to_device();
    // The base address depends on the processor type code the environment reports for this
    // configuration.
    p.write_memory(address(channel_environment::current().processor_type_code(p.root)), area.data(),
                   static_cast<std::uint32_t>(area.size()));
}

void discrete_input_groups::do_read(protocol& p)
{
    std::vector<std::uint8_t> area(area_size, 0);
    p.read_memory(address(channel_environment::current().processor_type_code(p.root)), area.data(),
                  static_cast<std::uint32_t>(area.size()));
    from_device(area);
}
