// Mnemonic schemes of the most complete configuration: on each panel, elements of every kind
// its layout carries, with their sub-records away from the defaults, a scheme background, both
// pictures of image states, an image library and, where the panel keeps them, faceplates. The
// pictures are real ones of their sizes (the background fills the panel's canvas).
// What a panel's layout cannot carry is left at its defaults, so that writing a filled panel
// and reading it back verifies clean.
#pragma once

#include <cstdint>
#include <vector>

class msch_screen;
class panel;
class zelta7;

namespace test {

// Picture bytes of a given size, differing by seed.
std::vector<std::uint8_t> picture_bytes(std::size_t size, std::uint8_t seed);

// The caption of the scheme that holds every kind its panel offers (all but the old compact
// layout have one, after the other schemes).
inline constexpr const char* every_kind_caption = "Every element";

// Fills s with every kind p offers, each along its painters' main paths, pictures from p's
// library.
void fill_every_kind(msch_screen& s, const panel& p);

// The schemes, faceplates and library of one panel (in a root: its hand-operated analog output
// AO1.1 is set up too).
void fill_schemes(panel& p);
// Every panel of the root; DO3.1 becomes a hand-set control output, and AI1.3 and AO1.1 get
// units on the panels that show them.
void fill_schemes(zelta7& root);

} // namespace test
