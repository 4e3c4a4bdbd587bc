// Mouse editing played on a view of the host window: selecting and dragging with the grid and
// the collision return, comments resized, links drawn onto inputs and bodies and picked up
// again, the lasso, the middle button, the coordinates label; each edit stored through the
// records and taken back in one undo step, and nothing moved while locked or debugged.
#include "gesture_fixture.h"

#include "zelta7/program/program.h"

#include <QGraphicsTextItem>
#include <QSignalSpy>

using namespace scene_test;

namespace {

class scene_mouse_test : public gesture_fixture {
protected:
    // a (AND, one input) feeds b's first input (SUB, two); c (OR) stands apart. The scene is
    // stored and shown as the page shows a subprogram: its history starts with it.
    void three_blocks()
    {
        add(OP_AND, "a", QPointF(200, 200));
        add(OP_SUB, "b", QPointF(600, 200))->inputs[0].text = "a";
        add(OP_OR, "c", QPointF(200, 480));
        scene->rebuild_arrows();
        scene->on_route();
        start();
    }
    void start()
    {
        scene->store(shown());
        scene->history.clear();
        scene->load_subprogram(&shown());
    }
    program_block* block(const char* name) { return scene->find_block(name); }

    // The edit took one snapshot, undo gives the records before it back and redo those after.
    void expect_one_step(const std::vector<schema_block>& before, std::size_t snapshots_before)
    {
        EXPECT_EQ(snapshots(), snapshots_before + 1);
        const std::vector<schema_block> after = records();
        scene->undo();
        EXPECT_TRUE(records() == before) << "undo";
        scene->redo();
        EXPECT_TRUE(records() == after) << "redo";
    }

    std::vector<const QGraphicsItem*> changes;
    void record_changes()
    {
        QObject::connect(scene, &program_scene::element_changed, [this](const QGraphicsItem* i) { changes.push_back(i); });
    }
};

} // namespace

TEST_F(scene_mouse_test, a_dragged_block_lands_on_the_grid_with_its_links_rerouted_in_one_step)
{
    three_blocks();
    record_changes();
    const auto before = records();
    const std::size_t n = snapshots();
    program_block* a = block("a");
    drag(body(a), body(a) + QPointF(130, 170));
    // (330, 370) goes to its nearest grid corner.
    EXPECT_EQ(a->pos(), QPointF(320, 360));
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(changes.front(), a);
    EXPECT_FALSE(a->route_pending);
    const std::vector<program_arrow*> links = scene->arrows(block("b"));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_FALSE(links[0]->route_path.isEmpty());
    expect_one_step(before, n);
}

TEST_F(scene_mouse_test, a_group_dropped_onto_a_block_goes_back_and_a_comment_may_overlap)
{
    three_blocks();
    program_block* a = block("a");
    program_block* c = block("c");
    a->setSelected(true);
    c->setSelected(true);
    const std::size_t n = snapshots();
    // Onto b's routing rectangle: both go back, and their links are routed again.
    drag(body(a), body(block("b")) + QPointF(0, 40));
    EXPECT_EQ(a->pos(), QPointF(200, 200));
    EXPECT_EQ(c->pos(), QPointF(200, 480));
    EXPECT_EQ(snapshots(), n + 1);
    EXPECT_FALSE(scene->arrows(block("b")).front()->route_path.isEmpty());

    // A comment lands where it is dropped, on a block too.
    scene->clearSelection();
    scene->press_point = QPointF(1000, 1000);
    scene->on_add_comment();
    program_block* note = block("Comment1");
    ASSERT_NE(note, nullptr);
    scene->clearSelection();
    drag(note->mapToScene(QPointF(100, 20)), body(block("b")));
    EXPECT_TRUE(note->area_rect().intersects(block("b")->area_rect()));
}

