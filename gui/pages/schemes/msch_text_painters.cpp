// Elements that show text: the settable number, the clock, the banner with its state records
// and pictures, the channel's name, unit or scale, and the cyclogram's labels.
#include "gui/pages/schemes/msch_canvas.h"
#include "gui/pages/schemes/msch_paint_helpers.h"

#include "gui/framework/gui_helpers.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/schemes/msch_screen.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>

using namespace msch_paint;

namespace {

// Adds one half and truncates, so non-negative values round half up: 11.5 gives 12 and 11.4 gives
// 11.
int round_single(float x)
{
    return static_cast<int>(x + 0.5f);
}

} // namespace

// Format 0 yields the three-group sample of eight characters; every other format value yields the
// two-group sample of five.
QString msch_canvas::time_sample(const msch_element& e)
{
    return e.time_format.value() == 0 ? QStringLiteral("--:--:--") : QStringLiteral("--:--");
}

// Draws a fixed sample number in the element's colour. The 1601 panel gets its own sample and font
// scale; the other panels share the baseline rule of paint_value_number.
void msch_canvas::paint_control(const msch_element& e, QPainter& painter)
{
    const bool large = panel_type() == device_code::panel_1601;
    const int f = e.font_size;
    QString text = large ? QStringLiteral("P 23.45") : QStringLiteral("-12.345");
    // Keeps at most digits + 2 characters. With digits 4, "-12.345" becomes "-12.34"; with digits
    // 5 or more the sample stays whole.
    if (static_cast<std::uint32_t>(text.size()) > e.digits + 2)
        text.truncate(static_cast<int>(e.digits + 2));
    // operator[] inserts an empty rect if the element has none yet. Through the reference,
    // set_rect_size writes the new size back into the canvas's stored box before R copies it.
    QRect& r = drawn_rects_[&e];
    const QSizeF b = narrow_box_size(f);
    set_rect_size(r, b.width(), b.height());
    const QRect R = r;
    paint_background(e, painter, R);
    painter.setPen(QPen(color565_to_qcolor(e.color), 2));
    const QSizeF cs = content_size(e);
    const float h = static_cast<float>(cs.height());
    int px = 0;
    // On 1601 the font is 0.6 of the content height. Elsewhere it is the full height rounded, or
    // two pixels less for font size 3.
    if (large)
        px = round_pixels(cs.height() * 0.6);
    else
        px = f == 3 ? round_single(h - 2.0f) : round_single(h);
    painter.setFont(panel_font(px, true));
    if (large) {
        painter.drawText(R.left() + 5, R.top() + round_pixels(cs.height() * 0.9), text);
    } else {
        // Twice the font size, with size 0 counting as 0.5: g2 is 1 for size 0 and 6 for size 3.
        // For a content height of 20 at size 3, the baseline lands at top + 17.
        const int g2 = static_cast<int>((f == 0 ? 0.5 : f) * 2);
        painter.drawText(R.left() + 2, R.top() + round_pixels(cs.height()) - g2 + 3, text);
    }
}

void msch_canvas::paint_time(const msch_element& e, QPainter& painter)
{
    // The sample's length comes from the format, never from the stored digits: showing a
    // scheme must not change it.
    const QString text = time_sample(e);
    QRect& r = drawn_rects_[&e];
    const QSizeF cs = content_size(e);
    // Only a positive content size replaces the stored box; otherwise the box keeps its earlier
    // size.
    if (cs.width() > 0 && cs.height() > 0)
        set_rect_size(r, cs.width(), cs.height());
    const QRect R = r;
    paint_background(e, painter, R);
    painter.setPen(QPen(color565_to_qcolor(e.color), 2));
    // One factor per font size, with the size clamped to 0..6. A content height of 30 at size 3
    // gives 25.5 before round_pixels.
    static const double factors[] = { 0.65, 0.7, 0.7, 0.85, 0.9, 0.7, 0.9 };
    const int px = round_pixels(cs.height() * factors[std::max(0, std::min<int>(e.font_size, 6))]);
    const QFont font = panel_font(px, true);
    painter.setFont(font);
    // Half of the spare width plus a quarter of the font height, where px / 4 is integer division.
    // When the box equals the content size, x is about px / 8. A negative x is clamped to 0 when
    // drawing.
    const int x = static_cast<int>(((static_cast<float>(R.width()) - static_cast<float>(cs.width())) + px / 4) * 0.5f);
    // A clock of no content size is drawn in its stored box, so it stays visible.
    const int baseline = px > 0 ? px : QFontMetrics(font).ascent();
    painter.drawText(R.left() + std::max(0, x), R.top() + baseline, text);
}

