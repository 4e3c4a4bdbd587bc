/*
 * Moves each channel's settings for this panel (caption, unit, flags, screen, scale, limits)
 * between the project and the panel's memory as fixed-size records. Channels are visited through
 * the four channel-kind lists, group by group; each group occupies one stride-sized block at the
 * kind's base address, mapped through image_address, plus the group's index times the stride.
 * Writing packs every record of a group into a zeroed buffer and sends the block, reading fetches
 * the block and takes back only the settings the panel shows, and verification reads into a root
 * copy and compares record by record. Each channel holds one settings record per panel position,
 * and the panel's list index selects it.
 */
#include "zelta7/panels/panel_records.h"

#include "comm/panel_text_codec.h"
#include "comm/process_hook.h"
#include "comm/protocol.h"
#include "common/float_equal.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_lookups.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/process/limit_cells.h"
#include "zelta7/zelta7.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

zelta7* config_of(const panel& pn, protocol& p)
{
    // During verification panel_root_copy points the protocol's root at a copy, so that copy takes
    // precedence over the panel's own root.
    return p.root != nullptr ? p.root : pn.root();
}

std::size_t position_of(const panel& pn)
{
    const int i = pn.index();
    // A panel outside the list yields panel_count, which record_of turns into null, so no
    // per-panel settings are packed or read for it.
    return i >= 0 ? static_cast<std::size_t>(i) : panel_settings::panel_count;
}

// Letter 'D' splits the analog layouts.
bool wide_analog(const panel& pn)
{
    // modpo is compared as a character code against the letter.
    return pn.ver.modpo >= 'D';
}

float rounded(float v)
{
    // Rounds to a step of 0.00001 before the value is stored as a 32-bit float.
    return round_to_step(v, 1.0f / std::pow(10.0f, 5.0f));
}

