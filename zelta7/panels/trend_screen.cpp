/*
 * Moves trend screens between the project file, the validator and the panel's memory image. Each
 * screen becomes one fixed record: a 19-byte caption, then the vertical shift in byte 19, with
 * scale and period sharing byte 20. Twelve trend numbers follow from byte 22, and on panels from
 * software version 71 twelve line colours from byte 34 and twelve text colours from byte 58, 70
 * bytes in all. The group writes the screen count into the panel header before the records, and
 * reads the count first to size the list before fetching that many records back to back.
 */
#include "zelta7/panels/trend_screen.h"

#include "comm/panel_text_codec.h"
#include "comm/protocol.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/schemes/msch_element.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The screen count sits at this offset from the panel header; write_screen_count and
// read_screen_count take it together with the group's capacity of 24.
constexpr std::uint32_t trend_count_offset = 7;
// Screen i's record starts i times the record size past this image address, so all screens form
// one contiguous block.
constexpr std::uint32_t trend_records_base = 80472;
constexpr std::uint32_t trend_caption_size = 19;
// The twelve number bytes end at 34, the short record's size; twelve two-byte colours fill bytes
// 34 to 57 and twelve text colours bytes 58 to 69, ending at the full 70.
constexpr std::uint32_t trend_numbers_offset = 22;
constexpr std::uint32_t trend_colours_offset = 34;
constexpr std::uint32_t trend_text_colours_offset = 58;

struct slot_default {
    std::uint16_t color;
    std::uint32_t txt_color;
};

// Slot i of a new screen starts with row i: a 5-6-5 line colour and a text colour, where 1 is
// white and 0 is black.
constexpr std::array<slot_default, 12> slot_defaults = {{
    {0x0000, 1}, {0x4394, 1}, {0xF800, 1}, {0x0580, 1}, {0x041F, 1}, {0xF81F, 0},
    {0x8D96, 0}, {0xBDC0, 0}, {0x9200, 1}, {0x3010, 1}, {0x2D55, 0}, {0x9352, 1},
}};
static_assert(slot_defaults.size() == trend_screen::slot_count, "one default per slot");

// Reading and writing need the owning panel for its software version and image addresses, so a
// group outside any panel throws instead.
panel& trend_owner_panel(const unit& group)
{
    panel* p = find_parent_panel(group);
    if (p == nullptr)
        THROW_LOGGED(exception("trend_screens: no panel"));
    return *p;
}

} // namespace

// ---- slot -----------------------------------------------------------------------------------

std::vector<tagged_enum_row> tr_scr_txt_color_definition::build()
{
    return {
        { black, "black", tr_utf8("trend_screen", "Black") },
        { white, "white", tr_utf8("trend_screen", "White") },
    };
}

void tr_scr_element::save(s11n::storage& node) const
{
    node.put("num", num);
    node.put("color", color565_to_text(color));
    node.put("txt_color", txt_color);
}

void tr_scr_element::load(const s11n::storage& node)
{
    s11n::storage::const_iterator it;
    // A "num" child marks the current item form; a missing "color" leaves the slot's colour as it
    // was.
    if (node.find("num", false, it)) {
        node.get("num", num);
        std::string text;
        if (node.get("color", text))
            color = color565_from_text(text);
        node.get("txt_color", txt_color);
    } else {
        // Older files keep just the trend number in the item.
        s11n::read_value(node, num);
    }
}

bool tr_scr_element::compare(validator* report, const tr_scr_element& other, const trend_screen& screen) const
{
    const validator::scope s(report, &screen);
    // Each check runs before the && ok, so every differing field is reported even after an earlier
    // one has failed.
    bool ok = s.check(num == other.num, tr_utf8("tr_scr_element", "Trend num"));
    const panel* p = find_parent_panel(screen);
    // The short record carries no colours: the device's copy holds whatever the project had.
    if (report != nullptr && p != nullptr && p->ver.modpo < trend_screen::colour_version)
        return ok;
    ok = s.check(color == other.color, tr_utf8("tr_scr_element", "Color")) && ok;
    ok = s.check(txt_color == other.txt_color, tr_utf8("tr_scr_element", "Text color")) && ok;
    return ok;
}

template <>
void fixed_panel_screen<tr_scr_element, 12>::do_save(s11n::storage& node) const
{
    panel_screen::do_save(node);
    // Slots go out as repeated "item" children after the base screen's fields; load reads back at
    // most the twelve slots.
    node.put_items("item", items.begin(), items.end());
}

