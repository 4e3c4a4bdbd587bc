/*
 * Tests the dialog that lists a validator store's messages: its form, which buttons its two flags
 * show, when Go on is enabled, the result of each way of leaving it, where it reopens, and
 * tooltips on the description column. The helpers build messages and stores, and the dialog's
 * model lists them in the same order. run executes the dialog modally. A zero-delay timer acts on
 * the dialog once exec's event loop is running, and a second timer ends it with -1. The dialog
 * keeps its place under the validator_dlg group of the zcfg7 settings. SetUp clears those settings
 * so that each test starts with no stored place.
 */
#include "gui/shell/validator_dlg.h"

#include "common/validator.h"
#include "gui/framework/auto_tooltip_delegate.h"
#include "gui/shell/validator_delegate.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

namespace {

// source defaults to AI1, so messages built from only a kind and a text all share one source.
validator_message message(std::uint32_t kind, const std::string& text, const std::string& source = "AI1")
{
    validator_message m;
    m.kind = kind;
    m.text = text;
    m.source = source;
    return m;
}

// Copies the messages in order, so row i of the dialog's model shows messages[i];
// results_of_every_way_out relies on row 1 being Second warning.
validator store_of(const std::vector<validator_message>& messages)
{
    validator v;
    for (const validator_message& m : messages)
        v.messages.push_back(m);
    return v;
}

// Reads back the place the dialog stored. It returns an empty QRect when there is no x key, which
// is how a run that stored nothing shows up. The keys match the ones written by hand in
// opens_where_the_last_one_was_closed.
QRect stored_geometry()
{
    QSettings s(QStringLiteral("zcfg7"), QString());
    s.beginGroup(QStringLiteral("validator_dlg"));
    if (!s.contains(QStringLiteral("x")))
        return QRect();
    return QRect(s.value(QStringLiteral("x")).toInt(), s.value(QStringLiteral("y")).toInt(),
        s.value(QStringLiteral("w")).toInt(), s.value(QStringLiteral("h")).toInt());
}

class validator_dlg_test : public ::testing::Test {
protected:
    // Two messages of kind 0 and one of kind 7, with no kind 1 among them. By the rule in
    // go_on_only_without_errors, this store therefore leaves Go on enabled.
    validator store = store_of({ message(0, "Channel is not used"), message(0, "Second warning", "AI2"),
        message(7, "A kind of its own", "AI3") });

    void SetUp() override { QSettings(QStringLiteral("zcfg7"), QString()).clear(); }

    static QTreeView* view(validator_dlg& dlg) { return dlg.findChild<QTreeView*>(QStringLiteral("treeView")); }
    static QPushButton* button(validator_dlg& dlg, const char* name)
    {
        return dlg.findChild<QPushButton*>(QLatin1String(name));
    }

