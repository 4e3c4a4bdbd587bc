/*
 * Models a cyclogram stage as a header plus a list of stage_param items. The header holds start
 * and stop references, length, loop count, successor, a timed start and per-panel settings. Each
 * stage_param binds one reference to a list of stage_point actions. Every level saves to and loads
 * from s11n storage, loading into a copy that is assigned only at the end. stage::pack writes a
 * 16-byte header followed by each parameter's reference, byte count and point words. stage::unpack
 * reads that layout back, failing the reader on counts above max_params or max_points. compare
 * checks two stages field by field through a validator scope, and is_default uses it against a
 * fresh stage.
 */
#include "zelta7/process/stage.h"

#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/version.h"
#include "zelta7/process/area_buffer.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/format.hpp>

#include <cstring>
#include <utility>

namespace {

using act = stage_point_action_definition;

// index is 0-based and shown 1-based: ("Stage", 2) gives "Stage 3".
std::string numbered(const std::string& word, std::uint32_t index)
{
    return word + (boost::format(" %d") % static_cast<std::int32_t>(index + 1u)).str();
}

void put_duration(s11n::storage& node, const char* key, const duration& d)
{
    // Written in boost's simple text form, which get_duration parses back.
    node.put(key, boost::posix_time::to_simple_string(d));
}

void get_duration(const s11n::storage& node, const char* key, duration& d)
{
    std::string text;
    // A missing key leaves d unchanged.
    if (node.get(key, text))
        d = boost::posix_time::duration_from_string(text);
}

// Whole seconds times ten: the device's tenths, the fraction of a second dropped.
std::uint32_t tenths(const duration& d)
{
    // 90.7 s gives 900, not 907.
    return static_cast<std::uint32_t>(d.total_seconds() * 10);
}

std::uint32_t float_bits(float v)
{
    // area_writer rounds to the five-decimal grid as every real for the device.
    area_writer w;
    w.real(v);
    // The last byte is widened to 32 bits before the shift so that bit 31 lands in an unsigned
    // value. The result is the little-endian word the writer produced.
    return w.bytes[0] | w.bytes[1] << 8 | w.bytes[2] << 16 | std::uint32_t(w.bytes[3]) << 24;
}

float bits_float(std::uint32_t bits)
{
    float v;
    // The bits are copied unchanged, with no rounding on the way back.
    std::memcpy(&v, &bits, 4);
    return v;
}

} // namespace

// ---- enumerations ---------------------------------------------------------------------------

std::vector<tagged_enum_row> stage_point_type_definition::build()
{
    return {
        {event, "event", tr_utf8("cyclogram", "Event")},
        {time, "time", tr_utf8("cyclogram", "Time")},
    };
}

std::vector<tagged_enum_row> stage_point_action_definition::build()
{
    // allowed_actions drops the rows whose value exceeds set_task_func for a 785 or 801 with a
    // letter before 'S'.
    return {
        {none, "none", tr_utf8("cyclogram", "None")},
        {set_hand, "set_hand", tr_utf8("cyclogram", "Set Hand mode")},
        {set_auto, "set_auto", tr_utf8("cyclogram", "Set Auto mode")},
        {set_c, "set_c", tr_utf8("cyclogram", "Set C mode")},
        {set_p, "set_p", tr_utf8("cyclogram", "Set P mode")},
        {set_group1, "set_group1", tr_utf8("cyclogram", "Set group1")},
        {set_group2, "set_group2", tr_utf8("cyclogram", "Set group2")},
        {set_hand_value, "set_hand_value", tr_utf8("cyclogram", "Set Hand value")},
        {set_auto_value, "set_auto_value", tr_utf8("cyclogram", "Set Auto value")},
        {set_task_func, "set_task_func", tr_utf8("cyclogram", "Set task Func")},
        {disable_auto_mode, "disable_auto_mode", tr_utf8("cyclogram", "Disable auto mode")},
        {enable_auto_mode, "enable_auto_mode", tr_utf8("cyclogram", "Enable auto mode")},
        {disable_prog_mode, "disable_prog_mode", tr_utf8("cyclogram", "Disable prog mode")},
        {enable_prog_mode, "enable_prog_mode", tr_utf8("cyclogram", "Enable prog mode")},
    };
}

