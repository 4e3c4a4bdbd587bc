// From a group name to the module and link port that serve it.
#include "zelta7/devices/module_lookups.h"

#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"

#include "module_test_support.h"

#include <gtest/gtest.h>

namespace {

using ct = channel_type_definition;

} // namespace

TEST(module_lookups, ports_of_the_link_modules)
{
    module_list list;
    qxc_module& q310 = add_qxc(list, 1073, 1);
    q310.qx310.names[12] = "DI5";
    q310.qx310.names[2] = "AI1";
    qxc_module& q320 = add_qxc(list, 1074, 2);
    q320.qx320.names[16 * 2 + 3] = "DI5";
    q320.qx320.names[16 * 3] = "DO1";
    qxc_module& q410 = add_qxc(list, 1089, 3);
    q410.qx410.names[7] = "DO1";
    q410.qx410.names[8] = "AO1";

    module_port mp = find_qx310_port(list, "DI5");
    EXPECT_EQ(&q310, mp.module);
    EXPECT_EQ(1u, mp.port);
    EXPECT_EQ(0u, find_qx310_port(list, "AI1").port);

    mp = find_qx320_port(list, "DI5");
    EXPECT_EQ(&q320, mp.module);
    EXPECT_EQ(2u, mp.port);
    EXPECT_EQ(3u, find_qx320_port(list, "DO1").port);

    mp = find_module_port(list, "AO1");
    EXPECT_EQ(&q410, mp.module);
    EXPECT_EQ(0u, mp.port);

    // 1073 before 1074 before 1089, whatever the list order.
    EXPECT_EQ(&q310, find_channel_port(list, "DI5").module);
    EXPECT_EQ(&q320, find_channel_port(list, "DO1").module);
    EXPECT_EQ(&q410, find_channel_port(list, "AO1").module);
    EXPECT_EQ(&q320, find_qx_port(list, "DO1").module);
    EXPECT_FALSE(find_qx_port(list, "AO1"));

    // Exact names only.
    EXPECT_FALSE(find_channel_port(list, "di5"));
    // The empty string matches none of the many names left unset.
    EXPECT_FALSE(find_channel_port(list, ""));
    EXPECT_FALSE(find_channel_port(list, "DI6"));
}

TEST(module_lookups, port_settings)
{
    module_list list;
    qxc_module& q310 = add_qxc(list, 1073, 1);
    q310.qx310.names[0] = "DI1";  // port 0: zelbus to controllers
    q310.qx310.bus_dev_types[0] = 1u;
    q310.qx310.names[8] = "DI2";  // port 1: Modbus
    q310.qx310.protocol_types[1] = 2u;
    qxc_module& q320 = add_qxc(list, 1074, 2);
    q320.qx320.names[16] = "DI3"; // port 1: zelbus to converters
    q320.qx320.names[48] = "DI4"; // port 3: Modbus
    q320.qx320.protocol_types[3] = 2u;
    add_qxc(list, 1089, 3).qx410.names[0] = "DI5";

    struct expectation {
        const char* group;
        bool is_1, is_1_0, is_2, is_1_first;
    };
    const expectation cases[] = {
        { "DI1", true, false, false, true },
        { "DI2", false, false, true, false },
        { "DI3", false, true, false, true },
        { "DI4", false, false, true, false },
        { "DI5", false, false, false, false }, // Ethernet ports are not looked at
        { "DI6", false, false, false, false },
    };
    // Each mode check reads the port that serves the group. DI1 is on a zelbus port with bus
    // device kind 1, and DI3 is on a zelbus port left at kind 0. DI2 and DI4 are on ports set to
    // protocol 2. qx_port_mode_is_1_first holds for both zelbus cases, while is_1 and is_1_0 tell
    // them apart by kind.
    for (const expectation& e : cases) {
        EXPECT_EQ(e.is_1, qx_port_mode_is_1(list, e.group)) << e.group;
        EXPECT_EQ(e.is_1_0, qx_port_mode_1_0(list, e.group)) << e.group;
        EXPECT_EQ(e.is_2, qx_port_mode_is_2(list, e.group)) << e.group;
        EXPECT_EQ(e.is_1_first, qx_port_mode_is_1_first(list, e.group)) << e.group;
    }
}

TEST(module_lookups, module_serving_a_group)
{
    module_list list;
    // An empty list yields 0, the same value an unknown group yields later.
    EXPECT_EQ(0u, find_group_module(list, "DI1"));

    qxc_module& q320 = add_qxc(list, 1074, 1);
    q320.qx320.names[20] = "DI1";
    q320.qx320.names[5] = "AI1";
    qxc_module& q310 = add_qxc(list, 1073, 2);
    q310.qx310.names[3] = "DI1";
    q310.qx310.names[4] = "DO1";
    add_qxc(list, 1089, 3).qx410.names[0] = "DO2";
    qxc_module& rvm = add_qxc(list, 1169, 4);
    // Slot 1 gets kind 1, which carries a single name, so of AI2 and AI3 only AI2 is served.
    rvm.at(1).type = 1u;
    rvm.at(1).names = { "AI2", "AI3" };
    add(list, 273, 5).set_group(ct::di, "DO2"); // any text names a group here
    // The 354 is set through ct::pi yet answers for an AI name.
    add(list, 354, 6).set_group(ct::pi, "AI4");

    EXPECT_EQ(1074u, find_group_module(list, "DI1")); // first in list order
    EXPECT_EQ(1073u, find_group_module(list, "DO1"));
    EXPECT_EQ(273u, find_group_module(list, "DO2"));  // plain modules first
    EXPECT_EQ(1169u, find_group_module(list, "AI2"));
    EXPECT_EQ(0u, find_group_module(list, "AI3"));    // in8 carries one name
    EXPECT_EQ(354u, find_group_module(list, "AI4"));
    // AI1 is found even though only a 1074 holds it.
    EXPECT_EQ(1074u, find_group_module(list, "AI1"));
    EXPECT_EQ(0u, find_group_module(list, "ai4"));
    EXPECT_EQ(0u, find_group_module(list, ""));       // the processor's empty name matches nothing
}
