// Graphic elements: icons sized by their content, bars filled toward their direction, gauge
// zones moved by the processor's version, stream stripes, and pictures on the large panel only.
#include "scheme_page_support.h"

#include <QImage>

namespace {

using namespace scheme_test;

// Adds nothing to page_fixture; each test builds elements through its painted helper and reads
// back the drawn image and the rectangle the canvas recorded for the element.
class graphic_painters : public page_fixture {};

TEST_F(graphic_painters, icons_record_the_rectangle_of_their_symbol)
{
    // Each case lists the channel, icon, direction and font with the size of the rectangle the
    // canvas records; icon 2 at direction 3 swaps the 24 x 30 of direction 0 into 30 x 24, and
    // font 1 grows the first symbol from 34 to 50 pixels square.
    const struct {
        const char* ref;
        std::uint32_t icon;
        std::uint32_t dir;
        std::uint8_t font;
        QSize drawn;
    } cases[] = {
        { "DO1.1", 0, 0, 0, { 34, 34 } },
        { "DO1.1", 0, 1, 1, { 50, 50 } },
        { "DO1.1", 2, 0, 0, { 24, 30 } },
        { "DO1.1", 2, 3, 0, { 30, 24 } },
        { "REG1", 2, 1, 1, { 39, 28 } },
        // Inputs: a lettered circle of twice the framed line height.
        { "AI1.1", 0, 0, 0, { 17, 17 } },
        { "DI1.1", 0, 0, 1, { 25, 25 } },
    };
    for (const auto& c : cases) {
        // A fresh configuration for each case, so no element or panel setting carries over from
        // the case before.
        root_ = std::make_unique<zelta7>();
        make_panel(device_code::panel_1553, 80);
        // Every expected size is smaller than this 60 x 60 box, so the recorded rectangle follows
        // the symbol rather than the element's box.
        msch_element& e = painted(2, 100, 100, 60, 60);
        e.channel = cnumber::parse(c.ref);
        e.icon = tagged_enum<msch_icon_definition>(c.icon);
        e.dir = tagged_enum<msch_dir_definition>(c.dir);
        e.font_size = c.font;
        e.banner_text = "M";
        const QImage image = draw();
        const QRect r = canvas()->drawn_rect(&e);
        EXPECT_EQ(r.size(), c.drawn) << c.ref << " " << c.icon << " " << c.dir;
        // The recorded rectangle must also hold the drawing: more than five reddish pixels, so a
        // right size over an empty area still fails.
        EXPECT_GT(count_reddish(image, r), 5) << c.ref << " " << c.icon << " " << c.dir;
    }
}

TEST_F(graphic_painters, bars_fill_toward_their_direction_and_streams_stripe)
{
    make_panel(device_code::panel_1553, 80);
    msch_element& bar = painted(4, 100, 100, 20, 40);
    bar.dir = tagged_enum<msch_dir_definition>(2);
    msch_element& stream = painted(6, 200, 100, 40, 10);
    stream.dir = tagged_enum<msch_dir_definition>(1);
    const QImage image = draw();
    // In the 40-pixel-high bar at direction 2 the colour reaches rows 110 and 128, and the ground
    // is still white at row 134.
    EXPECT_EQ(image.pixelColor(110, 110), probe_red);
    EXPECT_EQ(image.pixelColor(110, 128), probe_red);
    EXPECT_EQ(image.pixelColor(110, 134), QColor(255, 255, 255));
    // Three columns of colour, six of ground.
    for (int x = 0; x < 18; ++x)
        EXPECT_EQ(image.pixelColor(200 + x, 105), x % 9 < 3 ? probe_red : QColor(255, 255, 255)) << x;
}

TEST_F(graphic_painters, the_gauge_centre_drops_below_processor_version_73)
{
    // Versions 72 and 73 sit on either side of the limit, so the pair shows exactly where the
    // centre moves.
    for (const std::uint8_t modpo : { 72, 73 }) {
        root_ = std::make_unique<zelta7>();
        make_panel(device_code::panel_1553, 80);
        root_->cpu.ver.modpo = modpo;
        painted(5, 100, 100, 100, 100);
        const QImage image = draw();
        // The top tick is green, 40 to 44 pixels above the centre.
        const int centre = 150 + (modpo < 73 ? 10 : 0);
        // For version 73 the tick is looked for at row 107, for 72 at row 117; the second check
        // finds no green at the other row, so the tick moved by exactly ten pixels.
        EXPECT_GT(count_near(image, QRect(149, centre - 43, 3, 2), probe_green), 0) << int(modpo);
        EXPECT_EQ(count_near(image, QRect(149, centre - 43 + (modpo < 73 ? -10 : 10), 3, 2), probe_green), 0)
            << int(modpo);
    }
}

TEST_F(graphic_painters, pictures_show_their_state_on_the_large_panel_only)
{
    for (const std::uint32_t type : { device_code::panel_1601, device_code::panel_1553 }) {
        root_ = std::make_unique<zelta7>();
        make_panel(type, 80);
        msch_element& e = painted(15, 100, 100, 60, 60);
        // The green picture sits in state record 1 with preview_state 9; on the large panel all
        // 400 of its pixels land centred in the element, at 120,120.
        e.image_states[1].image.buf = png_bytes(20, 20, probe_green);
        e.preview_state = 9;
        const QImage image = draw();
        EXPECT_EQ(count_near(image, QRect(120, 120, 20, 20), probe_green), type == device_code::panel_1601 ? 400 : 0)
            << type;
    }
}

} // namespace
