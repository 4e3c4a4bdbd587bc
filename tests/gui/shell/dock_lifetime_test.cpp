// The docks let a closed configuration go as the pages do: the real window with every page
// registered, over the most complete configuration (which watches a hundred values, a new
// project twenty-five), through File > New and File > Open while the watch table holds a
// current cell or an open cell editor. The sanitized build (`make sanitize`) reports any read
// of freed memory they make.
#include "gui/pages/channels/channel_window_support.h"

#include "gui/dialogs/watch_editor.h"
#include "gui/framework/units_toolbar.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>

namespace {

class dock_lifetime : public test::channel_pages_window {
protected:
    // A project of the window's own new configuration, with its twenty-five watches.
    QString small_project()
    {
        const QString path = file("small.zlt7");
        zelta7 fresh;
        s11n::storage tree;
        fresh.save(tree);
        s11n::xml::write_file(QFile::encodeName(path).toStdString(), tree);
        return path;
    }

    watch_table* table() { return w().watch_view()->table(); }

    // Clicks a cell of the watch table as the user does.
    void click_cell(int row, int column)
    {
        watch_table* t = table();
        t->scrollTo(t->model()->index(row, column));
        const QRect cell = t->visualRect(t->model()->index(row, column));
        ASSERT_FALSE(cell.isEmpty()) << row << ',' << column;
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QApplication::processEvents();
    }

    // The other project replaces this one through the File menu; when the one closed holds
    // changes, they are not saved.
    void replace_by(bool open, const QString& path, bool changed)
    {
        if (changed)
            prompt_.answer_button(QStringLiteral("No"));
        if (open) {
            prompt_.answer_file(path);
            action(QStringLiteral("&Open..."))->trigger();
        } else {
            action(QStringLiteral("&New"))->trigger();
        }
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The table shows the window's configuration's watches, with no editor left open.
    void expect_the_new_watches()
    {
        const auto& watches = root().debug.watches;
        ASSERT_EQ(table()->rowCount(), static_cast<int>(watches.size()));
        for (int r = 0; r < table()->rowCount(); ++r) {
            const QTableWidgetItem* param = table()->item(r, watch_editor::param_column);
            EXPECT_EQ(param ? param->text().toStdString() : std::string(), watches[static_cast<std::size_t>(r)].str_f)
                << "row " << r;
        }
        for (const QWidget* editor : table()->viewport()->findChildren<QWidget*>())
            EXPECT_FALSE(editor->isVisible()) << "an editor stays open: " << editor->metaObject()->className();
    }
};

// The last of a hundred rows current (its Type cell's list opens at the click), then New or
// Open of a project with twenty-five watches: the rows go while the table's delegate already
// has the new configuration, whose regulators and tables the list would name.
TEST_F(dock_lifetime, the_watch_table_lets_go_of_its_rows_at_new_and_open)
{
    const QString small = small_project();
    for (const bool open : { false, true }) {
        SCOPED_TRACE(open ? "open" : "new");
        this->open(*test::make_full_config());
        w().activateWindow();
        ASSERT_EQ(table()->rowCount(), 100);
        ASSERT_NO_FATAL_FAILURE(click_cell(99, watch_editor::type_column));
        ASSERT_NE(table()->indexWidget(table()->model()->index(99, watch_editor::type_column)), nullptr)
            << "the click opens the Type cell's list";
        replace_by(open, small, false);
        ASSERT_EQ(root().debug.watches.size(), 25u);
        expect_the_new_watches();
        // The table works on over the new configuration: its Type list names the new kinds.
        ASSERT_NO_FATAL_FAILURE(click_cell(24, watch_editor::type_column));
        auto* kinds = qobject_cast<QComboBox*>(table()->indexWidget(table()->model()->index(24, watch_editor::type_column)));
        ASSERT_NE(kinds, nullptr);
        EXPECT_EQ(kinds->count(), watchComboBoxDelegate::kinds(&root()).size());
    }
}

// A Param cell's editor holding a typed reference not yet entered, then New or Open: the text
// goes with the project closed, and never into the watches of the project that follows.
TEST_F(dock_lifetime, an_unfinished_watch_edit_stays_with_the_project_closed)
{
    const QString small = small_project();
    for (const bool open : { false, true }) {
        SCOPED_TRACE(open ? "open" : "new");
        this->open(*test::make_full_config());
        w().activateWindow();
        ASSERT_NO_FATAL_FAILURE(click_cell(3, watch_editor::param_column));
        auto* param = qobject_cast<QLineEdit*>(table()->indexWidget(table()->model()->index(3, watch_editor::param_column)));
        ASSERT_NE(param, nullptr) << "row 3 watches a channel: its Param cell is a line";
        QApplication::setActiveWindow(&w());
        param->setFocus();
        param->selectAll();
        QTest::keyClicks(param, QStringLiteral("DO1.2"));
        // Leaving the table for the menu enters the text into the project closed, which asks
        // to be saved.
        replace_by(open, small, true);
        expect_the_new_watches();
        // Leaving the page stores the table's rows into the new configuration.
        ASSERT_TRUE(w().commit_editor());
        EXPECT_EQ(root().debug.watches[3].str_f, zelta7().debug.watches[3].str_f);
        EXPECT_FALSE(w().is_modified()) << "the edit of the project closed reached the new one";
    }
}

// A service table's watch row left current (its cell's list opened and closed with Escape),
// then a table added on the tables page: the list's numbering changes and the configuration
// drops the watch. The row shows it dropped, as a row merely current is no editor at work.
TEST_F(dock_lifetime, a_current_watch_cell_follows_the_configuration)
{
    // One table short of the most the processor takes, so that one can be added.
    const std::unique_ptr<zelta7> config = test::make_full_config();
    config->tables.resize(config->tables.size() - 1);
    this->open(*config);
    w().activateWindow();
    const int row = 8;
    ASSERT_EQ(root().debug.watches[row].kind(), watch::kind_service_table);
    ASSERT_NO_FATAL_FAILURE(click_cell(row, watch_editor::type_column));
    QWidget* list = table()->indexWidget(table()->model()->index(row, watch_editor::type_column));
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(table()->currentRow(), row);

    select(root().tables);
    auto* bar = w().current_page()->widget()->findChild<units_toolbar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->insert_action->isEnabled());
    bar->insert_action->trigger();
    QApplication::processEvents();
    ASSERT_EQ(root().debug.watches[row].type_f, std::string()) << "the configuration drops the watch";
    ASSERT_TRUE(w().commit_editor());
    EXPECT_EQ(root().debug.watches[row].type_f, std::string());
    EXPECT_EQ(root().debug.watches[row].type_s, 0);
    const QTableWidgetItem* type = table()->item(row, watch_editor::type_column);
    EXPECT_EQ(type ? type->text() : QString(), QString());
}

} // namespace