void put_u32(std::uint8_t* p, std::uint32_t v)
{
    // Least significant byte first: 0x00010004 becomes 04 00 01 00.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put_f32(std::uint8_t* p, float v)
{
    // Copies the float's four bytes in host byte order.
    std::memcpy(p, &v, 4);
}

const panel_settings* record_of(const channel& ch, std::size_t p)
{
    // Null for an out-of-range position, which every caller checks before touching the record.
    return p < panel_settings::panel_count ? &ch.psettings.items[p] : nullptr;
}

panel_settings* record_of(channel& ch, std::size_t p)
{
    return p < panel_settings::panel_count ? &ch.psettings.items[p] : nullptr;
}

void pack_header(const channel& ch, std::size_t p, std::uint8_t* r)
{
    const panel_settings* s = record_of(ch, p);
    if (s == nullptr)
        return;
    panel_text_encode(s->caption, r, 20);
    panel_text_encode(s->eu, r + 20, 7);
    // Bits are ORed in, so bits that pack_record sets in the same byte for a kind stay intact; bit
    // 0 needs both the channel and this panel's record enabled.
    r[27] = static_cast<std::uint8_t>(r[27] | (ch.enabled && s->enabled ? 1 : 0) | (s->alarm ? 2 : 0) | (s->arch ? 8 : 0));
    r[28] = pack_screen_ref(s->screen);
}

void unpack_header(channel& ch, std::size_t p, const std::uint8_t* r)
{
    panel_settings* s = record_of(ch, p);
    if (s == nullptr)
        return;
    s->set_caption(panel_text_decode(r, 20));
    s->set_eu(panel_text_decode(r + 20, 7));
    // Only the panel record's enabled bit is taken back; the channel's own enabled flag is left
    // alone.
    s->enabled = (r[27] & 1) != 0;
    s->arch = (r[27] & 8) != 0;
    s->alarm = (r[27] & 2) != 0;
    s->screen = unpack_screen_ref(r[28]);
}

// The limit words and flags of the analog records.
void pack_limits(const channel& ch, const analog_limits& limits, const panel& pn, std::uint8_t* r,
                 std::uint32_t table_count)
{
    const bool wide = wide_analog(pn);
    // The narrow layout has four limit slots: codes 0, 1, 4, 5 go to slots 0 to 3, and codes 2 and
    // 3 are not stored.
    static const int narrow_slot[6] = { 0, 1, -1, -1, 2, 3 };
    for (std::uint32_t code = 0; code < 6; ++code) {
        const int slot = wide ? static_cast<int>(code) : narrow_slot[code];
        if (slot < 0)
            continue;
        const limit_param& l = limits[code];
        std::uint32_t word;
        // Limit words start at byte 40: six wide slots end at 63 before the flag byte 64, and four
        // narrow slots end at 55 before flag byte 56.
        std::uint8_t* at = r + 40 + 4 * slot;
        if (l.enabled && l.editable && l.is_hand) {
            // Table and cell numbers are 1-based and stored 0-based: table 2, cell 5 gives (1 <<
            // 16) + 4 = 65540.
            word = ((l.tbl_num - 1) << 16) + (l.cell_num - 1);
            put_u32(at, word);
        } else if (l.enabled && l.editable) {
            const char letter = static_cast<char>(pn.ver.modpo);
            const std::uint32_t s = static_cast<std::uint32_t>(slot);
            // Editable, non-hand limits refer to a signal cell whose table number is offset by the
            // project's table count.
            word = ((table_count + signal_address_high(ch, letter, s)) << 16) + signal_address_low(ch, letter, s);
            put_u32(at, word);
        } else {
            // A limit that cannot be edited is stored as its rounded value instead of a reference.
            put_f32(at, rounded(l.value));
        }
        if (wide) {
            // Wide: byte 64 marks enabled limits and byte 31 marks editable ones, and only enabled
            // limits set either bit.
            if (l.enabled) {
                r[64] = static_cast<std::uint8_t>(r[64] | (1 << slot));
                if (l.editable)
                    r[31] = static_cast<std::uint8_t>(r[31] | (1 << slot));
            }
        } else {
            // Narrow: byte 56 holds enabled in bits 4 to 7 and editable in bits 0 to 3, and the
            // editable bit does not depend on enabled.
            if (l.enabled)
                r[56] = static_cast<std::uint8_t>(r[56] | (1 << (slot + 4)));
            if (l.editable)
                r[56] = static_cast<std::uint8_t>(r[56] | (1 << slot));
        }
    }
}

bool arrives_as_current(const analog_input& in, const zelta7* config)
{
    // Any of three conditions counts: a module port, a group module of either listed code with a
    // qx port in mode 1 or 2, or a group present in the node list.
    if (find_module_port(in))
        return true;
    const std::uint32_t module = find_group_module(in);
    if ((module == 1073 || module == 1074) && find_qx_port(in) && (qx_port_mode_is_2(in) || qx_port_mode_is_1(in)))
        return true;
    return config != nullptr && config->nodes.has_group(cnumber::from_channel(in));
}

struct layout {
    std::uint32_t record_size = 0;
    std::uint32_t stride = 0;
    std::uint32_t base = 0;
};

layout layout_of(std::uint32_t kind, const panel& pn)
{
    const bool wide = wide_analog(pn);
    switch (kind) {
    // Records per group block are stride / record_size: 16 for discrete inputs, 8 for both analog
    // layouts and 10 for discrete outputs. Any other kind gets all zeros.
    case channel_type_definition::di: return { 34, 544, 2168 };
    case channel_type_definition::ai: return { wide ? 68u : 60u, wide ? 544u : 480u, 23928 };
    case channel_type_definition::do_: return { 23, 230, 45688 };
    case channel_type_definition::ao: return { wide ? 68u : 60u, wide ? 544u : 480u, 54888 };
    default: return {};
    }
}

void pack_record(const channel& ch, std::uint32_t kind, const panel& pn, std::uint8_t* r, const zelta7* config)
{
    const std::size_t p = position_of(pn);
    const std::uint32_t tables = config != nullptr ? static_cast<std::uint32_t>(config->tables.size()) : 0;
    switch (kind) {
    case channel_type_definition::di: {
        const auto& in = static_cast<const discrete_input&>(ch);
        pack_header(ch, p, r);
        const std::uint32_t contact = in.contact.find().value;
        const std::uint32_t type = in.limit.type.find().value;
        // The wide layout keeps three bits of limit type; the narrow one keeps two.
        const std::uint32_t mask = wide_analog(pn) ? 7 : 3;
        r[27] = static_cast<std::uint8_t>(r[27] | (contact != 0 ? 4 : 0) | ((type & mask) << 4));
        panel_text_encode(in.limit.value, r + 29, 5);
        break;
    }
    case channel_type_definition::ai: {
        const auto& in = static_cast<const analog_input&>(ch);
        pack_header(ch, p, r);
        // A channel found to arrive as current counts as type 3 and so never gets bit 0x10;
        // otherwise types 0 to 2 set it.
        const std::uint32_t effective = arrives_as_current(in, config) ? 3 : in.type.value();
        if (effective <= 2)
            r[27] = static_cast<std::uint8_t>(r[27] | 0x10);
        put_f32(r + 32, rounded(in.scale.low));
        put_f32(r + 36, rounded(in.scale.high));
        pack_limits(ch, in.limits, pn, r, tables);
        break;
    }
    case channel_type_definition::do_: {
        const auto& out = static_cast<const discrete_output&>(ch);
        const std::uint32_t type = out.type.find().value;
        const std::uint32_t brk = out.break_type.find().value;
        std::uint8_t b20 = static_cast<std::uint8_t>((type & 7) | (out.inv ? 0x40 : 0) | (out.is_hand ? 0x80 : 0));
        // Without a record for this panel only type, inversion, hand and break type are written;
        // caption, flags and screen stay zero.
        if (const panel_settings* s = record_of(ch, p)) {
            panel_text_encode(s->caption, r, 20);
            b20 = static_cast<std::uint8_t>(b20 | (s->alarm ? 8 : 0) | (s->arch ? 0x10 : 0)
                                            | (ch.enabled && s->enabled ? 0x20 : 0));
            r[22] = pack_screen_ref(s->screen);
        }
        r[20] = b20;
        r[21] = static_cast<std::uint8_t>((brk & 3) << 3);
        break;
    }
    case channel_type_definition::ao: {
        const auto& out = static_cast<const analog_output&>(ch);
        pack_header(ch, p, r);
        put_f32(r + 32, rounded(out.scale.low));
        put_f32(r + 36, rounded(out.scale.high));
        pack_limits(ch, out.limits, pn, r, tables);
        // The hand bit goes into the byte right after the limit flag byte: 65 in the wide layout,
        // 57 in the narrow one.
        r[wide_analog(pn) ? 65 : 57] |= out.is_hand ? 1 : 0;
        break;
    }
    default: break;
    }
}

void unpack_record(channel& ch, std::uint32_t kind, const panel& pn, const std::uint8_t* r)
{
    const std::size_t p = position_of(pn);
    // Discrete-output records are laid out differently from the other kinds and take back only the
    // caption, three flags and the screen.
    if (kind == channel_type_definition::do_) {
        if (panel_settings* s = record_of(ch, p)) {
            s->set_caption(panel_text_decode(r, 20));
            s->enabled = (r[20] & 0x20) != 0;
            s->arch = (r[20] & 0x10) != 0;
            s->alarm = (r[20] & 8) != 0;
            s->screen = unpack_screen_ref(r[22]);
        }
        return;
    }
    unpack_header(ch, p, r);
    // For discrete inputs the limit text is taken back too; channel types, scales and limits are
    // never taken from the panel.
    if (kind == channel_type_definition::di) {
        auto& in = static_cast<discrete_input&>(ch);
        in.limit.value = to_panel_text(panel_text_decode(r + 29, 5));
    }
}

channel_groups& groups_of(zelta7& config, std::size_t kind_position)
{
    // Child positions 0 to 3 of the channel tree are the four kind lists.
    return static_cast<channel_groups&>(config.chans.child(kind_position));
}

template <class F>
void for_each_group(zelta7& config, F f)
{
    // Kinds are visited in child order, and g restarts at 0 in each kind, matching the per-kind
    // base addresses.
    for (std::size_t k = 0; k < 4; ++k) {
        channel_groups& list = groups_of(config, k);
        for (std::size_t g = 0; g < list.item_count(); ++g)
            f(list.item(g), list.channel_type(), g);
    }
}

} // namespace

