/*
 * Routes the scene's links as rectilinear paths over a lattice of points route_grid::spacing
 * apart, numbered row by row as row * columns() + column. Each cell says whether horizontal and
 * vertical runs may pass, whether it is a terminal, and which block's net holds it in each
 * direction. build runs first; blocks are then marked, closing their bodies and opening their pin
 * columns. route_arrow asks find_path for corners within widening margins, may let the route
 * follow a sibling of the same source, draws it, and has mark_route close its points and note its
 * junctions.
 */
#include "gui/pages/program/route_grid.h"

#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_scene.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

namespace {

// Cost of a point the current search has not reached; real costs count lattice steps and stay far
// below it.
constexpr std::int32_t no_route_cost = 1000000000;
// A chain of more predecessors than this is no route.
constexpr std::size_t longest_chain = 101;

std::vector<double> grid_axis(double length)
{
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(length / route_grid::spacing) + 1);
    for (double v = 0; v <= length; v += route_grid::spacing)
        values.push_back(v);
    return values;
}

// The first lattice index of a span of points visited around a rectangle edge, as the marking
// and the approach walk take it: two points before the edge, never below 0.
int first_visited(double edge)
{
    // An edge at 5.5 spacings gives index 3; one at 1 spacing gives -1, which is raised to 0.
    return std::max(0, static_cast<int>(std::trunc(edge / route_grid::spacing - 2)));
}

// The output pin column of a block takes part in its net.
bool in_net(const program_block* owner, const program_block* from) { return owner != nullptr && owner == from; }

} // namespace

// Out-of-class definition of the constexpr array, required before C++17 because the range-for in
// route_arrow binds a reference to it.
constexpr int route_grid::margins[3];

void route_grid::build_axes()
{
    xs = grid_axis(scene_width);
    ys = grid_axis(scene_height);
}

// Sizes the cell array to one default cell per lattice point; find_path and mark_route resize
// their scratch arrays to match on their next call.
void route_grid::build()
{
    build_axes();
    cells.assign(xs.size() * ys.size(), route_cell());
}

// Maps a cell number to its point: with 10 columns, cell 23 is column 3 of row 2. A negative or
// too large number gives the origin.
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

// Each coordinate is truncated to an integer before the integer division by spacing. The sign test
// also rejects NaN.
int route_grid::cell_of(QPointF p) const
{
    // A point left of or above the lattice, or past it, has no cell: its number would fall
    // into another row.
    if (!(p.x() >= 0 && p.y() >= 0))
        return -1;
    const auto column = static_cast<std::size_t>(std::trunc(p.x())) / static_cast<std::size_t>(spacing);
    const auto row = static_cast<std::size_t>(std::trunc(p.y())) / static_cast<std::size_t>(spacing);
    if (column >= columns() || row >= rows())
        return -1;
    return static_cast<int>(row * columns() + column);
}

// An empty list clears every cell; otherwise only the listed numbers within range are cleared.
void route_grid::reset(const std::vector<int>& list)
{
    if (list.empty()) {
        std::fill(cells.begin(), cells.end(), route_cell());
        return;
    }
    for (int c : list)
        if (c >= 0 && c < size())
            cells[static_cast<std::size_t>(c)] = route_cell();
}

void route_grid::mark_blocks(const std::vector<program_block*>& blocks)
{
    for (const program_block* b : blocks)
        if (!b->is_comment())
            mark_block(b, false);
}

