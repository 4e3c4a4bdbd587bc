// zcfg7: own translation unit (FreeImage's header defines names and macros of its own).
// The picture converter on pictures the tests draw and write themselves: the sizes of fitted and
// placed pictures, where the white padding goes, the 256-colour PNG that comes out, and the files
// it refuses.
#include "common/exception.h"
#include "support/temp_dir.h"
#include "zelta7/schemes/converter.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct rgb {
    int r, g, b;
};
const rgb red {220, 30, 30};
const rgb blue {20, 40, 200};
const rgb green {30, 180, 60};
const rgb white {255, 255, 255};

// A w x h picture of 24 bits (8 with a palette for GIF), painted by colour_at (x, y from the
// top-left corner), written in the format.
std::string write_picture(const test::temp_dir& dir, const std::string& name, int w, int h,
                          const std::function<rgb(int, int)>& colour_at, FREE_IMAGE_FORMAT format = FIF_PNG)
{
    FIBITMAP* dib = FreeImage_Allocate(w, h, 24);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const rgb c = colour_at(x, y);
            RGBQUAD q {};
            q.rgbRed = BYTE(c.r);
            q.rgbGreen = BYTE(c.g);
            q.rgbBlue = BYTE(c.b);
            FreeImage_SetPixelColor(dib, unsigned(x), unsigned(h - 1 - y), &q);
        }
    }
    if (format == FIF_GIF) {
        FIBITMAP* indexed = FreeImage_ColorQuantize(dib, FIQ_WUQUANT);
        FreeImage_Unload(dib);
        dib = indexed;
    }
    const std::string path = (dir.path() / name).string();
    const bool saved = FreeImage_Save(format, dib, path.c_str(), 0);
    FreeImage_Unload(dib);
    EXPECT_TRUE(saved) << path;
    return path;
}

std::function<rgb(int, int)> flat(rgb c)
{
    return [c](int, int) { return c; };
}

// The converter's PNG decoded again: it must be 8 bits per pixel with a palette.
class decoded {
public:
    explicit decoded(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes))
    {
        FIMEMORY* mem = FreeImage_OpenMemory(bytes_.data(), DWORD(bytes_.size()));
        format_ = FreeImage_GetFileTypeFromMemory(mem, 0);
        dib_ = FreeImage_LoadFromMemory(FIF_PNG, mem, 0);
        FreeImage_CloseMemory(mem);
    }
    ~decoded()
    {
        if (dib_ != nullptr)
            FreeImage_Unload(dib_);
    }
    decoded(const decoded&) = delete;
    decoded& operator=(const decoded&) = delete;

    bool is_palette_png() const
    {
        return format_ == FIF_PNG && dib_ != nullptr && FreeImage_GetBPP(dib_) == 8
            && FreeImage_GetColorType(dib_) == FIC_PALETTE && FreeImage_GetColorsUsed(dib_) <= 256;
    }
    unsigned width() const { return FreeImage_GetWidth(dib_); }
    unsigned height() const { return FreeImage_GetHeight(dib_); }
    // The colour at x, y from the top-left corner.
    rgb at(unsigned x, unsigned y) const
    {
        BYTE index = 0;
        FreeImage_GetPixelIndex(dib_, x, height() - 1 - y, &index);
        const RGBQUAD& q = FreeImage_GetPalette(dib_)[index];
        return {q.rgbRed, q.rgbGreen, q.rgbBlue};
    }
    FIBITMAP* bitmap() const { return dib_; }

private:
    std::vector<std::uint8_t> bytes_;
    FREE_IMAGE_FORMAT format_ = FIF_UNKNOWN;
    FIBITMAP* dib_ = nullptr;
};

// The quantizer approximates flat colours closely, not exactly.
::testing::AssertionResult near(const rgb& got, const rgb& want)
{
    if (std::abs(got.r - want.r) <= 8 && std::abs(got.g - want.g) <= 8 && std::abs(got.b - want.b) <= 8)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.r << "," << got.g << "," << got.b << " want " << want.r
                                         << "," << want.g << "," << want.b;
}

std::vector<std::uint8_t> converted(const std::string& path, std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> out;
    converter::convert(path, w, h, out);
    return out;
}

std::vector<std::uint8_t> placed(const std::string& path, std::uint32_t w, std::uint32_t h, int mode)
{
    std::vector<std::uint8_t> out;
    converter::load_scaled(path, w, h, out, mode);
    return out;
}

std::string error_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const exception& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(converter, filter_text)
{
    EXPECT_EQ(converter::file_filter(), "*.png *.jpg *.jpeg *.bmp *.gif *.tif *tiff");
}

