// zcfg7: own translation unit (FreeImage's header defines names and macros of its own).
#include "zelta7/schemes/converter.h"

#include "common/exception.h"
#include "common/translation.h"

#include <FreeImage.h>

#include <boost/format.hpp>

#include <algorithm>
#include <array>
#include <cstdio>

namespace converter {

namespace {

// The colour of added canvas: white, its fourth byte (the alpha of 32-bit canvases) 0.
const RGBQUAD white = { 255, 255, 255, 0 };

// What FreeImage reported through the message callback during the call in progress. The
// callback only records it: an exception thrown there would have to cross FreeImage's C frames.
struct reported_message {
    bool pending = false;
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    std::string text;
};

reported_message& last_message()
{
    static reported_message m;
    return m;
}

void forget_message()
{
    last_message() = reported_message();
}

[[noreturn]] void conversion_error(FREE_IMAGE_FORMAT format, const std::string& text)
{
    const char* name = format != FIF_UNKNOWN ? FreeImage_GetFormatFromFIF(format) : nullptr;
    THROW_LOGGED(exception(boost::format(tr_utf8("converter", "Image conversion error %1%: %2%"))
                           % (name != nullptr ? name : "") % text));
}

// Raises what the callback recorded during the call that just returned.
void raise_reported()
{
    const reported_message m = last_message();
    forget_message();
    if (m.pending)
        conversion_error(m.format, m.text);
}

[[noreturn]] void loading_error(const std::string& path)
{
    THROW_LOGGED(exception(boost::format(tr_utf8("converter", "File loading error %1%")) % path));
}

// The kinds the open dialogs offer (file_filter), told by the file's contents.
bool accepted(FREE_IMAGE_FORMAT format)
{
    static const std::array<FREE_IMAGE_FORMAT, 5> kinds = { FIF_PNG, FIF_JPEG, FIF_BMP, FIF_GIF, FIF_TIFF };
    return std::find(kinds.begin(), kinds.end(), format) != kinds.end();
}

void DLL_CALLCONV output_fmt(FREE_IMAGE_FORMAT format, const char* message)
{
    reported_message& m = last_message();
    // The first message of a call is the one that tells what went wrong.
    if (m.pending)
        return;
    m.pending = true;
    m.format = format;
    m.text = message != nullptr ? message : "";
}

void install_callback()
{
    FreeImage_SetOutputMessage(output_fmt);
}

// A step's result from current: a message recorded during the step fails it (its result is
// released), and so does a missing result without a message of its own.
FIBITMAP* checked(FIBITMAP* result, FIBITMAP* current, const char* step)
{
    if (last_message().pending) {
        if (result != nullptr && result != current)
            FreeImage_Unload(result);
        raise_reported();
    }
    if (result == nullptr)
        conversion_error(FIF_UNKNOWN, step);
    return result;
}

// Closes the memory stream whatever happens.
class memory_stream {
public:
    memory_stream() : stream_(FreeImage_OpenMemory(nullptr, 0)) {}
    ~memory_stream()
    {
        if (stream_ != nullptr)
            FreeImage_CloseMemory(stream_);
    }
    memory_stream(const memory_stream&) = delete;
    memory_stream& operator=(const memory_stream&) = delete;
    FIMEMORY* get() const { return stream_; }

private:
    FIMEMORY* stream_;
};

} // namespace

std::string file_filter()
{
    return "*.png *.jpg *.jpeg *.bmp *.gif *.tif *tiff";
}

offsets center_offsets(int mode, std::uint32_t w, std::uint32_t h, std::uint32_t canvas_w, std::uint32_t canvas_h)
{
    offsets o;
    if (mode != 1)
        return o;
    o.pad_x = w < canvas_w ? (canvas_w - w) / 2 : 0;
    o.crop_x = w >= canvas_w ? (w - canvas_w) / 2 : 0;
    o.pad_y = h < canvas_h ? (canvas_h - h) / 2 : 0;
    o.crop_y = h >= canvas_h ? (h - canvas_h) / 2 : 0;
    return o;
}

// ---- image ----------------------------------------------------------------------------------

image::image(const std::string& path)
{
    // FreeImage's narrow calls take the UTF-8 path as it is; its wide ones do nothing here.
    forget_message();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    forget_message();
    if (!accepted(format))
        loading_error(path);
    // A file FreeImage complains about while reading it (a picture cut short, say) is broken,
    // whether or not a bitmap came out.
    bitmap_ = FreeImage_Load(format, path.c_str(), 0);
    const bool complained = last_message().pending;
    forget_message();
    if (bitmap_ != nullptr && complained) {
        FreeImage_Unload(bitmap_);
        bitmap_ = nullptr;
    }
    if (bitmap_ == nullptr)
        loading_error(path);
}

image::~image()
{
    if (bitmap_ != nullptr)
        FreeImage_Unload(bitmap_);
}

void image::reset(FIBITMAP* next)
{
    if (next != bitmap_) {
        FreeImage_Unload(bitmap_);
        bitmap_ = next;
    }
}

std::pair<std::uint32_t, std::uint32_t> image::size() const
{
    return { FreeImage_GetWidth(bitmap_), FreeImage_GetHeight(bitmap_) };
}

void image::fit(std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t w = FreeImage_GetWidth(bitmap_);
    const std::uint32_t h = FreeImage_GetHeight(bitmap_);
    if (w == width && h == height)
        return;
    const float ratio = static_cast<float>(w) / static_cast<float>(h);
    std::uint32_t nw = 0;
    std::uint32_t nh = 0;
    if (static_cast<std::uint32_t>(ratio) >= 1) {
        nw = width;
        nh = static_cast<std::uint32_t>(static_cast<float>(nw) / ratio);
        while (nh > height && nw > 0) {
            --nw;
            nh = static_cast<std::uint32_t>(static_cast<float>(nw) / ratio);
        }
    } else {
        nh = height;
        nw = static_cast<std::uint32_t>(static_cast<float>(nh) * ratio);
        while (nw > width && nh > 0) {
            --nh;
            nw = static_cast<std::uint32_t>(static_cast<float>(nh) * ratio);
        }
    }
    // A picture too thin for the canvas keeps a line of one pixel rather than none.
    nw = std::max<std::uint32_t>(1, std::min(nw, width));
    nh = std::max<std::uint32_t>(1, std::min(nh, height));

    forget_message();
    reset(checked(FreeImage_Rescale(bitmap_, int(nw), int(nh), FILTER_BOX), bitmap_, "FreeImage_Rescale"));
    const int dx = int((width - nw) / 2);
    const int dy = int((height - nh) / 2);
    forget_message();
    reset(checked(FreeImage_EnlargeCanvas(bitmap_, dx, dy, dx, dy, &white, 0), bitmap_, "FreeImage_EnlargeCanvas"));
}

void image::place(std::uint32_t width, std::uint32_t height, int mode)
{
    const std::uint32_t w = FreeImage_GetWidth(bitmap_);
    const std::uint32_t h = FreeImage_GetHeight(bitmap_);
    const offsets o = center_offsets(mode, w, h, width, height);

    forget_message();
    FIBITMAP* canvas = FreeImage_AllocateEx(int(width), int(height), 32, &white, 0, nullptr, 0, 0, 0);
    if (canvas == nullptr) {
        raise_reported();
        return;
    }
    FIBITMAP* part = FreeImage_Copy(bitmap_, int(o.crop_x), int(o.crop_y), int(o.crop_x + std::min(w, width)),
                                    int(o.crop_y + std::min(h, height)));
    // The paste needs the canvas's depth: a picture of another depth would be left unplaced.
    if (part != nullptr && FreeImage_GetBPP(part) != 32) {
        FIBITMAP* deep = FreeImage_ConvertTo32Bits(part);
        FreeImage_Unload(part);
        part = deep;
    }
    const bool pasted = part != nullptr && FreeImage_Paste(canvas, part, int(o.pad_x), int(o.pad_y), 255);
    if (part != nullptr)
        FreeImage_Unload(part);
    if (pasted)
        reset(canvas);
    else
        FreeImage_Unload(canvas);
    raise_reported();
}

void image::reduce_colours()
{
    forget_message();
    if (FreeImage_GetImageType(bitmap_) != FIT_BITMAP && FreeImage_GetColorType(bitmap_) == FIC_MINISBLACK)
        reset(checked(FreeImage_ConvertToStandardType(bitmap_, TRUE), bitmap_, "FreeImage_ConvertToStandardType"));
    forget_message();
    reset(checked(FreeImage_ConvertTo24Bits(bitmap_), bitmap_, "FreeImage_ConvertTo24Bits"));
    forget_message();
    reset(checked(FreeImage_ColorQuantize(bitmap_, FIQ_NNQUANT), bitmap_, "FreeImage_ColorQuantize"));
}

void image::save_png(std::vector<std::uint8_t>& out) const
{
    const memory_stream stream;
    forget_message();
    FreeImage_SaveToMemory(FIF_PNG, bitmap_, stream.get(), PNG_Z_BEST_COMPRESSION);
    raise_reported();
    FreeImage_SeekMemory(stream.get(), 0, SEEK_END);
    const long size = FreeImage_TellMemory(stream.get());
    out.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!out.empty()) {
        FreeImage_SeekMemory(stream.get(), 0, SEEK_SET);
        FreeImage_ReadMemory(out.data(), 1, static_cast<unsigned>(out.size()), stream.get());
    }
}

// ---- conversions ----------------------------------------------------------------------------

std::pair<std::uint32_t, std::uint32_t> image_size(const std::string& path)
{
    // Installed here too, so that a file is judged alike whichever call sees it first.
    install_callback();
    const image picture(path);
    return picture.size();
}

void convert(const std::string& path, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t>& out)
{
    install_callback();
    image picture(path);
    picture.fit(width, height);
    picture.reduce_colours();
    picture.save_png(out);
}

void load_scaled(const std::string& path, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t>& out,
                 int mode)
{
    install_callback();
    image picture(path);
    picture.place(width, height, mode);
    picture.reduce_colours();
    picture.save_png(out);
}

} // namespace converter