void panel_write_settings(const panel& pn, protocol& p)
{
    zelta7* config = config_of(pn, p);
    if (config == nullptr)
        return;
    for_each_group(*config, [&](channel_group& group, std::uint32_t kind, std::size_t g) {
        // One phase per group, which phase_count counts in its group term.
        if (p.hook != nullptr)
            p.hook->set_phase_text(tr_format("unit", "Writing - %s", group.display_name()));
        const layout l = layout_of(kind, pn);
        std::vector<std::uint8_t> buffer(l.stride, 0);
        // A record that would run past the stride is skipped, so groups with more channels than
        // fit keep only the first ones.
        for (std::size_t i = 0; i < group.item_count() && (i + 1) * l.record_size <= l.stride; ++i)
            pack_record(group.item(i), kind, pn, buffer.data() + i * l.record_size, config);
        // The whole stride is written, zero padding included; an unknown kind has no buffer and
        // writes nothing.
        if (!buffer.empty())
            p.write_memory(pn.image_address(l.base) + static_cast<std::uint32_t>(g) * l.stride, buffer.data(), l.stride);
        if (p.hook != nullptr)
            p.hook->next_phase();
    });
}

void panel_read_settings(const panel& pn, protocol& p)
{
    zelta7* config = config_of(pn, p);
    if (config == nullptr)
        return;
    for_each_group(*config, [&](channel_group& group, std::uint32_t kind, std::size_t g) {
        if (p.hook != nullptr)
            p.hook->set_phase_text(tr_format("unit", "Reading - %s", group.display_name()));
        const layout l = layout_of(kind, pn);
        // An unknown kind reads nothing but still advances the phase.
        if (l.stride != 0) {
            std::vector<std::uint8_t> buffer(l.stride, 0);
            p.read_memory(pn.image_address(l.base) + static_cast<std::uint32_t>(g) * l.stride, buffer.data(), l.stride);
            for (std::size_t i = 0; i < group.item_count() && (i + 1) * l.record_size <= l.stride; ++i)
                unpack_record(group.item(i), kind, pn, buffer.data() + i * l.record_size);
        }
        if (p.hook != nullptr)
            p.hook->next_phase();
    });
}

