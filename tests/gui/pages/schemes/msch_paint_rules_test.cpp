// What the painters share: channel captions and units by panel, parameter texts, the
// background fill by kind, state and version, tinting, and the box sizes by panel family.
#include "scheme_page_support.h"

#include "gui/framework/gui_helpers.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"

#include <QPainter>

namespace {

using namespace scheme_test;

// Every test starts on a 1553 panel at version 75, which is above the limit of 71 checked in the
// background test.
class paint_rules : public page_fixture {
protected:
    void SetUp() override
    {
        page_fixture::SetUp();
        make_panel(device_code::panel_1553, 75);
    }
    analog_input& input(const char* ref)
    {
        // The dynamic_cast to a reference throws std::bad_cast if the reference names a channel
        // that is not an analog input.
        return dynamic_cast<analog_input&>(*root_->chans.find_channel(cnumber::parse(ref)));
    }
    // What the fill leaves in the middle and at the edge of a 40 x 40 element.
    std::pair<QColor, QColor> fill(const msch_element& e)
    {
        QImage image(40, 40, QImage::Format_RGB32);
        // A black ground keeps whatever the fill leaves untouched black; at x 1 the edge sample
        // lies inside the three-pixel margin of value elements.
        image.fill(Qt::black);
        QPainter painter(&image);
        canvas()->paint_background(e, painter, QRect(0, 0, 40, 40));
        painter.end();
        return { image.pixelColor(20, 20), image.pixelColor(1, 20) };
    }
};

TEST_F(paint_rules, channel_captions_are_cut_after_ten_characters_and_trimmed)
{
    show(scheme());
    msch_element e(1);
    e.channel = cnumber::parse("AI1.1");
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {
        { "Pump 1", "Pump 1" },
        { "Pressure  before the filter", "Pressure\nbefore the filter" },
        { "Exactly 10", "Exactly 10" },
        { "      ", "" },
    };
    for (const auto& c : cases) {
        input("AI1.1").psettings.items[0].caption = c.caption;
        EXPECT_EQ(canvas()->channel_caption(e).toStdString(), c.shown) << c.caption;
    }
    input("AI1.1").psettings.items[0].eu = "bar";
    EXPECT_EQ(canvas()->channel_units(e), QStringLiteral("bar"));
    e.channel = cnumber::parse("REG1");
    // REG1 gives no caption, so the result is empty.
    EXPECT_TRUE(canvas()->channel_caption(e).isEmpty());
}

TEST_F(paint_rules, parameter_texts_by_type)
{
    show(scheme());
    msch_element e(11);
    e.channel = cnumber::parse("AI1.2");
    input("AI1.2").psettings.items[0].caption = "Level of the tank";
    // Parameter type 2 shows the scale as low and high joined by " : ", and a low of -0.000004 is
    // shown as 0.
    e.param_type = tagged_enum<msch_param_type_definition>(2);
    input("AI1.2").scale.low = 0.0f;
    input("AI1.2").scale.high = 100.0f;
    EXPECT_EQ(canvas()->param_text(e).toStdString(), "0 : 100");
    input("AI1.2").scale.low = -0.000004f;
    input("AI1.2").scale.high = 2.5f;
    EXPECT_EQ(canvas()->param_text(e).toStdString(), "0 : 2.5");
    e.param_type = tagged_enum<msch_param_type_definition>(0);
    // Type 0 shows the caption broken every ten characters even inside a word, and the widest line
    // is the first full one.
    EXPECT_EQ(canvas()->param_text(e).toStdString(), "Level of t\nhe tank");
    EXPECT_EQ(canvas()->param_widest_line(e).toStdString(), "Level of t");
    e.channel = cnumber::parse("DI1.1");
    e.param_type = tagged_enum<msch_param_type_definition>(2);
    // DI1.1 gives no scale text for type 2.
    EXPECT_TRUE(canvas()->param_text(e).isEmpty());
}

TEST_F(paint_rules, the_background_fill_follows_kind_state_and_version)
{
    show(scheme());
    msch_element bar(4);
    bar.transparent = false;
    bar.bgcolor = 0x001F;
    // An opaque bar fills both samples with its colour; 0x001F comes out as pure red.
    EXPECT_EQ(fill(bar), std::make_pair(QColor(255, 0, 0), QColor(255, 0, 0)));
    bar.transparent = true;
    EXPECT_EQ(fill(bar).first, QColor(Qt::black));
    // Value elements fill inside a margin of three pixels.
    msch_element value(1);
    value.transparent = false;
    value.bgcolor = 0x07E0;
    EXPECT_EQ(fill(value), std::make_pair(QColor(0, 255, 0), QColor(Qt::black)));
    // A start output's value shows on white.
    value.channel = cnumber::parse("DO1.1");
    // Output type 3 turns the value's fill white over its own green.
    dynamic_cast<discrete_output&>(*root_->chans.find_channel(value.channel)).type = tagged_enum<out_type_definition>(3);
    EXPECT_EQ(fill(value).first, QColor(Qt::white));
    // A banner takes its transparency from its state record from version 71 on.
    msch_element banner(3);
    banner.transparent = false;
    banner.bgcolor = 0xF800;
    banner.banner_items[0].is_transparent = true;
    // At version 75 the state record's is_transparent wins over the element's opaque setting, so
    // the black ground stays.
    EXPECT_EQ(fill(banner).first, QColor(Qt::black));
    root_ = std::make_unique<zelta7>();
    // The version is read from the panel, so a new panel at version 70 is made and shown; the
    // local banner element is unaffected.
    make_panel(device_code::panel_1553, 70);
    show(scheme());
    // Below version 71 the element's own opaque setting holds and 0xF800 fills blue.
    EXPECT_EQ(fill(banner).first, QColor(0, 0, 255));
}

TEST_F(paint_rules, a_tinted_picture_takes_the_colour_where_the_mask_is_opaque)
{
    QImage mask(2, 1, QImage::Format_Grayscale8);
    mask.setPixelColor(0, 0, Qt::white);
    mask.setPixelColor(1, 0, Qt::black);
    // A white mask pixel takes the full red, a black one becomes fully transparent.
    const QImage tinted = msch_canvas::tint_image(mask, Qt::red);
    EXPECT_EQ(tinted.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(tinted.pixelColor(1, 0).alpha(), 0);
}

TEST_F(paint_rules, box_sizes_by_panel_family)
{
    show(scheme());
    // On a 1553 panel wide_box_size(2) gives 105 x 24 and narrow_box_size(4) gives 209 x 48.
    EXPECT_EQ(canvas()->wide_box_size(2), QSizeF(105, 24));
    EXPECT_EQ(canvas()->narrow_box_size(4), QSizeF(209, 48));
    root_ = std::make_unique<zelta7>();
    make_panel(device_code::panel_1601, 80);
    show(scheme());
    // The 1601 panel gives other boxes for argument 0: 67 x 16 wide and 49 x 16 narrow.
    EXPECT_EQ(canvas()->wide_box_size(0), QSizeF(67, 16));
    EXPECT_EQ(canvas()->narrow_box_size(0), QSizeF(49, 16));
}

} // namespace
