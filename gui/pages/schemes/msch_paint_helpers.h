// Small arithmetic and drawing pieces the element painters share.
#pragma once

#include "gui/framework/stored_picture.h"
#include "gui/pages/schemes/panel_font.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace msch_paint {

// round(x) of the painting rules: trunc(x + 0.5).
inline int round_pixels(double x)
{
    return static_cast<int>(x + 0.5);
}

// R to the size (w, h): right = trunc(L + w + 0.5), bottom = trunc(T + h + 0.5).
inline void set_rect_size(QRect& r, double w, double h)
{
    r.setRight(static_cast<int>(r.left() + w + 0.5));
    r.setBottom(static_cast<int>(r.top() + h + 0.5));
}

// A stored picture at its own size centred in r; bytes that hold no picture draw nothing.
inline void draw_centred_picture(QPainter& painter, const std::vector<std::uint8_t>& bytes, const QRect& r)
{
    if (bytes.empty())
        return;
    const QImage picture = decode_stored_picture(bytes);
    if (!picture.isNull())
        painter.drawImage(
            QPoint(r.left() + (r.width() - picture.width()) / 2, r.top() + (r.height() - picture.height()) / 2), picture);
}

} // namespace msch_paint
