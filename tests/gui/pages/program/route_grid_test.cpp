// The routing lattice: what a block takes out of it, the routes found between pins (straight,
// bent, into middle and end pins, far apart, shared by one net, crossing another), junctions,
// unrouting and the scene's routing commands, compared point by point.
#include "scene_fixture.h"

#include <QPainterPath>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace scene_test;

namespace {

class route_grid_test : public scene_fixture {
protected:
    // a at (400, 400) feeding input 0 of b and of c, every arrow routed: a's arrows to b and c.
    std::pair<program_arrow*, program_arrow*> fan_out(QPointF b_at, QPointF c_at)
    {
        program_block* a = add(OP_AND, "a", QPointF(400, 400));
        program_arrow* x = link(a, add(OP_AND, "b", b_at), 0);
        program_arrow* y = link(a, add(OP_AND, "c", c_at), 0);
        scene->on_route();
        return {x, y};
    }

    // The route's corners as "column,row".
    static std::vector<std::string> nodes(const program_arrow* a)
    {
        std::vector<std::string> out;
        for (int n : a->route_nodes)
            out.push_back(std::to_string(n % 501) + "," + std::to_string(n / 501));
        return out;
    }
};

using strings = std::vector<std::string>;

} // namespace

TEST_F(route_grid_test, a_block_closes_its_body_and_opens_its_pins_to_one_side)
{
    program_block* a = add(OP_AND, "a", QPointF(400, 400));
    a->inputs.resize(3);
    const strings empty = lattice(scene->grid, 8, 9, 7, 7);
    scene->grid.mark_block(a, false);
    // Columns 8 to 14, rows 9 to 15: the input column (x 360) free at the top and bottom
    // edges, the first and last pins reachable from every side, the middle one only from the
    // left; the body closed; the output column (x 520) passable vertically for a's routes.
    EXPECT_EQ(lattice(scene->grid, 8, 9, 7, 7), (strings {
        ".......",
        "..###|.",
        ".t###|.",
        ".I###|.",
        ".t###|.",
        "..###|.",
        ".......",
    }));
    EXPECT_EQ(scene->grid.cells[static_cast<std::size_t>(cell(13, 12))].v_owner, a);
    // Freed, every point is as before.
    scene->grid.mark_block(a, true);
    EXPECT_EQ(lattice(scene->grid, 8, 9, 7, 7), empty);

    // A comment, and blocks whose surroundings reach the last column or row, take nothing.
    struct untouched_case {
        std::uint32_t type;
        QPointF at;
    };
    for (const untouched_case& c : {untouched_case {OP_EXCEPTION_RUN, QPointF(400, 400)},
                                    untouched_case {OP_AND, QPointF(19840, 400)},
                                    untouched_case {OP_AND, QPointF(400, 29920)}}) {
        program_block* b = add(c.type, "b", c.at);
        scene->grid.mark_block(b, false);
        EXPECT_TRUE(std::all_of(scene->grid.cells.begin(), scene->grid.cells.end(),
                                [](const route_cell& r) { return r == route_cell(); }))
            << c.at.x() << "," << c.at.y();
    }
}

TEST_F(route_grid_test, routes_by_where_the_blocks_stand)
{
    struct route_case {
        const char* what;
        QPointF source;
        QPointF target;
        int inputs;
        int input;
        strings path;
    };
    const route_case cases[] = {
        // One row: a single segment (Qt keeps no second point at the start).
        {"side by side", QPointF(400, 400), QPointF(800, 400), 1, 0, {"520,440", "760,440"}},
        {"target lower", QPointF(400, 400), QPointF(800, 560), 1, 0, {"520,440", "520,600", "760,600"}},
        // Straight down the pin column into the first pin from above.
        {"first pin from above", QPointF(640, 200), QPointF(800, 400), 3, 0, {"760,240", "760,440"}},
        // A middle pin only from the left: beside the pin column, then in.
        {"middle pin from the left", QPointF(640, 200), QPointF(800, 400), 3, 1,
         {"760,240", "760,320", "720,320", "720,480", "760,480"}},
        {"middle pin from below-left", QPointF(400, 800), QPointF(800, 400), 3, 1, {"520,840", "520,480", "760,480"}},
        // The last pin from below.
        {"last pin from below", QPointF(400, 800), QPointF(800, 400), 3, 2, {"520,840", "760,840", "760,520"}},
    };
    for (const route_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (QGraphicsItem* item : scene->items())
            delete item;
        program_block* a = add(OP_AND, "a", c.source);
        program_block* b = add(OP_AND, "b", c.target);
        b->inputs.resize(static_cast<std::size_t>(c.inputs));
        a->route_pending = true;
        b->route_pending = true;
        program_arrow* x = link(a, b, c.input);
        scene->on_route();
        EXPECT_EQ(points(x->route_path), c.path);
        EXPECT_EQ(x->route_first, scene->grid.cell_of(x->route_path.elementAt(0)));
        EXPECT_EQ(x->route_last, scene->grid.cell_of(x->route_path.elementAt(x->route_path.elementCount() - 1)));
        EXPECT_TRUE(x->junctions.empty());
        EXPECT_FALSE(a->route_pending);
        EXPECT_FALSE(b->route_pending);
    }
}

