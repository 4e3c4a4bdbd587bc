/*
 * Keeps the emulator settings in QSettings under the organisation zcfg7 and the group
 * EmulSettings, and builds the emulator's command line. load and save use the same four keys. save
 * writes the folders with native separators, and load returns them as stored.
 */
#include "comm/debugger/emulator_settings.h"

#include <QDir>
#include <QSettings>
#include <QString>

namespace {

const QString group = QStringLiteral("EmulSettings");

QString native(const std::string& path) { return QDir::toNativeSeparators(QString::fromStdString(path)); }

} // namespace

emulator_settings emulator_settings::load()
{
    // Missing keys give empty folders, a pan of 0 and init_stop false.
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(group);
    emulator_settings s;
    s.emulfolder = settings.value(QStringLiteral("emulfolder"), QString()).toString().toStdString();
    s.settfolder = settings.value(QStringLiteral("settfolder"), QString()).toString().toStdString();
    s.pan = settings.value(QStringLiteral("pan"), 0).toInt();
    s.init_stop = settings.value(QStringLiteral("init_stop"), false).toBool();
    settings.endGroup();
    return s;
}

void emulator_settings::save() const
{
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("emulfolder"), native(emulfolder));
    settings.setValue(QStringLiteral("settfolder"), native(settfolder));
    settings.setValue(QStringLiteral("pan"), pan);
    settings.setValue(QStringLiteral("init_stop"), init_stop);
    settings.endGroup();
}

std::vector<std::string> emulator_arguments(const boost::filesystem::path& cpu_file,
                                            const boost::filesystem::path& panel_file,
                                            const std::string& settings_file)
{
    std::vector<std::string> args = {"--auto", "--cpu", cpu_file.string()};
    if (!panel_file.empty()) {
        args.push_back("--panel");
        args.push_back(panel_file.string());
    }
    if (!settings_file.empty()) {
        args.push_back("--emul");
        args.push_back(settings_file);
    }
    args.push_back("--stop");
    args.push_back("1");
    return args;
}
