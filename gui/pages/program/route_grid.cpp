#include "gui/pages/program/route_grid.h"

namespace {

std::vector<double> axis(double length)
{
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(length / route_grid::spacing) + 1);
    for (double v = 0; v <= length; v += route_grid::spacing)
        values.push_back(v);
    return values;
}

} // namespace

void route_grid::build_axes()
{
    xs = axis(scene_width);
    ys = axis(scene_height);
}

QPointF route_grid::point_of(int cell) const
{
    if (cell < 0 || xs.empty())
        return QPointF();
    const std::size_t n = static_cast<std::size_t>(cell);
    const std::size_t row = n / xs.size();
    if (row >= ys.size())
        return QPointF();
    return QPointF(xs[n % xs.size()], ys[row]);
}
