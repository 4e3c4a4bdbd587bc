/*
 * Maps the panel's base-layout addresses to addresses in its memory image for each software
 * version and device type, and builds and parses the panel settings header in its three forms.
 * Also reads the panel number, writes and reads passwords, reads flash size, and builds clear
 * masks for trends and statistics. panel_root_copy lets a verification read device data into a
 * copy of the project by pointing the protocol's root at that copy for the scope's lifetime. The
 * panel's write, read and verify run the same sequence: module part, module list, header, trends,
 * statistics, screens, rigs from 71, then the per-channel, regulator, stage and caption areas.
 */
#include "zelta7/panels/panel_image.h"

#include "comm/panel_text_codec.h"
#include "comm/process_hook.h"
#include "comm/protocol.h"
#include "common/exception.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/net_settings_block.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_records.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Base-layout address of a 4-byte area that do_write zeroes on panels before version 71.
constexpr std::uint32_t old_panel_end_base = 258704;

// The 1601 layouts: from a software version on, these base addresses lie elsewhere. The
// first rule (highest version first) that applies and lists the address wins.
struct address_rule {
    // Rules apply to a 1601 whose modpo is at least this value.
    std::uint8_t min_modpo;
    std::uint32_t base;
    std::uint32_t image;
};

// Example: modpo 79 and base 88664 skip the 80 rule and take 88700 from the 78 rule; modpo 75 and
// base 465324 skip every listed version and land on 267312. A base with no applicable rule stays
// as it is.
constexpr address_rule rules_1601[] = {
    { 80, 88664, 88700 },   { 80, 88892, 88892 },   { 80, 91132, 91132 },   { 80, 245640, 447532 },
    { 80, 254840, 459132 }, { 80, 255128, 459420 }, { 80, 260228, 464520 }, { 80, 260260, 464552 },
    { 80, 417532, 417532 }, { 80, 465324, 465324 },
    { 78, 2048, 2048 },     { 78, 2168, 2204 },     { 78, 23928, 23964 },   { 78, 45688, 45724 },
    { 78, 54888, 54924 },   { 78, 76648, 76684 },   { 78, 78952, 78988 },   { 78, 80472, 80508 },
    { 78, 82152, 82188 },   { 78, 83208, 83244 },   { 78, 85064, 85100 },   { 78, 88664, 88700 },
    { 78, 245640, 252076 }, { 78, 254840, 263676 }, { 78, 255128, 263964 }, { 78, 260228, 269064 },
    { 78, 260260, 269096 }, { 78, 465324, 269868 },
    { 77, 260260, 269060 }, { 77, 465324, 269760 },
    { 76, 245640, 252040 }, { 76, 254840, 263640 }, { 76, 255128, 263928 }, { 76, 260228, 269028 },
    { 76, 260260, 269060 }, { 76, 465324, 269712 },
    { 0, 245640, 252040 },  { 0, 254840, 261240 },  { 0, 255128, 261528 },  { 0, 260228, 266628 },
    { 0, 260260, 266660 },  { 0, 465324, 267312 },
};

std::uint32_t map_old_layout(std::uint32_t a, std::uint8_t modpo)
{
    // Step A: the areas of the base layout moved down in the panels before 71.
    if (a > 260964)
        a -= 133692;
    else if (a == 260964)
        a = 127560;
    else if (a > 260228)
        a -= 133372;
    else if (a > 255128)
        a -= 132720;
    else if (a > 132723)
        a -= 132724;
    else if (a > 88664)
        // Inside the mnemonic-scheme records, which begin at 88664 in both layouts: an offset
        // from their start, where subtracting the distance of the later areas would wrap.
        a -= 1524;
    else if (a > 80472)
        a -= 1524;
    else if (a > 2048)
        a -= 660;
    else if (a > 1088)
        a -= 640;
    // Step B.
    if (modpo < 70 && a > 112916)
        a -= 1600;
    // Step C.
    if (modpo < 68) {
        if (a > 112916)
            a -= 5520;
        else if (a > 54228)
            a -= 5120;
        else if (a > 23268)
            a -= 2560;
    }
    // Example: the discrete-input base 2168 becomes 1508 for any modpo below 71.
    return a;
}

