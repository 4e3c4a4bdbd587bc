// What the process page file tests share: a fixture that starts from clear settings and move
// history, a page registered for a type alone, and a look at a list of objects in the real
// main window that must leave the project and its file alone.
#pragma once

#include "gui/models/proxy_model.h"
#include "gui/pages/process/process_list_editors.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "zelta7/zelta7.h"

#include "support/gui_scripted_prompt.h"
#include "support/project_text.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTreeView>

#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace test {

class process_page_file_test : public project_file_test {
protected:
    void SetUp() override
    {
        project_file_test::SetUp();
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        forget_last_moved_captions();
    }
};

template <class Page>
void add_page_row(const std::type_info& type)
{
    editor_registry().push_back({ [](QWidget* parent) -> view_editor* { return new Page(parent); },
        { std::type_index(type) } });
}

using page_visits = std::vector<std::pair<const unit*, const std::type_info*>>;

// Opens the project file path in a new main window and saves it once, shows the page of every
// object visits_of gives for the opened root (on_page then works the shown page), and expects
// the project unmodified and a second save byte for byte the first. note names the case.
template <class VisitsOf, class OnPage>
void expect_visits_change_nothing(const QString& path, VisitsOf visits_of, OnPage on_page, const std::string& note = {})
{
    scripted_prompt prompt;
    main_window window;
    window.show();
    ASSERT_TRUE(window.open_file(path));
    ASSERT_TRUE(window.save_config(path));
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray before = first.readAll();
    first.close();

    zelta7& root = *window.root();
    for (const auto& [object, type] : visits_of(root)) {
        const QModelIndex row = window.project_proxy()->index_of(object);
        ASSERT_TRUE(row.isValid()) << type->name();
        window.project_tree()->setCurrentIndex(row);
        EXPECT_EQ(window.current_page(), window.page_for(*type)) << type->name();
        on_page(window.current_page());
    }
    window.project_tree()->setCurrentIndex(window.project_proxy()->index_of(&root.chans));
    EXPECT_FALSE(window.is_modified()) << note;
    ASSERT_TRUE(window.save_config(path));
    QFile second(path);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_TRUE(second.readAll() == before) << note;
}

} // namespace test
