// Buttons and radio groups: state pictures from version 76 on the large panel only, the
// checkbox square, and radio groups sized by their capped item count and widest item.
#include "scheme_page_support.h"

#include <QImage>

namespace {

using namespace scheme_test;

class control_painters : public page_fixture {
protected:
    msch_element& element(std::uint32_t kind, std::uint32_t w = 120, std::uint32_t h = 80)
    {
        return painted(kind, 100, 100, w, h);
    }
};

TEST_F(control_painters, state_pictures_show_from_version_76_on_the_large_panel)
{
    const struct {
        std::uint32_t type;
        std::uint8_t version;
        std::uint32_t mode;
        bool shown;
    } cases[] = {
        { device_code::panel_1601, 76, 0, true },
        { device_code::panel_1601, 75, 0, false },
        { device_code::panel_1601, 75, 2, false },
        { device_code::panel_1601, 80, 2, true },
        { device_code::panel_1585, 80, 0, false },
    };
    for (const auto& c : cases) {
        root_ = std::make_unique<zelta7>();
        make_panel(c.type, c.version);
        msch_element& e = element(9);
        e.butt_mode = tagged_enum<msch_button_mode_definition>(c.mode);
        e.button_states.items[0].image.buf = png_bytes(20, 20, probe_green);
        e.button_states.items[0].image.x = e.button_states.items[0].image.y = 20;
        const QImage image = draw();
        const int shown = count_near(image, QRect(150, 130, 20, 20), probe_green);
        EXPECT_EQ(shown > 300, c.shown) << c.type << " " << int(c.version) << " " << c.mode;
    }
}

TEST_F(control_painters, a_checkbox_draws_its_square_at_the_left)
{
    make_panel(device_code::panel_1553, 80);
    msch_element& e = element(9, 120, 40);
    e.font_size = 1;
    e.butt_mode = tagged_enum<msch_button_mode_definition>(1);
    e.button_states.items[0].text = "ABCDEF";
    const QImage image = draw();
    // Twelve pixels square, eight in from the left, centred on the element; the pen's
    // antialiased edges count as long as they lean to its colour.
    EXPECT_GT(count_reddish(image, QRect(107, 116, 3, 6)), 5);
    EXPECT_GT(count_reddish(image, QRect(119, 116, 3, 6)), 5);
    EXPECT_EQ(count_reddish(image, QRect(111, 116, 6, 6)), 0);
    (void)e;
}

TEST_F(control_painters, radio_groups_size_by_capped_items_and_the_widest_text)
{
    const struct {
        std::uint32_t list_type;
        std::uint32_t items;
        const char* text;
        QSize drawn;
    } cases[] = {
        // Font 0 on a 1553 panel: rows of 14 pixels, 6 pixels a character plus 8.
        { 1, 12, "AB", { 44, 168 } },
        { 2, 12, "AB", { 44, 112 } },
        { 2, 3, "AB      ", { 44, 42 } },
        { 2, 3, "ABCDEFGHIJKLMNOPQRST", { 122, 42 } },
        { 2, 0, "", { 32, 0 } },
    };
    for (const auto& c : cases) {
        root_ = std::make_unique<zelta7>();
        make_panel(device_code::panel_1553, 80);
        msch_element& e = element(13);
        e.value_items.type = tagged_enum<msch_list_type_definition>(c.list_type);
        e.value_items.count = c.items;
        for (std::uint32_t i = 0; i < c.items; ++i)
            e.value_items.items[i].name = c.text;
        draw();
        EXPECT_EQ(canvas()->drawn_rect(&e).size(), c.drawn) << c.list_type << " " << c.items << " " << c.text;
    }
}

} // namespace
