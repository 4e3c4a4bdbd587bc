// The scene's routing commands and the bookkeeping of route junctions.
#include "gui/pages/program/program_scene.h"

#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

// Blocks in execution order: by x, then by y.
bool placed_before(const program_block* a, const program_block* b)
{
    // Exact comparison of the x coordinates; only blocks with equal x are ordered by y.
    if (a->pos().x() != b->pos().x())
        return a->pos().x() < b->pos().x();
    return a->pos().y() < b->pos().y();
}

bool contains(const std::vector<int>& list, int cell)
{
    return std::find(list.begin(), list.end(), cell) != list.end();
}

} // namespace

// Must run before any routing command, since the search and the marking index the cell array it
// sizes.
void program_scene::init()
{
    grid.build();
}

// Reroutes everything. The grid is cleared with only the blocks marked and every route is dropped.
// Arrows are then routed in the order of their source blocks, so each route is marked on the grid
// before later ones search around it. Arrows with the same source keep their relative order.
void program_scene::on_route(bool)
{
    grid.reset();
    grid.mark_blocks(blocks());
    const std::vector<program_arrow*> all = arrows();
    for (program_arrow* a : all)
        route_grid::unroute(a);
    std::vector<program_arrow*> order = all;
    std::stable_sort(order.begin(), order.end(),
                     [](const program_arrow* a, const program_arrow* b) { return placed_before(a->source, b->source); });
    for (program_arrow* a : order) {
        // Blocks 1000 units apart or more keep their long vertical runs to every third column.
        const bool far = std::trunc(std::abs(a->target->pos().x() - a->source->pos().x()) / route_grid::spacing) >= 25;
        grid.route_arrow(a, all, far);
    }
    // Takes one undo step for the whole reroute, after all routes are in place.
    push_undo();
    update(sceneRect());
}

// Reroutes only around blocks flagged route_pending: the arrows that arrows(b, b) gives for each,
// plus every other arrow whose path meets one of their rectangles. All route cells are saved
// before the grid is cleared and restored after the affected arrows are unrouted, so only
// untouched routes come back. Blocks are marked over them, then the crossed arrows are routed,
// then each block's group.
void program_scene::on_route_moved(bool)
{
    const std::vector<program_arrow*> all = arrows();
    grid.save_cells(all);
    grid.reset();

    std::vector<program_block*> order = blocks();
    std::stable_sort(order.begin(), order.end(), placed_before);
    std::vector<program_arrow*> crossed;
    std::vector<std::vector<program_arrow*>> groups;
    // groups gets one entry per block, empty for unflagged blocks, so the groups follow the
    // placement order.
    for (program_block* b : order) {
        groups.emplace_back();
        if (!b->route_pending)
            continue;
        groups.back() = arrows(b, b);
        for (program_arrow* a : all) {
            if (a->source == b || a->target == b)
                continue;
            // The block's rectangle in the arrow's own coordinates, where its route path lives.
            const QRectF area = a->mapFromItem(b, b->boundingRect()).boundingRect();
            if (a->route_path.intersects(area))
                crossed.push_back(a);
        }
    }
    for (program_arrow* a : crossed)
        route_grid::unroute(a);
    for (const auto& group : groups)
        for (program_arrow* a : group)
            route_grid::unroute(a);

    // The routes that stay get their points back; the unrouted ones have none left.
    grid.restore_cells(all);
    for (program_block* b : blocks())
        if (!b->is_comment())
            grid.mark_block(b, false);

    for (program_arrow* a : crossed)
        grid.route_arrow(a, all, false);
    for (auto& group : groups) {
        std::stable_sort(group.begin(), group.end(), [](const program_arrow* a, const program_arrow* b) {
            return a->source->pos().y() < b->source->pos().y();
        });
        for (program_arrow* a : group)
            grid.route_arrow(a, all, false);
    }
    push_undo();
    update(sceneRect());
}