template <>
void fixed_panel_screen<tr_scr_element, 12>::do_load(const s11n::storage& node)
{
    panel_screen::do_load(node);
    node.get_items("item", items.begin(), items.size());
}

// ---- screen ---------------------------------------------------------------------------------

trend_screen::trend_screen()
{
    // Only the colours get defaults; num stays 0, so a new screen shows no trend until a slot is
    // set.
    for (std::size_t i = 0; i < slot_count; ++i) {
        items[i].color = slot_defaults[i].color;
        items[i].txt_color = slot_defaults[i].txt_color;
    }
}

std::uint16_t trend_screen::default_color(std::size_t i)
{
    return i < slot_defaults.size() ? slot_defaults[i].color : 0;
}

bool trend_screen::in_use() const
{
    return std::any_of(items.begin(), items.end(), [](const tr_scr_element& e) { return e.num != 0; });
}

bool trend_screen::compare(validator* report, const trend_screen& other) const
{
    const validator::scope s(report, this);
    bool ok = s.check(vertical_shift == other.vertical_shift, tr_utf8("trend_screen", "Vertical shift"));
    ok = s.check(vertical_scale == other.vertical_scale, tr_utf8("trend_screen", "Vertical scale")) && ok;
    // The period is compared by its numeric value.
    ok = s.check(period.value() == other.period.value(), tr_utf8("trend_screen", "{Period")) && ok;
    for (std::size_t i = 0; i < slot_count; ++i)
        ok = items[i].compare(report, other.items[i], *this) && ok;
    return ok;
}

void trend_screen::do_save(s11n::storage& node) const
{
    fixed_panel_screen<tr_scr_element, 12>::do_save(node);
    node.put("vertical_shift", vertical_shift);
    node.put("vertical_scale", vertical_scale);
    period.put(node, "period");
}

void trend_screen::do_load(const s11n::storage& node)
{
    fixed_panel_screen<tr_scr_element, 12>::do_load(node);
    node.get("vertical_shift", vertical_shift);
    node.get("vertical_scale", vertical_scale);
    s11n::storage::const_iterator it;
    if (node.find("period", false, it))
        period.load(*it);
}

void trend_screen::do_validate(validator& store)
{
    // What the record cannot carry would reach the panel as another value.
    if (vertical_scale > max_vertical_scale)
        store.add(false, tr_utf8("validator", "Vertical scale out of bounds"), this, 0);
    if (vertical_shift > max_vertical_shift)
        store.add(false, tr_utf8("validator", "Vertical shift out of bounds"), this, 0);
    // Without a panel no trend can be found, so every numbered slot is then reported as missing.
    const panel* p = find_parent_panel(*this);
    bool has_trend = false;
    for (std::size_t i = 0; i < slot_count; ++i) {
        const std::uint32_t n = items[i].num;
        if (n == 0)
            continue;
        has_trend = true;
        const int field = static_cast<int>(i);
        // Slot numbers count from 1; a number above the list's count, say 30 while 24 trends are
        // in use, finds no trend.
        const trend* t = p != nullptr && n <= p->trends.get_count() ? &p->trends[n - 1] : nullptr;
        // The trend's number, whatever its caption.
        const std::string name = tr_utf8("zelta7", "Trend") + " " + std::to_string(n);
        if (t == nullptr)
            store.add(false, tr_format("validator", "%s doesn't exist", name), this, field);
        else if (!t->enabled)
            store.add(false, tr_format("validator", "%s is disabled", name), this, field, validator::warning);
    }
    if (!has_trend)
        store.add(false, tr_utf8("validator", "No any trends"), this, 0, validator::warning);
}

// ---- record ---------------------------------------------------------------------------------

std::uint32_t trend_screen_record_size(const panel& p)
{
    return p.ver.modpo >= trend_screen::colour_version ? trend_screen::record_size : trend_screen::record_size_70;
}

