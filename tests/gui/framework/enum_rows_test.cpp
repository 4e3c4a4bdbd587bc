// The definition tables that the pages show in combo boxes, row by row in table order: value,
// key (what the project file holds) and caption (what the user sees), with the extra columns
// of the serial settings and the panel flash size; and the one fixed place every failed lookup
// names in the exceptions log.
#include "comm/exch_params.h"
#include "zelta7/channels/analog_output_types.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/panels/trend.h"

#include "support/exceptions_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using rows = std::vector<std::string>;

// "value key caption", then the extra columns.
template <class D, class Extra>
rows rows_of(Extra extra)
{
    // Each row becomes one string, pushed in table order, so the expected vectors check the order
    // of the rows as well as their contents.
    rows out;
    for (const auto& r : tagged_enum<D>::definitions())
        out.push_back(std::to_string(r.value) + " " + r.key + " " + r.caption + extra(r));
    return out;
}

// The overload with no extra column passes a lambda that returns an empty string, so each row
// string ends right after the caption.
template <class D>
rows rows_of()
{
    return rows_of<D>([](const auto&) { return std::string(); });
}

// Extra column for tables whose rows carry a mapped code: a space, then the number. For example,
// the parity row "even" gives " 2", so the whole row reads "1 even even 2".
std::string mapped(const mapped_enum_row& r)
{
    return " " + std::to_string(r.mapped);
}

TEST(enum_rows, serial_settings_panel_flash_and_bus_devices)
{
    // The baud value is the row's index; the rate is the extra column. Parity and stop bits
    // map to the serial port's own codes.
    EXPECT_EQ(rows_of<protocol_baud_definition>(mapped),
              (rows {"0 2400 2400 2400", "1 4800 4800 4800", "2 9600 9600 9600", "3 19200 19200 19200",
                     "4 38400 38400 38400", "5 57600 57600 57600", "6 115200 115200 115200"}));
    // The mapped codes do not follow table order. Even is value 1 but code 2, and odd is value 2
    // but code 1.
    EXPECT_EQ(rows_of<protocol_parity_definition>(mapped), (rows {"0 no no 0", "1 even even 2", "2 odd odd 1"}));
    // Here key and caption differ: the key is "one" or "two" and the caption is the digit.
    EXPECT_EQ(rows_of<protocol_stopbits_definition>(mapped), (rows {"0 one 1 0", "1 two 2 2"}));
    // The file keeps "Convertors"; the user reads "Converters".
    EXPECT_EQ(rows_of<qx_bus_dev_type_definition>(), (rows {"0 Convertors Converters", "1 Controllers Controllers"}));
    // The flash table's rows carry two more fields, a and b, printed after the caption. The row "1
    // 64 64 4096 4" is value 1, key 64, caption 64, a 4096, b 4.
    EXPECT_EQ(rows_of<flash_size_definition>([](const flash_size_definition::row& r) {
                  return " " + std::to_string(r.a) + " " + std::to_string(r.b);
              }),
              (rows {"0 48 48 4096 3", "1 64 64 4096 4", "2 128 128 8192 4"}));
}

TEST(enum_rows, channel_enumerations)
{
    // The keys "nr" and "nz" are what the file stores; the captions "Opened" and "Closed" are what
    // the user sees.
    EXPECT_EQ(rows_of<contact_type_definition>(), (rows {"0 nr Opened", "1 nz Closed"}));
    // The limit codes run from LL to HH with values 0 to 5 in table order.
    EXPECT_EQ(rows_of<limit_definition>(), (rows {"0 LL LL", "1 L L", "2 LT LT", "3 HT HT", "4 H H", "5 HH HH"}));
    EXPECT_EQ(rows_of<aout_out_type_definition>(), (rows {"0 curr Curr", "1 volt Volt"}));
    EXPECT_EQ(rows_of<aout_volt_calibr_definition>(), (rows {"0 v0_10 v0_10", "1 v2_10 v2_10", "2 v0_5 v0_5", "3 v1_5 v1_5"}));
    // Max before min.
    EXPECT_EQ(rows_of<break_value_definition>(), (rows {"0 save Save", "2 max Max", "1 min Min"}));
    EXPECT_EQ(rows_of<out_type_definition>(), (rows {"0 signal Signal", "1 control Control", "2 block Block",
                                                     "3 start Start", "4 pwm PWM", "5 rim RIM"}));
    EXPECT_EQ(rows_of<out_break_type_definition>(), (rows {"0 light Light", "1 sound Sound"}));
    EXPECT_EQ(rows_of<break_state_definition>(), (rows {"0 save Save", "1 on On", "2 off Off"}));
}

