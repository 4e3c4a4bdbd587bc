// The texts of the watch table as tables of (watch text, status, value) and what shows.
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/debugger/watch_texts.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Builds a watch as if read from the device; status is taken unsigned so cases can give bit
// patterns like 0xE200, and is stored in the signed field.
watch read_watch(std::int32_t type_s, const std::string& str_f, std::uint32_t status, float value)
{
    watch w;
    w.type_s = type_s;
    w.str_f = str_f;
    w.status = static_cast<std::int32_t>(status);
    w.value = value;
    w.is_readed = true;
    return w;
}

// For a discrete output, a NaN value shows as "on", as the case below expects.
const float nan_value = std::numeric_limits<float>::quiet_NaN();

} // namespace

TEST(watch_texts, status_codes_and_range_marks)
{
    // Only codes 0, 1 and 2 have texts; any other code, -1 included, gives an empty text.
    EXPECT_EQ(watch_status_text(0), "*******");
    EXPECT_EQ(watch_status_text(1), "???????");
    EXPECT_EQ(watch_status_text(2), "norm");
    EXPECT_EQ(watch_status_text(3), "");
    EXPECT_EQ(watch_status_text(-1), "");
    // Without bit 0x2000 there is no range mark; with it, bit 0x0004 picks the upper mark and its
    // absence the lower one.
    EXPECT_EQ(watch_range_mark(0x2004), "^*^*^*^");
    EXPECT_EQ(watch_range_mark(0x2000), "v*v*v*v");
    EXPECT_EQ(watch_range_mark(0x0004), "");
    // Every bit except 0x2000 is set, and there is still no mark.
    EXPECT_EQ(watch_range_mark(0xFFFFDFFFu), "");
}

