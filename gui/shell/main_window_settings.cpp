#include "gui/shell/main_window.h"

#include "gui/framework/editor.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

// The list keeps as many entries as it grows to; the submenu and the store only the first
// eight.
constexpr int stored_last_files = 8;

QString last_file_key(int i)
{
    return QStringLiteral("file%1").arg(i);
}

} // namespace

void main_window::read_settings()
{
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.beginGroup(QStringLiteral("MainWindow"));
    // Empty values leave the defaults; no toolbar or dock exists yet, so the arrangement that
    // places them comes with restore_win_state.
    restoreGeometry(s.value(QStringLiteral("geometry")).toByteArray());
    restoreState(s.value(QStringLiteral("state")).toByteArray(), 0);
    current_path_ = QDir::toNativeSeparators(s.value(QStringLiteral("filefolder")).toString());
    s.endGroup();

    s.beginGroup(QStringLiteral("MainWindowMenu"));
    for (int i = 0; i < stored_last_files; ++i) {
        const QString path = s.value(last_file_key(i)).toString();
        if (!path.isEmpty())
            last_files_.append(path);
    }
    s.endGroup();
}

void main_window::restore_win_state()
{
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.beginGroup(QStringLiteral("MainWindow"));
    restoreState(s.value(QStringLiteral("win_state_") + objectName()).toByteArray(), 0);
    s.endGroup();
}

void main_window::save_win_state()
{
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.beginGroup(QStringLiteral("MainWindow"));
    s.setValue(QStringLiteral("win_state_") + objectName(), saveState(0));
    s.endGroup();
}

void main_window::write_settings()
{
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.beginGroup(QStringLiteral("MainWindow"));
    s.setValue(QStringLiteral("geometry"), saveGeometry());
    s.setValue(QStringLiteral("state"), saveState(0));
    s.setValue(QStringLiteral("filefolder"), QDir::toNativeSeparators(QFileInfo(current_path_).absolutePath()));
    s.endGroup();

    for (view_editor* page : pages_)
        page->save_state(s);

    s.beginGroup(QStringLiteral("MainWindowMenu"));
    const int stored = std::min(stored_last_files, last_files_.size());
    for (int i = 0; i < stored; ++i)
        s.setValue(last_file_key(i), last_files_[i]);
    // Keys past a shorter list would hand back paths the list no longer starts with, and the
    // next start would show one path twice.
    for (int i = stored; i < stored_last_files; ++i)
        s.remove(last_file_key(i));
    s.endGroup();
}

void main_window::record_last_file(const QString& path)
{
    if (!last_files_.contains(path))
        last_files_.prepend(path);
    rebuild_last_files_menu();
}

void main_window::on_last_files()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    if (auto* entry = qobject_cast<QAction*>(sender()))
        open_file(entry->text());
}
