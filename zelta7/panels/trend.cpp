/*
 * Builds the value tables behind a trend's settings and handles the trends an operator panel
 * records. Each trend packs into one fixed record in the panel image. A trend_list keeps 24, 48 or
 * 72 trends active and writes their count as a code in a header byte before the records. The
 * list's memory_percent sums an estimated flash share for each active trend, with one formula for
 * panel_1601 and another for other panels, and validation flags a total above 100. Reading takes
 * the count first and then decodes the records. Verifying reads the device's list into a separate
 * root copy and compares it item by item.
 */
#include "zelta7/panels/trend.h"

#include "comm/panel_text_codec.h"
#include "comm/protocol.h"
#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/text_encoding.h"
#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- enumerations ---------------------------------------------------------------------------

std::vector<trend_length_definition::row> trend_length_definition::build()
{
    // Each length row carries its day count besides value, key and caption.
    const auto r = [](std::uint32_t v, const char* key, std::string caption, std::uint32_t days) {
        row x;
        x.value = v;
        x.key = key;
        x.caption = std::move(caption);
        x.days = days;
        return x;
    };
    // Eleven lengths, values 0 to 10; a month counts as 30 days here.
    return {
        r(0, "1d", tr_utf8("zelta7", "1 day"), 1),
        r(1, "2d", tr_utf8("zelta7", "2 days"), 2),
        r(2, "3d", tr_utf8("zelta7", "3 days"), 3),
        r(3, "4d", tr_utf8("zelta7", "4 days"), 4),
        r(4, "5d", tr_utf8("zelta7", "5 days"), 5),
        r(5, "10d", tr_utf8("zelta7", "10 days"), 10),
        r(6, "1m", tr_utf8("zelta7", "1 month"), 30),
        r(7, "2m", tr_utf8("zelta7", "2 monthes"), 60),
        r(8, "3m", tr_utf8("zelta7", "3 monthes"), 90),
        r(9, "6m", tr_utf8("zelta7", "6 monthes"), 180),
        r(10, "1y", tr_utf8("zelta7", "1 year"), 360),
    };
}

std::vector<tagged_enum_row> trend_store_definition::build()
{
    return {
        { 0, "always", tr_utf8("zelta7", "All") },
        { 1, "warn", tr_utf8("zelta7", "Warning") },
        { 2, "err", tr_utf8("zelta7", "Error") },
    };
}

std::vector<tagged_enum_row> trend_sample_definition::build()
{
    return {
        { 0, "val", tr_utf8("zelta7", "Value") },
        { 1, "min", tr_utf8("zelta7", "Minimum") },
        { 2, "max", tr_utf8("zelta7", "Maximum") },
        { 3, "avg", tr_utf8("zelta7", "Average") },
    };
}

std::vector<trend_period_length_definition::row> trend_period_length_definition::build()
{
    // Each pair gives the period's minutes for other panels and for panel_1601.
    static const std::uint32_t spans[8][2] = { { 5, 6 },     { 10, 13 },   { 20, 26 },   { 50, 60 },
                                               { 100, 120 }, { 300, 360 }, { 600, 780 }, { 3000, 3960 } };
    std::vector<row> rows;
    for (std::uint32_t i = 0; i < 8; ++i) {
        row x;
        x.value = i;
        x.minutes = spans[i][0];
        x.minutes_1601 = spans[i][1];
        rows.push_back(x);
    }
    return rows;
}

std::vector<flash_size_definition::row> flash_size_definition::build()
{
    const auto r = [](std::uint32_t v, const char* key, std::uint32_t a, std::uint32_t b) {
        row x;
        x.value = v;
        x.key = key;
        x.caption = key;
        x.a = a;
        x.b = b;
        return x;
    };
    // The caption repeats the key. memory_percent takes a * b - 1336 as the usable capacity, e.g.
    // 8192 * 4 - 1336 = 31432 for row 2.
    return { r(0, "48", 4096, 3), r(1, "64", 4096, 4), r(2, "128", 8192, 4) };
}

// ---- trend ----------------------------------------------------------------------------------