TEST_F(scene_mouse_test, a_comment_is_resized_by_its_corner_never_below_80_by_40_and_onto_the_grid)
{
    scene->press_point = QPointF(400, 400);
    scene->on_add_comment();
    program_block* note = block("Comment1");
    ASSERT_NE(note, nullptr);
    note->comment.clear();
    start();
    struct resize_case {
        QPointF corner;
        QSizeF size;
    };
    for (const resize_case& c : {resize_case {QPointF(410, 405), QSizeF(80, 40)}, resize_case {QPointF(543, 497), QSizeF(160, 120)},
                                 resize_case {QPointF(640, 440), QSizeF(240, 40)}}) {
        note = block("Comment1");
        click(body(note));
        ASSERT_TRUE(note->isSelected());
        const std::size_t n = snapshots();
        const auto before = records();
        const QPointF handle = note->mapToScene(QPointF(note->width(), note->height()));
        move(handle);
        press(handle);
        EXPECT_EQ(scene->resize_block, note);
        move(c.corner, Qt::LeftButton);
        // While the mouse moves the size follows it, floored at 80 by 40.
        EXPECT_GE(note->width(), 80);
        EXPECT_GE(note->height(), 40);
        release(c.corner);
        EXPECT_EQ(note->pos(), QPointF(400, 400)) << "a resize moves nothing";
        EXPECT_EQ(QSizeF(note->width(), note->height()), c.size);
        expect_one_step(before, n);
    }
}

TEST_F(scene_mouse_test, a_link_is_drawn_from_an_output_onto_an_input_or_onto_a_body)
{
    three_blocks();
    record_changes();
    program_block* c = block("c");
    program_block* b = block("b");
    ASSERT_EQ(b->inputs.size(), 2u);

    // Onto b's second input.
    std::size_t n = snapshots();
    auto before = records();
    click(output(c));
    ASSERT_NE(scene->new_arrow, nullptr);
    move(input(b, 1));
    click(input(b, 1));
    EXPECT_EQ(scene->new_arrow, nullptr);
    EXPECT_EQ(b->inputs[1].text, "c");
    EXPECT_EQ(c->outputs[0].text, "b");
    ASSERT_NE(scene->find_arrow(b, c, 1), nullptr);
    EXPECT_FALSE(scene->find_arrow(b, c, 1)->route_path.isEmpty());
    // The press went on into a lasso of nothing, which names no item to the sheet at last.
    EXPECT_NE(std::find(changes.begin(), changes.end(), b), changes.end());
    expect_one_step(before, n);

    // Onto a's body: a takes one more input, which reads c.
    program_block* a = block("a");
    n = snapshots();
    before = records();
    click(output(block("c")));
    move(body(a));
    click(body(a));
    ASSERT_EQ(a->inputs.size(), 2u);
    EXPECT_EQ(a->inputs[1].text, "c");
    EXPECT_NE(scene->find_arrow(a, block("c"), 1), nullptr);
    expect_one_step(before, n);
}

TEST_F(scene_mouse_test, a_link_onto_a_taken_input_takes_the_first_free_one_and_full_blocks_refuse)
{
    three_blocks();
    program_block* b = block("b");
    // b's first input is taken by a: the link goes to the second.
    click(output(block("c")));
    click(input(b, 0));
    EXPECT_EQ(b->inputs[0].text, "a");
    EXPECT_EQ(b->inputs[1].text, "c");

    // Now b has no free input: the press ends the link without one, yet takes its snapshot;
    // the source's exit reads 0 again.
    const std::size_t n = snapshots();
    const auto before = records();
    click(output(block("a")));
    click(input(b, 0));
    EXPECT_EQ(scene->new_arrow, nullptr);
    EXPECT_EQ(b->inputs[0].text, "a");
    EXPECT_EQ(b->inputs[1].text, "c");
    EXPECT_EQ(block("a")->outputs[0].text, "0");
    EXPECT_EQ(snapshots(), n + 1);

    // b's body takes no third input (SUB has two at most), nor does a channel's block.
    click(output(block("a")));
    move(body(b));
    click(body(b));
    EXPECT_EQ(b->inputs.size(), 2u);
    program_block* channel = add(OP_NONE, "DO1.1", QPointF(1000, 200));
    click(output(block("a")));
    move(body(channel));
    click(body(channel));
    EXPECT_TRUE(channel->inputs.empty());
    (void)before;
}

