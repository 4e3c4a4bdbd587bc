/*
 * Checks the texts and rules the status bar uses for memory. Processor text shows free blocks
 * against a budget that depends on the device type, plus free memory as 100 minus the used
 * percentage. Panel text shows trend memory and then picture memory, with free picture memory in
 * whole Kbytes. Anything over the "exceeded" threshold is shown as a red notice instead of the
 * figures. The parameterized cases trace one input per rule through the formatting functions, and
 * the plain tests pin the budgets and the threshold.
 */
#include "gui/shell/memory_status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One input to processor_memory_text: the device type, the blocks in use, the percentage of memory
// used, and the exact expected text.
struct memory_processor_case {
    std::uint32_t type;
    std::size_t blocks;
    double used;
    const char* text;
};

class memory_processor_text : public testing::TestWithParam<memory_processor_case> {};

TEST_P(memory_processor_text, shows_blocks_and_memory_against_the_budget_of_the_type)
{
    const memory_processor_case& c = GetParam();
    // The whole rendered string is compared, markup included.
    EXPECT_EQ(processor_memory_text(c.type, c.blocks, c.used).toStdString(), std::string(c.text));
}

INSTANTIATE_TEST_SUITE_P(memory_status, memory_processor_text,
    testing::Values(
        memory_processor_case { 801, 8200, 50.0, "Processor: free blocks = <font color='red'>-10</font>, free memory is 50.0%" },
        memory_processor_case { 801, 190, 25.3, "Processor: free blocks = 8000, free memory is 74.7%" },
        memory_processor_case { 785, 4000, 0.0, "Processor: free blocks = 0, free memory is 100.0%" },
        memory_processor_case { 785, 4001, 0.0, "Processor: free blocks = <font color='red'>-1</font>, free memory is 100.0%" },
        // Up to 100.099 % counts as free, and shows as nothing left.
        memory_processor_case { 785, 10, 100.05, "Processor: free blocks = 3990, free memory is 0.0%" },
        memory_processor_case { 785, 10, 100.0, "Processor: free blocks = 3990, free memory is 0.0%" },
        memory_processor_case { 785, 10, 101.0, "<font color='red'>Processor memory exceeded (1%)</font>" },
        memory_processor_case { 785, 10, 100.1, "<font color='red'>Processor memory exceeded (0.1%)</font>" },
        // At most six significant digits; the block figure is not shown then.
        memory_processor_case { 801, 9000, 112.3456789, "<font color='red'>Processor memory exceeded (12.3457%)</font>" }));

// One input to panel_memory_text: the label, the picture memory used in percent with its free
// bytes, and the trend memory used in percent.
struct memory_panel_case {
    const char* name;
    double image_used;
    double image_free_bytes;
    double trend_used;
    const char* text;
};

class memory_panel_text : public testing::TestWithParam<memory_panel_case> {};

TEST_P(memory_panel_text, shows_trend_memory_then_picture_memory)
{
    const memory_panel_case& c = GetParam();
    EXPECT_EQ(panel_memory_text(QString::fromUtf8(c.name), c.image_used, c.image_free_bytes, c.trend_used).toStdString(),
        std::string(c.text));
}

// Free percent is 100 minus used. Free Kbytes are bytes divided by 1000: 786432 gives 786 and 1999
// gives 1. Each exceeded part turns red on its own, as Panel 5 shows.
INSTANTIATE_TEST_SUITE_P(memory_status, memory_panel_text,
    testing::Values(
        memory_panel_case { "Panel 1", 25.0, 786432.0, 40.0,
            "Panel 1 free trends memory: 60.0%; free mnemo memory:  75.0% (786 Kbyte)" },
        // Kbytes are the bytes divided by 1000 and cut, never rounded.
        memory_panel_case { "Panel 2", 99.9, 1999.0, 0.0, "Panel 2 free trends memory: 100.0%; free mnemo memory:  0.1% (1 Kbyte)" },
        memory_panel_case { "Panel 3", 100.05, -524.0, 100.09,
            "Panel 3 free trends memory: 0.0%; free mnemo memory:  0.0% (0 Kbyte)" },
        memory_panel_case { "Panel 4", 101.0, -10485.0, 150.0,
            "<font color='red'>Panel 4 trends memory exceeded</font>; <font color='red'>mnemo memory exceeded</font>" },
        memory_panel_case { "Panel 5", 10.0, 943718.0, 100.1,
            "<font color='red'>Panel 5 trends memory exceeded</font>; free mnemo memory:  90.0% (943 Kbyte)" },
        // The label is rich text: a name cannot turn into markup.
        memory_panel_case { "A<b>&", 0.0, 0.0, 0.0, "A&lt;b&gt;&amp; free trends memory: 100.0%; free mnemo memory:  100.0% (0 Kbyte)" }));

TEST(memory_status, budgets_and_the_exceeded_rule)
{
    // Type 0 shares the 4000 budget of type 785, so an unknown type still gets a figure.
    EXPECT_EQ(processor_block_budget(801), 8190);
    EXPECT_EQ(processor_block_budget(785), 4000);
    EXPECT_EQ(processor_block_budget(0), 4000);
    // The threshold lies between 100.098 and 100.1. Negative values never count as exceeded.
    EXPECT_FALSE(memory_exceeded(100.0));
    EXPECT_FALSE(memory_exceeded(100.098));
    EXPECT_TRUE(memory_exceeded(100.1));
    EXPECT_FALSE(memory_exceeded(-5.0));
}

TEST(memory_status, scheme_texts)
{
    EXPECT_EQ(screen_background_text(1234).toStdString(), "Mnemo back size 1234");
    EXPECT_EQ(screen_background_text(0).toStdString(), "Mnemo back size 0");
    EXPECT_EQ(schemes_background_text(5000000).toStdString(), "Mnemos back size 5000000 byte");
    // The element budget is 800: 0 used gives 800 free, and 800 used gives 0.
    EXPECT_EQ(scheme_elements_text(0).toStdString(), "Mnemos block free 800");
    EXPECT_EQ(scheme_elements_text(800).toStdString(), "Mnemos block free 0");
    // No colour when exceeded: the figure goes negative.
    EXPECT_EQ(scheme_elements_text(801).toStdString(), "Mnemos block free -1");
}

} // namespace
