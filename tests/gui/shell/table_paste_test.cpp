// Edit > Paste on the table page: with the focus in the values it pastes the numbers of the
// system clipboard, enabled while the clipboard holds text; elsewhere the file-based paste
// of the window stays as it is.
#include "gui/shell/main_window.h"

#include "gui/models/proxy_model.h"
#include "gui/pages/process/table_editor.h"
#include "gui/shell/editor_registry.h"
#include "zelta7/image/program_impl.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QSettings>
#include <QTableView>
#include <QTreeView>

#include <memory>
#include <typeindex>

namespace {

class table_paste : public testing::Test {
protected:
    void SetUp() override
    {
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        rows_before_ = editor_registry().size();
        editor_registry().insert(editor_registry().begin(),
            { [](QWidget* parent) -> view_editor* { return new table_editor(parent); }, { std::type_index(typeid(table)) } });
        window_ = std::make_unique<main_window>();
        window_->resize(900, 700);
        window_->show();
        table t;
        t.set_count(3);
        window_->root()->tables.push_back(t);
        window_->rebuild_models();
    }
    void TearDown() override
    {
        window_.reset();
        editor_registry().erase(editor_registry().begin());
        editor_registry().resize(rows_before_);
        packed_blocks().clear();
    }

    std::size_t rows_before_ = 0;
    test::scripted_prompt prompt;
    std::unique_ptr<main_window> window_;
};

TEST_F(table_paste, the_values_take_the_clipboards_numbers)
{
    main_window& w = *window_;
    table& t = w.root()->tables.at(0);
    w.project_tree()->setCurrentIndex(w.project_proxy()->index_of(&t));
    ASSERT_EQ(w.current_page(), w.page_for(typeid(table)));
    auto* values = w.current_page()->widget()->findChild<QTableView*>(QStringLiteral("values"));
    ASSERT_NE(values, nullptr);
    QApplication::setActiveWindow(&w);
    values->setFocus();
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !(focus == values || values->isAncestorOf(focus)))
        GTEST_SKIP() << "no keyboard focus on this platform " << values->isVisible() << " " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("none")) << " " << (QApplication::activeWindow() == &w);
    // The current cell opens its editor, which takes the focus: still inside the values.
    values->setCurrentIndex(values->model()->index(1, 0));

    QApplication::clipboard()->setText(QStringLiteral("4,5 6"));
    w.paste();
    EXPECT_EQ(t.value(1), 4.5f);
    EXPECT_EQ(t.value(2), 6.0f);
    EXPECT_EQ(t.count(), 3u);

    // Without text on the clipboard nothing is pasted.
    QApplication::clipboard()->clear();
    t.set_value(1, 0.0f);
    w.paste();
    EXPECT_EQ(t.value(1), 0.0f);
}

} // namespace
