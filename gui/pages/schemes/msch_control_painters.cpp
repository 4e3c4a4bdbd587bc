// The elements the operator touches: push buttons, checkboxes and tumblers with their state
// pictures, and radio groups with one selector per item.
#include "gui/pages/schemes/msch_canvas.h"
#include "gui/pages/schemes/msch_paint_helpers.h"

#include "gui/framework/gui_helpers.h"
#include "zelta7/devices/device_codes.h"

#include <QPainter>

#include <algorithm>

// Draws a button in the state picked by preview_state. paint_background goes first, then the
// state's picture (on panel_1601 from version 76), then the label by butt_mode: 0 centres the
// text, 1 puts a square box before it, and 2 puts a track with a round knob before it. Any other
// mode leaves only the background and the picture. The painter is saved here and restored at the
// end, so the pen, brush and font do not carry over to the next element.
void msch_canvas::paint_button(const msch_element& e, QPainter& painter)
{
    painter.save();
    const int V = panel_version();
    const std::uint32_t T = panel_type();
    const bool large = T == device_code::panel_1601;
    const QRect R = drawn_rects_.value(&e);
    painter.setPen(QPen(color565_to_qcolor(e.color_for(V)), 1));
    paint_background(e, painter, R);
    // Colours, picture and text all follow the state shown.
    const msch_button_state& state = e.button_states.items[e.preview_state % 4];
    if (large && V >= 76)
        msch_paint::draw_centred_picture(painter, state.image.buf, R);
    const std::uint32_t mode = e.butt_mode.value();
    const QString t = to_qstring(state.text);
    // Width in characters is the label plus 4 for the box or 5 for the switch, capped at 19;
    // "Start" in mode 2 gives 10.
    const int n = std::min(19, t.size() + (mode == 1 ? 4 : mode == 2 ? 5 : 0));
    const int f = e.font_size;
    const QSize ts = panel_text_size(f, T, n, true);
    QFont font = msch_paint::panel_font(0, false);
    int px = 0;
    int tw = 0;
    if (large) {
        const double k = f == 3 || f == 4 ? 1.0 : f == 5 ? 0.9 : f == 6 ? 1.2 : 0.75;
        px = static_cast<int>(ts.height() * k);
        tw = static_cast<int>(ts.width() * 1.1);
    } else {
        double spacing = f == 2 ? 4.0 : f == 1 ? 3.0 : 1.5;
        // On small panels, plain buttons with a font above 0 lose 1.5 of letter spacing: font 2
        // gives 2.5, font 1 gives 1.5, and font 0 keeps 1.5.
        if (mode == 0 && f != 0)
            spacing -= 1.5;
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        px = ts.height();
        tw = ts.width();
    }
    if (px > 0)
        font.setPixelSize(px);
    painter.setFont(font);
    // With px = 12, d = 24, hp = 6 and ex = 30. hp centres each part on the rect's middle line,
    // and ex is the length of the switch track.
    const int d = 2 * px;
    const int hp = px / 2;
    const int ex = hp + d;
    switch (mode) {
    case 0:
        painter.drawText(R, Qt::AlignCenter, t);
        break;
    case 1: {
        const int a = d / 3;
        const QPoint c = R.center();
        const QRect box(R.left() + a, c.y() - hp, px, px);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        painter.drawText(QRect(box.right() + a, c.y() - hp, tw, px), Qt::AlignLeft, t);
        break;
    }
    case 2: {
        const QPointF c = QRectF(R).center();
        const double L = R.left();
        painter.setBrush(QBrush(color565_to_qcolor(e.bgcolor_for(V))));
        // The track is 0.75 px high and lowered by 0.125 px, so it sits centred behind a knob px
        // high.
        painter.drawRect(QRectF(L + 3, c.y() - 0.5 * px + 0.125 * px, ex, 0.75 * px));
        painter.setBrush(QBrush(Qt::white));
        painter.drawRoundedRect(QRectF(L + 3, c.y() - 0.5 * px, px, px), 50, 50, Qt::RelativeSize);
        painter.drawText(QRectF(L + 3 + ex + d / 3, c.y() - 0.5 * px, tw, px), Qt::AlignLeft | Qt::AlignVCenter, t);
        break;
    }
    default:
        break;
    }
    painter.restore();
}

// Resizes the element's own entry in drawn_rects_, so later users of that rect see the new size.
// The width is m + 4 characters, where m is the widest item name's panel_text_width. The height is
// one row per item, so a list with no items gets zero height. Number lists show up to 40 items and
// other lists up to 8.
void msch_canvas::paint_radio(const msch_element& e, QPainter& painter)
{
    const std::uint32_t T = panel_type();
    const int f = e.font_size;
    const int h18 = panel_text_size(f, T, 18, false).height();
    const msch_element_value_items& list = e.value_items;
    const std::uint32_t cap = list.type.value() == msch_list_type_definition::number ? 40 : 8;
    const int n = static_cast<int>(std::min(list.count, cap));
    int m = 0;
    for (int i = 0; i < n; ++i)
        m = std::max(m, static_cast<int>(panel_text_width(list.items[static_cast<std::size_t>(i)].name, 15)));
    QRect& r = drawn_rects_[&e];
    r.setRight(r.left() + panel_text_size(f, T, m + 4, false).width() - 1);
    // Fonts 5 and 6 take 1.2 line heights per row, font 4 takes a fixed 50, and the rest take 1.8
    // line heights but at most 50. Rows at font 0 then step one pixel less.
    const int rh = f == 5 || f == 6 ? static_cast<int>(h18 * 1.2) : f == 4 ? 50 : std::min(static_cast<int>(h18 * 1.8), 50);
    r.setBottom(r.top() + rh * n - 1);
    const int step = f == 0 ? rh - 1 : rh;
    const QRect R = r;
    paint_background(e, painter, R);
    const QColor colour = color565_to_qcolor(e.color);
    painter.setPen(QPen(colour, 2));
    const QSize c1 = panel_text_size(f, T, 1, false);
    const int px = static_cast<int>(c1.height() * (f == 0 ? 1.3 : f == 5 ? 0.8 : 1.1));
    painter.setFont(msch_paint::panel_font(px, true));
    const int x = 4 * c1.width() - c1.width() / 2;
    const int y = c1.height() + (f == 0 ? 3 : 0);
    const int q = h18 / 3;
    for (int i = 0; i < n; ++i) {
        painter.setPen(QPen(colour, 2));
        painter.drawText(R.left() + x, R.top() + i * step + y, to_qstring(list.items[static_cast<std::size_t>(i)].name));
        // Text is drawn at baseline y, so each selector centre sits q above the baseline and q
        // plus one character width from the left edge. The ring has radius q (1.3q at font 0) and
        // the dot q/2.
        const QPointF centre(R.left() + q + c1.width(), R.top() - q + y + i * step);
        painter.setPen(QPen(colour, 1));
        painter.setBrush(Qt::NoBrush);
        const double radius = f == 0 ? q * 1.3 : q;
        painter.drawEllipse(centre, radius, radius);
        painter.setBrush(QBrush(colour));
        painter.drawEllipse(centre, q / 2, q / 2);
    }
}
