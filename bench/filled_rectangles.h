// The baseline of the scheme benchmarks: a bare widget that paints n plain filled rectangles
// of an element's size, spread over the panel's screen, antialiased as the canvas paints.
#pragma once

#include <QPainter>
#include <QRect>
#include <QWidget>

#include <cstddef>

class filled_rectangles : public QWidget {
public:
    explicit filled_rectangles(std::size_t n) : n_(n) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (std::size_t i = 0; i < n_; ++i)
            painter.fillRect(QRect(static_cast<int>((i * 37) % 950), static_cast<int>((i * 53) % 650), 40, 30), Qt::gray);
    }

private:
    std::size_t n_;
};