TEST(converter, fitting_keeps_proportions_and_pads_with_white)
{
    test::temp_dir dir;
    struct row {
        int w, h;
        std::uint32_t canvas_w, canvas_h;
        unsigned out_w, out_h;
        // The first and last pixel of the picture on the middle line across its short side.
        unsigned first, last;
        bool rows; // padding above and below (else left and right)
    };
    const std::vector<row> rows {
        // Wide, larger than the canvas: 1024 x 512 with 103 white rows above and below.
        {2000, 1000, 1024, 718, 1024, 718, 103, 614, true},
        // Tall: 197 x 591 with 288 white columns each side.
        {100, 300, 773, 591, 773, 591, 288, 484, false},
        // Smaller than the canvas, scaled up; an odd difference leaves the result a row lower.
        {200, 100, 773, 591, 773, 590, 102, 487, true},
        // So thin that the fitted height truncates to 0: one line is kept.
        {1000, 1, 773, 591, 773, 591, 295, 295, true},
        {1, 1000, 773, 591, 773, 591, 386, 386, false},
    };
    for (const row& r : rows) {
        const std::string path = write_picture(dir, "p" + std::to_string(r.w) + "x" + std::to_string(r.h) + ".png",
                                               r.w, r.h, flat(red));
        const decoded d(converted(path, r.canvas_w, r.canvas_h));
        ASSERT_TRUE(d.is_palette_png()) << r.w << "x" << r.h;
        EXPECT_EQ(d.width(), r.out_w) << r.w << "x" << r.h;
        EXPECT_EQ(d.height(), r.out_h) << r.w << "x" << r.h;
        const unsigned across = (r.rows ? d.width() : d.height()) / 2;
        const auto pixel = [&](unsigned along) { return r.rows ? d.at(across, along) : d.at(along, across); };
        EXPECT_TRUE(near(pixel(r.first - 1), white)) << r.w << "x" << r.h;
        EXPECT_TRUE(near(pixel(r.first), red)) << r.w << "x" << r.h;
        EXPECT_TRUE(near(pixel(r.last), red)) << r.w << "x" << r.h;
        EXPECT_TRUE(near(pixel(r.last + 1), white)) << r.w << "x" << r.h;
    }
}

TEST(converter, a_picture_of_the_canvas_size_is_only_reduced)
{
    test::temp_dir dir;
    const std::string path = write_picture(dir, "same.bmp", 773, 591,
                                           [](int x, int) { return x < 300 ? blue : green; }, FIF_BMP);
    const decoded d(converted(path, 773, 591));
    ASSERT_TRUE(d.is_palette_png());
    EXPECT_EQ(d.width(), 773u);
    EXPECT_EQ(d.height(), 591u);
    EXPECT_TRUE(near(d.at(299, 10), blue));
    EXPECT_TRUE(near(d.at(300, 10), green));
}

TEST(converter, placing_crops_or_pads_without_scaling)
{
    test::temp_dir dir;
    // Red with a blue strip on the left 88 columns and a green one along the top 41 rows: the
    // centred placement crops both away.
    const std::string big = write_picture(dir, "big.png", 1200, 800, [](int x, int y) {
        return y < 41 ? green : x < 88 ? blue : red;
    });
    {
        const decoded d(placed(big, 1024, 718, 1));
        ASSERT_TRUE(d.is_palette_png());
        EXPECT_EQ(d.width(), 1024u);
        EXPECT_EQ(d.height(), 718u);
        for (const auto& p : std::vector<std::pair<unsigned, unsigned>>{{0, 0}, {1023, 0}, {0, 717}, {1023, 717}})
            EXPECT_TRUE(near(d.at(p.first, p.second), red)) << p.first << "," << p.second;
    }
    {
        const decoded d(placed(big, 1024, 718, 0));
        EXPECT_EQ(d.width(), 1024u);
        EXPECT_EQ(d.height(), 718u);
        EXPECT_TRUE(near(d.at(87, 41), blue));
        EXPECT_TRUE(near(d.at(88, 40), green));
        EXPECT_TRUE(near(d.at(88, 41), red));
        EXPECT_TRUE(near(d.at(1023, 717), red));
    }

    const std::string small = write_picture(dir, "small.jpg", 100, 100, flat(red), FIF_JPEG);
    {
        const decoded d(placed(small, 1024, 718, 1));
        ASSERT_TRUE(d.is_palette_png());
        EXPECT_TRUE(near(d.at(461, 309), white));
        EXPECT_TRUE(near(d.at(462, 308), white));
        EXPECT_TRUE(near(d.at(462, 309), red));
        EXPECT_TRUE(near(d.at(561, 408), red));
        EXPECT_TRUE(near(d.at(562, 408), white));
        EXPECT_TRUE(near(d.at(561, 409), white));
    }
    {
        const decoded d(placed(small, 773, 591, 0));
        EXPECT_EQ(d.width(), 773u);
        EXPECT_EQ(d.height(), 591u);
        EXPECT_TRUE(near(d.at(0, 0), red));
        EXPECT_TRUE(near(d.at(99, 99), red));
        EXPECT_TRUE(near(d.at(100, 0), white));
        EXPECT_TRUE(near(d.at(0, 100), white));
    }
}

