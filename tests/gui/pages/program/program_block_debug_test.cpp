// The values a block shows while the debugger runs, read from the simulator over zelbus: the
// debug text of a block named after a channel, of a block of the shown subprogram, of an
// invalid value, and nothing read while nothing is debugged.
#include "items_fixture.h"

#include "comm/zelbus.h"
#include "gui/framework/block_description.h"
#include "zelta7/image/program_impl.h"

#include "support/zsim_support.h"

#include <QTextDocument>

#include <memory>

using items_test::items_fixture;

namespace {

block named(std::uint32_t code, const std::string& name)
{
    block b(code);
    b.name = name;
    return b;
}

class program_block_debug_test : public items_fixture {
protected:
    program_block_debug_test()
    {
        link_ = test::connect_zelbus(test::wire::tcp, sim_, nullptr);
        link_->root = root.get();
        // The image the device runs: the shown subprogram is number 1.
        auto& image = packed_blocks();
        image.clear();
        image.emplace_back(program_impl::start_block(), -1, 0xFFFFFFFF);
        image.emplace_back(named(OP_ADD, "Pump"), 1, -1);
        image.emplace_back(named(OP_ADD, "Pump"), 0, -1);
        image.emplace_back(named(OP_ADD, "Valve"), 1, -1);
        image.emplace_back(program_impl::end_block(), -1, 0xFFFFFFFF);
        sim_.control("block 1 7.5 0");
        sim_.control("block 2 99 0");
        sim_.control("block 3 1 64");
        sim_.control("channel 40 1 2.5 0");
        sim_.control("channel 80 0 1 0");
    }
    ~program_block_debug_test() override { packed_blocks().clear(); }

    test::zsim_process sim_;
    std::unique_ptr<comm::zelbus> link_;
};

} // namespace

TEST_F(program_block_debug_test, nothing_is_read_while_nothing_is_debugged)
{
    program_block* b = add(OP_ADD, "Pump");
    const unsigned long before = sim_.count();
    b->update_debug_text(*link_);
    EXPECT_EQ(b->debug_text, QStringLiteral("Pump"));
    EXPECT_EQ(sim_.count(), before);
    EXPECT_FALSE(b->toolTip().contains(QStringLiteral("debug")));
}

TEST_F(program_block_debug_test, debug_texts_by_what_the_block_is_named_after)
{
    struct text_case {
        std::uint32_t type;
        const char* name;
        const char* text;
    };
    const text_case cases[] = {
        // An analog channel: its number and the text of its status.
        {OP_NONE, "AI1.2", "AI1.2 = 2.5, norm"},
        // A discrete output: its number alone.
        {OP_NONE, "DO1.1", "DO1.1 = 1"},
        // A block of the shown subprogram, not the one of the same name elsewhere.
        {OP_ADD, "Pump", "Pump = 7.5"},
        // A value the device marks invalid.
        {OP_ADD, "Valve", "Valve = ???????"},
        // A block the device does not run: nothing is read.
        {OP_ADD, "Heater", "Heater"},
    };
    start_debugging();
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.name);
        program_block* b = add(c.type, c.name);
        b->update_debug_text(*link_);
        EXPECT_EQ(b->debug_text, QString::fromUtf8(c.text));
        // A block named after a reference shows its name and key alone; the others the value.
        const std::string plain = c.type == OP_NONE
            ? std::string(c.name) + " = NONE"
            : std::string(c.name) + " = ADD(0)\n\n*** debug ***\n" + c.text + "\n\n"
                + block_html_description(block_type(OP_ADD), "\n", -1).text;
        EXPECT_EQ(b->toolTip(), Qt::convertFromPlainText(QString::fromStdString(plain)));
    }
}

TEST_F(program_block_debug_test, the_output_value_is_read_into_the_blocks_watch)
{
    program_block* b = add(OP_ADD, "Pump");
    start_debugging();
    EXPECT_EQ(b->read_debug_value(*link_), 7.5f);
    EXPECT_TRUE(b->debug_watch.is_readed);
    EXPECT_EQ(b->debug_watch.type_s, 3001);
    EXPECT_EQ(b->debug_watch.str_f, "Pump");
    EXPECT_EQ(b->debug_watch.status, 0);

    program_block* missing = add(OP_ADD, "Heater");
    EXPECT_EQ(missing->read_debug_value(*link_), watch::not_read_value);
    EXPECT_FALSE(missing->debug_watch.is_readed);

    // An item on no scene has no block number: nothing is asked of the device.
    program_block loose(nullptr, block_type(OP_ADD), "Pump");
    const unsigned long before = sim_.count();
    EXPECT_EQ(loose.read_debug_value(*link_), watch::not_read_value);
    EXPECT_FALSE(loose.debug_watch.is_readed);
    EXPECT_EQ(sim_.count(), before);
}
