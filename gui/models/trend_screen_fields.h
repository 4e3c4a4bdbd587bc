// What the models read and write of a trend screen beyond its caption: the vertical shift
// and scale, the period, and the twelve slots (trend number, line colour, text colour).
//
// A trend screen carries only its caption until its slots, settings and device record come
// with the other screen kinds' fields; until then every screen reads as a new one (shift 0,
// scale 100, period 0, no trend in any slot), has no line colours to show and takes no
// slot edits. These functions are then the one place that turns into the screen's members.
#pragma once

#include <cstdint>
#include <optional>

class trend_screen;

namespace trend_screen_fields {

inline std::uint32_t vertical_shift(const trend_screen&)
{
    return 0;
}

inline std::uint32_t vertical_scale(const trend_screen&)
{
    return 100;
}

// A value of the trend period table.
inline std::uint32_t period(const trend_screen&)
{
    return 0;
}

// 0: no trend; k: the k-th trend of the panel's list.
inline std::uint32_t slot_trend(const trend_screen&, int)
{
    return 0;
}

// The stored line colour of a slot; none while the screen keeps no colours.
inline std::optional<std::uint16_t> slot_colour(const trend_screen&, int)
{
    return std::nullopt;
}

// The fixed line colour of a slot on panels that do not choose colours; none until the
// screen's default colour table exists.
inline std::optional<std::uint16_t> default_colour(int)
{
    return std::nullopt;
}

inline std::uint32_t slot_text_colour(const trend_screen&, int)
{
    return 0;
}

// Whether the slot edit was stored; false while the screen keeps no slots.
inline bool set_slot_trend(trend_screen&, int, std::uint32_t)
{
    return false;
}

inline bool set_slot_colour(trend_screen&, int, std::uint16_t)
{
    return false;
}

inline bool set_slot_text_colour(trend_screen&, int, std::uint32_t)
{
    return false;
}

// In use: a slot names a trend.
inline bool in_use(const trend_screen& s)
{
    for (int i = 0; i < 12; ++i)
        if (slot_trend(s, i) != 0)
            return true;
    return false;
}

} // namespace trend_screen_fields
