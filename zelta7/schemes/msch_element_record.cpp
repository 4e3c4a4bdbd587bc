/*
 * Turns scheme elements into the fixed-size byte records the panel keeps, and back: 32 bytes for
 * generation c, 196 for d, 204 otherwise, with multi-byte values little-endian. The whole-record
 * functions write or read a common header (channel word, kind byte, flags byte, position, size,
 * colours, caption) at offsets that shift in compact records. Non-compact records then go on to
 * the kind data, and generations a and b also to the 1601 tail. Each step may overwrite bytes an
 * earlier one wrote. Name lists longer than 8 on panels from version 80 spill into one shared
 * extra-string area, and the record holds the start entry. extra_string_counter only grows between
 * calls to reset_extra_string_area, which clears both.
 */
#include "zelta7/schemes/msch_element_record.h"

#include "comm/panel_text_codec.h"
#include "common/exception.h"
#include "common/translation.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstring>

// The next free entry in the extra-string area. encode_element_tail_1601 advances it;
// decode_element_tail_1601 sets it to the entry it reads from.
std::uint32_t extra_string_counter = 0;

std::array<std::uint8_t, extra_string_area_size>& extra_string_area()
{
    // One function-local array shared by every caller, zero-filled once at first use.
    static std::array<std::uint8_t, extra_string_area_size> area {};
    return area;
}

void reset_extra_string_area()
{
    extra_string_area().fill(0);
    extra_string_counter = 0;
}

std::uint32_t element_record_size(msch_generation g)
{
    switch (g) {
    // Compact records keep only the header. Generation d stops before the 1601 tail, which writes
    // at 194 to 199.
    case msch_generation::c: return 32;
    case msch_generation::d: return 196;
    default: return 204;
    }
}

