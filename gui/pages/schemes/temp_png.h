// A picture a project keeps, written as a PNG file for the image converter, which reads
// pictures from files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Decodes the bytes and writes the picture as a new PNG file in the private per-user folder,
// under a name no other file has; the path as UTF-8 text. The caller removes the file. Bytes
// that hold no picture (or one larger than any panel's canvas) give the warning "Can't load
// image" and the empty text; a file that cannot be written gives the empty text.
std::string save_image_to_temp_png(const std::vector<std::uint8_t>& bytes);
