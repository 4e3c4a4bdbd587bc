#include "support/build_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QThread>

namespace {

// The part of the screen that is not the server's black background: the program's windows.
QRect drawn_area(const QImage& image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) | qGreen(line[x]) | qBlue(line[x]))
                area |= QRect(x, y, 1, 1);
    }
    return area;
}

} // namespace

TEST(main_window_smoke, the_program_shows_its_main_window)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);

    QProcess program;
    program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromStdString(test::zcfg7_path()), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));

    QImage grabbed;
    QRect area;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && program.state() == QProcess::Running) {
        grabbed = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        area = drawn_area(grabbed);
        if (area.width() >= 1000 && area.height() >= 650)
            break;
        QThread::msleep(200);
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
    ASSERT_FALSE(grabbed.isNull());
    EXPECT_TRUE(grabbed.save(picture, "PNG")) << picture.toStdString();

    EXPECT_TRUE(still_running) << "the program ended before its window was grabbed";
    // The main window opens at 1024 × 700.
    EXPECT_GE(area.width(), 1000) << picture.toStdString();
    EXPECT_GE(area.height(), 650) << picture.toStdString();
}
