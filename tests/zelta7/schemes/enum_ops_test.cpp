// Scheme enumerations by position within the entries a property offers, keys refused outside
// a run of rows, the first-row fallback logged once, and number texts in numeric order
// whatever the locale's separator.
#include "zelta7/schemes/msch_enum_ops.h"
#include "zelta7/schemes/msch_enums.h"
#include "zelta7/panels/trend_period.h"

#include "support/exceptions_log.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using test::count;
using test::read_log;

// Shorthand for the table of rows of an enumeration; `definitions()` gives the rows in order, and
// a row's position is its index in that vector.
template <class D>
using rows = tagged_enum_traits<D>;

TEST(scheme_enum_ops, positions_within_offered_rows_and_the_whole_table)
{
    // Value 4 is not among the pump and valve rows, so `index_in` gives -1 there. It is the first
    // sensor row and the fourth row of the whole icon table, so the position depends on which rows
    // are passed.
    const tagged_enum<msch_icon_definition> sensor(4);
    EXPECT_EQ(index_in(sensor, rows<msch_icon_choices_pump_valve>::definitions()), -1);
    EXPECT_EQ(index_in(sensor, rows<msch_icon_choices_sensor>::definitions()), 0);
    EXPECT_EQ(index_in(sensor, rows<msch_icon_definition>::definitions()), 3);
    // A row's position need not equal its value: grid style 1 sits at position 2, time format 0 at
    // position 1, and element 0 is not offered by `msch_element_kinds()` at all.
    EXPECT_EQ(index_in(tagged_enum<msch_grid_style_definition>(1), rows<msch_grid_style_definition>::definitions()), 2);
    EXPECT_EQ(index_in(tagged_enum<msch_time_format_definition>(0), rows<msch_time_format_definition>::definitions()), 1);
    EXPECT_EQ(index_in(tagged_enum<msch_element_definition>(0), msch_element_kinds()), -1);
    EXPECT_EQ(index_in(tagged_enum<msch_element_definition>(9), msch_element_kinds_basic()), 8);

    const auto& modes = rows<msch_button_mode_definition>::definitions();
    const auto& moves = rows<msch_button_move_mode_definition>::definitions();
    const struct {
        int position;
        std::uint32_t mode;
        std::uint32_t move;
    } cases[] = { { -1, 0, 0 }, { 0, 0, 0 }, { 2, 2, 2 }, { 3, 0, 3 }, { 6, 0, 6 }, { 7, 0, 0 }, { 1000, 0, 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(from_index<msch_button_mode_definition>(c.position, modes).value(), c.mode) << c.position;
        EXPECT_EQ(from_index<msch_button_move_mode_definition>(c.position, moves).value(), c.move) << c.position;
    }
    // Position 1 among the pump and valve rows is icon value 2, the same value whose key is
    // "valve" below.
    EXPECT_EQ(from_index<msch_icon_definition>(1, rows<msch_icon_choices_pump_valve>::definitions()).value(), 2u);
}

TEST(scheme_enum_ops, a_key_outside_the_offered_rows_is_refused_and_logged)
{
    EXPECT_EQ(key_in<msch_icon_definition>(2, rows<msch_icon_choices_pump_valve>::definitions()), "valve");
    // The log is counted before and after the call, so records left by earlier tests do not
    // matter; exactly one record must be added.
    const std::size_t before = count(read_log(), "struct msch_icon_definition: out_of_range");
    // Unlike construction from an unknown value, `key_in` throws `std::out_of_range` for a value
    // outside the offered rows instead of falling back. It still writes one log record.
    EXPECT_THROW(key_in<msch_icon_definition>(4, rows<msch_icon_choices_pump_valve>::definitions()), std::out_of_range);
    EXPECT_EQ(count(read_log(), "struct msch_icon_definition: out_of_range"), before + 1);
}

// Every scheme enumeration: each row's value and key round trip, its position is its index,
// and a value no row holds falls back to the first row with one record in the log.
template <class D>
void check_table(std::uint32_t unknown, std::uint32_t fallback)
{
    // `unknown` must be a value no row holds, and `fallback` is the first row's value. For time
    // format that is 1, for grid style 3 and for grid color 2, as the calls below pass.
    const auto& table = rows<D>::definitions();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const tagged_enum<D> e(table[i].value);
        EXPECT_EQ(e.value(), table[i].value) << D::type_name;
        EXPECT_EQ(e.key(), table[i].key) << D::type_name;
        EXPECT_EQ(index_in(e, table), static_cast<int>(i)) << D::type_name;
        EXPECT_EQ(from_index<D>(static_cast<int>(i), table).value(), table[i].value) << D::type_name;
    }
    // The record names the enumeration as "struct " followed by its `type_name`, so this check
    // also fixes the exact text logged.
    const std::string record = std::string("struct ") + D::type_name + ": out_of_range";
    const std::size_t before = count(read_log(), record);
    EXPECT_EQ(tagged_enum<D>(unknown).value(), fallback) << D::type_name;
    EXPECT_EQ(count(read_log(), record), before + 1) << D::type_name;
    // Building from a valid value is done after the fallback, and the count must stay at before +
    // 1, so only the unknown value was logged.
    EXPECT_EQ(tagged_enum<D>(table.front().value).value(), table.front().value);
    EXPECT_EQ(count(read_log(), record), before + 1) << "a valid value logs nothing";
}

