// The image converter: picture files chosen by the user turned into the pictures operator
// panels keep, PNG images of the canvas's (or a library picture's) size in at most 256 palette
// colours, and the file patterns the open dialogs offer.
//
// Errors are `exception`s: "File loading error %1%" (the path) when the file is no picture of
// the accepted kinds or does not load, and "Image conversion error %1%: %2%" (FreeImage's
// format name and message) when FreeImage reports a problem during a step.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct FIBITMAP;

namespace converter {

// "*.png *.jpg *.jpeg *.bmp *.gif *.tif *tiff": the last pattern lacks its dot, and users have
// long picked TIFF files through it.
std::string file_filter();

// Width and height in pixels of the picture in the file.
std::pair<std::uint32_t, std::uint32_t> image_size(const std::string& path);

// The picture scaled to fit width x height with its proportions kept, padded with white, in 256
// colours, as PNG bytes into out.
void convert(const std::string& path, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t>& out);

// The picture unscaled on a white width x height canvas, at its top-left corner (mode 0) or
// centred (mode 1), in 256 colours, as PNG bytes into out.
void load_scaled(const std::string& path, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t>& out,
                 int mode);

// Where the copied part lands on the new canvas (pad) and where it starts in the picture (crop).
struct offsets {
    std::uint32_t pad_x = 0;
    std::uint32_t pad_y = 0;
    std::uint32_t crop_x = 0;
    std::uint32_t crop_y = 0;
};

// Mode 1 centres a w x h picture on a canvas_w x canvas_h one (padding where it is smaller,
// cropping where it is larger); every other mode keeps the top-left corners together.
offsets center_offsets(int mode, std::uint32_t w, std::uint32_t h, std::uint32_t canvas_w, std::uint32_t canvas_h);

// One picture through the steps of a conversion; each step replaces the bitmap with its result.
class image {
public:
    // Loads the file (UTF-8 path); only the accepted kinds, recognised by their contents.
    explicit image(const std::string& path);
    ~image();
    image(const image&) = delete;
    image& operator=(const image&) = delete;

    std::pair<std::uint32_t, std::uint32_t> size() const;
    void fit(std::uint32_t width, std::uint32_t height);
    void place(std::uint32_t width, std::uint32_t height, int mode);
    void reduce_colours();
    void save_png(std::vector<std::uint8_t>& out) const;

private:
    // Takes the step's result, releasing the bitmap it replaces.
    void reset(FIBITMAP* next);

    FIBITMAP* bitmap_ = nullptr;
};

} // namespace converter