void panel_verify_settings(validator& store, const panel& pn, protocol& p)
{
    const zelta7* project = config_of(pn, p);
    if (project == nullptr)
        return;
    // Reading into the copy, which the protocol now treats as its root, leaves the project's
    // channels untouched.
    panel_root_copy copy(p, pn);
    panel_read_settings(copy.target(), p);
    const std::size_t pos = position_of(pn);
    // The device is still read for an unlisted panel, but there is no record to compare.
    if (pos >= panel_settings::panel_count)
        return;
    for (std::uint32_t f = 0; f < 1680; ++f) {
        const cnumber ref = cnumber::from_flat_index(f);
        const channel* device = copy.root().chans.find_channel(ref);
        const channel* own = project->chans.find_channel(ref);
        // A channel disabled on either side, or missing from either tree, is skipped.
        if (device == nullptr || own == nullptr || !device->enabled || !own->enabled)
            continue;
        // Mismatches are reported against the project's channel.
        device->psettings.items[pos].check(&store, own->psettings.items[pos], own);
        if (ref.is_di()) {
            const auto* a = static_cast<const discrete_input*>(device);
            const auto* b = static_cast<const discrete_input*>(own);
            const validator::scope s(&store, own);
            s.check(a->limit.value == b->limit.value, tr_utf8("panel_settings", "Lim Value"));
        }
    }
}
