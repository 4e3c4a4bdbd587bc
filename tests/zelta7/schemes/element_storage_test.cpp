// Scheme elements, schemes and the scheme list in the project file, and their comparison.
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/validator.h"
#include "support/full_config_schemes.h"
#include "support/through_xml.h"
#include "support/validator_texts.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using K = msch_element_definition;

// Writes a tree as XML text, so two trees can be compared as strings.
std::string file_text(const s11n::storage& tree)
{
    std::ostringstream out;
    s11n::xml::write(out, tree);
    return out.str();
}

// Collects the names of the direct children in order, repeats included.
std::vector<std::string> child_names(const s11n::storage& node)
{
    std::vector<std::string> out;
    for (const s11n::storage& c : node)
        out.push_back(c.name());
    return out;
}

// Saves a unit under a node named "element", the name the scheme file uses for each element.
s11n::storage saved(const unit& u)
{
    s11n::storage node;
    node.name() = "element";
    u.save(node);
    return node;
}

// Sets the version of panel 0 and returns it. Calling it again on the same root changes that same
// panel.
panel& panel_of(zelta7& root, std::uint32_t modif, std::uint8_t verpo, std::uint8_t modpo)
{
    version v {module_modif(modif)};
    v.verpo = verpo;
    v.modpo = modpo;
    root.panels[0].set_version(v);
    return root.panels[0];
}

} // namespace