// Constructing from a value the table lacks yields value 0, which is the first row's value in
// every table listed. A find of that value throws std::out_of_range and leaves exactly one record
// in the log, always naming handle_invalid at the same line.
TEST(enum_rows, a_missing_value_becomes_the_first_row_and_a_lookup_of_it_fails_at_one_place)
{
    // name is the type's name as text, and the test compares it against the exception message and
    // the log record.
    struct lookup {
        const char* name;
        std::function<std::uint32_t()> construct;
        std::function<void()> find;
    };
    // Each value is absent from its table. For most tables it is the row count, such as 7 for the
    // seven baud rows 0 to 6; contact types and output types use 7.
    const lookup cases[] = {
        {"protocol_baud_definition", [] { return tagged_enum<protocol_baud_definition>(7).value(); },
         [] { tagged_enum<protocol_baud_definition>::find(7); }},
        {"protocol_parity_definition", [] { return tagged_enum<protocol_parity_definition>(3).value(); },
         [] { tagged_enum<protocol_parity_definition>::find(3); }},
        {"protocol_stopbits_definition", [] { return tagged_enum<protocol_stopbits_definition>(2).value(); },
         [] { tagged_enum<protocol_stopbits_definition>::find(2); }},
        {"qx_bus_dev_type_definition", [] { return tagged_enum<qx_bus_dev_type_definition>(2).value(); },
         [] { tagged_enum<qx_bus_dev_type_definition>::find(2); }},
        {"flash_size_definition", [] { return tagged_enum<flash_size_definition>(3).value(); },
         [] { tagged_enum<flash_size_definition>::find(3); }},
        {"contact_type_definition", [] { return tagged_enum<contact_type_definition>(7).value(); },
         [] { tagged_enum<contact_type_definition>::find(7); }},
        {"break_value_definition", [] { return tagged_enum<break_value_definition>(3).value(); },
         [] { tagged_enum<break_value_definition>::find(3); }},
        {"aout_volt_calibr_definition", [] { return tagged_enum<aout_volt_calibr_definition>(4).value(); },
         [] { tagged_enum<aout_volt_calibr_definition>::find(4); }},
        {"out_type_definition", [] { return tagged_enum<out_type_definition>(7).value(); },
         [] { tagged_enum<out_type_definition>::find(7); }},
        {"out_break_type_definition", [] { return tagged_enum<out_break_type_definition>(2).value(); },
         [] { tagged_enum<out_break_type_definition>::find(2); }},
        {"break_state_definition", [] { return tagged_enum<break_state_definition>(3).value(); },
         [] { tagged_enum<break_state_definition>::find(3); }},
    };
    for (const lookup& c : cases) {
        // The constructor does not throw. It falls back to 0 silently, unlike find.
        EXPECT_EQ(c.construct(), 0u) << c.name;
        // The log is snapshotted first, so only records written by this find are counted.
        const std::string before = test::read_log();
        try {
            c.find();
            // This is reached only when find returns without throwing.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::out_of_range& e) {
            // what() carries "struct " plus the type name, as the compiler's type name spells it.
            EXPECT_EQ(std::string(e.what()), std::string("struct ") + c.name + ": out_of_range");
        }
        // The record ends with "\r\n". Any change to the log format or to where handle_invalid
        // sits breaks this string.
        const std::string record = std::string(": struct ") + c.name + ": out_of_range -- common/tagged_enum > "
                                   + "tagged_enum_traits<struct " + c.name + ">::handle_invalid > line 101\r\n";
        // Exactly one record is expected, so a failed find is logged once, not once per layer it
        // passes through.
        EXPECT_EQ(test::count(test::read_log().substr(before.size()), record), 1u) << c.name;
    }
}

} // namespace
