// Drops onto a program scene: what each dragged text makes and where, the preview and its
// bounds, refusals (on a block, past the count when declined, while debugging), the mime data
// of the palette and the project tree as well as foreign text; and the background with its
// grid and the overlap hatching.
#include "gesture_fixture.h"

#include "common/text_encoding.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/mime_data.h"

#include <QGraphicsSceneDragDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <memory>

using namespace scene_test;

namespace {

class scene_drop_test : public gesture_fixture {
protected:
    void send(QEvent::Type type, QMimeData* data, QPointF at, program_scene* on = nullptr)
    {
        QGraphicsSceneDragDropEvent e(type);
        e.setMimeData(data);
        e.setScenePos(at);
        e.setProposedAction(Qt::CopyAction);
        e.setPossibleActions(Qt::CopyAction);
        e.setDropAction(Qt::CopyAction);
        e.ignore();
        QCoreApplication::sendEvent(on ? on : scene, &e);
        accepted = e.isAccepted();
    }
    // A drag of data entering at p, moving there and dropped there; whether the enter was
    // accepted.
    bool drop(QMimeData* data, QPointF p, program_scene* on = nullptr)
    {
        const std::unique_ptr<QMimeData> owned(data);
        send(QEvent::GraphicsSceneDragEnter, data, p, on);
        const bool entered = accepted;
        send(QEvent::GraphicsSceneDragMove, data, p, on);
        send(QEvent::GraphicsSceneDrop, data, p, on);
        return entered;
    }
    bool drop_text(const char* text, QPointF p, program_scene* on = nullptr)
    {
        auto* data = new QMimeData;
        data->setText(QString::fromUtf8(text));
        return drop(data, p, on);
    }

    bool accepted = false;
};

} // namespace

TEST_F(scene_drop_test, each_text_makes_its_block_at_its_place)
{
    struct drop_case {
        const char* text;
        bool accepted;
        std::uint32_t type;
        std::uint32_t shape;
        const char* name;
        QPointF place;
    };
    // A catalogue block's preview is 240 by 120 (its body and pin columns) centred on the
    // cursor at (1010, 1010); the block stands 80 right of and 40 below the preview's corner,
    // on the grid: (970, 990) goes to (960, 1000). A shape stands at the cursor.
    const drop_case cases[] = {
        {"and", true, OP_AND, 0, "block1", QPointF(960, 1000)},
        {"And", true, OP_AND, 0, "block1", QPointF(960, 1000)},
        {"TIMER", true, OP_TIMER, 0, "block1", QPointF(960, 1000)},
        {"rect_any", true, OP_NONE, 2, "block1", QPointF(1010, 1010)},
        {"romb_if", true, OP_NONE, 4, "block1", QPointF(1010, 1010)},
        {"init", true, OP_NONE, 1, "_init", QPointF(1010, 1010)},
        {"di1.2", true, OP_NONE, 0, "DI1.2", QPointF(960, 1000)},
        {"reg3", true, OP_NONE, 0, "REG3", QPointF(960, 1000)},
        {"Tbl2", true, OP_NONE, 0, "TBL2", QPointF(960, 1000)},
        // A whole group, a task, a stage and words are no blocks.
        {"di1", false, 0, 0, nullptr, QPointF()},
        {"tsk1", false, 0, 0, nullptr, QPointF()},
        {"stg1", false, 0, 0, nullptr, QPointF()},
        {"pump", false, 0, 0, nullptr, QPointF()},
        {"", false, 0, 0, nullptr, QPointF()},
    };
    for (const drop_case& c : cases) {
        SCOPED_TRACE(c.text);
        for (QGraphicsItem* item : scene->items())
            delete item;
        EXPECT_EQ(drop_text(c.text, QPointF(1010, 1010)), c.accepted);
        EXPECT_TRUE(scene->drop_rect.isNull()) << "the preview goes with the drop";
        if (!c.name) {
            EXPECT_TRUE(scene->blocks().empty());
            continue;
        }
        ASSERT_EQ(scene->blocks().size(), 1u);
        const program_block* b = scene->blocks().front();
        EXPECT_EQ(b->type.value(), c.type);
        EXPECT_EQ(b->dtype.value(), c.shape);
        EXPECT_EQ(b->name, c.name);
        EXPECT_EQ(b->pos(), c.place);
    }
}