bool module_is_1601(const panel& p)
{
    return p.is_device_type_1601();
}

void put_ip(std::uint8_t* at, const boost::asio::ip::address_v4& a)
{
    const auto b = a.to_bytes();
    // Writes the four octets in network order, first octet first.
    std::copy(b.begin(), b.end(), at);
}

boost::asio::ip::address_v4 get_ip(const std::uint8_t* at)
{
    return boost::asio::ip::address_v4({ at[0], at[1], at[2], at[3] });
}

// Button captions: button 1 at 63, 2 at 39, 3 at 15, 24 bytes each.
constexpr std::uint32_t button_caption_at[3] = { 63, 39, 15 };
constexpr std::uint32_t button_caption_size = 24;

std::vector<std::uint8_t> pack_header(const panel& p, std::uint32_t size, bool buttons, bool converter,
                                      bool interface_block)
{
    const panel_config& c = p.config;
    // Every value is looked up before the block is built.
    const std::uint32_t baud = p.net_params.baud.find().value;
    const std::uint32_t parity = p.net_params.parity.find().value;
    const std::uint32_t stopbits = p.net_params.stopbits.find().value;
    const std::uint32_t byteorder = p.net_params.byteorder.find().value;
    const std::uint32_t net_type = p.net_type.find().value;

    std::vector<std::uint8_t> b(size, 0);
    const bool is_1601 = module_is_1601(p);
    // The address is stored 0-based; unpack_header adds 1 back.
    b[0] = static_cast<std::uint8_t>(c.addr - 1);
    // Byte 1 is the panel's bus address, which read_panel_number reads back and turns into a list
    // position.
    b[1] = static_cast<std::uint8_t>(p.index() + static_cast<int>(first_panel_address));
    // Bit 0 is Modbus, bits 1 to 4 the baud code, bits 5 and 6 parity, bit 7 stop bits; each code
    // is masked to its width.
    b[2] = static_cast<std::uint8_t>((net_type == protocol_type_definition::modbus ? 1 : 0) | ((baud & 15) << 1)
                                     | ((parity & 3) << 5) | ((stopbits & 1) << 7));
    b[3] = static_cast<std::uint8_t>((c.shift_len & 3) << 5);
    // Example: a 1601 with delay 30 stores 30, while other panels with delay 1275 store 255;
    // do_validate keeps both within one byte.
    b[4] = static_cast<std::uint8_t>(is_1601 ? c.light_delay : c.light_delay / 5);
    // Example: a 1601 with level 50 stores 4; other panels store the level as it is.
    b[5] = static_cast<std::uint8_t>(is_1601 ? c.light_level / 10 - 1 : c.light_level);
    b[11] = static_cast<std::uint8_t>(c.shift_start);
    b[12] = static_cast<std::uint8_t>((c.stat_calc ? 1 : 0) | (c.trends_thick ? 4 : 0) | ((byteorder & 1) << 3));
    b[13] = static_cast<std::uint8_t>((c.reg_setup ? 1 : 0)
                                      | (p.big_schema.value() == big_schema_definition::classic ? 8 : 0)
                                      | (c.con_type.value() == connection_type_definition::z650 ? 0x10 : 0)
                                      | (c.tr_real_eu ? 0x20 : 0));
    if (buttons) {
        const std::uint32_t mode = c.buttons[0].mode.find().value;
        static const int enabled_bit[3] = { 4, 2, 0 };
        static const int tumbler_bit[3] = { 6, 3, 1 };
        // Only button 0's mode is stored, in bit 5: set for custom, clear for double screen.
        std::uint8_t flags = static_cast<std::uint8_t>((mode & 1) << 5);
        // Buttons 1, 2, 3 use enabled bits 4, 2, 0 and tumbler bits 6, 3, 1.
        for (int i = 0; i < 3; ++i) {
            c.buttons[static_cast<std::size_t>(i)].mode.find();
            if (c.buttons[static_cast<std::size_t>(i)].enabled)
                flags = static_cast<std::uint8_t>(flags | (1 << enabled_bit[i]));
            if (c.buttons[static_cast<std::size_t>(i)].tumbler)
                flags = static_cast<std::uint8_t>(flags | (1 << tumbler_bit[i]));
        }
        b[14] = flags;
        // Captions go flattened with four-space separators into 24-byte fields at 63, 39 and 15.
        for (std::size_t i = 0; i < 3; ++i)
            panel_text_encode(flatten_button_text(c.buttons[i].text, "    "), &b[button_caption_at[i]],
                              button_caption_size);
    }
    if (converter)
        put_ip(&b[83], c.con_650ip);
    if (interface_block) {
        const net_settings& n = c.net_settings;
        put_ip(&b[87], n.hostname);
        put_ip(&b[91], n.netmask);
        put_ip(&b[95], n.not_use_gate ? boost::asio::ip::address_v4() : n.gateway);
        // The six MAC bytes occupy 99 to 104.
        std::copy(n.mac.begin(), n.mac.end(), &b[99]);
    }
    return b;
}

