// What the painters of every element kind share: panel text metrics, the natural size of an
// element's content, fixed box sizes, the background fill, channel texts and tinting; and
// the per-kind size rules that every edit of an element ends with.
#include "gui/pages/schemes/msch_canvas.h"

#include "common/float_equal.h"
#include "gui/framework/gui_helpers.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/process_checks.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

struct text_metrics {
    int width;
    int height;
};

// Character width and line height by font size index.
const text_metrics metrics_1601[] = { { 6, 8 }, { 8, 12 }, { 11, 18 }, { 17, 26 }, { 26, 40 }, { 40, 78 }, { 78, 120 } };
// These tables are for the other panels, with five font sizes each, all indexed the same way.
// Value fields add value_width_extra to the character widths and use value_line_height; fixed
// boxes use five_box_sizes.
const text_metrics metrics_five[] = { { 6, 8 }, { 8, 12 }, { 12, 16 }, { 16, 24 }, { 28, 40 } };
const int value_line_height[] = { 10, 14, 18, 26, 42 };
const int value_width_extra[] = { 15, 17, 21, 25, 41 };
const QSize five_box_sizes[] = { { 57, 16 }, { 73, 20 }, { 105, 24 }, { 137, 32 }, { 209, 48 } };

// Indexes beyond the panel's fonts take its largest font.
int clamp_index(int index, int count)
{
    return std::max(0, std::min(index, count - 1));
}

text_metrics metrics(int font_size, std::uint32_t device_type)
{
    return device_type == device_code::panel_1601 ? metrics_1601[clamp_index(font_size, 7)]
                                                  : metrics_five[clamp_index(font_size, 5)];
}

int value_width(int font_size, int digits)
{
    const int i = clamp_index(font_size, 5);
    // Font 2 with 5 digits gives 12 × 5 + 21 = 81.
    return metrics_five[i].width * digits + value_width_extra[i];
}

int pixels(std::uint32_t v)
{
    // Values above INT_MAX become INT_MAX instead of wrapping to negative ints.
    return static_cast<int>(std::min<std::uint32_t>(v, 0x7FFFFFFF));
}

QSize picture_size(const image_data& image)
{
    // The record keeps the size beside the bytes; no picture is decoded for a size.
    if (image.buf.empty() || image.x == 0xFFFFFFFFu || image.y == 0xFFFFFFFFu)
        return QSize();
    return QSize(pixels(image.x), pixels(image.y));
}

void at_least(std::uint32_t& field, int bound)
{
    // Only ever grows the field; a bound of zero or below leaves it unchanged.
    if (bound > 0 && field < static_cast<std::uint32_t>(bound))
        field = static_cast<std::uint32_t>(bound);
}

} // namespace

QSize panel_text_size(int font_size, std::uint32_t device_type, int length, bool framed)
{
    const text_metrics m = metrics(font_size, device_type);
    // On panel_1601 a frame adds 7 by 8, so font 2 with 10 framed characters gives 117 by 26.
    // Other panels ignore framed, add 8 to the width (12 at font 4) and keep the plain line
    // height; font 4 with 3 characters gives 96 by 40.
    if (device_type == device_code::panel_1601)
        return QSize(m.width * length + (framed ? 7 : 0), m.height + (framed ? 8 : 0));
    return QSize(m.width * length + 8 + (font_size == 4 ? 4 : 0), m.height);
}

