// What the tests of project files, settings and closing share: a window on fresh settings,
// project files written and read aside, the backup folder, and a write that fails.
#pragma once

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "gui/shell/main_window.h"
#include "platform/private_temp.h"
#include "support/temp_dir.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>

#include <boost/filesystem/operations.hpp>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files_support {

namespace fs = boost::filesystem;

inline void clear_settings()
{
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.clear();
    s.sync();
}

// A window on cleared settings, started without a file.
inline std::unique_ptr<main_window> fresh_window()
{
    clear_settings();
    return std::make_unique<main_window>(QStringList { QStringLiteral("zcfg7") });
}

inline QString q(const fs::path& p)
{
    return QFile::decodeName(p.string().c_str());
}

// A project file of a default root whose processor has the given time zone, with the filter
// keys when asked for.
inline void write_project(const fs::path& file, std::int32_t zone, const char* active = nullptr,
    const char* assigned = nullptr)
{
    zelta7 root;
    root.cpu.zone = zone;
    s11n::storage tree;
    if (active)
        tree.put("is_active_filter", std::string(active));
    if (assigned)
        tree.put("is_assigned_filter", std::string(assigned));
    root.save(tree);
    s11n::xml::write_file(file, tree);
}

inline s11n::storage read_project(const fs::path& file)
{
    s11n::storage tree;
    s11n::xml::read_file(file, tree);
    return tree;
}

inline std::string content_of(const fs::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void put_file(const fs::path& file, const std::string& text)
{
    std::ofstream(file.string(), std::ios::binary) << text;
}

// Something the saved copy does not have (the zone counts only with SNTP on).
inline void modify(main_window& w)
{
    w.root()->cpu.use_sntp = true;
    w.root()->cpu.zone += 1;
}

inline QAction* action(main_window& w, const QString& text)
{
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

inline QMenu* last_files_menu(main_window& w)
{
    for (QMenu* m : w.findChildren<QMenu*>())
        if (m->title() == QStringLiteral("Last files"))
            return m;
    return nullptr;
}

// The private folder of the auto-save backups, emptied of them.
inline fs::path empty_backup_folder()
{
    const fs::path folder = platform::private_temp_dir();
    boost::system::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".zlt7")
            fs::remove_all(it->path(), ec);
    return folder;
}

inline std::set<std::string> names_in(const fs::path& folder, const std::string& extension)
{
    std::set<std::string> names;
    for (fs::directory_iterator it(folder), end; it != end; ++it)
        if (it->path().extension() == extension)
            names.insert(it->path().filename().string());
    return names;
}

// Writes into the folder fail while it lives: the folder is read-only, and where the tests run
// as root (who passes permission checks) a file-size limit plays the full disk.
class failing_writes {
public:
    explicit failing_writes(const fs::path& folder) : folder_(folder)
    {
        ::chmod(folder_.c_str(), 0555);
        if (::geteuid() == 0) {
            ::getrlimit(RLIMIT_FSIZE, &old_limit_);
            previous_ = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = old_limit_;
            small.rlim_cur = 16;
            ::setrlimit(RLIMIT_FSIZE, &small);
            limited_ = true;
        }
    }
    ~failing_writes()
    {
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &old_limit_);
            std::signal(SIGXFSZ, previous_);
        }
        ::chmod(folder_.c_str(), 0700);
    }
    failing_writes(const failing_writes&) = delete;
    failing_writes& operator=(const failing_writes&) = delete;

private:
    fs::path folder_;
    rlimit old_limit_ {};
    void (*previous_)(int) = SIG_DFL;
    bool limited_ = false;
};

} // namespace files_support