// Panels below version 71 show banner_text cut to 14 characters. Later versions show one of the
// four state records, picked by preview_state modulo 4, so state 5 shows record 1. On 1601 that
// record's picture is drawn centred first, and the text goes over it.
void msch_canvas::paint_banner(const msch_element& e, QPainter& painter)
{
    const int V = panel_version();
    const std::uint32_t T = panel_type();
    // value() does not insert and does not resize anything: a banner is drawn in whatever box is
    // stored, or in an empty rect if there is none.
    const QRect R = drawn_rects_.value(&e);
    paint_background(e, painter, R);
    painter.setPen(QPen(color565_to_qcolor(e.color_for(V)), 1));
    if (V < 71) {
        const QString text = to_qstring(e.banner_text).left(14);
        const QSize ts = panel_text_size(e.font_size, T, text.size(), true);
        painter.setFont(panel_font(ts.height(), false));
        painter.drawText(R, Qt::AlignCenter, text);
        return;
    }
    const msch_banner_item& state = e.banner_items[e.preview_state % 4];
    if (T == device_code::panel_1601)
        draw_centred_picture(painter, state.image.buf, R);
    const int f = state.font_size;
    const QString first = to_qstring(state.text1);
    const QString second = to_qstring(state.text2);
    const QSize ts = panel_text_size(f, T, first.size(), true);
    int px = ts.height();
    if (T == device_code::panel_1601) {
        static const double factors[] = { 0.65, 0.7, 0.75, 0.85, 0.9, 0.75, 1.0 };
        // The scaled height is truncated, not rounded, and the state's font size is clamped to
        // 0..6.
        px = static_cast<int>(px * factors[std::max(0, std::min(f, 6))]);
    }
    painter.setFont(panel_font(px, false));
    // The second line is added after a newline only when it is non-empty.
    painter.drawText(R, Qt::AlignCenter, second.isEmpty() ? first : first + QLatin1Char('\n') + second);
}

// The background is drawn even for an invalid channel; only the text is skipped.
void msch_canvas::paint_param(const msch_element& e, QPainter& painter)
{
    const QRect R = drawn_rects_.value(&e);
    paint_background(e, painter, R);
    if (!e.channel.is_valid())
        return;
    // Trimming before measuring keeps surrounding spaces from widening the measured text size.
    const QString t = param_text(e).trimmed();
    const QSize ts = panel_text_size(e.font_size, panel_type(), t.size(), false);
    painter.setFont(panel_font(ts.height(), true));
    painter.setPen(color565_to_qcolor(e.color));
    // For type 2 on an analog channel, the text is split at ':'. The colon is centred, the first
    // part is left-aligned and the second is right-aligned. Without a colon, only the centred
    // colon appears, and parts after the second are dropped.
    if (e.param_type.value() == 2 && (e.channel.is_ai() || e.channel.is_ao())) {
        const QStringList parts = t.split(QLatin1Char(':'));
        painter.drawText(R, Qt::AlignCenter, QStringLiteral(":"));
        if (parts.size() >= 2) {
            painter.drawText(R, Qt::AlignLeft | Qt::AlignVCenter, parts[0]);
            painter.drawText(R, Qt::AlignRight | Qt::AlignVCenter, parts[1]);
        }
        return;
    }
    painter.drawText(R, Qt::AlignCenter, t);
}

// Four translated labels are drawn at fixed baselines 10, 40, 55 and 70 below the top and 20
// pixels in from the left. They do not depend on the box size, so a short box lets them spill
// below it.
void msch_canvas::paint_cyclo(const msch_element& e, QPainter& painter)
{
    const QRect R = drawn_rects_.value(&e);
    paint_background(e, painter, R);
    painter.setPen(QPen(color565_to_qcolor(e.color), 2));
    const int x = R.left() + 20;
    painter.setFont(panel_font(legend_pixels, false));
    painter.drawText(x, R.top() + 10, tr("Stage"));
    painter.drawText(x, R.top() + 40, tr("Work"));
    painter.drawText(x, R.top() + 55, tr("Pause"));
    painter.drawText(x, R.top() + 70, tr("Length"));
}
