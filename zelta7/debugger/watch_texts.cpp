/*
 * Turns a watch's status word and value into the texts the debugger shows, and resolves watch
 * texts to channel references. A reference is parsed from the watch text, with the caller's
 * fallback when the parse is not valid. watch_text then picks on/off for discrete groups, a marker
 * from watch_value_text, or the formatted number. The channel helpers only read the configuration.
 */
#include "zelta7/debugger/watch_texts.h"

#include "common/translation.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/text/program_text_writer.h"
#include "zelta7/zelta7.h"

#include <stdexcept>

const char* const watch_no_value = "???????";
const char* const watch_bad_value = "*******";

namespace {

// Groups below 40 and from 80 to 119 count as discrete; their values show as on/off rather than as
// numbers.
bool discrete_group(std::uint32_t group) noexcept
{
    return group < 40 || (group >= 80 && group < 120);
}

// A text too long for a reference reads as none rather than failing.
cnumber parse_reference(const std::string& text)
{
    // Only out_of_range is caught; any other exception from cnumber::parse reaches the caller.
    try {
        return cnumber::parse(text);
    } catch (const std::out_of_range&) {
        return cnumber();
    }
}

std::string up_mark()
{
    return tr_utf8("watch_editor", "^*^*^*^");
}

std::string down_mark()
{
    return tr_utf8("watch_editor", "v*v*v*v");
}

} // namespace

std::string watch_status_text(int code)
{
    switch (code) {
    case 0: return watch_bad_value;
    case 1: return watch_no_value;
    case 2: return tr_utf8("watch_editor", "norm");
    default: return std::string();
    }
}

std::string watch_range_mark(std::uint32_t status)
{
    // For example, 0x2004 gives the upward mark, 0x2000 the downward one, and 0x0004 alone gives
    // an empty text.
    if ((status & 0x2000u) == 0)
        return std::string();
    return (status & 0x0004u) ? up_mark() : down_mark();
}

cnumber watch_reference(const std::string& text, const cnumber& fallback)
{
    const cnumber r = parse_reference(text);
    return r.is_valid() ? r : fallback;
}

bool watch_value_invalid(const watch& w, const cnumber& fallback)
{
    const cnumber r = watch_reference(w.str_f, fallback);
    // The int32 status is read as unsigned, so an unread -1 has every bit set and counts as
    // invalid on either branch.
    const auto status = static_cast<std::uint32_t>(w.status);
    // is_valid holds for the subprogram-name references too.
    return r.is_valid() ? (status & 0x8000u) != 0 : (status & 0x0040u) != 0;
}

std::string watch_value_text(const std::string& text, std::int32_t status_word, const cnumber& fallback)
{
    const cnumber r = watch_reference(text, fallback);
    const auto status = static_cast<std::uint32_t>(status_word);

    // Without a channel the word is a block status.
    if (!r.is_valid()) {
        if (status == 0)
            return tr_utf8("watch_editor", "norm");
        if (status & 0x0040u)
            return watch_no_value;
        if (status & 0x0082u)
            return watch_bad_value;
        if (status & 0x0001u)
            return tr_utf8("watch_editor", "norm");
    }
    // 0x0200 takes precedence over every channel bit tested after it.
    if (status & 0x0200u)
        return tr_utf8("watch_editor", "mod error");
    // In discrete groups, 0x4000, 0x2000 or 0x0004 all mean bad, so a discrete channel never shows
    // a range mark.
    if (discrete_group(r.group) && (status & 0x6004u))
        return watch_bad_value;
    if (status & 0x2000u)
        return watch_range_mark(status);
    if (status & 0x4000u)
        return watch_bad_value;
    if (status & 0x8000u)
        return watch_no_value;

    // The remaining flags are joined with ", ", and on each side the first bit found wins. For
    // example, 0x00A0 gives "norm, LA": 0x0004 is clear, and 0x0080 is tested before 0x0020.
    std::string out;
    const auto part = [&out](const std::string& text_part) {
        if (!out.empty())
            out += ", ";
        out += text_part;
    };
    if ((status & 0x0004u) == 0)
        part(tr_utf8("watch_editor", "norm"));
    if (status & 0x0080u)
        part("LA");
    else if (status & 0x0020u)
        part("LP");
    else if (status & 0x0008u)
        part("LT");
    if (status & 0x0100u)
        part("HA");
    else if (status & 0x0040u)
        part("HP");
    else if (status & 0x0010u)
        part("HT");
    if (status & 0x0400u)
        part(tr_utf8("watch_editor", "cycle off"));
    if (status & 0x0800u)
        part(tr_utf8("watch_editor", "cycle on"));
    // The number itself is shown only when 0x0004 is set and no named bit is; status 4 gives "4".
    return out.empty() ? std::to_string(status) : out;
}

std::string watch_text(const watch& w, const cnumber& fallback)
{
    if (!w.is_readed)
        return watch_no_value;
    const std::int32_t kind = w.kind();
    const bool table_or_regulator
        = kind == watch::kind_regulator || kind == watch::kind_table || kind == watch::kind_service_table;
    // Table, regulator and service-table watches skip the invalid-bit test, and so do watches
    // whose text parses to the regulator group.
    if (!table_or_regulator && watch_value_invalid(w, fallback)
        && parse_reference(w.str_f).group != cnumber::regulator_code)
        return watch_no_value;
    if (discrete_group(watch_reference(w.str_f, fallback).group))
        // A value that is not a number is not 0.0 either.
        return w.value != 0.0f ? tr_utf8("watch_editor", "on") : tr_utf8("watch_editor", "off");
    const std::string status = watch_value_text(w.str_f, w.status, fallback);
    if (status == watch_bad_value || status == up_mark() || status == down_mark())
        return status;
    return program_number_text(w.value);
}

cnumber parse_watch_channel(const zelta7& root, const std::string& text)
{
    const cnumber r = parse_reference(text);
    // A parse with no index, or in a group at or above channel_codes, is not a channel, so the
    // text is looked up as a program identifier instead.
    if (r.index == cnumber::none || r.group >= cnumber::channel_codes)
        return root.prog.find_prog_id(false, text);
    return r;
}

bool watch_channel_exists(const zelta7& root, const cnumber& reference)
{
    if (reference.index == cnumber::none || reference.group >= cnumber::channel_codes)
        return false;
    const channel* ch = root.chans.find_channel(reference);
    if (ch == nullptr || !ch->enabled)
        return false;
    // Channels of any other class, inputs included, do not accept a hand value.
    if (const auto* out = dynamic_cast<const analog_output*>(ch))
        return out->formula.text.empty() && out->is_hand;
    if (const auto* out = dynamic_cast<const discrete_output*>(ch))
        return out->type.value() == out_type_definition::control && out->fml.empty() && out->is_hand;
    return false;
}