TEST_F(scene_drop_test, the_palette_and_the_project_tree_drag_their_texts)
{
    EXPECT_TRUE(drop(new block_mime_data(OP_OR), QPointF(600, 600)));
    ASSERT_EQ(scene->blocks().size(), 1u);
    EXPECT_EQ(scene->blocks().back()->type.value(), static_cast<std::uint32_t>(OP_OR));
    EXPECT_TRUE(scene->blocks().back()->isSelected());
    EXPECT_TRUE(drop(new unit_mime_data(cnumber(120, 2)), QPointF(1400, 600)));
    EXPECT_EQ(scene->blocks().back()->name, "AO1.3");
    // A regulator from the tree; a whole group is refused.
    EXPECT_TRUE(drop(new unit_mime_data(cnumber(cnumber::regulator_code, 0)), QPointF(2000, 600)));
    EXPECT_EQ(scene->blocks().back()->name, "REG1");
    EXPECT_FALSE(drop(new unit_mime_data(cnumber::from_group(40)), QPointF(2600, 600)));
    EXPECT_EQ(scene->blocks().size(), 3u);
}

TEST_F(scene_drop_test, a_reference_dropped_again_selects_its_block_and_each_drop_is_one_step)
{
    scene->push_undo();
    std::size_t n = snapshots();
    drop_text("do2.1", QPointF(600, 600));
    ASSERT_EQ(scene->blocks().size(), 1u);
    EXPECT_EQ(scene->blocks().front()->name, "DO2.1");
    EXPECT_EQ(snapshots(), n + 1);
    scene->clearSelection();
    view->centerOn(5000, 5000);
    n = snapshots();
    drop_text("DO2.1", QPointF(3000, 3000));
    ASSERT_EQ(scene->blocks().size(), 1u);
    EXPECT_TRUE(scene->blocks().front()->isSelected());
    EXPECT_TRUE(view->mapToScene(view->viewport()->rect()).boundingRect().contains(body(scene->blocks().front())));
    EXPECT_EQ(snapshots(), n + 1);

    // A catalogue drop is taken back whole by one undo, and brought back by one redo.
    n = snapshots();
    drop_text("not", QPointF(1400, 1400));
    ASSERT_EQ(scene->blocks().size(), 2u);
    EXPECT_EQ(snapshots(), n + 1);
    scene->undo();
    EXPECT_EQ(scene->blocks().size(), 1u);
    scene->redo();
    ASSERT_EQ(scene->blocks().size(), 2u);
    EXPECT_EQ(scene->blocks().back()->type.value(), static_cast<std::uint32_t>(OP_NOT));
}

TEST_F(scene_drop_test, the_preview_keeps_its_corner_in_the_scene_and_its_size)
{
    auto* data = new QMimeData;
    data->setText(QStringLiteral("and"));
    const std::unique_ptr<QMimeData> owned(data);
    struct preview_case {
        QPointF cursor;
        QRectF rect;
    };
    for (const preview_case& c : {preview_case {QPointF(1000, 1000), QRectF(880, 940, 240, 120)},
                                  preview_case {QPointF(50, 20), QRectF(0, 0, 240, 120)},
                                  preview_case {QPointF(20200, 500), QRectF(20000, 440, 240, 120)},
                                  preview_case {QPointF(19990, 30050), QRectF(19870, 29990, 240, 120)}}) {
        send(QEvent::GraphicsSceneDragMove, data, c.cursor);
        EXPECT_TRUE(accepted);
        EXPECT_EQ(scene->drop_rect, c.rect);
    }
    send(QEvent::GraphicsSceneDragLeave, data, QPointF(1000, 1000));
    EXPECT_TRUE(scene->drop_rect.isNull());
}