TEST(converter, offsets_of_the_placements)
{
    const converter::offsets c = converter::center_offsets(1, 1200, 800, 1024, 718);
    EXPECT_EQ(c.pad_x, 0u);
    EXPECT_EQ(c.pad_y, 0u);
    EXPECT_EQ(c.crop_x, 88u);
    EXPECT_EQ(c.crop_y, 41u);
    const converter::offsets s = converter::center_offsets(1, 100, 100, 1024, 718);
    EXPECT_EQ(s.pad_x, 462u);
    EXPECT_EQ(s.pad_y, 309u);
    EXPECT_EQ(s.crop_x, 0u);
    const converter::offsets t = converter::center_offsets(0, 1200, 100, 1024, 718);
    EXPECT_EQ(t.pad_x + t.pad_y + t.crop_x + t.crop_y, 0u);
    EXPECT_EQ(converter::center_offsets(2, 100, 100, 1024, 718).pad_x, 0u);
}

TEST(converter, every_accepted_kind_loads)
{
    test::temp_dir dir;
    const std::vector<std::pair<std::string, FREE_IMAGE_FORMAT>> kinds {
        {"a.png", FIF_PNG}, {"a.jpg", FIF_JPEG}, {"a.bmp", FIF_BMP}, {"a.gif", FIF_GIF}, {"a.tif", FIF_TIFF}};
    for (const auto& k : kinds) {
        const std::string path = write_picture(dir, k.first, 31, 17, flat(green), k.second);
        EXPECT_EQ(converter::image_size(path), std::make_pair(31u, 17u)) << k.first;
        const decoded d(converted(path, 62, 40));
        EXPECT_TRUE(d.is_palette_png()) << k.first;
        EXPECT_EQ(d.width(), 62u) << k.first;
    }
    // The contents decide, not the name; a UTF-8 name reaches the file.
    const std::string named = write_picture(dir, "картинка.gif", 5, 6, flat(blue), FIF_PNG);
    EXPECT_EQ(converter::image_size(named), std::make_pair(5u, 6u));
}

TEST(converter, the_png_is_compressed_at_the_best_level)
{
    test::temp_dir dir;
    const std::string path = write_picture(dir, "stripes.png", 300, 200, [](int x, int y) {
        return (x / 7 + y / 5) % 3 == 0 ? red : (x / 7 + y / 5) % 3 == 1 ? blue : white;
    });
    const std::vector<std::uint8_t> bytes = converted(path, 300, 200);
    const decoded d(bytes);
    ASSERT_TRUE(d.is_palette_png());
    const auto encode = [&d](int flags) {
        FIMEMORY* mem = FreeImage_OpenMemory(nullptr, 0);
        FreeImage_SaveToMemory(FIF_PNG, d.bitmap(), mem, flags);
        BYTE* data = nullptr;
        DWORD size = 0;
        FreeImage_AcquireMemory(mem, &data, &size);
        std::vector<std::uint8_t> out(data, data + size);
        FreeImage_CloseMemory(mem);
        return out;
    };
    EXPECT_TRUE(encode(PNG_Z_BEST_COMPRESSION) == bytes);
    EXPECT_FALSE(encode(PNG_Z_NO_COMPRESSION) == bytes);
}

TEST(converter, other_kinds_and_broken_files_do_not_load)
{
    test::temp_dir dir;
    // Another kind FreeImage reads, under a name of an accepted one.
    const std::string ppm = write_picture(dir, "ppm.png", 8, 8, flat(red), FIF_PPM);
    // A PNG cut short after its header.
    const std::string good = write_picture(dir, "good.png", 64, 64, flat(red));
    std::ifstream in(good, std::ios::binary);
    std::vector<char> head(40);
    in.read(head.data(), std::streamsize(head.size()));
    const std::string cut = (dir.path() / "cut.png").string();
    std::ofstream(cut, std::ios::binary).write(head.data(), std::streamsize(head.size()));
    // A JPEG cut short: FreeImage reads a bitmap but complains.
    const std::string jpeg = write_picture(dir, "whole.jpg", 300, 300, [](int x, int y) {
        return (x * 7 + y * 3) % 5 == 0 ? red : (x + y) % 3 == 0 ? blue : green;
    }, FIF_JPEG);
    const std::string cut_jpeg = (dir.path() / "cut.jpg").string();
    {
        std::ifstream whole(jpeg, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
        std::ofstream(cut_jpeg, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
    }
    const std::string text = (dir.path() / "text.bmp").string();
    std::ofstream(text) << "not a picture";
    const std::string missing = (dir.path() / "missing.png").string();

    for (const std::string& path : {ppm, cut, cut_jpeg, text, missing}) {
        const std::string expected = "File loading error " + path;
        EXPECT_EQ(error_of([&] { converter::image_size(path); }), expected);
        std::vector<std::uint8_t> out {1, 2, 3};
        EXPECT_EQ(error_of([&] { converter::convert(path, 10, 10, out); }), expected);
        EXPECT_EQ(error_of([&] { converter::load_scaled(path, 10, 10, out, 1); }), expected);
        EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));
    }
}