namespace {

using K = msch_element_definition;

void put16(std::uint8_t* at, std::uint32_t v)
{
    // Low byte first, and only 16 bits are kept: 70000 is stored as 0x1170.
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t get16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

void put_float(std::uint8_t* at, float f)
{
    // The float's bit pattern is written least significant byte first, whatever the host byte
    // order.
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

float get_float(const std::uint8_t* at)
{
    const std::uint32_t v = std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16)
        | (std::uint32_t(at[3]) << 24);
    float f = 0;
    std::memcpy(&f, &v, 4);
    return f;
}

void set_bits(std::uint8_t& byte, int first, int count, std::uint32_t value)
{
    // With first 3 and count 2 the mask is 0x18: value 3 sets bits 3 and 4, value bits beyond
    // count are dropped, and the byte's other bits stay.
    const std::uint32_t mask = ((1u << count) - 1u) << first;
    byte = static_cast<std::uint8_t>((byte & ~mask) | ((value << first) & mask));
}

std::uint32_t bits(std::uint8_t byte, int first, int count)
{
    return (static_cast<std::uint32_t>(byte) >> first) & ((1u << count) - 1u);
}

void put_colour(std::uint8_t* at, std::uint16_t colour)
{
    color565_store(at, colour);
}

std::uint16_t get_colour(const std::uint8_t* at)
{
    return color565_load(at);
}

bool is_1601(std::uint32_t modif)
{
    return modif == device_code::panel_1601;
}

// Codes 2 and 3 change places on the panels other than type 1601, both ways.
std::uint32_t font_code(std::uint32_t size, std::uint32_t modif)
{
    // The same call undoes itself (2 ^ 1 = 3, 3 ^ 1 = 2), so encode and decode both use it; every
    // other size passes through unchanged.
    if (!is_1601(modif) && (size == 2 || size == 3))
        return size ^ 1u;
    return size;
}

// The characters of a text in the panel set, without trailing blanks.
std::vector<std::uint8_t> panel_chars(const std::string& text, std::size_t field)
{
    // A field of 0 gives an empty vector without calling the encoder.
    std::vector<std::uint8_t> out(field);
    if (field > 0)
        panel_text_encode(text, out.data(), static_cast<std::uint32_t>(field));
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// A name or state text into a field of `size` bytes: at most size - 1 characters and the zero
// byte after them; an empty text writes only the zero byte, after the field's first byte.
std::uint32_t put_short_text(std::uint8_t* field, std::uint32_t size, const std::string& text)
{
    // The text is encoded at its own byte length and stripped of trailing blanks, then cut to size
    // - 1: with size 16, a 20-character name keeps 15 characters and the zero goes to field[15].
    const std::vector<std::uint8_t> chars = panel_chars(text, text.size());
    const std::uint32_t length = chars.empty() ? 1 : static_cast<std::uint32_t>(chars.size());
    const std::uint32_t keep = std::min(length, size - 1);
    if (!chars.empty())
        std::copy_n(chars.begin(), std::min<std::size_t>(keep, chars.size()), field);
    field[keep] = 0;
    return keep;
}

// The banner's 20-byte text: padded with blanks, at most 19 characters and a zero byte.
void put_banner_text(std::uint8_t* field, const std::string& text)
{
    // Trailing blanks are counted back from the full 20 bytes. A text of 20 non-blank characters
    // loses its last one to the zero byte, and an all-blank text gets the zero at field[0].
    panel_text_encode(text, field, 20);
    std::uint32_t n = 20;
    while (n > 0 && field[n - 1] == ' ')
        --n;
    field[std::min<std::uint32_t>(n, 19)] = 0;
}

// A text field up to its zero byte, at most n bytes.
std::string get_text(const std::uint8_t* field, std::uint32_t n)
{
    // The field need not hold a zero: reading stops after n bytes.
    std::uint32_t length = 0;
    while (length < n && field[length] != 0)
        ++length;
    return panel_text_decode(field, length);
}

std::int32_t flat_of(const char* text)
{
    return cnumber::parse(text).flat_index();
}

std::uint16_t do_number(const cnumber& ref)
{
    // DO numbers are one-based counts from DO1.1, so DO1.1 stores 1 and an invalid reference
    // stores 0. from_do_number maps 0 back to an empty cnumber.
    if (!ref.is_valid())
        return 0;
    return static_cast<std::uint16_t>(ref.flat_index() - flat_of("DO1.1") + 1);
}

cnumber from_do_number(std::uint16_t n)
{
    if (n == 0)
        return cnumber();
    return cnumber::from_flat_index(static_cast<std::uint32_t>(flat_of("DO1.1") - 1 + n));
}

const zelta7* root_of(const msch_element& e)
{
    const unit* top = &e;
    while (top->parent() != nullptr)
        top = top->parent();
    return dynamic_cast<const zelta7*>(top);
}

bool ao_flag(const msch_element& e, int version)
{
    // An element outside a zelta7 tree has no channel list to check, so its flag is false.
    const zelta7* r = root_of(e);
    return r != nullptr && msch_element::ao_channel_flag(r->chans, e, version);
}

std::uint32_t names_in_record(const msch_element& e, int version)
{
    // The same cap as value_text_width: up to 40 names from version 80, 8 before, never beyond the
    // used count.
    return static_cast<std::uint32_t>(std::min<std::size_t>(e.value_items.used(), version >= 80 ? 40 : 8));
}

void put_name_slot(std::uint8_t* record, std::size_t i, const msch_value_item& item)
{
    // Name slot i takes 20 bytes from offset 32: the name in the first 16 bytes, its value as a
    // float at +16. Eight slots fill 32 to 191 and stop before the edit-channel word at 192.
    std::uint8_t* slot = record + 32 + 20 * i;
    put_short_text(slot, 16, item.name);
    put_float(slot + 16, number_from_text(item.value, ","));
}

void get_name_slot(const std::uint8_t* record, std::size_t i, msch_value_item& item)
{
    const std::uint8_t* slot = record + 32 + 20 * i;
    // The name is read up to its zero byte within 20 bytes and stored in the same form
    // set_banner_text uses.
    item.name = to_panel_text(get_text(slot, 20));
    item.value = number_to_text(get_float(slot + 16));
}

void put_numbers(std::uint8_t* record, const msch_element_value_items& v)
{
    // All 40 numbers take 4 bytes each from offset 32, filling 32 to 191 like the eight name
    // slots.
    for (std::size_t i = 0; i < v.numbers.size(); ++i)
        put_float(record + 32 + 4 * i, number_from_text(v.numbers[i], ","));
}

void get_numbers(const std::uint8_t* record, msch_element_value_items& v)
{
    for (std::size_t i = 0; i < v.numbers.size(); ++i)
        v.numbers[i] = number_to_text(get_float(record + 32 + 4 * i));
}

std::uint32_t clamp_count(std::uint8_t byte)
{
    // A stored count above 40 is read as 40, so used() and the list arrays stay in range.
    return std::min<std::uint32_t>(byte, msch_element_value_items::capacity);
}

std::uint8_t image_number(const std::string& name, const panel& pn)
{
    // Pictures are referred to by their one-based position in the panel's scheme image library; an
    // empty name or one not found gives 0.
    if (name.empty())
        return 0;
    const std::vector<library_image>& library = pn.screens.mschs().images;
    for (std::size_t i = 0; i < library.size(); ++i)
        if (library[i].name == name)
            return static_cast<std::uint8_t>(i + 1);
    return 0;
}

void take_image_number(std::uint8_t n, std::string& name)
{
    // 0 leaves the name as it was. Otherwise the path becomes the number as decimal text (3 gives
    // "3"), not the library entry's name; an equal text is left unassigned.
    if (n == 0)
        return;
    const std::string text = std::to_string(n);
    if (name != text)
        name = text;
}

bool editable_flag(const msch_element& e)
{
    // The edit bit is written only when the user asked for editing and the binding allows it.
    return e.edit && msch_element::is_editable(root_of(e), e);
}

[[noreturn]] void too_many(const char* what, std::size_t n, std::size_t limit)
{
    // Logs and throws, so a record is never written with a count past its limit.
    THROW_LOGGED(exception(tr_format("msch_screens", "%s: %d exceeds the limit %d", what, n, limit)));
}

} // namespace

std::uint32_t extra_string_need(const msch_element& e, msch_generation g)
{
    // Only generation a value elements with a names list of more than 8 entries spill: count 12
    // needs 4 entries, and count 50 is cut to 40 by used() and needs 32.
    if (g != msch_generation::a || e.type.value() != K::value
        || e.value_items.type.value() != msch_list_type_definition::names || e.value_items.count <= 8)
        return 0;
    return static_cast<std::uint32_t>(e.value_items.used() - 8);
}

// ---- kind data ------------------------------------------------------------------------------

void encode_kind_data(const msch_element& e, std::uint8_t* r, std::uint32_t modif, int version)
{
    // Runs after the header has been written, so each kind's writes replace header bytes at the
    // same offsets. For a value element, r[4] bits 4 and 5 hold the input bans, and r[5] holds the
    // arrow precision in bits 0 to 2, the list type in bits 3 to 4 and the value precision in bits
    // 5 to 7. The count byte keeps only the low 8 bits.
    const msch_element_value_items& v = e.value_items;
    switch (e.type.value()) {
    case K::value: {
        set_bits(r[4], 4, 1, v.ban_hand_inp);
        set_bits(r[4], 5, 1, v.ban_arrow_inp);
        set_bits(r[5], 0, 3, v.prec.find().value);
        set_bits(r[5], 3, 2, v.type.find().value);
        set_bits(r[5], 5, 3, e.value_prec.find().value);
        r[6] = static_cast<std::uint8_t>(v.count);
        if (v.type.value() == msch_list_type_definition::number) {
            put_numbers(r, v);
        } else if (v.type.value() == msch_list_type_definition::names) {
            // Only the first 8 names go into the record's slots. All n names, up to 40, decide the
            // width word, each counted at most 15 and an empty one as 1.
            const std::uint32_t n = names_in_record(e, version);
            std::uint32_t widest = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::vector<std::uint8_t> chars = panel_chars(v.items[i].name, v.items[i].name.size());
                const std::uint32_t length = chars.empty() ? 1 : static_cast<std::uint32_t>(chars.size());
                if (i < 8)
                    put_name_slot(r, i, v.items[i]);
                widest = std::max(widest, std::min<std::uint32_t>(length, 15));
            }
            // This replaces the value_text_width + 1 the header wrote at offset 12 with the plain
            // widest name length. An empty list keeps the header's word.
            if (n > 0)
                put16(r + 12, widest);
        }
        break;
    }
    case K::banner:
        // Each of the four states has its own flags byte r[4 + k] (font code in bits 0 to 2,
        // status bit 3, transparency bit 7), colour pair, two 20-byte texts and limit byte 192 +
        // k. For state 0 these replace the header's flags bits, colours, caption and limit byte.
        for (std::size_t k = 0; k < 4; ++k) {
            const msch_banner_item& b = e.banner_items[k];
            set_bits(r[4 + k], 0, 3, font_code(b.font_size, modif));
            set_bits(r[4 + k], 3, 1, b.status_type.find().value != 0);
            set_bits(r[4 + k], 7, 1, b.is_transparent);
            std::uint8_t limits = 0;
            if (e.channel.is_valid())
                limits = e.channel.group < cnumber::channel_codes ? b.lims : (b.status_type.value() == 1 ? 127 : 0);
            r[192 + k] = limits;
            put_colour(r + 16 + 2 * k, b.color);
            put_colour(r + 24 + 2 * k, b.back_color);
            put_banner_text(r + 32 + 40 * k, b.text1);
            put_banner_text(r + 52 + 40 * k, b.text2);
        }
        break;
    case K::cbar:
        put_colour(r + 18, e.legend_color);
        put_colour(r + 20, e.grad_color);
        break;
    case K::button: {
        const std::uint32_t mode = e.butt_mode.find().value;
        const std::uint32_t move_mode = e.butt_move_mode.find().value;
        const std::uint32_t blocked = e.button_states.blocked_type.find().value;
        // A button that only navigates still gets its edit bit when edit is set, although
        // is_editable refuses it.
        const bool may_act = msch_element::is_editable(root_of(e), e) || e.has_move_button() || e.has_mnemo_button();
        set_bits(r[4], 0, 3, font_code(e.font_size, modif));
        set_bits(r[4], 3, 2, mode);
        set_bits(r[4], 5, 1, may_act && e.edit);
        set_bits(r[4], 6, 1, e.confirm_button);
        set_bits(r[5], 0, 1, e.move_button);
        set_bits(r[5], 1, 6, move_mode);
        set_bits(r[5], 7, 1, e.mnemo_button);
        // One byte serves both numbers: the move target when the button moves, else the mnemo
        // target, else 0; decode_kind_data splits it by the same test.
        r[6] = static_cast<std::uint8_t>(e.has_move_button() ? e.butt_move_num
                                         : e.has_mnemo_button() ? e.butt_mnemo_num : 0);
        set_bits(r[7], 0, 2, blocked);
        set_bits(r[7], 2, 1, e.is_ref_num);
        for (std::size_t k = 0; k < 4; ++k) {
            put_colour(r + 16 + 2 * k, e.button_states.items[k].color);
            put_colour(r + 24 + 2 * k, e.button_states.items[k].back_color);
        }
        // Only the texts of states 0 and 1 have room in the record; states 2 and 3 keep their
        // colours only.
        put_short_text(r + 32, 20, e.button_states.items[0].text);
        put_short_text(r + 52, 20, e.button_states.items[1].text);
        r[172] = static_cast<std::uint8_t>(e.mnemo_x);
        r[173] = static_cast<std::uint8_t>(e.mnemo_x >> 8);
        r[174] = static_cast<std::uint8_t>(e.mnemo_y);
        r[175] = static_cast<std::uint8_t>(e.mnemo_y >> 8);
        // From version 80, a mnemo button with a reference number puts ref_chan's flat index in
        // the channel word, replacing the binding the header wrote there.
        if (version >= 80 && e.mnemo_button && e.is_ref_num)
            put16(r, static_cast<std::uint32_t>(e.ref_chan.flat_index()));
        break;
    }
    case K::trend:
        // Trend pen colours sit at 52 to 59, after the caption area whose first six bytes hold
        // pens 1 to 3.
        for (std::size_t k = 0; k < 4; ++k)
            put_colour(r + 52 + 2 * k, e.trend.chans[k].color);
        break;
    case K::icon:
        // Only fan icons carry state colours: states 0 and 1 at 16 and 18, back colours at 24 and
        // 26; other icons keep the header's single pair.
        if (e.icon.value() == msch_icon_definition::fan) {
            put_colour(r + 16, e.fan_states.items[0].color);
            put_colour(r + 18, e.fan_states.items[1].color);
            put_colour(r + 24, e.fan_states.items[0].back_color);
            put_colour(r + 26, e.fan_states.items[1].back_color);
        }
        break;
    // Laid out like a value element without the value precision bits; only a number list is
    // stored, never names.
    case K::cvalue:
        put_colour(r + 18, e.legend_color);
        set_bits(r[4], 4, 1, v.ban_hand_inp);
        set_bits(r[4], 5, 1, v.ban_arrow_inp);
        set_bits(r[5], 0, 3, v.prec.find().value);
        set_bits(r[5], 3, 2, v.type.find().value);
        r[6] = static_cast<std::uint8_t>(v.count);
        if (v.type.value() == msch_list_type_definition::number)
            put_numbers(r, v);
        break;
    case K::radio:
        put_colour(r + 18, e.button_states.items[2].color);
        put_colour(r + 26, e.button_states.items[2].back_color);
        set_bits(r[7], 0, 2, e.button_states.blocked_type.find().value);
        // A radio group always records its list type as names and always fills all 8 name slots,
        // whatever the count.
        set_bits(r[5], 3, 2, msch_list_type_definition::names);
        r[6] = static_cast<std::uint8_t>(v.count);
        for (std::size_t i = 0; i < 8; ++i)
            put_name_slot(r, i, v.items[i]);
        break;
    default: break;
    }
    // The edit channel word at 192 follows all other kind data; the name slots and numbers end at
    // 191, so nothing above overwrites it.
    switch (e.type.value()) {
    case K::value:
    case K::button:
    case K::cbar:
    case K::cvalue:
    case K::radio: put16(r + 192, do_number(e.edit_chan)); break;
    default: break;
    }
}

void decode_kind_data(msch_element& e, const std::uint8_t* r, std::uint32_t modif)
{
    // Reads the same offsets encode_kind_data writes. Counts are clamped to 40, and only the first
    // 8 names come from the record; on panels from version 80 the rest come from the 1601 tail.
    msch_element_value_items& v = e.value_items;
    const auto list_head = [&]() {
        v.ban_hand_inp = bits(r[4], 4, 1) != 0;
        v.ban_arrow_inp = bits(r[4], 5, 1) != 0;
        v.prec = bits(r[5], 0, 3);
        v.type = bits(r[5], 3, 2);
        v.count = clamp_count(r[6]);
    };
    switch (e.type.value()) {
    case K::value:
        list_head();
        e.value_prec = bits(r[5], 5, 3);
        if (v.type.value() == msch_list_type_definition::number)
            get_numbers(r, v);
        else if (v.type.value() == msch_list_type_definition::names)
            for (std::size_t i = 0; i < 8; ++i)
                get_name_slot(r, i, v.items[i]);
        break;
    case K::banner:
        for (std::size_t k = 0; k < 4; ++k) {
            msch_banner_item& b = e.banner_items[k];
            // font_code is its own inverse, so the panel's code maps back to the size the encoder
            // started from.
            b.font_size = static_cast<std::uint8_t>(font_code(bits(r[4 + k], 0, 3), modif));
            b.status_type = bits(r[4 + k], 3, 1);
            b.is_transparent = bits(r[4 + k], 7, 1) != 0;
            // Limits are taken only for a valid binding, matching the encoder, which writes 0
            // without one.
            b.lims = e.channel.is_valid() ? r[192 + k] : 0;
            b.color = get_colour(r + 16 + 2 * k);
            b.back_color = get_colour(r + 24 + 2 * k);
            b.text1 = get_text(r + 32 + 40 * k, 20);
            b.text2 = get_text(r + 52 + 40 * k, 20);
        }
        break;
    case K::button:
        e.font_size = static_cast<std::uint8_t>(font_code(bits(r[4], 0, 3), modif));
        e.butt_mode = bits(r[4], 3, 2);
        e.edit = bits(r[4], 5, 1) != 0;
        e.confirm_button = bits(r[4], 6, 1) != 0;
        e.button_states.blocked_type = bits(r[7], 0, 2);
        e.move_button = bits(r[5], 0, 1) != 0;
        e.butt_move_mode = bits(r[5], 1, 6);
        e.mnemo_button = bits(r[5], 7, 1) != 0;
        // The move and mnemo flags decoded just above decide which number r[6] fills, so these
        // assignments must stay after them.
        if (e.has_move_button())
            e.butt_move_num = r[6];
        else if (e.has_mnemo_button())
            e.butt_mnemo_num = r[6];
        for (std::size_t k = 0; k < 4; ++k) {
            e.button_states.items[k].color = get_colour(r + 16 + 2 * k);
            e.button_states.items[k].back_color = get_colour(r + 24 + 2 * k);
        }
        e.button_states.items[0].text = get_text(r + 32, 20);
        e.button_states.items[1].text = get_text(r + 52, 20);
        e.mnemo_x = r[172] + 256u * r[173];
        e.mnemo_y = r[174] + 256u * r[175];
        e.is_ref_num = bits(r[7], 2, 1) != 0;
        // Unlike the encoder, no version is checked: a set mnemo flag and reference bit always
        // read the channel word as ref_chan, while the header has already decoded the same word as
        // the binding.
        if (e.mnemo_button && e.is_ref_num)
            e.ref_chan = cnumber::from_flat_index(get16(r));
        break;
    case K::trend:
        for (std::size_t k = 0; k < 4; ++k)
            e.trend.chans[k].color = get_colour(r + 52 + 2 * k);
        break;
    case K::icon:
        if (e.icon.value() == msch_icon_definition::fan) {
            e.fan_states.items[0].color = get_colour(r + 16);
            e.fan_states.items[1].color = get_colour(r + 18);
            e.fan_states.items[0].back_color = get_colour(r + 24);
            e.fan_states.items[1].back_color = get_colour(r + 26);
        }
        break;
    case K::cbar:
        e.legend_color = get_colour(r + 18);
        e.grad_color = get_colour(r + 20);
        break;
    case K::cvalue:
        e.legend_color = get_colour(r + 18);
        list_head();
        if (v.type.value() == msch_list_type_definition::number)
            get_numbers(r, v);
        break;
    case K::radio:
        e.button_states.items[2].color = get_colour(r + 18);
        e.button_states.items[2].back_color = get_colour(r + 26);
        e.button_states.blocked_type = bits(r[7], 0, 2);
        // Replaces the names type set_default_size gave; names are read only when the record says
        // names.
        v.type = bits(r[5], 3, 2);
        v.count = clamp_count(r[6]);
        if (v.type.value() == msch_list_type_definition::names)
            for (std::size_t i = 0; i < 8; ++i)
                get_name_slot(r, i, v.items[i]);
        break;
    default: break;
    }
    switch (e.type.value()) {
    case K::value:
    case K::button:
    case K::cbar:
    case K::cvalue:
    case K::radio: e.edit_chan = from_do_number(get16(r + 192)); break;
    default: break;
    }
}

// ---- the 1601 tail --------------------------------------------------------------------------

void encode_element_tail_1601(const msch_element& e, std::uint8_t* r, const panel& pn)
{
    // version is the panel's software version. The tail uses bytes 194 and up, and reuses flag
    // bytes and offsets that encode_kind_data or the header already wrote for some kinds.
    const int version = pn.ver.modpo;
    switch (e.type.value()) {
    case K::value: {
        put16(r + 194, do_number(e.hide_elems));
        const std::uint32_t need = extra_string_need(e, msch_generation_of(pn));
        // Both the generation (inside extra_string_need) and version 80 must allow spilling. The
        // limit is checked before any entry is written, so an overflow leaves the area and counter
        // unchanged.
        if (need > 0 && version >= 80) {
            if (extra_string_counter + need > extra_string_entries)
                too_many("Extra strings", extra_string_counter + need, extra_string_entries);
            // The record keeps its first entry's index. Example: counter 5 and need 4 fill entries
            // 5 to 8, store 5 at offset 196 and leave the counter at 9.
            const std::uint32_t s = extra_string_counter;
            put16(r + 196, s);
            for (std::uint32_t i = 8; i < 8 + need; ++i) {
                std::uint8_t* entry = extra_string_area().data() + 20 * (s + i - 8);
                const msch_value_item& item = e.value_items.items[i];
                // Each entry is 20 bytes: a name of at most 16 encoded bytes, zero-terminated at
                // no more than 15 characters, then the value as a float at +16, as in the record's
                // own name slots.
                const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(item.name.size(), 16));
                if (n > 0)
                    panel_text_encode(item.name, entry, n);
                std::uint32_t length = n;
                while (length > 0 && entry[length - 1] == ' ')
                    --length;
                if (item.name.empty())
                    length = 1;
                entry[std::min<std::uint32_t>(length, 15)] = 0;
                put_float(entry + 16, number_from_text(item.value, ","));
            }
            extra_string_counter += need;
        }
        break;
    }
    case K::banner:
        for (std::size_t k = 0; k < 4; ++k)
            r[196 + k] = image_number(e.banner_items[k].ipath, pn);
        break;
    case K::button:
        // Button pictures are recorded only from version 76; banners always carry theirs.
        if (version >= 76)
            for (std::size_t k = 0; k < 4; ++k)
                r[196 + k] = image_number(e.button_states.items[k].ipath, pn);
        break;
    case K::gauge:
        set_bits(r[5], 0, 1, e.gauge_show_value);
        set_bits(r[5], 1, 1, e.gauge_show_legend);
        put_colour(r + 18, e.legend_color);
        put_colour(r + 20, e.gauge_disc_color);
        break;
    case K::cbar: {
        const msch_element_value_items& v = e.value_items;
        set_bits(r[5], 0, 3, v.prec.find().value);
        // One bit says whether any list is set. decode reads this bit back as the list type code
        // itself, so only codes 0 and 1 survive the trip.
        set_bits(r[5], 3, 1, v.type.value() != msch_list_type_definition::none);
        set_bits(r[5], 5, 1, e.trend.is_show_legend);
        // The bit is set for legend position 0 and for vertical size 1; decode maps them back the
        // same way.
        set_bits(r[5], 6, 1, e.legend_pos.value() == 0);
        set_bits(r[5], 7, 1, e.vert_size.value() == 1);
        r[6] = static_cast<std::uint8_t>(v.count);
        // Bit 7 of r[7] is set for every column bar, and the lower bits stay as written before.
        r[7] = static_cast<std::uint8_t>(r[7] | 0x80);
        put_numbers(r, v);
        break;
    }
    case K::time: {
        const std::uint32_t format = e.time_format.find().value;
        const std::uint32_t type = e.time_type.find().value;
        // The time font size is stored as it is, without font_code's 2/3 swap.
        set_bits(r[4], 0, 3, e.font_size);
        set_bits(r[4], 3, 1, format != 0);
        set_bits(r[4], 4, 1, type != 0);
        // The width word becomes 8 for format 0 and 5 otherwise, replacing the size the header
        // wrote.
        put16(r + 12, format == 0 ? 8 : 5);
        put16(r + 194, do_number(e.hide_elems));
        break;
    }
    case K::image:
        // An image element always records a list flag of 1, clear bit 4 and a count of 9, whatever
        // its own fields say.
        set_bits(r[5], 3, 1, 1);
        set_bits(r[5], 4, 1, 0);
        r[6] = 9;
        // Each of the eight states stores a switching value at 32 + 4k, speed and use_one bits in
        // r[152 + k], and two picture numbers at 172 + 2k and 173 + 2k.
        for (std::size_t k = 0; k < 8; ++k) {
            const msch_image_state& s = e.image_states[k];
            put_float(r + 32 + 4 * k, number_from_text(s.value, ","));
            set_bits(r[152 + k], 0, 1, s.speed.value() == 1);
            set_bits(r[152 + k], 1, 1, s.use_one);
            r[172 + 2 * k] = image_number(s.ipath, pn);
            r[173 + 2 * k] = image_number(s.ipath2, pn);
        }
        break;
    case K::cyclo:
        set_bits(r[4], 0, 1, e.edit);
        set_bits(r[4], 1, 1, e.confirm_button);
        break;
    default: break;
    }
}