// Gives the natural size of an element's content. The panel_1601 rules are checked first. Kinds
// they do not return for, such as buttons outside modes 1 and 2, fall through to the rules shared
// by all panels. Unhandled kinds and groups give 0 by 0.
QSizeF msch_canvas::content_size(const msch_element& e) const
{
    const std::uint32_t T = panel_type();
    const int V = panel_version();
    const int fs = e.font_size;
    const zelta7* root = screen_ != nullptr ? screen_->root() : nullptr;
    const auto text = [&](int k) { return QSizeF(panel_text_size(fs, T, k, true)); };
    // When ao_channel_flag holds and the list shows names, the value text width is measured with 1
    // instead of 0.
    const bool names = root != nullptr && msch_element::ao_channel_flag(root->chans, e, V)
        && e.value_items.type.value() == msch_list_type_definition::names;
    const int w = pixels(e.value_text_width(V, names ? 1 : 0));
    const std::uint32_t g = e.channel.group;
    const std::uint32_t kind = e.type.value();
    const auto button_size = [&](int extra) {
        const int len = pixels(panel_text_width(e.button_states.longest_text(), 19));
        const QSizeF s = text(len + extra);
        return QSizeF(s.width(), s.height() * 2);
    };
    if (T == device_code::panel_1601) {
        switch (kind) {
        // Value fields by channel group: below 40 a fixed 76 by 32, and 80 to 119 a fixed 57 by
        // 32. Groups 40 to 79 and 160 take the digits plus two characters. Groups 120 to 159 take
        // the value text plus two characters, or just its width for names.
        case 1: case 13:
            if (g < 40)
                return QSizeF(76, 32);
            if (g >= 80 && g < 120)
                return QSizeF(57, 32);
            if ((g >= 40 && g < 80) || g == 160)
                return text(pixels(e.digits) + 2);
            if (g >= 120 && g < 160)
                return names ? text(w) : text(w + 2);
            return QSizeF(0, 0);
        case 8:
            return text(7);
        case 14:
            if (e.channel.is_ai() || e.channel.is_ao())
                return text(time_sample(e).size());
            return QSizeF(0, 0);
        case 9:
            if (e.butt_mode.value() == 1 || e.butt_mode.value() == 2) {
                const int len = std::max(1, pixels(panel_text_width(e.button_states.longest_text(), 19)));
                // Mode 1 adds 4 characters and mode 2 adds 6, and the height is doubled. Font 1
                // with a 5-character longest label in mode 1 gives 79 by 40.
                const QSizeF s = text(len + (e.butt_mode.value() == 1 ? 4 : 6));
                return QSizeF(s.width(), s.height() * 2);
            }
            break;
        default:
            break;
        }
    }
    switch (kind) {
    case 1: case 11: case 13: {
        const int i = clamp_index(fs, 5);
        if (names)
            return QSizeF(metrics_five[i].width * w + 10, value_line_height[i]);
        return QSizeF(value_width(fs, w), value_line_height[i]);
    }
    case 8:
        return QSizeF(value_width(fs, pixels(e.digits)), value_line_height[clamp_index(fs, 5)]);
    case 2: {
        const std::uint32_t icon = e.icon.value();
        // Icons on a channel in a group below 80 are small squares. Pumps on outputs, and valves
        // on outputs or group 160, get their own sizes; valves also depend on font and dir.
        if (e.channel.index != cnumber::none && g < 80)
            return fs == 0 ? QSizeF(17, 17) : QSizeF(25, 25);
        if (e.channel.is_output() && icon == msch_icon_definition::pump)
            return fs == 0 ? QSizeF(33, 33) : QSizeF(49, 49);
        if ((e.channel.is_output() || g == 160) && icon == msch_icon_definition::valve) {
            if (fs == 0)
                return QSizeF(23, 29);
            return e.dir.value() == 1 || e.dir.value() == 2 ? QSizeF(27, 38) : QSizeF(27, 37);
        }
        return QSizeF(0, 0);
    }
    case 9: {
        const std::uint32_t mode = e.butt_mode.value();
        // Extra characters: 2 for mode 0, 4 for mode 1, 5 for mode 2 (6 at font 1), and none for
        // other modes.
        const int extra = mode == 0 ? 2 : mode == 1 ? 4 : mode == 2 ? (fs == 1 ? 6 : 5) : 0;
        return button_size(extra);
    }
    default:
        return QSizeF(0, 0);
    }
}

QSizeF msch_canvas::wide_box_size(int font_size) const
{
    // On panel_1601 a wide box holds 10 framed characters (font 1 gives 87 by 20) and a narrow one
    // holds 7. Other panels use the same five_box_sizes entry for both.
    if (panel_type() == device_code::panel_1601)
        return QSizeF(panel_text_size(font_size, device_code::panel_1601, 10, true));
    return QSizeF(five_box_sizes[clamp_index(font_size, 5)]);
}