namespace {

// Samples per five minutes by period, and days by length, as the panel lays out its flash.
constexpr double samples_per_5min[8] = { 600, 300, 150, 60, 30, 10, 5, 1 };
// Indexed by length value; months count as 31 days here, unlike the 30 in the length rows.
constexpr std::uint32_t estimate_days[11] = { 1, 2, 3, 4, 5, 10, 31, 62, 93, 186, 366 };
// The period in half seconds.
constexpr std::uint32_t half_seconds[8] = { 1, 2, 4, 10, 20, 60, 120, 600 };

float rounded(float v)
{
    // Scale limits are written rounded to steps of 0.00001.
    const float step = 1.0f / std::pow(10.0f, 5.0f);
    return round_to_step(v, step);
}

void put_u16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put_f32(std::uint8_t* p, float v)
{
    // The float is copied in host byte order.
    std::memcpy(p, &v, 4);
}

float get_f32(const std::uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

std::string trim_right(std::string s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    return s;
}

} // namespace

trend::trend()
{
    scale.low = 0.0f;
    scale.high = 100.0f;
}

std::string trend::default_name() const
{
    return tr_utf8("zelta7", "Trend") + " " + std::to_string(index() + 1);
}

std::string trend::display_name() const
{
    const std::string name = default_name();
    if (caption.empty())
        return name;
    // The caption is split after 10 UTF-16 units, each half is right-trimmed, and the halves are
    // joined with a blank. A caption of 10 units or fewer leaves a trailing blank.
    const std::u16string text = utf8_to_utf16(caption);
    const std::u16string first = text.substr(0, std::min<std::size_t>(10, text.size()));
    const std::u16string rest = text.size() > 10 ? text.substr(10) : std::u16string();
    return name + " - " + trim_right(utf16_to_utf8(first)) + " " + trim_right(utf16_to_utf8(rest));
}

unit* trend::clone() const
{
    return new trend(*this);
}

void trend::set_caption(const std::string& text)
{
    caption = to_panel_text(text);
}

double trend::memory_percent(const version& v, std::uint32_t flash) const
{
    // Panels below software version 71 always use flash row 0, whatever size is set.
    if (v.modpo < 71)
        flash = 0;
    const auto& row = tagged_enum<flash_size_definition>::find(flash);
    // Example: period 7 (one sample per five minutes) over 1 day gives s = 288 / 2730 + 2, about
    // 2.1, so 2 units and 200 / (4096 * 3 - 1336) = 200 / 10952, about 0.018 percent.
    const double s = samples_per_5min[period.value()] * estimate_days[length.value()] * 288.0 / 2730.0 + 2.0;
    double units;
    if (s < 512) {
        units = static_cast<double>(static_cast<std::int64_t>(s));
    } else {
        // From 512 units up, n is floor((s - 1) / 512) + 1, capped at 12, and units rounds s / n
        // up to whole multiples of n. For example s = 1000 gives n = 2 and units = 501 * 2 = 1002.
        std::int64_t n = static_cast<std::int64_t>((s - 1.0) * 0.001953125 + 1.0);
        n = std::min<std::int64_t>(n, 12);
        units = static_cast<double>(static_cast<std::int64_t>(s / static_cast<double>(n) + 1.0) * n);
    }
    return units * 100.0 / (static_cast<double>(row.a) * row.b - 1336);
}

double trend::memory_percent_1601(std::uint8_t verpo) const
{
    // Software variant 1 reckons with 5 capacity blocks and the others with 8.
    const std::uint32_t k = verpo == 1 ? 5 : 8;
    // 172800 is the number of half seconds in a day, so this is the count of samples over the
    // length's days.
    const std::uint64_t samples = std::uint64_t(estimate_days[length.value()]) * 172800 / half_seconds[period.value()];
    // Example: 1 day at period 7 (600 half seconds) gives 288 samples, 576 / 2044 + 1 = 1 block,
    // rounded to 64 plus 64 = 128. That is 12800 / (128000 * 8 - 2048), about 0.0125 percent.
    std::uint64_t blocks = samples * 2 / 2044 + 1;
    if (blocks % 64 != 0)
        blocks = (blocks / 64 + 1) * 64;
    blocks += 64;
    return static_cast<double>(blocks) * 100.0 / (128000.0 * k - 2048);
}

std::pair<std::uint32_t, std::uint32_t> trend::allowed_lengths(std::uint32_t period, std::uint32_t count,
                                                               const version& v)
{
    // The range is half-open; panel_1601 allows all 11 lengths.
    if (v.modif.value() == device_code::panel_1601)
        return { 0, 11 };
    const auto& row = trend_period_definition::values().at(trend_period(period).value());
    std::uint32_t m = row.a;
    // Before version 71, the limit depends on the list size: field a for 24 trends, b for 48, c
    // otherwise.
    if (v.modpo < 71)
        m = count == 24 ? row.a : count == 48 ? row.b : row.c;
    // From version 71, three more lengths are allowed, up to length 10. For example m = 5 gives
    // last 8 and the range {0, 9}.
    const std::uint32_t last = std::min<std::uint32_t>(v.modpo >= 71 ? m + 3 : m, 10);
    return { 0, last + 1 };
}

void trend::to_device(std::uint8_t* r) const
{
    // The record is zeroed so that unused caption bytes go out as zero.
    std::memset(r, 0, record_size);
    const std::uint32_t st = store.find().value;
    const std::uint32_t sa = sample.find().value;
    const std::uint32_t pe = period.find().value;
    const std::uint32_t le = length.find().value;
    // Example: enabled, store 1 and sample 3 give 1 | 2 | 24 = 0x1B; period 2 and length 5 give
    // byte 1 = 0x52.
    r[0] = static_cast<std::uint8_t>((enabled ? 1 : 0) | ((st & 3) << 1) | ((sa & 7) << 3));
    r[1] = static_cast<std::uint8_t>((pe & 15) | ((le & 15) << 4));
    // Unlike screen records, the channel word here is the flat index itself, with no plus one.
    put_u16(r + 2, static_cast<std::uint32_t>(channel.flat_index()));
    put_f32(r + 4, rounded(scale.low));
    put_f32(r + 8, rounded(scale.high));
    panel_text_encode(caption, r + 12, 20);
}

void trend::from_device(const std::uint8_t* r)
{
    enabled = (r[0] & 1) != 0;
    store = trend_store((r[0] >> 1) & 3);
    sample = trend_sample((r[0] >> 3) & 7);
    period = trend_period(r[1] & 15);
    length = trend_length((r[1] >> 4) & 15);
    // Scale limits are taken as stored, without the rounding applied on write.
    scale.low = get_f32(r + 4);
    scale.high = get_f32(r + 8);
    set_caption(panel_text_decode(r + 12, 20));
    // The 16-bit word goes to from_flat_index unchanged, mirroring to_device.
    channel = cnumber::from_flat_index(static_cast<std::uint32_t>(r[2] | (r[3] << 8)));
}

bool trend::compare(validator* store_, const trend& other, const unit* owner) const
{
    // Messages carry the owner's id and this trend's caption.
    std::string prefix = owner != nullptr ? owner->id_text() + ": " : std::string();
    prefix += caption;
    const validator::scope s(store_, owner != nullptr ? owner : this, prefix);
    bool ok = s.check(enabled == other.enabled, tr_utf8("trend", "Enabled"));
    // When the enabled flags differ, or this trend is disabled, nothing else is compared; the
    // scale is never compared.
    if (enabled && ok) {
        ok = s.check(panel_text_equal(caption, other.caption), tr_utf8("trend", "Caption")) && ok;
        ok = s.check(channel.group == other.channel.group && channel.index == other.channel.index,
                     tr_utf8("trend", "Chan")) && ok;
        ok = s.check(period.value() == other.period.value(), tr_utf8("trend", "Period")) && ok;
        ok = s.check(length.value() == other.length.value(), tr_utf8("trend", "Lenght")) && ok;
        ok = s.check(store.value() == other.store.value(), tr_utf8("trend", "Store")) && ok;
        ok = s.check(sample.value() == other.sample.value(), tr_utf8("trend", "Sample")) && ok;
    }
    return ok;
}

void trend::do_save(s11n::storage& node) const
{
    node.put("enabled", enabled);
    node.put("caption", caption);
    node.put("channel", channel.to_text());
    scale.save(node.add_child("scale"));
    period.put(node, "period");
    length.put(node, "length");
    store.put(node, "store");
    sample.put(node, "sample");
}

void trend::do_load(const s11n::storage& node)
{
    // Keys are read into a copy and copied back field by field; a missing key keeps the current
    // value. The caption is taken as stored, without set_caption.
    trend t(*this);
    node.get("enabled", t.enabled);
    node.get("caption", t.caption);
    std::string text;
    if (node.get("channel", text))
        t.channel = cnumber::parse(text);
    s11n::storage::const_iterator it;
    if (node.find("scale", false, it))
        t.scale.load(*it);
    if (node.find("period", false, it))
        t.period.load(*it);
    if (node.find("length", false, it))
        t.length.load(*it);
    if (node.find("store", false, it))
        t.store.load(*it);
    if (node.find("sample", false, it))
        t.sample.load(*it);
    enabled = t.enabled;
    caption = t.caption;
    channel = t.channel;
    scale = t.scale;
    period = t.period;
    length = t.length;
    store = t.store;
    sample = t.sample;
}

const panel* trend::owner_panel() const
{
    const auto* list = dynamic_cast<const trend_list*>(parent());
    return list != nullptr ? list->owner_panel() : nullptr;
}

void trend::do_validate(validator& v)
{
    // Disabled trends are not validated at all.
    if (!enabled)
        return;
    v.check_channel_ref(channel, this, tr_utf8("trend", "Channel"), 0, validator::warning);
    const zelta7* r = root();
    const ::channel* ch = r != nullptr ? r->chans.find_channel(channel) : nullptr;
    // Discrete outputs of type 4 or 5 are rejected with the PWM or RIM message.
    if (channel.is_do() && ch != nullptr) {
        const auto* out = dynamic_cast<const discrete_output*>(ch);
        if (out != nullptr && (out->type.value() == 4 || out->type.value() == 5))
            v.add(false, tr_format("validator", "Channel %s can't be PWM or RIM", channel.to_text()), this, 0);
    }
    const panel* p = owner_panel();
    const auto* list = dynamic_cast<const trend_list*>(parent());
    if (p != nullptr && list != nullptr) {
        // The length is checked against the last one allowed for this period, list size and panel
        // version, comparing by seconds.
        const auto range = allowed_lengths(period.value(), list->get_count(), p->ver);
        const auto& last = trend_length::find(range.second - 1);
        if (length.definition().seconds() > last.seconds())
            v.add(false, tr_format("trend", "Len %s exceed max range value %s", length.caption(), last.caption),
                  this, 1);
    }
    // For an analog channel, the trend's scale must equal the channel's scale, or a warning is
    // added.
    if (ch != nullptr && (channel.is_ai() || channel.is_ao())) {
        const ::scale* cs = nullptr;
        if (const auto* ai = dynamic_cast<const analog_input*>(ch))
            cs = &ai->scale;
        else if (const auto* ao = dynamic_cast<const analog_output*>(ch))
            cs = &ao->scale;
        if (cs != nullptr && !scale.equals(*cs))
            v.add(false, tr_utf8("validator", "Scale don't match to chan scale"), this, 0, validator::warning);
    }
}

// ---- trend list -----------------------------------------------------------------------------

trend_list::trend_list()
{
    link_children();
}

std::string trend_list::display_name() const
{
    return tr_utf8("zelta7", "Trends");
}

unit* trend_list::clone() const
{
    return new trend_list(*this);
}

const panel* trend_list::owner_panel() const
{
    return dynamic_cast<const panel*>(parent());
}

void trend_list::set_count(std::uint32_t n)
{
    // Rounds up to a multiple of 24 and clamps to 24..72: 30 gives 48, 0 gives 24, 100 gives 72.
    std::uint32_t c = ((n + 23) / 24) * 24;
    count = std::max<std::uint32_t>(24, std::min<std::uint32_t>(c, 72));
    // All 72 trends are re-linked as children, not only the active ones.
    for (std::size_t i = 0; i < 72; ++i)
        link_child(i);
    // Active trends without a caption get their default name; with an empty caption display_name
    // gives "Trend N".
    for (std::uint32_t i = 0; i < count; ++i)
        if ((*this)[i].caption.empty())
            (*this)[i].set_caption((*this)[i].display_name());
}

double trend_list::memory_percent(const version& v) const
{
    const panel* p = owner_panel();
    // Without an owning panel, flash row 0 is assumed.
    const std::uint32_t flash = p != nullptr ? p->flash_size.value() : 0;
    double sum = 0.0;
    // Only active trends count towards the memory total.
    for (std::uint32_t i = 0; i < count; ++i)
        sum += v.modif.value() == device_code::panel_1601 ? (*this)[i].memory_percent_1601(v.verpo)
                                                          : (*this)[i].memory_percent(v, flash);
    return sum;
}

void trend_list::do_save(s11n::storage& node) const
{
    node.put("max_trends", count);
    // Only the active trends are saved.
    for (std::uint32_t i = 0; i < count; ++i)
        (*this)[i].save(node.add_child("trend"));
}

void trend_list::do_load(const s11n::storage& node)
{
    std::uint32_t n = 0;
    // A missing "max_trends" leaves n at 0, so set_count makes the list 24 long.
    node.get("max_trends", n);
    set_count(n);
    std::uint32_t i = 0;
    for (const s11n::storage& child : node) {
        if (i >= count)
            break;
        // Only the first count "trend" children are loaded; trends without one keep the caption
        // set_count gave them.
        if (child.name() == "trend")
            (*this)[i++].load(child);
    }
}

namespace {

std::uint32_t capacity_address(const panel& p)
{
    // Byte 3 after image address 2048 holds the trend capacity code in bits 2 to 4.
    return p.image_address(2048) + 3;
}

} // namespace

void trend_list::do_write(protocol& pr)
{
    const panel* p = owner_panel();
    if (p == nullptr)
        return;
    std::uint8_t byte = 0;
    // Read-modify-write: the byte is read first so that bits outside 2 to 4 keep their device
    // values.
    pr.read_memory(capacity_address(*p), &byte, 1);
    // Code 0, 1 or 2 stands for 24, 48 or 72 trends.
    const std::uint32_t code = std::min<std::uint32_t>(count / 24 - 1, 2);
    byte = static_cast<std::uint8_t>((byte & ~0x1Cu) | (code << 2));
    pr.write_memory(capacity_address(*p), &byte, 1);
    const std::uint32_t base = p->image_address(76648);
    // Only active trends are written, one record per write; records past count keep what the
    // device holds.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t record[trend::record_size];
        (*this)[i].to_device(record);
        pr.write_memory(base + trend::record_size * i, record, trend::record_size);
    }
}