// Flags the selected blocks for a partial reroute; route_arrow clears the flag on both ends of
// each arrow it routes.
void program_scene::on_route_current()
{
    for (QGraphicsItem* item : selectedItems())
        if (auto* b = dynamic_cast<program_block*>(item))
            b->route_pending = true;
    on_route_moved();
}

// ---- junctions ---------------------------------------------------------------------------------

program_scene::triple program_scene::route_triple(const std::vector<int>& cells, std::size_t i)
{
    // Returns the point at i with its neighbours on the route, sorted, with -1 for a missing
    // neighbour. On cells {5, 6, 7}, i = 0 gives {-1, 5, 6} and i = 1 gives {5, 6, 7}. i must be
    // an index of cells.
    triple t {-1, -1, -1};
    std::size_t n = 0;
    if (i >= 1)
        t[n++] = cells[i - 1];
    if (i + 1 < cells.size())
        t[n++] = cells[i + 1];
    t[n] = cells[i];
    std::sort(t.begin(), t.end());
    return t;
}

// Gives the triple at the last occurrence of the cell on the arrow's route. A null arrow gives
// {-1, -1, -1}, and a route without the cell gives {-1, -1, cell} sorted. A reverse iterator at
// index j lies j + 1 from rend(), hence the minus one.
program_scene::triple program_scene::junction_triple(const program_arrow* arrow, int cell)
{
    if (arrow == nullptr)
        return triple {-1, -1, -1};
    const std::vector<int>& cells = arrow->route_cells;
    const auto last = std::find(cells.rbegin(), cells.rend(), cell);
    if (last == cells.rend()) {
        triple t {-1, -1, cell};
        std::sort(t.begin(), t.end());
        return t;
    }
    return route_triple(cells, static_cast<std::size_t>(cells.rend() - last) - 1);
}

// Gives one triple for each arrow whose route passes the cell.
std::vector<program_scene::triple> program_scene::route_triples(int cell, const std::vector<program_arrow*>& arrows)
{
    std::vector<triple> out;
    for (const program_arrow* a : arrows)
        if (contains(a->route_cells, cell))
            out.push_back(junction_triple(a, cell));
    return out;
}

// Gives one triple for each arrow that lists the cell among its junctions.
std::vector<program_scene::triple> program_scene::junction_triples(int cell, const std::vector<program_arrow*>& arrows)
{
    std::vector<triple> out;
    for (const program_arrow* a : arrows)
        if (contains(a->junctions, cell))
            out.push_back(junction_triple(a, cell));
    return out;
}

// Removes every occurrence of the cell from each given arrow's junction list.
void program_scene::forget_junction(int cell, const std::vector<program_arrow*>& arrows)
{
    for (program_arrow* a : arrows)
        a->junctions.erase(std::remove(a->junctions.begin(), a->junctions.end(), cell), a->junctions.end());
}

// A cell stays a junction only while the arrows marking it disagree. If they all give one triple,
// say {41, 42, 43} each, they run through it together, so the mark is dropped from every arrow. A
// cell that no arrow marks is left as it is.
void program_scene::drop_junctions(const std::vector<int>& cells)
{
    if (cells.empty())
        return;
    const std::vector<program_arrow*>& all = arrows_;
    // The triples of each cell of the list among the arrows that mark it, in arrow order,
    // gathered in one walk over the arrows rather than one per cell.
    std::unordered_map<int, std::vector<triple>> marked;
    for (int c : cells)
        marked.emplace(c, std::vector<triple>());
    for (const program_arrow* a : all) {
        // A junction list may name a cell more than once; once lets each arrow give one triple per
        // cell.
        std::unordered_set<int> once;
        for (int c : a->junctions) {
            const auto it = marked.find(c);
            if (it != marked.end() && once.insert(c).second)
                it->second.push_back(junction_triple(a, c));
        }
    }
    for (int c : cells) {
        // Every listed cell was entered above, so this lookup inserts nothing.
        const std::vector<triple>& triples = marked[c];
        if (!triples.empty()
            && std::all_of(triples.begin(), triples.end(), [&](const triple& t) { return t == triples.front(); }))
            forget_junction(c, all);
    }
    update(sceneRect());
}
