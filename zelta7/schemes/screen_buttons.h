// Scheme buttons name the screen they open by its position in one of their panel's screen
// lists: a faceplate button its faceplate, a switch button a scheme, trend, bar, info or state
// screen. When a list loses a screen or two screens change places, the buttons of the panel
// that owns the list follow their screens; a screen that one of them opens is not removed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class msch_element;
class panel;

// The six screen lists of a panel, in the order of its screen groups.
enum class screen_list { trends, bars, infos, states, schemes, faces };

// Every button of p's schemes and faceplates that opens position n of the list, in the order
// of the schemes, then the faceplates, then their elements.
std::vector<const msch_element*> buttons_opening(const panel& p, screen_list list, std::size_t n);

// Why position n of the list cannot go: a header naming the screen ("Face %d used in:" for a
// faceplate, "Screen %d used in:" otherwise, with n + 1) and one line per button that opens
// it, each ending in a line feed; empty when no button opens it.
std::string screen_usage(const panel& p, screen_list list, std::size_t n);

// Gives each button of p that opens a screen of the list the number old_to_new holds for its
// own: a number the map does not cover, or maps to -1, stays as it is.
void renumber_screen_buttons(panel& p, screen_list list, const std::vector<int>& old_to_new);

// The faceplate forms of the two above.
inline std::string face_usage(const panel& p, std::size_t n)
{
    return screen_usage(p, screen_list::faces, n);
}
inline void renumber_face_buttons(const std::vector<int>& old_to_new, panel& p)
{
    renumber_screen_buttons(p, screen_list::faces, old_to_new);
}

// The maps of a list of count screens after position removed went (the positions above it
// one lower, removed itself -1), and after positions a and b changed places.
std::vector<int> removal_map(std::size_t count, std::size_t removed);
std::vector<int> exchange_map(std::size_t count, std::size_t a, std::size_t b);
