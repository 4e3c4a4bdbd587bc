#include "zelta7/schemes/converter.h"

namespace converter {

std::string file_filter()
{
    return "*.png *.jpg *.jpeg *.bmp *.gif *.tif *tiff";
}

} // namespace converter
