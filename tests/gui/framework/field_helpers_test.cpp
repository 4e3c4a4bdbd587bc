// The helpers of the editor pages' fields: combo boxes over enumeration tables, the number
// field's validator as the channel pages set it, the press filter of the identifier fields and
// the hexadecimal spin box.
#include "comm/exch_params.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/event_filters.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/hex_spin.h"
#include "gui/framework/number_validators.h"
#include "zelta7/channels/analog_input_types.h"
#include "zelta7/channels/analog_output_types.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/channels/net_par.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/panels/trend.h"

#include "support/exceptions_log.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// One enumeration as the combo helpers see it: its rows, and the three operations on a combo.
struct enum_case {
    // name labels failures in the loops that run over every table.
    const char* name;
    // The rows are copied into the common tagged_enum_row type, so tables of different definition
    // types fit in one vector.
    std::vector<tagged_enum_row> rows;
    // fill and read keep the template type D bound, which lets the tests call fill_combo<D> and
    // combo_value<D> without knowing D.
    std::function<void(QComboBox*)> fill;
    std::function<std::uint32_t(const QComboBox*)> read;
};

// Builds one case from definition D: a copy of its rows in table order, plus lambdas for filling a
// combo from D and reading its value back.
template <class D>
enum_case case_of(const char* name)
{
    std::vector<tagged_enum_row> rows;
    for (const auto& r : tagged_enum<D>::definitions())
        rows.push_back({r.value, r.key, r.caption});
    return {name, rows, [](QComboBox* c) { fill_combo<D>(c); },
            [](const QComboBox* c) { return combo_value<D>(c).value(); }};
}

// Lists all twenty tables, in table order, that both combo tests loop over.
std::vector<enum_case> enum_cases()
{
    return {
        case_of<analog_input_definition>("analog input kinds"),
        case_of<tp_calibr_definition>("thermocouples"),
        case_of<tr_calibr_definition>("resistance thermometers"),
        case_of<curr_calibr_definition>("current ranges"),
        case_of<volt_calibr_definition>("voltage ranges"),
        case_of<pn_calibr_definition>("pneumatic range"),
        case_of<break_value_definition>("value on break"),
        case_of<aout_out_type_definition>("output type"),
        case_of<qx_reverse_analog_definition>("byte order"),
        case_of<limit_definition>("limit codes"),
        case_of<contact_type_definition>("contact types"),
        case_of<aout_volt_calibr_definition>("output voltage ranges"),
        case_of<out_type_definition>("discrete output types"),
        case_of<out_break_type_definition>("break signal kinds"),
        case_of<break_state_definition>("states on break"),
        case_of<protocol_baud_definition>("baud rates"),
        case_of<protocol_parity_definition>("parities"),
        case_of<protocol_stopbits_definition>("stop bits"),
        case_of<qx_bus_dev_type_definition>("bus devices"),
        case_of<flash_size_definition>("panel flash sizes"),
    };
}

// fill must clear what the combo held and must not duplicate rows when run twice. Each item's text
// is the caption, its UserRole data is the value as an int, and the first item is current
// afterwards.
TEST(combo_helpers, fill_puts_every_row_once_with_its_value)
{
    for (const enum_case& c : enum_cases()) {
        QComboBox combo;
        // This leftover item with data 99 must be gone after the fill, which proves that fill
        // clears the combo first.
        combo.addItem(QStringLiteral("left over"), 99);
        c.fill(&combo);
        // A second fill still has to leave exactly one item per row.
        c.fill(&combo);
        ASSERT_EQ(combo.count(), static_cast<int>(c.rows.size())) << c.name;
        for (int i = 0; i < combo.count(); ++i) {
            const tagged_enum_row& row = c.rows[static_cast<std::size_t>(i)];
            EXPECT_EQ(combo.itemText(i), QString::fromStdString(row.caption)) << c.name;
            EXPECT_EQ(combo.itemData(i, Qt::UserRole), QVariant(static_cast<int>(row.value))) << c.name;
        }
        EXPECT_EQ(combo.currentIndex(), 0) << c.name;
    }
}

