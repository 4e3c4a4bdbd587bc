// The scheme list: its checks, picture memory, image resolution; banners across 71 in
// set_version; how messages about schemes are listed; a fresh panel's file form.
#include "common/s11n.h"
#include "common/validator.h"
#include "support/full_config_schemes.h"
#include "support/validator_texts.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = msch_element_definition;

panel& panel_of(zelta7& root, std::uint32_t modif, std::uint8_t verpo, std::uint8_t modpo)
{
    // The version carries modif, verpo and modpo. `set_version` is applied to panel 0 each time,
    // so a test can move the same panel between versions.
    version v {module_modif(modif)};
    v.verpo = verpo;
    v.modpo = modpo;
    root.panels[0].set_version(v);
    return root.panels[0];
}

// The errors: the list's own checks are all errors, and the schemes' warnings (an empty
// scheme, references to channels of no configuration) are not what these tests are about.
std::vector<std::string> errors_of(const validator& v)
{
    // Only messages of kind `error` are kept. Warnings such as those about empty schemes are
    // dropped.
    std::vector<std::string> out;
    for (const validator_message& m : v.messages)
        if (m.kind == validator::error)
            out.push_back(m.text);
    return out;
}

std::vector<std::string> list_messages(msch_screens& list)
{
    validator v;
    list.validate(v);
    return errors_of(v);
}

// Elements of no size at points apart, so that none overlaps another.
msch_screen scheme_of(std::size_t elements)
{
    msch_screen s;
    for (std::size_t i = 0; i < elements; ++i)
        s.add_element(K::bar).left = static_cast<std::int32_t>(i);
    return s;
}

} // namespace

TEST(msch_screens_checks, background_memory)
{
    zelta7 root;
    panel& p = panel_of(root, device_code::panel_1553, 1, 72);
    msch_screens& list = p.screens.mschs();
    msch_screen s;
    // 384 × 1024 = 393216 bytes equals the limit and is already refused. One byte less passes.
    s.bg_image.assign(384 * 1024, 0);
    list.push_back(s);
    EXPECT_EQ(list_messages(list), std::vector<std::string>{"Back memory 393216 exceeded limit 393216."});
    list.at(0).bg_image.pop_back();
    EXPECT_EQ(list_messages(list), std::vector<std::string>());
    panel_of(root, device_code::panel_1553, 1, 70);
    // At modpo 70 the background limit of a type 1553 panel is 385024.
    EXPECT_EQ(msch_screens::background_limit(&p, false), 385024u);
}

TEST(msch_screens_checks, images_and_totals)
{
    zelta7 root;
    panel& p = panel_of(root, device_code::panel_1601, 2, 80);
    msch_screens& list = p.screens.mschs();
    for (int i = 0; i < 200; ++i)
        list.images.push_back({std::to_string(i), {1}, 0, 0});
    EXPECT_EQ(list_messages(list), std::vector<std::string>());
    list.images.push_back({"x", {1}, 0, 0});
    // 200 pictures are allowed at modpo 80. The 201st is refused, and at modpo 79 the limit drops
    // to 50.
    EXPECT_EQ(list_messages(list), std::vector<std::string>{"Images count exceede max_count 200"});
    panel_of(root, device_code::panel_1601, 1, 79);
    EXPECT_EQ(list_messages(list), std::vector<std::string>{"Images count exceede max_count 50"});

    list.images.clear();
    list.images.push_back({"big", std::vector<std::uint8_t>(65536), 0, 0});
    EXPECT_EQ(list_messages(list), std::vector<std::string>{"Image big memory 65536 exceeded limit 65535."});

    list.images.clear();
    // With `true`, an empty library reports 2097152. With `false` the result is a share in
    // percent: 1048576 of 2097152 bytes is 50.
    EXPECT_EQ(list.memory_use(true), 2097152.0);
    list.images.push_back({"half", std::vector<std::uint8_t>(1048576), 0, 0});
    msch_face f;
    f.bg_image.assign(4096, 0); // faceplate backgrounds do not count
    p.screens.faces().push_back(f);
    EXPECT_EQ(list.memory_use(false), 50.0);
}

TEST(msch_screens_checks, all_elements_from_80)
{
    zelta7 root;
    panel& p = panel_of(root, device_code::panel_1601, 2, 80);
    msch_screens& list = p.screens.mschs();
    for (int i = 0; i < 4; ++i)
        list.push_back(scheme_of(300));
    validator v;
    list.validate(v);
    // The running total is 300, 600, then 900 at the third scheme, so the message belongs to
    // `at(2)`.
    ASSERT_EQ(errors_of(v), std::vector<std::string>{"All elements count exceeded 800"});
    EXPECT_EQ(v.messages.front().object, &list.at(2));
    // Below 80 the whole-list count is not checked; each scheme holds only 100.
    panel_of(root, device_code::panel_1601, 1, 79);
    // Each 300-element scheme is over the per-scheme limit, so each gets one message.
    EXPECT_EQ(list_messages(list), std::vector<std::string>(4, "Elements count exceeded for this version"));
}

