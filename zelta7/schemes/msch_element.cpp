/*
 * Builds scheme elements with per-kind defaults and answers what the panel shows for one: the
 * *_for accessors pick either a state record or the element's own field, depending on kind, panel
 * version and preview_state. The static is_editable decides whether the panel may change the
 * value. It checks the bound channel, the owning panel's per-panel setting and the element kind.
 * The member form finds the zelta7 root by climbing the parent chain first. The free helpers turn
 * texts into panel widths, numbers and 565 colour texts, and number_to_text undoes
 * number_from_text's separator handling.
 */
#include "zelta7/schemes/msch_element.h"

#include "comm/panel_text_codec.h"
#include "common/translation.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <algorithm>
#include <charconv>
#include <locale>
#include <sstream>

msch_element_trend::msch_element_trend()
{
    // The four pens get these colours in order, chans[0] the first; the pen channels keep their
    // struct default of no pen.
    static const std::uint16_t colours[4] = { 0x0000, 0x0015, 0xF800, 0x0400 };
    for (std::size_t i = 0; i < 4; ++i)
        chans[i].color = colours[i];
}

msch_element_value_items::msch_element_value_items()
{
    // Every slot starts as "0", so number_from_text reads each as 0 until the user sets it, and
    // the record encoder writes 0.0 for unused slots.
    numbers.fill("0");
}

msch_button_states::msch_button_states(const std::string& node_name) : name(node_name)
{
    // Only states 0 and 1 get back colours here; states 2 and 3 keep the struct default of 0.
    items[0].back_color = 0xFFFF;
    items[1].back_color = 0xAD75;
}

std::string msch_button_states::longest_text() const
{
    std::string best;
    // Starting at 1 with >= lets any non-empty text of width 1 or more win, and a later text wins
    // a tie: widths 5, 7, 7 pick the third. A text that encodes to blanks only measures 0 and is
    // skipped, so an all-blank set returns an empty string.
    std::uint32_t best_width = 1;
    for (const msch_button_state& s : items) {
        if (s.text.empty())
            continue;
        // The 19 cap makes all texts longer than 19 tie, so the last of them is returned.
        const std::uint32_t w = panel_text_width(s.text, 19);
        if (w >= best_width) {
            best = s.text;
            best_width = w;
        }
    }
    return best;
}

msch_element::msch_element(std::uint32_t kind) : type(kind)
{
    // AI1.1 is the binding for every kind not listed in the switch; ref_chan gets the same default
    // below whatever the kind.
    const char* chan = "AI1.1";
    switch (type.value()) {
    case msch_element_definition::control: chan = "REG1"; break;
    case msch_element_definition::button: chan = "DO1.1"; break;
    case msch_element_definition::stream: chan = "DI1.1"; break;
    case msch_element_definition::cyclo: chan = "STG1"; break;
    default: break;
    }
    channel = cnumber::parse(chan);
    ref_chan = cnumber::parse("AI1.1");
    // Buttons and banners are not listed in set_default_size, so the sizes set here stand; for the
    // kinds it does list, the call below overwrites these fields.
    if (type.value() == msch_element_definition::button) {
        transparent = false;
        width = 70;
        height = 20;
    } else if (type.value() == msch_element_definition::banner) {
        width = 8;
        height = 8;
    }
    set_default_size();
}

// Also called by decode_element_record right after it sets the kind, before the record's size is
// read, so the defaults only last for fields the record does not carry. Kinds not listed keep
// their current size.
void msch_element::set_default_size()
{
    switch (type.value()) {
    case msch_element_definition::value: width = 70; height = 17; break;
    case msch_element_definition::icon: width = 25; height = 25; break;
    case msch_element_definition::radio:
        width = 6;
        height = 16;
        // A radio group always lists names; decode_kind_data later replaces this with the list
        // type stored in the record.
        value_items.type = msch_list_type_definition::names;
        break;
    case msch_element_definition::image: width = 8; height = 8; break;
    case msch_element_definition::cyclo: width = 206; height = 92; break;
    default: break;
    }
}

std::string msch_element::display_name() const
{
    // The position is shown one-based: the element at index 0 reads "[1]".
    return (boost::format("%s [%d]") % type.caption() % (index() + 1)).str();
}

void msch_element::set_banner_text(const std::string& text)
{
    // decode_element_record also stores the record's text through here, so texts set by the user
    // and texts read from a panel are held in the same form.
    banner_text = to_panel_text(text);
}

namespace {

// Banners take their look from banner_items only for panels from version 71; version -1 (no panel)
// falls below and uses the element's own fields.
bool banner_records(const msch_element& e, int version)
{
    return e.type.value() == msch_element_definition::banner && version >= 71;
}

bool is_fan(const msch_element& e)
{
    return e.type.value() == msch_element_definition::icon && e.icon.value() == msch_icon_definition::fan;
}

} // namespace

