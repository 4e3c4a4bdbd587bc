// The pin dialog (a block identifier or an input text typed through its validators) and the
// read-only listing of generated blocks: their forms, what can be typed, and how they close.
#include "gui/pages/program/gen_blocks_dlg.h"
#include "gui/pages/program/key_press_eater.h"
#include "gui/pages/program/pin_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QValidator>

#include <string>
#include <vector>

namespace {

// Looks up a descendant of type T by object name. If it is missing, a non-fatal failure naming it
// is recorded and null is returned, so the report says which widget was absent before any later
// use.
template <class T>
T* child(QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// What ends up in the field when the keys of typed are pressed one after another.
QString typed_into(int input, const QString& typed)
{
    // The start text is empty and the input index is taken as given. The tests use -1 for the
    // block identifier and 0 and up for inputs.
    pin_dlg dlg(nullptr, QString(), input);
    auto* field = child<QLineEdit>(dlg, "name");
    // Key events carrying each character, also those no key of the test keyboard has.
    for (const QChar c : typed) {
        // Key code 0 with the character as the event text means the line edit inserts the text
        // itself, so whether it stays depends on the field's validator and length limit, not on a
        // keyboard layout.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
    // Reads back through the dialog rather than the field. The form test shows both give the same
    // text.
    return dlg.text();
}

} // namespace

TEST(pin_dialog, form_by_object_name)
{
    pin_dlg dlg(nullptr, QStringLiteral("x1"), 0);
    EXPECT_EQ(dlg.objectName(), QStringLiteral("pin_dlg"));
    // This is the size the dialog has right after construction, before it is shown.
    EXPECT_EQ(dlg.size(), QSize(295, 90));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Edit"));
    EXPECT_TRUE(dlg.isModal());
    EXPECT_FALSE(dlg.isSizeGripEnabled());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowTitleHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dlg.windowType(), Qt::Dialog);

    auto* column = child<QVBoxLayout>(dlg, "verticalLayout");
    auto* label = child<QLabel>(dlg, "label");
    auto* row = child<QHBoxLayout>(dlg, "horizontalLayout");
    auto* inv = child<QCheckBox>(dlg, "inv");
    auto* name = child<QLineEdit>(dlg, "name");
    auto* buttons_row = child<QHBoxLayout>(dlg, "horizontalLayout_2");
    auto* buttons = child<QDialogButtonBox>(dlg, "buttonBox");
    // Top to bottom: the label, then a row of the inversion box and the field, then the button
    // row.
    ASSERT_EQ(column->count(), 3);
    EXPECT_EQ(column->itemAt(0)->widget(), label);
    EXPECT_EQ(column->itemAt(1)->layout(), row);
    EXPECT_EQ(column->itemAt(2)->layout(), buttons_row);
    ASSERT_EQ(row->count(), 2);
    EXPECT_EQ(row->itemAt(0)->widget(), inv);
    EXPECT_EQ(row->itemAt(1)->widget(), name);
    EXPECT_EQ(inv->text(), QStringLiteral("Inversion"));
    // The inversion box is in the form but is hidden from the start.
    EXPECT_TRUE(inv->isHidden());
    EXPECT_EQ(buttons_row->sizeConstraint(), QLayout::SetMaximumSize);
    ASSERT_EQ(buttons_row->count(), 2);
    EXPECT_NE(buttons_row->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(buttons_row->itemAt(0)->spacerItem()->sizeHint(), QSize(40, 20));
    EXPECT_EQ(buttons_row->itemAt(0)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(buttons_row->itemAt(1)->widget(), buttons);
    // With stretch 20 against 1, nearly all spare width goes to the spacer, so the centered button
    // box stays at the right side.
    EXPECT_EQ(buttons_row->stretch(0), 20);
    EXPECT_EQ(buttons_row->stretch(1), 1);
    EXPECT_EQ(buttons->orientation(), Qt::Horizontal);
    EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_TRUE(buttons->centerButtons());
    EXPECT_EQ(name->text(), QStringLiteral("x1"));
    EXPECT_EQ(dlg.text(), QStringLiteral("x1"));
    EXPECT_NE(name->validator(), nullptr);
    // Owned by the dialog, so the validator is destroyed with it.
    EXPECT_EQ(name->validator()->parent(), &dlg);
}

TEST(pin_dialog, label_names_the_input_or_the_block_identifier)
{
    // An index of -1 names the block identifier. Any other index n shows "Input n+1", for example
    // 4 gives "Input 5" and 31 gives "Input 32".
    const std::pair<int, const char*> cases[] = {{-1, "Block id"}, {0, "Input 1"}, {4, "Input 5"}, {31, "Input 32"}};
    for (const auto& c : cases) {
        pin_dlg dlg(nullptr, QString(), c.first);
        EXPECT_EQ(child<QLabel>(dlg, "label")->text(), QString::fromUtf8(c.second)) << c.first;
    }
}

TEST(pin_dialog, what_can_be_typed)
{
    struct typing_case {
        int input;
        const char* typed;
        const char* kept;
    };
    // Typing 32 letters keeps 31, because the 32nd key press is refused.
    const std::string a32(32, 'a');
    const std::string a31(31, 'a');
    // Each refused character is dropped on its own and later ones still go in. For example, "1abc"
    // loses only the leading digit, since an identifier may not start with one, and "a-b.c" keeps
    // "abc".
    const std::vector<typing_case> cases = {
        // A block identifier: a letter first, then letters, digits and underscores.
        {-1, "pump_2", "pump_2"},
        {-1, "1abc", "abc"},
        {-1, "_x", "x"},
        {-1, "a-b.c", "abc"},
        {-1, a32.c_str(), a31.c_str()},
        // An input: letters, digits, "_", "-", "," and "." only; nothing that would split or
        // change the block's line of program text.
        {0, "AI1.2", "AI1.2"},
        {0, "-0,25", "-0,25"},
        {0, "arg1_speed", "arg1_speed"},
        {2, "x;y", "xy"},
        {2, "a=b<c[d]", "abcd"},
        {2, "/:?@^\\", ""},
        {2, "a b", "ab"},
        {2, "\xc3\xa4\xd0\xb6", ""},
        {2, a32.c_str(), a31.c_str()},
    };
    // Every case types into a fresh dialog, so nothing carries over from the case before.
    for (const typing_case& c : cases)
        EXPECT_EQ(typed_into(c.input, QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.input << " " << c.typed;
}

TEST(pin_dialog, ok_takes_the_field_as_it_is_and_cancel_or_escape_leave)
{
    struct closing_case {
        const char* what;
        int result;
    };
    const closing_case cases[] = {{"ok", QDialog::Accepted}, {"cancel", QDialog::Rejected}, {"escape", QDialog::Rejected}};
    for (const closing_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog starts at "pump" in identifier mode, and the field is cleared before closing.
        pin_dlg dlg(nullptr, QStringLiteral("pump"), -1);
        // The dialog is shown so the clicks and the Escape key reach real widgets, and so hiding
        // can be checked afterwards.
        dlg.show();
        auto* name = child<QLineEdit>(dlg, "name");
        // The field may be emptied, also for the identifier: OK takes it so.
        name->clear();
        auto* buttons = child<QDialogButtonBox>(dlg, "buttonBox");
        const std::string what = c.what;
        if (what == "ok")
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        else if (what == "cancel")
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        else
            QTest::keyClick(name, Qt::Key_Escape);
        // OK gives Accepted, while Cancel and Escape give Rejected.
        EXPECT_EQ(dlg.result(), c.result);
        EXPECT_FALSE(dlg.isVisible());
        // The text stays empty in all three cases, so neither Cancel nor Escape restores "pump",
        // and OK does not check that the field is non-empty.
        EXPECT_EQ(dlg.text(), QString());
    }
}

TEST(generated_blocks_dialog, form_by_object_name)
{
    gen_blocks_dlg dlg(nullptr, QStringLiteral("block1 = AND(DI1.1; DI1.2)\nblock2 = OR(block1)"));
    EXPECT_EQ(dlg.objectName(), QStringLiteral("gen_blocks_dlg"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Generated blocks"));
    EXPECT_TRUE(dlg.isEnabled());
    EXPECT_EQ(dlg.size(), QSize(374, 422));
    EXPECT_FALSE(dlg.isSizeGripEnabled());
    // The maximum height is checked again below by resizing past it.
    EXPECT_EQ(dlg.maximumHeight(), 700);
    const Qt::WindowFlags flags = dlg.windowFlags();
    for (Qt::WindowType f : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::CustomizeWindowHint, Qt::WindowCloseButtonHint})
        EXPECT_TRUE(flags & f) << f;
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

    auto* column = child<QVBoxLayout>(dlg, "verticalLayout");
    // The listing is a plain text edit, even though its object name is "label".
    auto* view = child<QPlainTextEdit>(dlg, "label");
    auto* status = child<QLabel>(dlg, "status");
    auto* row = child<QHBoxLayout>(dlg, "horizontalLayout");
    auto* close = child<QPushButton>(dlg, "close");
    ASSERT_EQ(column->count(), 3);
    EXPECT_EQ(column->itemAt(0)->widget(), view);
    EXPECT_EQ(column->itemAt(1)->widget(), status);
    EXPECT_EQ(column->itemAt(2)->layout(), row);
    ASSERT_EQ(row->count(), 2);
    EXPECT_EQ(row->itemAt(0)->spacerItem()->sizeHint(), QSize(40, 20));
    EXPECT_EQ(row->itemAt(0)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(row->itemAt(1)->widget(), close);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_TRUE(view->isReadOnly());
    EXPECT_EQ(view->toPlainText(), QStringLiteral("block1 = AND(DI1.1; DI1.2)\nblock2 = OR(block1)"));

    // The key filter of the program's text views watches the listing and reports into the
    // status line.
    auto* eater = dlg.findChild<KeyPressEater*>();
    // The filter is a child of the dialog, points at the status label, and starts with no search
    // text.
    ASSERT_NE(eater, nullptr);
    EXPECT_EQ(eater->parent(), &dlg);
    EXPECT_EQ(eater->status, status);
    EXPECT_TRUE(eater->search_text.isEmpty());

    // Never higher than 700.
    dlg.resize(374, 1200);
    // A requested height of 1200 is clamped to the maximum of 700.
    EXPECT_EQ(dlg.height(), 700);
}

TEST(generated_blocks_dialog, the_listing_is_read_only_but_can_be_copied)
{
    // Tags, "~", "//" and "&" would change or vanish if the text were treated as markup, so
    // getting it back unchanged shows it is held as plain text.
    const QString text = QStringLiteral("<b>block1</b> = AND(DI1.1; ~DI1.2) // & more");
    gen_blocks_dlg dlg(nullptr, text);
    dlg.show();
    auto* view = child<QPlainTextEdit>(dlg, "label");
    EXPECT_EQ(view->toPlainText(), text) << "plain text, never markup";
    view->setFocus();
    // Typing, Delete and Backspace leave the text as it was, because the view is read-only.
    QTest::keyClicks(view, QStringLiteral("typed"));
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(view->toPlainText(), text);

    // The clipboard is emptied first, so the comparison below can only pass if Ctrl+C really
    // copied the selection.
    QApplication::clipboard()->clear();
    view->selectAll();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text);

    // The Close button hides the dialog with the Rejected result.
    QTest::mouseClick(child<QPushButton>(dlg, "close"), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(generated_blocks_dialog, an_empty_listing)
{
    gen_blocks_dlg dlg(nullptr, QString());
    dlg.show();
    EXPECT_TRUE(child<QPlainTextEdit>(dlg, "label")->toPlainText().isEmpty());
    // An empty listing keeps the default size.
    EXPECT_EQ(dlg.size(), QSize(374, 422));
}
