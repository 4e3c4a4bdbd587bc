// Every list model refuses the element past its capacity and leaves the list as it was.
#include "gui/models/cyclogram_model.h"
#include "gui/models/nodes_model.h"
#include "gui/models/prog_tasks_model.h"
#include "gui/models/regulators_model.h"
#include "gui/models/screen_list_models.h"
#include "gui/models/statistica_model.h"
#include "gui/models/tables_model.h"
#include "gui/models/task_comp_model.h"
#include "gui/models/trend_screens_model.h"
#include "gui/models/trends_model.h"

#include "support/gui_model_tester.h"

#include "zelta7/devices/node.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/panels/statistica.h"
#include "zelta7/panels/trend.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/stage.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One row of the table below: a name printed with any failure, the row count the model must reach
// and never pass, a factory that builds the model over a fresh configuration, and a filler.
struct capacity_case {
    const char* name;
    // The cap under test. fill is always called with one less, so a single insert through the
    // model reaches it: 100 regulators are filled to 99.
    int limit;
    // A model over the configuration, whose list is then filled to one below the limit.
    std::function<QAbstractItemModel*(zelta7&)> make;
    // Grows the list in the configuration directly, not through the model. The trends case ignores
    // the count it is given and sets its own.
    std::function<void(zelta7&, int)> fill;
};

} // namespace

