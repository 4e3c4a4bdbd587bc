/*
 * Tests the checks of discrete_output::validate: formula and off-formula arguments, network-node
 * rules, physical outputs, the break channel, PWM on ported groups, the memory reset channel, and
 * ranges the record cannot hold. channel_set_test provides chans, env, checks and prog. The
 * validate helper enables the output before validating and returns the messages as text, kind and
 * field, where W is a warning and E an error. Expected fields are 0 for the formula and node
 * rules, 1 for the off formula, 2 for the break channel, 3 for the physical output, 4 for memory
 * reset, and −1 for range checks.
 */
#include "test_support.h"

#include "common/validator.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/check_environment.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/program/block_type.h"
#include "zelta7/program/program.h"

#include <gtest/gtest.h>

#include <memory>

using namespace channels_test;

namespace {

class discrete_output_checks : public channel_set_test {
protected:
    channel& at(const char* text) { return *chans->find_channel(cnumber::parse(text)); }
    discrete_output& dout(const char* text) { return static_cast<discrete_output&>(at(text)); }

    messages validate(discrete_output& out)
    {
        validator v;
        out.enabled = true;
        out.validate(v);
        // Enables the output first, so every case through this helper checks an enabled output.
        return messages_of(v);
    }
};

TEST_F(discrete_output_checks, disabled_output_only_gets_the_channel_checks)
{
    discrete_output& out = dout("DO1.1");
    out.fml.set_str("AND(AI9.1)");
    validator v;
    // Calls validate directly, so the output stays disabled and even a formula naming a disabled
    // channel gives no message.
    out.validate(v);
    EXPECT_TRUE(v.empty());
}

TEST_F(discrete_output_checks, off_formula_from_letter_q)
{
    discrete_output& out = dout("DO1.1");
    out.type = out_type_definition::control;
    out.is_dsc_reg = true;
    env.letter = 'Q';
    // With letter Q, a control output with is_dsc_reg and no off formula gets a warning on field
    // 1; with P it does not.
    EXPECT_EQ(validate(out), (messages {{"Off formula don't exist", W, 1}}));
    env.letter = 'P';
    EXPECT_EQ(validate(out), messages());
}

TEST_F(discrete_output_checks, formula_arguments_and_their_limits)
{
    at("DI1.1").enabled = true;
    static_cast<discrete_input&>(at("DI1.1")).limit.enabled = true;
    at("AI1.1").enabled = true;
    discrete_output& out = dout("DO1.1");
    // Four arguments: DI1.1 with limit LT, AI1.1 with limit H that is not enabled, plain AI1.1,
    // which is fine, and the disabled DI2.1.
    out.fml.set_str("AND(DI1.1LT; AI1.1H; AI1.1; DI2.1)");
    env.letter = 'B';
    const messages got = validate(out);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (message {"Formula chan DI1.1 lim LT not valid in this version", W, 0}));
    EXPECT_EQ(got[1], (message {"Formula chan AI1.1 lim H not enabled", W, 0}));
    EXPECT_EQ(got[2].text.substr(0, 14), "Formula DI2.1 ");
    EXPECT_EQ(got[2].kind, W);
    EXPECT_EQ(got[2].field, 0);
    env.letter = 'C';
    // Letter C accepts LT, which leaves two messages.
    EXPECT_EQ(validate(out).size(), 2u);
}

TEST_F(discrete_output_checks, off_formula_messages)
{
    at("AI1.1").enabled = true;
    discrete_output& out = dout("DO1.1");
    out.type = out_type_definition::control;
    out.is_dsc_reg = true;
    out.off_fml.set_str("OR(AI1.1LL)");
    EXPECT_EQ(validate(out), (messages {{"OFF Formula chan AI1.1 lim LL not enabled", W, 1}}));
}

