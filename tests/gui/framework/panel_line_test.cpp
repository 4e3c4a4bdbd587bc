// Panel line fields: a control character pasted, dropped in by an input method, or set
// becomes a blank at once; the user's change still counts as an edit; a field's own validator
// judges the blanked text; a multi-line edit and a property sheet's panel text keep the rule.
#include "gui/framework/multi_line_edit.h"
#include "gui/framework/panel_line.h"
#include "gui/framework/property_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// "a<Tab>b<LF>c<CR><DEL>d" with each control character where the blanked text shows a blank.
const QString& controls()
{
    static const QString text = QStringLiteral("a\tb\nc\r") + QChar(0x7F) + QStringLiteral("d") + QChar(0x1F);
    return text;
}

class panel_line_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        top_.resize(300, 100);
        top_.show();
        QApplication::setActiveWindow(&top_);
    }
    // Ctrl+V into the field, all of it replaced.
    static void paste(QLineEdit& field, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        field.setFocus();
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    }

    QWidget top_;
};

TEST_F(panel_line_test, the_text_keeps_every_character_but_the_control_ones)
{
    QLineEdit field(&top_);
    keep_panel_line(field);
    field.setText(controls());
    EXPECT_EQ(field.text(), QStringLiteral("a b c  d "));
    const QString kept = QStringLiteral("Насос   ") + QChar(0x80) + QStringLiteral("<&>");
    field.setText(kept);
    EXPECT_EQ(field.text(), kept);
}

TEST_F(panel_line_test, a_pasted_or_composed_control_character_is_an_edited_blank)
{
    auto* field = new QLineEdit(&top_);
    keep_panel_line(*field);
    keep_panel_line(*field); // once is enough
    EXPECT_NE(qobject_cast<const panel_line_validator*>(field->validator()), nullptr);
    QSignalSpy edited(field, &QLineEdit::textEdited);

    paste(*field, controls());
    EXPECT_EQ(field->text(), QStringLiteral("a b c  d "));
    EXPECT_EQ(field->cursorPosition(), field->text().size());
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.takeFirst().at(0).toString(), QStringLiteral("a b c  d "));
    // The line edit puts a rewritten text in place as if set; the user changed it all the same.
    EXPECT_TRUE(field->isModified());

    // An input method's commit string takes the same way.
    field->setModified(false);
    field->setCursorPosition(1);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\t\n"));
    QApplication::sendEvent(field, &commit);
    EXPECT_EQ(field->text(), QStringLiteral("a   b c  d "));
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_TRUE(field->isModified());
    EXPECT_EQ(edited.count(), 1);

    // A set text shows as the panel shows it, and is no edit.
    edited.clear();
    field->setModified(false);
    field->setText(QStringLiteral("x\ty"));
    EXPECT_EQ(field->text(), QStringLiteral("x y"));
    EXPECT_EQ(edited.count(), 0);
    EXPECT_FALSE(field->isModified());
}

TEST_F(panel_line_test, a_field_keeps_its_own_validator_judging_the_blanked_text)
{
    auto* field = new QLineEdit(&top_);
    field->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[a-z ]{0,4}")), field));
    keep_panel_line(*field);
    const auto* rule = qobject_cast<const panel_line_validator*>(field->validator());
    ASSERT_NE(rule, nullptr);
    EXPECT_NE(qobject_cast<const QRegExpValidator*>(rule->own()), nullptr);

    paste(*field, QStringLiteral("a\tb"));
    EXPECT_EQ(field->text(), QStringLiteral("a b"));
    // Refused by the field's own validator, blanked or not: the text stays.
    paste(*field, QStringLiteral("a\tbcde"));
    EXPECT_EQ(field->text(), QStringLiteral("a b"));
    paste(*field, QStringLiteral("A\tB"));
    EXPECT_EQ(field->text(), QStringLiteral("a b"));
}

TEST_F(panel_line_test, every_line_of_a_multi_line_edit_is_a_panel_line)
{
    auto* edit = new MultiLineEdit(&top_);
    edit->set_lines(2);
    edit->set_max_length(10);
    QSignalSpy edited(edit, &MultiLineEdit::textEdited);

    // Set: cut into lines first, as the device shows the text, then blanked; no edit.
    edit->set_text(QStringLiteral("a\tb       line1\nline2"));
    EXPECT_EQ(edit->line(0)->text(), QStringLiteral("a b"));
    EXPECT_EQ(edit->line(1)->text(), QStringLiteral("line1 line"));
    EXPECT_EQ(edit->text(), QStringLiteral("a b       line1 line"));
    EXPECT_EQ(edited.count(), 0);

    // Pasted into either line, cut to the line's length.
    paste(*edit->line(1), QStringLiteral("0x7FFF\t\n"));
    EXPECT_EQ(edit->text(), QStringLiteral("a b       0x7FFF    "));
    paste(*edit->line(0), QStringLiteral("line1\nline2"));
    EXPECT_EQ(edit->text(), QStringLiteral("line1 line0x7FFF    "));
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited.at(1).at(0).toString(), QStringLiteral("line1 line"));
}

TEST_F(panel_line_test, a_property_sheets_panel_text_keeps_its_pattern_and_the_rule)
{
    QtVariantPropertyManager manager;
    property_manager_factory factory;
    QtVariantProperty* text = manager.addProperty(QVariant::String, QStringLiteral("Text"));
    text->setAttribute(QStringLiteral("regExp"), QRegExp(QStringLiteral(".{0,5}")));
    text->setAttribute(QStringLiteral("panelText"), true);
    QtVariantProperty* plain = manager.addProperty(QVariant::String, QStringLiteral("Plain"));
    plain->setAttribute(QStringLiteral("regExp"), QRegExp(QStringLiteral(".{0,5}")));

    auto* line = qobject_cast<QLineEdit*>(factory.createEditor(&manager, text, &top_));
    ASSERT_NE(line, nullptr);
    line->show();
    paste(*line, QStringLiteral("a\tb"));
    EXPECT_EQ(line->text(), QStringLiteral("a b"));
    EXPECT_EQ(text->value().toString(), QStringLiteral("a b"));
    paste(*line, QStringLiteral("a\tbcdefg"));
    EXPECT_EQ(text->value().toString(), QStringLiteral("a b"));

    // A value set in the sheet shows blanked and stays the property's until edited.
    text->setValue(QStringLiteral("x\ny"));
    EXPECT_EQ(line->text(), QStringLiteral("x y"));
    EXPECT_EQ(text->value().toString(), QStringLiteral("x\ny"));

    // A new pattern goes inside the rule; a text that is no panel text keeps what it gets.
    text->setAttribute(QStringLiteral("regExp"), QRegExp(QStringLiteral(".{0,2}")));
    paste(*line, QStringLiteral("a\tb"));
    EXPECT_EQ(text->value().toString(), QStringLiteral("x\ny"));
    paste(*line, QStringLiteral("\t"));
    EXPECT_EQ(text->value().toString(), QStringLiteral(" "));
    auto* plain_line = qobject_cast<QLineEdit*>(factory.createEditor(&manager, plain, &top_));
    ASSERT_NE(plain_line, nullptr);
    plain_line->show();
    paste(*plain_line, QStringLiteral("a\tb"));
    EXPECT_EQ(plain->value().toString(), QStringLiteral("a\tb"));
}

} // namespace