std::uint16_t msch_element::color_for(int version) const
{
    // preview_state runs 0 to 7; masking keeps the index inside the four-entry arrays, so state 5
    // shows record 1. Fans have two records and mask with 1, so state 5 also shows fan record 1.
    const std::size_t s = preview_state & 3;
    // Order matters only for clarity: a banner, a button and a fan icon are different kinds, so at
    // most one branch applies.
    if (banner_records(*this, version))
        return banner_items[s].color;
    if (type.value() == msch_element_definition::button)
        return button_states.items[s].color;
    if (is_fan(*this))
        return fan_states.items[preview_state & 1].color;
    return color;
}

std::uint16_t msch_element::bgcolor_for(int version) const
{
    const std::size_t s = preview_state & 3;
    if (banner_records(*this, version))
        return banner_items[s].back_color;
    if (type.value() == msch_element_definition::button)
        return button_states.items[s].back_color;
    if (is_fan(*this))
        return fan_states.items[preview_state & 1].back_color;
    return bgcolor;
}

bool msch_element::transparent_for(int version) const
{
    // Only banner records carry their own transparency, font size and text. Buttons and fans use
    // the element's fields for these, even though their colours come from the records.
    return banner_records(*this, version) ? banner_items[preview_state & 3].is_transparent : transparent;
}

std::uint8_t msch_element::font_size_for(int version) const
{
    return banner_records(*this, version) ? banner_items[preview_state & 3].font_size : font_size;
}

std::string msch_element::text_for(int version) const
{
    return banner_records(*this, version) ? banner_items[preview_state & 3].text1 : banner_text;
}

std::uint32_t msch_element::value_text_width(int version, int hand) const
{
    // For hand 0 or -1, and for any list other than names, the width is the digit count. Otherwise
    // it is the widest of the first names, each at most 15: names "On" and "Off" give 3, and an
    // empty name counts 1. encode_element_record passes 1 only when ao_flag holds.
    if (hand == 0 || hand == -1)
        return digits;
    if (value_items.type.value() != msch_list_type_definition::names)
        return digits;
    // Panels from version 80 take up to 40 names, older ones 8, never more than the list's used
    // count.
    const std::size_t n = std::min<std::size_t>(value_items.used(), version >= 80 ? 40 : 8);
    std::uint32_t widest = 0;
    for (std::size_t i = 0; i < n; ++i)
        widest = std::max(widest, panel_text_width(value_items.items[i].name, 15));
    return widest;
}

bool msch_element::has_move_button() const
{
    // In checkbox and tumbler modes the move flag is ignored; has_mnemo_button below applies the
    // same rule to the mnemo flag.
    return butt_mode.value() != msch_button_mode_definition::checkbox
        && butt_mode.value() != msch_button_mode_definition::tumbler && move_button;
}

bool msch_element::has_mnemo_button() const
{
    return butt_mode.value() != msch_button_mode_definition::checkbox
        && butt_mode.value() != msch_button_mode_definition::tumbler && mnemo_button;
}

bool msch_element::is_editable() const
{
    // If the top of the chain is not a zelta7, the cast gives null and the static overload treats
    // the channel as unknown.
    const unit* top = this;
    while (top->parent() != nullptr)
        top = top->parent();
    return is_editable(dynamic_cast<const zelta7*>(top), *this);
}

bool msch_element::is_editable(const zelta7* root, const msch_element& e)
{
    // With no root, or no channel under that number, only the kind rules below apply; a channel
    // that exists but is disabled forbids editing outright.
    const ::channel* ch = root != nullptr ? root->chans.find_channel(e.channel) : nullptr;
    if (ch != nullptr && !ch->enabled)
        return false;
    // The owning panel is looked for only when the element sits directly on a scheme screen;
    // elsewhere pn stays null and i stays -1, so every per-panel check is skipped.
    const bool on_scheme = dynamic_cast<const msch_screen*>(e.parent()) != nullptr;
    const panel* pn = on_scheme ? find_parent_panel(e) : nullptr;
    int i = -1;
    if (pn != nullptr) {
        i = pn->index();
        // Only panel indexes 0 to 7 have a per-panel setting on the channel; other indexes skip
        // this check.
        if (ch != nullptr && i >= 0 && i < 8 && !ch->psettings.items[static_cast<std::size_t>(i)].enabled)
            return false;
    }
    const auto* ao = dynamic_cast<const analog_output*>(ch);
    const auto* dout = dynamic_cast<const discrete_output*>(ch);
    const stage* stg = nullptr;
    // A stage is looked up only for a stage-group binding whose index is within the stage list, so
    // at() cannot throw here.
    if (root != nullptr && e.channel.group == cnumber::stage_code && e.channel.index < root->stages.size())
        stg = &root->stages.at(e.channel.index);
    // A discrete output counts only when it is enabled, of control type and has no formula.
    const bool dout_usable = dout != nullptr && dout->enabled
        && dout->type.value() == out_type_definition::control && dout->fml.empty();
    switch (e.type.value()) {
    // A value is editable when bound to a hand-operated analog output, or to a hand-operated
    // discrete output that meets the dout_usable rule.
    case msch_element_definition::value:
    case msch_element_definition::cvalue:
        if (ao != nullptr && ao->is_hand)
            return true;
        return dout_usable && dout->is_hand;
    case msch_element_definition::control: return true;
    // A button that navigates (move or mnemo) is not editable by this test; encode_kind_data's
    // may_act admits those buttons separately.
    case msch_element_definition::button:
        if (!dout_usable || !dout->is_hand)
            return false;
        if (e.has_move_button())
            return false;
        return !e.has_mnemo_button();
    case msch_element_definition::cbar:
    case msch_element_definition::radio: return ao != nullptr && ao->is_hand;
    case msch_element_definition::cyclo:
        // A cyclogram that is not on a panel stays editable. On a panel, the bound stage's setting
        // for that panel must be enabled and allow starting, and panel indexes outside 0 to 7
        // refuse.
        if (pn == nullptr)
            return true;
        return stg != nullptr && i >= 0 && i < 8 && stg->psettings[static_cast<std::size_t>(i)].enabled
            && stg->psettings[static_cast<std::size_t>(i)].start_enabled;
    // Regulator controls and every other kind not listed are always editable.
    default: return true;
    }
}

