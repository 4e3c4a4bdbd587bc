/*
 * Tests TreeBox, which combines a line edit with a completer, a tool button, a clear button and a
 * tree popup showing a proxy_model over the zelta7 root. The fixture builds a box limited to
 * analog inputs and records valueChanged and activated in the order they fire. The tests drive the
 * box through set_value, treebox_set_signal, keys, focus-out, drag and drop, tree clicks, clear
 * and paste. Each test checks the selected reference, the line text and the exact signal sequence.
 * The static popup_geometry is tested on its own, and once more against a shown box.
 */
#include "gui/framework/mime_data.h"
#include "gui/framework/tree_box.h"
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"

#include "support/gui_host_window.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/channels.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QPointer>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <stdexcept>

namespace {

class tree_box_test : public ::testing::Test {
protected:
    tree_box_test()
    {
        // The first analog input gets the program identifier Temp1, which the paste tests look up.
        root.prog.set_prog_id(cnumber::from_channel(ai(0, 0)), "Temp1");
        box = new TreeBox(&window);
        auto* proxy = new proxy_model(nullptr, proxy_model::analog_inputs);
        proxy->setSourceModel(new unit_model(nullptr, &root, false));
        // set_model deletes a replaced model, as a later test shows. So the proxy, created without
        // a parent, goes with the box. With one program identifier set, the completion list has
        // one row.
        box->set_model(proxy, proxy->completion_list());
        QObject::connect(box, &TreeBox::valueChanged, [this] { emitted.push_back("valueChanged"); });
        QObject::connect(box, &TreeBox::activated, [this] { emitted.push_back("activated"); });
        window.setCentralWidget(box);
        window.resize(300, 40);
    }

    // group indexes the analog-input groups and i indexes the channels in that group. The
    // static_cast relies on every child there being an analog_input.
    const analog_input& ai(std::size_t group, std::size_t i) const
    {
        return static_cast<const analog_input&>(root.chans.analog_inputs().child(group).child(i));
    }
    static QString text_of(const cnumber& c) { return QString::fromStdString(c.to_text()); }
    // Indexes are zero-based while the text counts from one: ref_text(10, 7) is AI11.8.
    QString ref_text(std::size_t group, std::size_t i) const { return text_of(cnumber::from_channel(ai(group, i))); }
    void press(int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(box->line(), Qt::Key(key), m);
        // processEvents lets the events the box posts for a key, such as complete_event and
        // accept_event, run before the test checks anything.
        QApplication::processEvents();
    }