void unpack_header(panel& p, const std::uint8_t* b, bool long_form, bool converter)
{
    panel_config& c = p.config;
    // Here the 1601 choice comes from the target's version record, while pack_header asks the
    // module list.
    const bool is_1601 = p.ver.modif.value() == device_code::panel_1601;
    c.addr = static_cast<std::uint8_t>(b[0] + 1);
    p.net_type = protocol_type((b[2] & 1) != 0 ? protocol_type_definition::modbus : protocol_type_definition::zelbus);
    p.net_params.baud = protocol_baud((b[2] >> 1) & 15);
    p.net_params.parity = protocol_parity((b[2] >> 5) & 3);
    p.net_params.stopbits = protocol_stopbits((b[2] >> 7) & 1);
    p.net_params.byteorder = protocol_byteorder((b[12] >> 3) & 1);
    c.shift_len = (b[3] >> 5) & 3;
    // Reverses pack_header's scaling: a non-1601 byte 255 gives 1275, and a 1601 byte 4 gives
    // level 50.
    c.light_delay = is_1601 ? b[4] : b[4] * 5u;
    c.light_level = is_1601 ? (b[5] + 1u) * 10 : b[5];
    c.shift_start = b[11];
    c.stat_calc = (b[12] & 1) != 0;
    c.trends_thick = (b[12] & 4) != 0;
    c.reg_setup = (b[13] & 1) != 0;
    p.big_schema = (b[13] & 8) != 0 ? big_schema_definition::classic : big_schema_definition::modern;
    c.con_type = (b[13] & 0x10) != 0 ? connection_type_definition::z650 : connection_type_definition::direct;
    c.tr_real_eu = (b[13] & 0x20) != 0;
    // Buttons are read only below verpo 2, since the v2 header carries the converter address
    // instead.
    if (p.ver.verpo < 2) {
        static const int enabled_bit[3] = { 4, 2, 0 };
        static const int tumbler_bit[3] = { 6, 3, 1 };
        for (std::size_t i = 0; i < 3; ++i) {
            panel_button& button = c.buttons[i];
            button.enabled = (b[14] >> enabled_bit[i] & 1) != 0;
            button.tumbler = (b[14] >> tumbler_bit[i] & 1) != 0;
            // Only button 0 can come back as double screen; buttons 1 and 2 always come back
            // custom.
            button.mode = i == 0 && (b[14] & 0x20) == 0 ? button_mode_definition::dscreen
                                                        : button_mode_definition::custom;
            panel_text_field::assign(button.text, panel_text_decode(&b[button_caption_at[i]], button_caption_size));
        }
    }
    // The interface block is taken only from a long header on a panel of version 71 or later.
    if (long_form && p.ver.modpo >= 71) {
        net_settings& n = c.net_settings;
        n.hostname = get_ip(&b[87]);
        n.netmask = get_ip(&b[91]);
        n.gateway = get_ip(&b[95]);
        n.not_use_gate = n.gateway.to_uint() == 0;
        std::copy(&b[99], &b[105], n.mac.begin());
    }
    if (converter)
        c.con_650ip = get_ip(&b[83]);
}