void decode_element_tail_1601(msch_element& e, const std::uint8_t* r, const panel& pn)
{
    const int version = pn.ver.modpo;
    switch (e.type.value()) {
    case K::value: {
        e.hide_elems = from_do_number(get16(r + 194));
        msch_element_value_items& v = e.value_items;
        // No generation is tested here because only generations a and b reach the tail. The count
        // must exceed 8, and the range is checked against the area size before any entry is read.
        if (version >= 80 && v.type.value() == msch_list_type_definition::names && v.count > 8) {
            const std::uint32_t start = get16(r + 196);
            const std::uint32_t need = static_cast<std::uint32_t>(v.used() - 8);
            if (start + need > extra_string_entries)
                THROW_LOGGED(exception(tr_format("msch_screens", "%s: %d exceeds the limit %d", "Extra strings",
                                                 start + need, extra_string_entries)));
            // The counter is set to this record's start entry rather than advanced past it.
            extra_string_counter = start;
            for (std::uint32_t i = 8; i < 8 + need; ++i) {
                const std::uint8_t* entry = extra_string_area().data() + 20 * (start + i - 8);
                v.items[i].name = to_panel_text(get_text(entry, 20));
                v.items[i].value = number_to_text(get_float(entry + 16));
            }
        }
        break;
    }
    case K::banner:
        for (std::size_t k = 0; k < 4; ++k)
            take_image_number(r[196 + k], e.banner_items[k].ipath);
        break;
    case K::button:
        for (std::size_t k = 0; k < 4; ++k)
            take_image_number(r[196 + k], e.button_states.items[k].ipath);
        break;
    case K::gauge:
        e.legend_color = get_colour(r + 18);
        e.gauge_disc_color = get_colour(r + 20);
        e.gauge_show_value = bits(r[5], 0, 1) != 0;
        e.gauge_show_legend = bits(r[5], 1, 1) != 0;
        break;
    case K::cbar:
        e.value_items.type = bits(r[5], 3, 1);
        e.value_items.prec = bits(r[5], 0, 3);
        e.trend.is_show_legend = bits(r[5], 5, 1) != 0;
        // Bit set means legend position 0, matching the encoder.
        e.legend_pos = bits(r[5], 6, 1) != 0 ? 0u : 1u;
        e.vert_size = bits(r[5], 7, 1) != 0 ? 1u : 0u;
        e.value_items.count = clamp_count(r[6]);
        get_numbers(r, e.value_items);
        break;
    case K::time:
        e.font_size = static_cast<std::uint8_t>(bits(r[4], 0, 3));
        e.time_format = bits(r[4], 3, 1);
        e.time_type = bits(r[4], 4, 1);
        e.hide_elems = from_do_number(get16(r + 194));
        break;
    case K::image:
        for (std::size_t k = 0; k < 8; ++k) {
            msch_image_state& s = e.image_states[k];
            take_image_number(r[172 + 2 * k], s.ipath);
            take_image_number(r[173 + 2 * k], s.ipath2);
            s.value = number_to_text(get_float(r + 32 + 4 * k));
            s.speed = bits(r[152 + k], 0, 1);
            s.use_one = bits(r[152 + k], 1, 1) != 0;
        }
        break;
    case K::cyclo:
        e.edit = bits(r[4], 0, 1) != 0;
        e.confirm_button = bits(r[4], 1, 1) != 0;
        break;
    default: break;
    }
}

