// The Help menu: context help for the project tree's current object, and the About box.
#include "gui/shell/main_window.h"

#include "gui/models/proxy_model.h"
#include "gui/shell/about_dlg.h"
#include "gui/shell/error_box.h"
#include "gui/shell/help_topics.h"
#include "platform/help.h"

#include <QDesktopServices>
#include <QTreeView>

namespace {

// The program shows help pages in the desktop's browser; tests install their own opener
// over this one. Installed as the program starts, before any window can ask for help.
const bool desktop_help_opener_installed = [] {
    platform::set_help_opener([](quintptr, const QUrl& url) { QDesktopServices::openUrl(url); });
    return true;
}();

} // namespace

void main_window::help()
{
    idle_scope idle(*this);
    try {
        QString location = QStringLiteral("zcfg7.chm");
        const QModelIndex current = project_tree_->currentIndex();
        if (current.isValid())
            if (const auto* proxy = qobject_cast<const proxy_model*>(project_tree_->model())) {
                const QString topic = help_topic_of(proxy->unit_at(current));
                if (!topic.isEmpty())
                    location = help_topic_path(topic);
            }
        show_help(effectiveWinId(), location);
    } catch (...) {
        show_exception(this, std::current_exception(), error_context::main_window);
    }
}

void main_window::about()
{
    idle_scope idle(*this);
    try {
        about_dlg dlg(this);
        dlg.exec();
    } catch (...) {
        show_exception(this, std::current_exception(), error_context::main_window);
    }
}