TEST(msch_storage, every_kind_survives_the_project_file)
{
    zelta7 root;
    panel& p = panel_of(root, device_code::panel_1601, 2, 80);
    test::fill_schemes(p);
    // What no panel carries goes through the file too.
    msch_element& image = p.screens.mschs().at(0).add_element(K::image);
    image.image_states[5].ipath2 = "only the second";
    image.image_states[5].image2.buf = {1, 2, 3};
    image.image_states[5].image2.x = 4;

    // Round trip: save, write and read as XML, load into fresh screens, then save again. The
    // second XML text must match the first.
    s11n::storage tree;
    tree.name() = "screens";
    p.screens.save(tree);
    const s11n::storage back = test::through_xml(tree);
    panel_screens loaded;
    loaded.load(back);
    s11n::storage again;
    again.name() = "screens";
    loaded.save(again);
    EXPECT_EQ(file_text(again), file_text(tree));
    EXPECT_TRUE(p.screens.compare(nullptr, loaded, nullptr));
    // The last element of the first scheme is the image added above. Its state 5 keeps image2 and
    // leaves the first image buffer empty.
    const msch_image_state& st = loaded.mschs().at(0).at(loaded.mschs().at(0).size() - 1).image_states[5];
    EXPECT_TRUE(st.image.buf.empty());
    EXPECT_EQ(st.image2.buf, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(st.image2.x, 4u);
    // The three library images and three faceplates come from fill_schemes and survive loading.
    EXPECT_EQ(loaded.mschs().images.size(), 3u);
    EXPECT_EQ(loaded.faces().size(), 3u);
}

TEST(msch_storage, value_lists_nest_and_reset)
{
    msch_element v(K::value);
    const s11n::storage node = saved(v);
    // A saved value element nests value_items twice, with 40 "numbers" children and a "names" node
    // of 80 children alternating name and value.
    const s11n::storage& outer = node.get_child("value_items");
    const s11n::storage& inner = outer.get_child("value_items");
    std::size_t numbers = 0;
    for (const s11n::storage& c : inner)
        numbers += c.name() == "numbers" ? 1 : 0;
    EXPECT_EQ(numbers, 40u);
    const std::vector<std::string> names = child_names(inner.get_child("names"));
    ASSERT_EQ(names.size(), 80u);
    EXPECT_EQ(names[0], "name");
    EXPECT_EQ(names[1], "value");
    const std::vector<std::string> keys = child_names(node);
    // Element keys start with "type" and end with "edit_chan".
    EXPECT_EQ(keys.front(), "type");
    EXPECT_EQ(keys.back(), "edit_chan");

    // Only three name and value pairs are given. Loading leaves the rest empty, and numbers[0]
    // becomes empty too, though a constructed value element holds "0" there.
    s11n::storage three;
    three.put("type", "value");
    s11n::storage& list = three.add_child("value_items").add_child("value_items");
    s11n::storage& n = list.add_child("names");
    for (int i = 0; i < 3; ++i) {
        n.put("name", "n" + std::to_string(i));
        n.put("value", std::to_string(i));
    }
    msch_element e;
    e.load(three);
    EXPECT_EQ(e.value_items.items[2].name, "n2");
    EXPECT_EQ(e.value_items.items[3].name, "");
    EXPECT_EQ(e.value_items.items[3].value, "");
    EXPECT_EQ(e.value_items.numbers[0], "");

    // A names list that is missing, an empty trend node and an unknown type all end in
    // unit::load_error.
    s11n::storage broken;
    broken.put("type", "value");
    broken.add_child("value_items").add_child("value_items");
    EXPECT_THROW(msch_element().load(broken), unit::load_error);
    s11n::storage bad_trend;
    bad_trend.put("type", "trend");
    bad_trend.add_child("trend");
    EXPECT_THROW(msch_element().load(bad_trend), unit::load_error);
    s11n::storage bad_kind;
    bad_kind.put("type", "rocket");
    EXPECT_THROW(msch_element().load(bad_kind), unit::load_error);
}

TEST(msch_storage, old_files_keep_the_values_of_a_new_kind_0_element)
{
    // An element loaded from a node with only a type starts from the values of a kind-0 element:
    // transparent, width 0 and AI1.1. A constructed button instead has width 70, is opaque and
    // uses DO1.1.
    s11n::storage only_type;
    only_type.put("type", "button");
    msch_element e;
    e.load(only_type);
    EXPECT_EQ(e.type.value(), K::button);
    EXPECT_TRUE(e.transparent);
    EXPECT_EQ(e.width, 0u);
    EXPECT_EQ(e.channel.to_text(), "AI1.1");

    // Without the inner node, back_color of state 0 is 0 rather than the constructed button's
    // 0xFFFF, while blocked_type "hide" still loads as 1.
    s11n::storage no_inner;
    no_inner.put("type", "button");
    no_inner.add_child("button_states").put("blocked_type", "hide");
    msch_element b(K::button);
    b.load(no_inner);
    EXPECT_EQ(b.button_states.items[0].back_color, 0);
    EXPECT_EQ(b.button_states.blocked_type.value(), 1u);

    msch_element pump(K::icon);
    // fan_states and rotate_dir are saved only once the icon is a fan.
    EXPECT_THROW(saved(pump).get_child("fan_states"), s11n::storage::no_child);
    pump.icon = msch_icon_definition::fan;
    const s11n::storage fan = saved(pump);
    EXPECT_NO_THROW(fan.get_child("rotate_dir"));
    EXPECT_NO_THROW(fan.get_child("fan_states").get_child("fan_states"));

    msch_element banner(K::banner);
    const s11n::storage banner_node = saved(banner);
    const s11n::storage& item = banner_node.get_child("banner_items").get_child("banner_items").get_child("items");
    // A banner item's x is saved as 4294967295, the largest 32-bit unsigned value, and no buf
    // child is written.
    EXPECT_EQ(item.get_child("x").value(), "4294967295");
    EXPECT_THROW(item.get_child("buf"), s11n::storage::no_child);

    s11n::storage text;
    text.put("type", "bar");
    // The three-byte UTF-8 character becomes a single space.
    text.put("banner_text", "a\xe2\x98\x83" "b");
    msch_element bar;
    bar.load(text);
    EXPECT_EQ(bar.banner_text, "a b"); // no panel shows a snowman
}

TEST(msch_compare, messages_by_kind_and_version)
{
    zelta7 root;
    panel& p = panel_of(root, device_code::panel_1553, 1, 70);
    p.screens.mschs().push_back(msch_screen());
    msch_screen& s = p.screens.mschs().at(0);
    // Each call uses a fresh validator, so only the messages of that one comparison are returned.
    const auto texts = [&](const msch_element& a, const msch_element& b, int version) {
        validator v(&root);
        a.compare(&v, b, &s, version);
        return test::texts_of(v);
    };

    // Different kinds give a single "Type" message. The prefix uses the 1-based position of a in
    // s, which is 0 for an element outside the scheme.
    EXPECT_EQ(texts(msch_element(K::value), msch_element(K::bar), 80), std::vector<std::string>{"Value [0]: Type"});

    msch_element& t1 = s.add_element(K::trend);
    msch_element t2(K::trend);
    t2.channel = cnumber::parse("AI3.3");
    t2.trend.chans[1].color = 1;
    // The trend pens are compared only from 71. The channel differs too but is reported in neither
    // list.
    EXPECT_EQ(texts(t1, t2, 70), std::vector<std::string>());
    EXPECT_EQ(texts(t1, t2, 71), std::vector<std::string>{"Color"}); // pens are compared without a prefix

    msch_element& b1 = s.add_element(K::banner);
    msch_element b2(K::banner);
    b2.font_size = 1;
    b2.set_banner_text("x");
    b2.status = 1;
    b2.banner_items[1].lims = 3;
    // At 70, font size, text and status are reported, but not the item limits.
    EXPECT_EQ(texts(b1, b2, 70),
              (std::vector<std::string>{"Banner [2]: font size", "Banner [2]: Banner text", "Banner [2]: Status"}));
    b2 = msch_element(K::banner);
    b2.limits = 4;
    EXPECT_EQ(texts(b1, b2, 70), std::vector<std::string>{"Banner [2]: Limits"});
    b2.banner_items[1].lims = 3;
    // At 71 the item limits are reported as "Priority 2" for item 1, and the differing
    // element-level limits (still 4) give no message.
    EXPECT_EQ(texts(b1, b2, 71), std::vector<std::string>{"Banner [2]: Priority 2: Lims"});

    msch_element& c1 = s.add_element(K::time);
    msch_element c2(K::time);
    c2.color = 5;
    c2.transparent = false;
    EXPECT_EQ(texts(c1, c2, 80), (std::vector<std::string>{"Time [3]: Color", "Time [3]: Transparent"}));

    msch_element& r1 = s.add_element(K::radio);
    msch_element r2(K::radio);
    r2.color = 3;
    r2.button_states.items[2].back_color = 3;
    // For radio groups, the back colour of button state 2 is compared as well.
    EXPECT_EQ(texts(r1, r2, 80), (std::vector<std::string>{"Radiog [4]: Color", "Radiog [4]: Backcolor"}));

    msch_element& i1 = s.add_element(K::image);
    msch_element i2(K::image);
    i2.image_states[5].value = "1";
    // State 5 is reported as "Num 6". Once both elements are bound to DI1.1, the same difference
    // is no longer reported.
    EXPECT_EQ(texts(i1, i2, 80), std::vector<std::string>{"Image [5]: Num 6: Num"});
    i1.channel = cnumber::parse("DI1.1");
    i2.channel = i1.channel;
    EXPECT_EQ(texts(i1, i2, 80), std::vector<std::string>());

    // Four button states on type-1601 panels from 74, else two.
    msch_element& u1 = s.add_element(K::button);
    zelta7 other_root;
    panel& other = panel_of(other_root, device_code::panel_1601, 1, 74);
    other.screens.mschs().push_back(msch_screen());
    msch_element& u2 = other.screens.mschs().at(0).add_element(K::button);
    u2.button_states.items[3].color = 1;
    // u2 lives on a second root whose panel is type 1601 at 74, so its state 3 colour difference
    // is reported.
    EXPECT_EQ(texts(u1, u2, 74), std::vector<std::string>{"Button [6]: color"});
    version v73 {module_modif(device_code::panel_1601)};
    v73.verpo = 1;
    v73.modpo = 73;
    // With that panel set to 73 and version 73, state 3 is not compared.
    other.set_version(v73);
    EXPECT_EQ(texts(u1, u2, 73), std::vector<std::string>());
}

TEST(msch_screen_file, keys_defaults_and_limits)
{
    msch_screen s;
    s11n::storage node;
    s.save(node);
    // An empty scheme saves these keys in this order.
    EXPECT_EQ(child_names(node),
              (std::vector<std::string>{"caption", "color", "off_x", "off_y", "is_grid", "is_magnete", "step_x",
                                        "step_y", "grid_color", "grid_style", "show_borders", "locked",
                                        "face_size_x", "face_size_y"}));
    // The defaults are saved as texts: colour "ffff", grid colour "black", style "dot" and face
    // height 359.
    EXPECT_EQ(node.get_child("color").value(), "ffff");
    EXPECT_EQ(node.get_child("grid_color").value(), "black");
    EXPECT_EQ(node.get_child("grid_style").value(), "dot");
    EXPECT_EQ(node.get_child("face_size_y").value(), "359");

    msch_screen other;
    other.set_caption("Pumps");
    other.step_x = 7;
    s11n::storage many;
    for (int i = 0; i < 801; ++i)
        many.add_child("element").put("type", "bar");
    // Loading resets the caption, since the node has no caption key, but keeps step_x at 7. Of the
    // 801 elements, only 800 are kept.
    other.load(many);
    EXPECT_EQ(other.caption, "");
    EXPECT_EQ(other.step_x, 7u);
    EXPECT_EQ(other.size(), 800u);

    // The caption and the grid flag do not make a scheme non-empty, but a colour change does.
    msch_screen e;
    EXPECT_TRUE(e.is_empty());
    e.set_caption("x");
    e.is_grid = true;
    EXPECT_TRUE(e.is_empty());
    e.color = 0;
    EXPECT_FALSE(e.is_empty());

    zelta7 root;
    panel& p = panel_of(root, device_code::panel_1601, 1, 79);
    // Only type 1601 from verpo 2 and modpo 80 allows 800 elements. Every other case shown, null
    // included, allows 100.
    EXPECT_EQ(max_msch_elements(&p), 100u);
    panel_of(root, device_code::panel_1601, 2, 80);
    EXPECT_EQ(max_msch_elements(&p), 800u);
    panel_of(root, device_code::panel_1553, 1, 80);
    EXPECT_EQ(max_msch_elements(&p), 100u);
    EXPECT_EQ(max_msch_elements(nullptr), 100u);

    p.screens.mschs().push_back(msch_screen());
    p.screens.mschs().push_back(msch_screen());
    // The display name repeats the default caption on both sides of the dash.
    EXPECT_EQ(p.screens.mschs().at(1).display_name(), "Mnemoscheme 2 - Mnemoscheme 2");
    EXPECT_EQ(p.screens.mschs().at(0).id_text(), "MSCH1");
    p.screens.faces().push_back(msch_face());
    EXPECT_EQ(p.screens.faces().at(0).caption, "Faceplate 1");
    EXPECT_EQ(p.screens.faces().at(0).number_title(), "Faceplate 1");
    EXPECT_EQ(p.screens.faces().at(0).display_name(), "Faceplate 1 - Faceplate 1");
}

TEST(msch_screen_history, ring_of_50)
{
    // 60 pushes into a ring of 50 leave the newest state at position (60 - 1) mod 50 = 9. redo
    // there does nothing.
    msch_screen_history h;
    for (int i = 0; i < 60; ++i)
        h.push({}, {i});
    EXPECT_EQ(h.states.size(), 50u);
    EXPECT_EQ(h.position, 9);
    h.redo();
    EXPECT_EQ(h.position, 9);
    for (int i = 0; i < 49; ++i)
        h.undo();
    // 49 undos reach the oldest kept state at offset -49, and one more undo stays there.
    EXPECT_EQ(h.offset, -49);
    const int oldest = h.position;
    h.undo();
    EXPECT_EQ(h.position, oldest);
    for (int i = 0; i < 47; ++i)
        h.redo();
    // From the oldest state at position 10, 47 redos give (10 + 47) mod 50 = 7.
    EXPECT_EQ(h.position, 7);
    // A push after undo drops the states after position 7 and appends the new one, leaving 9
    // states and 9 selections with the new selection last.
    h.push({}, {99});
    EXPECT_EQ(h.states.size(), 9u);
    EXPECT_EQ(h.selections.size(), 9u);
    EXPECT_EQ(h.position, 8);
    EXPECT_EQ(h.selections[8], std::vector<std::int32_t>{99});
}

TEST(msch_screen_compare, faceplates_skip_the_background)
{
    msch_screen a;
    msch_face f;
    a.bg_image = {1};
    f.face_size_x = 1;
    validator v;
    // A scheme compared with a faceplate ignores the background and the face size. Between two
    // faceplates, only face size x is reported, and the first comparison adds no message.
    EXPECT_TRUE(a.compare(&v, f));
    msch_face g;
    g.bg_image = {2};
    EXPECT_FALSE(f.compare(&v, g));
    EXPECT_EQ(test::texts_of(v), std::vector<std::string>{"face size x"});
}