    // Runs the dialog and acts on it once it is open; a dialog the action leaves open ends
    // with -1 rather than hanging the test.
    static int run(validator_dlg& dlg, const std::function<void()>& act)
    {
        // The zero-delay timer fires only once exec's loop runs, so act finds the dialog open.
        // Both timers take dlg as their context, so neither fires after that dialog is destroyed.
        QTimer::singleShot(0, &dlg, act);
        QTimer::singleShot(5000, &dlg, [&dlg] { dlg.done(-1); });
        return dlg.exec();
    }
};

TEST_F(validator_dlg_test, form_as_the_program_shows_it)
{
    // No place is stored after SetUp, so the size checked is the form's own.
    validator_dlg dlg(nullptr, &store, true, true);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("validator_dlg"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Configuration errors"));
    EXPECT_EQ(dlg.size(), QSize(400, 312));
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    QTreeView* tree = view(dlg);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(tree->rootIsDecorated());
    ASSERT_NE(tree->model(), nullptr);
    EXPECT_EQ(tree->model()->rowCount(), 3);
    // Three columns: column 0 paints the kind through validator_delegate, column 1 keeps the
    // view's default delegate, and column 2 holds the description and shows tooltips for cut text.
    EXPECT_EQ(tree->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
    EXPECT_NE(qobject_cast<validator_delegate*>(tree->itemDelegateForColumn(0)), nullptr);
    EXPECT_NE(qobject_cast<AutoToolTipDelegate*>(tree->itemDelegateForColumn(2)), nullptr);
    EXPECT_EQ(tree->itemDelegateForColumn(1), nullptr);
    for (const char* name : { "go_on", "go", "close" })
        EXPECT_NE(button(dlg, name), nullptr) << name;
}

// The first flag shows go_on and the second shows go. close is always shown, reading Close when go
// is shown and Cancel otherwise; for example {true, false} hides go and reads Cancel.
TEST_F(validator_dlg_test, flags_choose_the_buttons_and_the_closing_text)
{
    struct row {
        bool go_on, go;
        const char* close_text;
    };
    for (const row& r : { row { true, true, "Close" }, row { true, false, "Cancel" }, row { false, true, "Close" },
             row { false, false, "Cancel" } }) {
        SCOPED_TRACE(std::to_string(r.go_on) + " " + std::to_string(r.go));
        validator_dlg dlg(nullptr, &store, r.go_on, r.go);
        EXPECT_EQ(button(dlg, "go_on")->isHidden(), !r.go_on);
        EXPECT_EQ(button(dlg, "go")->isHidden(), !r.go);
        EXPECT_FALSE(button(dlg, "close")->isHidden());
        EXPECT_EQ(button(dlg, "go_on")->text(), QStringLiteral("Go on"));
        EXPECT_EQ(button(dlg, "go")->text(), QStringLiteral("Go"));
        EXPECT_EQ(button(dlg, "close")->text(), QLatin1String(r.close_text));
    }
}

// Kind 1 is the kind treated as an error, and any one of them disables Go on. An empty store has
// no error, so Go on stays enabled while the model has zero rows.
TEST_F(validator_dlg_test, go_on_only_without_errors)
{
    struct row {
        const char* name;
        std::vector<validator_message> messages;
        bool enabled;
    };
    const row rows[] = {
        { "warnings only", { message(0, "w1"), message(7, "odd kind counts as a warning") }, true },
        { "one error among warnings", { message(0, "w1"), message(1, "e1"), message(0, "w2") }, false },
        { "empty store", {}, true },
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        validator v = store_of(r.messages);
        validator_dlg dlg(nullptr, &v, true, true);
        EXPECT_EQ(button(dlg, "go_on")->isEnabled(), r.enabled);
        EXPECT_EQ(view(dlg)->model()->rowCount(), static_cast<int>(r.messages.size()));
    }
}

// Every way out ends with its result and leaves the dialog's place in the settings.
TEST_F(validator_dlg_test, results_of_every_way_out)
{
    struct way {
        const char* name;
        std::function<void(validator_dlg&)> act;
        // Expected exec results: 1 for going to a message, 2 for Go on, and 0 for every way that
        // only closes.
        int result;
        const char* chosen;  // the text of current_message after a result of 1
    };
    // Makes row the view's current row by its column 1 cell, the row that Go then reports.
    const auto select_row = [](validator_dlg& dlg, int row) {
        QTreeView* tree = view(dlg);
        tree->setCurrentIndex(tree->model()->index(row, 1));
    };
    const way ways[] = {
        { "Go on a current row",
            [&](validator_dlg& dlg) {
                select_row(dlg, 1);
                QTest::mouseClick(button(dlg, "go"), Qt::LeftButton);
            },
            1, "Second warning" },
        { "Go without a current row",
            [](validator_dlg& dlg) {
                // With no current index Go has no message to report, so it ends with 0, the same
                // as Close.
                view(dlg)->selectionModel()->clearCurrentIndex();
                QTest::mouseClick(button(dlg, "go"), Qt::LeftButton);
            },
            0, nullptr },
        { "double click on a row",
            [](validator_dlg& dlg) {
                QTreeView* tree = view(dlg);
                // The click makes row 2 current first, and the double click on that same cell ends
                // the dialog with 1 and row 2's message.
                const QPoint at = tree->visualRect(tree->model()->index(2, 2)).center();
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            },
            1, "A kind of its own" },
        { "Go on", [](validator_dlg& dlg) { QTest::mouseClick(button(dlg, "go_on"), Qt::LeftButton); }, 2, nullptr },
        { "Close",
            [&](validator_dlg& dlg) {
                // A current row does not change Close's result, which is still 0.
                select_row(dlg, 0);
                QTest::mouseClick(button(dlg, "close"), Qt::LeftButton);
            },
            0, nullptr },
        { "Escape", [](validator_dlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }, 0, nullptr },
        { "the window's close box", [](validator_dlg& dlg) { dlg.close(); }, 0, nullptr },
    };
    // Each way gets a place 10 pixels further on, so a place left over from the previous way would
    // not match. The first way uses (120, 90, 420, 330) and the second (130, 100, 430, 330).
    int shift = 0;
    for (const way& w : ways) {
        SCOPED_TRACE(w.name);
        // The settings are cleared before each way, so the place checked afterwards can only have
        // been written by this run.
        QSettings(QStringLiteral("zcfg7"), QString()).clear();
        validator_dlg dlg(nullptr, &store, true, true);
        const QRect place(120 + shift, 90 + shift, 420 + shift, 330);
        shift += 10;
        const int result = run(dlg, [&] {
            // The geometry is set inside the action, after exec has shown the dialog, so the place
            // stored on leaving is this one.
            dlg.setGeometry(place);
            w.act(dlg);
        });
        EXPECT_EQ(result, w.result);
        if (w.chosen) {
            EXPECT_EQ(dlg.current_message().text, w.chosen);
        }
        // Every way of leaving, the closing ones included, must have written the place to the
        // settings.
        EXPECT_EQ(stored_geometry(), place);
    }
}

TEST_F(validator_dlg_test, opens_where_the_last_one_was_closed)
{
    {
        // The first dialog stores its place when Close is clicked, and the second dialog must open
        // at exactly that place.
        validator_dlg first(nullptr, &store, false, true);
        EXPECT_EQ(first.size(), QSize(400, 312)) << "no stored place: the form's own size";
        run(first, [&] {
            first.setGeometry(230, 140, 480, 360);
            QTest::mouseClick(button(first, "close"), Qt::LeftButton);
        });
    }
    validator_dlg second(nullptr, &store, false, true);
    EXPECT_EQ(second.geometry(), QRect(230, 140, 480, 360));

    // A stored place off the corner or too small comes back pulled in and grown.
    {
        // Writes a place by hand: x 10, y 20, width 500 and height 80.
        QSettings s(QStringLiteral("zcfg7"), QString());
        s.beginGroup(QStringLiteral("validator_dlg"));
        s.setValue(QStringLiteral("x"), 10);
        s.setValue(QStringLiteral("y"), 20);
        s.setValue(QStringLiteral("w"), 500);
        s.setValue(QStringLiteral("h"), 80);
    }
    validator_dlg third(nullptr, &store, false, true);
    // The expected rectangle runs from (50, 50) to (509, 149). That makes it 460 wide and 100
    // high, so both the corner and the size differ from what was stored.
    EXPECT_EQ(third.geometry(), QRect(QPoint(50, 50), QPoint(509, 149)));
}

TEST_F(validator_dlg_test, tooltips_only_on_cut_cells)
{
    const std::string long_text = "The description of this message is far too long for a narrow column";
    validator v = store_of({ message(1, long_text), message(0, "ok") });
    validator_dlg dlg(nullptr, &v, false, true);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTreeView* tree = view(dlg);
    // With the last section no longer stretching, the 60-pixel width set next holds, and only the
    // long text is cut.
    tree->header()->setStretchLastSection(false);
    tree->setColumnWidth(2, 60);

    // Sends a tooltip help event to the viewport at the centre of the row's description cell, as
    // hovering there would.
    const auto hover = [&](int row) {
        const QPoint at = tree->visualRect(tree->model()->index(row, 2)).center();
        QHelpEvent e(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &e);
    };

    hover(1);
    EXPECT_FALSE(QToolTip::isVisible()) << "a text that fits needs no tooltip";
    hover(0);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromStdString(long_text));
    hover(1);
    // A tip may take a while to hide, so this check waits up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);

    // The same cell once the column is wide enough.
    tree->setColumnWidth(2, 1500);
    hover(0);
    EXPECT_FALSE(QToolTip::isVisible());

    auto* tips = qobject_cast<AutoToolTipDelegate*>(tree->itemDelegateForColumn(2));
    ASSERT_NE(tips, nullptr);
    QHelpEvent e(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    // helpEvent returns false without showing a tip when the view or the event is null.
    EXPECT_FALSE(tips->helpEvent(nullptr, tree, QStyleOptionViewItem(), tree->model()->index(0, 2)));
    EXPECT_FALSE(tips->helpEvent(&e, nullptr, QStyleOptionViewItem(), tree->model()->index(0, 2)));
    // Hides any tip that is still showing so that it does not carry into later tests.
    QToolTip::hideText();
}

} // namespace
