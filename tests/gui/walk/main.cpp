// The walk runs under the program's own application object, so that an exception escaping an
// event handler becomes the error box the user would see, as in the real program, instead of
// ending the test.
#include "gui/shell/application.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

// The resources live in a static library; its initialiser must be named from the global scope.
static void init_resources()
{
    Q_INIT_RESOURCE(zcfg7);
}

int main(int argc, char** argv)
{
    // TMPDIR is already a folder of this process (isolated_temp); settings and the runtime
    // folder go below it so that the walk never touches the user's.
    const QByteArray tmp = qgetenv("TMPDIR");
    const QString base = tmp.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(tmp);
    QDir(base).mkpath(QStringLiteral("config"));
    QDir(base).mkpath(QStringLiteral("runtime"));
    qputenv("XDG_CONFIG_HOME", QDir(base).filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", QDir(base).filePath(QStringLiteral("runtime")).toLocal8Bit());
    QFile::setPermissions(QDir(base).filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    application app(argc, argv);
    init_resources();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
