/*
 * Grows the bar and info screens of the first eight panels, then fills their cells so that every
 * orientation, info kind and cell column appears. Panel 1 is filled to both groups' capacity, and
 * every other panel gets one more screen of each. Afterwards every bar gets a regulator slot and
 * three channel or output items. Every info screen in use gets a cell in every fifth column, plus
 * the last column.
 */
#include "support/full_config_bar_info.h"

#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <string>

namespace test {

void fill_bar_info(zelta7& root)
{
    for (std::size_t i = 0; i < 8; ++i) {
        panel& p = root.panels[i];
        bar_screens& bars = p.screens.bars();
        info_screens& infos = p.screens.infos();
        // Panel index 0 goes to capacity; the others grow by exactly one from what fill_panels
        // left.
        const std::size_t bar_target = i == 0 ? bar_screens::capacity : bars.size() + 1;
        const std::size_t info_target = i == 0 ? info_screens::capacity : infos.size() + 1;
        while (bars.size() < bar_target) {
            bar_screen bar;
            // Caption numbers count from 1, so the third bar of panel 2 is "Bar group 3 of panel
            // 2".
            bar.set_caption("Bar group " + std::to_string(bars.size() + 1) + " of panel " + std::to_string(i + 1));
            bars.push_back(bar);
        }
        // The screens fill_panels left without cells stay so, as screens not in use.
        const std::size_t first_new_info = infos.size();
        while (infos.size() < info_target) {
            info_screen info;
            info.set_caption("Info " + std::to_string(infos.size() + 1));
            infos.push_back(info);
        }
        for (std::size_t b = 0; b < bars.size(); ++b) {
            bar_screen& bar = bars.at(b);
            // (b + i) % 3 gives panel 1's bars orientations 0, 1, 2, 0 and so on; the panel offset
            // shifts the start so that panels differ.
            bar.orientation = bar_orientation(static_cast<std::uint32_t>((b + i) % 3));
            // A regulator, a channel after it (which a cascade leaves out of the record), and
            // outputs of both kinds.
            bar.items[1] = cnumber(cnumber::regulator_code, static_cast<std::uint32_t>(b % 4));
            // Item 2 follows the regulator in item 1, and b % 40 keeps its first number in 0..39.
            bar.items[2] = cnumber(static_cast<std::uint32_t>(b % 40), 3);
            bar.items[9] = cnumber(static_cast<std::uint32_t>(80 + b % 40), 9);
            bar.items[11] = cnumber(static_cast<std::uint32_t>(120 + (b + i) % 40), 7);
        }
        for (std::size_t n = 0; n < infos.size(); ++n) {
            info_screen& info = infos.at(n);
            info.kind = info_screen_kind(static_cast<std::uint32_t>((n + i) % 2));
            const bool unused = std::all_of(info.items.begin(), info.items.end(),
                                            [](const cnumber& c) { return c.is_empty(); });
            if (n < first_new_info && unused)
                continue;
            // cell takes 0, 5, ..., 45, which is ten cells. For example, screen n = 2 at cell 10
            // gives cnumber(32, 2).
            for (std::uint32_t cell = 0; cell < 48; cell += 5)
                info.items[cell] = cnumber((cell * 3 + static_cast<std::uint32_t>(n)) % 160, cell % 8);
            // The step of 5 never reaches cell 47, so the last column is set on its own.
            info.items[47] = cnumber(static_cast<std::uint32_t>(80 + n), 0);
        }
    }
}

} // namespace test
