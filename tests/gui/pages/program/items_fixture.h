// Block and arrow items on a scene whose page, inside the test host window, shows the first
// subprogram of a configuration: the items find the subprogram, the root and the debugger
// through the scene as they do on the subprogram page.
#pragma once

#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_scene.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/gui_host_window.h"
#include "support/gui_test_page.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <memory>
#include <ostream>
#include <string>

// Readable failures for the Qt values the tests compare.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << QString(s).replace(QLatin1Char('\n'), QStringLiteral("\\n")).toStdString() << '"';
}
inline void PrintTo(const QPointF& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << '(' << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}
inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "rgba(" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ')';
}

namespace items_test {

// A scene kind that loads and stores nothing: the items are what the tests look at.
class bare_scene : public program_scene {
public:
    using program_scene::program_scene;

protected:
    void do_load(::subprogram&) override {}
    void do_save(::subprogram&, bool) override {}
};

class items_fixture : public ::testing::Test {
protected:
    items_fixture()
    {
        root->prog.push_back(subprogram());
        root->prog.push_back(subprogram());
        page = new test::page<>(&window);
        window.show_page(*page, shown());
        scene = new bare_scene(page, true);
    }

    // The second subprogram: its number (1) tells it from the first.
    subprogram& shown() { return root->prog.at(1); }

    // A block of the scene at a scene position.
    program_block* add(std::uint32_t type, const std::string& name, QPointF at = QPointF(1000, 1000))
    {
        auto* b = new program_block(scene, block_type(type), name);
        scene->addItem(b);
        b->setPos(at);
        return b;
    }

    program_arrow* link(program_block* from, program_block* to, int in, int out = 0)
    {
        auto* a = new program_arrow(from, to, in, out);
        scene->addItem(a);
        a->setZValue(-1000);
        return a;
    }

    // The scene rectangle r painted on white at scale 1, r's top left at the image's (0, 0).
    QImage render(const QRectF& r)
    {
        QImage image(r.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene->render(&painter, QRectF(QPointF(0, 0), r.size()), r);
        return image;
    }

    void start_debugging() { root->debug.run_state = debug_data::running; }

    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    test::host_window window;
    test::page<>* page = nullptr;
    bare_scene* scene = nullptr;
};

} // namespace items_test