// ---- stage_point ----------------------------------------------------------------------------

std::vector<tagged_enum_row> stage_point::allowed_actions(const cnumber& chan, const version& processor)
{
    // Inputs and outputs get fixed value lists with empty tags; the value is what pack stores in
    // the action bits.
    if (chan.is_input())
        return {
            {0, "", tr_utf8("cyclogram", "None")},
            {1, "", tr_utf8("cyclogram", "Exclude from blocked outputs")},
            {2, "", tr_utf8("cyclogram", "Include in logic")},
        };
    if (chan.is_do())
        return {
            {0, "", tr_utf8("cyclogram", "None")},
            {1, "", tr_utf8("cyclogram", "Set to 0")},
            {2, "", tr_utf8("cyclogram", "Set to 1")},
            {3, "", tr_utf8("cyclogram", "Invert")},
        };
    if (chan.is_ao())
        return {
            {0, "", tr_utf8("cyclogram", "None")},
            {1, "", tr_utf8("cyclogram", "Exclude from blocked outputs")},
            {2, "", tr_utf8("cyclogram", "Include in logic")},
            {3, "", tr_utf8("cyclogram", "Set value")},
        };
    // A 785 or 801 with a letter before 'S' gets only the actions up to set_task_func; other
    // processors get the full list.
    if (chan.is_regulator()) {
        const auto& all = tagged_enum<act>::definitions();
        const std::uint32_t type = processor.modif.value();
        const bool old = (type == device_code::processor_785 || type == device_code::processor_801)
            && processor.modpo < 'S';
        std::vector<tagged_enum_row> rows;
        for (const tagged_enum_row& r : all)
            if (!old || r.value <= act::set_task_func)
                rows.push_back({r.value, "", r.caption});
        return rows;
    }
    if (chan.is_stage())
        return {
            {0, "", tr_utf8("cyclogram", "None")},
            {1, "", tr_utf8("cyclogram", "Start")},
            {2, "", tr_utf8("cyclogram", "Stop")},
            {3, "", tr_utf8("cyclogram", "Pause")},
            {4, "", tr_utf8("cyclogram", "Resume")},
        };
    // Any other kind of reference allows no action.
    return {};
}

std::string stage_point::point_caption(std::uint32_t index)
{
    // Point 1 for index 0.
    return tr_format("stage_point", "Point %d", static_cast<int>(index + 1u));
}

void stage_point::save(s11n::storage& node) const
{
    node.put("type", type);
    put_duration(node, "time", time);
    node.put("event", event.to_text());
    node.put("action", action);
    node.put("value", value);
    node.put("func", func.to_text());
}

void stage_point::load(const s11n::storage& node)
{
    // Keys missing from the node keep the current values; event and func are parsed from their
    // text.
    node.get("type", type);
    get_duration(node, "time", time);
    std::string text;
    if (node.get("event", text))
        event = cnumber::parse(text);
    node.get("action", action);
    node.get("value", value);
    if (node.get("func", text))
        func = cnumber::parse(text);
}

std::uint32_t stage_point::pack() const
{
    std::uint32_t low;
    // Bit 31 marks an event, and bits 27-30 hold the action. Bits 0-26 hold the event's offset
    // from the first digital output, or the time in tenths. A time point at 12 s with action 2
    // gives 120 | 2 << 27.
    if (is_event())
        low = static_cast<std::uint32_t>(event.flat_index() - static_cast<std::int32_t>(cnumber::do_base));
    else
        low = tenths(time);
    return (low & 0x07FFFFFFu) | (action.value() & 0xFu) << 27 | (is_event() ? 0x80000000u : 0u);
}