QSizeF msch_canvas::narrow_box_size(int font_size) const
{
    if (panel_type() == device_code::panel_1601)
        return QSizeF(panel_text_size(font_size, device_code::panel_1601, 7, true));
    return QSizeF(five_box_sizes[clamp_index(font_size, 5)]);
}

QSize msch_canvas::banner_size(int font_size, const std::array<msch_banner_item, 4>& states) const
{
    const std::uint32_t T = panel_type();
    const auto framed = [&](int fs, const std::string& line) {
        return panel_text_size(fs, T, pixels(panel_text_width(line, 0xFFFFFFFFu)), true);
    };
    QSize result = framed(font_size, states[0].text1);
    // Before version 71, only the first state's first line at the given font counts. From 71 on,
    // every state's two lines are measured at that state's font, and the largest width and height
    // are kept. Two lines stack with 6 pixels between them, and a state with both lines empty
    // needs one framed character of font 0.
    if (panel_version() < 71)
        return result;
    for (const msch_banner_item& s : states) {
        const QSize s1 = framed(s.font_size, s.text1);
        const QSize s2 = framed(s.font_size, s.text2);
        const int w = std::max(s1.width(), s2.width());
        int h = s1.height();
        if (!s.text2.empty())
            h = s1.height() + s2.height() + 6;
        else if (s.text1.empty())
            h = panel_text_size(0, T, 1, true).height();
        result = QSize(std::max(result.width(), w), std::max(result.height(), h));
    }
    return result;
}

void msch_canvas::paint_background(const msch_element& e, QPainter& painter, const QRect& r) const
{
    const int V = panel_version();
    const std::uint32_t kind = e.type.value();
    // Nothing is filled for transparent elements, nor for switch buttons (mode 2), whose painter
    // draws its own track.
    if (e.transparent_for(V))
        return;
    if (kind == msch_element_definition::button && e.butt_mode.value() == 2)
        return;
    QColor fill = color565_to_qcolor(e.bgcolor_for(V));
    if (kind == msch_element_definition::button && e.butt_mode.value() == 0) {
        painter.fillRect(r, fill);
        const msch_button_state& state = e.button_states.items[e.preview_state % 4];
        // Plain buttons get the full fill plus a rounded inner panel in the current pen, inset 3
        // with radius 5. The inner panel is skipped on panel_1601 from version 76 when the shown
        // state has a picture.
        if (!(!state.image.buf.empty() && panel_type() == device_code::panel_1601 && V >= 76)) {
            painter.setBrush(QBrush(fill));
            painter.drawRoundedRect(r.adjusted(3, 3, -3, -3), 5, 5, Qt::AbsoluteSize);
        }
        return;
    }
    if (kind == 1 || kind == 8 || kind == 10 || kind == 12 || kind == 13) {
        if (kind == 1 && screen_ != nullptr && screen_->root() != nullptr) {
            // A start output's value shows on white.
            if (is_output_of_type(screen_->root()->chans.find_channel(e.channel), 3))
                fill = color565_to_qcolor(0xFFFF);
        }
        painter.fillRect(r.adjusted(3, 3, -3, -3), fill);
        return;
    }
    painter.fillRect(r, fill);
}

namespace {

// The channel and the panel number texts are taken for; none for panels beyond the eighth.
const channel* caption_channel(const msch_screen* screen, const msch_element& e, std::size_t& panel_index)
{
    if (screen == nullptr || screen->root() == nullptr)
        return nullptr;
    const channel* ch = screen->root()->chans.find_channel(e.channel);
    const panel* p = find_parent_panel(*screen);
    // Only panel indexes 0 to 7 are used to index psettings.
    if (ch == nullptr || p == nullptr || p->index() < 0 || p->index() >= 8)
        return nullptr;
    panel_index = static_cast<std::size_t>(p->index());
    return ch;
}

// The caption cut after its tenth character, both parts trimmed.
std::pair<QString, QString> split_caption(const QString& caption)
{
    // A 13-character caption such as "Pump pressure" splits into "Pump press" and "ure". A caption
    // of exactly 10 characters leaves the second part empty.
    if (caption.size() < 10)
        return { caption.trimmed(), QString() };
    return { caption.left(10).trimmed(), caption.mid(10).trimmed() };
}

} // namespace