std::uint32_t password_slot_size(const panel& pn)
{
    // An 8-digit password packs two digits per byte into 4 bytes; 16-character passwords take 16.
    return device_password_length(pn.ver) == 8 ? 4 : 16;
}

zelta7* config_of(const panel& pn, protocol& p)
{
    // A root set on the protocol, such as panel_root_copy's copy, takes precedence over the
    // panel's own root.
    return p.root != nullptr ? p.root : pn.root();
}

} // namespace

// ---- addresses ------------------------------------------------------------------------------

std::uint32_t panel::image_address(std::uint32_t base) const
{
    // A 1601 uses only its rule table; an unmatched base is used as it is, whatever the version.
    if (ver.modif.value() == device_code::panel_1601) {
        for (const address_rule& r : rules_1601)
            if (ver.modpo >= r.min_modpo && r.base == base)
                return r.image;
        return base;
    }
    // Other panels use the base layout unchanged from version 71 and the shifted old layout below
    // it.
    if (ver.modpo >= 71)
        return base;
    return map_old_layout(base, ver.modpo);
}

// ---- header ---------------------------------------------------------------------------------

std::uint32_t panel_header_size_of(const panel& p)
{
    // Before version 71 the header is the shorter 70 form.
    return p.ver.modpo < 71 ? panel_header_size_70 : panel_header_size;
}

std::vector<std::uint8_t> pack_panel_header_70(const panel& p)
{
    // The 70 form carries button captions only below verpo 2 and never the converter or interface
    // data.
    return pack_header(p, panel_header_size_70, p.ver.verpo < 2, false, false);
}

std::vector<std::uint8_t> pack_panel_header_v1(const panel& p)
{
    // v1 carries buttons and the interface block; v2 swaps the buttons for the converter address.
    return pack_header(p, panel_header_size, true, false, true);
}

std::vector<std::uint8_t> pack_panel_header_v2(const panel& p)
{
    return pack_header(p, panel_header_size, false, true, true);
}

std::vector<std::uint8_t> pack_panel_header(const panel& p)
{
    // The version selects the form, which matches panel_header_size_of's size for each record.
    if (p.ver.modpo < 71)
        return pack_panel_header_70(p);
    return p.ver.verpo >= 2 ? pack_panel_header_v2(p) : pack_panel_header_v1(p);
}

void unpack_panel_header_70(panel& p, const std::uint8_t* block)
{
    unpack_header(p, block, false, false);
}

void unpack_panel_header_v1(panel& p, const std::uint8_t* block)
{
    unpack_header(p, block, true, false);
}

void unpack_panel_header_v2(panel& p, const std::uint8_t* block)
{
    unpack_header(p, block, true, true);
}

void unpack_panel_header(panel& target, const panel& by, const std::uint8_t* block, std::uint32_t size)
{
    // The length selects the 70 form; otherwise the by panel's verpo picks v1 or v2, so do_verify
    // can parse the device's bytes in the form the project panel expects.
    if (size < panel_header_size)
        unpack_panel_header_70(target, block);
    else if (by.ver.verpo >= 2)
        unpack_panel_header_v2(target, block);
    else
        unpack_panel_header_v1(target, block);
}

// ---- panel number, passwords, flash ---------------------------------------------------------

int read_panel_number(protocol& p, const version& v)
{
    // The panel only supplies the version so that image_address maps the header base for that
    // device.
    panel temporary;
    temporary.set_version(v);
    std::uint8_t byte = 0;
    // Reads header byte 1, the bus address that pack_header stores.
    p.read_memory(temporary.image_address(panel_header_base) + 1, &byte, 1);
    // The number picks which project panel a data file replaces: anything else is no panel.
    if (byte < first_panel_address || byte >= first_panel_address + 8)
        THROW_LOGGED(exception(tr_format("panel", "Invalid panel number %d", static_cast<int>(byte))));
    // Bus addresses from the first panel address up to seven above it give positions 0 to 7.
    return byte - static_cast<int>(first_panel_address);
}

