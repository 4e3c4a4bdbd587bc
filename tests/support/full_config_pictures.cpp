// zcfg7: own translation unit (FreeImage's header defines names and macros of its own).
#include "support/full_config_pictures.h"

#include <FreeImage.h>

#include <stdexcept>

namespace test {

// This allocates an 8-bit palette bitmap of width by height, paints it, saves it as PNG in memory
// at best compression and returns the bytes. It throws std::runtime_error when the bitmap cannot
// be allocated or no bytes come out.
std::vector<std::uint8_t> png_picture(std::uint32_t width, std::uint32_t height, std::uint8_t seed)
{
    FIBITMAP* bitmap = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 8);
    if (bitmap == nullptr)
        throw std::runtime_error("no memory for a test picture");
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    // The palette entries depend on the seed; the BYTE casts take each value modulo 256.
    for (unsigned i = 0; i < 256; ++i) {
        palette[i].rgbRed = static_cast<BYTE>(i * 7 + seed * 31);
        palette[i].rgbGreen = static_cast<BYTE>(i * 3 + seed * 17);
        palette[i].rgbBlue = static_cast<BYTE>(255 - i + seed * 5);
        palette[i].rgbReserved = 0;
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            // A border two pixels wide uses index 0. Inside it, the index is 1 + ((x+y)/8 + seed)
            // % 6, so only indices 1 to 6 appear. For example, x=10, y=6, seed 0 gives 3.
            const bool frame = x < 2 || y < 2 || x + 2 >= width || y + 2 >= height;
            line[x] = frame ? 0 : static_cast<BYTE>(1 + ((x + y) / 8 + seed) % 6);
        }
    }
    FIMEMORY* stream = FreeImage_OpenMemory();
    const bool saved = stream != nullptr && FreeImage_SaveToMemory(FIF_PNG, bitmap, stream, PNG_Z_BEST_COMPRESSION);
    std::vector<std::uint8_t> out;
    BYTE* data = nullptr;
    DWORD size = 0;
    // The bytes are copied out before the stream is closed, because the acquired pointer is only
    // valid while the memory stream is open.
    if (saved && FreeImage_AcquireMemory(stream, &data, &size))
        out.assign(data, data + size);
    if (stream != nullptr)
        FreeImage_CloseMemory(stream);
    FreeImage_Unload(bitmap);
    // An empty result covers both a failed save and a failed acquire; the bitmap and stream are
    // already freed when this throws.
    if (out.empty())
        throw std::runtime_error("a test picture could not be made");
    return out;
}

} // namespace test