QString msch_canvas::channel_caption(const msch_element& e) const
{
    std::size_t i = 0;
    const channel* ch = caption_channel(screen_, e, i);
    if (ch == nullptr)
        return QString();
    const auto parts = split_caption(to_qstring(ch->psettings.items[i].caption));
    return parts.second.isEmpty() ? parts.first : parts.first + QLatin1Char('\n') + parts.second;
}

QString msch_canvas::channel_units(const msch_element& e) const
{
    std::size_t i = 0;
    const channel* ch = caption_channel(screen_, e, i);
    return ch != nullptr ? to_qstring(ch->psettings.items[i].eu) : QString();
}

QString msch_canvas::param_text(const msch_element& e) const
{
    switch (e.param_type.value()) {
    case 0:
        return channel_caption(e);
    case 1:
        return channel_units(e);
    default: {
        if (screen_ == nullptr || screen_->root() == nullptr)
            return QString();
        const ::scale* s = analog_scale(screen_->root()->chans.find_channel(e.channel));
        if (s == nullptr)
            return QString();
        // Other param types show the analog scale as "low : high", each value rounded by
        // round_to_step with step 1e-5 and printed in 'g' format. Without a root or a scale the
        // text is empty.
        const auto number = [](float v) { return QString::number(round_to_step(v, 1e-5f), 'g'); };
        return QStringLiteral("%1 : %2").arg(number(s->low.value()), number(s->high.value()));
    }
    }
}

QString msch_canvas::param_widest_line(const msch_element& e) const
{
    std::size_t i = 0;
    const channel* ch = caption_channel(screen_, e, i);
    // Falls back to the full param text unless the parameter is the caption of a found channel on
    // panels 0 to 7. In that case the longer caption part is returned, the second one on a tie.
    if ((screen_ != nullptr && screen_->root() != nullptr && screen_->root()->chans.find_channel(e.channel) == nullptr)
        || e.param_type.value() != 0 || ch == nullptr)
        return param_text(e);
    const auto parts = split_caption(to_qstring(ch->psettings.items[i].caption));
    return parts.first.size() > parts.second.size() ? parts.first : parts.second;
}

QImage msch_canvas::tint_image(const QImage& mask, const QColor& colour)
{
    // Builds a solid colour image the size of the mask, with its alpha taken from the mask.
    QImage result(mask.size(), QImage::Format_RGB32);
    result.fill(colour);
    result.setAlphaChannel(mask);
    return result;
}

