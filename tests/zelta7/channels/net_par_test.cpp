/*
 * Tests `net_par`, the network parameters of a channel: its saved keys, loading with absent and
 * bad keys, the round trip through storage, and the 4-byte device form. `to_device` writes the
 * device address, a byte packing address space, byte order, size and poll flag, and a 16-bit
 * parameter address, low byte first. `from_device` reverses this, and a flag selects the Modbus
 * address form.
 */
#include "test_support.h"

#include "common/s11n.h"
#include "zelta7/channels/net_par.h"

#include <gtest/gtest.h>

#include <array>

using channels_test::children_of;
using strings = std::vector<std::string>;

namespace {

TEST(net_par, default_record_saves_every_key)
{
    net_par p;
    s11n::storage node;
    p.save(node);
    EXPECT_EQ(children_of(node),
              (strings {"dev_addr=1", "data_space=0x3", "data_size=REAL", "single_poll=0",
                        "reverse_analog=Order1", "par_addr=1"}));
}

TEST(net_par, load_keeps_fields_of_absent_keys)
{
    net_par p;
    p.dev_addr = 9;
    p.single_poll = true;
    s11n::storage node;
    node.put("par_addr", "77", true);
    node.put("data_size", "int", true);
    p.load(node);
    // Fields whose keys are absent keep the values set before loading.
    EXPECT_EQ(p.dev_addr, 9u);
    EXPECT_TRUE(p.single_poll);
    EXPECT_EQ(p.par_addr, 77u);
    EXPECT_EQ(p.data_size.value(), 1u);

    s11n::storage bad;
    bad.put("single_poll", "yes", true);
    // A flag accepts no text such as "yes"; loading it throws `s11n::storage::cast_error`.
    EXPECT_THROW(p.load(bad), s11n::storage::cast_error);
}

TEST(net_par, save_load_round_trip)
{
    net_par p;
    p.dev_addr = 200;
    p.data_space = 1;
    p.data_size = 1;
    p.single_poll = true;
    p.reverse_analog = 3;
    p.par_addr = 65535;
    s11n::storage node;
    p.save(node);
    net_par q;
    q.load(node);
    s11n::storage again;
    q.save(again);
    // The keys saved after the round trip must match the first save, value for value.
    EXPECT_EQ(children_of(node), children_of(again));
}

TEST(net_par, device_form)
{
    struct device_case {
        std::uint32_t dev_addr, space, order, size;
        bool poll;
        std::uint32_t par_addr;
        bool modbus;
        std::array<std::uint8_t, 4> bytes;
    };
    // Without the Modbus flag the parameter address is stored one less, so 1 becomes 00 00 and 0
    // becomes FF FF. With the flag it is stored as is: 1000 is 0x03E8, which gives E8 03.
    const device_case cases[] = {
        {1, 2, 0, 0, false, 1, false, {0x01, 0x02, 0x00, 0x00}},
        {1, 2, 0, 0, false, 1, true, {0x01, 0x02, 0x01, 0x00}},
        {1, 2, 0, 0, false, 0, false, {0x01, 0x02, 0xFF, 0xFF}},
        {1, 1, 3, 1, true, 1, false, {0x01, 0x6D, 0x00, 0x00}},
        {255, 3, 1, 0, false, 1000, true, {0xFF, 0x07, 0xE8, 0x03}},
        {31, 0, 2, 1, false, 999, false, {0x1F, 0x28, 0xE6, 0x03}},
    };
    for (const device_case& c : cases) {
        net_par p;
        p.dev_addr = c.dev_addr;
        p.data_space = c.space;
        p.reverse_analog = c.order;
        p.data_size = c.size;
        p.single_poll = c.poll;
        p.par_addr = c.par_addr;
        std::array<std::uint8_t, 4> bytes {};
        p.to_device(bytes.data(), c.modbus);
        EXPECT_EQ(bytes, c.bytes) << c.dev_addr << " " << c.par_addr;

        net_par back;
        back.from_device(bytes.data(), c.modbus);
        EXPECT_EQ(back.dev_addr, c.dev_addr);
        EXPECT_EQ(back.data_space.value(), c.space);
        EXPECT_EQ(back.reverse_analog.value(), c.order);
        EXPECT_EQ(back.data_size.value(), c.size);
        EXPECT_EQ(back.single_poll, c.poll);
        // An address of 0 without the Modbus flag comes back as 65536, because 0xFFFF is read back
        // as one more.
        EXPECT_EQ(back.par_addr, c.par_addr == 0 && !c.modbus ? 65536u : c.par_addr);
    }
}

TEST(net_par, encoder_keeps_the_bits_it_does_not_own)
{
    net_par p;
    std::array<std::uint8_t, 4> bytes {0x00, 0xFF, 0x00, 0x00};
    p.to_device(bytes.data(), true);
    EXPECT_EQ(bytes[1], 0x92); // bits 4 and 7 kept, the rest from the record
    net_par q;
    q.from_device(bytes.data(), true);
    // The decoded fields come only from the bits the encoder owns, so the kept bits 4 and 7 do not
    // disturb them.
    EXPECT_EQ(q.data_space.value(), 2u);
    EXPECT_EQ(q.reverse_analog.value(), 0u);
}

TEST(net_par, wide_addresses_are_cut_to_the_device_form)
{
    net_par p;
    p.dev_addr = 0x1234;
    p.par_addr = 0x12345;
    std::array<std::uint8_t, 4> bytes {};
    p.to_device(bytes.data(), true);
    // Only the low byte of the device address is kept. A Modbus parameter address of 0x12345 keeps
    // its low 16 bits, 0x2345, stored low byte first.
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[2], 0x45);
    EXPECT_EQ(bytes[3], 0x23);
}

TEST(net_par, enumeration_tables)
{
    EXPECT_EQ(qx_addr_space_definition::values().size(), 4u);
    ASSERT_EQ(qx_addr_space_definition::discrete_values().size(), 2u);
    EXPECT_EQ(qx_addr_space_definition::discrete_values()[1].key, "0x2");
    ASSERT_EQ(qx_addr_space_definition::analog_values().size(), 2u);
    EXPECT_EQ(qx_addr_space_definition::analog_values()[0].value, 2u);
    EXPECT_EQ(qx_reverse_analog_definition::values()[3].caption, "2-3-0-1");
    EXPECT_EQ(tagged_enum<qx_data_size_definition>(7).value(), 0u); // raw values fall back
}

} // namespace