// With clear set, the same points are reset to default instead of marked. Nothing is marked when
// the scanned window would reach the last column or row.
void route_grid::mark_block(const program_block* block, bool clear)
{
    if (block->is_comment())
        return;
    const double x = block->scenePos().x();
    const double y = block->scenePos().y();
    const double w = block->width();
    const double h = block->height();
    // The body with its pin columns: 80 out on both sides, 40 above for the name.
    const QRectF inner(x - 39, y, w + 78, h);
    const QRectF left_band = inner.translated(-1, 0);
    const QRectF right_band = inner.translated(1, 0);

    // The window starts two points before the left and top edges and covers the width plus 160 and
    // the height plus 40, in whole spacings plus two, capped at the lattice size.
    const int first_column = first_visited(x);
    const int column_span = std::min(static_cast<int>(columns()), static_cast<int>(std::trunc((w + 160) / spacing)) + 2);
    const int first_row = first_visited(y);
    const int row_span = std::min(static_cast<int>(rows()), static_cast<int>(std::trunc((h + 40) / spacing)) + 2);
    if (first_column + column_span >= static_cast<int>(columns()) || first_row + row_span >= static_cast<int>(rows()))
        return;

    const int count = static_cast<int>(columns());
    std::vector<int> input_column;
    for (int c = first_column; c < first_column + column_span; ++c)
        for (int r = first_row; r < first_row + row_span; ++r) {
            const QPointF p(xs[static_cast<std::size_t>(c)], ys[static_cast<std::size_t>(r)]);
            const int index = r * count + c;
            route_cell& cell = cells[static_cast<std::size_t>(index)];
            const bool in_inner = inner.contains(p);
            // Input column points let horizontal runs in but close vertical passage, and as
            // terminals they start no walk in find_path.
            if (left_band.contains(p) && !in_inner) {
                if (clear) {
                    cell = route_cell();
                } else {
                    cell.h_pass = 1;
                    cell.v_pass = 0;
                    cell.terminal = 1;
                }
                input_column.push_back(index);
            }
            // Output column points are closed vertically except to the block's own net, through
            // v_owner, so only its routes run along that column.
            if (right_band.contains(p) && !in_inner) {
                if (clear) {
                    cell = route_cell();
                } else {
                    cell.h_pass = 1;
                    cell.v_pass = 0;
                    cell.v_owner = block;
                }
            }
            // Points of the body close both directions, so no route crosses it.
            if (in_inner) {
                if (clear) {
                    cell = route_cell();
                } else {
                    cell.h_pass = 0;
                    cell.v_pass = 0;
                }
            }
        }

    // The loops run column by column and each column top to bottom, so input_column lists the
    // input pin points downwards; requiring two keeps the indices below valid.
    if (!clear && input_column.size() >= 2) {
        // The points beside the top and bottom edges stay free; the first and the last pin
        // may also be reached from above and below.
        cells[static_cast<std::size_t>(input_column.front())] = route_cell();
        cells[static_cast<std::size_t>(input_column.back())] = route_cell();
        // The second and second to last points are reset and flagged terminal, so vertical walks
        // stop before them unless they are the goal.
        for (int index : {input_column[1], input_column[input_column.size() - 2]}) {
            route_cell& cell = cells[static_cast<std::size_t>(index)];
            cell = route_cell();
            cell.terminal = 1;
        }
    }
}

// Lists the points within 120 of the block's sides and 80 of its top and bottom; find_path lets
// walks start at these even inside a far route's restricted band. The list is empty when the
// window would reach the last column or row.
std::vector<int> route_grid::approach_cells(const program_block* block) const
{
    const double x = block->scenePos().x();
    const double y = block->scenePos().y();
    const QRectF area(x - 120, y - 80, block->width() + 240, block->height() + 160);
    const int first_column = first_visited(area.left());
    const int column_span = std::min(static_cast<int>(columns()), static_cast<int>(std::trunc(area.width() / spacing)) + 2);
    const int first_row = first_visited(area.top());
    const int row_span = std::min(static_cast<int>(rows()), static_cast<int>(std::trunc(area.height() / spacing)) + 2);
    std::vector<int> out;
    if (first_column + column_span >= static_cast<int>(columns()) || first_row + row_span >= static_cast<int>(rows()))
        return out;
    const int count = static_cast<int>(columns());
    for (int c = first_column; c < first_column + column_span; ++c)
        for (int r = first_row; r < first_row + row_span; ++r)
            if (area.contains(QPointF(xs[static_cast<std::size_t>(c)], ys[static_cast<std::size_t>(r)])))
                out.push_back(r * count + c);
    return out;
}