TEST(msch_screens_images, resolved_by_name)
{
    // The name "3" appears twice. The later entry wins: its bytes {9} and x = 7 are taken.
    const std::vector<library_image> library {{"3", {3, 3}, 1, 2}, {"4", {4}, 5, 6}, {"3", {9}, 7, 8}};
    msch_element image(K::image);
    image.image_states[0].ipath = "3";
    image.image_states[0].image2.buf = {1};
    msch_screens::resolve_images(image, library);
    EXPECT_EQ(image.image_states[0].image.buf, std::vector<std::uint8_t>{9});
    EXPECT_EQ(image.image_states[0].image.x, 7u);
    // Resolving clears the second image's buffer.
    EXPECT_TRUE(image.image_states[0].image2.buf.empty());

    msch_element banner(K::banner);
    banner.banner_items[1].ipath = "4";
    banner.banner_items[2].ipath = "none";
    banner.banner_items[2].image.buf = {7};
    msch_screens::resolve_images(banner, library);
    EXPECT_EQ(banner.banner_items[1].image.buf, std::vector<std::uint8_t>{4});
    // A banner item whose name matches no picture keeps the bytes it had.
    EXPECT_EQ(banner.banner_items[2].image.buf, std::vector<std::uint8_t>{7});
}

TEST(msch_screens_file, fresh_panel_and_library)
{
    panel p;
    s11n::storage node;
    p.screens.save(node);
    // A fresh panel still writes the `mschs` and `mschs_faces` nodes, with no children.
    EXPECT_EQ(node.get_child("mschs").size(), 0u);
    EXPECT_EQ(node.get_child("mschs_faces").size(), 0u);

    msch_screens list;
    list.images.push_back({"a", {1, 2}, 3, 4});
    s11n::storage saved;
    list.save(saved);
    const s11n::storage& image = saved.get_child("images");
    EXPECT_EQ(image.get_child("name").value(), "a");
    EXPECT_TRUE(image.get_child("image").is_binary());
    s11n::storage many;
    for (int i = 0; i < 201; ++i)
        many.add_child("images").put("name", std::to_string(i));
    // 201 entries are loaded as 200, and an entry with only a name gets x = 0.
    list.load(many);
    EXPECT_EQ(list.images.size(), 200u);
    EXPECT_EQ(list.images[0].x, 0u);
}

TEST(panel_set_version, banners_cross_71)
{
    zelta7 root;
    panel& p = panel_of(root, device_code::panel_1553, 1, 70);
    p.screens.mschs().push_back(msch_screen());
    msch_element& b = p.screens.mschs().at(0).add_element(K::banner);
    b.set_banner_text("Pump");
    b.font_size = 2;
    b.color = 5;
    b.limits = 3;
    b.banner_items[2].is_transparent = false;
    msch_element& v = p.screens.mschs().at(0).add_element(K::value);
    v.font_size = 2;

    // Moving to 71 copies the single banner text, font size, color and limits into item 0 and
    // makes item 2 transparent.
    panel_of(root, device_code::panel_1553, 1, 71);
    EXPECT_EQ(b.banner_items[0].text1, "Pump");
    EXPECT_EQ(b.banner_items[0].text2, "");
    EXPECT_EQ(b.banner_items[0].font_size, 2);
    EXPECT_EQ(b.banner_items[0].color, 5);
    EXPECT_EQ(b.banner_items[0].lims, 3);
    EXPECT_TRUE(b.banner_items[2].is_transparent);

    b.banner_items[0].text1 = "Насос";
    // Going on to 76 leaves `banner_text` alone. Going back to 70 takes item 0's text and sets the
    // banner's font size to 1, while the value element keeps 2.
    panel_of(root, device_code::panel_1553, 1, 76);
    EXPECT_EQ(b.banner_text, "Pump");
    panel_of(root, device_code::panel_1553, 1, 70);
    EXPECT_EQ(b.font_size, 1);
    EXPECT_EQ(b.banner_text, "Насос");
    EXPECT_EQ(v.font_size, 2);
}

TEST(validator_source, schemes_list_under_their_panel)
{
    zelta7 root;
    panel& p = root.panels[1];
    p.screens.mschs().push_back(msch_screen());
    p.screens.mschs().push_back(msch_screen());
    p.screens.faces().push_back(msch_face());
    msch_element& e = p.screens.mschs().at(1).add_element(K::bar);
    // Panel 1 of the root is named "Panel 2", and schemes and faceplates are numbered from 1 in
    // their own lists. A scheme in no panel is "Mnemoscheme 0".
    EXPECT_EQ(validator_source_name(e), "Panel 2 - Mnemoscheme 2");
    EXPECT_EQ(validator_source_name(p.screens.faces().at(0)), "Panel 2 - Faceplate 1");
    msch_screen loose;
    EXPECT_EQ(validator_source_name(loose), "Mnemoscheme 0");
    EXPECT_EQ(validator_source_name(p), "Panel 2");
}

TEST(panel_image_address, scheme_records_of_old_panels_do_not_wrap)
{
    zelta7 root;
    panel& p = panel_of(root, device_code::panel_1553, 1, 70);
    // At modpo 70, addresses from 88664 up to 132723 all move down by 1524, while 245640 maps to
    // 112916. At 67 the same records move down by 6644.
    EXPECT_EQ(p.image_address(88664), 87140u);
    // Inside the scheme records: an offset from their start.
    EXPECT_EQ(p.image_address(88700), 87176u);
    EXPECT_EQ(p.image_address(132723), 131199u);
    EXPECT_EQ(p.image_address(245640), 112916u);
    panel_of(root, device_code::panel_1553, 1, 67);
    EXPECT_EQ(p.image_address(88664), 82020u);
    EXPECT_EQ(p.image_address(88700), 82056u);
}
