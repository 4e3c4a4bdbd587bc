// What the smoke tests that run the real program share: the program started on a project file
// and its main window found, grabbed and driven through the X server's test extension, and the
// white areas (trees, tables, line edits) by which a grab is read.
#pragma once

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "support/build_paths.h"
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
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QThread>

#include <string>
#include <vector>

namespace smoke {

inline const QString title_tail = QStringLiteral(" - ZELTA-7 configuation");

// What one of the X tools prints; empty when it fails.
inline QString x_tool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The title as the window manager reads it from the window.
inline QString title_of(const QString& id)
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
inline x_window find_main_window()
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

// The white areas of a picture: widgets that draw on a white background (trees, tables,
// line edits), each as the box around its connected white pixels and their number.
struct white_area {
    QRect box;
    long size = 0;
};

inline std::vector<white_area> white_areas(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    auto white = [&](int x, int y) { return (image.pixel(x, y) & 0xffffffu) == 0xffffffu; };
    std::vector<char> seen(static_cast<std::size_t>(w * h), 0);
    std::vector<white_area> areas;
    std::vector<QPoint> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!white(x, y) || seen[static_cast<std::size_t>(y * w + x)])
                continue;
            white_area area { QRect(x, y, 1, 1), 0 };
            stack.assign(1, QPoint(x, y));
            seen[static_cast<std::size_t>(y * w + x)] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++area.size;
                area.box |= QRect(p, QSize(1, 1));
                const QPoint around[] = { { p.x() + 1, p.y() }, { p.x() - 1, p.y() }, { p.x(), p.y() + 1 }, { p.x(), p.y() - 1 } };
                for (const QPoint& q : around)
                    if (q.x() >= 0 && q.y() >= 0 && q.x() < w && q.y() < h && white(q.x(), q.y())
                        && !seen[static_cast<std::size_t>(q.y() * w + q.x())]) {
                        seen[static_cast<std::size_t>(q.y() * w + q.x())] = 1;
                        stack.push_back(q);
                    }
            }
            areas.push_back(area);
        }
    return areas;
}

// The largest of the white areas that where accepts: the widget filling that part of the
// window. Null when where accepts none.
template <class Where>
inline const white_area* largest_white_area(const std::vector<white_area>& areas, Where where)
{
    const white_area* best = nullptr;
    for (const white_area& a : areas)
        if (where(a) && (best == nullptr || a.size > best->size))
            best = &a;
    return best;
}

// The pixels of box in the colour.
inline int pixels_of(const QImage& picture, const QRect& box, const QColor& c)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += picture.pixelColor(x, y) == c ? 1 : 0;
    return n;
}

// The number of text lines drawn in box: runs of pixel rows that hold a pixel darker than
// limit.
inline int ink_rows(const QImage& image, const QRect& box, int limit = 128)
{
    const QRect inside = box & image.rect();
    int rows = 0;
    bool in_row = false;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        bool ink = false;
        for (int x = inside.left(); x <= inside.right() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < limit;
        if (ink && !in_row)
            ++rows;
        in_row = ink;
    }
    return rows;
}

// The number of pixel columns of box that hold a pixel darker than limit.
inline int ink_columns(const QImage& image, const QRect& box, int limit)
{
    const QRect inside = box & image.rect();
    int columns = 0;
    for (int x = inside.left(); x <= inside.right(); ++x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < limit) {
                ++columns;
                break;
            }
    return columns;
}

// The project tree as the picture shows it: the largest white area that starts in the left
// part of the window (the tree's background; the editor area and the docks' frames are
// grey). Answers the number of text lines drawn on it.
inline int tree_rows(const QImage& image)
{
    const std::vector<white_area> areas = white_areas(image);
    const white_area* best
        = largest_white_area(areas, [&](const white_area& a) { return a.box.left() < image.width() * 2 / 5; });
    return best != nullptr ? ink_rows(image, best->box) : 0;
}

// The find field: the only white area among the toolbars at the top of the window, as wide
// as a few letters and as high as a line of text.
inline QRect find_field_area(const QImage& image)
{
    for (const white_area& a : white_areas(image))
        if (a.box.bottom() < 80 && a.box.width() >= 20 && a.box.height() >= 10 && a.box.height() <= 40)
            return a.box;
    return QRect();
}

// The program under test, started on a project and ended when the test ends, whatever way
// it ends.
class running_program {
public:
    running_program() = default;
    explicit running_program(const QString& project) { start(project); }
    running_program(const running_program&) = delete;
    running_program& operator=(const running_program&) = delete;
    ~running_program() { stop(); }

    // The program's output goes to the test's own; its standard error to errors instead when
    // that names a file. A file, not a pipe: nobody reads a pipe while the test sleeps between
    // its grabs, and a program that fills one would hang.
    void start(const QString& project, const QString& errors = QString())
    {
        process_.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        // Forwarded channels go to the test's own whatever file is set for them.
        process_.setProcessChannelMode(errors.isEmpty() ? QProcess::ForwardedChannels : QProcess::ForwardedOutputChannel);
        if (!errors.isEmpty())
            process_.setStandardErrorFile(errors);
        process_.start(QString::fromStdString(test::zcfg7_path()), QStringList { project });
        started_ = process_.waitForStarted(10000);
    }

    bool started() const { return started_; }
    bool running() const { return process_.state() == QProcess::Running; }

