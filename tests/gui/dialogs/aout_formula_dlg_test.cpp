// The analog output formula dialog: the status line over what is typed, the text it hands
// back, the block list by group with its description, inserting a block, help, and the
// window state it keeps.
#include "gui/dialogs/aout_formula_dlg.h"

#include "gui/dialogs/formula_code_editor.h"
#include "gui/framework/gui_helpers.h"
#include "support/exceptions_log.h"
#include "support/help_capture.h"
#include "zelta7/formulas/aout_formula.h"
#include "zelta7/formulas/formula_block_types.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <QTextBlock>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Google Test builds a new fixture for each test, so every test starts from its own empty
// configuration.
class aout_dlg_test : public ::testing::Test {
protected:
    // The dialogs get a pointer into this configuration's program, so it must outlive them. The
    // test body's dialogs are destroyed before the fixture's members, so it does.
    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();

    std::unique_ptr<aout_formula_dlg> open(const std::string& text)
    {
        // With no parent widget, the returned pointer alone owns the dialog, and the dialog closes
        // when the test's scope ends.
        return std::make_unique<aout_formula_dlg>(nullptr, text, &root->prog);
    }

    template <class W>
    static W* child(const aout_formula_dlg& dlg, const char* name)
    {
        // Widgets are found by object name. A missing one is recorded as a failure naming it and
        // comes back as null.
        W* w = dlg.findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    static std::vector<std::string> list_rows(const aout_formula_dlg& dlg)
    {
        std::vector<std::string> out;
        // Rows are read in the model's own order, so comparing them with the sorted keys also
        // checks that the list is sorted.
        const QAbstractItemModel* m = child<QListView>(dlg, "blocks_list")->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(to_std_string(m->index(r, 0).data().toString()));
        return out;
    }

    static QModelIndex row_of(const aout_formula_dlg& dlg, const std::string& key)
    {
        const QAbstractItemModel* m = child<QListView>(dlg, "blocks_list")->model();
        // Only an exact display-text match counts, and only the first. An absent key gives an
        // invalid index.
        const QModelIndexList found = m->match(m->index(0, 0), Qt::DisplayRole, to_qstring(key), 1, Qt::MatchExactly);
        return found.isEmpty() ? QModelIndex() : found.first();
    }

    // The keys of the formula blocks of a group (0: all), in key order.
    static std::vector<std::string> formula_keys(std::uint32_t group)
    {
        std::vector<std::string> out;
        for (const block_info& row : block_type_definition::valid_values())
            if (is_formula_block(row.value) && (group == 0 || row.group.value() == group))
                out.push_back(row.key);
        // Sorting makes the expected list independent of the order of the block definitions.
        std::sort(out.begin(), out.end());
        return out;
    }

    // The first formula block whose argument counts are equal (or not).
    static const block_info* first_formula_block(bool fixed_count)
    {
        // Blocks of at most one argument are skipped. A block with 2 and 2 is fixed and is
        // described as "2". One with 2 and 8 is described as "from 2 to 8".
        for (const block_info& row : block_type_definition::valid_values())
            if (is_formula_block(row.value) && (row.min_args == row.max_args) == fixed_count && row.max_args > 1)
                return &row;
        return nullptr;
    }
};

} // namespace

TEST_F(aout_dlg_test, the_status_follows_the_text_without_logging)
{
    const std::string invalid = "nothing + 1";
    // The expected invalid status is taken from the formula class itself, so the dialog's line
    // must be its prefix followed by the formula's own message.
    const auto invalid_status = aout_formula(invalid).status(&root->prog);
    ASSERT_EQ(invalid_status.first.value(), aout_formula::invalid);
    ASSERT_FALSE(invalid_status.second.empty());

    struct row {
        std::string typed;
        std::string status;
    };
    const row cases[] = {
        {"", "Formula is empty"},
        {" \n\t \n", "Formula is empty"},
        {"AI1.1 * 2", "Formula is OK"},
        {"\n  AI1.1 * 2", "Formula is OK"},
        {"max(AI1.1; 3)", "Formula is OK"},
        {invalid, "Formula is invalid" + invalid_status.second},
    };
    auto dlg = open("AI1.1 * 2");
    QLabel* status = child<QLabel>(*dlg, "status");
    EXPECT_EQ(to_std_string(status->text()), "Formula is OK");
    // The log is sampled after opening, so that only the checks made while typing are compared.
    const std::string log_before = test::read_log();
    for (const row& c : cases) {
        dlg->editor()->setPlainText(to_qstring(c.typed));
        EXPECT_EQ(to_std_string(status->text()), c.status) << c.typed;
    }
    // Typed key by key as well: every keystroke checks again.
    dlg->editor()->clear();
    // The dialog is shown so the simulated keystrokes reach the editor.
    dlg->show();
    QTest::keyClicks(dlg->editor(), QStringLiteral("nothing+"));
    EXPECT_EQ(test::read_log(), log_before);
    // OK takes whatever the status says.
    EXPECT_TRUE(child<QPushButton>(*dlg, "ok")->isEnabled());
}

