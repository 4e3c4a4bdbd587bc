// Painting a schema of several hundred blocks with their links (labels, keys, order numbers,
// the neighbour walk that shortens labels), beside a bare scene with as many rectangle, text
// and line items in the same places. After the runs it prints the ratio.
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_scene.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/gui_test_page.h"

#include "gui_bench_home.h"
#include "median_reporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int block_count = 400;
constexpr int columns = 20;

class schema_scene_for_bench : public program_scene {
public:
    using program_scene::program_scene;

protected:
    void do_load(::subprogram&) override {}
    void do_save(::subprogram&, bool) override {}
};

QPointF place(int i)
{
    return QPointF(100 + (i % columns) * 280, 100 + (i / columns) * 200);
}

// The whole schema into an image at the scene's default zoom, every item invalidated first as
// the scene's refresh does.
void paint_scene(QGraphicsScene& scene, QImage& image)
{
    for (QGraphicsItem* item : scene.items())
        item->update();
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRectF used = scene.itemsBoundingRect();
    scene.render(&painter, QRectF(image.rect()), used);
}

QImage canvas()
{
    return QImage(QSize(columns * 280 + 200, (block_count / columns) * 200 + 200) * 3 / 4, QImage::Format_ARGB32);
}

void schema_of_blocks(benchmark::State& state)
{
    zelta7 root;
    root.prog.push_back(subprogram());
    test::page<> page;
    page.bind(&root.prog.at(0));
    schema_scene_for_bench scene(&page, true);
    std::vector<program_block*> blocks;
    for (int i = 0; i < block_count; ++i) {
        auto* b = new program_block(&scene, block_type(i % 3 ? OP_ADD : OP_TBL_SEL), "block" + std::to_string(i));
        b->inputs.resize(2);
        b->inputs[0].text = i ? "block" + std::to_string(i - 1) : "AI1.1";
        b->inputs[1].text = "2.5";
        b->order = static_cast<std::uint32_t>(i);
        scene.addItem(b);
        b->setPos(place(i));
        blocks.push_back(b);
    }
    for (int i = 1; i < block_count; ++i) {
        auto* a = new program_arrow(blocks[static_cast<std::size_t>(i - 1)], blocks[static_cast<std::size_t>(i)], 0, 0);
        scene.addItem(a);
        a->setZValue(-1000);
    }
    QImage image = canvas();
    for (auto _ : state)
        paint_scene(scene, image);
    state.counters["items"] = static_cast<double>(scene.items().size());
}

void bare_scene_of_as_many_items(benchmark::State& state)
{
    QGraphicsScene scene(0, 0, 20000, 30000);
    scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    for (int i = 0; i < block_count; ++i) {
        const QPointF at = place(i);
        auto* body = scene.addRect(QRectF(at, QSizeF(80, 120)));
        body->setBrush(Qt::white);
        scene.addSimpleText(QStringLiteral("block%1").arg(i))->setPos(at + QPointF(0, -20));
        scene.addSimpleText(QStringLiteral("ADD"))->setPos(at + QPointF(5, 10));
        if (i > 0)
            scene.addLine(QLineF(place(i - 1) + QPointF(120, 40), at + QPointF(-40, 40)))->setZValue(-1000);
    }
    QImage image = canvas();
    for (auto _ : state)
        paint_scene(scene, image);
    state.counters["items"] = static_cast<double>(scene.items().size());
}

BENCHMARK(schema_of_blocks)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(bare_scene_of_as_many_items)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Settings, registry and runtime files go to a folder of this run, never the user's.
    gui_bench_app bench_app(argc, argv);
    if (!bench_app.valid())
        return 1;
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    const std::string what = "painting a schema of " + std::to_string(block_count) + " blocks";
    print_ratio(reporter, what.c_str(), "schema_of_blocks", "bare_scene_of_as_many_items", "a bare scene of as many items");
    return 0;
}
