/*
 * Tests `module_port_protocol`, which picks a protocol number from a port's module type and a link
 * number, and then checks how that choice changes the 8-byte record of a discrete input whose port
 * is in the environment's other ports. Writing picks the link from the device address, and reading
 * has to get the address from the record first.
 */
#include "test_support.h"

#include "zelta7/channels/discrete_input.h"
#include "zelta7/devices/module_port_protocol.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using namespace channels_test;

namespace {

TEST(module_port_protocol, by_module_type_and_link_number)
{
    struct protocol_case {
        const char* what;
        channel_port port;
        std::uint32_t link_number;
        std::uint32_t expected;
    };
    // For a module that uses links, link number 1 picks `links[0]` = 4 and 2 picks `links[1]` = 2.
    // Link number 0, or any number past the list, gives 1, as does any other module.
    const std::vector<std::uint32_t> links {4, 2};
    const protocol_case cases[] = {
        {"no module", channel_port(), 2, 1},
        {"qx310 Modbus, device 0", fake_environment::port(1073, 2, 0), 0, 2},
        {"qx310 zelbus", fake_environment::port(1073, 1, 1), 2, 1},
        {"qx320 Modbus", fake_environment::port(1074, 2, 0, 3), 1, 2},
        {"qx410 first link", fake_environment::port(1089, 0, 0), 1, 4},
        {"qx410 second link", fake_environment::port(1089, 0, 0), 2, 2},
        {"qx410 past the links", fake_environment::port(1089, 0, 0), 3, 1},
        {"qx410 device 0", fake_environment::port(1089, 0, 0), 0, 1},
        {"another module", fake_environment::port(529, 2, 0), 2, 1},
    };
    for (const protocol_case& c : cases)
        EXPECT_EQ(module_port_protocol(links, c.port, c.link_number), c.expected) << c.what;
    // With an empty link list the same port gives 1.
    EXPECT_EQ(module_port_protocol({}, fake_environment::port(1089, 0, 0), 1), 1u);
}

class port_records : public ::testing::Test {
protected:
    fake_environment env;
    channel_environment::scoped_override use {env};
    std::unique_ptr<discrete_input_groups> list = std::make_unique<discrete_input_groups>();

    // `di(g, i)` is item `i` of group `g`, counted from zero, so `di(3, 0)` is the DI4 channel
    // given a port below.
    discrete_input& di(std::size_t g, std::size_t i) { return list->item(g).item(i); }
};

// On a qx410 port the device address names the link, and the link's protocol decides how the
// parameter address travels; reading has to learn the address before it knows the protocol.
TEST_F(port_records, the_device_address_picks_the_link_both_ways)
{
    env.other_ports["DI4"] = fake_environment::port(1089, 0, 0);
    // With links {1, 2}, a device address of 2 picks protocol 2, which carries `par_addr` 300
    // (0x12C) unchanged. Addresses 1, 3 and 0 give protocol 1, which carries 299, so the low byte
    // is 0x2B.
    env.links = {1, 2};
    struct record_case {
        std::uint32_t dev_addr;
        std::uint8_t par_low; // of par_addr 300 (0x12C) as it travels
    };
    const record_case cases[] = {{1, 0x2B}, {2, 0x2C}, {3, 0x2B}, {0, 0x2B}};
    for (const record_case& c : cases) {
        discrete_input& ch = di(3, 0);
        ch.net_par.dev_addr = c.dev_addr;
        ch.net_par.par_addr = 300;
        std::array<std::uint8_t, 8> record {};
        ch.to_device(record.data());
        EXPECT_EQ(record, (std::array<std::uint8_t, 8> {0, 0, 0, 0, static_cast<std::uint8_t>(c.dev_addr),
                                                        0x02, c.par_low, 0x01}))
            << c.dev_addr;
        discrete_input& back = di(3, 5);
        // The record is read into a channel with default parameters, so the address that comes
        // back can only come from the record.
        back.net_par = net_par();
        back.from_device(record.data());
        EXPECT_EQ(back.net_par.dev_addr, c.dev_addr);
        EXPECT_EQ(back.net_par.par_addr, 300u) << c.dev_addr;
    }
    // The same bytes on a channel that no port carries leave its parameters alone.
    std::array<std::uint8_t, 8> record {0, 0, 0, 0, 2, 0x6D, 0x2C, 0x01};
    discrete_input& free = di(4, 0);
    free.net_par.par_addr = 77;
    free.from_device(record.data());
    EXPECT_EQ(free.net_par.par_addr, 77u);
    // The channel in group 4 has no port, so it keeps its parameter address of 77 and its device
    // address of 1.
    EXPECT_EQ(free.net_par.dev_addr, 1u);
    di(3, 1).from_device(record.data());
    // Byte 0x6D decodes into the four fields checked here, the same split the net_par device-form
    // test gives for 0x6D.
    EXPECT_EQ(di(3, 1).net_par.data_space.value(), 1u);
    EXPECT_EQ(di(3, 1).net_par.reverse_analog.value(), 3u);
    EXPECT_EQ(di(3, 1).net_par.data_size.value(), 1u);
    EXPECT_TRUE(di(3, 1).net_par.single_poll);
}

} // namespace