TEST(watch_texts, status_and_value_texts)
{
    const cnumber none;
    const cnumber di12 = cnumber::parse("DI1.2");
    const struct {
        std::int32_t type_s;
        const char* str_f;
        cnumber fallback;
        std::uint32_t status;
        float value;
        const char* status_text;
        const char* value_text;
    } cases[] = {
        // An analog channel: limits, cycles, the word itself when nothing else applies.
        {3001, "AI1.1", none, 0x0000, 2.5f, "norm", "2.5"},
        {3001, "AI1.1", none, 0x0088, 2.5f, "norm, LA", "2.5"},
        {3001, "AI1.1", none, 0x0018, 2.5f, "norm, LT, HT", "2.5"},
        {3001, "AI1.1", none, 0x00A8, 1.0f, "norm, LA", "1"},
        {3001, "AI1.1", none, 0x0028, 1.0f, "norm, LP", "1"},
        {3001, "AI1.1", none, 0x0150, 1.0f, "norm, HA", "1"},
        {3001, "AI1.1", none, 0x0050, 1.0f, "norm, HP", "1"},
        {3001, "AI1.1", none, 0x0C00, 1.0f, "norm, cycle off, cycle on", "1"},
        {3001, "AI1.1", none, 0x0C8C, 1.0f, "LA, cycle off, cycle on", "1"},
        {3001, "AI1.1", none, 0x0004, 1.0f, "4", "1"},
        // Precedence: module error, range mark, bad value, no value.
        {3001, "AI1.1", none, 0x0204, 1.0f, "mod error", "1"},
        {3001, "AI1.1", none, 0xE200, 1.0f, "mod error", "???????"},
        {3001, "AI1.1", none, 0x2004, 1.0f, "^*^*^*^", "^*^*^*^"},
        {3001, "AI1.1", none, 0x6000, 1.0f, "v*v*v*v", "v*v*v*v"},
        {3001, "AI1.1", none, 0x4000, 1.0f, "*******", "*******"},
        {3001, "AI1.1", none, 0x4000, 1.0f, "*******", "*******"},
        {3001, "AI1.1", none, 0xC000, 1.0f, "*******", "???????"},
        {3001, "AI1.1", none, 0x8000, 1.0f, "???????", "???????"},
        // A discrete channel: any of 0x6004 is a bad value, the value is on or off.
        {3001, "DI1.1", none, 0x0004, 1.0f, "*******", "on"},
        {3001, "DI1.1", none, 0x2000, 0.0f, "*******", "off"},
        {3001, "DO2.3", none, 0x0000, 0.0f, "norm", "off"},
        {3001, "DO2.3", none, 0x0000, nan_value, "norm", "on"},
        {3001, "DO2.3", none, 0x8000, 1.0f, "???????", "???????"},
        {3001, "AO1.1", none, 0x2000, 1.0f, "v*v*v*v", "v*v*v*v"},
        // A block: the word is a block status.
        {3001, "pump", none, 130, 2.5f, "*******", "*******"},
        {3001, "pump", none, 2, 2.5f, "*******", "*******"},
        {3001, "pump", none, 64, 2.5f, "???????", "???????"},
        {3001, "pump", none, 1, 2.5f, "norm", "2.5"},
        {3001, "pump", none, 1, 1e7f, "norm", "1e+07"},
        {3001, "pump", none, 1, 123456.7f, "norm", "123457"},
        {4000, "pump = AND(1; 2)", none, 0, -0.1f, "norm", "-0.1"},
        {3001, "pump", none, 0x0200, 1.0f, "mod error", "1"},
        {3001, "pump", none, 0x0004, 1.0f, "4", "1"},
        {3001, "pump", none, 0x2000, 1.0f, "v*v*v*v", "v*v*v*v"},
        // A block text that is a channel's identifier: the watch table's fallback decides.
        {3001, "pump_on", di12, 0x0000, 1.0f, "norm", "on"},
        {3001, "pump_on", di12, 0x8000, 1.0f, "???????", "???????"},
        // A text too long for a reference is no reference.
        {3001, "AI99999999999.1", none, 1, 3.0f, "norm", "3"},
        // Regulators and tables show their value whatever the no-value bit says.
        {1003, "REG3", none, 0x8000, 7.5f, "???????", "7.5"},
        {3001, "REG3", none, 0x8000, 7.5f, "???????", "7.5"},
        {2001, "5", none, 64, 0.25f, "???????", "0.25"},
        {5040, "256", none, 64, 0.25f, "???????", "0.25"},
        {3001, "5", none, 64, 0.25f, "???????", "???????"},
    };
    for (const auto& c : cases) {
        const watch w = read_watch(c.type_s, c.str_f, c.status, c.value);
        // Labels each failure with its text and status.
        const std::string what = std::string(c.str_f) + " " + std::to_string(c.status);
        EXPECT_EQ(watch_value_text(w.str_f, w.status, c.fallback), c.status_text) << what;
        EXPECT_EQ(watch_text(w, c.fallback), c.value_text) << what;
    }
}

TEST(watch_texts, a_watch_never_read_has_no_value)
{
    // An unread watch shows no value, whatever its status bits.
    for (std::uint32_t status : {0u, 1u, 0x88u, 0x2004u, 0xFFFFFFFFu}) {
        watch w = read_watch(3001, "AI1.1", status, 1.0f);
        w.is_readed = false;
        EXPECT_EQ(watch_text(w, cnumber()), "???????") << status;
    }
    EXPECT_EQ(watch_text(watch(), cnumber()), "???????");
}

TEST(watch_texts, invalid_value_test)
{
    // For a channel, bit 0x8000 makes the value invalid and 0x0040 does not; for a block it is the
    // other way round, unless a channel or subprogram fallback makes the watch a channel again.
    EXPECT_TRUE(watch_value_invalid(read_watch(3001, "AI1.1", 0x8000, 0), cnumber()));
    EXPECT_FALSE(watch_value_invalid(read_watch(3001, "AI1.1", 0x0040, 0), cnumber()));
    EXPECT_TRUE(watch_value_invalid(read_watch(3001, "pump", 0x0040, 0), cnumber()));
    EXPECT_FALSE(watch_value_invalid(read_watch(3001, "pump", 0x8000, 0), cnumber()));
    EXPECT_TRUE(watch_value_invalid(read_watch(3001, "pump", 0x8000, 0), cnumber::parse("AI1.2")));
    EXPECT_TRUE(watch_value_invalid(read_watch(3001, "pump", 0x8000, 0), cnumber(cnumber::subprogram_code, 7)));
}