void encode_trend_screen(const trend_screen& screen, std::uint8_t* record, std::uint32_t size)
{
    panel_text_encode(screen.caption, record, trend_caption_size);
    // Validation refuses what the fields cannot hold; a screen written unvalidated gets the
    // nearest value they can.
    const std::uint32_t shift = std::min(screen.vertical_shift, trend_screen::max_vertical_shift);
    // The scale code is (100 - scale) / 10: scale 30 gives 7, while scale 35 gives 6 and reads
    // back as 40.
    const std::uint32_t scale = std::min(screen.vertical_scale, trend_screen::max_vertical_scale);
    record[19] = static_cast<std::uint8_t>((shift / 5) & 0x1F);
    // The period's value takes the high four bits of byte 20; the table's values 0 to 7 fit.
    const std::uint32_t period = screen.period.find().value;
    record[20] = static_cast<std::uint8_t>((((trend_screen::max_vertical_scale - scale) / 10) & 0x0F)
                                           | (period & 0x0F) << 4);
    for (std::size_t i = 0; i < trend_screen::slot_count; ++i)
        record[trend_numbers_offset + i] = static_cast<std::uint8_t>(screen.items[i].num & 0xFF);
    // A short record ends after the trend numbers, so no colours are written into it.
    if (size < trend_screen::record_size)
        return;
    for (std::size_t i = 0; i < trend_screen::slot_count; ++i) {
        color565_store(record + trend_colours_offset + 2 * i, screen.items[i].color);
        record[trend_text_colours_offset + i] = static_cast<std::uint8_t>(screen.items[i].txt_color & 0xFF);
    }
}

void decode_trend_screen(trend_screen& screen, const std::uint8_t* record, std::uint32_t size)
{
    screen.set_caption(panel_text_decode(record, trend_caption_size));
    screen.vertical_shift = (record[19] & 0x1Fu) * 5;
    // Codes 11 to 15 name no scale the panel offers: the smallest one.
    const std::uint32_t n = std::min<std::uint32_t>(record[20] & 0x0Fu, 10);
    screen.vertical_scale = (10 - n) * 10;
    screen.period = trend_period(static_cast<std::uint32_t>(record[20] >> 4));
    for (std::size_t i = 0; i < trend_screen::slot_count; ++i)
        screen.items[i].num = record[trend_numbers_offset + i];
    // From a short record the slots keep the colours the screen already held, such as the defaults
    // of a new screen.
    if (size < trend_screen::record_size)
        return;
    for (std::size_t i = 0; i < trend_screen::slot_count; ++i) {
        screen.items[i].color = color565_load(record + trend_colours_offset + 2 * i);
        screen.items[i].txt_color = record[trend_text_colours_offset + i];
    }
}

// ---- group ----------------------------------------------------------------------------------

void trend_screens::do_write(protocol& p)
{
    const panel& pn = trend_owner_panel(*this);
    const std::uint32_t r = trend_screen_record_size(pn);
    write_screen_count(p, pn.image_address(panel_header_base) + trend_count_offset, *this, size(), capacity);
    // The count is written even when it is zero, so an empty group clears the panel's count
    // without touching the records.
    if (empty())
        return;
    // One zeroed buffer holds all records, so bytes that no field sets, such as byte 21, go out as
    // zero, as encode_trend_screen expects.
    std::vector<std::uint8_t> records(size() * r, 0);
    for (std::size_t i = 0; i < size(); ++i)
        encode_trend_screen(at(i), records.data() + i * r, r);
    p.write_memory(pn.image_address(trend_records_base), records.data(), static_cast<std::uint32_t>(records.size()));
}

void trend_screens::do_read(protocol& p)
{
    const panel& pn = trend_owner_panel(*this);
    const std::uint32_t r = trend_screen_record_size(pn);
    const std::uint8_t n = read_screen_count(p, pn.image_address(panel_header_base) + trend_count_offset, *this, capacity);
    // The list is resized to the device's count before decoding, so at(i) exists for every record
    // read.
    resize(n);
    if (n == 0)
        return;
    std::vector<std::uint8_t> records(n * r, 0);
    p.read_memory(pn.image_address(trend_records_base), records.data(), static_cast<std::uint32_t>(records.size()));
    for (std::size_t i = 0; i < n; ++i)
        decode_trend_screen(at(i), records.data() + i * r, r);
}

void trend_screens::do_verify(validator& report, protocol& p)
{
    // The device's screens are read into the group of a copied panel root, so this group keeps the
    // project's values while verify compares the two.
    panel_root_copy copy(p, trend_owner_panel(*this));
    trend_screens& theirs = copy.target().screens.trends();
    theirs.read(p);
    items_type::verify(&report, theirs, this);
}