std::uint32_t stage_point::pack_value(const cnumber& chan) const
{
    // Only regulators and analog outputs carry a value word (point_size 8). The word is 0 for
    // actions that take no value.
    const std::uint32_t a = action.value();
    if (chan.is_regulator()) {
        if (a == act::set_hand_value || a == act::set_auto_value)
            return float_bits(value);
        // A task function is packed as group << 16 | index, or all ones for none.
        if (a == act::set_task_func)
            return func.is_valid() ? (func.group << 16 | (func.index & 0xFFFFu)) : 0xFFFFFFFFu;
        return 0;
    }
    if (chan.is_ao() && a == aout_set_value_action)
        return float_bits(value);
    return 0;
}

void stage_point::unpack(std::uint32_t word)
{
    // Inverse of pack; a time comes back in whole seconds, so 125 tenths reads as 12 s.
    action = tagged_enum<stage_point_action_definition>((word >> 27) & 0xFu);
    type = (word & 0x80000000u) ? stage_point_type_definition::event : stage_point_type_definition::time;
    const std::uint32_t low = word & 0x07FFFFFFu;
    if (is_event())
        event = cnumber::from_flat_index(low + cnumber::do_base);
    else
        time = boost::posix_time::seconds(low / 10);
}

void stage_point::unpack_value(const cnumber& chan, std::uint32_t word)
{
    // Other actions leave value and func as they were.
    const std::uint32_t a = action.value();
    if (chan.is_regulator()) {
        if (a == act::set_hand_value || a == act::set_auto_value)
            value = bits_float(word);
        else if (a == act::set_task_func)
            func = word == 0xFFFFFFFFu ? cnumber() : cnumber(word >> 16, word & 0xFFFFu);
    } else if (chan.is_ao() && a == aout_set_value_action) {
        value = bits_float(word);
    }
}

// ---- stage_param ----------------------------------------------------------------------------

stage_param::stage_param() = default;
// The items and chan are copied along with the leaf part.
stage_param::stage_param(const stage_param& other) : leaf_unit(other), item_list(other), chan(other.chan) {}

stage_param& stage_param::operator=(const stage_param& other)
{
    if (this != &other) {
        leaf_unit::operator=(other);
        // The item list is copied by assigning items_ directly; the base assignment covers only
        // the leaf part.
        items_ = other.items_;
        chan = other.chan;
    }
    return *this;
}

stage_param::~stage_param() = default;