// A shortest-first search in which each settled point walks straight in up to four directions
// until blocked; each walked point remembers where its walk began. The result lists those walk
// origins from start to goal, so consecutive entries share a row or column. It is empty when
// either end is outside the lattice, the window holds no route, or the chain runs past
// longest_chain.
std::vector<int> route_grid::find_path(int margin, const program_block* from, const program_block* to, int start,
                                       int goal, int pin0, bool far)
{
    const int n = size();
    const int count = static_cast<int>(columns());
    if (n == 0 || start < 0 || start >= n || goal < 0 || goal >= n)
        return {};
    // Scratch arrays are sized on the first search and again whenever the cell count changes, with
    // every stamp starting at zero.
    if (cost_.size() != cells.size()) {
        cost_.assign(cells.size(), 0);
        pred_.assign(cells.size(), 0);
        cost_stamp_.assign(cells.size(), 0);
        visited_stamp_.assign(cells.size(), 0);
        approach_stamp_.assign(cells.size(), 0);
        search_ = 0;
    }
    if (++search_ == 0) {
        // The stamps wrapped: every old one must read as stale.
        std::fill(cost_stamp_.begin(), cost_stamp_.end(), 0);
        std::fill(visited_stamp_.begin(), visited_stamp_.end(), 0);
        std::fill(approach_stamp_.begin(), approach_stamp_.end(), 0);
        search_ = 1;
    }
    const std::uint32_t stamp = search_;
    // A point whose stamp is from an earlier search reads as unreached, with predecessor 0.
    const auto cost = [&](int i) { return cost_stamp_[static_cast<std::size_t>(i)] == stamp ? cost_[static_cast<std::size_t>(i)] : no_route_cost; };
    const auto pred = [&](int i) { return cost_stamp_[static_cast<std::size_t>(i)] == stamp ? pred_[static_cast<std::size_t>(i)] : 0; };
    const auto set_cost = [&](int i, std::int32_t c, int p) {
        cost_stamp_[static_cast<std::size_t>(i)] = stamp;
        cost_[static_cast<std::size_t>(i)] = c;
        pred_[static_cast<std::size_t>(i)] = p;
    };

    // The window: margin rows above the upper end and below the lower one, margin columns
    // beside both, never past the lattice.
    int lo = std::min(start, goal) - count * margin;
    if (lo < 0)
        lo = std::min(start, goal) % count;
    int hi = std::max(start, goal) + count * margin;
    if (hi > n - 1)
        hi = std::max(start, goal) % count - count + n;
    const int column_lo = std::max(0, std::min(lo % count, hi % count) - margin);
    const int column_hi = std::min(count - 1, std::max(lo % count, hi % count) + margin);
    const int row_lo = lo / count;
    const int row_hi = hi / count;

    // Points near either block count as open whatever the far rule says.
    for (int c : approach_cells(from))
        approach_stamp_[static_cast<std::size_t>(c)] = stamp;
    for (int c : approach_cells(to))
        approach_stamp_[static_cast<std::size_t>(c)] = stamp;
    // Far routes keep their vertical runs to every third column between the two pins' rows
    // (the column count is a multiple of 3, so the index tells the column).
    const int far_from = std::min(std::min(pin0, start) + 2 * count, n - 1);
    const int far_to = std::max(std::max(pin0, start) - 2 * count, 0);
    // open decides only whether a reached point may start walks of its own; walks still pass over
    // points it rejects. The point hi itself counts as outside.
    const auto open = [&](int i) {
        if (i < lo || i >= hi)
            return false;
        const int column = i % count;
        if (column < column_lo || column > column_hi)
            return false;
        if (approach_stamp_[static_cast<std::size_t>(i)] == stamp)
            return true;
        return !(far && i >= far_from && i < far_to && i % 3 != 0);
    };

    // The lowest cost first, the lowest index among equal costs: the order in which a scan of
    // the window would pick them.
    using entry = std::pair<std::int32_t, int>;
    std::priority_queue<entry, std::vector<entry>, std::greater<entry>> frontier;
    // The start gets cost 0 even when it is not open. In that case nothing is searched, and only
    // start == goal yields a route: the single point.
    set_cost(start, 0, 0);
    if (open(start))
        frontier.push({0, start});

    bool reached = false;
    const auto owned_vertically = [&](int i) {
        return i >= 0 && i < n && in_net(cells[static_cast<std::size_t>(i)].v_owner, from);
    };
    const auto owned_horizontally = [&](int i) {
        return i >= 0 && i < n && in_net(cells[static_cast<std::size_t>(i)].h_owner, from);
    };
    // One straight walk from b: step +-1 along the row or +-columns along the column, over
    // `length` points at most.
    const auto walk = [&](int b, int step, int length, bool horizontal) {
        const std::int32_t base = cost(b);
        for (int k = 1; k <= length; ++k) {
            const int c = b + step * k;
            if (!(lo < c && c < hi))
                continue;
            const route_cell& cell = cells[static_cast<std::size_t>(c)];
            // A vertical walk stops before any terminal but the goal; a horizontal walk may enter
            // the terminals of a pin column.
            if (!horizontal && c != goal && cell.terminal)
                break;
            // Closed points stop the walk unless the route's own net holds them in this direction.
            if (horizontal ? (cell.h_pass == 0 && cell.h_owner != from) : (cell.v_pass == 0 && cell.v_owner != from))
                break;
            const int m = c - step;
            // m is the point the walk is leaving. If m lies inside the net's own trunk running
            // across the walk, with both neighbours held too, the walk ends at m, joining the
            // trunk there rather than crossing it.
            if (m != b) {
                // Never across the middle of a trunk of the route's own net.
                if (horizontal) {
                    if (owned_vertically(m - count) && owned_vertically(m) && owned_vertically(m + count))
                        break;
                } else {
                    const int column = m % count;
                    const int left = column > 0 ? m - 1 : -1;
                    const int right = column < count - 1 ? m + 1 : -1;
                    if (owned_horizontally(left) && owned_horizontally(m) && owned_horizontally(right))
                        break;
                }
            }
            if (base + k < cost(c)) {
                set_cost(c, base + k, b);
                // Once the goal has any cost, the search ends after the current point's remaining
                // walks.
                if (c == goal)
                    reached = true;
                if (open(c))
                    frontier.push({base + k, c});
            }
        }
    };

    while (!reached && !frontier.empty()) {
        const entry top = frontier.top();
        frontier.pop();
        const int b = top.second;
        // Skips entries made stale by a later, lower cost and entries for points already settled.
        if (visited_stamp_[static_cast<std::size_t>(b)] == stamp || top.first != cost(b))
            continue;
        visited_stamp_[static_cast<std::size_t>(b)] = stamp;
        const route_cell& cell = cells[static_cast<std::size_t>(b)];
        // Terminals start no walks; other points walk in each direction that is open or held by
        // the route's own net.
        const bool h = cell.terminal == 0 && (cell.h_pass == 1 || cell.h_owner == from);
        const bool v = cell.terminal == 0 && (cell.v_pass == 1 || cell.v_owner == from);
        const int column = b % count;
        const int row = b / count;
        // Walks go right, down, up, then left, and this order decides ties.
        if (h)
            walk(b, 1, column_hi - column, true);
        if (v)
            walk(b, count, std::min(row_hi, static_cast<int>(rows()) - 1) - row, false);
        if (v)
            walk(b, -count, row - row_lo, false);
        if (h)
            walk(b, -1, column - column_lo, true);
    }

    if (cost(goal) >= no_route_cost)
        return {};
    std::vector<int> out;
    // Follows predecessors back from the goal; the cap also ends a chain that loops without
    // reaching start.
    for (int c = goal; c != start;) {
        out.push_back(c);
        if (out.size() >= longest_chain)
            return {};
        c = pred(c);
        if (c < 0 || c >= n)
            return {};
    }
    out.push_back(start);
    std::reverse(out.begin(), out.end());
    return out;
}

