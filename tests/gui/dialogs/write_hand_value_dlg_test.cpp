// The hand value dialog: its form, the fields shown by channel kind, the value rules, the
// number field's validator and the value it hands to the window.
#include "gui/dialogs/write_hand_value_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QValidator>

#include <string>

namespace {

// An output of each kind and channels that take no hand value.
const cnumber hand_ao(120, 1); // AO1.2
// The output of the other kind and three channels that take no hand value: an input of each kind
// and a regulator.
const cnumber hand_do(85, 3);
const cnumber hand_di(2, 0);
const cnumber hand_ai(45, 0);
const cnumber hand_reg(cnumber::regulator_code, 0);

// Reports a missing object name but lets the test continue with the null result.
template <class W>
W* hand_child(write_hand_value_dlg& dlg, const char* name)
{
    W* w = dlg.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QLineEdit* hand_edit(write_hand_value_dlg& d) { return hand_child<QLineEdit>(d, "value"); }
QComboBox* hand_combo(write_hand_value_dlg& d) { return hand_child<QComboBox>(d, "do_value"); }

// The default locale for a scope.
class locale_scope {
public:
    // saved_ is built before this body runs, so it holds the default locale that was in force
    // before, and the destructor puts that back.
    explicit locale_scope(const QLocale& l) { QLocale::setDefault(l); }
    ~locale_scope() { QLocale::setDefault(saved_); }
    locale_scope(const locale_scope&) = delete;
    locale_scope& operator=(const locale_scope&) = delete;

private:
    QLocale saved_;
};

} // namespace

TEST(write_hand_value_dialog, form_names_texts_and_window)
{
    write_hand_value_dlg dlg(nullptr, hand_ao, QStringLiteral("1"), QStringLiteral("AO1.2"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Write hand value"));
    // The requested size is kept unless the layout needs more room, in which case the minimum size
    // hint wins in that dimension.
    EXPECT_EQ(dlg.size(), QSize(378, 71).expandedTo(dlg.minimumSizeHint()));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_TRUE(dlg.isModal());
    EXPECT_FALSE(dlg.isSizeGripEnabled());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowContextHelpButtonHint);

    auto* label = hand_child<QLabel>(dlg, "value_lb");
    EXPECT_EQ(label->text(), QStringLiteral("AO1.2"));
    // The label is the edit's buddy, so its mnemonic moves focus to the edit; the edit takes at
    // most eight characters.
    EXPECT_EQ(label->buddy(), hand_edit(dlg));
    EXPECT_EQ(hand_edit(dlg)->maxLength(), 8);
    EXPECT_EQ(hand_child<QPushButton>(dlg, "write")->text(), QStringLiteral("Write"));
    EXPECT_EQ(hand_child<QPushButton>(dlg, "close")->text(), QStringLiteral("Close"));
    EXPECT_EQ(hand_edit(dlg)->nextInFocusChain(), hand_child<QPushButton>(dlg, "write"));
    EXPECT_EQ(dlg.channel(), hand_ao);
}

TEST(write_hand_value_dialog, fields_and_start_value_by_channel_kind)
{
    struct row {
        const char* what;
        cnumber channel;
        QString current;
        bool edit_shown;
        bool combo_shown;
        QString edit_text;   // analog: the edit's text
        QString combo_text;  // discrete: the chosen caption
        float value;
    };
    // Analog outputs show a current value that parses as a finite number and otherwise "0";
    // discrete outputs pick "on" or "off" only on an exact, case-sensitive match and fall back to
    // "off"; inputs, regulators and a default cnumber show neither field and read as 0.
    const row rows[] = {
        {"analog number", hand_ao, QStringLiteral("12.5"), true, false, QStringLiteral("12.5"), QString(), 12.5f},
        {"analog negative", hand_ao, QStringLiteral("-0.25"), true, false, QStringLiteral("-0.25"), QString(), -0.25f},
        {"analog exponent", hand_ao, QStringLiteral("1e-05"), true, false, QStringLiteral("1e-05"), QString(), 1e-05f},
        {"analog not a number", hand_ao, QStringLiteral("???????"), true, false, QStringLiteral("0"), QString(), 0.0f},
        {"analog nan", hand_ao, QStringLiteral("nan"), true, false, QStringLiteral("0"), QString(), 0.0f},
        {"analog inf", hand_ao, QStringLiteral("-inf"), true, false, QStringLiteral("0"), QString(), 0.0f},
        {"analog status mark", hand_ao, QStringLiteral("^*^*^*^"), true, false, QStringLiteral("0"), QString(), 0.0f},
        {"discrete on", hand_do, QStringLiteral("on"), false, true, QString(), QStringLiteral("on"), 1.0f},
        {"discrete off", hand_do, QStringLiteral("off"), false, true, QString(), QStringLiteral("off"), 0.0f},
        {"discrete unknown", hand_do, QStringLiteral("???????"), false, true, QString(), QStringLiteral("off"), 0.0f},
        {"discrete case differs", hand_do, QStringLiteral("On"), false, true, QString(), QStringLiteral("off"), 0.0f},
        {"discrete input", hand_di, QStringLiteral("on"), false, false, QString(), QString(), 0.0f},
        {"analog input", hand_ai, QStringLiteral("3.5"), false, false, QString(), QString(), 0.0f},
        {"regulator", hand_reg, QStringLiteral("3.5"), false, false, QString(), QString(), 0.0f},
        {"no reference", cnumber(), QStringLiteral("3.5"), false, false, QString(), QString(), 0.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new dialog per row, so every row starts from its own current value.
        write_hand_value_dlg dlg(nullptr, r.channel, r.current, QStringLiteral("name"));
        EXPECT_EQ(hand_edit(dlg)->isVisibleTo(&dlg), r.edit_shown);
        EXPECT_EQ(hand_combo(dlg)->isVisibleTo(&dlg), r.combo_shown);
        if (r.edit_shown) {
            EXPECT_EQ(hand_edit(dlg)->text(), r.edit_text);
        }
        if (r.combo_shown) {
            EXPECT_EQ(hand_combo(dlg)->count(), 2);
            EXPECT_EQ(hand_combo(dlg)->itemText(0), QStringLiteral("on"));
            // The item data is 0 for "on" and 1 for "off", while value() gives 1 for "on" and 0
            // for "off", so the value is not taken from the item data.
            EXPECT_EQ(hand_combo(dlg)->itemData(0).toUInt(), 0u);
            EXPECT_EQ(hand_combo(dlg)->itemText(1), QStringLiteral("off"));
            EXPECT_EQ(hand_combo(dlg)->itemData(1).toUInt(), 1u);
            EXPECT_EQ(hand_combo(dlg)->currentText(), r.combo_text);
        } else {
            EXPECT_EQ(hand_combo(dlg)->count(), 0);
        }
        EXPECT_EQ(dlg.value(), r.value);
    }
}

TEST(write_hand_value_dialog, the_discrete_choice_and_the_typed_number_make_the_value)
{
    write_hand_value_dlg out(nullptr, hand_do, QStringLiteral("on"), QStringLiteral("DO1.4"));
    EXPECT_EQ(out.value(), 1.0f);
    hand_combo(out)->setCurrentIndex(hand_combo(out)->findText(QStringLiteral("off")));
    EXPECT_EQ(out.value(), 0.0f);
    hand_combo(out)->setCurrentIndex(hand_combo(out)->findText(QStringLiteral("on")));
    EXPECT_EQ(out.value(), 1.0f);

    write_hand_value_dlg analog(nullptr, hand_ao, QStringLiteral("0"), QStringLiteral("AO1.2"));
    // selectAll makes the typed text replace the "0" shown at the start.
    hand_edit(analog)->selectAll();
    QTest::keyClicks(hand_edit(analog), QStringLiteral("-123.45"));
    EXPECT_EQ(hand_edit(analog)->text(), QStringLiteral("-123.45"));
    EXPECT_EQ(analog.value(), -123.45f);
    // An edit emptied or left at a sign reads as 0.
    hand_edit(analog)->setText(QStringLiteral("-"));
    EXPECT_EQ(analog.value(), 0.0f);
}

TEST(write_hand_value_dialog, the_validator_takes_what_the_number_pattern_allows)
{
    struct row {
        const char* text;
        QValidator::State state;
    };
    // At most five digits, at most four after the point, within -99999 to 99999.
    const row rows[] = {
        {"", QValidator::Intermediate},
        {"-", QValidator::Intermediate},
        {"+", QValidator::Intermediate},
        {"0", QValidator::Acceptable},
        {"12.5", QValidator::Acceptable},
        {"-12.5", QValidator::Acceptable},
        {"99999", QValidator::Acceptable},
        {"-99999", QValidator::Acceptable},
        {"1.2345", QValidator::Acceptable},
        {"12.345", QValidator::Acceptable},
        {"1234.5", QValidator::Acceptable},
        {"1234.", QValidator::Intermediate},
        {"123456", QValidator::Invalid},
        {"1.23456", QValidator::Invalid},
        {"12345.6", QValidator::Invalid},
        {"1e5", QValidator::Invalid},
        {"abc", QValidator::Invalid},
        {"1,5", QValidator::Invalid},
        {"--1", QValidator::Invalid},
    };
    // The validator belongs to the edit and is owned by it, so v stays valid only while dlg does.
    write_hand_value_dlg dlg(nullptr, hand_ao, QStringLiteral("0"), QStringLiteral("AO1.2"));
    const QValidator* v = hand_edit(dlg)->validator();
    ASSERT_NE(v, nullptr);
    for (const row& r : rows) {
        QString text = QString::fromLatin1(r.text);
        // The cursor goes at the end of the text, as if the last character had just been typed.
        int pos = text.size();
        const QValidator::State got = v->validate(text, pos);
        // "1234." is on its way to a number: Intermediate or Acceptable both let it be typed.
        if (r.state == QValidator::Intermediate)
            EXPECT_NE(got, QValidator::Invalid) << r.text;
        else
            EXPECT_EQ(got, r.state) << r.text;
    }

    // Typing goes through it: what it refuses never reaches the field, nor a ninth character.
    hand_edit(dlg)->clear();
    // Each refused key is dropped on its own: the letters are refused while the digits after them
    // are taken, which leaves "123".
    QTest::keyClicks(hand_edit(dlg), QStringLiteral("12a3x"));
    EXPECT_EQ(hand_edit(dlg)->text(), QStringLiteral("123"));
    hand_edit(dlg)->clear();
    // After "-1234.5" the next digit would make six digits in all, beyond the pattern's five, so
    // it and every later key are refused, leaving seven characters.
    QTest::keyClicks(hand_edit(dlg), QStringLiteral("-1234.56789"));
    EXPECT_LE(hand_edit(dlg)->text().size(), 8);
    EXPECT_EQ(hand_edit(dlg)->text(), QStringLiteral("-1234.5"));
}

TEST(write_hand_value_dialog, a_current_value_with_a_point_reads_back_in_a_comma_locale)
{
    // German uses a comma as the decimal separator; the previous default locale returns when the
    // test ends.
    locale_scope german(QLocale(QLocale::German, QLocale::Germany));
    write_hand_value_dlg dlg(nullptr, hand_ao, QStringLiteral("12.5"), QStringLiteral("AO1.2"));
    // A current value with a point is shown with the locale's comma, and typed comma text reads
    // back as the same float.
    EXPECT_EQ(hand_edit(dlg)->text(), QStringLiteral("12,5"));
    EXPECT_EQ(dlg.value(), 12.5f);
    hand_edit(dlg)->clear();
    QTest::keyClicks(hand_edit(dlg), QStringLiteral("-3,25"));
    EXPECT_EQ(dlg.value(), -3.25f);
}

TEST(write_hand_value_dialog, write_accepts_and_close_rejects)
{
    {
        write_hand_value_dlg dlg(nullptr, hand_ao, QStringLiteral("7"), QStringLiteral("AO1.2"));
        QTest::mouseClick(hand_child<QPushButton>(dlg, "write"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.value(), 7.0f);
    }
    {
        write_hand_value_dlg dlg(nullptr, hand_do, QStringLiteral("on"), QStringLiteral("DO1.4"));
        // Preset to Accepted so the check below shows that Close sets Rejected and not just leaves
        // the result alone.
        dlg.setResult(QDialog::Accepted);
        QTest::mouseClick(hand_child<QPushButton>(dlg, "close"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
}

TEST(write_hand_value_dialog, discrete_choices_are_the_on_off_enumeration)
{
    const auto& rows = do_value::definitions();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value, 0u);
    EXPECT_EQ(rows[0].key, "on");
    EXPECT_EQ(rows[0].caption, "on");
    EXPECT_EQ(rows[1].value, 1u);
    EXPECT_EQ(rows[1].key, "off");
    // find_key matches "OFF" without regard to case, whereas the dialog's start choice for "On"
    // fell back to "off".
    EXPECT_EQ(do_value::find_key("OFF").value, 1u);
}
