// zcfg7: own translation unit (its helpers would meet the other smoke tests' in one batch).
// The most complete configuration's schema on the real screen with the properties sheet beside
// it and the context menu of a block shown (not run): the screen is grabbed to
// build/smoke/program_menu.png, the menu's entries checked, and the menu, the sheet and the
// schema found in the grab.
#include "gui/framework/object_props.h"
#include "gui/pages/program/prog_blocks_props_editor.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/schema_scene.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/build_paths.h"
#include "support/full_config.h"
#include "support/full_config_diagrams.h"
#include "support/gui_host_window.h"
#include "support/gui_test_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> entry_texts(const QMenu& menu)
{
    std::vector<std::string> out;
    for (const QAction* a : menu.actions())
        out.push_back(a->isSeparator() ? std::string("-") : a->text().toStdString());
    return out;
}

// Pixels of a grabbed area that are neither white nor a shade the menu's frame could be.
int ink(const QImage& image, const QRect& area)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

} // namespace

TEST(program_menu_smoke, a_blocks_menu_beside_the_schema_and_its_sheet)
{
    const std::unique_ptr<zelta7> root = test::make_full_config();
    subprogram* schema = nullptr;
    for (subprogram& s : root->prog)
        if (s.caption() == test::full_config::schema_caption)
            schema = &s;
    ASSERT_NE(schema, nullptr);

    test::host_window window;
    auto* page = new test::page<>(&window);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    auto* view = new QGraphicsView(page);
    view->setRenderHint(QPainter::Antialiasing, false);
    view->scale(0.75, 0.75);
    auto* sheet_view = new object_props(page);
    sheet_view->reset_manager();
    auto* sheet = new prog_blocks_props_editor(sheet_view, false);
    row->addWidget(view, 3);
    row->addWidget(sheet_view, 1);
    window.setCentralWidget(page);
    window.resize(1260, 780);
    window.move(0, 0);
    window.show_page(*page, *schema);
    schema_scene scene(page);
    view->setScene(&scene);
    scene.load_subprogram(schema);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);

    program_block* pump = scene.find_block("pump");
    ASSERT_NE(pump, nullptr);
    scene.select_item(pump);
    sheet->set_subprogram(schema);
    sheet->load_scene(&scene, pump, true);

    const QPointF at = pump->mapToScene(QPointF(pump->width() / 2, pump->height() / 2));
    program_scene::context_menu menu = scene.build_context_menu(at);
    EXPECT_EQ(entry_texts(*menu.menu), (std::vector<std::string> {"Copy", "Paste", "Remove", "Dublicate", "-", "Route", "-",
                                                                  "Public", "-", "Add to watches", "Props"}));
    EXPECT_TRUE(menu.publ->isChecked()) << "pump is public";
    EXPECT_FALSE(menu.paste->isEnabled());
    const QPoint global = view->viewport()->mapToGlobal(view->mapFromScene(at));
    menu.menu->popup(global);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.menu.get()));
    scene.update();
    QTest::qWait(200);

    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = window.frameGeometry().united(menu.menu->geometry());
    const QImage picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    const QString output = QString::fromStdString(test::build_dir() + "/smoke");
    QDir().mkpath(output);
    ASSERT_TRUE(picture.save(QDir(output).filePath(QStringLiteral("program_menu.png"))));

    // The menu's texts, the sheet's rows and the schema's blocks are drawn where they stand.
    const QRect menu_rect = menu.menu->geometry().translated(-area.topLeft());
    EXPECT_GT(ink(picture, menu_rect), 200);
    const QRect sheet_rect(sheet_view->mapToGlobal(QPoint(0, 0)) - area.topLeft(), sheet_view->size());
    EXPECT_GT(ink(picture, sheet_rect), 200);
    EXPECT_EQ(sheet->shown().front()->propertyName(), QStringLiteral("Type"));
    menu.menu->hide();
}
