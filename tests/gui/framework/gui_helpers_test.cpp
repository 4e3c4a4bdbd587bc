/*
 * Checks the GUI framework's shared helpers: conversions between Qt, std and boost types, the
 * decimal pattern and the validators built on it, writing and reading number fields, IP text
 * cleanup, and the event filters and delegate the pages install. The number texts and patterns
 * depend on the default locale's decimal point. For that reason a fixture makes the C locale the
 * default for each test and restores the previous default afterwards, even when a test changes it.
 * A few tests show widgets and move focus, and they check behaviour that depends on focus only
 * when the platform actually granted it.
 */
#include "gui/framework/delegate.h"
#include "gui/framework/event_filters.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/number_validators.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QRegExp>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>
#include <QWheelEvent>

namespace {

// Every test runs in the C locale so that the decimal point is '.'.
class helpers : public ::testing::Test {
protected:
    // SetUp keeps the caller's default locale before it replaces that default with C.
    void SetUp() override
    {
        saved_ = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    // This restores the default locale even after a test switches it, as the German case in the
    // decimal_regexp test does.
    void TearDown() override { QLocale::setDefault(saved_); }
    QLocale saved_;
};

// exactMatch requires the whole text to match, the same as the ^ and $ anchors in the pattern.
bool matches(int decimals, int digits, const QString& text)
{
    return QRegExp(decimal_regexp(decimals, digits)).exactMatch(text);
}

TEST_F(helpers, text_conversions_keep_utf8_and_trim_each_side)
{
    const std::string text = "Канал \xC2\xB0" "C";
    EXPECT_EQ(to_std_string(to_qstring(text)), text);
    // Eight is the number of characters, not the number of UTF-8 bytes in the input, so to_qstring
    // decodes the text as UTF-8.
    EXPECT_EQ(to_qstring(text).size(), 8);
    EXPECT_EQ(left_trimmed(QStringLiteral("  a b ")), QStringLiteral("a b "));
    EXPECT_EQ(right_trimmed(QStringLiteral("  a b ")), QStringLiteral("  a b"));
    // A tab counts as a blank, so text made only of blanks trims to nothing.
    EXPECT_TRUE(left_trimmed(QStringLiteral(" \t ")).isEmpty());
    EXPECT_TRUE(right_trimmed(QString()).isEmpty());
}

struct regexp_case {
    int decimals;
    int digits;
    const char* text;
    bool accepted;
};

TEST_F(helpers, decimal_regexp_limits_digits_in_all_and_after_the_point)
{
    // With 2 and 5 the pattern allows at most five digits in all and an optional sign, and the
    // empty string passes because the whole number is optional. In the C locale a comma is
    // refused.
    const regexp_case cases[] = {
        { 2, 5, "12.34", true }, { 2, 5, "-1.234", true }, { 2, 5, "1234.5", true }, { 2, 5, "12345", true },
        { 2, 5, "+12", true }, { 2, 5, "", true }, { 2, 5, "12345.6", false }, { 2, 5, "1.23456", false },
        { 2, 5, "123456", false }, { 0, 5, "1234.5", true }, { 0, 5, "1.23", false }, { 3, 5, "1.2345", true },
        { 3, 5, "1.23456", false }, { 2, 4, "1.234", true }, { 2, 4, "1234", true }, { 2, 4, "12345", false },
        { 9, 4, "1.234", true }, { 1, 4, "1.234", false }, { 2, 7, "1.2345", true }, { 2, 5, "1,5", false },
        { 2, 5, "a", false },
    };
    for (const regexp_case& c : cases)
        EXPECT_EQ(matches(c.decimals, c.digits, QString::fromLatin1(c.text)), c.accepted)
            << c.decimals << "/" << c.digits << " " << c.text;
}

TEST_F(helpers, decimal_regexp_is_the_fixed_pattern_with_the_locale_point)
{
    // With 0 the pattern has one alternative, up to four digits and then at most one after the
    // point. That is why "1.23" fails.
    EXPECT_EQ(decimal_regexp(0, 5), QStringLiteral(R"(^[\+\-]?((\d{1,4}\.?\d?))?$)"));
    // The two argument pairs give identical patterns, as the case table shows: with 3 and 5,
    // "1.2345" passes.
    EXPECT_EQ(decimal_regexp(3, 6), decimal_regexp(3, 5));
    // With 2 and 4 there are three alternatives that trade digits before the point for digits
    // after it: 3 and 1, 2 and 2, 1 and 3.
    EXPECT_EQ(decimal_regexp(2, 4),
        QStringLiteral(R"(^[\+\-]?((\d{1,3}\.?\d?)|(\d{1,2}\.?\d{0,2})|(\d{1,1}\.?\d{0,3}))?$)"));
    // Under German the point in the pattern becomes a comma. TearDown restores the C default
    // afterwards.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_TRUE(matches(2, 5, QStringLiteral("1,5")));
    EXPECT_FALSE(matches(2, 5, QStringLiteral("1.5")));
}

struct validate_case {
    const char* text;
    QValidator::State state;
};

TEST_F(helpers, rx_validator_refuses_the_pattern_and_lets_out_of_range_values_be_typed)
{
    // The bounds are inclusive, so both 10 and 100 are Acceptable. "123456" has six digits, fails
    // the pattern and is Invalid, not Intermediate.
    rx_validator v(nullptr, decimal_regexp(2, 5), 2, 10.0f, 100.0f);
    const validate_case cases[] = {
        { "15", QValidator::Acceptable }, { "100", QValidator::Acceptable }, { "10", QValidator::Acceptable },
        // on the way to 15, and past the range: the field is checked when stored
        { "1", QValidator::Intermediate }, { "1000", QValidator::Intermediate },
        { "abc", QValidator::Invalid }, { "123456", QValidator::Invalid },
    };
    for (const validate_case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(v.validate(text, pos), c.state) << c.text;
    }
}

TEST_F(helpers, rx_validator_compares_at_five_decimals)
{
    // This pattern accepts any digits, so only the range check decides. A value over the maximum
    // by less than the fifth decimal still counts as inside the range.
    rx_validator v(nullptr, QStringLiteral(R"(^\d*\.?\d*$)"), 9, 0.0f, 1.0f);
    QString just_over = QStringLiteral("1.000004");
    QString over = QStringLiteral("1.00002");
    int pos = 0;
    EXPECT_EQ(v.validate(just_over, pos), QValidator::Acceptable);
    EXPECT_EQ(v.validate(over, pos), QValidator::Intermediate);
}

// Unit text is limited to seven characters, so "kgf/cm2" fits and one character more is refused.
TEST_F(helpers, eu_validator_takes_seven_characters)
{
    eu_validator v;
    QString seven = QStringLiteral("kgf/cm2");
    QString eight = QStringLiteral("kgf/cm2x");
    int pos = 0;
    EXPECT_EQ(v.validate(seven, pos), QValidator::Acceptable);
    EXPECT_EQ(v.validate(eight, pos), QValidator::Invalid);
}

TEST_F(helpers, number_fields_write_by_the_validators_decimals_and_read_back)
{
    QLineEdit edit;
    // With no validator the number is written with all its digits.
    set_edit_number(&edit, 1234.5678);
    EXPECT_EQ(edit.text(), QStringLiteral("1234.5678"));
    edit.setValidator(new rx_validator(&edit, decimal_regexp(2, 5), 3, -1000, 1000));
    // With a validator whose count is 3, 1234.5678 becomes "1.23e+03" and 12.5 stays "12.5": the
    // text keeps three significant digits.
    set_edit_number(&edit, 1234.5678);
    EXPECT_EQ(edit.text(), QStringLiteral("1.23e+03"));
    set_edit_number(&edit, 12.5);
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(edit_number(&edit), 12.5);
    edit.setValidator(nullptr);
    set_edit_number(&edit, 1234567.0);
    EXPECT_EQ(edit.text(), QStringLiteral("1234567"));
    edit.setText(QStringLiteral("x"));
    // Text that does not parse as a number reads as 0.
    EXPECT_EQ(edit_number(&edit), 0.0);
    set_edit_integer(&edit, -42);
    EXPECT_EQ(edit.text(), QStringLiteral("-42"));
}

TEST_F(helpers, normalize_ip_text_caps_and_strips_each_part)
{
    // Empty parts become 0, parts over 255 are capped at 255, and leading zeros are stripped. In
    // "0a" only the zero goes, so it becomes "a", and an empty text becomes "0".
    const std::pair<const char*, const char*> cases[] = {
        { "10..1.256", "10.0.1.255" }, { "192.168.001.0300", "192.168.1.255" }, { "000.0.00.1", "0.0.0.1" },
        { "", "0" }, { "1.2.3.", "1.2.3.0" }, { "0a.1", "a.1" }, { "99999999999.1", "255.1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize_ip_text(QString::fromLatin1(c.first)), QString::fromLatin1(c.second)) << c.first;
}

TEST_F(helpers, set_view_model_deletes_the_previous_model_and_selection_model_once)
{
    QListView view;
    // A QPointer turns null when its object is deleted, which is how the test observes whether the
    // helper deleted a model.
    QPointer<QStringListModel> first = new QStringListModel(QStringList { "a" });
    set_view_model(&view, first);
    QPointer<QItemSelectionModel> first_selection = view.selectionModel();
    QAbstractItemDelegate* own_delegate = view.itemDelegate();
    // Passing the current model again changes nothing: the model survives and the same selection
    // model stays.
    set_view_model(&view, first);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(view.selectionModel(), first_selection.data());

    auto* second = new QStringListModel(QStringList { "b", "c" });
    set_view_model(&view, second);
    // Replacing the model deletes the old model and its selection model, while the view's own
    // delegate is kept.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(first_selection.isNull());
    EXPECT_EQ(view.model(), second);
    EXPECT_EQ(view.itemDelegate(), own_delegate);
    // The view was never shown by the test, so set_view_model is what made it visible.
    EXPECT_TRUE(view.isVisible());
    // Passing nullptr replaces the second model as well before the view goes away.
    set_view_model(&view, nullptr);
}

TEST_F(helpers, main_window_of_climbs_parent_widgets)
{
    QMainWindow window;
    auto* inner = new QWidget(&window);
    auto* edit = new QLineEdit(inner);
    QObject plain;
    EXPECT_EQ(main_window_of(edit), &window);
    EXPECT_EQ(main_window_of(&window), &window);
    // A QObject that is not a widget has no main window, and nullptr gives nullptr.
    EXPECT_EQ(main_window_of(&plain), nullptr);
    EXPECT_EQ(main_window_of(nullptr), nullptr);
}

TEST_F(helpers, time_conversions_keep_whole_seconds)
{
    using namespace boost::posix_time;
    // The 999 microseconds are dropped on the way to QDateTime, so the round trip returns whole
    // seconds.
    const ptime t(boost::gregorian::date(2024, 2, 29), hours(13) + minutes(5) + seconds(7) + microseconds(999));
    const QDateTime q = to_qdatetime(t);
    EXPECT_EQ(q.date(), QDate(2024, 2, 29));
    EXPECT_EQ(q.time(), QTime(13, 5, 7));
    EXPECT_EQ(from_qdatetime(q), ptime(boost::gregorian::date(2024, 2, 29), time_duration(13, 5, 7)));
    EXPECT_EQ(to_qtime(time_duration(23, 59, 58) + microseconds(5)), QTime(23, 59, 58));
}

TEST_F(helpers, busy_cursor_uses_the_auto_save_picture)
{
    // Each call sets an override cursor, so each is followed by restoreOverrideCursor to keep Qt's
    // cursor stack balanced. true gives a picture cursor and false gives the plain wait shape.
    set_busy_cursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(QApplication::overrideCursor()->pixmap().isNull());
    QApplication::restoreOverrideCursor();
    set_busy_cursor(false);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
}

TEST_F(helpers, wheel_over_an_unfocused_combo_box_changes_nothing)
{
    QWidget page;
    auto* combo = new QComboBox(&page);
    combo->addItems({ "a", "b", "c" });
    auto* other = new QLineEdit(&page);
    Wheelfilter filter;
    combo->installEventFilter(&filter);
    combo->setFocusPolicy(Qt::StrongFocus);
    page.show();
    other->setFocus();
    const auto turn = [&] {
        // A delta of -120 is one wheel notch downwards, which moves a combo from item 0 to item 1
        // when the wheel is not filtered.
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPoint(5, 5)), QPoint(0, -120), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
    };
    // The combo does not have focus, so Wheelfilter keeps the wheel from changing the item.
    turn();
    EXPECT_EQ(combo->currentIndex(), 0);
    QApplication::setActiveWindow(&page);
    combo->setFocus();
    // Focus may not be granted where no real window system is active, so the focused half is
    // checked only when the focus actually took.
    if (combo->hasFocus()) {
        turn();
        EXPECT_EQ(combo->currentIndex(), 1);
    }
}

TEST_F(helpers, focuser_restores_the_text_a_mouse_click_left_empty)
{
    QLineEdit edit(QStringLiteral("12"));
    Focuser focuser;
    edit.installEventFilter(&focuser);
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    // A focus-in by mouse is where Focuser keeps the text "12".
    QApplication::sendEvent(&edit, &in);
    edit.clear();
    QFocusEvent out_by_tab(QEvent::FocusOut, Qt::TabFocusReason);
    // Losing focus by Tab leaves the emptied text as it is.
    QApplication::sendEvent(&edit, &out_by_tab);
    EXPECT_TRUE(edit.text().isEmpty());
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&edit, &out);
    // Losing focus by mouse with the field empty puts the kept text back.
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
}

TEST_F(helpers, delegate_commits_the_sending_editor)
{
    delegate d;
    QLineEdit editor;
    QWidget* committed = nullptr;
    int changed = 0;
    QObject::connect(&d, &QAbstractItemDelegate::commitData, [&](QWidget* w) { committed = w; });
    QObject::connect(&d, &delegate::model_changed, [&] { ++changed; });
    // The old-style connect gives item_activated the editor as its sender, so the editor is what
    // commitData carries. model_changed is emitted once.
    QObject::connect(&editor, SIGNAL(editingFinished()), &d, SLOT(item_activated()));
    emit editor.editingFinished();
    EXPECT_EQ(committed, &editor);
    EXPECT_EQ(changed, 1);
}

} // namespace