// Fills in every lattice point between consecutive corners: with 10 columns, {12, 15, 45} gives
// 12, 13, 14, 15, 25, 35, 45. A pair sharing neither row nor column adds none of its points.
std::vector<int> route_grid::expand_corners(const std::vector<int>& corners) const
{
    std::vector<int> out;
    if (corners.empty())
        return out;
    const int count = static_cast<int>(columns());
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        const int p = corners[i];
        const int q = corners[i + 1];
        int step = 0;
        if (p % count == q % count)
            step = q > p ? count : -count;
        else if (p / count == q / count)
            step = q > p ? 1 : -1;
        else
            continue;
        for (int c = p; c != q; c += step)
            out.push_back(c);
    }
    out.push_back(corners.back());
    return out;
}

// Clears only the arrow's path and route bookkeeping; its grid cells stay as marked, and
// route_arrow clears its junctions.
void route_grid::unroute(program_arrow* arrow)
{
    arrow->set_path(QPainterPath());
    arrow->route_first = -1;
    arrow->route_last = -1;
    arrow->route_cells.clear();
    arrow->route_nodes.clear();
}

// Start and goal are the pin points in the arrow's coordinates, and pin0, the first input pin,
// bounds the far band. Margins are tried in order until one yields a path. If none does, the arrow
// stays unrouted, though both blocks still lose route_pending.
void route_grid::route_arrow(program_arrow* arrow, const std::vector<program_arrow*>& arrows, bool far)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    program_block* from = arrow->source;
    program_block* to = arrow->target;
    const int start = cell_of(arrow->mapFromItem(from, from->output_end(arrow->output)));
    const int goal = cell_of(arrow->mapFromItem(to, to->input_end(arrow->input)));
    const int pin0 = cell_of(arrow->mapFromItem(to, to->input_end(0)));

    arrow->junctions.clear();
    std::vector<int> corners;
    for (int margin : margins) {
        corners = find_path(margin, from, to, start, goal, pin0, far);
        if (!corners.empty())
            break;
        unroute(arrow);
    }

    if (!corners.empty()) {
        const std::vector<int> full = expand_corners(corners);
        // Picks the first other routed arrow from the same source, in list order.
        const program_arrow* sibling = nullptr;
        for (const program_arrow* a : arrows)
            if (a != arrow && !a->route_cells.empty() && a->source == from) {
                sibling = a;
                break;
            }
        std::vector<int> drawn = corners;
        if (sibling) {
            // Where the two first differ the search for a point this route shares again with
            // the sibling begins; the route then follows the sibling up to that point, so that
            // routes of one net keep one trunk until they finally part.
            const std::vector<int>& other = sibling->route_cells;
            const std::size_t shorter = std::min(full.size(), other.size());
            // k is the first index where the two routes differ. With 10 columns, a sibling on 1,
            // 2, 3, 13, 23 and this route on 1, 2, 12, 22, 23 differ at k = 2. 22 is not on the
            // sibling but 23 is, so the drawn list is 1, 2, 3, 13, 23. A route that is a prefix of
            // the other keeps its own corners.
            std::size_t k = 1;
            while (k < shorter && full[k] == other[k])
                ++k;
            int rejoin = -1;
            if (k < shorter)
                for (std::size_t j = k + 1; j < full.size(); ++j)
                    if (std::find(other.begin(), other.end(), full[j]) != other.end()) {
                        rejoin = full[j];
                        break;
                    }
            if (rejoin != -1) {
                drawn.assign(other.begin(), std::find(other.begin(), other.end(), rejoin));
                drawn.insert(drawn.end(), std::find(full.begin(), full.end(), rejoin), full.end());
            }
        }
        // The path runs through the points of drawn, whether these are corners or every lattice
        // point.
        QPainterPath path;
        path.moveTo(point_of(drawn.front()));
        for (int c : drawn)
            path.lineTo(point_of(c));
        arrow->set_path(path);
        mark_route(arrow, drawn, arrows);
    }

    // The wait cursor pushed at entry is popped here on every path through the method.
    from->route_pending = false;
    to->route_pending = false;
    QGuiApplication::restoreOverrideCursor();
}