void trend_list::do_read(protocol& pr)
{
    const panel* p = owner_panel();
    if (p == nullptr)
        return;
    std::uint8_t byte = 0;
    pr.read_memory(capacity_address(*p), &byte, 1);
    // A code above 2 is treated as 2, so n is always 24, 48 or 72.
    const std::uint32_t n = (std::min<std::uint32_t>((byte >> 2) & 7, 2) + 1) * 24;
    std::vector<std::uint8_t> data(n * trend::record_size);
    pr.read_memory(p->image_address(76648), data.data(), static_cast<std::uint32_t>(data.size()));
    // set_count runs after the record read; from_device then replaces every caption set_count
    // filled.
    set_count(n);
    for (std::uint32_t i = 0; i < count; ++i)
        (*this)[i].from_device(data.data() + trend::record_size * i);
}

void trend_list::do_verify(validator& report, protocol& pr)
{
    const panel* p = owner_panel();
    if (p == nullptr)
        return;
    panel_root_copy copy(pr, *p);
    copy.target().trends.read(pr);
    const trend_list& other = copy.target().trends;
    const validator::scope s(&report, this, id_text());
    // A size mismatch is reported, and the items are still compared.
    s.check(count == other.count, tr_utf8("trend_list", "Size"));
    items_type::verify(&report, other, this);
}

void trend_list::do_validate(validator& v)
{
    const panel* p = owner_panel();
    // The sum is checked only when there is an owning panel.
    if (p != nullptr && memory_percent(p->ver) > 100.0)
        v.add(false, tr_utf8("validator", "Trends memory limit exceeded."), this, 0);
    for (std::uint32_t i = 0; i < count; ++i)
        (*this)[i].validate(v);
}
