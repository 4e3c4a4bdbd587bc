// The modules page in the host window for its tests: a configuration of a processor type, the
// tree's rows and cells, the cell editors the tree's and tables' delegates open, and the
// widgets of the detail pages found inside their own page (the port page and the processor
// page share object names).
#pragma once

#include "gui/models/modules_model.h"
#include "gui/pages/devices/modules_editor.h"
#include "gui/pages/devices/processor_editor.h"

#include "support/gui_host_window.h"
#include "support/gui_scripted_prompt.h"

#include "gui/pages/channels/channel_pages_support.h"
#include "gui/pages/panels/panel_pages_support.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeView>

#include <memory>
#include <string>

namespace modules_test {

using panel_test::child;
using panel_test::same;
using panel_test::set_panel;

// The modules page bound to the module list of its own configuration.
class page_fixture : public panel_test::fixture {
protected:
    void SetUp() override
    {
        panel_test::fixture::SetUp();
        root_ = std::make_unique<zelta7>();
        host_ = std::make_unique<test::host_window>();
        page_ = new modules_editor(host_.get());
        host_->resize(1100, 1000);
        host_->show();
        page_->make_emitter(page_);
    }
    void TearDown() override
    {
        host_.reset();
        root_.reset();
        panel_test::fixture::TearDown();
    }

    // Loads the project's list into the page, as the main window shows it.
    void show()
    {
        host_->show_page(*page_, root_->modules);
        host_->clear_calls();
    }
    QTreeView* tree() { return child<QTreeView>(*page_, "modules"); }
    const module_list& working() { return page_->working_copy().modules(); }
    QModelIndex cell(int row, int column) { return tree()->model()->index(row, column); }
    void select(int row) { tree()->setCurrentIndex(cell(row, 0)); }
    // The row of the working copy at a bus address; -1 without one.
    int row_of(std::uint32_t address)
    {
        for (std::size_t i = 0; i < working().size(); ++i)
            if (working().at(i).address == address)
                return static_cast<int>(i);
        return -1;
    }
    QAction* action(const char* text)
    {
        for (QAction* a : child<QToolBar>(*page_, "modification_toolbar")->actions())
            if (a->text() == QLatin1String(text))
                return a;
        ADD_FAILURE() << "no action " << text;
        return nullptr;
    }
    // The widget the detail pane shows.
    QWidget* detail() { return child<QStackedWidget>(*page_, "stackedWidget")->currentWidget(); }
    // A widget of the port page.
    template <class W>
    W* port(const char* name)
    {
        return child<W>(*child<QWidget>(*page_, "qx"), name);
    }
    // A widget of the processor page.
    template <class W>
    W* cpu(const char* name)
    {
        return child<W>(*page_->processor_page(), name);
    }

    // Opens the delegate's editor of a cell of view, as a double click does; null when the
    // delegate gives none.
    template <class Editor>
    static Editor* open_editor(QAbstractItemView* view, const QModelIndex& index)
    {
        // Every edit trigger is on: making the cell current may open its editor already.
        view->setCurrentIndex(index);
        if (view->indexWidget(index) == nullptr)
            view->edit(index);
        return qobject_cast<Editor*>(view->indexWidget(index));
    }
    // Presses Return in an editor: the delegate commits and closes it in a queued call.
    static void press_return(QWidget* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Chooses the combo's item of the value and commits it, as a click in its list does.
    static void choose(QComboBox* combo, int value)
    {
        const int i = combo->findData(value);
        ASSERT_GE(i, 0) << value;
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

    test::scripted_prompt prompt_;
    std::unique_ptr<zelta7> root_;
    std::unique_ptr<test::host_window> host_;
    modules_editor* page_ = nullptr;
};

} // namespace modules_test