    // The recorder outlives the window: closing the window takes the focus from the box,
    // whose focus-out handler still selects and signals.
    std::vector<std::string> emitted;
    zelta7 root;
    test::host_window window;
    // A raw pointer; as the central widget, the box belongs to the window.
    TreeBox* box;
};

TEST_F(tree_box_test, a_reference_selects_its_item_and_shows_its_name)
{
    // With UserRole the value is a reference. The line shows the channel's display name, while
    // current_text gives the reference back.
    box->set_value(ref_text(2, 3), Qt::UserRole);
    ASSERT_TRUE(box->current_index().isValid());
    EXPECT_EQ(box->line()->text().toStdString(), ai(2, 3).display_name());
    EXPECT_EQ(box->current_text(), ref_text(2, 3));
    EXPECT_EQ(treebox_get_signal(*box), cnumber::from_channel(ai(2, 3)));
    EXPECT_TRUE(emitted.empty()); // set_value emits nothing

    // With DisplayRole, a text that matches no item leaves no current index and is kept as it is.
    box->set_value(QStringLiteral("XYZ"), Qt::DisplayRole);
    EXPECT_FALSE(box->current_index().isValid());
    EXPECT_EQ(box->line()->text(), QStringLiteral("XYZ"));
    EXPECT_EQ(box->current_text(), QStringLiteral("XYZ"));
}

TEST_F(tree_box_test, set_signal_shows_groups_and_clears_for_invalid_references)
{
    // Unlike set_value, treebox_set_signal emits valueChanged, once. A group reference is selected
    // like a channel.
    treebox_set_signal(*box, cnumber::from_group(41));
    ASSERT_TRUE(box->current_index().isValid());
    EXPECT_EQ(box->current_text(), text_of(cnumber::from_group(41)));
    EXPECT_EQ(emitted, std::vector<std::string> { "valueChanged" });
    EXPECT_FALSE(box->clear_button()->isHidden());

    treebox_set_signal(*box, cnumber());
    EXPECT_TRUE(box->line()->text().isEmpty());
    EXPECT_FALSE(box->current_index().isValid());
    EXPECT_FALSE(box->clear_button()->isHidden()); // the empty line is not the "None" text
    // With empty values refused, an empty line hides the clear button.
    box->set_allow_empty(false);
    treebox_set_signal(*box, cnumber());
    EXPECT_TRUE(box->clear_button()->isHidden());
}

TEST_F(tree_box_test, set_signal_connects_navigation_to_the_main_window_once)
{
    // The box is set twice but navigates once, so the connection is made only once. The navigation
    // uses the latest reference, group 41.
    treebox_set_signal(*box, cnumber::from_group(40));
    treebox_set_signal(*box, cnumber::from_group(41));
    window.clear_calls();
    static_cast<tbutton*>(box->tool_button())->on_change_chan();
    ASSERT_EQ(window.call_names(), std::vector<std::string> { "navigate" });
    EXPECT_EQ(QString::fromStdString(window.calls()[0].text), text_of(cnumber::from_group(41)));
}

TEST_F(tree_box_test, return_accepts_valid_text_and_an_empty_line_when_allowed)
{
    window.show();
    // Under this pattern "nonsense" is refused silently. A valid reference emits valueChanged
    // twice and then activated.
    box->set_pattern(QStringLiteral("AI\\d+\\.\\d+"));
    box->line()->setFocus();
    box->line()->setText(QStringLiteral("nonsense"));
    press(Qt::Key_Return);
    EXPECT_TRUE(emitted.empty());

    box->line()->setText(ref_text(1, 1));
    press(Qt::Key_Return);
    EXPECT_EQ(emitted, (std::vector<std::string> { "valueChanged", "valueChanged", "activated" }));
    EXPECT_EQ(box->current_text(), ref_text(1, 1));

    emitted.clear();
    box->line()->clear();
    press(Qt::Key_Return);
    EXPECT_EQ(emitted, (std::vector<std::string> { "valueChanged", "activated" }));
    box->set_allow_empty(false);
    emitted.clear();
    press(Qt::Key_Return); // an empty text against the pattern: refused
    EXPECT_TRUE(emitted.empty());
}

// Space and Return reach the box as its own events, handled after the key.
class custom_events : public QObject {
public:
    // Only event types from QEvent::User up are recorded. Returning false lets the box still
    // handle them.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() >= QEvent::User)
            types.push_back(e->type());
        return false;
    }
    std::vector<int> types;
};

TEST_F(tree_box_test, space_and_return_post_the_boxs_events)
{
    window.show();
    box->line()->setFocus();
    ASSERT_NE(box->line()->completer(), nullptr);
    EXPECT_EQ(box->line()->completer()->model()->rowCount(), 1);
    custom_events seen;
    box->installEventFilter(&seen);
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    // Space posts complete_event and Return posts accept_event, in key order.
    EXPECT_EQ(seen.types, (std::vector<int> { TreeBox::complete_event, TreeBox::accept_event }));
}

TEST_F(tree_box_test, completion_and_focus_out_take_the_reference_at_the_head)
{
    const QString completion = QString::fromStdString(ai(0, 0).display_name());
    // on_completer keeps the reference at the head of a completion and drops the rest: "AI11.8
    // Long name" gives AI11.8. A channel's display name also resolves to its reference.
    box->on_completer(ref_text(10, 7) + QStringLiteral(" Long name"));
    EXPECT_EQ(box->current_text(), ref_text(10, 7)); // seven characters: AI11.8
    box->on_completer(completion);
    EXPECT_EQ(box->current_text(), ref_text(0, 0));

    window.show();
    box->line()->setFocus();
    box->line()->setText(ref_text(3, 4) + QStringLiteral("xx"));
    // On focus-out, a reference followed by extra characters is cut back to the reference. REG1,
    // which this analog-input box cannot select, stays on the line untouched.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box->line(), &out);
    EXPECT_EQ(box->current_text(), ref_text(3, 4));
    box->line()->setText(QStringLiteral("REG1"));
    QApplication::sendEvent(box->line(), &out);
    EXPECT_EQ(box->line()->text(), QStringLiteral("REG1"));
}

