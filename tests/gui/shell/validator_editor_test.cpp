/*
 * Tests the editor that shows a validator store in the dock, and the delegate that paints each
 * message's kind. The editor builds a fresh model for each store it is given and deletes the model
 * it replaces. update_model rebuilds the model after the owner changes the store. clear drops the
 * model, the store and the current message. A click on any cell sets the current message and emits
 * select once. The delegate is checked by painting into an image and comparing it pixel for pixel
 * with an image that holds only the expected icon.
 */
#include "gui/shell/validator_editor.h"

#include "common/validator.h"
#include "gui/framework/auto_tooltip_delegate.h"
#include "gui/shell/validator_delegate.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

#include <string>

namespace {

// Each source is "source of " followed by the text, so the fields differ between messages.
validator store_of(std::initializer_list<std::pair<std::uint32_t, const char*>> messages)
{
    validator v;
    for (const auto& m : messages) {
        validator_message vm;
        vm.kind = m.first;
        vm.text = m.second;
        vm.source = "source of " + vm.text;
        v.messages.push_back(vm);
    }
    return v;
}

TEST(validator_editor, shows_a_new_model_for_each_store_and_nothing_once_cleared)
{
    validator first = store_of({ { 1, "e1" }, { 0, "w1" } });
    validator second = store_of({ { 0, "a" }, { 0, "b" }, { 1, "c" } });
    validator_editor editor;
    auto* tree = editor.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->hasAutoScroll());
    EXPECT_FALSE(tree->rootIsDecorated());
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Before any store is set, update_model leaves the view without a model.
    editor.update_model();
    EXPECT_EQ(tree->model(), nullptr) << "no store, no model";

    editor.set_validator(&first);
    // A QPointer turns null once its object is destroyed, which is how the test sees the replaced
    // model deleted.
    QPointer<QAbstractItemModel> first_model = tree->model();
    ASSERT_FALSE(first_model.isNull());
    EXPECT_EQ(first_model->rowCount(), 2);
    EXPECT_EQ(first_model->columnCount(), 3);
    EXPECT_NE(qobject_cast<validator_delegate*>(tree->itemDelegateForColumn(0)), nullptr);
    EXPECT_NE(qobject_cast<AutoToolTipDelegate*>(tree->itemDelegateForColumn(2)), nullptr);

    editor.set_validator(&second);
    QPointer<QAbstractItemModel> second_model = tree->model();
    EXPECT_TRUE(first_model.isNull()) << "the replaced model is gone";
    ASSERT_FALSE(second_model.isNull());
    EXPECT_EQ(second_model->rowCount(), 3);
    // Column 2 holds the message text, so row 2 of second reads c.
    EXPECT_EQ(second_model->index(2, 2).data().toString(), QStringLiteral("c"));
    EXPECT_EQ(editor.store(), &second);

    // The store grew: the owner asks for a new model.
    second.messages.push_back(second.messages.front());
    editor.update_model();
    EXPECT_TRUE(second_model.isNull());
    EXPECT_EQ(tree->model()->rowCount(), 4);

    QPointer<QAbstractItemModel> last_model = tree->model();
    // clear also resets current_message, so its object and its text are both empty afterwards.
    editor.clear();
    EXPECT_EQ(tree->model(), nullptr);
    EXPECT_TRUE(last_model.isNull());
    EXPECT_EQ(editor.store(), nullptr);
    EXPECT_EQ(editor.current_message().object, nullptr);
    EXPECT_TRUE(editor.current_message().text.empty());
    // With no store left, update_model builds nothing.
    editor.update_model();
    EXPECT_EQ(tree->model(), nullptr);
}

