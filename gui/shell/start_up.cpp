#include "gui/shell/start_up.h"

#include "gui/shell/crash_report.h"
#include "gui/shell/main_window.h"

#include <QFile>
#include <QString>

#include <boost/filesystem/operations.hpp>

#include <exception>

namespace {

// The copy is written over the old one as a whole, so a write that fails keeps the old copy
// rather than none. It is the user's project: readable by the user alone, like the folder it
// lies in. A path without a folder means the private folder is not usable: nothing is written
// into the working folder instead.
void leave_configuration(main_window* window)
{
    namespace fs = boost::filesystem;
    const fs::path path = crashrpt::config_backup_path();
    if (!path.has_parent_path())
        return;
    if (!window) {
        fs::remove(path);
        return;
    }
    window->save_backup(QFile::decodeName(path.c_str()));
    boost::system::error_code ignored;
    fs::permissions(path, fs::owner_read | fs::owner_write, ignored);
}

} // namespace

int run_main_window(const window_factory& make_window, const event_loop& loop)
{
    std::unique_ptr<main_window> window;
    try {
        try {
            window = make_window();
            window->show();
            const int result = loop(*window);
            window.reset();
            return result;
        } catch (const std::exception& e) {
            leave_configuration(window.get());
            crashrpt::run(nullptr, e);
        }
    } catch (const std::exception& e) {
        crashrpt::run(nullptr, e);
    }
    window.reset();
    return -1;
}