TEST_F(discrete_output_checks, network_node_rules)
{
    // Node index 0 appears as "Node 1" in the messages.
    checks.nodes["DO1"] = 0;
    at("DI1.1").enabled = true;
    discrete_output& out = dout("DO1.1");
    out.fml.set_str("AND(DI1.1)");
    out.is_hand = true;
    // is_hand lifts the formula rule for a group a node configures.
    EXPECT_EQ(validate(out), messages());
    out.is_hand = false;
    EXPECT_EQ(validate(out), (messages {{"Assigned formula to chan group than configured in Node 1", E, 0}}));
    out.fml.set_str("");
    out.type = out_type_definition::control;
    out.is_hand = true;
    EXPECT_EQ(validate(out), (messages {{"Assigned virtual button to chan group than configured in Node 1", W, 0}}));
    out.type = out_type_definition::rim;
    out.is_hand = false;
    EXPECT_EQ(validate(out), (messages {{"Assigned type PWM or RIM to chan group than configured in Node 1", W, 0}}));
}

TEST_F(discrete_output_checks, physical_outputs)
{
    env.group_modules["DO1"] = 529;
    env.output_modules["DO1"] = 529;
    // With this module value, only DO1.1 to DO1.5 warn of a missing physical output.
    for (std::size_t i = 0; i < 10; ++i) {
        const std::string name = "DO1." + std::to_string(i + 1);
        const messages got = validate(dout(name.c_str()));
        if (i < 5)
            EXPECT_EQ(got, (messages {{"Don't have phy output", W, 3}})) << name;
        else
            EXPECT_EQ(got, messages()) << name;
    }
    // A PHY_DSC block of the program takes the output.
    subprogram s;
    block& b = s.add_block(OP_PHY_DSC);
    b.args.push_back(block_arg(cnumber::parse("DO1.2")));
    prog.push_back(s);
    EXPECT_EQ(validate(dout("DO1.2")), messages());
    // A RIM output is exempt from the physical-output warning.
    dout("DO1.3").type = out_type_definition::rim;
    EXPECT_EQ(validate(dout("DO1.3")), messages());
}

TEST_F(discrete_output_checks, break_channel)
{
    env.group_modules["DO1"] = 657;
    at("DI1.1").enabled = true;
    discrete_output& out = dout("DO1.1");
    out.use_phys = true;
    out.fml.set_str("AND(DI1.1)");
    out.break_chan = cnumber::parse("DO1.1");
    EXPECT_EQ(validate(out), (messages {{"Break chan same chan", W, 2}}));
    dout("DO1.4").type = out_type_definition::rim;
    out.break_chan = cnumber::parse("DO1.4");
    EXPECT_EQ(validate(out), (messages {{"Break chan can't be RIM", E, 2}}));
    // An empty cnumber is reported as invalid, a warning.
    out.break_chan = cnumber();
    EXPECT_EQ(validate(out), (messages {{"Break chan is invalid", W, 2}}));
}

TEST_F(discrete_output_checks, pwm_outputs)
{
    discrete_output& out = dout("DO3.1");
    out.type = out_type_definition::pwm;
    out.fml.set_str("AND(AI30.1)");
    EXPECT_EQ(validate(out), messages());
    env.qx_ports["DO3"] = fake_environment::port(1074, 1, 1);
    out.net_par.dev_addr = 5;
    // Once DO3 has this port and a device address, PWM becomes an error.
    EXPECT_EQ(validate(out), (messages {{"Module 310 or 320 channel can't be PWM", E, -1}}));
}

TEST_F(discrete_output_checks, memory_reset_channel)
{
    discrete_output& out = dout("DO2.1");
    out.type = out_type_definition::block;
    out.is_mem = true;
    env.letter = 'P';
    EXPECT_EQ(validate(out), messages());
    env.letter = 'Q';
    const messages got = validate(out);
    ASSERT_EQ(got.size(), 1u);
    // DO2.1's memory reset channel is DO1.1, and the error on field 4 lasts only while DO1.1 is
    // disabled.
    EXPECT_EQ(got[0].text.substr(0, 19), "Memory reset DO1.1 ");
    EXPECT_EQ(got[0].kind, E);
    EXPECT_EQ(got[0].field, 4);
    at("DO1.1").enabled = true;
    EXPECT_EQ(validate(out), messages());
}

TEST_F(discrete_output_checks, values_the_record_would_cut)
{
    discrete_output& out = dout("DO1.1");
    // 256 and 65536 are one past the largest unsigned 8-bit and 16-bit values; both produce errors
    // with field −1.
    out.pvmin = 256;
    out.freq = 65536;
    EXPECT_EQ(validate(out), (messages {{"PVmin out of bounds", E, -1}, {"Freq out of bounds", E, -1}}));
}

} // namespace