TEST_F(scene_mouse_test, pressing_a_linked_input_picks_the_link_up_for_another_input)
{
    three_blocks();
    program_block* b = block("b");
    const std::size_t n = snapshots();
    const auto before = records();
    click(input(b, 0));
    ASSERT_NE(scene->new_arrow, nullptr);
    EXPECT_EQ(scene->new_arrow->source, block("a"));
    EXPECT_TRUE(scene->arrows(b).empty());
    EXPECT_EQ(b->inputs[0].text, "0");
    expect_one_step(before, n);

    // The next press drops it onto c's input.
    b = block("b");
    click(output(block("a")));
    click(input(block("c"), 0));
    EXPECT_EQ(block("c")->inputs[0].text, "a");
    EXPECT_EQ(scene->arrows(block("c")).size(), 1u);
}

TEST_F(scene_mouse_test, a_link_dropped_on_empty_space_goes_and_starts_a_lasso)
{
    three_blocks();
    const std::size_t n = snapshots();
    click(output(block("c")));
    ASSERT_NE(scene->new_arrow, nullptr);
    move(QPointF(900, 700));
    press(QPointF(900, 700));
    EXPECT_EQ(scene->new_arrow, nullptr);
    EXPECT_NE(scene->lasso, nullptr);
    EXPECT_EQ(block("c")->outputs[0].text, "0");
    release(QPointF(900, 700));
    EXPECT_EQ(scene->lasso, nullptr);
    EXPECT_EQ(snapshots(), n);
}

TEST_F(scene_mouse_test, a_shaped_nodes_exit_takes_one_link_a_blocks_output_many)
{
    show_scene(diagram);
    program_block* start = node(1, "_init", QPointF(400, 200));
    program_block* step = node(2, "step", QPointF(400, 400));
    program_block* other = node(2, "other", QPointF(800, 400));
    lead(start, step);
    click(output(start));
    EXPECT_EQ(scene->new_arrow, nullptr) << "the schema scene draws nothing here";
    EXPECT_EQ(diagram->new_arrow, nullptr);
    // The free exit of step starts one.
    click(output(step));
    ASSERT_NE(diagram->new_arrow, nullptr);
    click(input(other, 0));
    EXPECT_NE(diagram->find_arrow(other, step, 0), nullptr);

    // A schema block's output feeds any number of inputs.
    show_scene(scene);
    three_blocks();
    click(output(block("a")));
    EXPECT_NE(scene->new_arrow, nullptr);
}

TEST_F(scene_mouse_test, the_lasso_selects_what_it_touches)
{
    three_blocks();
    record_changes();
    // From empty space across a and c.
    drag(QPointF(100, 150), QPointF(260, 520));
    EXPECT_TRUE(block("a")->isSelected());
    EXPECT_TRUE(block("c")->isSelected());
    EXPECT_FALSE(block("b")->isSelected());
    EXPECT_EQ(scene->lasso, nullptr);
    EXPECT_EQ(scene->press_point, QPointF(100, 150));
    // One arrow alone is named to the sheet; a block alone is not.
    changes.clear();
    const QPointF on_arrow = scene->arrows().front()->route_path.pointAtPercent(0.5);
    drag(on_arrow + QPointF(-5, -5), on_arrow + QPointF(5, 5));
    ASSERT_EQ(scene->selectedItems().size(), 1);
    EXPECT_EQ(changes.back(), scene->arrows().front());
}

TEST_F(scene_mouse_test, nothing_moves_while_the_subprogram_is_locked_or_debugged)
{
    three_blocks();
    for (int debugged = 0; debugged < 2; ++debugged) {
        SCOPED_TRACE(debugged);
        shown().is_lock = !debugged;
        root->debug.run_state = debugged ? debug_data::running : debug_data::not_running;
        program_block* a = block("a");
        drag(body(a), body(a) + QPointF(200, 200));
        EXPECT_EQ(a->pos(), QPointF(200, 200));
        root->debug.run_state = debug_data::not_running;
        shown().is_lock = false;
        scene->clearSelection();
    }
}

