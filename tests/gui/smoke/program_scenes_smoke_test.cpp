// zcfg7: own translation unit (its helpers would meet the other smoke tests' in one batch).
// The most complete configuration's schema and flow diagram on the real screen: a page of the
// host window shows each on its scene as the subprogram page loads it, the window is grabbed
// to build/smoke/program_schema.png and program_diagram.png, and bodies and routes are checked
// in the grabs.
#include "gui/pages/program/diagram_scene.h"
#include "gui/pages/program/schema_scene.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/build_paths.h"
#include "support/full_config.h"
#include "support/full_config_diagrams.h"
#include "support/gui_host_window.h"
#include "support/gui_test_page.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsView>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <string>

namespace {

class program_scenes_smoke : public ::testing::Test {
protected:
    program_scenes_smoke() : root(test::make_full_config())
    {
        page = new test::page<>(&window);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        view = new QGraphicsView(page);
        view->setRenderHint(QPainter::Antialiasing, false);
        // The page's default zoom.
        view->scale(0.75, 0.75);
        column->addWidget(view);
        window.setCentralWidget(page);
        window.resize(1260, 780);
    }

    subprogram& named(const char* caption)
    {
        for (subprogram& s : root->prog)
            if (s.caption() == caption)
                return s;
        ADD_FAILURE() << "no subprogram " << caption;
        return root->prog.at(0);
    }

    // Shows the scene's subprogram from the scene's top left and grabs the window to file.
    QImage grab(program_scene& scene, subprogram& sub, const char* file)
    {
        window.show_page(*page, sub);
        view->setScene(&scene);
        scene.load_subprogram(&sub);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        scene.update();
        QTest::qWait(100);
        const QPixmap picture = window.grab();
        const QString output = QString::fromStdString(test::build_dir() + "/smoke");
        QDir().mkpath(output);
        EXPECT_TRUE(picture.save(QDir(output).filePath(QString::fromUtf8(file))));
        return picture.toImage();
    }

    // The colour of the grab at a scene point, and the darkest grey around it (a one-pixel line
    // may fall on either side of the point at this zoom).
    QColor at(const QImage& image, QPointF scene_point) const
    {
        return image.pixelColor(view->viewport()->mapTo(&window, view->mapFromScene(scene_point)));
    }
    int darkest_near(const QImage& image, QPointF scene_point) const
    {
        const QPoint p = view->viewport()->mapTo(&window, view->mapFromScene(scene_point));
        int darkest = 255;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                darkest = std::min(darkest, qGray(image.pixel(p + QPoint(dx, dy))));
        return darkest;
    }

    std::unique_ptr<zelta7> root;
    test::host_window window;
    test::page<>* page = nullptr;
    QGraphicsView* view = nullptr;
};

bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST_F(program_scenes_smoke, the_schema_with_its_routes)
{
    subprogram& sub = named(test::full_config::schema_caption);
    schema_scene scene(page);
    const QImage image = grab(scene, sub, "program_schema.png");
    ASSERT_EQ(scene.blocks().size(), 8u);
    // The public block's body green, a plain one's white (away from their keys and order
    // numbers), the background white.
    EXPECT_TRUE(near(at(image, QPointF(840, 500)), QColor(Qt::green)));
    EXPECT_TRUE(near(at(image, QPointF(1220, 600)), QColor(Qt::white)));
    // Background points lie between the dotted grid's lines (every 40 units).
    EXPECT_TRUE(near(at(image, QPointF(1020, 300)), QColor(Qt::white)));
    // Routes: x's to pump along row 480, and down column 520 from x's output; the way they
    // do not run stays white.
    EXPECT_LT(darkest_near(image, QPointF(640, 480)), 100);
    EXPECT_LT(darkest_near(image, QPointF(520, 540)), 100);
    EXPECT_GT(darkest_near(image, QPointF(660, 580)), 200);
}

TEST_F(program_scenes_smoke, the_flow_diagram_with_its_routes)
{
    subprogram& sub = named(test::full_config::flow_caption);
    diagram_scene scene(page);
    const QImage image = grab(scene, sub, "program_diagram.png");
    ASSERT_EQ(scene.blocks().size(), 4u);
    // The condition's rhombus and the start's rounded body white inside their borders.
    EXPECT_TRUE(near(at(image, QPointF(560, 620)), QColor(Qt::white)));
    EXPECT_TRUE(near(at(image, QPointF(410, 210)), QColor(Qt::white)));
    EXPECT_LT(darkest_near(image, QPointF(480, 200)), 100);
    // The route from the start down to the condition, and the true exit's down to the step.
    EXPECT_LT(darkest_near(image, QPointF(560, 420)), 100);
    EXPECT_LT(darkest_near(image, QPointF(760, 820)), 100);
    EXPECT_GT(darkest_near(image, QPointF(700, 420)), 200);
}
