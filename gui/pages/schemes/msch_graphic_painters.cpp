// Elements that are mainly drawings: pump, valve, fan and lettered icons, bars, gauges,
// streams, trends, column bars with their scale, and pictures.
#include "gui/pages/schemes/msch_canvas.h"
#include "gui/pages/schemes/msch_paint_helpers.h"

#include "gui/framework/gui_helpers.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace msch_paint;

namespace {

// Returns the point at the given radius from c. Screen y grows downward, so 0 degrees points right
// and larger angles turn clockwise.
QPointF at_angle(const QPointF& c, double degrees, double radius)
{
    const double a = degrees * M_PI / 180.0;
    return c + QPointF(std::cos(a) * radius, std::sin(a) * radius);
}

} // namespace

// Draws a circle with radius half the content height, the banner text centred in it, and a small
// filled triangle on its rim. The triangle is turned by dir quarter turns clockwise from the top.
// The drawn rect is reset in place to the circle's square, 2r rounded.
void msch_canvas::paint_icon(const msch_element& e, QPainter& painter)
{
    const QSizeF cs = content_size(e);
    const double r = cs.height() * 0.5;
    QRect& rect = drawn_rects_[&e];
    const QPointF c(rect.left() + r, rect.top() + r);
    rect.setRight(static_cast<int>(rect.left() + 2 * r + 0.5));
    rect.setBottom(static_cast<int>(rect.top() + 2 * r + 0.5));
    const QRect R = rect;
    const QColor colour = color565_to_qcolor(e.color);
    painter.setPen(QPen(colour, 1));
    painter.save();
    if (!e.transparent)
        painter.setBrush(QBrush(color565_to_qcolor(e.bgcolor)));
    painter.drawEllipse(c, r, r);
    painter.setFont(panel_font(round_pixels(r), false));
    painter.drawText(R, Qt::AlignCenter, to_qstring(e.banner_text));
    painter.restore();
    // Triangle side s is r/3 and k is its equilateral height. With r = 12, s = 4 and k is about
    // 3.46; the point touches the rim and the base lies inside.
    const double s = r / 3;
    const double k = std::sqrt(3.0) * s * 0.5;
    painter.save();
    painter.translate(c);
    painter.rotate(e.dir.value() * 90.0);
    QPainterPath path;
    path.moveTo(0, -r);
    path.lineTo(-s / 2, -r + k);
    path.lineTo(s / 2, -r + k);
    path.lineTo(0, -r);
    painter.setBrush(QBrush(colour));
    painter.drawPath(path);
    painter.restore();
}