// Closes each point of every straight pair in the pair's direction and gives it to the source's
// net, so corners close both ways; a pair sharing neither row nor column is skipped. route_cells
// gets every point walked, and route_nodes the list as given.
void route_grid::mark_route(program_arrow* arrow, const std::vector<int>& list, const std::vector<program_arrow*>& arrows)
{
    if (list.empty())
        return;
    const int count = static_cast<int>(columns());
    const program_block* owner = arrow->source;
    std::vector<int> route;
    const auto close = [&](int c, bool vertical) {
        route_cell& cell = cells[static_cast<std::size_t>(c)];
        if (vertical) {
            cell.v_pass = 0;
            cell.v_owner = owner;
        } else {
            cell.h_pass = 0;
            cell.h_owner = owner;
        }
    };
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        const int p = list[i];
        const int q = list[i + 1];
        if (p < 0 || q < 0 || p >= size() || q >= size())
            continue;
        bool vertical = false;
        int step = 0;
        if (p % count == q % count) {
            vertical = true;
            step = q > p ? count : -count;
        } else if (p / count == q / count) {
            step = q > p ? 1 : -1;
        } else {
            continue;
        }
        for (int c = p; c != q; c += step) {
            close(c, vertical);
            route.push_back(c);
        }
        close(q, vertical);
    }
    route.push_back(list.back());

    arrow->route_cells = route;
    arrow->route_nodes = list;
    arrow->route_first = list.front();
    arrow->route_last = list.back();

    // A point where this route and another share the point and one neighbour of it is where
    // they part: a junction. The triples of each point of the route among all routes that pass
    // it, in arrow order, are gathered in one walk over the routes.
    if (route_stamp_.size() != cells.size()) {
        route_stamp_.assign(cells.size(), 0);
        arrow_stamp_.assign(cells.size(), 0);
        route_slot_.assign(cells.size(), 0);
        marking_ = 0;
        arrow_marking_ = 0;
    }
    if (++marking_ == 0) {
        std::fill(route_stamp_.begin(), route_stamp_.end(), 0);
        marking_ = 1;
    }
    std::vector<std::vector<program_scene::triple>> passing;
    // Each distinct point of this route gets one slot in passing.
    for (int c : arrow->route_cells)
        if (route_stamp_[static_cast<std::size_t>(c)] != marking_) {
            route_stamp_[static_cast<std::size_t>(c)] = marking_;
            route_slot_[static_cast<std::size_t>(c)] = static_cast<int>(passing.size());
            passing.emplace_back();
        }
    for (const program_arrow* a : arrows) {
        // A fresh stamp per arrow lets each point take only one triple from that arrow.
        if (++arrow_marking_ == 0) {
            std::fill(arrow_stamp_.begin(), arrow_stamp_.end(), 0);
            arrow_marking_ = 1;
        }
        const std::vector<int>& route = a->route_cells;
        // From the end: each point's last occurrence in the route counts.
        for (std::size_t i = route.size(); i-- > 0;) {
            const auto c = static_cast<std::size_t>(route[i]);
            // Skips points outside the lattice, negatives included through the unsigned cast, and
            // points not on this route.
            if (c >= cells.size() || route_stamp_[c] != marking_ || arrow_stamp_[c] == arrow_marking_)
                continue;
            arrow_stamp_[c] = arrow_marking_;
            passing[static_cast<std::size_t>(route_slot_[c])].push_back(program_scene::route_triple(route, i));
        }
    }
    // A pair of triples sharing exactly two values makes the point a junction: {12, 13, 14}
    // against {3, 13, 14} shares 13 and 14. Identical triples share three and mark nothing. Each
    // ordered pair pushes the point again, so a junction may be listed several times.
    for (int c : arrow->route_cells) {
        const std::vector<program_scene::triple>& triples = passing[static_cast<std::size_t>(route_slot_[static_cast<std::size_t>(c)])];
        for (std::size_t i = 0; i < triples.size(); ++i)
            for (std::size_t j = 0; j < triples.size(); ++j) {
                if (i == j)
                    continue;
                int equal = 0;
                for (int a : triples[i])
                    for (int b : triples[j])
                        if (a == b)
                            ++equal;
                if (equal == 2)
                    arrow->junctions.push_back(c);
            }
    }
}

