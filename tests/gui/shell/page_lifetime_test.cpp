// Pages never read objects that are gone: the real window with every page registered, over the
// most complete configuration, through the sequences that used to reach freed objects (a
// subprogram page's timers after New or Open, a page left on a subprogram a list edit moved, a
// group's member table during its own regrouping, the folds of a retyped text, the window's
// end with a focused reference box). Each waits long enough for the pages' timers to run; the
// sanitized build (`make sanitize`) reports any read of freed memory they make.
#include "gui/pages/channels/channel_window_support.h"

#include "gui/framework/editor.h"
#include "gui/framework/tree_box.h"
#include "gui/models/program_model.h"
#include "gui/pages/program/program_toolbar.h"
#include "gui/pages/program/sub_code_editor.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/pages/program/subprogram_toolbars.h"
#include "gui/shell/application.h"
#include "gui/shell/main_window.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace {

class page_lifetime : public test::channel_pages_window {
protected:
    // The window over the most complete configuration, opened from its project file.
    void open_full_config()
    {
        open(*test::make_full_config());
        path_ = QDir(QDir::tempPath()).filePath(QStringLiteral("project.zlt7"));
    }

    subprogram& sub(const std::string& caption)
    {
        for (subprogram& s : root().prog)
            if (s.caption() == caption)
                return s;
        ADD_FAILURE() << caption;
        return root().prog.at(0);
    }
    subprogram_editor* sub_page() { return dynamic_cast<subprogram_editor*>(w().page_for(typeid(subprogram))); }
    // Longer than the code editor's and the scenes' timer periods, a few times over.
    static void let_timers_run() { QTest::qWait(700); }

    // Every page but the one on show is unbound, and the one on show shows an object of the
    // window's configuration.
    void expect_only_the_shown_page_bound()
    {
        view_editor* shown = w().current_page();
        for (view_editor* page : w().pages()) {
            if (page != shown) {
                EXPECT_EQ(page->bound(), nullptr) << typeid(*page).name();
            }
        }
        if (shown->bound() != nullptr) {
            EXPECT_EQ(shown->root(), w().root());
        }
    }

    QString path_;
};

// A new project, a subprogram added and shown, then File > New or Open: the page's code
// editor and scenes go on ticking, and must not reach the subprogram of the project closed.
TEST_F(page_lifetime, a_subprogram_page_lets_go_of_its_project_at_new_and_open)
{
    path_ = QDir(QDir::tempPath()).filePath(QStringLiteral("other.zlt7"));
    test::save_full_config(QFile::encodeName(path_).toStdString());
    make_window();
    for (const bool open : { false, true }) {
        SCOPED_TRACE(open ? "open" : "new");
        ASSERT_TRUE(w().new_config());
        select(root().prog);
        auto* bar = w().current_page()->widget()->findChild<program_toolbar*>();
        ASSERT_NE(bar, nullptr);
        bar->add->trigger();
        ASSERT_EQ(root().prog.size(), 1u);
        select(root().prog.at(0));
        ASSERT_EQ(w().current_page(), sub_page());
        let_timers_run();

        prompt_.answer_button(QStringLiteral("No"));
        if (open) {
            prompt_.answer_file(path_);
            action(QStringLiteral("&Open..."))->trigger();
        } else {
            action(QStringLiteral("&New"))->trigger();
        }
        let_timers_run();
        EXPECT_EQ(sub_page()->bound(), nullptr);
        expect_only_the_shown_page_bound();
    }
}

// Sub7 shown, then the program page: three subprograms added and one moved down. The page of
// Sub7, out of sight, holds nothing the moves could leave behind.
TEST_F(page_lifetime, a_page_left_holds_nothing_a_list_edit_moves)
{
    open_full_config();
    select(sub("Sub7"));
    let_timers_run();
    select(root().prog);
    auto* bar = w().current_page()->widget()->findChild<program_toolbar*>();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 3; ++i)
        bar->add->trigger();
    ASSERT_TRUE(bar->move_down->isEnabled());
    bar->move_down->trigger();
    let_timers_run();
    expect_only_the_shown_page_bound();
    select(sub("Sub7"));
    EXPECT_EQ(sub_page()->subprogram(), &sub("Sub7"));
    EXPECT_EQ(sub_page()->caption_text(), QStringLiteral("Sub7"));
}