// Draws a letter in a circle (flag 0) or a square (any other flag) at one end, a bow-tie body b
// high at the other end, and a stem with an arrowhead between them. Dirs 1 and 3 lay the figure
// across and swap the rect's sides, and dirs 2 and 3 turn it half round. All drawing uses
// coordinates centred on the rect.
void msch_canvas::paint_icon_text(const msch_element& e, QPainter& painter, int flag)
{
    const QString t = to_qstring(e.banner_text);
    const std::uint32_t dir = e.dir.value();
    const int f = e.font_size;
    const QSizeF cs = content_size(e);
    const int a = static_cast<int>(cs.width() / 3);
    const double w = cs.width();
    const double h = cs.height();
    const int b = f == 0 ? 11 : 13;
    const int half = static_cast<int>(b * 0.5);
    // The stem takes the height left after half the body and the letter box. With h = 37, w = 27
    // and font 1: a = 9, b = 13, half = 6, stem = 13, and the arrowhead length hs = 6.
    const int stem = static_cast<int>(h - half - 2 * a);
    const int hs = static_cast<int>(stem * 0.5);
    const bool across = dir == 1 || dir == 3;
    QRect& rect = drawn_rects_[&e];
    rect.setRight(static_cast<int>(rect.left() + (across ? h : w) + 0.5));
    rect.setBottom(static_cast<int>(rect.top() + (across ? w : h) + 0.5));
    const QRect R = rect;
    const int Wr = R.width();
    const int Hr = R.height();
    const QPointF c(R.left() + Wr / 2, R.top() + Hr / 2);
    painter.setFont(panel_font(panel_text_size(f, panel_type(), std::max(1, t.size()), true).height(), false));
    painter.save();
    painter.translate(c);
    if (dir == 2 || dir == 3)
        painter.rotate(180);
    const QColor colour = color565_to_qcolor(e.color);
    painter.setPen(QPen(colour, 1));
    // Laid across, the box sits at the right end of the local x axis; otherwise it is centred at
    // the top. The half turn moves it to the opposite end.
    const QRect box = across ? QRect(Wr / 2 - 2 * a, -a, 2 * a, 2 * a) : QRect(-a, -Hr / 2, 2 * a, 2 * a);
    if (flag == 0)
        painter.drawEllipse(box);
    else
        painter.drawRect(box);
    painter.save();
    // The letter is drawn with the half turn undone, shifted by half the width for dir 3 or half
    // the height for dir 2, so that it is not upside down.
    if (dir == 3) {
        painter.rotate(-180);
        painter.translate(-Wr / 2, 0);
    } else if (dir == 2) {
        painter.rotate(-180);
        painter.translate(0, Hr / 2);
    }
    painter.drawText(box, Qt::AlignCenter, t);
    painter.restore();
    QPainterPath body;
    double x0 = -Wr / 2;
    if (!across) {
        double y0 = Hr / 2;
        if ((f == 0 || f == 1) && dir == 0)
            y0 = Hr / 2 - 1.5;
        else if (f == 1 && dir == 2)
            y0 = Hr / 2 + 0.5;
        body.moveTo(x0, y0);
        // The path crosses itself, giving two triangles of width w and height b that meet tip to
        // tip at the centre.
        body.lineTo(x0, y0 - b);
        body.lineTo(x0 + w, y0);
        body.lineTo(x0 + w, y0 - b);
        body.lineTo(x0, y0);
    } else {
        if (dir == 3)
            x0 += f == 0 ? 1.5 : f == 1 ? 1.0 : 0.0;
        const double y0 = -Hr / 2;
        body.moveTo(x0, y0);
        body.lineTo(x0 + b, y0);
        body.lineTo(x0, y0 + w);
        body.lineTo(x0 + b, y0 + w);
        body.lineTo(x0, y0);
    }
    painter.setBrush(QBrush(color565_to_qcolor(e.bgcolor)));
    painter.drawPath(body);
    const bool inv = e.invers.value() == 1;
    const QPointF S = across ? QPointF(-Wr / 2 + half, 0) : QPointF(0, Hr / 2 - half);
    const QPointF E = across ? S + QPointF(stem, 0) : S + QPointF(0, -stem);
    // invers 1 puts the arrowhead at S, the body end; any other value puts it at the far end E.
    const QPointF tip = inv ? S : E;
    const QPointF other = inv ? E : S;
    QPointF along = other - tip;
    const double length = std::hypot(along.x(), along.y());
    // If the stem has zero length, along stays zero instead of being divided by zero, and the head
    // collapses onto the tip.
    if (length > 0)
        along /= length;
    // side is the unit direction turned a quarter and scaled to 2, so the head is 4 px wide at its
    // base, hs back from the tip.
    const QPointF side(-along.y() * 2, along.x() * 2);
    const QPointF base = tip + along * hs;
    QPainterPath arrow;
    arrow.moveTo(S);
    arrow.lineTo(E);
    arrow.moveTo(tip);
    arrow.lineTo(base + side);
    arrow.lineTo(base - side);
    arrow.lineTo(tip);
    painter.strokePath(arrow, painter.pen());
    painter.restore();
}