std::string stage_param::format_id(std::uint32_t index)
{
    // STG_PARAM1 for index 0.
    return (boost::format("STG_PARAM%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::uint32_t stage_param::point_size(const cnumber& chan) noexcept
{
    // Regulators and analog outputs store a value word after each point word.
    return chan.is_regulator() || chan.is_ao() ? 8 : 4;
}

std::string stage_param::display_name() const
{
    const std::string word = tr_utf8("cyclogram", "Stage parameter");
    const int i = index();
    // A parameter outside a list shows only the word.
    if (i < 0)
        return word;
    const zelta7* root = this->root();
    const auto with = [&](const std::string& name) {
        return word + (boost::format(" %d: %s") % (i + 1) % name).str();
    };
    // The bound reference is named by the first match: a channel, then a stage within range, then
    // a regulator within range. Otherwise only the number is shown.
    if (root) {
        if (const channel* ch = root->chans.find_channel(chan))
            return with(ch->display_name());
        if (chan.is_stage() && chan.index < root->stages.size())
            return with(root->stages.at(chan.index).display_name());
        if (chan.is_regulator() && chan.index < root->regs.size())
            return with(root->regs.at(chan.index).display_name());
    }
    return word + (boost::format(" %d") % (i + 1)).str();
}

std::string stage_param::id_text() const
{
    return format_id(static_cast<std::uint32_t>(index()));
}

unit* stage_param::clone() const
{
    return new stage_param(*this);
}

bool stage_param::compare(validator* store, const stage_param& other, const std::string& prefix) const
{
    const validator::scope s(store, this, prefix);
    // Each check runs before && ok, so every mismatch is reported even after the first failure.
    bool ok = s.check(chan.group == other.chan.group && chan.index == other.chan.index,
                      tr_utf8("stage_param", "Chan"));
    ok = s.check(size() == other.size(), tr_utf8("stage_param", "Size")) && ok;
    for (std::size_t j = 0; j < size() && j < other.size(); ++j) {
        const stage_point& a = items_[j];
        const stage_point& b = other.items_[j];
        const std::string point = (boost::format("%s: ") % stage_point::point_caption(static_cast<std::uint32_t>(j))).str();
        ok = s.check(a.action.value() == b.action.value(), point + tr_utf8("stage_param", "Action")) && ok;
        ok = s.check(a.type.value() == b.type.value(), point + tr_utf8("stage_param", "Type")) && ok;
        // Whether event or time is compared follows this side's type; a type mismatch is already
        // reported above.
        if (a.is_event())
            ok = s.check(a.event.group == b.event.group && a.event.index == b.event.index,
                         point + tr_utf8("stage_param", "Event"))
                && ok;
        else
            ok = s.check(a.time == b.time, point + tr_utf8("stage_param", "Time")) && ok;
        // Values are compared only for regulator parameters.
        if (chan.is_regulator())
            ok = s.check(float_equal(a.value, b.value), point + tr_utf8("stage_param", "Value")) && ok;
    }
    return ok;
}

void stage_param::pack(area_writer& out) const
{
    // The header is the reference's flat index in 16 bits, then the byte size of the points: 3
    // points on an analog output give 24.
    out.u16(static_cast<std::uint32_t>(chan.flat_index()));
    const std::uint32_t k = point_size(chan);
    out.u8(k * static_cast<std::uint32_t>(size()));
    for (const stage_point& pt : items_) {
        out.u32(pt.pack());
        if (k == 8)
            out.u32(pt.pack_value(chan));
    }
}

void stage_param::unpack(area_reader& in)
{
    const std::uint32_t flat = in.u16();
    // 0xFFFF is the flat index of no reference.
    chan = flat == 0xFFFFu ? cnumber() : cnumber::from_flat_index(flat);
    const std::uint32_t k = point_size(chan);
    // The byte count divided by the point size gives the number of points: 24 bytes of 8 give 3.
    const std::uint32_t n = in.u8() / k;
    // A count above max_points marks the reader as failed.
    if (n > max_points)
        in.fail();
    items_.resize(n);
    for (stage_point& pt : items_) {
        pt.unpack(in.u32());
        if (k == 8)
            pt.unpack_value(chan, in.u32());
    }
}

void stage_param::do_save(s11n::storage& node) const
{
    node.put("chan", chan.to_text());
    for (const stage_point& pt : items_)
        pt.save(node.add_child("point"));
}

void stage_param::do_load(const s11n::storage& node)
{
    // The copy starts with its items cleared. The items and chan are replaced only once all points
    // have loaded, and at most max_points point children count.
    stage_param loaded(*this);
    loaded.items_.clear();
    std::string text;
    if (node.get("chan", text))
        loaded.chan = cnumber::parse(text);
    for (const s11n::storage& child : node) {
        if (loaded.size() >= max_points)
            break;
        if (child.name() != "point")
            continue;
        stage_point pt;
        pt.load(child);
        loaded.items_.push_back(pt);
    }
    items_ = std::move(loaded.items_);
    chan = loaded.chan;
}

// A parameter's image is written and read by its stage's pack and unpack, so these steps do
// nothing.
void stage_param::do_write(protocol&) {}
void stage_param::do_read(protocol&) {}
void stage_param::do_verify(validator&, protocol&) {}
void stage_param::do_validate(validator&) {}

// ---- stage_panel_settings -------------------------------------------------------------------

void stage_panel_settings::set_caption(const std::string& text)
{
    // The caption is kept in panel form, and compare checks it with panel_text_equal.
    caption_ = to_panel_text(text);
}

void stage_panel_settings::save(s11n::storage& node) const
{
    node.put("enabled", enabled);
    node.put("caption", caption_, true);
    node.put("start_enabled", start_enabled);
    node.put("pause_enabled", pause_enabled);
    node.put("arch", arch);
    node.put("confirm", confirm);
}

void stage_panel_settings::load(const s11n::storage& node)
{
    node.get("enabled", enabled);
    std::string text;
    if (node.get("caption", text))
        set_caption(text);
    // Settings saved without start_enabled or pause_enabled take the value of arch for them.
    node.get("arch", arch);
    if (!node.get("start_enabled", start_enabled))
        node.get("arch", start_enabled);
    if (!node.get("pause_enabled", pause_enabled))
        node.get("arch", pause_enabled);
    node.get("confirm", confirm);
}

bool stage_panel_settings::compare(validator* store, const stage_panel_settings& other,
                                   const unit* owner, const std::string& prefix) const
{
    const validator::scope s(store, owner, prefix);
    // Once enabled differs, the other settings are not compared.
    if (!s.check(enabled == other.enabled, tr_utf8("cyclogram", "Enabled")))
        return false;
    bool ok = s.check(panel_text_equal(caption_, other.caption_), tr_utf8("cyclogram", "Caption"));
    ok = s.check(arch == other.arch, tr_utf8("cyclogram", "Arch enabled")) && ok;
    ok = s.check(start_enabled == other.start_enabled, tr_utf8("cyclogram", "Start enabled")) && ok;
    ok = s.check(pause_enabled == other.pause_enabled, tr_utf8("cyclogram", "Pause enabled")) && ok;
    ok = s.check(confirm == other.confirm, tr_utf8("cyclogram", "Confirm")) && ok;
    return ok;
}

// ---- stage ----------------------------------------------------------------------------------

stage::stage()
{
    // Links the items, as every copy and assignment does.
    link_children();
}

stage::stage(const stage& other)
    : unit_list(other),
      is_enabled(other.is_enabled),
      caption(other.caption),
      description(other.description),
      is_arch(other.is_arch),
      start(other.start),
      stop(other.stop),
      is_infinite(other.is_infinite),
      length(other.length),
      loop_count(other.loop_count),
      next(other.next),
      is_timed(other.is_timed),
      start_time(other.start_time),
      days(other.days),
      is_auto(other.is_auto),
      psettings(other.psettings),
      copy(other.copy)
{
    link_children();
}

stage& stage::operator=(const stage& other)
{
    if (this != &other) {
        unit_list::operator=(other);
        is_enabled = other.is_enabled;
        caption = other.caption;
        description = other.description;
        is_arch = other.is_arch;
        start = other.start;
        stop = other.stop;
        is_infinite = other.is_infinite;
        length = other.length;
        loop_count = other.loop_count;
        next = other.next;
        is_timed = other.is_timed;
        start_time = other.start_time;
        days = other.days;
        is_auto = other.is_auto;
        psettings = other.psettings;
        copy = other.copy;
        // Relinks only after all fields are assigned.
        link_children();
    }
    return *this;
}

stage::~stage() = default;

std::string stage::format_id(std::uint32_t index)
{
    // STG1 for index 0; id_pattern matches this form in any letter case.
    return (boost::format("STG%d") % static_cast<std::int32_t>(index + 1u)).str();
}

// Two capture groups: the letters and the number.
std::string stage::id_pattern() { return "([Ss][Tt][Gg])(\\d+)"; }

std::string stage::default_caption(std::uint32_t index)
{
    return numbered(tr_utf8("cyclogram", "Stage"), index);
}

std::string stage::caption_or_default() const
{
    // An empty caption falls back to the numbered default.
    if (!caption.empty())
        return caption;
    return default_caption(static_cast<std::uint32_t>(index()));
}

std::string stage::display_name() const
{
    const int i = index();
    // Outside a list only the word is shown.
    if (i < 0)
        return tr_utf8("cyclogram", "Stage");
    const std::string name = default_caption(static_cast<std::uint32_t>(i));
    const int panel = first_panel();
    std::string shown;
    // The shown name is the first enabled panel's caption, else the stage caption, else the
    // default. Runs of blanks are collapsed, giving for example "Stage 3 - Mixing".
    if (panel >= 0 && !psettings[static_cast<std::size_t>(panel)].caption().empty())
        shown = collapse_blanks(psettings[static_cast<std::size_t>(panel)].caption());
    else if (!caption.empty())
        shown = collapse_blanks(caption);
    else
        shown = name;
    return (boost::format("%s - %s") % name % shown).str();
}

std::string stage::id_text() const
{
    return format_id(static_cast<std::uint32_t>(index()));
}

unit* stage::clone() const
{
    return new stage(*this);
}

int stage::first_panel() const
{
    // Returns -1 when no panel is enabled.
    for (std::size_t i = 0; i < panels; ++i)
        if (psettings[i].enabled)
            return static_cast<int>(i);
    return -1;
}

bool stage::is_default() const
{
    // Compares with a fresh stage without a validator, so panel settings and a disabled stage's
    // fields count too.
    return compare(nullptr, stage());
}

void stage::assign_panel_settings(const stage& other)
{
    // Only the per-panel settings are copied; copy is left alone.
    psettings = other.psettings;
}

bool stage::compare(validator* store, const stage& other, const std::string& prefix) const
{
    const validator::scope s(store, this, prefix);
    // With a validator, a stage disabled on either side is compared only for enabled.
    bool ok = s.check(is_enabled == other.is_enabled, tr_utf8("stage", "Enabled"));
    if (store && !(is_enabled && other.is_enabled))
        return ok;
    const auto same = [](const cnumber& a, const cnumber& b) { return a.group == b.group && a.index == b.index; };
    ok = s.check(is_arch == other.is_arch, tr_utf8("stage", "Arch")) && ok;
    ok = s.check(same(start, other.start), tr_utf8("stage", "Start")) && ok;
    ok = s.check(same(stop, other.stop), tr_utf8("stage", "Stop")) && ok;
    ok = s.check(is_infinite == other.is_infinite, tr_utf8("stage", "Infinite")) && ok;
    // Length, loop count and successor matter only for a finite stage, and start time and days
    // only for a timed one. Both conditions are judged by this side.
    if (!is_infinite) {
        ok = s.check(length == other.length, tr_utf8("stage", "Length")) && ok;
        ok = s.check(loop_count == other.loop_count, tr_utf8("stage", "Loop count")) && ok;
        ok = s.check(next == other.next, tr_utf8("stage", "Next")) && ok;
    }
    ok = s.check(is_timed == other.is_timed, tr_utf8("stage", "Timed")) && ok;
    if (is_timed) {
        ok = s.check(start_time == other.start_time, tr_utf8("stage", "Start time")) && ok;
        ok = s.check(days == other.days, tr_utf8("stage", "Days")) && ok;
    }
    ok = s.check(is_auto == other.is_auto, tr_utf8("stage", "Auto")) && ok;
    // Panel settings are folded into one check only when no validator collects the details.
    if (!store)
        ok = s.check(compare_panel_settings(nullptr, other, prefix), tr_utf8("stage", "Psettings")) && ok;
    ok = s.check(size() == other.size(), tr_utf8("item_list", "Items count")) && ok;
    // Parameters are compared by position, as far as the shorter list goes.
    for (std::size_t i = 0; i < size() && i < other.size(); ++i)
        ok = items_[i].compare(store, other.items_[i], prefix) && ok;
    return ok;
}

bool stage::compare_panel_settings(validator* store, const stage& other, const std::string& prefix) const
{
    const validator::scope s(store, this, prefix);
    bool ok = s.check(copy == other.copy, tr_utf8("stage", "Copy"));
    for (std::size_t i = 0; i < panels; ++i)
        ok = psettings[i].compare(store, other.psettings[i], this, prefix) && ok;
    return ok;
}

std::uint32_t stage::image_size() const
{
    // The header is 16 bytes: three 16-bit words, one 32-bit length and six single bytes, as pack
    // writes them.
    std::uint32_t n = 16;
    for (const stage_param& p : items_)
        n += p.image_size();
    return n;
}

void stage::pack(area_writer& out, char letter) const
{
    // References are stored as flat index + 1, and unpack reads 0 as no reference.
    out.u16(static_cast<std::uint32_t>(start.flat_index() + 1));
    out.u16(static_cast<std::uint32_t>(stop.flat_index() + 1));
    // The length word is 0 for a disabled stage, all ones for an infinite one and otherwise
    // tenths. An infinite stage stores 0 loops.
    out.u16(is_infinite ? 0u : loop_count);
    out.u32(!is_enabled ? 0u : is_infinite ? 0xFFFFFFFFu : tenths(length));
    const std::uint64_t us = static_cast<std::uint64_t>(start_time.total_microseconds());
    // The start time is stored as hours, minutes and seconds: 06:30:15 gives 6, 30 and 15. Bit 7
    // of the hour byte is the auto flag.
    out.u8(((us / 3600000000ull) & 0x7Fu) | (is_auto ? 0x80u : 0u));
    out.u8((us / 60000000ull) % 60);
    out.u8((us / 1000000ull) % 60);
    // Days sit in bits 0-6 and the timed flag in bit 7.
    out.u8(static_cast<std::uint32_t>(days.to_ulong()) | (is_timed ? 0x80u : 0u));
    // next is 1-based with 0 for none, but the device holds it 0-based with 255 for none, so next
    // 3 is stored as 2.
    out.u8(next == 0 ? 255u : next - 1);
    const std::uint32_t count = static_cast<std::uint32_t>(size());
    // From letter 'C' on, the count byte gives bit 7 to the arch flag, leaving 7 bits for the
    // count.
    if (static_cast<unsigned char>(letter) > 'B')
        out.u8((count & 0x7Fu) | (is_arch ? 0x80u : 0u));
    else
        out.u8(count);
    for (const stage_param& p : items_)
        p.pack(out);
}

void stage::unpack(area_reader& in, char letter)
{
    const std::uint32_t start_flat = in.u16();
    const std::uint32_t stop_flat = in.u16();
    start = start_flat == 0 ? cnumber() : cnumber::from_flat_index(start_flat - 1);
    stop = stop_flat == 0 ? cnumber() : cnumber::from_flat_index(stop_flat - 1);
    const std::uint32_t loops = in.u16();
    const std::uint32_t len = in.u32();
    // A zero length word reads back as a disabled stage and all ones as infinite. The length comes
    // back in whole seconds.
    is_enabled = len != 0;
    is_infinite = len == 0xFFFFFFFFu;
    length = boost::posix_time::seconds(len / 10);
    loop_count = is_infinite ? 0 : loops;
    const std::uint32_t b10 = in.u8();
    const std::uint32_t minutes = in.u8();
    const std::uint32_t secs = in.u8();
    const std::uint32_t b13 = in.u8();
    const std::uint32_t b14 = in.u8();
    const std::uint32_t b15 = in.u8();
    is_auto = (b10 & 0x80u) != 0;
    start_time = boost::posix_time::hours(b10 & 0x7Fu) + boost::posix_time::minutes(minutes)
        + boost::posix_time::seconds(secs);
    days = std::bitset<7>(b13 & 0x7Fu);
    is_timed = (b13 & 0x80u) != 0;
    // 255 means no successor.
    next = b14 == 255 ? 0 : b14 + 1;
    std::uint32_t count = b15;
    if (static_cast<unsigned char>(letter) > 'B') {
        is_arch = (b15 & 0x80u) != 0;
        count = b15 & 0x7Fu;
    }
    // A count above max_params marks the reader as failed.
    if (count > max_params)
        in.fail();
    resize(count);
    for (stage_param& p : items_)
        p.unpack(in);
}

void stage::do_save(s11n::storage& node) const
{
    node.put("is_enabled", is_enabled);
    node.put("caption", caption, true);
    node.put("description", description, true);
    node.put("is_arch", is_arch);
    node.put("start", start.to_text());
    node.put("stop", stop.to_text());
    node.put("is_infinite", is_infinite);
    put_duration(node, "length", length);
    node.put("loop_count", loop_count);
    node.put("next", next);
    node.put("is_timed", is_timed);
    put_duration(node, "start_time", start_time);
    // days are saved as a bit string, highest bit first.
    node.put("days", days.to_string());
    node.put("is_auto", is_auto);
    for (const stage_param& p : items_)
        p.save(node.add_child("param"));
    node.put("copy", copy);
    s11n::storage& block = node.add_child("psettings");
    for (const stage_panel_settings& ps : psettings)
        ps.save(block.add_child("panel"));
}

void stage::do_load(const s11n::storage& node)
{
    // Into a copy, so that a failing parameter leaves the stage as it was.
    stage loaded(*this);
    // Parameters are rebuilt from the file; keys that are missing keep the stage's current values.
    loaded.items_.clear();
    node.get("is_enabled", loaded.is_enabled);
    node.get("caption", loaded.caption);
    node.get("description", loaded.description);
    node.get("is_arch", loaded.is_arch);
    std::string text;
    if (node.get("start", text))
        loaded.start = cnumber::parse(text);
    if (node.get("stop", text))
        loaded.stop = cnumber::parse(text);
    node.get("is_infinite", loaded.is_infinite);
    get_duration(node, "length", loaded.length);
    node.get("loop_count", loaded.loop_count);
    node.get("next", loaded.next);
    node.get("is_timed", loaded.is_timed);
    get_duration(node, "start_time", loaded.start_time);
    if (node.get("days", text)) {
        // Seven characters at most, the last of them bit 0; anything but 0 and 1 fails.
        loaded.days = std::bitset<7>(text, 0, 7);
    }
    node.get("is_auto", loaded.is_auto);
    for (const s11n::storage& child : node) {
        // At most max_params param children count; elements with other names are skipped.
        if (loaded.size() >= max_params)
            break;
        if (child.name() != "param")
            continue;
        loaded.push_back(stage_param());
        loaded.items_.back().load(child);
    }
    node.get("copy", loaded.copy);
    s11n::storage::const_iterator it;
    // Up to panels "panel" children fill the settings in order. Panels without a child keep their
    // current settings.
    if (node.find("psettings", false, it)) {
        std::size_t k = 0;
        for (const s11n::storage& child : *it) {
            if (k >= panels)
                break;
            if (child.name() != "panel")
                continue;
            loaded.psettings[k++].load(child);
        }
    } else {
        // Files from before the per-panel settings: every panel shows the stage.
        bool start_enabled = false;
        bool pause_enabled = false;
        node.get("start_enabled", start_enabled);
        node.get("pause_enabled", pause_enabled);
        for (stage_panel_settings& ps : loaded.psettings) {
            ps.enabled = true;
            ps.start_enabled = start_enabled;
            ps.pause_enabled = pause_enabled;
        }
    }
    *this = loaded;
}

// A stage has no read, write or verify step of its own, so these do nothing.
void stage::do_write(protocol&) {}
void stage::do_read(protocol&) {}
void stage::do_verify(validator&, protocol&) {}