TEST(combo_helpers, read_and_select_go_by_value_and_fall_back_to_the_first_row)
{
    for (const enum_case& c : enum_cases()) {
        const std::uint32_t first = c.rows.front().value;
        QComboBox combo;
        // An empty combo has no current item, yet the read still returns the first row's value
        // instead of failing.
        EXPECT_EQ(c.read(&combo), first) << c.name << ": an empty combo";
        c.fill(&combo);
        const tagged_enum_row& last = c.rows.back();
        // select_combo_data finds the item by its data, not its position. For the value-on-break
        // table the last row holds value 1 at position 2.
        select_combo_data(&combo, static_cast<int>(last.value));
        EXPECT_EQ(combo.currentIndex(), static_cast<int>(c.rows.size()) - 1) << c.name;
        EXPECT_EQ(c.read(&combo), last.value) << c.name;

        // The value 1000 is in none of the tables, so no item matches and the combo ends with no
        // current item.
        select_combo_data(&combo, 1000);
        EXPECT_EQ(combo.currentIndex(), -1) << c.name << ": no item carries the value";
        EXPECT_EQ(c.read(&combo), first) << c.name;

        // An item whose value is missing from the table reads as the first row, logged.
        combo.addItem(QStringLiteral("foreign"), 1000);
        // This makes current an item whose data the table lacks, so combo_value has to convert a
        // value that is not in the table.
        combo.setCurrentIndex(combo.count() - 1);
        const std::string before = test::read_log();
        EXPECT_EQ(c.read(&combo), first) << c.name;
        // The read returns the first row and logs one out_of_range record, just as a failed find
        // does.
        EXPECT_EQ(test::count(test::read_log().substr(before.size()), ": out_of_range -- "), 1u) << c.name;
    }
}

// set_combo_item_enabled looks items up by data. The value 99 matches no item and changes nothing,
// and disabling the current item does not move the selection.
TEST(combo_helpers, items_are_switched_by_their_value)
{
    QComboBox combo;
    fill_combo<out_type_definition>(&combo);
    select_combo_data(&combo, out_type_definition::pwm);
    set_combo_item_enabled(&combo, out_type_definition::pwm, false);
    set_combo_item_enabled(&combo, 99, false);
    // Reads the ItemIsEnabled flag from the combo's model for the given row.
    const auto on = [&](int row) { return bool(combo.model()->flags(combo.model()->index(row, 0)) & Qt::ItemIsEnabled); };
    for (int row = 0; row < combo.count(); ++row)
        EXPECT_EQ(on(row), combo.itemData(row).toInt() != out_type_definition::pwm) << row;
    EXPECT_EQ(combo_value<out_type_definition>(&combo).value(), out_type_definition::pwm) << "a disabled item stays current";
    set_combo_item_enabled(&combo, out_type_definition::pwm, true);
    EXPECT_TRUE(on(combo.findData(out_type_definition::pwm)));
}

// The iterator overload fills only the given range. Here that range is the two rows of
// qx_addr_space_definition::analog_values.
TEST(combo_helpers, fill_takes_a_part_of_a_table)
{
    QComboBox combo;
    const auto& rows = qx_addr_space_definition::analog_values();
    fill_combo<qx_addr_space_definition>(&combo, rows.begin(), rows.end());
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("0x3"));
    EXPECT_EQ(combo.itemData(1).toInt(), 3);
}

