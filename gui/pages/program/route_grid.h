// The routing lattice of a program scene: points 40 scene units apart over the whole scene
// rectangle, numbered row after row. Arrows keep their routes as lists of these numbers, and
// the scene turns a number back into its point to draw and store a route.
#pragma once

#include <QPointF>

#include <cstddef>
#include <vector>

struct route_grid {
    // The lattice spacing and the scene rectangle it covers, both ends included.
    static constexpr double spacing = 40;
    static constexpr double scene_width = 20000;
    static constexpr double scene_height = 30000;

    // The x of every column and the y of every row; the column count is always xs.size().
    std::vector<double> xs;
    std::vector<double> ys;

    // Refills both axes: 501 columns from 0 to 20000 and 751 rows from 0 to 30000.
    void build_axes();

    // The point of a lattice number: column number mod the column count, row number div it.
    // A number outside the lattice has no point and gives (0, 0).
    QPointF point_of(int cell) const;

    std::size_t columns() const { return xs.size(); }
    std::size_t rows() const { return ys.size(); }
};
