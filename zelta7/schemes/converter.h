// The image converter: picture files chosen by the user turned into the pictures operator
// panels keep. So far only the file patterns it accepts, which the open dialogs offer.
#pragma once

#include <string>

namespace converter {

// "*.png *.jpg *.jpeg *.bmp *.gif *.tif *tiff": the last pattern lacks its dot, and users have
// long picked TIFF files through it.
std::string file_filter();

} // namespace converter