    // Waits up to ms for the program to end by itself; true when it ended with exit code 0.
    bool ended_well(int ms)
    {
        // Waiting on a process that ended already answers false.
        if (!started_ || (process_.state() != QProcess::NotRunning && !process_.waitForFinished(ms)))
            return false;
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    QProcess process_;
    bool started_ = false;
};

// The main window as it stands once it shows the project: its title names the file and the
// project tree has rows.
struct shown_window {
    x_window window;
    QImage picture;
    int rows = 0;
};

inline QImage grab(QScreen* screen, const x_window& window)
{
    return screen->grabWindow(window.id.toULongLong(nullptr, 16)).toImage().convertToFormat(QImage::Format_RGB32);
}

inline shown_window wait_for_project(const running_program& program, QScreen* screen, const QString& expected_title)
{
    shown_window shown;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && program.running()) {
        shown.window = find_main_window();
        if (!shown.window.id.isEmpty()) {
            shown.picture = grab(screen, shown.window);
            shown.rows = tree_rows(shown.picture);
            if (shown.rows > 0 && shown.window.title == expected_title)
                break;
        }
        QThread::msleep(300);
    }
    return shown;
}

// The program's main window showed the project: its title names the file and the tree has
// rows.
inline ::testing::AssertionResult project_shown(const shown_window& shown)
{
    if (shown.window.id.isEmpty())
        return ::testing::AssertionFailure() << "no window titled \"..." << title_tail.toStdString() << "\" appeared";
    if (shown.rows <= 0)
        return ::testing::AssertionFailure() << "the project did not appear";
    return ::testing::AssertionSuccess();
}

// config as the project file name in the test's temporary folder; its path.
inline QString save_project(const QString& name, const zelta7& config)
{
    const QString project = QDir(QDir::tempPath()).filePath(name);
    s11n::storage tree;
    config.save(tree);
    s11n::xml::write_file(QFile::encodeName(project).toStdString(), tree);
    return project;
}

// A test of the real program: it runs on the X server's screen, and the program it starts on a
// project ends with the test.
class program_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
    }

    // Saves config as name, starts the program on it and waits until its main window shows the
    // project; called through ASSERT_NO_FATAL_FAILURE.
    // With errors, the program's standard error goes to that file.
    void open_project(const QString& name, const zelta7& config, const QString& errors = QString())
    {
        project = save_project(name, config);
        program.start(project, errors);
        ASSERT_TRUE(program.started());
        shown = wait_for_project(program, screen, QDir::toNativeSeparators(project) + title_tail);
        ASSERT_TRUE(project_shown(shown));
    }

    QScreen* screen = nullptr;
    QString project;
    running_program program;
    shown_window shown;
};

// Where the pictures stay for a look after the run.
inline QString picture_path(const QString& name)
{
    const QString output = QString::fromStdString(test::build_dir() + "/smoke");
    QDir().mkpath(output);
    return QDir(output).filePath(name);
}

// Real key presses and clicks, through the X server's test extension, as a user's would come.
inline bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// The editor area between the project tree and the docks on the right: from the tree's white
// area to the highest wide white area right of the middle (the Elements tree).
inline QRect editor_area(const QImage& image)
{
    const white_area* tree = nullptr;
    const white_area* elements = nullptr;
    const std::vector<white_area> areas = white_areas(image);
    for (const white_area& a : areas) {
        if (a.box.left() < image.width() * 2 / 5 && (tree == nullptr || a.size > tree->size))
            tree = &a;
        if (a.box.left() > image.width() / 2 && a.box.width() >= 100 && (elements == nullptr || a.box.top() < elements->box.top()))
            elements = &a;
    }
    if (tree == nullptr || elements == nullptr || elements->box.left() <= tree->box.right() + 40)
        return QRect();
    return QRect(QPoint(tree->box.right() + 12, tree->box.top()), QPoint(elements->box.left() - 12, tree->box.bottom()));
}

// Types query into the find field and presses Return, which goes to the first object that
// holds it; a click that came before the window took input is repeated.
inline bool find_with_field(const running_program& program, const x_window& window, QScreen* screen, const QString& query)
{
    QImage picture = grab(screen, window);
    const QRect field = find_field_area(picture);
    if (field.isNull())
        return false;
    const QPoint centre = field.center();
    QElapsedTimer clock;
    clock.start();
    bool typed = false;
    while (!typed && clock.elapsed() < 60000 && program.running()) {
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window.id, QString::number(centre.x()),
            QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1") });
        xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+a") });
        xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("--"), query });
        QElapsedTimer wait;
        wait.start();
        while (!typed && wait.elapsed() < 10000 && program.running()) {
            QThread::msleep(200);
            typed = ink_columns(grab(screen, window), field, 80) >= 8;
        }
    }
    return typed && xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
}

// Grabs the window until shown holds or a minute passed; the last picture.
template <class Shown>
inline QImage wait_for_page(const running_program& program, QScreen* screen, const x_window& window, Shown shown)
{
    QImage picture;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && program.running()) {
        QThread::msleep(300);
        picture = grab(screen, window);
        if (shown(picture))
            break;
    }
    return picture;
}

// Keeps a page's picture under build/smoke; its path, for the messages.
inline std::string save_page(const QImage& picture, const char* name)
{
    const QString path = picture_path(QLatin1String(name));
    EXPECT_FALSE(picture.isNull()) << name;
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
    return path.toStdString();
}

} // namespace smoke
