// Fitting a panel's mnemonic schemes to the canvas of the other panel family: the panels 1553
// and 1585 draw on 773 x 591 pixels, the 1601 on 1024 x 718. When a panel changes family on the
// modules page, or a scheme made for one family is pasted into a panel of the other, the user
// chooses how backgrounds and elements move, and the schemes are converted. The smaller panels
// run only versions below 80, so going down first checks what such a version cannot show.
#pragma once

#include <cstdint>

class QWidget;
class msch_screen;
class msch_screens;
class panel;

namespace converter {
struct offsets;
}

// True for the panel types of the smaller canvas (1553 and 1585).
bool is_small_panel(std::uint32_t type);

// True when some scheme of the list has a background picture.
bool any_scheme_has_image(const msch_screens& schemes);
// True when some scheme of the list has an element.
bool any_scheme_has_elements(const msch_screens& schemes);

// Moves every element of the scheme by the offsets (pad added, crop taken away) and keeps it
// on a width x height canvas: an element narrower than the canvas stays inside it, a wider one
// covers it from its left edge at most (likewise for heights).
void shift_scheme_elements(msch_screen& scheme, const converter::offsets& offsets, std::uint32_t width,
    std::uint32_t height);

// True when the panel's screens fit a panel version below 80 (no faceplate, at most 100
// elements in a scheme, no mnemo button, no value element with more than 8 names); otherwise
// tells the user every reason in one box and returns false.
bool check_old_panel_version(const panel& p);

// Adapts the schemes of the panel p from the canvas of the type source_type to that of
// target_type after asking how: all schemes for scheme -1, else the scheme of that index
// only. True when adapted or nothing needed adapting; false when the user cancelled or the
// screens do not fit a version below 80 (going down), the schemes then unchanged.
bool adapt_panel_screens(QWidget* parent, panel& p, std::uint32_t source_type, std::uint32_t target_type,
    int scheme);
