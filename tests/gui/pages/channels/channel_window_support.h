// The real main window for the channel pages' tests: the editor pages registered, an isolated
// settings file, projects opened from a configuration and saved into the test's folder,
// objects selected in the project tree and validation messages clicked as the user does.
#pragma once

#include "common/s11n_xml.h"
#include "gui/framework/user_input.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/editor_pages.h"
#include "gui/shell/editor_registry.h"
#include "gui/shell/main_window.h"
#include "gui/shell/validator_editor.h"

#include "channel_pages_support.h"
#include "support/gui_registered_pages.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStackedWidget>
#include <QTreeView>

#include <memory>

namespace test {

inline QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class channel_pages_window : public ::testing::Test {
protected:
    void SetUp() override
    {
        pages_ = std::make_unique<registered_pages>();
        make_window();
    }
    void make_window()
    {
        window_.reset();
        window_ = std::make_unique<main_window>();
        window_->resize(1280, 900);
        window_->show();
    }
    void TearDown() override
    {
        install_dialog_runner(nullptr);
        window_.reset();
        pages_.reset();
    }

    main_window& w() { return *window_; }
    zelta7& root() { return *window_->root(); }

    // A file in the test's folder; an existing one, so that saving asks for no name.
    QString file(const char* name)
    {
        const QString path = QDir(QDir::tempPath()).filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    void open(const zelta7& config)
    {
        const QString path = file("project.zlt7");
        s11n::storage tree;
        config.save(tree);
        s11n::xml::write_file(QFile::encodeName(path).toStdString(), tree);
        // Building a configuration renews the process-wide block history, which a project
        // saves: the window's untouched new project would count as changed and ask to be saved.
        make_window();
        ASSERT_TRUE(w().open_file(path));
    }
    void select(const unit& u)
    {
        const QModelIndex row = w().project_proxy()->index_of(&u);
        ASSERT_TRUE(row.isValid()) << u.display_name();
        w().project_tree()->setCurrentIndex(row);
    }
    // Validates the configuration as the user does and clicks, in the validator view, the
    // first message about the object's field, then lets the window follow it. False when
    // there is no such message.
    bool click_message(const unit& object, int field)
    {
        w().activateWindow();
        prompt_.answer_button(QString());
        w().validate(true);
        auto* view = w().findChild<validator_editor*>();
        const validator* store = view != nullptr ? view->store() : nullptr;
        auto* table = view != nullptr ? view->findChild<QTreeView*>() : nullptr;
        if (store == nullptr || table == nullptr)
            return false;
        for (std::size_t i = 0; i < store->size(); ++i) {
            if (store->messages[i].object != &object || store->messages[i].field != field)
                continue;
            const QModelIndex index = table->model()->index(static_cast<int>(i), 1);
            table->setCurrentIndex(index);
            emit table->clicked(index);
            QApplication::processEvents();
            return true;
        }
        return false;
    }
    // The window's action of that text, as its menus show it.
    QAction* action(const QString& text)
    {
        for (QAction* a : w().findChildren<QAction*>())
            if (a->text() == text)
                return a;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    template <class W = QWidget>
    W* field(const char* name)
    {
        QWidget* page = w().editor_stack()->currentWidget();
        W* found = page ? page->findChild<W*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    scripted_prompt prompt_;
    std::unique_ptr<registered_pages> pages_;
    std::unique_ptr<main_window> window_;
};

} // namespace test
