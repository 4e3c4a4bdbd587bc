// Value elements and big value tiles: a sample number for analog channels and regulators, a
// contact symbol for discrete inputs, and the lamp, horn, valve, hand and start symbols of
// discrete outputs, as the panel shows them.
#include "gui/pages/schemes/msch_canvas.h"
#include "gui/pages/schemes/msch_paint_helpers.h"

#include "gui/framework/gui_helpers.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace msch_paint;

namespace {

// Picture slots of the canvas.
constexpr int lamp_picture = 2;
constexpr int horn_picture = 3;
// Output types 1 and 2 share the valve picture.
constexpr int valve_picture = 4;
constexpr int hand_picture = 5;

// The contact of a discrete input: open or closed, at left edge L, right edge E, bottom B.
QPainterPath contact_path(std::uint32_t contact, int L, int E, int B)
{
    // Coordinates are offsets from the left edge L, right edge E and bottom B. Contact 0 draws the
    // stubs at B - 5, with the blade rising to B - 17. Any other contact value draws them at B -
    // 20, with the blade ending at B - 14.
    QPainterPath path;
    if (contact == 0) {
        path.moveTo(L + 4, B - 5);
        path.lineTo(L + 19, B - 5);
        path.lineTo(L + 19, B - 10);
        path.moveTo(E - 37, B - 5);
        path.lineTo(E - 47, B - 5);
        path.lineTo(E - 77, B - 17);
    } else {
        path.moveTo(L + 4, B - 20);
        path.lineTo(L + 19, B - 20);
        path.lineTo(L + 19, B - 10);
        path.moveTo(E - 37, B - 20);
        path.lineTo(E - 47, B - 20);
        path.lineTo(E - 82, B - 14);
    }
    return path;
}

// The canvas picture an output shows; -1 for none.
int output_picture(const discrete_output& out)
{
    // Type 0 maps break type 0 to the lamp and 1 to the horn, and any other break type to none.
    // Type 1 shows the hand picture only when the output is enabled, has no formula and is_hand is
    // set; otherwise it shows the valve. Type 3 and unknown types return -1.
    switch (out.type.value()) {
    case 0:
        return out.break_type.value() == 0 ? lamp_picture : out.break_type.value() == 1 ? horn_picture : -1;
    case 1:
        return out.enabled && out.fml.empty() && out.is_hand ? hand_picture : valve_picture;
    case 2:
        return valve_picture;
    default:
        return -1;
    }
}

// iterf_type 0 and 1 give fixed tile sizes. Any other value gives an invalid QSize, so size_tile
// leaves the stored box as it is.
QSize tile_size(const msch_element& e)
{
    switch (e.iterf_type.value()) {
    case 0: return QSize(166, 86);
    case 1: return QSize(246, 116);
    default: return QSize();
    }
}

} // namespace

// The non-lamp shape uses fixed offsets from the top-left: two short lines, a box from x + 22 to x
// + 40, and a flare out to x + 54. The lamp is a circle with leads and an X inside.
void msch_canvas::add_signal_symbol(const QRect& r, QPainterPath& path, bool lamp)
{
    const int x = r.left();
    const int y = r.top();
    if (!lamp) {
        path.moveTo(x + 14, y + 8);
        path.lineTo(x + 22, y + 8);
        path.moveTo(x + 14, y + 15);
        path.lineTo(x + 22, y + 15);
        path.moveTo(x + 22, y + 4);
        path.lineTo(x + 40, y + 4);
        path.lineTo(x + 40, y + 20);
        path.lineTo(x + 22, y + 20);
        path.closeSubpath();
        path.moveTo(x + 40, y + 9);
        path.lineTo(x + 54, y + 4);
        path.lineTo(x + 54, y + 20);
        path.lineTo(x + 40, y + 15);
        return;
    }
    // bottom - top is the height minus one. For the 31-pixel-high value box this gives (30 - 3) /
    // 2 = 13.
    const int radius = (r.bottom() - r.top() - 3) / 2;
    const QPoint c = r.center();
    path.addEllipse(QPointF(c), radius, radius);
    path.moveTo(c.x() - radius, c.y());
    path.lineTo(c.x() - radius - 11, c.y());
    path.moveTo(c.x() + radius, c.y());
    path.lineTo(c.x() + radius + 11, c.y());
    // 0.7 is close to 1/√2, so the cross ends lie near the circle: 9.1 pixels from the centre for
    // radius 13.
    const double d = 0.7 * radius;
    path.moveTo(c.x() - d, c.y() - d);
    path.lineTo(c.x() + d, c.y() + d);
    path.moveTo(c.x() - d, c.y() + d);
    path.lineTo(c.x() + d, c.y() - d);
}