TEST_F(route_grid_test, the_lattice_after_a_route_shows_its_runs_owned_by_its_net)
{
    program_block* a = add(OP_AND, "a", QPointF(400, 200));
    program_block* b = add(OP_AND, "b", QPointF(800, 400));
    b->inputs.resize(3);
    program_arrow* x = link(a, b, 0);
    scene->on_route();
    EXPECT_EQ(points(x->route_path), (strings {"520,240", "520,440", "760,440"}));
    // Columns 8 to 23, rows 3 to 14. The route leaves a's output column (13) down, bends at
    // row 11 and runs right into b's first pin: its vertical run stays passable for a's net
    // only, its horizontal run likewise, the bend closed to all but a.
    EXPECT_EQ(lattice(scene->grid, 8, 3, 16, 12), (strings {
        "................",
        "................",
        "..###|..........",
        ".t###|..........",
        "..###|..........",
        ".....|..........",
        ".....|..........",
        ".....|......###|",
        ".....+-----?###|",
        "...........I###|",
        "...........t###|",
        "............###|",
    }));
    EXPECT_EQ(x->route_cells.size(), 12u);
    EXPECT_EQ(nodes(x), (strings {"13,6", "13,11", "19,11"}));
}

TEST_F(route_grid_test, routes_of_one_net_share_their_trunk_and_mark_where_they_part)
{
    const auto [x, y] = fan_out(QPointF(800, 560), QPointF(800, 720));
    EXPECT_EQ(points(x->route_path), (strings {"520,440", "520,600", "760,600"}));
    EXPECT_EQ(points(y->route_path), (strings {"520,440", "520,760", "760,760"}));
    // y runs down x's trunk to row 15, where x turns: the part, found once for each order of
    // the pair of routes that meet there.
    EXPECT_TRUE(std::equal(x->route_cells.begin(), x->route_cells.begin() + 5, y->route_cells.begin()));
    EXPECT_EQ(y->junctions, (std::vector<int> {cell(13, 15), cell(13, 15)}));
    EXPECT_TRUE(x->junctions.empty());
    EXPECT_EQ(program_scene::junction_triple(x, cell(13, 15)),
              (program_scene::triple {cell(13, 14), cell(13, 15), cell(14, 15)}));
    EXPECT_EQ(program_scene::junction_triple(y, cell(13, 11)), (program_scene::triple {-1, cell(13, 11), cell(13, 12)}));
    EXPECT_EQ(program_scene::junction_triple(nullptr, cell(13, 11)), (program_scene::triple {-1, -1, -1}));
    EXPECT_EQ(program_scene::route_triples(cell(13, 15), scene->arrows()).size(), 2u);
    EXPECT_EQ(program_scene::junction_triples(cell(13, 15), scene->arrows()).size(), 1u);
}

TEST_F(route_grid_test, a_route_that_meets_a_sibling_later_follows_the_siblings_trunk_to_there)
{
    const auto [x, y] = fan_out(QPointF(760, 80), QPointF(1080, 240));
    EXPECT_EQ(points(x->route_path), (strings {"520,440", "720,440", "720,120"}));
    // y's own route went up and then right across x's trunk; it is drawn along x's cells up
    // to that crossing and its own from there, every point listed.
    EXPECT_EQ(points(y->route_path),
              (strings {"520,440", "560,440", "600,440", "640,440", "680,440", "720,440", "720,400", "720,360",
                        "720,320", "720,280", "760,280", "800,280", "840,280", "880,280", "920,280", "960,280",
                        "1000,280", "1040,280"}));
    EXPECT_EQ(y->route_nodes, y->route_cells);
}

