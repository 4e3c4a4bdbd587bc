/*
 * Rebuilds the state and trend screens of the first eight panels, clearing each list and refilling
 * it with counts, captions and cells that vary with the panel index.
 */
#include "support/full_config_state_trend.h"

#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include <string>

namespace test {

void fill_state_trend(zelta7& root)
{
    for (std::size_t i = 0; i < 8; ++i) {
        panel& p = root.panels[i];
        const std::string n = std::to_string(i + 1);

        state_screens& states = p.screens.states();
        states.resize(0);
        // Odd panels fill the list to capacity; even ones get 1 + i % 3 screens, so panels 0, 2, 4
        // and 6 get 1, 3, 2 and 1.
        const std::size_t state_count = i % 2 ? state_screens::capacity : 1 + i % 3;
        for (std::size_t s = 0; s < state_count; ++s) {
            state_screen screen;
            screen.set_caption("Состояние " + std::to_string(s + 1) + " панели " + n);
            for (std::size_t g = 0; g < state_screen::group_count; ++g)
                screen.set_group_caption(g, "Group " + std::to_string(g + 1) + " & <valves> " + n);
            for (std::uint32_t k = static_cast<std::uint32_t>(s); k < 400; k += 7) {
                // Every channel kind, regulators and stages among them.
                const std::uint32_t kinds[6] = {0, 40, 80, 120, cnumber::regulator_code, cnumber::stage_code};
                const std::uint32_t kind = kinds[k % 6];
                // Kinds below 160 are spread over groups kind + k % 40, and the others are used as
                // they are; e.g. k = 7 picks kind 40, group 47, index 7 % group_size(47).
                const std::uint32_t group = kind < 160 ? kind + k % 40 : kind;
                screen.items[k] = cnumber(group, k % cnumber::group_size(group));
            }
            states.push_back(screen);
        }

        trend_screens& trends = p.screens.trends();
        trends.resize(0);
        // Panel 1 gets full capacity and the others get 2 + i trend screens; every third screen
        // keeps the default caption.
        const std::size_t trend_count = i == 1 ? trend_screens::capacity : 2 + i;
        for (std::size_t t = 0; t < trend_count; ++t) {
            trend_screen screen;
            if (t % 3 != 0)
                screen.set_caption("Тренды " + std::to_string(t + 1) + " of panel " + n);
            screen.vertical_shift = static_cast<std::uint32_t>(5 * ((t + i) % 32));
            screen.vertical_scale = static_cast<std::uint32_t>(10 * ((t + i) % 11));
            screen.period = trend_period(static_cast<std::uint32_t>((t + i) % 8));
            // The slot step is 1, 2 or 3 depending on t, so later screens leave slots empty; trend
            // numbers stay 1-based within the panel's trend count.
            for (std::size_t s = 0; s < trend_screen::slot_count; s += 1 + t % 3) {
                tr_scr_element& e = screen.items[s];
                e.num = static_cast<std::uint32_t>(1 + (s * 5 + t) % p.trends.get_count());
                e.color = static_cast<std::uint16_t>(0x0841 * (s + 1) + t);
                e.txt_color = (s + t) % 2;
            }
            trends.push_back(screen);
        }
    }
}

} // namespace test