// Grows or sets e.width and e.height by each kind's rules. It then always stores the element's
// drawn rect at its left and top with that size; the painters read that rect and sometimes reshape
// it.
void msch_canvas::fit_element(msch_element& e)
{
    const std::uint32_t T = panel_type();
    const int V = panel_version();
    const bool large = T == device_code::panel_1601;
    switch (e.type.value()) {
    case 2:
        // Valves take their content size exactly and fans become fixed squares of 32 or 48. Other
        // icons keep their size.
        if (e.icon.value() == msch_icon_definition::valve) {
            const QSizeF s = content_size(e);
            e.width = static_cast<std::uint32_t>(std::lround(s.width()));
            e.height = static_cast<std::uint32_t>(std::lround(s.height()));
        } else if (e.icon.value() == msch_icon_definition::fan) {
            e.width = e.height = e.font_size != 0 ? 48 : 32;
        }
        break;
    case 3: {
        if (large)
            for (const msch_banner_item& s : e.banner_items) {
                const QSize p = picture_size(s.image);
                if (p.isValid()) {
                    at_least(e.width, p.width());
                    at_least(e.height, p.height());
                }
            }
        const QSize b = banner_size(e.font_size_for(V), e.banner_items);
        at_least(e.width, b.width());
        at_least(e.height, b.height());
        break;
    }
    case 5: {
        const zelta7* root = screen_ != nullptr ? screen_->root() : nullptr;
        // The gauge is squared to its smaller side and clamped to at least 40 (200 on panel_1601
        // from version 80 with the legend). The upper limit is 591, less 20 pixels when modpo is
        // below 73, and those 20 pixels are then added to the height. So 300 by 250 gives 250 by
        // 250, or 250 by 270 in the modpo case.
        const std::uint32_t legend = root != nullptr && root->cpu.ver.modpo < 73 ? 20 : 0;
        const std::uint32_t side = std::min(e.width, e.height);
        const std::uint32_t low = large && V >= 80 && e.gauge_show_legend ? 200 : 40;
        const std::uint32_t high = 591 - legend;
        e.width = std::max(low, std::min(side, high));
        e.height = e.width + legend;
        break;
    }
    case 7: {
        // n is the highest used channel slot plus one, so slots 0 and 2 in use give n = 3 and a
        // width of at least 210.
        int n = 1;
        for (int i = 0; i < 4; ++i)
            if (e.trend.chans[static_cast<std::size_t>(i)].chan != 0xFFFFFFFFu)
                n = i + 1;
        at_least(e.width, 70 * n);
        at_least(e.height, 60);
        break;
    }
    case 9: {
        // On panel_1601 from version 76, the button first grows to each state's picture plus 12
        // pixels, then to its content size.
        if (large && V >= 76)
            for (const msch_button_state& s : e.button_states.items) {
                const QSize p = picture_size(s.image);
                if (p.isValid()) {
                    at_least(e.width, p.width() + 12);
                    at_least(e.height, p.height() + 12);
                }
            }
        const QSizeF s = content_size(e);
        at_least(e.width, static_cast<int>(s.width()));
        at_least(e.height, static_cast<int>(s.height()));
        break;
    }
    case 10:
        if (e.dir.value() == 0 || e.dir.value() == 2) {
            // Vertical column bars take a fixed width of 170 or 127 and a height of at least 319
            // on faces, 359 otherwise. Horizontal ones are 82 high and at least 512 wide.
            at_least(e.height, is_face_ ? 319 : 359);
            e.width = e.vert_size.value() != 0 ? 170 : 127;
        } else {
            e.height = 82;
            at_least(e.width, 512);
        }
        break;
    case 11: {
        const QString widest = param_widest_line(e);
        // The width comes from the character count of the widest line. For captions, the height is
        // set to one line per caption part, which may shrink it; other param types only grow it.
        const QSize s = panel_text_size(e.font_size, T, widest.size(), false);
        at_least(e.width, s.width());
        if (e.param_type.value() == 0) {
            const int lines = param_text(e).split(QLatin1Char('\n')).size();
            e.height = static_cast<std::uint32_t>(s.height() * lines);
        } else {
            at_least(e.height, s.height());
        }
        break;
    }
    case 12:
        if (e.iterf_type.value() == 0) {
            e.width = 166;
            e.height = 86;
        } else if (e.iterf_type.value() == 1) {
            e.width = 246;
            e.height = 116;
        }
        break;
    case 15: {
        QSize smallest;
        for (const msch_image_state& s : e.image_states)
            for (const image_data* slot : { &s.image, &s.image2 }) {
                const QSize p = picture_size(*slot);
                if (!p.isValid())
                    continue;
                // boundedTo takes the smaller width and the smaller height separately, so the
                // result may combine two different pictures.
                smallest = smallest.isValid() ? smallest.boundedTo(p) : p;
            }
        if (smallest.isValid()) {
            at_least(e.width, smallest.width());
            at_least(e.height, smallest.height());
        }
        break;
    }
    default:
        break;
    }
    drawn_rects_[&e] = QRect(e.left, e.top, pixels(e.width), pixels(e.height));
}