TEST_F(tree_box_test, drops_take_valid_references_and_refuse_others_on_entering)
{
    box->set_pattern(QStringLiteral("AI\\d+\\.\\d+"));
    unit_mime_data own(cnumber::from_channel(ai(5, 5)));
    // Own mime data with a matching reference is accepted on entering. The drop then selects it
    // and emits valueChanged, activated, valueChanged.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &own, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &own, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(treebox_get_signal(*box), cnumber::from_channel(ai(5, 5)));
    EXPECT_EQ(emitted, (std::vector<std::string> { "valueChanged", "activated", "valueChanged" }));

    QMimeData foreign;
    foreign.setText(QStringLiteral("not a reference"));
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    // The event starts out refused, so the check passes only if the box does not accept foreign
    // text.
    refused.setAccepted(false);
    QApplication::sendEvent(box, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(tree_box_test, a_tree_click_selects_an_item_and_closes_the_popup)
{
    window.show();
    // A channel click closes the popup. A group click under a channel-only pattern selects nothing
    // and expands the collapsed group instead.
    box->on_tool_button_clicked();
    EXPECT_TRUE(box->popup()->isVisible());
    const QModelIndex channel = static_cast<proxy_model*>(box->tree()->model())->index_of(&ai(0, 2));
    ASSERT_TRUE(channel.isValid());
    box->on_tree_clicked(channel);
    EXPECT_FALSE(box->popup()->isVisible());
    EXPECT_EQ(emitted, (std::vector<std::string> { "valueChanged", "valueChanged", "activated" }));
    EXPECT_EQ(box->current_text(), ref_text(0, 2));

    box->set_pattern(QStringLiteral("AI\\d+\\.\\d+"));
    emitted.clear();
    const QModelIndex group = channel.parent();
    box->tree()->collapse(group);
    box->on_tree_clicked(group);
    EXPECT_TRUE(emitted.empty());
    EXPECT_TRUE(box->tree()->isExpanded(group));
}

TEST_F(tree_box_test, clear_empties_the_line_and_the_idle_flag_survives_exceptions)
{
    box->set_value(ref_text(0, 1), Qt::UserRole);
    bool idle_inside = true;
    // TreeBox::idle reads false while the activated handlers run inside on_clear, and on_clear
    // emits activated before valueChanged.
    auto connection = QObject::connect(box, &TreeBox::activated, [&] { idle_inside = TreeBox::idle; });
    box->on_clear();
    QObject::disconnect(connection);
    EXPECT_FALSE(idle_inside);
    EXPECT_TRUE(TreeBox::idle);
    EXPECT_TRUE(box->line()->text().isEmpty());
    EXPECT_EQ(emitted, (std::vector<std::string> { "activated", "valueChanged" }));

    connection = QObject::connect(box, &TreeBox::activated, [] { throw std::runtime_error("page refused"); });
    // The flag is restored even when a handler throws out of on_clear.
    EXPECT_THROW(box->on_clear(), std::runtime_error);
    QObject::disconnect(connection);
    EXPECT_TRUE(TreeBox::idle);
}

TEST_F(tree_box_test, set_model_keeps_the_model_it_shows_and_deletes_the_one_before)
{
    // QPointer turns null when the model is deleted. Passing the shown model again keeps it, while
    // a new model deletes it.
    QPointer<QAbstractItemModel> shown = box->tree()->model();
    box->set_model(shown, {});
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(box->tree()->model(), shown.data());
    box->set_model(new QStandardItemModel, {});
    EXPECT_TRUE(shown.isNull());
}

TEST_F(tree_box_test, paste_tries_the_reference_then_the_program_identifier)
{
    window.show();
    box->line()->setFocus();
    QClipboard* clipboard = QApplication::clipboard();

    // A foreign text and an empty clipboard select nothing.
    for (const QString& text : { QStringLiteral("no such thing"), QString() }) {
        if (text.isEmpty())
            clipboard->clear();
        else
            clipboard->setText(text);
        emitted.clear();
        press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_FALSE(box->current_index().isValid()) << text.toStdString();
        EXPECT_EQ(emitted, (std::vector<std::string> { "valueChanged", "valueChanged" })) << text.toStdString();
    }
    EXPECT_TRUE(box->line()->text().isEmpty());

    // A reference text: found by the first select; the second, finding no identifier, leaves
    // the text, which the line's own paste then completes.
    emitted.clear();
    clipboard->setText(ref_text(1, 2));
    // Shift+Insert pastes like Ctrl+V.
    press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(emitted, (std::vector<std::string> { "valueChanged", "valueChanged" }));
    EXPECT_TRUE(box->line()->text().startsWith(ref_text(1, 2)));

    // A program identifier: the second select (role 257) finds the channel named by it. The
    // line keeps the channel's name in focus when the window goes, as the crash needed.
    emitted.clear();
    clipboard->setText(QStringLiteral("Temp1"));
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(treebox_get_signal(*box), cnumber::from_channel(ai(0, 0)));
    EXPECT_EQ(emitted, (std::vector<std::string> { "valueChanged", "valueChanged" }));
    EXPECT_TRUE(box->line()->hasFocus());
}

// The paste of a box inside a property sheet, whose value change makes the sheet rebuild and
// drop the editor while its key handler still runs.
TEST_F(tree_box_test, a_box_deleted_by_its_own_paste_goes_quietly)
{
    window.show();
    box->line()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("Temp1"));
    QPointer<TreeBox> watched = box;
    // box is the receiver context. deleteLater only queues the deletion, and sendPostedEvents with
    // DeferredDelete carries it out, so the QPointer shows it is gone.
    QObject::connect(box, &TreeBox::valueChanged, box, [this] { box->deleteLater(); });
    press(Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

// anchor is the global point under the line's left edge, where the popup's top-left goes when it
// opens below. line_top is the line's top y, and expected is the popup's rectangle.
struct placement_case {
    const char* what;
    QPoint anchor;
    int line_top;
    int popup_width;
    QSize screen;
    QRect expected;
};

TEST(tree_box_popup, opens_below_else_above_aligned_and_clipped)
{
    // line edit 100 wide, button 20 wide
    const QSize screen(800, 600);
    // With a 207-high popup, below fits at y 100 because 100 + 207 ≤ 600. At y 500 it does not, so
    // the popup ends one pixel above the line: 480 − 208 = 272. A popup wider than the line ends
    // at the button's right: 300 + 100 + 20 − 200 = 220. Clipping at the left edge gives 50 + 120
    // − 300 = −130, so x is 0 and the width 170. At the top the height shrinks to line_top − 1,
    // which is 129.
    const placement_case cases[] = {
        { "below", { 10, 100 }, 80, 100, screen, { 10, 100, 100, 207 } },
        { "above, narrow: line's left edge", { 10, 500 }, 480, 100, screen, { 10, 272, 100, 207 } },
        { "above, wide: right edge at the button's", { 300, 500 }, 480, 200, screen, { 220, 272, 200, 207 } },
        { "too wide for the right edge: above, shifted", { 700, 100 }, 80, 300, screen, { 520, 0, 300, 79 } },
        { "clipped at the left edge", { 50, 500 }, 480, 300, screen, { 0, 272, 170, 207 } },
        { "clipped at the top of a low screen", { 10, 250 }, 230, 100, QSize(800, 300), { 10, 22, 100, 207 } },
        { "clipped at the top", { 10, 150 }, 130, 100, QSize(800, 300), { 10, 0, 100, 129 } },
    };
    for (const placement_case& c : cases)
        EXPECT_EQ(TreeBox::popup_geometry(c.anchor, c.line_top, c.popup_width, 100, 20, c.screen), c.expected)
            << c.what;
}

TEST(tree_box_popup, a_real_box_opens_its_popup_below_the_line)
{
    // A shown box places its popup exactly at the line's bottom-left, as wide as the line and
    // popup_height high.
    QWidget top;
    auto* box = new TreeBox(&top);
    box->setGeometry(0, 0, 200, 24);
    top.move(20, 20);
    top.resize(220, 40);
    top.show();
    box->show_popup();
    const QPoint anchor = box->line()->mapToGlobal(box->line()->rect().bottomLeft());
    EXPECT_EQ(box->popup()->geometry().topLeft(), anchor);
    EXPECT_EQ(box->popup()->height(), TreeBox::popup_height);
    EXPECT_EQ(box->popup()->width(), box->line()->width());
}

} // namespace