void msch_canvas::paint_icon_style3(const msch_element& e, QPainter& painter)
{
    painter.save();
    const int V = panel_version();
    if (!e.transparent)
        painter.setBrush(QBrush(color565_to_qcolor(e.bgcolor_for(V))));
    // The picture is inverted and used as the alpha of a solid fill in the element colour, so its
    // darker pixels come out opaque. Picture 1 is used for font 0 and picture 0 otherwise.
    QImage mask = picture(e.font_size == 0 ? 1 : 0);
    mask.invertPixels(QImage::InvertRgb);
    const QImage tinted = tint_image(mask, color565_to_qcolor(e.color_for(V)));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!e.transparent) {
        // Opaque icons get a filled circle of radius 16 or 24 under the picture, and the drawn
        // rect is reset to that circle's square. Transparent icons keep their rect.
        const int r = e.font_size == 0 ? 16 : 24;
        QRect& rect = drawn_rects_[&e];
        rect.setRight(rect.left() + 2 * r - 1);
        rect.setBottom(rect.top() + 2 * r - 1);
        const QColor fill = painter.brush().color();
        painter.setBrush(QBrush(fill));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(rect.left() + r, rect.top() + r), r, r);
    }
    // The picture goes at the element's own left and top, not at the drawn rect.
    painter.drawImage(QPoint(e.left, e.top), tinted);
    painter.restore();
}

void msch_canvas::paint_icon_other(const msch_element& e, QPainter& painter)
{
    const QString t = to_qstring(e.banner_text).left(1);
    // Only the first character is shown, and its height is measured with panel_1553 metrics
    // whatever the panel. The rect becomes a 2d square around a circle of radius d.
    const int d = panel_text_size(e.font_size, device_code::panel_1553, t.size(), true).height();
    QRect& rect = drawn_rects_[&e];
    rect.setRight(rect.left() + 2 * d);
    rect.setBottom(rect.top() + 2 * d);
    const QRect R = rect;
    painter.save();
    painter.setPen(QPen(color565_to_qcolor(e.color), 1));
    if (!e.transparent)
        painter.setBrush(QBrush(color565_to_qcolor(e.bgcolor)));
    painter.drawEllipse(QPointF(R.left() + d, R.top() + d), d, d);
    if (!t.isEmpty()) {
        painter.setFont(panel_font(d, false));
        painter.drawText(R, Qt::AlignCenter, t);
    }
    painter.restore();
}

