// Pictures kept in a project (the image library, the pictures of scheme elements and
// backgrounds) decoded for the screen. The bytes come from a project file, which anyone may
// have written, so the size a picture declares is read before any pixel is decoded: a picture
// larger than the largest canvas of any panel cannot be one the program made, and is taken as
// undecodable rather than decoded into memory it asks for. Nothing here throws.
#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest picture a panel can show: its largest canvas.
QSize largest_stored_picture();

// The picture in the bytes; a null image when they hold none, when the format cannot tell its
// size before decoding, or when the size exceeds largest_stored_picture in either direction.
QImage decode_stored_picture(const std::uint8_t* data, std::size_t size);
QImage decode_stored_picture(const std::vector<std::uint8_t>& data);