// Resets the route's cells to default except its first point, and leaves its last point open
// horizontally and closed vertically, as an input pin point is marked. Then it forgets the route.
void route_grid::unmark_route(program_arrow* arrow)
{
    for (int c : arrow->route_cells) {
        if (c < 0 || c >= size() || c == arrow->route_first)
            continue;
        route_cell& cell = cells[static_cast<std::size_t>(c)];
        cell = route_cell();
        if (c == arrow->route_last) {
            cell.h_pass = 1;
            cell.v_pass = 0;
        }
    }
    arrow->route_first = -1;
    arrow->route_last = -1;
    arrow->route_cells.clear();
    arrow->route_nodes.clear();
    arrow->junctions.clear();
}

// Copies the cells under every current route. saved is resized to the grid, and points under no
// route keep whatever saved held before.
void route_grid::save_cells(const std::vector<program_arrow*>& arrows)
{
    saved.resize(cells.size());
    for (const program_arrow* a : arrows)
        for (int c : a->route_cells)
            if (c >= 0 && c < size())
                saved[static_cast<std::size_t>(c)] = cells[static_cast<std::size_t>(c)];
}

// Puts back only the points of arrows that still hold route_cells, and does nothing when saved
// does not match the grid.
void route_grid::restore_cells(const std::vector<program_arrow*>& arrows)
{
    if (saved.size() != cells.size())
        return;
    for (const program_arrow* a : arrows)
        for (int c : a->route_cells)
            if (c >= 0 && c < size())
                cells[static_cast<std::size_t>(c)] = saved[static_cast<std::size_t>(c)];
}
