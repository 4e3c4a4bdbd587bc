// The discrete output formula dialog: the argument model under Qt's tester, the table edited
// through the delegate's own editors, the toolbar and buttons, what OK completes by channel
// kind, the limit editor's items, help and the window state it keeps.
#include "gui/dialogs/dout_formula_dlg.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/tree_box.h"
#include "support/gui_model_tester.h"
#include "support/help_capture.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/dout_formula.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

namespace {

// Looks the channel up by its parsed reference and dereferences the result, so every reference
// passed here must name a channel that exists in the root.
channel& chan(zelta7& root, const char* ref)
{
    return *root.chans.find_channel(cnumber::parse(ref));
}

// Each test gets a fresh root and formula, so limits enabled here and window state saved in
// settings are the only things shared between tests.
class dout_dlg_test : public ::testing::Test {
protected:
    // Enables H and HH on AI1.1, LL on AO1.1 and an enabled L limit on DI1.1; the limit editor
    // test expects exactly these as its bold items, and a reference of another kind would make the
    // reference dynamic_cast throw std::bad_cast.
    dout_dlg_test()
    {
        auto& in = dynamic_cast<analog_input&>(chan(*root, "AI1.1"));
        in.limits[limit_definition::H].enabled = true;
        in.limits[limit_definition::HH].enabled = true;
        auto& out = dynamic_cast<analog_output&>(chan(*root, "AO1.1"));
        out.limits[limit_definition::LL].enabled = true;
        auto& din = dynamic_cast<discrete_input&>(chan(*root, "DI1.1"));
        din.limit.enabled = true;
        din.limit.type = limit_code(limit_definition::L);
    }

    // The dialog edits the fixture's formula in place, so assertions on formula see what the
    // dialog's model writes back, and each call first replaces its contents with the parsed text.
    std::unique_ptr<dout_formula_dlg> open(const std::string& text)
    {
        formula.set_str(text);
        auto dlg = std::make_unique<dout_formula_dlg>(nullptr, &formula, root.get());
        dlg->show();
        return dlg;
    }

    // Children are found by object name; a name the dialog does not use yields null.
    static QTableView* table(const dout_formula_dlg& dlg) { return dlg.findChild<QTableView*>(QStringLiteral("arguments")); }
    static QPushButton* button(const dout_formula_dlg& dlg, const char* name)
    {
        return dlg.findChild<QPushButton*>(QLatin1String(name));
    }

