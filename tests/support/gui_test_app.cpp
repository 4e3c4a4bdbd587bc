#include "support/gui_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <cstring>

// The resources live in a static library; its initialiser must be named from the global scope.
static void init_resources()
{
    Q_INIT_RESOURCE(zcfg7);
}

namespace {

QtMessageHandler previous_handler = nullptr;

// The model tester reports a broken contract as warnings of its category.
void fail_on_model_tester(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && context.category
        && std::strcmp(context.category, "qt.modeltest") == 0) {
        ADD_FAILURE() << "model tester: " << message.toStdString();
        return;
    }
    if (previous_handler)
        previous_handler(type, context, message);
}

} // namespace

namespace test {

void isolate_gui_folders()
{
    // TMPDIR is already a folder of this process (isolated_temp); settings and the runtime
    // folder go below it so that tests never touch the user's.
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
}

int run_gui_tests(int argc, char** argv)
{
    isolate_gui_folders();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("zcfg7"));
    init_resources();
    previous_handler = qInstallMessageHandler(fail_on_model_tester);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace test