// The member chooser of a group's table: moving its choice regroups the program, which
// replaces every subprogram, the group shown among them.
TEST_F(page_lifetime, the_member_table_follows_its_group_through_a_regrouping)
{
    open_full_config();
    select(sub("Group_of_subprograms"));
    ASSERT_EQ(w().current_page(), sub_page());
    auto* table = sub_page()->findChild<QTableView*>(QStringLiteral("groups"));
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->model()->rowCount(), 0);
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    auto* chooser = table->findChild<QComboBox*>();
    ASSERT_NE(chooser, nullptr);
    QTest::keyClick(chooser, Qt::Key_Down);
    QApplication::processEvents();
    let_timers_run();
    subprogram* group = sub_page()->subprogram();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->caption(), "Group_of_subprograms");
    ASSERT_NE(sub_page()->group_model(), nullptr);
    EXPECT_EQ(sub_page()->group_model()->rowCount(), static_cast<int>(group->size()));
    select(root().prog);
    expect_only_the_shown_page_bound();
}

// A group whose caption field is emptied, its members added to and moved: the group keeps its
// caption until the field holds one, and the page follows the group through the regroupings.
TEST_F(page_lifetime, a_group_regrouped_while_its_caption_field_is_empty_stays_on_show)
{
    open_full_config();
    select(sub("Group_of_subprograms"));
    auto* caption = sub_page()->findChild<QLineEdit*>(QStringLiteral("caption"));
    ASSERT_NE(caption, nullptr);
    w().activateWindow();
    caption->setFocus();
    caption->selectAll();
    QTest::keyClick(caption, Qt::Key_Backspace);
    ASSERT_EQ(sub_page()->subprogram()->caption(), "Group_of_subprograms");
    subprogram_toolbar* bar = sub_page()->group_toolbar();
    bar->add_to_group_action->trigger();
    QApplication::processEvents();
    ASSERT_NE(sub_page()->subprogram(), nullptr);
    auto* table = sub_page()->findChild<QTableView*>(QStringLiteral("groups"));
    ASSERT_EQ(table->model()->rowCount(), 2);
    // The new row calls Sub0, as its chooser would set it.
    table->model()->setData(table->model()->index(1, 0), static_cast<unsigned>(sub("Sub0").index()), Qt::EditRole);
    table->setCurrentIndex(table->model()->index(0, 0));
    ASSERT_TRUE(bar->move_down_action->isEnabled());
    // The move stores the group, which refuses the empty caption field and keeps it.
    const std::size_t boxes = prompt_.boxes().size();
    application::deliver([&] {
        bar->move_down_action->trigger();
        return true;
    });
    QApplication::processEvents();
    let_timers_run();
    ASSERT_EQ(prompt_.boxes().size(), boxes + 1);
    EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("Caption must be not empty"));
    EXPECT_EQ(caption->text(), QString());
    subprogram* group = sub_page()->subprogram();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type.value(), SUBPROGRAM_GROUP);
    EXPECT_EQ(group->caption(), "Group_of_subprograms");
    EXPECT_EQ(w().current_page(), sub_page());
    ASSERT_NE(sub_page()->group_model(), nullptr);
    EXPECT_EQ(sub_page()->group_model()->rowCount(), static_cast<int>(group->size()));
}

// The whole text of a subprogram with folds replaced by typing, then another subprogram shown:
// the folds of the old text are dropped without touching its deleted lines.
TEST_F(page_lifetime, folds_of_a_retyped_text_go_without_reading_its_lines)
{
    open_full_config();
    subprogram& all = sub("Every_operation_of_the_catalogue_in_one_subprogram_with_a_long_caption");
    ASSERT_FALSE(all.wraps.empty());
    select(all);
    sub_code_editor* code = sub_page()->code_editor();
    ASSERT_NE(code, nullptr);
    code->setFocus();
    QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(code, QStringLiteral("x0 = NOT(1)"));
    select(sub("Sub3"));
    let_timers_run();
    EXPECT_EQ(sub_page()->subprogram(), &sub("Sub3"));
    EXPECT_EQ(code->toPlainText().toStdString(), sub("Sub3").get_text());
}

// The window ends while a page's reference box has the focus and the scheme page's sheet holds
// compound properties: the pages, the docks and the boxes go while the configuration exists.
TEST_F(page_lifetime, the_window_ends_with_its_pages_before_its_configuration)
{
    open_full_config();
    const discrete_output& out = root().chans.discrete_outputs().at(0).at(0);
    select(out);
    auto* box = w().current_page()->widget()->findChild<TreeBox*>(QStringLiteral("break_chan"));
    ASSERT_NE(box, nullptr);
    w().activateWindow();
    box->line()->setFocus();
    QApplication::processEvents();
    window_.reset();
    SUCCEED();
}