TEST(scheme_enum_ops, every_table_round_trips_and_falls_back_to_its_first_row)
{
    // Unknown values are chosen per table. Icon uses 1, and time format uses 7 because a small
    // value such as 0 is one of its rows.
    check_table<msch_image_speed_definition>(9, 0);
    check_table<msch_block_type_definition>(9, 0);
    check_table<msch_button_mode_definition>(9, 0);
    check_table<msch_button_move_mode_definition>(99, 0);
    check_table<msch_arrow_prec_definition>(99, 0);
    check_table<msch_list_type_definition>(9, 0);
    check_table<msch_status_definition>(9, 0);
    check_table<msch_icon_definition>(1, 0);
    check_table<msch_value_prec_definition>(99, 0);
    check_table<trend_period_definition>(99, 0);
    check_table<msch_cvalue_interface_type_definition>(9, 0);
    check_table<msch_cbar_legend_pos_definition>(9, 0);
    check_table<msch_cbar_vert_size_definition>(9, 0);
    check_table<msch_param_type_definition>(9, 0);
    check_table<msch_fan_rotate_dir_definition>(9, 0);
    check_table<msch_time_type_definition>(9, 0);
    check_table<msch_time_format_definition>(7, 1);
    check_table<msch_invers_definition>(9, 0);
    check_table<msch_dir_definition>(9, 0);
    check_table<msch_grid_style_definition>(0, 3);
    check_table<msch_grid_color_definition>(0, 2);
    check_table<msch_element_definition>(99, 0);
    check_table<msch_z_order_definition>(99, 0);
    check_table<msch_rel_align_definition>(99, 0);
    check_table<msch_abs_align_definition>(99, 0);
}

TEST(scheme_enum_ops, number_texts_sort_by_value_under_either_separator)
{
    // `setlocale` may overwrite the text it returns on the next call, so the name is copied into
    // `restore` before the loop changes the locale.
    const char* const saved = std::setlocale(LC_ALL, nullptr);
    const std::string restore = saved != nullptr ? saved : "C";
    // If a locale is not installed, `setlocale` returns null and leaves the locale as it was. That
    // case then just repeats the previous run.
    for (const char* locale : { "C", "ru_RU.UTF-8", "de_DE.UTF-8" }) {
        std::setlocale(LC_ALL, locale);
        msch_element_value_items items;
        // Only the first six entries are sorted. The seventh is set so that the expected result
        // proves it stays untouched.
        items.count = 6;
        items.numbers[0] = "10";
        items.numbers[1] = "9,5";
        items.numbers[2] = "abc";
        items.numbers[3] = "2.25";
        items.numbers[4] = "-1";
        items.numbers[5] = "9.75";
        items.numbers[6] = "-50"; // beyond the count: stays where it is
        sort_number_texts(items);
        const std::vector<std::string> sorted(items.numbers.begin(), items.numbers.begin() + 7);
        // Comma and dot both count as the decimal separator in every locale: 9,5 sorts before 9.75
        // and 2.25 before them. The text with no number lands between -1 and 2.25.
        EXPECT_EQ(sorted, (std::vector<std::string> { "-1", "abc", "2.25", "9,5", "9.75", "10", "-50" })) << locale;
        // Values a millionth apart compare as equal in both directions, while 0.00001 and 0.00002
        // are still ordered.
        EXPECT_FALSE(number_text_less("0.000001", "0")) << locale;
        EXPECT_FALSE(number_text_less("0", "0,000001")) << locale;
        EXPECT_TRUE(number_text_less("0,00001", "0.00002")) << locale;
    }
    std::setlocale(LC_ALL, restore.c_str());
}

} // namespace