std::uint32_t panel_password_address(const panel& pn, int slot)
{
    // Password slots follow the header directly; example: with 16-byte slots, slot 2 starts 32
    // bytes after the header end.
    return pn.image_address(panel_header_base) + panel_header_size_of(pn)
        + static_cast<std::uint32_t>(slot) * password_slot_size(pn);
}

void write_panel_password(protocol& p, const std::string& password, const panel& pn, int slot)
{
    std::vector<std::uint8_t> field;
    if (device_password_length(pn.ver) == 8) {
        // Half-bytes hold digits only: anything else would be stored as another password.
        const bool digits = password.size() >= 8
            && std::all_of(password.begin(), password.begin() + 8,
                           [](char c) { return c >= '0' && c <= '9'; });
        if (!digits)
            THROW_LOGGED(exception(tr_utf8("panel", "The password must consist of eight digits")));
        field.assign(4, 0);
        for (std::size_t i = 0; i < 4; ++i)
            field[i] = static_cast<std::uint8_t>((password[2 * i] - '0') | ((password[2 * i + 1] - '0') << 4));
    } else {
        field.assign(16, 0);
        // Up to 16 bytes are copied, and a shorter password is padded with zeros.
        std::copy_n(password.begin(), std::min<std::size_t>(16, password.size()), field.begin());
    }
    d1_guard framing(p);
    p.write_memory(panel_password_address(pn, slot), field.data(), static_cast<std::uint32_t>(field.size()));
}

std::vector<std::uint8_t> read_panel_password(protocol& p, const panel& pn, int slot)
{
    const std::uint32_t size = password_slot_size(pn);
    std::vector<std::uint8_t> field(size);
    p.read_memory(panel_password_address(pn, slot), field.data(), size);
    // 16-byte slots are returned as read, with no decoding.
    if (size == 16)
        return field;
    // Packed slots are expanded back into eight ASCII digits, low half-byte first, followed by
    // eight zero bytes, so both forms return 16 bytes.
    std::vector<std::uint8_t> out(16, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        out[2 * i] = static_cast<std::uint8_t>('0' + (field[i] & 15));
        out[2 * i + 1] = static_cast<std::uint8_t>('0' + (field[i] >> 4));
    }
    return out;
}

tagged_enum<flash_size_definition> panel::read_flash_size(protocol& p) const
{
    const int s = p.read_flash_size();
    const int k = p.read_flash_kind();
    // Kind 3 gives 2 whatever the size; kind 2 gives 0 for size 3 and 1 otherwise; every other
    // kind gives 0.
    if (k == 3)
        return tagged_enum<flash_size_definition>(2);
    if (k == 2)
        return tagged_enum<flash_size_definition>(s == 3 ? 0 : 1);
    return tagged_enum<flash_size_definition>(0);
}

// ---- clear masks ----------------------------------------------------------------------------

std::vector<std::uint8_t> trend_clear_mask(const panel& pn, protocol& p)
{
    panel_root_copy copy(p, pn);
    copy.target().trends.read(p);
    const trend_list& device = copy.target().trends;
    // One bit per trend, 12 bytes for at most 96 trends, bit i % 8 of byte i / 8.
    std::vector<std::uint8_t> mask(12, 0);
    // A different count marks every trend from the first on.
    bool later = pn.trends.get_count() != device.get_count();
    bool any = false;
    for (std::uint32_t i = 0; i < pn.trends.get_count() && i < 96; ++i) {
        const trend& a = pn.trends[i];
        const trend& b = device[i];
        bool set;
        // Once a period or length differs, that trend and every later one are marked, because
        // later stays set.
        if (later || a.period.value() != b.period.value() || a.length.value() != b.length.value()) {
            set = true;
            later = true;
        } else {
            // Before that point, a trend is marked only for a change of enabled flag, scale or
            // channel.
            set = a.enabled != b.enabled || !a.scale.equals(b.scale) || a.channel.group != b.channel.group
                || a.channel.index != b.channel.index;
        }
        if (set) {
            mask[i / 8] = static_cast<std::uint8_t>(mask[i / 8] | (1 << (i % 8)));
            any = true;
        }
    }
    // An empty mask tells do_write that no trend needs clearing.
    if (!any)
        mask.clear();
    return mask;
}

