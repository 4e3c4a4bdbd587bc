// The one font the schemes' painters draw the operator panel's texts in: Liberation Mono, whose
// letters are as wide as Courier New's, shipped in the program's resources and loaded on first
// use, so that a scheme looks the same on every desktop whatever fonts it has.
#pragma once

#include <QFont>
#include <QString>

namespace msch_paint {

// The shipped font's family.
QString panel_font_family();

// The pixel size of the small texts a scheme shows at a fixed size: scale marks, legends,
// labels.
constexpr int legend_pixels = 12;

// The panel font at a pixel size; a size of 0 or less leaves the font's default size, as
// the font refuses it.
QFont panel_font(int pixel_size, bool bold);

} // namespace msch_paint