TEST_F(route_grid_test, another_net_crosses_a_trunk_only_at_a_right_angle)
{
    program_block* a = add(OP_AND, "a", QPointF(400, 400));
    program_block* b = add(OP_AND, "b", QPointF(800, 880));
    program_block* c = add(OP_AND, "c", QPointF(240, 640));
    program_block* d = add(OP_AND, "d", QPointF(1000, 640));
    program_arrow* x = link(a, b, 0);
    program_arrow* y = link(c, d, 0);
    scene->on_route();
    EXPECT_EQ(points(x->route_path), (strings {"520,440", "760,440", "760,920"}));
    EXPECT_EQ(points(y->route_path), (strings {"360,680", "960,680"}));
    // Where they cross, the point is closed both ways, each way to its own net.
    const route_cell& crossing = scene->grid.cells[static_cast<std::size_t>(cell(19, 17))];
    EXPECT_EQ(crossing.v_owner, a);
    EXPECT_EQ(crossing.h_owner, c);
    EXPECT_EQ(std::count_if(y->route_cells.begin(), y->route_cells.end(), [&](int n) { return n % 501 == 19; }), 1);
}

TEST_F(route_grid_test, far_routes_bend_in_the_middle_rows_only_on_every_third_column)
{
    program_block* away = add(OP_AND, "away", QPointF(16000, 20000));
    route_grid& g = scene->grid;
    const auto close = [&](int c, int r) {
        route_cell& x = g.cells[static_cast<std::size_t>(cell(c, r))];
        x.h_pass = 0;
        x.v_pass = 0;
    };
    // No run along the start's rows or the goal's: the route must cross between them.
    for (int c = 11; c <= 45; ++c) {
        close(c, 5);
        close(c, 6);
    }
    for (int c = 5; c <= 39; ++c)
        close(c, 20);
    // Rows 7 to 18 lie two rows inside both pins; columns 10 and 40 are no multiple of 3.
    EXPECT_EQ(g.find_path(12, away, away, cell(10, 5), cell(40, 20), cell(40, 20), false),
              (std::vector<int> {cell(10, 5), cell(10, 7), cell(40, 7), cell(40, 20)}));
    EXPECT_EQ(g.find_path(12, away, away, cell(10, 5), cell(40, 20), cell(40, 20), true),
              (std::vector<int> {cell(10, 5), cell(10, 19), cell(40, 19), cell(40, 20)}));
    // Ends outside the lattice: no route.
    EXPECT_TRUE(g.find_path(1, away, away, -1, cell(40, 20), cell(40, 20), false).empty());
    EXPECT_TRUE(g.find_path(1, away, away, cell(10, 5), g.size(), cell(40, 20), false).empty());

    // The scene routes blocks 1000 units apart or more as far.
    program_block* a = add(OP_AND, "a", QPointF(400, 400));
    program_block* b = add(OP_AND, "b", QPointF(1600, 800));
    program_arrow* x = link(a, b, 0);
    scene->on_route();
    EXPECT_EQ(points(x->route_path), (strings {"520,440", "520,840", "1560,840"}));
}

TEST_F(route_grid_test, an_arrow_no_window_can_route_stays_straight_and_its_blocks_stop_pending)
{
    program_block* a = add(OP_AND, "a", QPointF(400, 400));
    program_block* b = add(OP_AND, "b", QPointF(800, 400));
    program_arrow* x = link(a, b, 0);
    scene->on_route();
    ASSERT_FALSE(x->route_path.isEmpty());
    // Every neighbour of b's input pin closed: the pin cannot be reached.
    route_grid& g = scene->grid;
    for (int n : {cell(18, 11), cell(19, 10), cell(19, 12)}) {
        g.cells[static_cast<std::size_t>(n)] = route_cell();
        g.cells[static_cast<std::size_t>(n)].h_pass = 0;
        g.cells[static_cast<std::size_t>(n)].v_pass = 0;
    }
    a->route_pending = true;
    b->route_pending = true;
    g.route_arrow(x, scene->arrows(), false);
    EXPECT_TRUE(x->route_path.isEmpty());
    EXPECT_TRUE(x->route_cells.empty());
    EXPECT_TRUE(x->route_nodes.empty());
    EXPECT_EQ(x->route_first, -1);
    EXPECT_EQ(x->route_last, -1);
    EXPECT_FALSE(a->route_pending);
    EXPECT_FALSE(b->route_pending);
}

TEST_F(route_grid_test, corners_expand_to_every_point_between_them)
{
    const route_grid& g = scene->grid;
    struct expand_case {
        std::vector<int> corners;
        std::vector<int> cells;
    };
    const expand_case cases[] = {
        {{}, {}},
        {{cell(3, 3)}, {cell(3, 3)}},
        {{cell(3, 3), cell(6, 3)}, {cell(3, 3), cell(4, 3), cell(5, 3), cell(6, 3)}},
        {{cell(6, 3), cell(6, 1), cell(4, 1)}, {cell(6, 3), cell(6, 2), cell(6, 1), cell(5, 1), cell(4, 1)}},
        // A pair on neither a row nor a column adds nothing of its own.
        {{cell(1, 1), cell(2, 2), cell(2, 3)}, {cell(2, 2), cell(2, 3)}},
    };
    for (const expand_case& c : cases)
        EXPECT_EQ(g.expand_corners(c.corners), c.cells);
}