std::vector<std::uint8_t> stat_clear_mask(const panel& pn, protocol& p)
{
    panel_root_copy copy(p, pn);
    copy.target().stat.read(p);
    const statistica& device = copy.target().stat;
    std::vector<std::uint8_t> mask(12, 0);
    const std::size_t shorter = std::min(pn.stat.size(), device.size());
    const std::size_t longer = std::max(pn.stat.size(), device.size());
    // Entries present on only one side are always marked; for example, 5 project entries against 3
    // on the device mark entries 3 and 4.
    for (std::size_t i = 0; i < longer && i < 96; ++i) {
        bool set = true;
        if (i < shorter) {
            const stat_item& a = pn.stat.at(i);
            const stat_item& b = device.at(i);
            // Common entries are marked when their type or channel differs.
            set = a.type.value() != b.type.value() || a.chan.group != b.chan.group || a.chan.index != b.chan.index;
        }
        if (set)
            mask[i / 8] = static_cast<std::uint8_t>(mask[i / 8] | (1 << (i % 8)));
    }
    // Unlike the trend mask, this one stays 12 bytes even when no bit is set; do_write checks for
    // a set bit instead.
    return mask;
}

// ---- the root copy of verifications ---------------------------------------------------------

panel_root_copy::panel_root_copy(protocol& p, const panel& pn) : p_(p), previous_(p.root)
{
    const zelta7* source = config_of(pn, p);
    // Without a project root the copy is a default project.
    copy_ = source != nullptr ? std::make_unique<zelta7>(*source) : std::make_unique<zelta7>();
    const int i = pn.index();
    // An index outside 0 to 7 falls back to the first panel of the copy.
    target_ = &copy_->panels[static_cast<std::size_t>(i >= 0 && i < 8 ? i : 0)];
    // The target takes the real panel's version so that image_address and the header form follow
    // the device.
    target_->set_version(pn.ver);
    // Until the destructor runs, config_of and any code reading the protocol's root work on the
    // copy.
    p_.root = copy_.get();
}

panel_root_copy::~panel_root_copy()
{
    // Restores whatever root was set before, so copies may nest.
    p_.root = previous_;
}

// ---- device operations ----------------------------------------------------------------------

void panel::do_write(protocol& p)
{
    module_unit::do_write(p);
    std::vector<std::uint8_t> trend_mask;
    std::vector<std::uint8_t> stat_mask;
    // Below version 69 the clear masks are taken while the panel still holds its old trends and
    // statistics.
    if (ver.modpo < 69) {
        // Both read what the panel holds now, before anything is written.
        trend_mask = trend_clear_mask(*this, p);
        stat_mask = stat_clear_mask(*this, p);
    }
    // command_d1(1) opens the write sequence and command_d1(0) at the end closes it.
    p.command_d1(1);
    zelta7* config = config_of(*this, p);
    // The module list is written only when the project has entries; do_read reads it only when the
    // project has none.
    if (config != nullptr && config->modules.size() > 0)
        config->modules.write(p);

    const panel_mode_guard modes(ver.modif.value() == device_code::panel_1601);
    const std::vector<std::uint8_t> header = pack_panel_header(*this);
    p.write_memory(image_address(panel_header_base), header.data(), static_cast<std::uint32_t>(header.size()));
    // From version 71 the processor's network settings go into their own block, but only when
    // packing produced bytes.
    if (ver.modpo >= 71 && config != nullptr) {
        std::vector<std::uint8_t> block;
        pack_net_settings(config->cpu, block);
        if (!block.empty())
            p.write_memory(panel_processor_block, block.data(), static_cast<std::uint32_t>(block.size()));
    }
    trends.write(p);
    stat.write(p);
    screens.write(p);
    if (ver.modpo >= 71) {
        // The owner is reset before rigs are written so that they refer to this panel.
        rigs.set_owner(this);
        rigs.write(p);
    }
    panel_write_settings(*this, p);
    panel_write_regulators(*this, p);
    write_panel_stage_settings(*this, p);
    panel_write_captions(*this, p);
    // Old panels get four zero bytes at the mapped end area once all settings are written.
    if (ver.modpo < 71) {
        const std::uint8_t zeros[4] = {};
        p.write_memory(image_address(old_panel_end_base), zeros, 4);
    }
    // Clearing runs after every area is written, and only for the areas the masks marked.
    if (ver.modpo < 69) {
        if (!trend_mask.empty())
            p.clear_trends(trend_mask.data(), static_cast<std::uint32_t>(trend_mask.size()));
        if (std::any_of(stat_mask.begin(), stat_mask.end(), [](std::uint8_t b) { return b != 0; }))
            p.clear_stat(stat_mask.data(), static_cast<std::uint32_t>(stat_mask.size()), 3000);
    }
    p.command_d1(0);
}