// The number fields of the channel pages, in a locale that writes a decimal comma.
TEST(number_field, the_channel_pages_validator_under_a_comma_locale)
{
    // The previous default locale is kept and restored at the end, because the validator reads the
    // decimal separator from the default locale.
    const QLocale saved;
    // The Russian locale writes a decimal comma, so "1.5" must fail and "1,2345" must pass.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // "100000" and "-100000" are refused by the pattern's digit count, not by the range. Values
    // that fit the pattern but lie outside the range come back Intermediate, as the rx_validator
    // test in gui_helpers_test shows.
    rx_validator v(nullptr, decimal_regexp(3, 5), 5, -99999.0f, 99999.0f);
    const struct {
        const char* text;
        QValidator::State state;
    } cases[] = {
        {"99999", QValidator::Acceptable}, {"-99999", QValidator::Acceptable}, {"1,2345", QValidator::Acceptable},
        {"100000", QValidator::Invalid},   {"-100000", QValidator::Invalid},   {"1,23456", QValidator::Invalid},
        {"1.5", QValidator::Invalid},      {"", QValidator::Intermediate},     {"-", QValidator::Intermediate},
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(v.validate(text, pos), c.state) << c.text;
    }
    // The cases use EXPECT, not ASSERT, so this line is reached and the locale is restored even
    // when a case fails.
    QLocale::setDefault(saved);
}

// Every mouse press on the field, of either button, emits clicked. This holds even for a read-only
// field, and the filter does not swallow the press.
TEST(mouse_press_flt, a_press_clicks_and_reaches_the_field)
{
    QLineEdit edit(QStringLiteral("pump_1"));
    edit.setReadOnly(true);
    mouse_press_flt filter;
    edit.installEventFilter(&filter);
    QSignalSpy clicks(&filter, &mouse_press_flt::clicked);
    edit.show();
    // A click sends a press and a release. Only the press counts, so two clicks give a count of 2.
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::mouseClick(&edit, Qt::RightButton);
    EXPECT_EQ(clicks.count(), 2);
    // A release or a move is no press.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &release);
    EXPECT_EQ(clicks.count(), 2);
    // The press goes on to the field.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Calling the filter directly shows that it returns false, so the press still reaches the
    // field, and clicked still fires, bringing the count to 3.
    EXPECT_FALSE(filter.eventFilter(&edit, &press));
    EXPECT_EQ(clicks.count(), 3);
}

// With the prefix "0x" the box shows lowercase hexadecimal digits, for example 31 as "0x1f" and
// 999 as "0x3e7".
TEST(hex_spin, shows_and_reads_hexadecimal)
{
    hex_spin box;
    box.setPrefix(QStringLiteral("0x"));
    box.setRange(1, 999);
    const struct {
        int value;
        const char* shown;
    } shown[] = {{1, "0x1"}, {31, "0x1f"}, {255, "0xff"}, {999, "0x3e7"}};
    for (const auto& s : shown) {
        box.setValue(s.value);
        EXPECT_EQ(box.text(), QLatin1String(s.shown)) << s.value;
    }

    // Uppercase digits are accepted. "0x0" lies below the minimum of 1 and "0x" has no digits, so
    // both are Intermediate; the non-digit "g" is Invalid.
    const struct {
        const char* typed;
        QValidator::State state;
    } typed[] = {
        {"0x1f", QValidator::Acceptable}, {"0x3E7", QValidator::Acceptable},
        // Past the range the plain spin box judges, which reads no hexadecimal digits.
        {"0x3e8", QValidator::Invalid},
        {"0x0", QValidator::Intermediate}, {"0x", QValidator::Intermediate},  {"0xg", QValidator::Invalid},
    };
    for (const auto& t : typed) {
        QString text = QString::fromLatin1(t.typed);
        // The cursor is placed at the end of the text, as it is while the user types.
        int pos = text.size();
        EXPECT_EQ(box.validate(text, pos), t.state) << t.typed;
    }

    // Typed as the user types, with or without the prefix.
    QLineEdit* line = box.findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    box.setValue(1);
    // Selecting everything first means the typed text replaces the prefix as well. So "1f" without
    // a prefix reads as 31, and "0x2a" reads as 42.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("1f"));
    EXPECT_EQ(box.value(), 31);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("0x2a"));
    EXPECT_EQ(box.value(), 42);
}

} // namespace