// Two verticals at x + 6 and x + 62, joined by crossing diagonals. The size is fixed whatever r's
// size.
void msch_canvas::add_valve_symbol(const QRect& r, QPainterPath& path)
{
    const int x = r.left();
    const int y = r.top();
    path.moveTo(x + 6, y + 4);
    path.lineTo(x + 6, y + 20);
    path.lineTo(x + 62, y + 4);
    path.lineTo(x + 62, y + 20);
    path.lineTo(x + 6, y + 4);
}

// Leaves its pen, brush and font set on the painter; both callers wrap it in save/restore. The
// frame is 46×20, centred in r, with a brush of alpha 15.
void msch_canvas::paint_start_symbol(QPainter& painter, const QRect& r)
{
    painter.setFont(panel_font(0, true));
    painter.setPen(QPen(QColor(0, 128, 0), 3));
    painter.setBrush(QBrush(QColor(16, 77, 72, 15)));
    painter.drawRect(QRect(r.left() + (r.width() - 46) / 2, r.top() + (r.height() - 20) / 2, 46, 20));
    painter.drawText(r, Qt::AlignCenter, tr("START"));
}

// Returns null without a screen or root. Callers dynamic_cast the result, so a null or differently
// typed channel falls back to defaults.
const channel* msch_canvas::element_channel(const msch_element& e) const
{
    if (screen_ == nullptr || screen_->root() == nullptr)
        return nullptr;
    return screen_->root()->chans.find_channel(e.channel);
}

// An invalid channel draws only an outline of the stored box with the current pen and no
// background. A valid channel of none of the four kinds draws nothing.
void msch_canvas::paint_value(const msch_element& e, QPainter& painter)
{
    const cnumber& ch = e.channel;
    if (!ch.is_valid()) {
        painter.drawRect(drawn_rects_.value(&e));
        return;
    }
    if (ch.is_di())
        paint_value_contact(e, painter);
    else if (ch.is_ai() || ch.is_ao() || ch.is_regulator())
        paint_value_number(e, painter);
    else if (ch.is_do())
        paint_value_output(e, painter);
}

// Same dispatch as paint_value, but to the tile painters.
void msch_canvas::paint_cvalue(const msch_element& e, QPainter& painter)
{
    const cnumber& ch = e.channel;
    if (!ch.is_valid()) {
        painter.drawRect(drawn_rects_.value(&e));
        return;
    }
    if (ch.is_di())
        paint_cvalue_contact(e, painter);
    else if (ch.is_ai() || ch.is_ao() || ch.is_regulator())
        paint_cvalue_number(e, painter);
    else if (ch.is_do())
        paint_cvalue_output(e, painter);
}

