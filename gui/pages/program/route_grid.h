// The routing lattice of a program scene: points 40 scene units apart over the whole scene
// rectangle, numbered row after row, each recording whether routes may pass it. Blocks take
// their bodies and pin columns out of it, routed arrows the points they run along, and the
// router finds for each arrow an orthogonal path from its source's output pin to its target's
// input pin around them. Arrows keep their routes as lists of these numbers, and the scene turns
// a number back into its point to draw and store a route.
//
// Routes of one source block form a net: they may run along each other's points and share
// their trunk, while a route of another net crosses them only at right angles.
#pragma once

#include <QPointF>

#include <cstddef>
#include <cstdint>
#include <vector>

class program_arrow;
class program_block;

// The state of one lattice point.
struct route_cell {
    // Every route may pass the point horizontally, or vertically.
    std::uint8_t h_pass = 1;
    std::uint8_t v_pass = 1;
    // A route may end here but is never continued from here.
    std::uint8_t terminal = 0;
    // The source block whose routes may pass although the point is closed that way.
    const program_block* v_owner = nullptr;
    const program_block* h_owner = nullptr;

    friend bool operator==(const route_cell& a, const route_cell& b)
    {
        return a.h_pass == b.h_pass && a.v_pass == b.v_pass && a.terminal == b.terminal && a.v_owner == b.v_owner
            && a.h_owner == b.h_owner;
    }
    friend bool operator!=(const route_cell& a, const route_cell& b) { return !(a == b); }
};

struct route_grid {
    // The lattice spacing and the scene rectangle it covers, both ends included.
    static constexpr double spacing = 40;
    static constexpr double scene_width = 20000;
    static constexpr double scene_height = 30000;
    // The three windows a search tries, each only when the one before found no route.
    static constexpr int margins[3] = {1, 3, 12};

    // The x of every column and the y of every row; the column count is always xs.size().
    std::vector<double> xs;
    std::vector<double> ys;
    // One cell per lattice point, row after row: column c of row r is r * columns() + c.
    std::vector<route_cell> cells;
    // The cells of routes kept aside by save_cells.
    std::vector<route_cell> saved;

    // Refills both axes: 501 columns from 0 to 20000 and 751 rows from 0 to 30000.
    void build_axes();
    // The axes, and every cell reset.
    void build();

    // The point of a lattice number: column number mod the column count, row number div it.
    // A number outside the lattice has no point and gives (0, 0).
    QPointF point_of(int cell) const;
    // The number of the lattice point at or left of and above p (coordinates truncated);
    // -1 for a point outside the lattice.
    int cell_of(QPointF p) const;

    std::size_t columns() const { return xs.size(); }
    std::size_t rows() const { return ys.size(); }
    int size() const { return static_cast<int>(cells.size()); }

    // Resets the listed cells; an empty list resets every cell.
    void reset(const std::vector<int>& list = {});

    // Takes the points of a block out (or gives them back, with clear): its body closed both
    // ways, its input pin column passable only horizontally and ending every route that
    // reaches it (the first and last pins also from above and below), its output pin column
    // passable vertically only for its own routes. A comment is left alone, and so is a block
    // whose surroundings reach past the lattice.
    void mark_block(const program_block* block, bool clear);
    // mark_block for each listed block that is no comment.
    void mark_blocks(const std::vector<program_block*>& blocks);
    // The lattice points around a block where a search may always go, so that it reaches and
    // leaves the pins whatever else closes the window.
    std::vector<int> approach_cells(const program_block* block) const;

    // The corner points of the cheapest route (in lattice steps, bends free) from start to
    // goal within a window margin points around them; empty when there is none or either end
    // is outside the lattice. With far set, vertical runs between the source pin's rows and the
    // target's first input pin's (pin0) keep to every third column.
    std::vector<int> find_path(int margin, const program_block* from, const program_block* to, int start, int goal,
                               int pin0, bool far);
    // Every point along a corner list, the last corner included.
    std::vector<int> expand_corners(const std::vector<int>& corners) const;

    // Routes one arrow against all arrows of the scene: the path it takes, its route entered
    // into the lattice, its junctions; an arrow no window can route is left unrouted. Both of
    // its blocks stop being pending either way.
    void route_arrow(program_arrow* arrow, const std::vector<program_arrow*>& arrows, bool far);
    // Enters a route (corners or every point) into the lattice and into the arrow's route
    // fields, and finds where it parts from the other routes.
    void mark_route(program_arrow* arrow, const std::vector<int>& list, const std::vector<program_arrow*>& arrows);
    // Gives the points of the arrow's route back and empties its route fields.
    void unmark_route(program_arrow* arrow);
    // Takes the arrow's route away without touching the lattice: an empty path, no cells.
    static void unroute(program_arrow* arrow);

    // Keeps the cells of the listed arrows' routes aside, and puts them back.
    void save_cells(const std::vector<program_arrow*>& arrows);
    void restore_cells(const std::vector<program_arrow*>& arrows);

private:
    // The working state of one search: costs, predecessors, visited and open points, each
    // valid only where its stamp is the current search's, so a search touches its window
    // alone rather than every point.
    std::vector<std::int32_t> cost_;
    std::vector<std::int32_t> pred_;
    std::vector<std::uint32_t> cost_stamp_;
    std::vector<std::uint32_t> visited_stamp_;
    std::vector<std::uint32_t> approach_stamp_;
    std::uint32_t search_ = 0;
    // The same for finding junctions: the points of the route being entered, where each one's
    // triples go, and the points one other route has passed already.
    std::vector<std::uint32_t> route_stamp_;
    std::vector<std::uint32_t> arrow_stamp_;
    std::vector<int> route_slot_;
    std::uint32_t marking_ = 0;
    std::uint32_t arrow_marking_ = 0;
};
