// Value elements and value tiles: the rectangle each draws by channel kind and panel type,
// the sample number cut by version and precision, the output symbols drawn as vectors on the
// smaller panels and as tinted pictures on the large one, and the start box on white.
#include "scheme_page_support.h"

#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"

#include <QImage>

namespace {

using namespace scheme_test;

class value_painters : public page_fixture {
protected:
    discrete_output& output(const char* ref)
    {
        return dynamic_cast<discrete_output&>(*root_->chans.find_channel(cnumber::parse(ref)));
    }
    msch_element& element(std::uint32_t kind, const char* ref, int left = 100, int top = 100)
    {
        msch_element& e = painted(kind, left, top, 40, 20);
        e.channel = *ref != '\0' ? cnumber::parse(ref) : cnumber();
        return e;
    }
    // The rightmost column in r holding a pixel of the colour; -1 for none.
    static int right_extent(const QImage& image, const QRect& r, const QColor& c)
    {
        for (int x = r.right(); x >= r.left(); --x)
            if (count_near(image, QRect(x, r.top(), 1, r.height()), c) > 0)
                return x;
        return -1;
    }
};

TEST_F(value_painters, each_kind_of_channel_records_the_rectangle_the_panel_draws)
{
    const struct {
        std::uint32_t panel_type;
        std::uint32_t kind;
        const char* ref;
        std::uint32_t iterf;
        QSize drawn;
    } cases[] = {
        { device_code::panel_1553, 1, "DI1.1", 0, { 102, 31 } },
        { device_code::panel_1601, 1, "DI1.1", 0, { 102, 31 } },
        { device_code::panel_1553, 1, "DO1.1", 0, { 75, 31 } },
        { device_code::panel_1601, 1, "DO1.1", 0, { 58, 33 } },
        // A regulator takes the wide box at font 0 whatever its digits.
        { device_code::panel_1553, 1, "REG1", 0, { 58, 17 } },
        { device_code::panel_1553, 12, "DI1.1", 0, { 166, 86 } },
        { device_code::panel_1601, 12, "DO1.1", 1, { 246, 116 } },
        // A number tile keeps the size it holds.
        { device_code::panel_1553, 12, "AI1.1", 1, { 40, 20 } },
        // A reference the panel cannot show: only its outline, in its stored size.
        { device_code::panel_1553, 1, "", 0, { 40, 20 } },
    };
    for (const auto& c : cases) {
        root_ = std::make_unique<zelta7>();
        make_panel(c.panel_type, 80);
        msch_element& e = element(c.kind, c.ref);
        e.iterf_type = tagged_enum<msch_cvalue_interface_type_definition>(c.iterf);
        draw();
        EXPECT_EQ(canvas()->drawn_rect(&e).size(), c.drawn) << c.panel_type << " " << c.kind << " " << c.ref;
        EXPECT_EQ(e.width, 40u) << "painting never resizes the element";
    }
}

TEST_F(value_painters, the_sample_number_is_cut_by_digits_before_the_precision_version)
{
    // Version 77 cuts "-12.345678" to digits + 2; from 78 the precision cuts it first.
    const struct {
        std::uint8_t version;
        std::uint32_t prec;
        int characters;
    } cases[] = { { 77, 0, 7 }, { 78, 0, 3 }, { 80, 2, 6 }, { 80, 5, 7 } };
    std::vector<int> extents;
    for (const auto& c : cases) {
        root_ = std::make_unique<zelta7>();
        make_panel(device_code::panel_1553, c.version);
        msch_element& e = element(1, "AI1.1");
        e.digits = 5;
        e.font_size = 2;
        e.value_prec = tagged_enum<msch_value_prec_definition>(c.prec);
        const QImage image = draw();
        const QRect r = canvas()->drawn_rect(&e);
        extents.push_back(right_extent(image, r.adjusted(3, 3, -3, -3), probe_red) - r.left());
    }
    EXPECT_EQ(extents[0], extents[3]) << "seven characters either way";
    EXPECT_LT(extents[1], extents[2]);
    EXPECT_LT(extents[2], extents[3]);
    EXPECT_GT(extents[1], 0);
}

TEST_F(value_painters, a_horn_is_a_vector_path_on_the_smaller_panels_and_a_tinted_picture_on_the_large_one)
{
    make_panel(device_code::panel_1553, 80);
    output("DO1.1").type = tagged_enum<out_type_definition>(0);
    output("DO1.1").break_type = tagged_enum<out_break_type_definition>(1);
    msch_element& e = element(1, "DO1.1");
    QImage image = draw();
    // The horn's box edge runs along y + 4 from x + 22 to x + 40.
    EXPECT_GT(count_near(image, QRect(125, 103, 12, 3), probe_red), 10);
    EXPECT_EQ(count_near(image, QRect(100, 125, 10, 3), probe_red), 0);

    root_ = std::make_unique<zelta7>();
    make_panel(device_code::panel_1601, 80);
    output("DO1.1").type = tagged_enum<out_type_definition>(0);
    output("DO1.1").break_type = tagged_enum<out_break_type_definition>(1);
    msch_element& big = element(1, "DO1.1");
    image = draw();
    // The loudspeaker's strokes come out in the element's colour inside the picture's place.
    EXPECT_GT(count_near(image, QRect(103, 103, 51, 26), probe_red), 20);
    EXPECT_EQ(canvas()->drawn_rect(&big).size(), QSize(58, 33));
    (void)e;
}

TEST_F(value_painters, a_start_output_shows_the_green_box_on_white)
{
    for (const std::uint32_t type : { device_code::panel_1553, device_code::panel_1601 }) {
        root_ = std::make_unique<zelta7>();
        make_panel(type, 80);
        output("DO1.1").type = tagged_enum<out_type_definition>(3);
        msch_element& e = element(1, "DO1.1");
        e.bgcolor = 0x001F; // the start output ignores its ground
        const QImage image = draw();
        const QRect r = canvas()->drawn_rect(&e);
        EXPECT_EQ(image.pixelColor(r.left() + 4, r.top() + 4), QColor(255, 255, 255)) << type;
        const int left = r.left() + (r.width() - 46) / 2;
        EXPECT_GT(count_near(image, QRect(left - 1, r.center().y() - 5, 3, 10), QColor(0, 128, 0)), 3) << type;
        EXPECT_EQ(count_near(image, r, probe_red), 0) << type;
    }
}

TEST_F(value_painters, contacts_follow_the_inputs_contact_and_tiles_centre_them)
{
    make_panel(device_code::panel_1553, 80);
    auto& in = dynamic_cast<discrete_input&>(*root_->chans.find_channel(cnumber::parse("DI1.1")));
    msch_element& e = element(1, "DI1.1");
    msch_element& tile = element(12, "DI1.1", 300, 100);
    in.contact = tagged_enum<contact_type_definition>(0);
    QImage image = draw();
    // Open: the left lead at B - 5; closed: at B - 20.
    EXPECT_GT(count_near(image, QRect(108, 124, 8, 3), probe_red), 4);
    EXPECT_EQ(count_near(image, QRect(108, 109, 8, 3), probe_red), 0);
    const int x0 = 300 + (166 - 101) / 2;
    const int y0 = 100 + (86 - 30) / 2;
    EXPECT_GT(count_near(image, QRect(x0 + 8, y0 + 24, 8, 3), probe_red), 4);
    in.contact = tagged_enum<contact_type_definition>(1);
    image = draw();
    EXPECT_GT(count_near(image, QRect(108, 109, 8, 3), probe_red), 4);
    EXPECT_EQ(count_near(image, QRect(108, 124, 8, 3), probe_red), 0);
    EXPECT_GT(count_near(image, QRect(x0 + 8, y0 + 9, 8, 3), probe_red), 4);
    (void)e;
    (void)tile;
}

} // namespace
