
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "support/build_paths.h"
#include "support/full_config.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QThread>

#include <vector>

namespace {

const QString title_tail = QStringLiteral(" - ZELTA-7 configuation");

// What one of the X tools prints; empty when it fails.
QString x_tool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The title as the window manager reads it from the window.
QString title_of(const QString& id)
{
    const QString line = x_tool(QStringLiteral("xprop"), { QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME") });
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= \"(.*)\"\\s*$")).match(line);
    return m.hasMatch() ? m.captured(1).replace(QStringLiteral("\\\""), QStringLiteral("\"")) : QString();
}

struct x_window {
    QString id;
    QString title;
};

// The program's main window among the top-level windows: the one whose title ends as the
// main window's does.
x_window find_main_window()
{
    const QString tree = x_tool(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-children") });
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-fA-F]+) \""));
    for (const QString& l : tree.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        const QString title = title_of(m.captured(1));
        if (title.endsWith(title_tail))
            return { m.captured(1), title };
    }
    return {};
}

// The project tree as the picture shows it: the largest white area that starts in the left
// part of the window (the tree's background; the editor area and the docks' frames are
// grey). Answers the number of text lines drawn on it.
int tree_rows(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    auto white = [&](int x, int y) { return (image.pixel(x, y) & 0xffffffu) == 0xffffffu; };
    std::vector<int> label(static_cast<std::size_t>(w * h), 0);
    QRect best;
    long best_size = 0;
    int next = 0;
    std::vector<QPoint> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!white(x, y) || label[static_cast<std::size_t>(y * w + x)])
                continue;
            ++next;
            QRect box(x, y, 1, 1);
            long size = 0;
            stack.assign(1, QPoint(x, y));
            label[static_cast<std::size_t>(y * w + x)] = next;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++size;
                box |= QRect(p, QSize(1, 1));
                const QPoint around[] = { { p.x() + 1, p.y() }, { p.x() - 1, p.y() }, { p.x(), p.y() + 1 }, { p.x(), p.y() - 1 } };
                for (const QPoint& q : around)
                    if (q.x() >= 0 && q.y() >= 0 && q.x() < w && q.y() < h && white(q.x(), q.y())
                        && !label[static_cast<std::size_t>(q.y() * w + q.x())]) {
                        label[static_cast<std::size_t>(q.y() * w + q.x())] = next;
                        stack.push_back(q);
                    }
            }
            if (box.left() < w * 2 / 5 && size > best_size) {
                best_size = size;
                best = box;
            }
        }
    if (best.isNull())
        return 0;
    int rows = 0;
    bool in_row = false;
    for (int y = best.top(); y <= best.bottom(); ++y) {
        bool ink = false;
        for (int x = best.left(); x <= best.right() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && !in_row)
            ++rows;
        in_row = ink;
    }
    return rows;
}

TEST(main_window_smoke, the_program_opens_the_project_named_on_its_command_line)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);

    // The most complete configuration, as a project file.
    const QString project = QDir(QDir::tempPath()).filePath(QStringLiteral("smoke project.zlt7"));
    {
        s11n::storage tree;
        test::make_full_config()->save(tree);
        s11n::xml::write_file(QFile::encodeName(project).toStdString(), tree);
    }

    QProcess program;
    program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromStdString(test::zcfg7_path()), QStringList { project });
    ASSERT_TRUE(program.waitForStarted(10000));

    const QString expected_title = QDir::toNativeSeparators(project) + title_tail;
    x_window window;
    QImage grabbed;
    int rows = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && program.state() == QProcess::Running) {
        window = find_main_window();
        if (!window.id.isEmpty()) {
            grabbed = screen->grabWindow(window.id.toULongLong(nullptr, 16)).toImage().convertToFormat(QImage::Format_RGB32);
            rows = tree_rows(grabbed);
            if (rows > 0 && window.title == expected_title)
                break;
        }
        QThread::msleep(300);
    }
    const bool still_running = program.state() == QProcess::Running;
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }

    const QString output = QString::fromStdString(test::build_dir() + "/smoke");
    ASSERT_TRUE(QDir().mkpath(output));
    const QString picture = QDir(output).filePath(QStringLiteral("main_window.png"));
    EXPECT_TRUE(still_running) << "the program ended before its window was grabbed";
    ASSERT_FALSE(window.id.isEmpty()) << "no window titled \"..." << title_tail.toStdString() << "\" appeared";
    ASSERT_FALSE(grabbed.isNull());
    EXPECT_TRUE(grabbed.save(picture, "PNG")) << picture.toStdString();
    EXPECT_GE(grabbed.width(), 1000) << picture.toStdString();
    EXPECT_GE(grabbed.height(), 650) << picture.toStdString();
    EXPECT_GT(rows, 0) << "the project tree shows no rows: " << picture.toStdString();
    EXPECT_EQ(window.title, expected_title);
}

} // namespace
