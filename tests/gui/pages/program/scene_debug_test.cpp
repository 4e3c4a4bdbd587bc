// The scenes' debug values, read from the simulator through a link source that counts what it
// lends: every tick for the emulator, every fourth for a device, only by a schema scene in view
// showing a schema, and one message for a link that stays dead.
#include "counting_link_source.h"
#include "scene_fixture.h"

#include "zelta7/image/program_impl.h"

#include "support/zsim_support.h"

#include <QGraphicsView>
#include <QTest>
#include <QVBoxLayout>

#include <csignal>
#include <memory>

using namespace scene_test;

namespace {

class scene_debug_test : public scene_fixture {
protected:
    scene_debug_test()
    {
        link_ = test::connect_zelbus(test::wire::tcp, sim_, nullptr);
        link_->root = root.get();
        // The device runs the shown subprogram (number 1): pump and valve.
        auto& image = packed_blocks();
        image.clear();
        image.emplace_back(program_impl::start_block(), -1, 0xFFFFFFFF);
        image.emplace_back(named(OP_ADD, "pump"), 1, -1);
        image.emplace_back(named(OP_ADD, "valve"), 1, -1);
        image.emplace_back(program_impl::end_block(), -1, 0xFFFFFFFF);
        sim_.control("block 1 7.5 0");
        sim_.control("block 2 1 0");

        shown().scheme_settings.show_dbg_values = true;
        source_ = std::make_unique<counting_source>(*root, *link_);
        scene->set_link_source(source_.get());
        diagram->set_link_source(source_.get());
        pump_ = add(OP_ADD, "pump", QPointF(80, 80));
        valve_ = add(OP_ADD, "valve", QPointF(400, 80));
        valve_->inputs[0].text = "pump";
        scene->rebuild_arrows();
        node(2, "step", QPointF(80, 80));

        auto* column = new QVBoxLayout(page);
        view_ = new QGraphicsView(scene);
        diagram_view_ = new QGraphicsView(diagram);
        column->addWidget(view_);
        column->addWidget(diagram_view_);
        window.resize(900, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        view_->centerOn(300, 200);
        diagram_view_->centerOn(300, 200);
        root->debug.target = debug_data::target_emulator;
        root->debug.run_state = debug_data::running;
    }
    ~scene_debug_test() override
    {
        root->debug.run_state = debug_data::not_running;
        packed_blocks().clear();
    }

    // Ticks of both scenes' timers.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            scene->on_update_timer();
            diagram->on_update_timer();
        }
    }

    test::zsim_process sim_;
    std::unique_ptr<comm::zelbus> link_;
    std::unique_ptr<counting_source> source_;
    program_block* pump_ = nullptr;
    program_block* valve_ = nullptr;
    QGraphicsView* view_ = nullptr;
    QGraphicsView* diagram_view_ = nullptr;
};

} // namespace

TEST_F(scene_debug_test, the_emulator_is_read_every_tick_a_device_every_fourth)
{
    ticks(8);
    EXPECT_EQ(source_->lends, 8);
    // The blocks in view took their values.
    EXPECT_TRUE(pump_->debug_watch.is_readed);
    EXPECT_EQ(pump_->debug_watch.value, 7.5f);
    EXPECT_EQ(valve_->debug_watch.value, 1.0f);

    root->debug.target = debug_data::target_device;
    source_->lends = 0;
    ticks(8);
    EXPECT_EQ(source_->lends, 2);

    // A pass reads each block in view and, again, the source of each arrow in view.
    root->debug.target = debug_data::target_emulator;
    const unsigned long before = sim_.count();
    ticks(1);
    const unsigned long per_pass = sim_.count() - before;
    pump_->setPos(15000, 20000);
    const unsigned long moved = sim_.count();
    ticks(1);
    EXPECT_EQ(per_pass, 3 * (sim_.count() - moved) / 2) << "pump out of view, its arrow still in view";
}

TEST_F(scene_debug_test, nothing_is_read_out_of_view_off_the_schema_or_without_debugging)
{
    struct quiet_case {
        const char* what;
        std::function<void()> set;
        std::function<void()> reset;
    };
    const quiet_case cases[] = {
        {"page hidden", [this] { page->hide(); }, [this] { page->show(); }},
        {"view hidden", [this] { view_->hide(); }, [this] { view_->show(); }},
        {"subprogram shown as text", [this] { shown().view = subprogram_view(SUBPROGRAM_TEXT); },
         [this] { shown().view = subprogram_view(SUBPROGRAM_SCHEMA); }},
        {"values not shown", [this] { shown().scheme_settings.show_dbg_values = false; },
         [this] { shown().scheme_settings.show_dbg_values = true; }},
        {"not debugging", [this] { root->debug.run_state = debug_data::not_running; },
         [this] { root->debug.run_state = debug_data::running; }},
        {"no source", [this] { scene->set_link_source(nullptr); }, [this] { scene->set_link_source(source_.get()); }},
    };
    for (const quiet_case& c : cases) {
        c.set();
        const unsigned long before = sim_.count();
        source_->lends = 0;
        ticks(4);
        EXPECT_EQ(source_->lends, 0) << c.what;
        EXPECT_EQ(sim_.count(), before) << c.what;
        c.reset();
    }
    // The flow diagram reads nothing: only the schema scene lends.
    source_->lends = 0;
    ticks(4);
    EXPECT_EQ(source_->lends, 4);
    // An empty scene neither reads nor waits.
    for (QGraphicsItem* item : scene->items())
        delete item;
    source_->lends = 0;
    ticks(4);
    EXPECT_EQ(source_->lends, 0);
}

TEST_F(scene_debug_test, a_dead_link_is_reported_once_until_debugging_ends)
{
    test::scripted_prompt prompt;
    sim_.end(SIGKILL);
    ticks(6);
    EXPECT_EQ(source_->lends, 6);
    ASSERT_EQ(prompt.boxes().size(), 1u);
    EXPECT_EQ(prompt.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompt.parents()[0], page);
    // Debugging ends and starts again: a failure is news again.
    root->debug.run_state = debug_data::not_running;
    ticks(1);
    root->debug.run_state = debug_data::running;
    ticks(3);
    EXPECT_EQ(prompt.boxes().size(), 2u);
}