// Generate replaces the configuration while the cyclogram page's table has the focus and a
// cell editor open: the page lets its table's model go before the stages go.
TEST_F(page_lifetime, generate_replaces_what_a_focused_table_shows)
{
    open_full_config();
    select(root().stages);
    auto* table = w().current_page()->widget()->findChild<QTableView*>(QStringLiteral("stages"));
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->model()->rowCount(), 0);
    w().activateWindow();
    table->setFocus();
    const QModelIndex cell = table->model()->index(0, 0);
    table->setCurrentIndex(cell);
    table->edit(cell);
    QApplication::processEvents();
    prompt_.answer_button(QStringLiteral("Continue"));
    action(QStringLiteral("&Generate configuration..."))->trigger();
    QApplication::processEvents();
    let_timers_run();
    expect_only_the_shown_page_bound();
}

// A reference box opened as a cell editor of a stage's points, given a text and Return: it
// goes later, and the focus it loses then reaches no half-destroyed box.
TEST_F(page_lifetime, a_reference_cell_editor_goes_without_reaching_its_half_destroyed_box)
{
    open_full_config();
    // The first point of a stage's parameter whose event can be edited.
    QTableView* points = nullptr;
    QModelIndex cell;
    for (std::size_t n = 0; n < root().stages.size() && !cell.isValid(); ++n) {
        select(root().stages.at(n));
        auto* params = w().current_page()->widget()->findChild<QAbstractItemView*>(QStringLiteral("params"));
        points = w().current_page()->widget()->findChild<QTableView*>(QStringLiteral("points"));
        ASSERT_NE(params, nullptr);
        ASSERT_NE(points, nullptr);
        for (int p = 0; p < params->model()->rowCount() && !cell.isValid(); ++p) {
            params->setCurrentIndex(params->model()->index(p, 0));
            QAbstractItemModel* m = points->model();
            for (int r = 0; m != nullptr && r < m->rowCount() && !cell.isValid(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Event")
                        && (m->flags(m->index(r, c)) & (Qt::ItemIsEditable | Qt::ItemIsEnabled))
                            == (Qt::ItemIsEditable | Qt::ItemIsEnabled))
                        cell = m->index(r, c);
        }
    }
    ASSERT_TRUE(cell.isValid());
    w().activateWindow();
    points->setCurrentIndex(cell);
    points->edit(cell);
    auto* box = points->findChild<TreeBox*>();
    ASSERT_NE(box, nullptr);
    box->line()->setFocus();
    QTest::keyClicks(box->line(), QStringLiteral("<&>\"'"));
    QTest::keyClick(box->line(), Qt::Key_Return);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(points->findChild<TreeBox*>(), nullptr);
}

// A node's line being edited in its cell, then Validate (F2): the page is shown again with its
// table's new model, and the cell editor goes with the old one. The keyboard is the table's
// again; nothing typed reaches the editor on its way out, which crashed (walk seed 40).
TEST_F(page_lifetime, validate_over_an_open_cell_editor_gives_the_keyboard_back_to_the_table)
{
    open_full_config();
    ASSERT_FALSE(root().nodes.empty());
    select(root().nodes.at(0));
    auto* items = w().current_page()->widget()->findChild<QTableView*>(QStringLiteral("items"));
    ASSERT_NE(items, nullptr);
    ASSERT_GT(items->model()->rowCount(), 0);
    w().activateWindow();
    const QModelIndex cell = items->model()->index(0, 0);
    items->setCurrentIndex(cell);
    items->edit(cell);
    auto* box = items->findChild<TreeBox*>();
    ASSERT_NE(box, nullptr);
    QApplication::setActiveWindow(&w());
    box->line()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box->line());
    prompt_.answer_button(QStringLiteral("Cancel"));
    const std::size_t boxes = prompt_.boxes().size();
    QTest::keyClick(box->line(), Qt::Key_F2);
    ASSERT_GT(prompt_.boxes().size(), boxes) << "Validate ran";
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == nullptr || focus->isVisible()) << "the keyboard stays with a closed editor";
    if (focus != nullptr) {
        QTest::keyClicks(focus, QStringLiteral("AI99.99"));
        QTest::keyClick(focus, Qt::Key_Return);
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    // Typing into the table may open a cell editor of its own; the closed one is gone.
    for (const TreeBox* left : items->findChildren<TreeBox*>())
        EXPECT_TRUE(left->isVisible());
}

// After Open, the pages visited before hold no object of the project closed.
TEST_F(page_lifetime, after_open_no_page_holds_an_object_of_the_project_closed)
{
    open_full_config();
    select(sub("Sub2"));
    select(root().chans.discrete_outputs().at(0).at(0));
    select(root().prog);
    select(root().tables);
    ASSERT_TRUE(w().open_file(path_));
    let_timers_run();
    expect_only_the_shown_page_bound();
    select(sub("Sub2"));
    expect_only_the_shown_page_bound();
    EXPECT_EQ(sub_page()->subprogram(), &sub("Sub2"));
}

} // namespace
