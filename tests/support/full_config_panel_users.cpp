/*
 * For each of the eight panels at software version 71 or later, this switches the user list on and
 * fills every user. Each user gets a caption, a password, a timeout, a logon channel and access
 * levels for every screen area. The values are worked out from the panel index i and the user
 * index u, so no two users match and none keeps its default. Panels below version 71 are skipped
 * and keep their list as it was.
 */
#include "support/full_config_panel_users.h"

#include "zelta7/panels/rig_list.h"
#include "zelta7/zelta7.h"

#include <cstring>
#include <string>

namespace test {

void fill_panel_users(zelta7& root)
{
    for (std::size_t i = 0; i < 8; ++i) {
        panel& p = root.panels[i];
        if (p.ver.modpo < 71)
            continue;
        const bool packed = rig_packed_passwords(p.ver);
        rig_list& list = p.rigs;
        list.enabled = true;
        // The auto-logon user cycles through 1, 2 and 3 over the panels; for example, panel index
        // 4 gets user 2.
        list.auto_logon_user = 1 + static_cast<std::uint32_t>(i % 3);
        list.logoff = cnumber(static_cast<std::uint32_t>(80 + i), 9);
        // This walks the whole list as sized by rig_list, not a fixed count; only the first four
        // users are enabled.
        for (std::size_t u = 0; u < list.size(); ++u) {
            rig& r = list.at(u);
            r.enabled = u < 4;
            r.set_caption("Смена " + std::to_string(u + 1) + " panel " + std::to_string(i + 1));
            // Digits where the panel packs them; every byte value elsewhere.
            const std::string digits = std::to_string(10000000 + 1111 * (i + 1) + 37 * u);
            // On packing panels the first eight bytes are the decimal digits of 10000000 +
            // 1111·(i+1) + 37·u, and the rest are '0' + k % 10. For example, i=0, u=2 gives
            // "10001185". On other panels each byte is 0x21 + 13u + 29k + i, cut to 8 bits, so the
            // values wrap and spread over the byte range.
            for (std::size_t k = 0; k < r.pass.size(); ++k)
                r.pass[k] = packed ? static_cast<std::uint8_t>(k < 8 ? digits[k] : '0' + k % 10)
                                   : static_cast<std::uint8_t>(0x21 + 13 * u + 29 * k + i);
            r.timeout = static_cast<std::uint32_t>(60 * (u + 1) + i);
            // Odd users keep a default logon channel; even users get channel 100+u in group i.
            r.logon = u % 2 ? cnumber() : cnumber(static_cast<std::uint32_t>(100 + u), static_cast<std::uint32_t>(i));
            // The loop runs from area 0 through rig_area_time inclusive. The number of level slots
            // depends on the area: 8 for mnemos, 24 for bars and trends, 16 for infos, 4 for
            // states and 1 otherwise.
            for (int area = 0; area <= rig_area_time; ++area) {
                const std::size_t count = area == rig_area_mnemos ? 8
                    : area == rig_area_bars || area == rig_area_trends ? 24
                    : area == rig_area_infos                           ? 16
                    : area == rig_area_states                          ? 4
                                                                       : 1;
                // Each level is (k + u + area) % 4, so every slot holds a value from 0 to 3. For
                // example, k=1, u=2, area=3 gives 2.
                for (std::size_t k = 0; k < count; ++k)
                    *r.level(area, k) = static_cast<std::uint32_t>((k + u + static_cast<std::size_t>(area)) % 4);
            }
        }
    }
}

} // namespace test
