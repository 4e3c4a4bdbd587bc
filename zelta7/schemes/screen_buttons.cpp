#include "zelta7/schemes/screen_buttons.h"

#include "common/translation.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"

#include <cstdint>

namespace {

// The screen list a switch button's mode opens (the rows of msch_button_move_mode_definition
// before the warning and regulator screens, which are no lists of the panel).
constexpr std::uint32_t move_modes[] = {
    1, // trends
    2, // bars
    3, // infos
    4, // states
    0, // schemes
};

// The number by which the element opens a screen of the list; null for any other element. A
// faceplate button that takes its faceplate from a channel's value opens none by position.
template <class Element>
auto number_in(Element& e, screen_list list) -> decltype(&e.butt_mnemo_num)
{
    if (e.type.value() != msch_element_definition::button)
        return nullptr;
    if (list == screen_list::faces)
        return e.has_mnemo_button() && !e.is_ref_num ? &e.butt_mnemo_num : nullptr;
    if (!e.has_move_button() || e.butt_move_mode.value() != move_modes[static_cast<int>(list)])
        return nullptr;
    return &e.butt_move_num;
}

// Calls f(scheme, element, number) for every element of p's schemes and faceplates that
// opens a screen of the list.
template <class Panel, class F>
void for_each_button(Panel& p, screen_list list, F f)
{
    const auto walk = [&](auto& screens) {
        for (auto& scheme : screens)
            for (auto& e : scheme)
                if (auto* number = number_in(e, list))
                    f(scheme, e, *number);
    };
    walk(p.screens.mschs());
    walk(p.screens.faces());
}

} // namespace

std::vector<const msch_element*> buttons_opening(const panel& p, screen_list list, std::size_t n)
{
    std::vector<const msch_element*> found;
    for_each_button(p, list, [&](const msch_screen&, const msch_element& e, std::uint32_t number) {
        if (number == n)
            found.push_back(&e);
    });
    return found;
}

std::string screen_usage(const panel& p, screen_list list, std::size_t n)
{
    std::string lines;
    for_each_button(p, list, [&](const msch_screen& scheme, const msch_element& e, std::uint32_t number) {
        if (number == n)
            lines += tr_format("cyclo", " - %s %s: %s chan", p.id_text(), scheme.caption, e.id_text()) + "\n";
    });
    if (lines.empty())
        return lines;
    const int shown = static_cast<int>(n) + 1;
    const std::string header = list == screen_list::faces ? tr_format("cyclo", "Face %d used in:", shown)
                                                          : tr_format("cyclo", "Screen %d used in:", shown);
    return header + "\n" + lines;
}

void renumber_screen_buttons(panel& p, screen_list list, const std::vector<int>& old_to_new)
{
    for_each_button(p, list, [&](msch_screen&, msch_element&, std::uint32_t& number) {
        if (number < old_to_new.size() && old_to_new[number] >= 0)
            number = static_cast<std::uint32_t>(old_to_new[number]);
    });
}

std::vector<int> removal_map(std::size_t count, std::size_t removed)
{
    std::vector<int> map(count);
    for (std::size_t i = 0; i < count; ++i)
        map[i] = i < removed ? static_cast<int>(i) : i == removed ? -1 : static_cast<int>(i) - 1;
    return map;
}

std::vector<int> exchange_map(std::size_t count, std::size_t a, std::size_t b)
{
    std::vector<int> map(count);
    for (std::size_t i = 0; i < count; ++i)
        map[i] = static_cast<int>(i == a ? b : i == b ? a : i);
    return map;
}
