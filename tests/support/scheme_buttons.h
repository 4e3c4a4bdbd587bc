// Scheme buttons that open a screen by its position: a faceplate button, and a switch button
// to a list of the kind its mode names.
#pragma once

#include "zelta7/schemes/msch_screen.h"

#include <cstdint>

namespace test {

// The modes of msch_button_move_mode_definition that name screen lists, and one that does not.
enum : std::uint32_t { to_scheme = 0, to_trend = 1, to_bar = 2, to_info = 3, to_state = 4, to_warn = 5 };

inline msch_element& face_button(msch_screen& s, std::uint32_t face)
{
    msch_element& e = s.add_element(msch_element_definition::button);
    e.mnemo_button = true;
    e.butt_mnemo_num = face;
    return e;
}

inline msch_element& switch_button(msch_screen& s, std::uint32_t mode, std::uint32_t screen)
{
    msch_element& e = s.add_element(msch_element_definition::button);
    e.move_button = true;
    e.butt_move_mode = mode;
    e.butt_move_num = screen;
    return e;
}

} // namespace test