TEST_F(scene_mouse_test, a_press_while_debugging_only_selects_the_block_under_it)
{
    three_blocks();
    record_changes();
    root->debug.run_state = debug_data::running;
    move(body(block("b")));
    press(body(block("b")));
    release(body(block("b")));
    EXPECT_TRUE(block("b")->isSelected());
    EXPECT_EQ(changes.back(), block("b"));
    EXPECT_EQ(scene->drag_block, nullptr);
    // Empty space deselects; nothing starts.
    click(QPointF(900, 700));
    EXPECT_TRUE(scene->selectedItems().isEmpty());
    EXPECT_EQ(changes.back(), nullptr);
    EXPECT_EQ(scene->lasso, nullptr);
    click(output(block("a")));
    EXPECT_EQ(scene->new_arrow, nullptr);
}

TEST_F(scene_mouse_test, the_coordinates_label_shows_the_grid_cell_while_the_grid_is_shown)
{
    three_blocks();
    ASSERT_NE(scene->coords_label, nullptr);
    move(QPointF(81, 39));
    EXPECT_EQ(scene->coords_label->toPlainText(), QStringLiteral("(3; 1)"));
    EXPECT_TRUE(scene->coords_label->isVisible());
    shown().scheme_settings.has_grid = false;
    move(QPointF(500, 300));
    EXPECT_EQ(scene->coords_label->toPlainText(), QStringLiteral("(13; 8)"));
    EXPECT_FALSE(scene->coords_label->isVisible());
}

TEST_F(scene_mouse_test, the_middle_button_switches_panning)
{
    three_blocks();
    EXPECT_EQ(view->dragMode(), QGraphicsView::NoDrag);
    click(QPointF(900, 700), Qt::MiddleButton);
    EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag);
    click(QPointF(900, 700), Qt::MiddleButton);
    EXPECT_EQ(view->dragMode(), QGraphicsView::NoDrag);
}

TEST_F(scene_mouse_test, a_flow_node_snaps_with_the_schemas_grid)
{
    shown().scheme_settings.grid_step = 100;
    shown().view_settings.grid_step = 40;
    show_scene(diagram);
    program_block* step = node(2, "step", QPointF(400, 400));
    drag(body(step), body(step) + QPointF(130, 30));
    EXPECT_EQ(step->pos(), QPointF(500, 400));
}

TEST_F(scene_mouse_test, the_input_keys_add_and_remove_inputs_within_the_catalogues_counts)
{
    three_blocks();
    program_block* c = block("c");
    click(body(c));
    std::size_t n = snapshots();
    auto before = records();
    key(Qt::Key_Plus);
    ASSERT_EQ(c->inputs.size(), 2u);
    EXPECT_EQ(c->inputs[1].text, "0");
    expect_one_step(before, n);

    c = block("c");
    c->setSelected(true);
    n = snapshots();
    before = records();
    key(Qt::Key_Minus);
    EXPECT_EQ(c->inputs.size(), 1u);
    expect_one_step(before, n);
    // OR keeps one input at least; b's inputs are SUB's two and no more; an input still named
    // after a block stays.
    c = block("c");
    c->setSelected(true);
    key(Qt::Key_Minus);
    EXPECT_EQ(c->inputs.size(), 1u);
    scene->clearSelection();
    program_block* b = block("b");
    b->setSelected(true);
    key(Qt::Key_Plus);
    EXPECT_EQ(b->inputs.size(), 2u);
    scene->clearSelection();
    c->setSelected(true);
    key(Qt::Key_Plus);
    block("c")->inputs[1].text = "a";
    key(Qt::Key_Minus);
    EXPECT_EQ(block("c")->inputs.size(), 2u);
}