// ---- whole records --------------------------------------------------------------------------

void encode_element_record(msch_generation g, const msch_element& e, std::uint8_t* slot, const panel& pn)
{
    // modif picks the font code mapping; version gates several fields.
    const std::uint32_t modif = pn.ver.modif.value();
    const int version = pn.ver.modpo;
    const bool compact = g == msch_generation::c;
    // The count is checked before anything is written, so a count over 40 leaves the slot
    // untouched.
    if (e.value_items.count > msch_element_value_items::capacity)
        too_many("Value items", e.value_items.count, msch_element_value_items::capacity);
    const std::uint32_t kind = e.type.find().value;
    // Every table lookup of the header first, so that a bad value leaves the slot untouched.
    const std::uint32_t dir = e.dir.find().value;
    const std::uint32_t icon = e.icon.find().value;
    const std::uint32_t invers = e.invers.find().value;
    const std::uint32_t rotate = e.rotate_dir.find().value;
    const std::uint32_t status = e.status.find().value;
    const std::uint32_t period = e.trend.period.find().value;
    const std::uint32_t param = e.param_type.find().value;

    // Compact (generation c) records put flags at 3, left at 4, top at 6, size at 8 and 10,
    // colours at 12 and 14, a 15-byte caption at 16 and the limit byte at 31. Full records use 4,
    // 8, 10, 12 and 14, 16 and 24, a 20-byte caption at 32 and byte 192.
    std::uint8_t* flags = slot + (compact ? 3 : 4);
    std::uint8_t* width_word = slot + (compact ? 8 : 12);
    std::uint8_t* height_word = slot + (compact ? 10 : 14);
    std::uint8_t* text = slot + (compact ? 16 : 32);
    const std::uint32_t text_size = compact ? 15 : 20;
    std::uint8_t& limit_byte = slot[compact ? 31 : 192];

    slot[2] = static_cast<std::uint8_t>(kind);
    // Regulator controls and cyclograms store only the index within their group; decode adds the
    // group's base (REG1, STG1) back. Every other kind stores the flat index.
    if (kind == K::control || kind == K::cyclo)
        put16(slot, e.channel.index);
    else
        put16(slot, static_cast<std::uint32_t>(e.channel.flat_index()));
    set_bits(*flags, 7, 1, e.transparent);
    put16(slot + (compact ? 4 : 8), static_cast<std::uint32_t>(e.left));
    put16(slot + (compact ? 6 : 10), static_cast<std::uint32_t>(e.top));
    put16(width_word, e.width);
    put16(height_word, e.height);

    // Buttons put the colours of state preview_state % 4 in the header, and fans those of state
    // preview_state % 2, so the header shows the state being previewed.
    std::uint16_t colour = e.color;
    std::uint16_t back = e.bgcolor;
    if (kind == K::button) {
        colour = e.button_states.items[e.preview_state % 4].color;
        back = e.button_states.items[e.preview_state % 4].back_color;
    } else if (kind == K::icon && icon == msch_icon_definition::fan) {
        colour = e.fan_states.items[e.preview_state % 2].color;
        back = e.fan_states.items[e.preview_state % 2].back_color;
    }
    put_colour(slot + (compact ? 12 : 16), colour);
    put_colour(slot + (compact ? 14 : 24), back);

    // Buttons keep no header caption; their state texts go into the kind data instead.
    const std::string caption = kind == K::button ? std::string() : e.banner_text;
    // After trailing blanks are trimmed, an empty caption counts 1, and the zero byte lands at
    // most at index 14: a 20-character caption keeps only its first 14 characters for the panel.
    panel_text_encode(caption, text, text_size);
    std::uint32_t length = text_size;
    while (length > 0 && text[length - 1] == ' ')
        --length;
    if (caption.empty())
        length = 1;
    text[std::min<std::uint32_t>(length, 14)] = 0;

    const bool to_regulator = e.channel.group == cnumber::regulator_code;
    switch (kind) {
    case K::value:
    case K::control: {
        set_bits(*flags, 0, 3, font_code(e.font_size, modif));
        // The edit bit is cleared for a value element bound to a regulator, even when
        // editable_flag allows it.
        set_bits(*flags, 3, 1, editable_flag(e) && !(kind == K::value && to_regulator));
        const std::uint32_t w = e.value_text_width(version, ao_flag(e, version) ? 1 : 0);
        // The width word carries the text width plus one, and decode takes digits back as the word
        // minus one. Example: 8 digits and no hand analog output store 9 and read back 8.
        put16(width_word, w + 1);
        break;
    }
    case K::icon:
        // An icon's flags byte packs the font's low bit (0), rotation or inversion (1), direction
        // (2 to 3), the icon's low two bits (4 to 5) and status (6), with the status bit inverted
        // for fans.
        set_bits(*flags, 0, 1, e.font_size & 1u);
        set_bits(*flags, 1, 1, icon == msch_icon_definition::fan ? rotate != 0 : invers != 0);
        set_bits(*flags, 2, 2, dir);
        set_bits(*flags, 4, 2, icon & 3u);
        set_bits(*flags, 6, 1, icon == msch_icon_definition::fan ? status == 0 : status != 0);
        // A valve turned to direction 1 or 3 stores width and height swapped; decode swaps them
        // back.
        if (icon == msch_icon_definition::valve && (dir == 1 || dir == 3)) {
            put16(width_word, e.height);
            put16(height_word, e.width);
        }
        break;
    case K::banner:
        set_bits(*flags, 0, 1, e.font_size != 0);
        set_bits(*flags, 1, 1, (status & 0xFFu) != 0);
        // Before version 68 the limit bits 0, 1, 4 and 5 are packed into flag bits 2 to 5.
        // Example: limits 0x33 give field 0xF, and decode spreads it back to 0x33. A discrete
        // binding stores 0x1F.
        if (version < 68) {
            std::uint32_t field = 0;
            if (e.channel.is_valid()) {
                if (e.channel.is_di() || e.channel.is_do())
                    field = 0x1F;
                else
                    field = (e.limits & 1u) | ((e.limits >> 1) & 1u) << 1 | ((e.limits >> 4) & 1u) << 2
                        | ((e.limits >> 5) & 1u) << 3;
            }
            set_bits(*flags, 2, 5, field);
        } else {
            // From version 68 a whole byte holds the limits: analog bindings store them as they
            // are, other bindings store 0x7F when status is 1 and 0 otherwise. In full records
            // encode_kind_data later rewrites this byte.
            std::uint8_t byte = 0;
            if (e.channel.is_valid())
                byte = e.channel.is_ai() || e.channel.is_ao() ? e.limits : (status == 1 ? 0x7F : 0);
            limit_byte = byte;
        }
        break;
    case K::bar:
        set_bits(*flags, 0, 2, dir);
        set_bits(*flags, 2, 1, e.color_limits);
        break;
    case K::stream:
        set_bits(*flags, 0, 2, dir);
        set_bits(*flags, 2, 1, status & 1u);
        set_bits(*flags, 3, 1, e.dont_show_static);
        break;
    case K::trend: {
        set_bits(*flags, 0, 3, period);
        set_bits(*flags, 4, 1, e.trend.is_show_legend);
        set_bits(*flags, 5, 1, e.trend.is_thick_trend);
        // Pens are stored one-based so that 0 means no pen: channel 4 is stored as 5. Pen 0 takes
        // the channel word, and pens 1 to 3 take the first six caption bytes, replacing the text
        // written there.
        const auto pen = [](std::uint32_t chan) { return chan == 0xFFFFFFFFu ? 0u : chan + 1; };
        put16(slot, pen(e.trend.chans[0].chan));
        for (std::size_t k = 1; k < 4; ++k)
            put16(text + 2 * (k - 1), pen(e.trend.chans[k].chan));
        break;
    }
    case K::cbar:
        // Direction becomes two bits: 1 sets bit 0, 2 sets bit 1, 3 sets both, and 0 sets neither.
        set_bits(*flags, 0, 1, dir == 1 || dir == 3);
        set_bits(*flags, 1, 1, dir == 2 || dir == 3);
        set_bits(*flags, 2, 1, e.color_limits);
        set_bits(*flags, 3, 1, editable_flag(e) && !to_regulator);
        set_bits(*flags, 4, 1, e.value_items.ban_hand_inp);
        set_bits(*flags, 5, 1, e.value_items.ban_arrow_inp);
        set_bits(*flags, 6, 1, e.ban_slider);
        break;
    case K::param:
        set_bits(*flags, 0, 3, e.font_size);
        set_bits(*flags, 3, 2, param);
        break;
    case K::cvalue:
        set_bits(*flags, 0, 1, e.iterf_type.value() == 1);
        set_bits(*flags, 1, 2, 0);
        set_bits(*flags, 3, 1, editable_flag(e));
        break;
    case K::radio:
        set_bits(*flags, 0, 3, font_code(e.font_size, modif));
        set_bits(*flags, 3, 1, editable_flag(e));
        break;
    default: break;
    }
    // Compact records carry nothing beyond the header.
    if (compact)
        return;
    encode_kind_data(e, slot, modif, version);
    if (g == msch_generation::a || g == msch_generation::b)
        encode_element_tail_1601(e, slot, pn);
}

