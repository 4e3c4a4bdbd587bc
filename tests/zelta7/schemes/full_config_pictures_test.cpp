// The pictures of the most complete configuration are real ones: every background and every
// library picture decodes, to the size the panel's canvas or the library entry declares, and
// none is larger than a few kilobytes.
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/converter.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include "support/full_config.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes the bytes to one fixed file name in the temporary folder, replacing what an earlier call
// left, and returns width and height as `converter::image_size` reads them.
std::pair<std::uint32_t, std::uint32_t> decoded_size(const std::vector<std::uint8_t>& bytes, const test::temp_dir& dir)
{
    const std::string path = (dir.path() / "picture.png").string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // `image_size` opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return converter::image_size(path);
}

} // namespace

TEST(full_config_pictures, decode_to_the_sizes_they_stand_for)
{
    const auto root = test::make_full_config();
    const test::temp_dir dir;
    std::size_t backgrounds = 0;
    std::size_t library = 0;
    for (std::size_t p = 0; p < root->panels.size(); ++p) {
        const panel& pn = root->panels[p];
        SCOPED_TRACE("panel " + std::to_string(p + 1));
        const msch_screens& schemes = pn.screens.mschs();
        // Type 1601 panels draw on a 1024 × 718 canvas and the others on 773 × 591; each non-empty
        // background must decode to exactly that size.
        const bool large = pn.ver.modif.value() == device_code::panel_1601;
        for (std::size_t i = 0; i < schemes.size(); ++i) {
            const std::vector<std::uint8_t>& bg = schemes.at(i).bg_image;
            if (bg.empty())
                continue;
            ++backgrounds;
            // The size limit is 16384 bytes.
            EXPECT_LT(bg.size(), 16384u);
            EXPECT_EQ(decoded_size(bg, dir), large ? std::make_pair(1024u, 718u) : std::make_pair(773u, 591u));
        }
        for (const library_image& image : schemes.images) {
            ++library;
            // A library picture must decode to the x and y its entry declares.
            EXPECT_EQ(decoded_size(image.data, dir), std::make_pair(image.x, image.y)) << image.name;
        }
    }
    // The counts make sure the configuration holds pictures at all, so the loops cannot pass
    // without checking anything.
    EXPECT_GT(backgrounds, 0u);
    EXPECT_GT(library, 0u);
}