// For each case, build the model and fill its list to limit - 1. One insert at the end must
// succeed and bring the count to limit. A further insert at the start or at the end must fail and
// leave the count at limit.
TEST(capacities, every_list_takes_its_limit_and_refuses_one_more)
{
    // Trends are the odd case: its filler sets 48 whatever the count, and the single insert is
    // expected to take it to 72, that is 48 + 24.
    const capacity_case cases[] = {
        { "regulators", 100, [](zelta7& r) { return new regulators_model(nullptr, &r.regs); },
            [](zelta7& r, int n) { r.regs.resize(static_cast<std::size_t>(n)); } },
        { "tables before letter C", 228,
            [](zelta7& r) {
                // The letter is set before the model is built over the same version record. The
                // two table cases differ only in it, and expect caps of 228 and 215.
                r.cpu.ver.modpo = 'B';
                return new tables_model(nullptr, &r.tables, &r.cpu.ver);
            },
            [](zelta7& r, int n) { r.tables.resize(static_cast<std::size_t>(n)); } },
        { "tables from letter C", 215,
            [](zelta7& r) {
                r.cpu.ver.modpo = 'C';
                return new tables_model(nullptr, &r.tables, &r.cpu.ver);
            },
            [](zelta7& r, int n) { r.tables.resize(static_cast<std::size_t>(n)); } },
        { "table values", 256,
            [](zelta7& r) {
                // Cases over a child list first push one parent element, so at(0) finds it in both
                // the factory and the filler. Without it, at would throw std::out_of_range.
                r.tables.push_back(table());
                return new table_model(nullptr, &r.tables.at(0));
            },
            [](zelta7& r, int n) { r.tables.at(0).set_count(static_cast<std::uint32_t>(n)); } },
        { "tasks", 255, [](zelta7& r) { return new prog_tasks_model(nullptr, &r.tasks); },
            [](zelta7& r, int n) { r.tasks.resize(static_cast<std::size_t>(n)); } },
        { "task points", 256,
            [](zelta7& r) {
                r.tasks.push_back(prog_task());
                return new prog_task_model(nullptr, &r.tasks.at(0));
            },
            [](zelta7& r, int n) { r.tasks.at(0).set_count(static_cast<std::uint32_t>(n)); } },
        { "task components", 25,
            [](zelta7& r) {
                // The components live in the first regulator's panel, so a regulator is pushed
                // first. This model also gets the whole configuration.
                r.regs.push_back(regulator());
                return new task_comp_model(nullptr, &r.regs.at(0).panel.task_chans, &r);
            },
            [](zelta7& r, int n) {
                // One default item per push_back, so 24 items for a cap of 25.
                for (int i = 0; i < n; ++i)
                    r.regs.at(0).panel.task_chans.push_back(task_comp_item());
            } },
        { "stages", 80, [](zelta7& r) { return new cyclogram_model(nullptr, &r.stages); },
            [](zelta7& r, int n) { r.stages.resize(static_cast<std::size_t>(n)); } },
        { "stage parameters", 40,
            [](zelta7& r) {
                r.stages.push_back(stage());
                return new stage_params_model(nullptr, &r.stages.at(0));
            },
            [](zelta7& r, int n) { r.stages.at(0).resize(static_cast<std::size_t>(n)); } },
        { "stage points", 64,
            [](zelta7& r) {
                // Two levels are made: a stage and one parameter in it. The points model sits over
                // that parameter, and fill adds points to the same one.
                r.stages.push_back(stage());
                r.stages.at(0).push_back(stage_param());
                return new stage_points_model(nullptr, &r.stages.at(0).at(0), &r.cpu.ver);
            },
            [](zelta7& r, int n) {
                for (int i = 0; i < n; ++i)
                    r.stages.at(0).at(0).push_back(stage_point());
            } },
        { "node items", 160,
            [](zelta7& r) {
                r.nodes.push_back(node());
                return new node_model(nullptr, &r.nodes.at(0));
            },
            [](zelta7& r, int n) {
                for (int i = 0; i < n; ++i)
                    r.nodes.at(0).push_back(node_item());
            } },
        { "statistics", 72, [](zelta7& r) { return new statistica_model(nullptr, &r.panels[0].stat); },
            [](zelta7& r, int n) {
                for (int i = 0; i < n; ++i)
                    r.panels[0].stat.push_back(stat_item());
            } },
        { "trends", 72, [](zelta7& r) { return new trends_model(nullptr, &r.panels[0].trends); },
            // The list counts in steps of 24: one more row brings the last 24 into use.
            [](zelta7& r, int) { r.panels[0].trends.set_count(48); } },
        { "trend screens", 24, [](zelta7& r) { return new trend_screens_model(nullptr, &r.panels[0].screens.trends()); },
            [](zelta7& r, int n) { r.panels[0].screens.trends().resize(static_cast<std::size_t>(n)); } },
        { "bar screens", 24, [](zelta7& r) { return new bar_screens_model(nullptr, &r.panels[0].screens.bars()); },
            [](zelta7& r, int n) { r.panels[0].screens.bars().resize(static_cast<std::size_t>(n)); } },
        { "info screens", 16, [](zelta7& r) { return new info_screens_model(nullptr, &r.panels[0].screens.infos()); },
            [](zelta7& r, int n) { r.panels[0].screens.infos().resize(static_cast<std::size_t>(n)); } },
        { "state screens", 4, [](zelta7& r) { return new state_screens_model(nullptr, &r.panels[0].screens.states()); },
            [](zelta7& r, int n) { r.panels[0].screens.states().resize(static_cast<std::size_t>(n)); } },
        { "schemes", 8, [](zelta7& r) { return new msch_screens_model(nullptr, &r.panels[0].screens.mschs()); },
            [](zelta7& r, int n) { r.panels[0].screens.mschs().resize(static_cast<std::size_t>(n)); } },
        { "faceplates", 80, [](zelta7& r) { return new msch_faces_model(nullptr, &r.panels[0].screens.faces()); },
            [](zelta7& r, int n) { r.panels[0].screens.faces().resize(static_cast<std::size_t>(n)); } },
    };
    // Each case gets its own zelta7 in the loop body, so no case sees lists resized by another.
    for (const capacity_case& c : cases) {
        zelta7 root;
        // The factories return models made with new and no parent, so unique_ptr deletes them.
        // Declared after root, the model is destroyed before the configuration it points into.
        std::unique_ptr<QAbstractItemModel> model(c.make(root));
        // This runs after the factory, so for child lists it fills the parent element the factory
        // pushed.
        c.fill(root, c.limit - 1);
        // Attached after the direct fill, so the fill is done before the tester is watching.
        test::attach_model_tester(model.get());
        EXPECT_TRUE(model->insertRow(model->rowCount())) << c.name;
        EXPECT_EQ(model->rowCount(), c.limit) << c.name;
        // Row 0 is refused too, so the cap holds wherever the row would go.
        EXPECT_FALSE(model->insertRow(0)) << c.name;
        EXPECT_FALSE(model->insertRow(model->rowCount())) << c.name;
        EXPECT_EQ(model->rowCount(), c.limit) << c.name;
    }
}