void msch_canvas::paint_bar(const msch_element& e, QPainter& painter)
{
    const QRect R = drawn_rects_.value(&e);
    paint_background(e, painter, R);
    QRect F = R;
    switch (e.dir.value()) {
    // The fill leaves a quarter empty on the side opposite the growth: dir 0 grows from the
    // bottom, 1 from the left, 2 from the top and 3 from the right. With height 40, dir 0 moves
    // the top down by 10. Any other dir fills the whole rect.
    case 0: F.setTop(R.top() + round_pixels(R.height() * 0.25)); break;
    case 1: F.setRight(R.right() - round_pixels(R.width() * 0.25)); break;
    case 2: F.setBottom(R.bottom() - round_pixels(R.height() * 0.25)); break;
    case 3: F.setLeft(R.left() + round_pixels(R.width() * 0.25)); break;
    default: break;
    }
    painter.fillRect(F, color565_to_qcolor(e.color));
    // The outline uses 565 colour 0 and is drawn after the fill, so it stays on top.
    painter.setPen(QPen(color565_to_qcolor(0), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(R);
}

void msch_canvas::paint_gauge(const msch_element& e, QPainter& painter)
{
    const zelta7* root = screen_ != nullptr ? screen_->root() : nullptr;
    // When root's cpu.ver.modpo is below 73, the centre moves down by 10, half of the 20 pixels
    // fit_element adds to the height in that case.
    const int d = root != nullptr && root->cpu.ver.modpo < 73 ? 10 : 0;
    const double r = static_cast<double>(e.width / 2);
    const QPointF c(e.left + r, e.top + static_cast<double>(e.height / 2) + d);
    const QColor colour = color565_to_qcolor(e.color);
    painter.setPen(QPen(colour, 2));
    painter.save();
    if (!e.transparent) {
        painter.setBrush(QBrush(color565_to_qcolor(e.bgcolor)));
        painter.fillRect(drawn_rects_.value(&e), color565_to_qcolor(e.bgcolor));
    }
    const double ri = r - r / 10;
    const QRectF square(c.x() - ri, c.y() - ri, 2 * ri, 2 * ri);
    // Qt arc angles run counterclockwise in sixteenths of a degree from 3 o'clock. These two arcs
    // span 130 degrees each way from the top, the same sweep as the ticks at_angle draws from -220
    // to 40.
    painter.drawArc(square, 90 * 16, 130 * 16);
    painter.drawArc(square, 90 * 16, -130 * 16);
    painter.drawLine(c, at_angle(c, -222, 0.8 * r));
    for (int a = -220; a <= 40; a += 5) {
        // Zones by tick angle: red up to -190 and from 10 on, yellow -185 to -155 and -25 to 5,
        // blue -150 to -120 and -60 to -30, and green from -115 to -65.
        QColor zone = Qt::green;
        if (a <= -190 || a >= 10)
            zone = Qt::red;
        else if (a <= -155 || (a >= -25 && a <= 5))
            zone = Qt::yellow;
        else if (a <= -120 || (a >= -60 && a <= -30))
            zone = Qt::blue;
        painter.setPen(QPen(zone, 4));
        // With r = 100, zone ticks run from radius 80 to 88 and the arc lies at 90. The five major
        // marks, every 65 degrees, run from 91.2 to 100.8.
        painter.drawLine(at_angle(c, a, 0.8 * r), at_angle(c, a, 0.8 * (r + r / 10)));
        if (a == -220 || a == -155 || a == -90 || a == -25 || a == 40) {
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(at_angle(c, a, 0.8 * (r + 1.4 * (r / 10))), at_angle(c, a, 0.8 * (r + 1.3 * (r / 5))));
        }
    }
    painter.restore();
}

void msch_canvas::paint_stream(const msch_element& e, QPainter& painter)
{
    const QRect N = drawn_rects_.value(&e).normalized();
    const bool across = e.dir.value() == 1 || e.dir.value() == 3;
    const QColor colour = color565_to_qcolor(e.color);
    const QColor ground = color565_to_qcolor(e.bgcolor);
    const int start = across ? N.left() : N.top();
    const int end = across ? N.right() : N.bottom();
    // Strips are 3 px long along dir. Every third strip is coloured and the two between get the
    // background, so 3 coloured pixels repeat every 9. Transparent elements leave the background
    // strips unpainted.
    for (int k = 0, p = start; p < end; ++k, p += 3) {
        const bool coloured = k % 3 == 0;
        if (!coloured && e.transparent)
            continue;
        const int last = std::min(p + 3, end);
        const QRect strip = across ? QRect(QPoint(p, N.top()), QPoint(last, N.bottom()))
                                   : QRect(QPoint(N.left(), p), QPoint(N.right(), last));
        painter.fillRect(strip, coloured ? colour : ground);
    }
}

void msch_canvas::paint_trend(const msch_element& e, QPainter& painter)
{
    painter.save();
    const QRect R = drawn_rects_.value(&e);
    // The sizes are clamped before the int cast so the grid products below stay in range.
    const int W = static_cast<int>(std::min<std::uint32_t>(e.width, 0xFFFFF));
    const int H = static_cast<int>(std::min<std::uint32_t>(e.height, 0xFFFFF));
    const int sx = W / 8;
    const int sy = H / 5;
    painter.setPen(QPen(color565_to_qcolor(e.color), 2.0));
    if (!e.transparent)
        painter.setBrush(QBrush(color565_to_qcolor(e.bgcolor)));
    painter.drawRect(R);
    painter.translate(R.left(), R.top());
    painter.setPen(QPen(Qt::black, 0.4));
    painter.drawLine(W / 2, 0, W / 2, H);
    painter.drawLine(0, H / 2, W, H / 2);
    painter.setPen(QPen(QColor(255, 0, 0), 1.7));
    // Draws a fixed preview on a grid of eighths by fifths. At 160 by 100, the red line runs
    // through (20,20), (60,80), (80,40), (100,60) and (140,20).
    const QPoint first[] = { { sx, sy }, { 3 * sx, 4 * sy }, { 4 * sx, 2 * sy }, { 5 * sx, 3 * sy }, { 7 * sx, sy } };
    painter.drawPolyline(first, 5);
    painter.setPen(QPen(QColor(0, 0, 255), 1.7));
    const QPoint second[] = { { sx, 4 * sy }, { 3 * sx, 2 * sy }, { 4 * sx, 3 * sy }, { 7 * sx, 2 * sy } };
    painter.drawPolyline(second, 4);
    painter.restore();
}

void msch_canvas::paint_cbar(const msch_element& e, QPainter& painter)
{
    const QRect R = drawn_rects_.value(&e);
    paint_background(e, painter, R);
    const QPen legend(color565_to_qcolor(e.legend_color), 1);
    painter.setPen(legend);
    // Inside a 5 pixel inset, the bar keeps the middle 20% of R across its axis. With the legend
    // shown, legend_pos 1 leaves room at the top (30% of R) or at the right (20%), and pos 0
    // leaves it at the bottom or left. Any other pos leaves the length untrimmed.
    const QRect B = R.adjusted(5, 5, -5, -5);
    QRect bar = B;
    const bool g = e.trend.is_show_legend;
    const std::uint32_t dir = e.dir.value();
    const std::uint32_t pos = e.legend_pos.value();
    const int Wr = R.width();
    const int Hr = R.height();
    const bool vertical = dir == 0 || dir == 2;
    if (vertical) {
        bar.setLeft(bar.left() + round_pixels(Wr * 0.4));
        bar.setRight(bar.right() - round_pixels(Wr * 0.4));
        if (pos == 1) {
            bar.setTop(bar.top() + round_pixels(Hr * (g ? 0.3 : 0.05)));
            bar.setBottom(bar.bottom() - round_pixels(Hr * 0.05));
        } else if (pos == 0) {
            bar.setTop(bar.top() + round_pixels(Hr * 0.05));
            bar.setBottom(bar.bottom() - round_pixels(Hr * (g ? 0.3 : 0.05)));
        }
    } else {
        bar.setTop(bar.top() + round_pixels(Hr * 0.4));
        bar.setBottom(bar.bottom() - round_pixels(Hr * 0.4));
        if (pos == 1) {
            bar.setLeft(bar.left() + round_pixels(Wr * 0.05));
            bar.setRight(bar.right() - round_pixels(Wr * (g ? 0.2 : 0.05)));
        } else if (pos == 0) {
            bar.setRight(bar.right() - round_pixels(Wr * 0.05));
            bar.setLeft(bar.left() + round_pixels(Wr * (g ? 0.2 : 0.05)));
        }
    }
    const int Wb = bar.width();
    const int Hb = bar.height();
    painter.setFont(panel_font(legend_pixels, false));
    // Draws 21 ticks at twentieths of the bar, with the even ones longer. Every fourth tick is
    // labelled i/4*20, from 0 to 100; i = 8 gives 40. The scale starts at the bottom for dir 0,
    // the top for 2, the left for 1 and the right for 3.
    for (int i = 0; i <= 20; ++i) {
        const QString label = QStringLiteral("%1").arg(i / 4 * 20);
        if (vertical) {
            const int y = dir == 0 ? bar.bottom() - (Hb * i) / 20 : bar.top() + (Hb * i) / 20;
            const int end = bar.left() - (i % 2 == 0 ? Wb / 5 : Wb / 10);
            painter.drawLine(bar.left(), y, end, y);
            if (i % 4 == 0)
                painter.drawText(end - 3 * Wb / 4 - 5, y, label);
        } else {
            const int x = dir == 1 ? bar.left() + (Wb * i) / 20 : bar.right() - (Wb * i) / 20;
            const int end = bar.bottom() + (i % 2 == 0 ? Hb / 2 : Hb / 3);
            painter.drawLine(x, bar.bottom(), x, end);
            if (i % 4 == 0)
                painter.drawText(x, end + Hb + 5, label);
        }
    }
    painter.setBrush(QBrush(color565_to_qcolor(e.color)));
    painter.drawRect(bar);
    // These marks appear only on panel_1601, for an editable vertical bar with a number list on an
    // analog output in hand mode. They are six short lines at sevenths of the bar, a quarter of
    // its width, in grad_color.
    if (e.edit && vertical && e.value_items.type.value() == msch_list_type_definition::number
        && panel_type() == device_code::panel_1601 && e.channel.is_ao() && screen_ != nullptr
        && screen_->root() != nullptr) {
        const auto* out = dynamic_cast<const analog_output*>(screen_->root()->chans.find_channel(e.channel));
        if (out != nullptr && out->is_hand) {
            painter.setPen(QPen(color565_to_qcolor(e.grad_color), 1));
            for (int k = 1; k <= 6; ++k) {
                const int y = bar.bottom() - (Hb * k) / 7;
                painter.drawLine(bar.left() + Wb / 2 - Wb / 8, y, bar.left() + Wb / 2 + Wb / 8, y);
            }
        }
    }
    QRect V;
    Qt::Alignment A = Qt::AlignLeft;
    if (vertical) {
        // Value area when vertical: the top quarter for pos 1, else the bottom quarter. When
        // horizontal: the right fifth, right-aligned, for pos 1, else the left fifth.
        if (pos == 1)
            V = QRect(QPoint(B.left(), B.top()), QPoint(B.right(), B.top() + static_cast<int>(B.height() * 0.25)));
        else
            V = QRect(QPoint(B.left(), R.bottom() - static_cast<int>(B.height() * 0.25)), QPoint(B.right(), B.bottom()));
    } else {
        if (pos == 1) {
            V = QRect(QPoint(B.right() - B.width() / 5, B.top()), QPoint(B.right(), B.bottom()));
            A = Qt::AlignRight;
        } else {
            V = QRect(QPoint(B.left(), B.top()), QPoint(B.left() + B.width() / 5, B.bottom()));
        }
    }
    painter.setFont(panel_font(vertical ? V.width() / 4 : V.height() / 3, true));
    painter.setPen(color565_to_qcolor(e.color));
    if (!g)
        return;
    const int m = vertical ? V.width() / 10 : V.height() / 6;
    // Shows a sample value lowered by m, with the channel caption at the top and the units at the
    // bottom, indented by m.
    painter.drawText(V.adjusted(0, m, 0, 0), A | Qt::AlignVCenter, QStringLiteral("12.345"));
    painter.setFont(panel_font(m, false));
    painter.setPen(legend);
    painter.drawText(V, A | Qt::AlignTop, channel_caption(e));
    painter.drawText(V.adjusted(m, 0, 0, 0), A | Qt::AlignBottom, channel_units(e));
}

void msch_canvas::paint_image(const msch_element& e, QPainter& painter)
{
    if (panel_type() != device_code::panel_1601)
        return;
    // Only panel_1601 shows pictures. preview_state picks one of eight states, and a state with no
    // picture bytes draws nothing.
    draw_centred_picture(painter, e.image_states[e.preview_state % 8].image.buf, drawn_rects_.value(&e));
}
