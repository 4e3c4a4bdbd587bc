// Benchmarks that make windows keep their settings, registry and runtime files in a folder of
// their own run, never the user's, and draw offscreen unless the caller chose a platform; and
// the project file of the most complete configuration the window benchmarks open there.
#pragma once

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Call before the QApplication exists.
inline void isolate_user_folders(const QTemporaryDir& home)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The most complete configuration as the project file "full.zlt7" in home; its path.
inline QString write_full_project(const QTemporaryDir& home)
{
    const QString path = home.filePath(QStringLiteral("full.zlt7"));
    s11n::storage tree;
    test::make_full_config()->save(tree);
    s11n::xml::write_file(QFile::encodeName(path).toStdString(), tree);
    return path;
}

// What a window benchmark's main makes first, in this order: the folder of its run, the
// application, and the program's resources. Nothing is to run when valid() is false.
class gui_bench_app {
public:
    gui_bench_app(int& argc, char** argv) : isolated_(isolate(home)), app_(argc, argv)
    {
        QApplication::setOrganizationName(QStringLiteral("zcfg7"));
        Q_INIT_RESOURCE(zcfg7);
    }

    bool valid() const { return isolated_; }

    QTemporaryDir home;

private:
    static bool isolate(const QTemporaryDir& dir)
    {
        if (!dir.isValid())
            return false;
        isolate_user_folders(dir);
        return true;
    }

    bool isolated_;
    QApplication app_;
};