    // Opens the cell's editor as a double click does.
    template <class Editor>
    static Editor* edit(dout_formula_dlg& dlg, int row, int column)
    {
        QTableView* view = table(dlg);
        const QModelIndex index = view->model()->index(row, column);
        // Every trigger is on: making the cell current opens its editor.
        view->setCurrentIndex(index);
        // The view parents open editors to its viewport and findChild returns the first match, so
        // a previous editor must be closed before the next edit looks for one.
        Editor* editor = view->viewport()->findChild<Editor*>();
        EXPECT_NE(editor, nullptr) << row << ", " << column;
        return editor;
    }
    static void close_editor(dout_formula_dlg& dlg, QWidget* editor)
    {
        // Emits the column-1 delegate's closeEditor through the meta-object and then flushes
        // deferred deletes, so the closed editor is destroyed before the next findChild runs.
        QMetaObject::invokeMethod(table(dlg)->itemDelegateForColumn(1), "closeEditor", Q_ARG(QWidget*, editor));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The limit editor's items: text, value, enabled, bold.
    struct item {
        std::string text;
        int value;
        bool enabled;
        bool bold;
        bool operator==(const item& o) const
        {
            // Comparing all four fields lets EXPECT_EQ on whole vectors catch a wrong text, value,
            // enabled state or weight in any entry.
            return text == o.text && value == o.value && enabled == o.enabled && bold == o.bold;
        }
    };
    static std::vector<item> items(const QComboBox* combo)
    {
        std::vector<item> out;
        // The editor's model is taken as a QStandardItemModel, so each item's enabled state can be
        // read from it.
        const auto* m = qobject_cast<const QStandardItemModel*>(combo->model());
        for (int i = 0; i < combo->count(); ++i)
            out.push_back({to_std_string(combo->itemText(i)), combo->itemData(i).toInt(), m->item(i)->isEnabled(),
                           combo->itemData(i, Qt::FontRole).value<QFont>().bold()});
        return out;
    }

    std::unique_ptr<zelta7> root = std::make_unique<zelta7>();
    dout_formula formula;
};

} // namespace

TEST_F(dout_dlg_test, the_model_keeps_the_contract_and_the_argument_limit)
{
    // Three arguments: inverted AI1.1 with limit H, DI1.2 with no limit, and DO1.1.
    formula.set_str("OR(~AI1.1H; DI1.2; DO1.1)");
    QObject owner;
    auto* model = new dout_formula_model(&owner, &formula);
    test::attach_model_tester(model);

    const auto cell = [&](int row, int column, int role) { return model->index(row, column).data(role); };
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 3);
    // Column 0 carries only the inversion as a check state, with no display text.
    EXPECT_EQ(cell(0, 0, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(1, 0, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(cell(0, 0, Qt::DisplayRole).isValid());
    // Column 1 shows the reference's display text, while UserRole carries its plain text form.
    EXPECT_EQ(cell(0, 1, Qt::DisplayRole).toString(), to_qstring(cnumber::parse("AI1.1").to_display_text()));
    EXPECT_EQ(cell(0, 1, Qt::UserRole).toString(), to_qstring(cnumber::parse("AI1.1").to_text()));
    EXPECT_EQ(cell(0, 2, Qt::DisplayRole).toString(), to_qstring(limit_code(limit_definition::H).caption()));
    EXPECT_EQ(cell(0, 2, Qt::UserRole).toInt(), static_cast<int>(limit_definition::H));
    EXPECT_EQ(cell(1, 2, Qt::DisplayRole).toString(), QStringLiteral("none"));
    // A row without a limit shows "none" and carries no_limit_value, the same value the limit
    // editor uses for its "none" entry.
    EXPECT_EQ(cell(1, 2, Qt::UserRole).toInt(), dout_formula_model::no_limit_value);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Limit"));
    // Vertical headers number the rows from 1.
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model->index(3, 0).isValid());

    // The limit cell of a discrete output is shown but cannot be chosen.
    EXPECT_TRUE(model->flags(model->index(1, 2)) & Qt::ItemIsEnabled);
    // Row 2 is the discrete output DO1.1: its limit cell keeps the editable flag but is disabled.
    EXPECT_FALSE(model->flags(model->index(2, 2)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model->flags(model->index(2, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);

    // Every write announces its cell.
    int changes = 0;
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    // Four writes are accepted: inverting row 1, retargeting it to DO1.3, clearing row 0's limit
    // and setting HT on row 2; the ToolTipRole write is refused and emits nothing, so changes ends
    // at 4.
    EXPECT_TRUE(model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model->setData(model->index(1, 1), QStringLiteral("DO1.3"), Qt::EditRole));
    // Retargeting row 1 to a discrete output disables its limit cell, so flags follow the current
    // channel kind.
    EXPECT_FALSE(model->flags(model->index(1, 2)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model->setData(model->index(0, 2), dout_formula_model::no_limit_value, Qt::EditRole));
    EXPECT_TRUE(model->setData(model->index(2, 2), static_cast<int>(limit_definition::HT), Qt::EditRole));
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("x"), Qt::ToolTipRole));
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(formula.str(), "OR(~AI1.1; ~DO1.3; DO1.1)");
    // DO1.1's HT is stored in the argument although the formula text above shows no limit for it.
    EXPECT_TRUE(formula.arguments[2].has_lim);
    EXPECT_EQ(formula.arguments[2].lim.value(), limit_definition::HT);
    // A text that names no channel leaves the empty reference.
    EXPECT_TRUE(model->setData(model->index(2, 1), QStringLiteral("no channel"), Qt::EditRole));
    EXPECT_TRUE(formula.arguments[2].chan.is_empty());

    // One row appended whatever is asked, up to 32.
    EXPECT_FALSE(model->insertRows(0, 0));
    EXPECT_TRUE(model->insertRows(0, 5));
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(formula.arguments[3].str(), "AI1.1LL");
    while (model->rowCount() < 32)
        EXPECT_TRUE(model->insertRows(model->rowCount(), 1));
    // With 32 rows, a further insert is refused and the formula stays at 32 arguments.
    EXPECT_FALSE(model->insertRows(32, 1));
    EXPECT_EQ(formula.size(), 32u);

    // One row removed whatever is asked; rows outside are refused.
    EXPECT_FALSE(model->removeRows(-1, 1));
    EXPECT_FALSE(model->removeRows(32, 1));
    EXPECT_FALSE(model->removeRows(0, 0));
    // Asking for 10 rows from row 1 removes only row 1: size drops from 32 to 31, and the emptied
    // argument from old row 2 is now at index 1.
    EXPECT_TRUE(model->removeRows(1, 10));
    EXPECT_EQ(formula.size(), 31u);
    EXPECT_TRUE(formula.arguments[1].chan.is_empty()) << "the rows below moved up";
}

TEST_F(dout_dlg_test, the_form_toolbar_and_buttons)
{
    // Removing the saved state first lets the dialog open at its default size.
    QSettings(QStringLiteral("zcfg7"), QString()).remove(QStringLiteral("dout_fml_dlg"));
    auto dlg = open("");
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Formula"));
    EXPECT_EQ(dlg->size(), QSize(611, 434));
    EXPECT_FALSE(dlg->windowFlags() & Qt::WindowContextHelpButtonHint);
    auto* layout = dlg->findChild<QVBoxLayout*>(QStringLiteral("verticalLayout"));
    ASSERT_NE(layout, nullptr);
    // The toolbar is the second item of the vertical layout, and Add is its first action.
    auto* bar = qobject_cast<QToolBar*>(layout->itemAt(1)->widget());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0], dlg->add_action());
    EXPECT_EQ(dlg->add_action()->text(), QStringLiteral("Add item"));
    EXPECT_EQ(dlg->delete_action()->text(), QStringLiteral("Delete item"));
    EXPECT_EQ(table(*dlg)->editTriggers(), QAbstractItemView::AllEditTriggers);

    // Empty: nothing to delete; an added argument is ai1.1 with LL.
    EXPECT_EQ(table(*dlg)->model()->rowCount(), 0);
    EXPECT_FALSE(dlg->delete_action()->isEnabled());
    dlg->add_action()->trigger();
    EXPECT_TRUE(dlg->delete_action()->isEnabled());
    // The first added argument is AI1.1 with LL, and a formula that was empty prints with AND.
    EXPECT_EQ(formula.str(), "AND(AI1.1LL)");
    dlg->add_action()->trigger();
    dlg->add_action()->trigger();
    // setData defaults to EditRole; row 1 becomes DI1.2 and keeps the LL it was added with.
    ASSERT_TRUE(table(*dlg)->model()->setData(table(*dlg)->model()->index(1, 1), QStringLiteral("DI1.2")));

    // Delete without a current cell does nothing; with one it removes that row.
    table(*dlg)->setCurrentIndex(QModelIndex());
    dlg->delete_action()->trigger();
    EXPECT_EQ(formula.size(), 3u);
    // Any column of a row makes it current, and Delete then removes that whole row (row 0 here).
    table(*dlg)->setCurrentIndex(table(*dlg)->model()->index(0, 2));
    dlg->delete_action()->trigger();
    EXPECT_EQ(formula.str(), "AND(DI1.2LL; AI1.1LL)");

    // Clear leaves an empty formula, and OK keeps it empty.
    button(*dlg, "clear")->click();
    EXPECT_EQ(formula.size(), 0u);
    EXPECT_FALSE(dlg->delete_action()->isEnabled());
    button(*dlg, "ok")->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // OK on a formula with no arguments leaves the text empty instead of printing an operation
    // with no arguments.
    EXPECT_EQ(formula.str(), "");
}

TEST_F(dout_dlg_test, thirty_two_arguments_take_no_more)
{
    std::string text = "AND(";
    for (int i = 1; i <= 32; ++i)
        text += (i > 1 ? "; AI1." : "AI1.") + std::to_string((i - 1) % 8 + 1);
    auto dlg = open(text + ")");
    ASSERT_EQ(formula.size(), 32u);
    // Add at the cap changes neither the formula nor the table's row count.
    dlg->add_action()->trigger();
    EXPECT_EQ(formula.size(), 32u);
    EXPECT_EQ(table(*dlg)->model()->rowCount(), 32);
}

TEST_F(dout_dlg_test, ok_gives_every_channel_but_a_discrete_input_a_limit)
{
    // Each case: the input text, the operation row to choose, and the text OK must produce.
    struct row {
        const char* text;
        int operation_row;
        const char* result;
    };
    // Row 0 gives AND and row 1 gives OR; on OK, DI1.1 stays without a limit while DI1.2 keeps H,
    // AI1.1H keeps H, and AO1.1 and AI1.2, which had none, take LL.
    const row cases[] = {
        {"AND(DI1.1; ~DI1.2H)", 0, "AND(DI1.1; ~DI1.2H)"},
        {"AND(DI1.1)", 1, "OR(DI1.1)"},
        {"OR(AI1.1H)", 0, "AND(AI1.1H)"},
        {"OR(AO1.1; ~AI1.2)", 1, "OR(AO1.1LL; ~AI1.2LL)"},
    };
    for (const row& c : cases) {
        auto dlg = open(c.text);
        auto* op = dlg->findChild<QComboBox*>(QStringLiteral("operation"));
        op->setCurrentIndex(c.operation_row);
        button(*dlg, "ok")->click();
        EXPECT_EQ(formula.str(), c.result) << c.text;
    }
    // A discrete output keeps a limit that is never written: it too takes LL.
    auto dlg = open("AND(DO1.1)");
    // DO1.1 starts with no stored limit, and OK still stores LL for it.
    ASSERT_FALSE(formula.arguments[0].has_lim);
    button(*dlg, "ok")->click();
    EXPECT_TRUE(formula.arguments[0].has_lim);
    EXPECT_EQ(formula.arguments[0].lim.value(), limit_definition::LL);
    // No operation chosen counts as AND.
    dlg = open("OR(DI1.1)");
    // Index -1 leaves no operation selected, and OK then writes AND in place of the OR that was
    // loaded.
    dlg->findChild<QComboBox*>(QStringLiteral("operation"))->setCurrentIndex(-1);
    button(*dlg, "ok")->click();
    EXPECT_EQ(formula.str(), "AND(DI1.1)");
}

TEST_F(dout_dlg_test, the_limit_editor_offers_what_the_channel_and_processor_allow)
{
    // Expected entries: "none" first when asked for, then every limit_definition value in order;
    // with old set LT and HT are disabled, and values listed in bold are bold.
    const auto rows = [](bool none, bool old, std::vector<int> bold) {
        std::vector<item> out;
        if (none)
            out.push_back({"none", dout_formula_model::no_limit_value, true, false});
        for (const tagged_enum_row& r : limit_definition::values()) {
            const bool gated = old && (r.value == limit_definition::LT || r.value == limit_definition::HT);
            const bool b = std::find(bold.begin(), bold.end(), static_cast<int>(r.value)) != bold.end();
            out.push_back({r.caption, static_cast<int>(r.value), !gated, b});
        }
        return out;
    };
    struct row {
        const char* text;
        char letter;
        std::vector<item> items;
        int current;
    };
    // current is the editor's index for the argument's limit, so with "none" first everything
    // shifts by one; a channel without a limit and no "none" entry gives -1.
    const row cases[] = {
        {"AND(AI1.1H)", 'S', rows(false, false, {limit_definition::H, limit_definition::HH}), 4},
        {"AND(AI1.2)", 'S', rows(false, false, {}), -1},
        {"AND(AO1.1HH)", 'B', rows(false, true, {limit_definition::LL}), 5},
        {"AND(DI1.1)", 'S', rows(true, false, {limit_definition::L}), 0},
        {"AND(DI1.1)", 'A', rows(true, true, {limit_definition::L}), 0},
        {"AND(DI1.3HT)", 'C', rows(true, false, {}), 4},
    };
    for (const row& c : cases) {
        SCOPED_TRACE(c.text);
        // The processor's modpo letter is set before opening the dialog; in these cases 'B' and
        // 'A' are the ones expected to disable LT and HT.
        root->cpu.ver.modpo = static_cast<std::uint8_t>(c.letter);
        auto dlg = open(c.text);
        auto* combo = edit<QComboBox>(*dlg, 0, 2);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(items(combo), c.items);
        EXPECT_EQ(combo->currentIndex(), c.current);
        // Closing each editor before the next dialog keeps findChild from finding a stale combo
        // box.
        close_editor(*dlg, combo);
    }
}

TEST_F(dout_dlg_test, the_editors_commit_at_once)
{
    auto dlg = open("AND(AI1.1H; DI1.1)");
    // A limit chosen from the list is the argument's at once.
    auto* combo = edit<QComboBox>(*dlg, 0, 2);
    ASSERT_NE(combo, nullptr);
    const int hh = combo->findData(static_cast<int>(limit_definition::HH));
    combo->setCurrentIndex(hh);
    // The index is set and activated is then emitted as a user choice would, and the formula is
    // checked immediately, before the editor closes.
    emit combo->activated(hh);
    EXPECT_EQ(formula.str(), "AND(AI1.1HH; DI1.1)");
    close_editor(*dlg, combo);
    // "none" takes a discrete input's limit away.
    combo = edit<QComboBox>(*dlg, 1, 2);
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(combo->findData(static_cast<int>(limit_definition::H)));
    emit combo->activated(combo->currentIndex());
    EXPECT_EQ(formula.str(), "AND(AI1.1HH; DI1.1H)");
    // Index 0 of a discrete input's editor is "none", which removes the H just chosen.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(formula.str(), "AND(AI1.1HH; DI1.1)");
    close_editor(*dlg, combo);

    // The channel's tree box: no empty choice, half the screen wide, shows the cell.
    auto* box = edit<TreeBox>(*dlg, 1, 1);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->allow_empty());
    // The popup width is the primary screen's width halved with integer division.
    EXPECT_EQ(box->popup_width(), QGuiApplication::primaryScreen()->geometry().width() / 2);
    EXPECT_EQ(treebox_get_signal(*box), cnumber::parse("DI1.1"));
    treebox_set_signal(*box, cnumber::parse("AO1.1"));
    emit box->activated();
    // Activating the box writes AO1.1 into the argument while the editor is still open.
    EXPECT_EQ(formula.arguments[1].chan, cnumber::parse("AO1.1"));
    close_editor(*dlg, box);

    // The inversion is the check box of the first column.
    QTableView* view = table(*dlg);
    view->model()->setData(view->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    button(*dlg, "ok")->click();
    // OK inverts AI1.1 and keeps its HH, and AO1.1, no longer a discrete input, takes LL.
    EXPECT_EQ(formula.str(), "AND(~AI1.1HH; AO1.1LL)");
}

TEST_F(dout_dlg_test, help_and_the_window_state)
{
    // Captures the help pages the dialog asks to open, so the test can inspect their URLs.
    test::help_capture help;
    auto dlg = open("AND(DI1.1)");
    dlg->activateWindow();
    // F1 is sent only after the dialog is the active window, since the key must reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    QTest::keyClick(dlg.get(), Qt::Key_F1);
    ASSERT_EQ(help.opened_pages().size(), 1u);
    EXPECT_EQ(help.opened_pages()[0].url,
              test::help_capture::page_url(QStringLiteral("formula_edit.htm"), QStringLiteral("ANCHOR1")));

    QSettings settings(QStringLiteral("zcfg7"), QString());
    settings.beginGroup(QStringLiteral("dout_fml_dlg"));
    // The group is cleared and synced so that the later checks see only what this dialog writes.
    settings.remove(QString());
    settings.sync();
    const QRect placed(150, 160, 640, 480);
    dlg->setGeometry(placed);
    // Closing through the window saves no geometry.
    dlg->close();
    settings.sync();
    EXPECT_TRUE(settings.allKeys().isEmpty()) << "the close button keeps nothing";

    dlg = open("AND(DI1.1)");
    dlg->setGeometry(placed);
    // Cancel still saves the window state, here width 640, and rejects the dialog.
    button(*dlg, "cancel")->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    settings.sync();
    EXPECT_EQ(settings.value(QStringLiteral("w")).toInt(), 640);
    dlg = open("AND(DI1.1)");
    // A reopened dialog restores the geometry saved by Cancel.
    EXPECT_EQ(dlg->geometry(), placed);
    dlg->setGeometry(QRect(170, 180, 600, 400));
    // OK also saves the state, replacing x with the new 170.
    button(*dlg, "ok")->click();
    settings.sync();
    EXPECT_EQ(settings.value(QStringLiteral("x")).toInt(), 170);
}
