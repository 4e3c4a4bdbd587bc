// Fitting a panel's schemes to the other family's canvas: the check of what versions below 80
// cannot show, the move and clamping of elements, and the adaptation with its choices.
#include "gui/pages/devices/panel_screen_adaptation.h"

#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/converter.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using K = msch_element_definition;

class screen_adaptation : public testing::Test {
protected:
    msch_screen& scheme(std::size_t i)
    {
        auto& list = root_.panels[0].screens.mschs();
        while (list.size() <= i)
            list.push_back(msch_screen());
        return list.at(i);
    }
    static msch_element& element(msch_screen& s, std::uint32_t kind, std::int32_t left, std::int32_t top,
        std::uint32_t width, std::uint32_t height)
    {
        msch_element& e = s.add_element(kind);
        e.left = left;
        e.top = top;
        e.width = width;
        e.height = height;
        return e;
    }

    test::scripted_prompt prompt_;
    zelta7 root_;
};

TEST_F(screen_adaptation, elements_move_by_the_offsets_and_stay_on_the_canvas)
{
    const converter::offsets up = converter::center_offsets(1, 773, 591, 1024, 718);
    const converter::offsets down = converter::center_offsets(1, 1024, 718, 773, 591);
    const converter::offsets plain;
    const struct {
        const char* what;
        converter::offsets offsets;
        std::uint32_t width, height;
        std::int32_t left, top;
        std::uint32_t w, h;
        std::int32_t new_left, new_top;
    } cases[] = {
        { "up, centred", up, 1024, 718, 0, 0, 100, 50, 125, 63 },
        { "down, centred and clamped", down, 773, 591, 1000, 100, 20, 20, 753, 37 },
        { "down, top left and clamped", plain, 773, 591, 900, 700, 20, 20, 753, 571 },
        { "wider than the canvas, from the left", plain, 773, 591, 10, 0, 800, 20, 0, 0 },
        { "wider than the canvas, from the right", plain, 773, 591, -100, 0, 800, 20, -27, 0 },
        { "taller than the canvas", plain, 773, 591, 0, -5, 20, 600, 0, -5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        msch_screen s;
        element(s, K::bar, c.left, c.top, c.w, c.h);
        shift_scheme_elements(s, c.offsets, c.width, c.height);
        EXPECT_EQ(s.at(0).left, c.new_left);
        EXPECT_EQ(s.at(0).top, c.new_top);
    }
}

TEST_F(screen_adaptation, a_version_below_80_is_refused_with_every_reason)
{
    panel& p = root_.panels[0];
    EXPECT_TRUE(check_old_panel_version(p));

    // Exactly 100 elements give no reason; the value element with 8 names neither.
    msch_screen& first = scheme(0);
    for (int i = 0; i < 99; ++i)
        element(first, K::bar, 0, 0, 10, 10);
    element(first, K::value, 0, 0, 10, 10).value_items.count = 8;
    EXPECT_TRUE(check_old_panel_version(p));
    EXPECT_TRUE(prompt_.boxes().empty());

    element(first, K::bar, 0, 0, 10, 10);
    msch_element& button = element(scheme(1), K::button, 0, 0, 10, 10);
    button.mnemo_button = true;
    element(scheme(1), K::button, 0, 0, 10, 10).mnemo_button = true;
    element(scheme(2), K::value, 0, 0, 10, 10).value_items.count = 9;
    EXPECT_FALSE(check_old_panel_version(p));
    ASSERT_EQ(prompt_.boxes().size(), 1u);
    EXPECT_EQ(prompt_.parents()[0], nullptr);
    const std::string text = prompt_.boxes()[0].text.toStdString();
    EXPECT_EQ(text, "Can't to change to old panel version:\n - Mnemo max elements count 100 exceeded. \n - "
            + scheme(1).number_title() + ": Eleement " + button.id_text() + " Mnemo button there is. \n - "
            + scheme(2).number_title() + ": Value element " + scheme(2).at(0).id_text() + " has too much args. \n");

    // A faceplate is the one reason then.
    p.screens.faces().push_back(msch_face());
    EXPECT_FALSE(check_old_panel_version(p));
    EXPECT_EQ(prompt_.boxes().back().text, QStringLiteral("Can't to change to old panel version:\n - Faces there is. \n"));
}

TEST_F(screen_adaptation, the_lists_tell_images_and_elements)
{
    msch_screens& list = root_.panels[0].screens.mschs();
    EXPECT_FALSE(any_scheme_has_image(list));
    EXPECT_FALSE(any_scheme_has_elements(list));
    scheme(1);
    EXPECT_FALSE(any_scheme_has_elements(list));
    element(scheme(1), K::bar, 0, 0, 5, 5);
    EXPECT_TRUE(any_scheme_has_elements(list));
    scheme(0).bg_image = { 1, 2, 3 };
    EXPECT_TRUE(any_scheme_has_image(list));
}

} // namespace
