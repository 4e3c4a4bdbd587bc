// What the items read of their scene: the page's subprogram and view settings, the item lists,
// the lookup of blocks by name and the routing lattice's points.
#include "items_fixture.h"

#include <QGraphicsScene>

#include <vector>

using items_test::bare_scene;
using items_test::items_fixture;

namespace {

class program_scene_test : public items_fixture {};

} // namespace

TEST_F(program_scene_test, the_scene_shows_its_pages_subprogram_with_that_views_settings)
{
    EXPECT_EQ(scene->editor, page);
    EXPECT_EQ(scene->subprogram(), &shown());
    EXPECT_EQ(scene->unit(), &shown());
    EXPECT_TRUE(scene->is_schema);
    EXPECT_EQ(scene->sceneRect(), QRectF(0, 0, 20000, 30000));
    EXPECT_EQ(scene->itemIndexMethod(), QGraphicsScene::NoIndex);
    EXPECT_EQ(scene->new_arrow, nullptr);
    EXPECT_EQ(scene->selected_symbol, "");
    EXPECT_EQ(scene->active_block, "");

    shown().scheme_settings.grid_scale = 120;
    shown().view_settings.grid_scale = 60;
    EXPECT_EQ(scene->settings().grid_scale, 120u);
    bare_scene diagram(page, false);
    EXPECT_FALSE(diagram.is_schema);
    EXPECT_EQ(diagram.settings().grid_scale, 60u);

    // A page bound to something else, and a scene without a page, show no subprogram.
    window.show_page(*page, root->prog);
    EXPECT_EQ(scene->subprogram(), nullptr);
    EXPECT_EQ(scene->unit(), &root->prog);
    EXPECT_EQ(scene->settings(), schema_settings());
    QObject plain;
    bare_scene loose(&plain, true);
    EXPECT_EQ(loose.editor, nullptr);
    EXPECT_EQ(loose.subprogram(), nullptr);
    EXPECT_EQ(loose.unit(), nullptr);
    EXPECT_EQ(loose.settings().grid_step, 40u);
}

TEST_F(program_scene_test, items_are_listed_in_the_order_they_were_added)
{
    program_block* a = add(OP_AND, "a", QPointF(2000, 100));
    program_block* b = add(OP_OR, "b", QPointF(100, 100));
    program_block* c = add(OP_NOT, "Pump", QPointF(900, 900));
    c->setZValue(10);
    program_arrow* ab = link(a, b, 0);
    program_arrow* bc = link(b, c, 0);
    program_arrow* ac = link(a, c, 0);
    program_arrow* cc = link(c, c, 0);
    program_arrow* b_second = link(a, b, 1, 0);

    EXPECT_EQ(scene->blocks(), (std::vector<program_block*> {a, b, c}));
    using arrows = std::vector<program_arrow*>;
    EXPECT_EQ(scene->arrows(), (arrows {ab, bc, ac, cc, b_second}));
    EXPECT_EQ(scene->arrows(b), (arrows {ab, b_second}));
    EXPECT_EQ(scene->arrows(b, nullptr, 1), (arrows {b_second}));
    EXPECT_EQ(scene->arrows(nullptr, a), (arrows {ab, ac, b_second}));
    // One block as both ends: an arrow with both ends on it is listed twice.
    EXPECT_EQ(scene->arrows(c, c), (arrows {bc, ac, cc, cc}));
    EXPECT_EQ(scene->arrows(b, a, -1, 0), (arrows {ab, ab, ac, b_second, b_second}));

    EXPECT_EQ(scene->find_block("pump"), c);
    EXPECT_EQ(scene->find_block("PUMP"), c);
    EXPECT_EQ(scene->find_block("a"), a);
    EXPECT_EQ(scene->find_block("valve"), nullptr);
}

TEST(route_grid, lattice_points_by_number)
{
    route_grid grid;
    EXPECT_EQ(grid.point_of(3), QPointF());
    grid.build_axes();
    ASSERT_EQ(grid.columns(), 501u);
    ASSERT_EQ(grid.rows(), 751u);
    EXPECT_EQ(grid.xs.back(), 20000);
    EXPECT_EQ(grid.ys.back(), 30000);
    EXPECT_EQ(grid.point_of(0), QPointF(0, 0));
    EXPECT_EQ(grid.point_of(500), QPointF(20000, 0));
    EXPECT_EQ(grid.point_of(501), QPointF(0, 40));
    EXPECT_EQ(grid.point_of(3 * 501 + 7), QPointF(280, 120));
    EXPECT_EQ(grid.point_of(501 * 751 - 1), QPointF(20000, 30000));
    // Numbers outside the lattice have no point.
    EXPECT_EQ(grid.point_of(501 * 751), QPointF());
    EXPECT_EQ(grid.point_of(-1), QPointF());
}