TEST(watch_texts, channel_of_a_watch_text)
{
    zelta7 root;
    // Identifiers are set so that names that are not channel references can still resolve.
    root.prog.set_prog_id(cnumber::parse("DI1.2"), "pump_on");
    root.prog.set_prog_id(cnumber::parse("AO1.1"), "reg3");
    EXPECT_EQ(parse_watch_channel(root, "AI1.1"), cnumber::parse("AI1.1"));
    // Identifiers match regardless of case.
    EXPECT_EQ(parse_watch_channel(root, "PUMP_ON"), cnumber::parse("DI1.2"));
    // A regulator reference is not kept: the identifier decides, in any case.
    EXPECT_EQ(parse_watch_channel(root, "REG3"), cnumber::parse("AO1.1"));
    EXPECT_EQ(parse_watch_channel(root, "Reg3"), cnumber::parse("AO1.1"));
    // Without an identifier, "REG3" resolves to no channel.
    EXPECT_TRUE(parse_watch_channel(zelta7(), "REG3").is_empty());
    // An incomplete reference, an unknown name or a number too long for a reference all give an
    // empty cnumber.
    EXPECT_TRUE(parse_watch_channel(root, "AI1").is_empty());
    EXPECT_TRUE(parse_watch_channel(root, "nothing").is_empty());
    EXPECT_TRUE(parse_watch_channel(root, "DI99999999999.1").is_empty());
}

TEST(watch_texts, channels_that_accept_a_hand_value)
{
    zelta7 root;
    const cnumber ao = cnumber::parse("AO1.1");
    const cnumber dout = cnumber::parse("DO1.1");
    auto& a = dynamic_cast<analog_output&>(*root.chans.find_channel(ao));
    auto& d = dynamic_cast<discrete_output&>(*root.chans.find_channel(dout));
    // Puts both outputs back into a state that accepts a hand value, so each case below changes
    // one thing only.
    const auto reset = [&] {
        a.enabled = true;
        a.formula.text.clear();
        a.is_hand = true;
        d.enabled = true;
        d.type = tagged_enum<out_type_definition>(out_type_definition::control);
        d.fml.set_str("");
        d.is_hand = true;
    };
    reset();
    EXPECT_TRUE(watch_channel_exists(root, ao));
    EXPECT_TRUE(watch_channel_exists(root, dout));

    const struct {
        const char* what;
        void (*change)(analog_output&, discrete_output&);
        bool ao_accepts;
        bool do_accepts;
    } cases[] = {
        {"disabled", [](analog_output& x, discrete_output& y) { x.enabled = y.enabled = false; }, false, false},
        {"no hand flag", [](analog_output& x, discrete_output& y) { x.is_hand = y.is_hand = false; }, false, false},
        {"formula", [](analog_output& x, discrete_output& y) {
             x.formula.text = "AI1.1 * 2";
             y.fml.add_argument("DI1.1", false, std::nullopt);
         }, false, false},
        {"signal type", [](analog_output&, discrete_output& y) {
             // Only the discrete output depends on its type; the signal type refuses a hand value,
             // while the analog output still accepts one.
             y.type = tagged_enum<out_type_definition>(out_type_definition::signal);
         }, true, false},
    };
    for (const auto& c : cases) {
        reset();
        c.change(a, d);
        EXPECT_EQ(watch_channel_exists(root, ao), c.ao_accepts) << c.what;
        EXPECT_EQ(watch_channel_exists(root, dout), c.do_accepts) << c.what;
    }

    reset();
    // Inputs, a channel that does not exist, an incomplete reference, a regulator and an empty
    // text are never accepted.
    for (const char* other : {"AI1.1", "DI1.1", "AO1.9", "AO1", "REG1", ""})
        EXPECT_FALSE(watch_channel_exists(root, cnumber::parse(other))) << other;
}
