// The panels the module list puts on the bus, in the order of its modules.
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(configured_panels, one_panel_per_panel_module_in_list_order)
{
    zelta7 root;
    EXPECT_TRUE(configured_panels(root).empty()) << "a new configuration has no panel on the bus";

    const struct {
        std::uint32_t type, address;
    } modules[] = {
        {1601, 45},
        {273, 3},     // no panel
        {1553, 41},
        {1585, 48},
        {1553, 49},   // past the eighth panel: names none
        {1601, 7},    // a panel type at an I/O address: names none
        {1553, 42},
    };
    for (const auto& m : modules)
        root.modules.make_module(m.type, false).address = m.address;

    const std::vector<const panel*> expected {&root.panels[4], &root.panels[0], &root.panels[7], &root.panels[1]};
    const zelta7& shown = root;
    EXPECT_EQ(configured_panels(shown), expected);
    const std::vector<panel*> editable = configured_panels(root);
    EXPECT_EQ(std::vector<const panel*>(editable.begin(), editable.end()), expected);
}

} // namespace