TEST_F(aout_dlg_test, the_text_loses_its_leading_space_only)
{
    // With no stored state the dialog opens at its default size of 618 by 785.
    QSettings(QStringLiteral("zcfg7"), QString()).remove(QStringLiteral("aout_fml_dlg"));
    auto dlg = open(" \n AI1.1 + 1 \n ");
    // Leading spaces and newlines are dropped, while the trailing " \n " is kept as typed.
    EXPECT_EQ(dlg->text(), "AI1.1 + 1 \n ");
    EXPECT_EQ(dlg->editor()->objectName(), QStringLiteral("formula"));
    EXPECT_EQ(dlg->editor()->parentWidget(), child<QWidget>(*dlg, "programmed_blocks"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Formula"));
    EXPECT_EQ(dlg->size(), QSize(618, 785));
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST_F(aout_dlg_test, the_programs_names_complete_and_count_as_operands)
{
    // AI2.1 gets the name boiler_t, and b_level is registered, so two names start with "b".
    root->prog.set_prog_id(cnumber::parse("AI2.1"), "boiler_t");
    root->prog.register_name("b_level", "Callee", false);
    auto dlg = open("boiler_t * 2");
    EXPECT_EQ(to_std_string(child<QLabel>(*dlg, "status")->text()), "Formula is OK");
    dlg->show();
    dlg->activateWindow();
    // The window must be active before key clicks go to the editor and the completer popup can
    // appear.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    formula_code_editor* editor = dlg->editor();
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("max(b"));
    // Ctrl+Space after "max(b" asks for completion of "b". Both names are offered, b_level first.
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
    QAbstractItemModel* offered = editor->completer()->completionModel();
    ASSERT_TRUE(editor->completer()->popup()->isVisible());
    ASSERT_EQ(offered->rowCount(), 2);
    EXPECT_EQ(offered->index(0, 0).data().toString(), QStringLiteral("b_level"));
    EXPECT_EQ(offered->index(1, 0).data().toString(), QStringLiteral("boiler_t"));
}

TEST_F(aout_dlg_test, groups_filter_the_sorted_block_list)
{
    auto dlg = open("");
    QComboBox* groups = child<QComboBox>(*dlg, "blocks_group");
    ASSERT_EQ(groups->count(), static_cast<int>(block_group_definition::values().size()));
    // The first entry carries 0, which stands for all groups, matching formula_keys(0).
    EXPECT_EQ(groups->itemData(0).toInt(), 0);
    EXPECT_EQ(list_rows(*dlg), formula_keys(0));
    for (int i = 1; i < groups->count(); ++i) {
        const std::uint32_t group = static_cast<std::uint32_t>(groups->itemData(i).toInt());
        groups->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
        // choice would emit it.
        emit groups->activated(i);
        EXPECT_EQ(list_rows(*dlg), formula_keys(group)) << to_std_string(groups->itemText(i));
    }
    groups->setCurrentIndex(0);
    emit groups->activated(0);
    EXPECT_EQ(list_rows(*dlg), formula_keys(0));
}

TEST_F(aout_dlg_test, a_selected_block_is_described)
{
    const block_info* fixed = first_formula_block(true);
    const block_info* ranged = first_formula_block(false);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(ranged, nullptr);
    auto dlg = open("");
    QListView* list = child<QListView>(*dlg, "blocks_list");
    QTextBrowser* description = child<QTextBrowser>(*dlg, "block_description");
    // The group's caption is looked up from the group definitions, and is empty if none matches.
    const auto group_caption = [](const block_info& b) {
        for (const tagged_enum_row& g : block_group_definition::values())
            if (g.value == b.group.value())
                return g.caption;
        return std::string();
    };
    const std::pair<const block_info*, std::string> cases[] = {
        {fixed, std::to_string(fixed->max_args)},
        {ranged, "from " + std::to_string(ranged->min_args) + " to " + std::to_string(ranged->max_args)},
    };
    for (const auto& c : cases) {
        list->setCurrentIndex(row_of(*dlg, c.first->key));
        EXPECT_EQ(to_std_string(description->toPlainText()),
                  c.first->key + "\nType: " + c.first->caption + "\nGroup: " + group_caption(*c.first)
                      + "\nArguments: " + c.second + "\nHelp");
        const QTextBlock first = description->document()->firstBlock();
        // The first line, the block's key, must have a different font weight from the line after
        // it.
        EXPECT_EQ(first.begin().fragment().charFormat().fontWeight(), 75);
        EXPECT_NE(first.next().begin().fragment().charFormat().fontWeight(), 75);
        // The description holds a link whose target is "help"; the help test below clicks it.
        EXPECT_NE(description->toHtml().indexOf(QStringLiteral("href=\"help\"")), -1);
    }
}

TEST_F(aout_dlg_test, a_double_clicked_block_is_called_at_the_end)
{
    auto dlg = open("AI1.1 + 2");
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    QTextCursor cursor = dlg->editor()->textCursor();
    // The cursor is placed inside "AI1.1", yet the inserted call still goes at the end of the
    // text.
    cursor.setPosition(3);
    dlg->editor()->setTextCursor(cursor);
    QListView* list = child<QListView>(*dlg, "blocks_list");
    const QModelIndex max = row_of(*dlg, "max");
    ASSERT_TRUE(max.isValid());
    list->scrollTo(max);
    const QPoint at = list->visualRect(max).center();
    // The single click selects the row before the double click acts on it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dlg->text(), "AI1.1 + 2max()");
    // The cursor ends between the inserted parentheses, one place before the end.
    EXPECT_EQ(dlg->editor()->textCursor().position(), static_cast<int>(dlg->text().size()) - 1);
    EXPECT_TRUE(dlg->editor()->hasFocus());
}

TEST_F(aout_dlg_test, help_opens_the_dialogs_topic_and_the_blocks_page)
{
    test::help_capture help;
    auto dlg = open("");
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    // F1 goes to the dialog's own topic. The block page opens only through the description's link.
    QTest::keyClick(dlg.get(), Qt::Key_F1);
    ASSERT_EQ(help.opened_pages().size(), 1u);
    EXPECT_EQ(help.opened_pages()[0].url,
              test::help_capture::page_url(QStringLiteral("formula_ao_edit.htm"), QStringLiteral("ANCHOR1")));

    child<QListView>(*dlg, "blocks_list")->setCurrentIndex(row_of(*dlg, "max"));
    QTextBrowser* description = child<QTextBrowser>(*dlg, "block_description");
    const QString described = description->toPlainText();
    emit description->anchorClicked(QUrl(QStringLiteral("help")));
    ASSERT_EQ(help.opened_pages().size(), 2u);
    EXPECT_EQ(help.opened_pages()[1].url,
              test::help_capture::page_url(QStringLiteral("block_max.htm"), QStringLiteral("ANCHOR1")));
    // Clicking the link leaves the description's text as it was.
    EXPECT_EQ(description->toPlainText(), described);
}

TEST_F(aout_dlg_test, ok_and_cancel_keep_the_window_state_the_close_button_does_not)
{
    // The test reads the same organisation's settings that the dialog writes. sync is called
    // before each check so that what the dialog stored is read back.
    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.remove(QStringLiteral("aout_fml_dlg"));
    settings.sync();
    const QRect placed(120, 130, 700, 800);
    QByteArray hsplitter;
    {
        auto dlg = open("");
        dlg->show();
        dlg->setGeometry(placed);
        // The splitters are moved so that the state stored on OK differs from the defaults.
        child<QSplitter>(*dlg, "splitter_2")->setSizes({250, 350});
        child<QSplitter>(*dlg, "splitter")->setSizes({500, 100});
        hsplitter = child<QSplitter>(*dlg, "splitter_2")->saveState();
        child<QPushButton>(*dlg, "ok")->click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    }
    settings.sync();
    // The group stays open for the rest of the test, so x and h below are read from the dialog's
    // group.
    settings.beginGroup(QStringLiteral("aout_fml_dlg"));
    EXPECT_EQ(settings.value(QStringLiteral("hsplitter")).toByteArray(), hsplitter);
    EXPECT_TRUE(settings.contains(QStringLiteral("vsplitter")));
    EXPECT_EQ(settings.value(QStringLiteral("w")).toInt(), placed.width());
    // A snapshot of every stored key and value, used to show that closing with the window's button
    // stores nothing.
    const auto stored = [&] {
        std::vector<std::pair<QString, QVariant>> out;
        for (const QString& key : settings.allKeys())
            out.emplace_back(key, settings.value(key));
        return out;
    };
    const auto after_ok = stored();
    {
        auto dlg = open("");
        // The second dialog reopens at the placed geometry with the saved splitter, which shows
        // that OK stored them.
        EXPECT_EQ(dlg->geometry(), placed);
        EXPECT_EQ(child<QSplitter>(*dlg, "splitter_2")->saveState(), hsplitter);
        dlg->show();
        dlg->setGeometry(QRect(200, 200, 500, 500));
        dlg->close();
    }
    settings.sync();
    EXPECT_EQ(stored(), after_ok);
    {
        auto dlg = open("");
        dlg->show();
        dlg->setGeometry(QRect(210, 220, 530, 540));
        child<QPushButton>(*dlg, "cancel")->click();
        EXPECT_EQ(dlg->result(), QDialog::Rejected);
    }
    settings.sync();
    // Cancel stores the window state too: x and h are the ones placed just before the cancel
    // click.
    EXPECT_EQ(settings.value(QStringLiteral("x")).toInt(), 210);
    EXPECT_EQ(settings.value(QStringLiteral("h")).toInt(), 540);
}