void decode_element_record(msch_generation g, msch_element& e, const std::uint8_t* slot, const panel& pn)
{
    const std::uint32_t modif = pn.ver.modif.value();
    const int version = pn.ver.modpo;
    const bool compact = g == msch_generation::c;
    // Reads the same offsets encode_element_record writes, in the same stages, so changes to one
    // side must be mirrored in the other.
    const std::uint8_t flags = slot[compact ? 3 : 4];
    const std::uint16_t width_word = get16(slot + (compact ? 8 : 12));
    const std::uint8_t* text = slot + (compact ? 16 : 32);
    const std::uint32_t text_size = compact ? 15 : 20;

    e.type = slot[2];
    // Defaults are set for the decoded kind before the record's own size and fields overwrite
    // them.
    e.set_default_size();
    const std::uint16_t word = get16(slot);
    if (e.type.value() == K::control)
        e.channel = cnumber::from_flat_index(static_cast<std::uint32_t>(flat_of("REG1") + word));
    else if (e.type.value() == K::cyclo)
        e.channel = cnumber::from_flat_index(static_cast<std::uint32_t>(flat_of("STG1") + word));
    else
        e.channel = cnumber::from_flat_index(word);
    e.transparent = bits(flags, 7, 1) != 0;
    // Position words are sign-extended from 16 bits: 0xFFF6 reads as -10.
    e.left = static_cast<std::int16_t>(get16(slot + (compact ? 4 : 8)));
    e.top = static_cast<std::int16_t>(get16(slot + (compact ? 6 : 10)));
    e.width = width_word;
    e.height = get16(slot + (compact ? 10 : 14));
    e.color = get_colour(slot + (compact ? 12 : 16));
    e.bgcolor = get_colour(slot + (compact ? 14 : 24));
    e.set_banner_text(get_text(text, text_size));

    const bool discrete = e.channel.is_di() || e.channel.is_do();
    switch (e.type.value()) {
    case K::value:
    case K::control:
        // The record's width word holds the digit count plus one, so the element's width falls
        // back to a fixed 30.
        e.width = 30;
        e.digits = static_cast<std::uint32_t>(width_word) - 1u;
        e.font_size = static_cast<std::uint8_t>(font_code(bits(flags, 0, 3), modif));
        e.edit = bits(flags, 3, 1) != 0;
        break;
    case K::icon:
        e.font_size = static_cast<std::uint8_t>(bits(flags, 0, 1));
        e.icon = bits(flags, 4, 2);
        if (e.icon.value() == msch_icon_definition::fan)
            e.rotate_dir = bits(flags, 1, 1);
        else
            e.invers = bits(flags, 1, 1);
        e.dir = bits(flags, 2, 2);
        e.status = e.icon.value() == msch_icon_definition::fan ? 1u - bits(flags, 6, 1) : bits(flags, 6, 1);
        if (e.icon.value() == msch_icon_definition::valve && (e.dir.value() == 1 || e.dir.value() == 3))
            std::swap(e.width, e.height);
        // The record keeps two bits of the icon: where the binding admits only a sensor, the
        // pump that comes back is the sensor that was written.
        if (e.icon.value() == msch_icon_definition::pump && version >= 73 && !e.channel.is_do()
            && !e.channel.is_regulator())
            e.icon = msch_icon_definition::sensor;
        break;
    case K::banner: {
        e.font_size = static_cast<std::uint8_t>(bits(flags, 0, 1));
        e.status = bits(flags, 1, 1);
        // Limits come back only when there is no binding or the binding is analog. A discrete
        // binding reads 0, even though the encoder wrote 0x1F or a status-based byte for it.
        const bool carried = !e.channel.is_valid() || !discrete;
        if (version < 68) {
            const std::uint32_t field = bits(flags, 2, 5);
            e.limits = carried ? static_cast<std::uint8_t>((field & 1u) | (field & 2u) | ((field >> 2) & 1u) << 4
                                                           | ((field >> 3) & 1u) << 5)
                               : 0;
        } else {
            e.limits = carried ? slot[compact ? 31 : 192] : 0;
        }
        break;
    }
    case K::bar:
        e.dir = bits(flags, 0, 2);
        e.color_limits = bits(flags, 2, 1) != 0;
        break;
    case K::stream:
        e.dir = bits(flags, 0, 2);
        e.status = bits(flags, 2, 1);
        e.dont_show_static = bits(flags, 3, 1) != 0;
        break;
    case K::trend: {
        e.trend.period = bits(flags, 0, 3);
        e.trend.is_show_legend = bits(flags, 4, 1) != 0;
        e.trend.is_thick_trend = bits(flags, 5, 1) != 0;
        // A stored 0 means no pen; any other value is one above the channel.
        const auto pen = [](std::uint16_t w) { return w == 0 ? 0xFFFFFFFFu : w - 1u; };
        e.trend.chans[0].chan = pen(word);
        for (std::size_t k = 1; k < 4; ++k)
            e.trend.chans[k].chan = pen(get16(text + 2 * (k - 1)));
        break;
    }
    case K::cbar: {
        const bool b0 = bits(flags, 0, 1) != 0;
        const bool b1 = bits(flags, 1, 1) != 0;
        // Both bits give direction 3, bit 0 alone 1, bit 1 alone 2, neither 0.
        e.dir = b0 && b1 ? 3u : b0 ? 1u : b1 ? 2u : 0u;
        e.color_limits = bits(flags, 2, 1) != 0;
        e.edit = bits(flags, 3, 1) != 0;
        e.value_items.ban_hand_inp = bits(flags, 4, 1) != 0;
        e.value_items.ban_arrow_inp = bits(flags, 5, 1) != 0;
        e.ban_slider = bits(flags, 6, 1) != 0;
        // Bit 7 is kept only in cbar_panel_flag; the encoder writes this flags byte without it.
        e.cbar_panel_flag = bits(flags, 7, 1) != 0;
        break;
    }
    case K::param:
        e.font_size = static_cast<std::uint8_t>(bits(flags, 0, 3));
        e.param_type = bits(flags, 3, 2);
        break;
    case K::cvalue:
        e.iterf_type = bits(flags, 0, 1);
        e.edit = bits(flags, 3, 1) != 0;
        break;
    case K::radio:
        e.font_size = static_cast<std::uint8_t>(font_code(bits(flags, 0, 3), modif));
        e.edit = bits(flags, 3, 1) != 0;
        break;
    default: break;
    }
    // Compact records end with the header; full records go on to the kind data and, for
    // generations a and b, the 1601 tail.
    if (compact)
        return;
    decode_kind_data(e, slot, modif);
    if (g == msch_generation::a || g == msch_generation::b)
        decode_element_tail_1601(e, slot, pn);
}
