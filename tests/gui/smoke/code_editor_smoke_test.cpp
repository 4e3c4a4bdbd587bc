// zcfg7: own translation unit (its helpers would meet the other smoke tests' in one batch).
// The most complete configuration's program text in the code editor on the real screen: the
// page of the host window loads it as the subprogram page does, with its folds, a break point
// and the debugger stopped on a statement; the window is grabbed to build/smoke/code_editor.png
// and the margins and colours are checked in the grab.
#include "gui/pages/program/code_editor_fixture.h"

#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"

#include "support/build_paths.h"
#include "support/full_config.h"

#include <QDir>
#include <QPixmap>

#include <cstdlib>

namespace {

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Some pixel of the area close to the colour.
bool shows(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 24)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && near(image.pixelColor(x, y), colour, tolerance))
                return true;
    return false;
}

} // namespace

TEST(code_editor_smoke, the_catalogue_text_with_its_margins)
{
    std::unique_ptr<zelta7> root = test::make_full_config();
    subprogram* shown = nullptr;
    for (subprogram& s : root->prog)
        if (s.caption().rfind("Every_operation", 0) == 0)
            shown = &s;
    ASSERT_NE(shown, nullptr);
    const int index = shown->index();
    // The configuration's list of break points is full: room for the one set below.
    root->debug.remove_break_points(7);
    // Stopped on the statement op9.
    root->debug.run_state = debug_data::stopped;
    root->debug.stop_point = break_point(0, static_cast<std::uint32_t>(index), name_hash("op9"), "", "op9");

    test::host_window window;
    auto* page = new code_test::code_page(&window);
    window.resize(1260, 780);
    window.show_page(*page, *shown);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    sub_code_editor& editor = *page->editor;
    const QTextBlock pointed = editor.document()->findBlockByNumber(6);
    editor.toggle_point(pointed.text());
    QTest::qWait(100);

    const QPixmap picture = window.grab();
    const QString output = QString::fromStdString(test::build_dir() + "/smoke");
    QDir().mkpath(output);
    EXPECT_TRUE(picture.save(QDir(output).filePath(QStringLiteral("code_editor.png"))));
    const QImage image = picture.toImage();

    // The collapsed range of the configuration hides lines 3 to 6 (numbered from 1).
    ASSERT_FALSE(editor.document()->findBlockByNumber(2).isVisible());
    const auto line_rect = [&](int n) {
        const QRect r = editor.cursorRect(QTextCursor(editor.document()->findBlockByNumber(n)));
        return QRect(editor.viewport()->mapTo(&window, QPoint(0, r.top())), QSize(editor.viewport()->width(), r.height()));
    };
    const auto margin_rect = [&](const char* name, int n) {
        QWidget* m = nullptr;
        for (QWidget* w : editor.findChildren<QWidget*>())
            if (QString::fromLatin1(w->metaObject()->className()) == QLatin1String(name))
                m = w;
        const QRect l = line_rect(n);
        return QRect(m->mapTo(&window, QPoint(0, 0)).x(), l.top(), m->width(), l.height());
    };
    EXPECT_TRUE(shows(image, margin_rect("LinePointArea", 6), QColor(245, 39, 29), 4)) << "the red dot";
    EXPECT_TRUE(shows(image, margin_rect("LineNumberArea", 0), QColor(133, 172, 189), 40)) << "a line number";
    EXPECT_TRUE(shows(image, line_rect(6), QColor(Qt::magenta))) << "a key";
    int stop_line = -1;
    for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(QStringLiteral("op9 ")))
            stop_line = b.blockNumber();
    ASSERT_GT(stop_line, 0);
    EXPECT_TRUE(shows(image, margin_rect("LinePointArea", stop_line), QColor(Qt::yellow), 8)) << "the stop arrow";
    EXPECT_TRUE(shows(image, margin_rect("LineWrapArea", 1), QColor(Qt::black), 40)) << "the fold's box";
}
