// Catches what show_help opens: while it lives, help pages resolve in the help folder beside
// the program's executable and every URL is recorded instead of reaching a browser.
#pragma once

#include "platform/help.h"
#include "support/build_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <utility>
#include <vector>

namespace test {

class help_capture {
public:
    struct opened {
        quintptr owner;
        QUrl url;
    };

    help_capture()
        : folder_before_(platform::set_help_folder(program_help_folder())),
          opener_before_(platform::set_help_opener([this](quintptr owner, const QUrl& url) { opened_.push_back({ owner, url }); }))
    {
    }
    ~help_capture()
    {
        platform::set_help_opener(std::move(opener_before_));
        platform::set_help_folder(folder_before_);
    }
    help_capture(const help_capture&) = delete;
    help_capture& operator=(const help_capture&) = delete;

    // "help" beside the program's executable, where the build puts the pages.
    static QString program_help_folder()
    {
        return QDir(QFileInfo(QFile::decodeName(zcfg7_path().c_str())).absolutePath()).filePath(QStringLiteral("help"));
    }
    // The URL of a page of that folder; no anchor for an empty one.
    static QUrl page_url(const QString& page, const QString& anchor = QString())
    {
        QUrl url = QUrl::fromLocalFile(QDir(program_help_folder()).filePath(page));
        if (!anchor.isEmpty())
            url.setFragment(anchor);
        return url;
    }
    static QUrl start_url() { return page_url(QStringLiteral("index.htm")); }

    const std::vector<opened>& opened_pages() const { return opened_; }
    void clear() { opened_.clear(); }

private:
    QString folder_before_;
    platform::help_opener opener_before_;
    std::vector<opened> opened_;
};

} // namespace test