TEST_F(scene_drop_test, nothing_lands_on_a_block_past_the_count_when_declined_or_while_debugging)
{
    add(OP_AND, "a", QPointF(1000, 1000));
    // Onto a's routing rectangle: nothing.
    drop_text("or", QPointF(1000, 1060));
    EXPECT_EQ(scene->blocks().size(), 1u);
    EXPECT_TRUE(scene->drop_rect.isNull());
    // A comment's area takes a drop.
    add(OP_EXCEPTION_RUN, "Comment1", QPointF(3000, 3000));
    drop_text("or", QPointF(3080, 3040));
    EXPECT_EQ(scene->blocks().size(), 3u);

    // While debugging.
    root->debug.run_state = debug_data::running;
    drop_text("or", QPointF(5000, 5000));
    drop_text("di1.1", QPointF(6000, 5000));
    drop_text("rect_any", QPointF(7000, 5000));
    EXPECT_EQ(scene->blocks().size(), 3u);
    EXPECT_TRUE(scene->drop_rect.isNull());
    root->debug.run_state = debug_data::not_running;

    // The hundredth block asks nothing, the one after asks; No leaves no preview.
    for (int i = 3; i < 99; ++i)
        add(OP_AND, "n" + std::to_string(i), QPointF(200 + 300 * (i % 40), 6000 + 300 * (i / 40)));
    ASSERT_EQ(scene->blocks().size(), 99u);
    drop_text("and", QPointF(1000, 20000));
    EXPECT_EQ(scene->blocks().size(), 100u);
    EXPECT_TRUE(prompt.boxes().empty());
    prompt.answer_button(QStringLiteral("No"));
    drop_text("and", QPointF(2000, 20000));
    EXPECT_EQ(scene->blocks().size(), 100u);
    EXPECT_EQ(prompt.boxes().size(), 1u);
    EXPECT_TRUE(scene->drop_rect.isNull());
    prompt.answer_button(QStringLiteral("Yes"));
    drop_text("and", QPointF(3000, 20000));
    EXPECT_EQ(scene->blocks().size(), 101u);
    // Shapes and references come without the question.
    drop_text("rect_any", QPointF(4000, 20000));
    drop_text("di1.1", QPointF(5000, 20000));
    EXPECT_EQ(scene->blocks().size(), 103u);
    EXPECT_EQ(prompt.boxes().size(), 2u);
}

TEST_F(scene_drop_test, the_background_is_the_settings_colour_with_a_dotted_grid)
{
    // Pale yellow: red in the low field, blue in the high one.
    shown().scheme_settings.bg_color = color565_from_rgb(255, 255, 128);
    const QColor paper = color565_to_qcolor(shown().scheme_settings.bg_color);
    const auto render = [this](const QRectF& r) {
        QImage image(r.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene->render(&painter, QRectF(QPointF(0, 0), r.size()), r);
        return image;
    };
    // Blue in a column between the horizontal lines.
    const auto blue_in_column = [](const QImage& image, int x) {
        for (int y = 0; y < image.height(); ++y) {
            if (y % 40 < 10 || y % 40 > 30)
                continue;
            const QColor c = image.pixelColor(x, y);
            // The thin pen blends blue into the paper, whose blue is below its red.
            if (c.blue() > c.red())
                return true;
        }
        return false;
    };
    const QImage grid = render(QRectF(400, 400, 200, 200));
    EXPECT_EQ(grid.pixelColor(20, 20), paper);
    // Dotted blue lines every 40 units, none between.
    for (int x : {0, 40, 80, 120, 160})
        EXPECT_TRUE(blue_in_column(grid, x)) << x;
    for (int x : {20, 60, 100})
        EXPECT_FALSE(blue_in_column(grid, x)) << x;
    shown().scheme_settings.has_grid = false;
    const QImage plain = render(QRectF(400, 400, 200, 200));
    for (int x : {0, 40, 80})
        EXPECT_FALSE(blue_in_column(plain, x)) << x;
    EXPECT_EQ(plain.pixelColor(0, 0), paper);

    // A step below 1 from a file draws as 40.
    shown().scheme_settings.has_grid = true;
    shown().scheme_settings.grid_step = 0;
    EXPECT_TRUE(blue_in_column(render(QRectF(400, 400, 200, 200)), 40));
}

TEST_F(scene_drop_test, the_preview_and_a_moving_block_hatch_their_overlaps)
{
    shown().scheme_settings.has_grid = false;
    add(OP_AND, "a", QPointF(1000, 1000));
    const auto render = [this](const QRectF& r) {
        QImage image(r.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene->render(&painter, QRectF(QPointF(0, 0), r.size()), r);
        return image;
    };
    const auto count = [](const QImage& image, QColor colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour ? 1 : 0;
        return n;
    };
    auto* data = new QMimeData;
    data->setText(QStringLiteral("or"));
    const std::unique_ptr<QMimeData> owned(data);
    // Apart from a: green hatching.
    send(QEvent::GraphicsSceneDragMove, data, QPointF(2000, 2000));
    const QImage apart = render(scene->drop_rect);
    EXPECT_GT(count(apart, Qt::green), 100);
    EXPECT_EQ(count(apart, Qt::red), 0);
    // Over a's routing rectangle: its part red.
    send(QEvent::GraphicsSceneDragMove, data, QPointF(1100, 1100));
    const QImage over = render(scene->find_block("a")->area_rect());
    EXPECT_GT(count(over, Qt::red), 100);
    send(QEvent::GraphicsSceneDragLeave, data, QPointF(1100, 1100));
    EXPECT_EQ(count(render(scene->find_block("a")->area_rect()), Qt::red), 0);
}
