// Text elements: the clock sized by its format without touching the element, a clock of no
// content size kept in its stored box, control boxes by panel, banner pictures on the large
// panel only, and parameter elements that name nothing drawing only their ground.
#include "scheme_page_support.h"

#include <QImage>

namespace {

using namespace scheme_test;

class text_painters : public page_fixture {
protected:
    msch_element& element(std::uint32_t kind, int left = 100, int top = 100, std::uint32_t w = 60,
        std::uint32_t h = 40)
    {
        return painted(kind, left, top, w, h);
    }
};

TEST_F(text_painters, clocks_take_their_length_from_the_format_and_never_write_the_element)
{
    const struct {
        std::uint32_t panel_type;
        std::uint32_t format;
        const char* ref;
        QSize drawn;
    } cases[] = {
        // Five characters framed at font 0 on the large panel: 37 x 16.
        { device_code::panel_1601, 1, "AI1.1", { 38, 17 } },
        { device_code::panel_1601, 0, "AO1.1", { 56, 17 } },
        // No content size: the stored box stays, visible and hit.
        { device_code::panel_1601, 0, "DI1.1", { 60, 40 } },
        { device_code::panel_1553, 0, "AI1.1", { 60, 40 } },
    };
    for (const auto& c : cases) {
        root_ = std::make_unique<zelta7>();
        make_panel(c.panel_type, 80);
        msch_element& e = element(14);
        e.channel = cnumber::parse(c.ref);
        e.time_format = tagged_enum<msch_time_format_definition>(c.format);
        e.digits = 8;
        const QImage image = draw();
        const QRect r = canvas()->drawn_rect(&e);
        EXPECT_EQ(r.size(), c.drawn) << c.panel_type << " " << c.ref;
        EXPECT_EQ(e.digits, 8u) << "painting leaves the element as stored";
        EXPECT_GT(count_reddish(image, r), 5) << c.panel_type << " " << c.ref;
        EXPECT_EQ(canvas()->element_at(r.center()), &e);
    }
}

TEST_F(text_painters, control_boxes_take_the_narrow_box_of_their_panel)
{
    for (const auto& c : { std::pair<std::uint32_t, QSize> { device_code::panel_1553, { 58, 17 } },
             { device_code::panel_1601, { 50, 17 } } }) {
        root_ = std::make_unique<zelta7>();
        make_panel(c.first, 80);
        msch_element& e = element(8);
        e.digits = 3;
        const QImage image = draw();
        const QRect r = canvas()->drawn_rect(&e);
        EXPECT_EQ(r.size(), c.second) << c.first;
        EXPECT_GT(count_reddish(image, r), 5) << c.first;
    }
}

TEST_F(text_painters, banner_pictures_show_on_the_large_panel_only)
{
    for (const std::uint32_t type : { device_code::panel_1601, device_code::panel_1585 }) {
        root_ = std::make_unique<zelta7>();
        make_panel(type, 80);
        msch_element& e = element(3, 100, 100, 120, 80);
        e.banner_items[0].image.buf = png_bytes(20, 20, probe_green);
        e.banner_items[0].image.x = e.banner_items[0].image.y = 20;
        e.banner_items[0].is_transparent = false;
        e.banner_items[0].back_color = 0xFFFF;
        e.banner_items[0].text1 = "";
        const QImage image = draw();
        const int shown = count_near(image, QRect(150, 130, 20, 20), probe_green);
        if (type == device_code::panel_1601)
            EXPECT_EQ(shown, 400);
        else
            EXPECT_EQ(shown, 0);
    }
    // Bytes that hold no picture draw nothing and the texts still show.
    root_ = std::make_unique<zelta7>();
    make_panel(device_code::panel_1601, 80);
    msch_element& e = element(3, 100, 100, 120, 80);
    e.banner_items[0].image.buf = { 1, 2, 3 };
    e.banner_items[0].is_transparent = false;
    e.banner_items[0].back_color = 0xFFFF;
    e.banner_items[0].color = 0x001F;
    e.banner_items[0].text1 = "ALARM";
    const QImage image = draw();
    EXPECT_GT(count_near(image, QRect(100, 100, 120, 80), probe_red), 5);
}

TEST_F(text_painters, a_parameter_that_names_nothing_draws_only_its_ground)
{
    make_panel(device_code::panel_1553, 80);
    msch_element& e = element(11);
    e.channel = cnumber();
    e.bgcolor = 0x07E0;
    const QImage image = draw();
    const QRect r = canvas()->drawn_rect(&e);
    EXPECT_EQ(count_near(image, r, probe_green), r.width() * r.height());
}

} // namespace
