// Mnemonic schemes of the most complete configuration: on each panel, elements of every kind
// its layout carries, with their sub-records away from the defaults, a scheme background, both
// pictures of image states, an image library and, where the panel keeps them, faceplates. The
// pictures are real ones of their sizes (the background fills the panel's canvas).
// What a panel's layout cannot carry is left at its defaults, so that writing a filled panel
// and reading it back verifies clean.
#pragma once

#include <cstdint>
#include <vector>

class panel;
class zelta7;

namespace test {

// Picture bytes of a given size, differing by seed.
std::vector<std::uint8_t> picture_bytes(std::size_t size, std::uint8_t seed);

// The schemes, faceplates and library of one panel (in a root: its hand-operated analog output
// AO1.1 is set up too).
void fill_schemes(panel& p);
// Every panel of the root.
void fill_schemes(zelta7& root);

} // namespace test