TEST_F(route_grid_test, unmarking_frees_a_route_but_its_ends)
{
    program_block* a = add(OP_AND, "a", QPointF(400, 400));
    program_block* b = add(OP_AND, "b", QPointF(800, 560));
    program_arrow* x = link(a, b, 0);
    scene->on_route();
    const std::vector<int> cells = x->route_cells;
    const route_cell first = scene->grid.cells[static_cast<std::size_t>(cells.front())];
    scene->grid.unmark_route(x);
    EXPECT_EQ(scene->grid.cells[static_cast<std::size_t>(cells.front())], first);
    route_cell last;
    last.v_pass = 0;
    EXPECT_EQ(scene->grid.cells[static_cast<std::size_t>(cells.back())], last);
    for (std::size_t i = 1; i + 1 < cells.size(); ++i)
        EXPECT_EQ(scene->grid.cells[static_cast<std::size_t>(cells[i])], route_cell()) << i;
    EXPECT_TRUE(x->route_cells.empty());
    EXPECT_TRUE(x->route_nodes.empty());
    EXPECT_TRUE(x->junctions.empty());
    EXPECT_EQ(x->route_first, -1);
    EXPECT_EQ(x->route_last, -1);
}

TEST_F(route_grid_test, moving_blocks_reroutes_their_arrows_and_the_arrows_across_their_new_place)
{
    program_block* a = add(OP_AND, "a", QPointF(400, 400));
    program_block* b = add(OP_AND, "b", QPointF(800, 400));
    program_block* c = add(OP_AND, "c", QPointF(400, 1200));
    program_block* d = add(OP_AND, "d", QPointF(1200, 1200));
    program_arrow* ab = link(a, b, 0);
    program_arrow* cd = link(c, d, 0);
    scene->on_route();
    const std::vector<int> ab_cells = ab->route_cells;
    const std::vector<int> cd_cells = cd->route_cells;
    const std::size_t snapshots = scene->history.entries.size();

    // Nothing pending: the routes stay, their points come back, a snapshot is taken all the
    // same.
    scene->on_route_moved();
    EXPECT_EQ(ab->route_cells, ab_cells);
    EXPECT_EQ(cd->route_cells, cd_cells);
    EXPECT_EQ(scene->grid.cells[static_cast<std::size_t>(cell(16, 11))].h_owner, a);
    EXPECT_EQ(scene->history.entries.size(), snapshots + 1);

    // b moves onto cd's route: its own arrow and cd are routed again around it.
    EXPECT_EQ(points(cd->route_path), (strings {"520,1240", "1160,1240"}));
    b->setPos(800, 1160);
    b->route_pending = true;
    scene->on_route_moved();
    EXPECT_EQ(points(ab->route_path), (strings {"520,440", "760,440", "760,1200"}));
    EXPECT_NE(points(cd->route_path), (strings {"520,1240", "1160,1240"}));
    EXPECT_FALSE(cd->route_path.isEmpty());
    EXPECT_FALSE(b->route_pending);
    EXPECT_EQ(scene->history.entries.size(), snapshots + 2);

    // Routing the selection marks it pending first.
    scene->clearSelection();
    c->setSelected(true);
    c->setPos(400, 1360);
    scene->on_route_current();
    EXPECT_EQ(cd->route_first, scene->grid.cell_of(QPointF(520, 1400)));
    EXPECT_FALSE(c->route_pending);
}

TEST_F(route_grid_test, dropping_a_routes_junctions_keeps_those_other_routes_still_part_at)
{
    const auto [x, y] = fan_out(QPointF(800, 560), QPointF(800, 720));
    ASSERT_EQ(y->junctions.size(), 2u);
    // x's cells dropped: the junction that only y marked, from one side, goes.
    scene->drop_junctions(x->route_cells);
    EXPECT_TRUE(y->junctions.empty());
    // Two arrows marking one cell from different sides keep it.
    x->junctions = {cell(13, 15)};
    y->junctions = {cell(13, 15)};
    scene->drop_junctions({cell(13, 15)});
    EXPECT_EQ(x->junctions.size(), 1u);
    program_scene::forget_junction(cell(13, 15), scene->arrows());
    EXPECT_TRUE(x->junctions.empty());
    EXPECT_TRUE(y->junctions.empty());
}