TEST(validator_editor, a_click_on_a_row_asks_to_go_to_its_message)
{
    validator store = store_of({ { 1, "first" }, { 0, "second" }, { 0, "third" } });
    validator_editor editor;
    // The editor is shown at a fixed size and exposed, so that visualRect gives cells on screen
    // for the clicks to reach.
    editor.resize(635, 404);
    editor.set_validator(&store);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* tree = editor.findChild<QTreeView*>(QStringLiteral("treeView"));
    QSignalSpy select(&editor, &validator_editor::select);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
        tree->visualRect(tree->model()->index(1, 1)).center());
    // One click gives one select signal, and current_message follows the clicked row whether the
    // click is in column 1 or column 0.
    EXPECT_EQ(select.count(), 1);
    EXPECT_EQ(editor.current_message().text, "second");

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
        tree->visualRect(tree->model()->index(2, 0)).center());
    EXPECT_EQ(select.count(), 2);
    EXPECT_EQ(editor.current_message().text, "third");
}

// The icon of the row's kind, decoration-high and square, half its height in from the cell's
// left edge; nothing else, not even the selection's background.
TEST(validator_delegate, paints_the_kind_icon_and_nothing_else)
{
    // Column 0 holds the kind: 1 draws the error icon, while 0 and 7 both draw the warning icon.
    QStandardItemModel model(3, 3);
    model.setData(model.index(0, 0), 1);
    model.setData(model.index(1, 0), 0);
    model.setData(model.index(2, 0), 7);
    for (int row = 0; row < 3; ++row)
        model.setData(model.index(row, 2), QStringLiteral("text that is never painted"));

    struct row {
        int model_row;
        const char* icon;
        QRect cell;
        QSize decoration;
        QRect expected;
    };
    // The icon's side is the decoration height, and it sits half the decoration width in from the
    // cell's left, at the cell's top. Row 1 shows this: 10 + 20 / 2 = 20, side 16. Row 2 gives 4 +
    // 24 / 2 = 16, side 24.
    const row rows[] = {
        { 0, ":/images/error.png", QRect(0, 0, 64, 20), QSize(16, 16), QRect(8, 0, 16, 16) },
        { 1, ":/images/warning.png", QRect(10, 5, 100, 30), QSize(20, 16), QRect(20, 5, 16, 16) },
        { 2, ":/images/warning.png", QRect(4, 2, 60, 30), QSize(24, 24), QRect(16, 2, 24, 24) },
    };
    validator_delegate delegate;
    for (const row& r : rows) {
        // Column 2's cell holds only text, yet it must paint the same icon as column 0, so the
        // kind is not taken from the painted cell's own data.
        for (int column : { 0, 2 }) {
            SCOPED_TRACE(std::string(r.icon) + " row " + std::to_string(r.model_row) + " column "
                + std::to_string(column));
            QImage painted(120, 40, QImage::Format_ARGB32);
            painted.fill(Qt::white);
            {
                QPainter p(&painted);
                QStyleOptionViewItem option;
                option.rect = r.cell;
                option.decorationSize = r.decoration;
                // Selected and focused states are set so that the comparison also shows that no
                // selection background or focus frame is painted.
                option.state |= QStyle::State_Selected | QStyle::State_HasFocus;
                delegate.paint(&p, option, model.index(r.model_row, column));
            }
            QImage expected(120, 40, QImage::Format_ARGB32);
            expected.fill(Qt::white);
            {
                QPainter p(&expected);
                const int h = r.decoration.height();
                // The reference image draws the icon at h by h, the decoration height, into the
                // expected rectangle.
                p.drawPixmap(r.expected, QIcon(QLatin1String(r.icon)).pixmap(QSize(h, h)));
            }
            EXPECT_TRUE(painted == expected);
        }
    }

    // An invalid index paints nothing.
    QImage blank(40, 40, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    const QImage before = blank;
    {
        QPainter p(&blank);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 40, 40);
        option.decorationSize = QSize(16, 16);
        // The blank image must come out unchanged after painting an invalid index.
        delegate.paint(&p, option, QModelIndex());
    }
    EXPECT_TRUE(blank == before);
}

} // namespace