bool msch_element::ao_channel_flag(const channels& chans, const msch_element& e, int version)
{
    // All three must hold: an analog-output binding, a value element, and a panel from version 71;
    // only then is the channel looked up.
    if (!e.channel.is_ao())
        return false;
    if (version < 71 || e.type.value() != msch_element_definition::value)
        return false;
    const auto* ao = dynamic_cast<const analog_output*>(chans.find_channel(e.channel));
    return ao != nullptr && ao->is_hand;
}

// ---- helpers --------------------------------------------------------------------------------

std::uint32_t panel_text_width(const std::string& text, std::uint32_t limit)
{
    // An empty text counts as one character, or 0 when limit is 0.
    if (text.empty())
        return std::min<std::uint32_t>(1, limit);
    // The text is encoded into a buffer of as many bytes as the text has; trailing blanks are
    // dropped and the count is capped. With limit 19, a text encoding to 25 non-blank bytes
    // measures 19.
    std::vector<std::uint8_t> field(text.size());
    panel_text_encode(text, field.data(), static_cast<std::uint32_t>(field.size()));
    std::size_t n = field.size();
    while (n > 0 && field[n - 1] == ' ')
        --n;
    return std::min<std::uint32_t>(limit, static_cast<std::uint32_t>(n));
}

float number_from_text(const std::string& text, const std::string&)
{
    // The texts were written with ',' under the Russian locale and with '.' elsewhere: both
    // read the same here, whatever locale the program runs in.
    std::string t = text;
    // "1,5" and "1.5" both read 1.5. With both separators, as in "1,000.5", the text becomes
    // "1.000.5", and the read stops at the second point, giving 1.
    std::replace(t.begin(), t.end(), ',', '.');
    std::istringstream in(t);
    // The classic locale keeps the global locale's decimal point and grouping out of the parse.
    in.imbue(std::locale::classic());
    float f = 0;
    // Only a text with no leading number gives 0; a partly numeric text keeps its prefix, so
    // "12abc" reads 12.
    if (!(in >> f))
        return 0;
    return f;
}

std::string trim_number_text(const std::string& text)
{
    // Only digits after the last separator are trimmed; a text with no separator, such as "100",
    // keeps its zeros.
    const std::size_t sep = text.find_last_of(".,");
    if (sep == std::string::npos)
        return text;
    std::string t = text;
    // "12.500" loses two zeros to "12.5"; "3.000" becomes "3." and the separator is then dropped
    // below, giving "3".
    while (t.size() > sep + 1 && t.back() == '0')
        t.pop_back();
    if (t.size() == sep + 1)
        t.pop_back();
    return t;
}

std::string dots_to_commas(const std::string& text)
{
    std::string t = text;
    std::replace(t.begin(), t.end(), '.', ',');
    return t;
}

std::string number_to_text(float value)
{
    // As printf's "%f" in the "C" locale: six decimals after a point.
    char buffer[400];
    // The float widens exactly to double and prints with six decimals, so 0.1f gives "0.100000",
    // then "0.1", then "0,1". 400 bytes hold the widest finite float in fixed notation.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                   std::chars_format::fixed, 6).ptr;
    return dots_to_commas(trim_number_text(std::string(buffer, end)));
}

std::string color565_to_text(std::uint16_t color)
{
    char buffer[8];
    // Base 16 with lower-case digits and no leading zeros: 0x0400 gives "400". A 16-bit value
    // needs at most four digits, well inside the buffer.
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<unsigned>(color), 16).ptr);
}

std::uint16_t color565_from_text(const std::string& text)
{
    // std::stoul throws on text with no leading hex digits. Only the low 16 bits are kept, so
    // "1FFFF" reads 0xFFFF.
    return static_cast<std::uint16_t>(std::stoul(text, nullptr, 16) & 0xFFFFu);
}