void msch_canvas::paint_value_number(const msch_element& e, QPainter& painter)
{
    const bool large = panel_type() == device_code::panel_1601;
    const int V = panel_version();
    const int f = e.font_size;
    const QSizeF cs = content_size(e);
    const double h = cs.height();
    QRect& r = drawn_rects_[&e];
    // Regulators get the wide fixed box. Other channels get the content size, plus 6 on panels
    // other than 1601.
    if (e.channel.is_regulator()) {
        const QSizeF b = wide_box_size(f);
        set_rect_size(r, b.width(), b.height());
    } else {
        const int k = large ? 0 : 6;
        set_rect_size(r, cs.width() + k, cs.height() + k);
    }
    const QRect R = r;
    paint_background(e, painter, R);
    painter.setPen(QPen(color565_to_qcolor(e.color), 2));

    const zelta7* root = screen_ != nullptr ? screen_->root() : nullptr;
    // In names mode the first list item's name is shown in place of a number.
    const bool names = root != nullptr && msch_element::ao_channel_flag(root->chans, e, V)
        && e.value_items.type.value() == msch_list_type_definition::names;

    int px = 0;
    if (large) {
        static const double with_names[] = { 0.6, 0.7, 0.7, 0.85, 0.9, 0.75, 1.0 };
        static const double plain[] = { 0.65, 0.7, 0.7, 0.85, 0.9, 0.75, 0.9 };
        const int i = std::max(0, std::min(f, 6));
        px = round_pixels(h * (names ? with_names[i] : plain[i]));
    } else if (names) {
        static const double factors[] = { 1.0, 1.0, 1.1, 1.05, 1.07 };
        px = round_pixels(h * factors[std::max(0, std::min(f, 4))]);
    } else {
        const float hf = static_cast<float>(h);
        px = static_cast<int>(f == 3 ? hf - 2.0f + 0.5f : hf + 0.5f);
    }
    painter.setFont(panel_font(px, true));

    QString text = QStringLiteral("-12.345678");
    // From version 78 the sample is cut to 3 plus the precision's length: precision 0 gives "-12",
    // 1 gives "-12.3" and 4 gives "-12.3456". Precision 5 or more keeps all 10 characters.
    if (V >= 78) {
        static const int precisions[] = { 0, 2, 3, 4, 5 };
        const std::uint32_t prec = e.value_prec.value();
        text.truncate(3 + (prec < 5 ? precisions[prec] : 7));
    }
    if (names) {
        // The width is capped at 0xFFFF before the int cast. leftJustified pads the name with
        // spaces to that width but does not shorten a longer name.
        const int w = static_cast<int>(std::min<std::uint32_t>(e.value_text_width(V, 1), 0xFFFF));
        text = to_qstring(e.value_items.items[0].name).leftJustified(w, QLatin1Char(' '));
    } else {
        // Regulators always use five digits. This cut follows the precision cut, so the shorter
        // one wins: precision 3 with digits 3 gives "-12.3".
        const std::uint32_t digits = e.channel.is_regulator() ? 5 : e.digits;
        if (static_cast<std::uint32_t>(text.size()) > digits + 2)
            text.truncate(static_cast<int>(digits + 2));
    }

    int dx = 0;
    int dy = 0;
    // On 1601 the offsets scale with the font height. Elsewhere they follow the same rule as
    // paint_control.
    if (large) {
        dx = names && f <= 2 ? static_cast<int>(px * 0.6) : px / 4;
        dy = f <= 2 ? static_cast<int>(px * 1.2) : names && f == 6 ? static_cast<int>(px * 0.7) : px;
    } else {
        dx = static_cast<int>((f == 0 ? 0.5 : f) * 2);
        dy = round_pixels(cs.height()) - dx + 3;
    }
    // Centres with rounding. Unlike paint_time, a negative x is not clamped.
    const int x = static_cast<int>(((static_cast<float>(R.width()) - static_cast<float>(cs.width())) + dx) * 0.5f + 0.5f);
    painter.drawText(R.left() + x, R.top() + dy, text);
}

void msch_canvas::paint_value_contact(const msch_element& e, QPainter& painter)
{
    QRect& r = drawn_rects_[&e];
    // This fixes the box at 102×31, because QRect's right and bottom are inclusive.
    r.setRight(r.left() + 101);
    r.setBottom(r.top() + 30);
    const QRect R = r;
    paint_background(e, painter, R);
    painter.setPen(QPen(color565_to_qcolor(e.color), 2));
    // A missing channel, or one that is not a discrete input, draws contact 0.
    const auto* in = dynamic_cast<const discrete_input*>(element_channel(e));
    painter.strokePath(contact_path(in != nullptr ? in->contact.value() : 0, R.left(), R.right(), R.bottom()),
        painter.pen());
}

void msch_canvas::paint_value_output(const msch_element& e, QPainter& painter)
{
    // save/restore undoes the antialiasing, the composition mode and the pen and brush that
    // paint_start_symbol sets.
    painter.save();
    const bool large = panel_type() == device_code::panel_1601;
    QRect& r = drawn_rects_[&e];
    // The box becomes 58×33 on 1601 and 75×31 elsewhere.
    r.setRight(r.left() + (large ? 57 : 74));
    r.setBottom(r.top() + (large ? 32 : 30));
    const QRect R = r;
    paint_background(e, painter, R);
    const QColor colour = color565_to_qcolor(e.color);
    painter.setPen(QPen(colour, 2));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto* out = dynamic_cast<const discrete_output*>(element_channel(e));
    QPainterPath path;
    int picture_index = -1;
    if (out != nullptr) {
        picture_index = output_picture(*out);
        switch (out->type.value()) {
        case 0: add_signal_symbol(R, path, out->break_type.value() == 0); break;
        case 1:
        case 2: add_valve_symbol(R, path); break;
        case 3: paint_start_symbol(painter, R); break;
        default: break;
        }
    }
    // On 1601 the picture is drawn at the element's own left and top plus 3, and the path is never
    // stroked. On other panels only the path is used. The start symbol for type 3 is drawn
    // directly on both.
    if (large) {
        if (picture_index >= 0) {
            QImage mask = picture(picture_index);
            // The local QImage detaches on write, so inverting it leaves the canvas's stored
            // picture unchanged. The inverted copy is then tinted with the element colour.
            mask.invertPixels(QImage::InvertRgb);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(QPoint(static_cast<int>(e.left) + 3, static_cast<int>(e.top) + 3),
                tint_image(mask, colour));
        }
    } else if (!path.isEmpty()) {
        painter.strokePath(path, painter.pen());
    }
    painter.restore();
}