void panel::do_read(protocol& p)
{
    module_unit::do_read(p);
    zelta7* config = config_of(*this, p);
    // Modules are read only into an empty list, so a project's existing list is kept.
    if (config != nullptr && config->modules.size() == 0)
        config->modules.read(p);

    const panel_mode_guard modes(ver.modif.value() == device_code::panel_1601);
    const std::uint32_t size = panel_header_size_of(*this);
    std::vector<std::uint8_t> header(size);
    p.read_memory(image_address(panel_header_base), header.data(), size);
    // The panel is both target and form selector, so its own version decides how the header is
    // parsed.
    unpack_panel_header(*this, *this, header.data(), size);
    trends.read(p);
    stat.read(p);
    screens.read(p);
    if (ver.modpo >= 71) {
        rigs.set_owner(this);
        rigs.read(p);
        // Flash size is read only from version 71, matching compare and do_verify.
        flash_size = read_flash_size(p);
    }
    panel_read_settings(*this, p);
    panel_read_regulators(*this, p);
    read_panel_stage_settings(*this, p);
    panel_read_captions(*this, p);
}

void panel::do_verify(validator& report, protocol& p)
{
    module_unit::do_verify(report, p);
    panel device;
    // The device's version is read into a separate panel so unpack_header applies the device's
    // verpo, modpo and type bits, while the size and the v1 or v2 form follow this panel.
    version v;
    v.read(p);
    device.set_version(v);

    const panel_mode_guard modes(ver.modif.value() == device_code::panel_1601);
    const std::uint32_t size = panel_header_size_of(*this);
    std::vector<std::uint8_t> header(size);
    p.read_memory(image_address(panel_header_base), header.data(), size);
    unpack_panel_header(device, *this, header.data(), size);
    // A gateway of 0.0.0.0 goes out as a gateway not used, and comes back as one: the same
    // bytes are no difference.
    net_settings& seen = device.config.net_settings;
    if (seen.not_use_gate && seen.gateway.to_uint() == 0 && config.net_settings.gateway.to_uint() == 0)
        seen.not_use_gate = config.net_settings.not_use_gate;
    // Nor does the header carry the interface's number.
    seen.addr = config.net_settings.addr;
    // Only the settings part is compared here; trends, statistics, screens and the other areas are
    // verified against the device below.
    compare_config(&report, device);

    panel_verify_settings(report, *this, p);
    panel_verify_regulators(report, *this, p);
    verify_panel_stage_settings(report, *this, p);
    trends.verify(report, p);
    stat.verify(report, p);
    screens.verify(report, p);
    if (ver.modpo >= 71) {
        rigs.set_owner(this);
        rigs.verify(report, p);
        const validator::scope s(&report, this);
        // The flash size is read from the device again and compared with the project's stored
        // value.
        s.check(flash_size.value() == read_flash_size(p).value(), tr_utf8("panel", "Flash size"));
    }
}
