// The editor pages registered for a test of the real main window, on cleared settings and
// with the project tree's filters off; the registry goes back to its rows before when it ends,
// which must be after the windows made meanwhile.
#pragma once

#include "gui/models/proxy_model.h"
#include "gui/pages/editor_pages.h"
#include "gui/shell/editor_registry.h"

#include <QSettings>
#include <QString>

#include <cstddef>

namespace test {

class registered_pages {
public:
    registered_pages() : rows_before_(editor_registry().size())
    {
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        proxy_model::active = false;
        proxy_model::assigned = false;
        register_editor_pages();
    }
    ~registered_pages() { editor_registry().resize(rows_before_); }
    registered_pages(const registered_pages&) = delete;
    registered_pages& operator=(const registered_pages&) = delete;

private:
    std::size_t rows_before_;
};

} // namespace test