// Draws the caption at the top-left and the units at the bottom-right, inside a 6-pixel inset,
// using the legend font.
void msch_canvas::paint_tile_legend(const msch_element& e, QPainter& painter, const QRect& r)
{
    painter.setPen(color565_to_qcolor(e.legend_color));
    const QRect inner = r.adjusted(6, 6, -6, -6);
    painter.setFont(panel_font(legend_pixels, false));
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, channel_caption(e));
    painter.drawText(inner, Qt::AlignRight | Qt::AlignBottom, channel_units(e));
}

void msch_canvas::paint_cvalue_number(const msch_element& e, QPainter& painter)
{
    const QRect R = drawn_rects_.value(&e);
    paint_background(e, painter, R);
    // The box is not resized here. The font scales with its width: a 166-pixel tile gives 18
    // pixels.
    painter.setFont(panel_font(R.width() / 9, true));
    painter.setPen(color565_to_qcolor(e.color));
    painter.drawText(R, Qt::AlignCenter, QStringLiteral("12.345"));
    painter.setFont(panel_font(R.width() / 13, false));
    paint_tile_legend(e, painter, R);
}

QRect msch_canvas::size_tile(const msch_element& e)
{
    QRect& r = drawn_rects_[&e];
    const QSize tile = tile_size(e);
    if (tile.isValid()) {
        // Subtracting 1 makes the width come out exactly equal to the tile width, because right is
        // inclusive.
        r.setRight(r.left() + tile.width() - 1);
        r.setBottom(r.top() + tile.height() - 1);
    }
    return r;
}

void msch_canvas::paint_cvalue_contact(const msch_element& e, QPainter& painter)
{
    const QRect R = size_tile(e);
    paint_background(e, painter, R);
    painter.setPen(QPen(color565_to_qcolor(e.color), 2));
    // The contact is centred in a 101×30 area. In a 166×86 tile this gives x0 = left + 32 and y0 =
    // top + 28.
    const int x0 = R.left() + (R.width() - 101) / 2;
    const int y0 = R.top() + (R.height() - 30) / 2;
    const auto* in = dynamic_cast<const discrete_input*>(element_channel(e));
    painter.strokePath(contact_path(in != nullptr ? in->contact.value() : 0, x0, x0 + 101, y0 + 30), painter.pen());
    paint_tile_legend(e, painter, R);
}

void msch_canvas::paint_cvalue_output(const msch_element& e, QPainter& painter)
{
    const QRect R = size_tile(e);
    paint_background(e, painter, R);
    const QColor colour = color565_to_qcolor(e.color);
    painter.setPen(QPen(colour, 2));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int x0 = R.left() + (R.width() - 101) / 2;
    const int y0 = R.top() + (R.height() - 30) / 2;
    const auto* out = dynamic_cast<const discrete_output*>(element_channel(e));
    if (out != nullptr) {
        painter.save();
        // Tiles use only the pictures or the start symbol, never the stroked paths. The legend is
        // still drawn when no channel is found.
        if (out->type.value() == 3) {
            paint_start_symbol(painter, QRect(QPoint(x0, y0), QPoint(x0 + 101, y0 + 30)));
        } else if (const int i = output_picture(*out); i >= 0) {
            QImage mask = picture(i);
            mask.invertPixels(QImage::InvertRgb);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.drawImage(QPoint(x0 + 3, y0 + 3), tint_image(mask, colour));
        }
        painter.restore();
    }
    paint_tile_legend(e, painter, R);
}
