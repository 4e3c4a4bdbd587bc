/*
 * Checks the base behaviour of configuration units on a small tree: a top with two groups of three
 * leaves each. The tests cover parent links and indices after construction, copy and clone, and
 * save and load through an s11n storage. Errors from save and load must be wrapped once, by the
 * innermost failing object. test_leaf can be set to fail in save or load with a chosen kind of
 * exception, so each kind's path can be followed. Later tests cover the order of 16-bit panel
 * colours, which swaps bit fields, and the conversion of text to what the panel can show; they
 * change the globals panel_color_order and panel_text_mode and set them back at the end.
 */
#include "zelta7/unit.h"

#include "comm/panel_text_codec.h"
#include "common/s11n.h"

#include "support/exceptions_log.h"
#include "support/inert_unit.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

using test::count;
using test::read_log;

// What a test unit does when asked to save or load itself.
enum class fault { none, program_error, standard_error, interrupt, foreign };

// Throws the kind named by f and never returns; program_error goes through THROW_LOGGED, and every
// other value, none included, reaches the default, which throws a bare int outside any exception
// class.
[[noreturn]] void raise(fault f, const std::string& text)
{
    switch (f) {
    case fault::program_error:
        THROW_LOGGED(exception(text));
    case fault::standard_error:
        throw std::runtime_error(text);
    case fault::interrupt:
        throw unit::interrupt_exception(text);
    default:
        throw 42;
    }
}

// A channel-like leaf: one number, saved under "value".
class test_leaf : public test::inert<leaf_unit> {
public:
    explicit test_leaf(std::string name = "leaf") : name_(std::move(name)) {}

    std::string display_name() const override { return name_; }
    unit* clone() const override { return new test_leaf(*this); }
    bool operator==(const test_leaf& o) const { return name_ == o.name_ && value == o.value; }

    int value = 0;
    fault on_save = fault::none;
    fault on_load = fault::none;

protected:
    // Fails first when on_save is set; otherwise stores value under the key "value".
    void do_save(s11n::storage& node) const override
    {
        if (on_save != fault::none)
            raise(on_save, "leaf cannot save");
        node.put("value", value);
    }
    void do_load(const s11n::storage& node) override
    {
        if (on_load != fault::none)
            raise(on_load, "leaf cannot load");
        // The third argument is false here and true for the group's caption; the test that removes
        // the caption shows that true turns a missing key into a load error.
        node.get("value", value, false);
    }

private:
    std::string name_;
};

// A group of three leaves under the key "leaf", plus a required "caption" of its own.
class test_group : public test::inert<unit> {
public:
    // Names each leaf after its group, so G2 gives G2.leaf1 to G2.leaf3, the names that error
    // texts begin with; link_children then makes this group their parent.
    explicit test_group(std::string name = "group") : name_(std::move(name))
    {
        for (std::size_t i = 0; i < leaves.size(); ++i)
            leaves[i] = test_leaf(name_ + ".leaf" + std::to_string(i + 1));
        link_children();
    }
    // The copied leaves start unlinked, so link_children is needed for them to name this copy as
    // parent.
    test_group(const test_group& o) : test::inert<unit>(o), leaves(o.leaves), caption(o.caption), name_(o.name_)
    {
        link_children();
    }

    std::size_t child_count() const override { return leaves.size(); }
    const unit& child(std::size_t i) const override { return leaves[i]; }
    unit& child(std::size_t i) override { return leaves[i]; }
    std::string display_name() const override { return name_; }
    unit* clone() const override { return new test_group(*this); }
    bool operator==(const test_group& o) const
    {
        return name_ == o.name_ && caption == o.caption && leaves == o.leaves;
    }

    std::array<test_leaf, 3> leaves;
    std::string caption;

protected:
    // Writes the caption as required, then one "leaf" child per leaf in order, which is the order
    // load reads them back in.
    void do_save(s11n::storage& node) const override
    {
        node.put("caption", caption, true);
        for (const test_leaf& l : leaves)
            l.save(node.add_child("leaf"));
    }
    // The i-th child named "leaf" goes to the i-th leaf; other children and any "leaf" after the
    // third are ignored, and with fewer than three the remaining leaves keep their values.
    void do_load(const s11n::storage& node) override
    {
        node.get("caption", caption, true);
        std::size_t i = 0;
        for (const s11n::storage& c : node)
            if (c.name() == "leaf" && i < leaves.size())
                leaves[i++].load(c);
    }

private:
    std::string name_;
};

// A list whose children are the elements of a vector.
class test_list : public test::inert<unit> {
public:
    // Unlike the other units, this one does not link in a constructor; tests call link_children
    // after changing the vector.
    std::size_t child_count() const override { return leaves.size(); }
    const unit& child(std::size_t i) const override { return leaves[i]; }
    unit& child(std::size_t i) override { return leaves[i]; }
    std::string display_name() const override { return "list"; }
    unit* clone() const override { return new test_list(*this); }

    std::vector<test_leaf> leaves;
};

// The top of the test tree: two groups.
class test_top : public test::inert<unit> {
public:
    // Builds the groups G1 and G2 and links them to this top.
    test_top() : groups{test_group("G1"), test_group("G2")} { link_children(); }
    test_top(const test_top& o) : test::inert<unit>(o), groups(o.groups) { link_children(); }

    std::size_t child_count() const override { return groups.size(); }
    const unit& child(std::size_t i) const override { return groups[i]; }
    unit& child(std::size_t i) override { return groups[i]; }
    std::string display_name() const override { return "top"; }
    unit* clone() const override { return new test_top(*this); }
    bool operator==(const test_top& o) const { return groups == o.groups; }

    std::array<test_group, 2> groups;

protected:
    void do_save(s11n::storage& node) const override
    {
        groups[0].save(node.add_child("g1"));
        groups[1].save(node.add_child("g2"));
    }
    // Loading an empty storage fails here, and the test expects that error to name top.
    void do_load(const s11n::storage& node) override
    {
        groups[0].load(node.get_child("g1"));
        groups[1].load(node.get_child("g2"));
    }
};

// Sets the captions to "caption of G1" and "caption of G2" and the leaf values to 10, 20 … 60 in
// tree order, so every leaf has a different value.
test_top filled_top()
{
    test_top t;
    int v = 1;
    for (test_group& g : t.groups) {
        g.caption = "caption of " + g.display_name();
        for (test_leaf& l : g.leaves)
            l.value = v++ * 10;
    }
    return t;
}

void expect_linked(const test_top& t)
{
    EXPECT_EQ(t.parent(), nullptr);
    for (std::size_t g = 0; g < t.groups.size(); ++g) {
        EXPECT_EQ(t.groups[g].parent(), &t);
        EXPECT_EQ(t.groups[g].index(), static_cast<int>(g));
        for (std::size_t l = 0; l < 3; ++l) {
            EXPECT_EQ(t.groups[g].leaves[l].parent(), &t.groups[g]);
            EXPECT_EQ(t.groups[g].leaves[l].index(), static_cast<int>(l));
        }
    }
}

} // namespace

TEST(unit_tree, links_index_and_root)
{
    test_top t;
    expect_linked(t);
    // A unit without a parent has index -1.
    EXPECT_EQ(t.index(), -1);
    // No configuration root above a test tree, nor for an unlinked object.
    EXPECT_EQ(t.root(), nullptr);
    EXPECT_EQ(t.groups[1].leaves[2].root(), nullptr);
    test_leaf alone;
    EXPECT_EQ(alone.parent(), nullptr);
    EXPECT_EQ(alone.index(), -1);
    EXPECT_EQ(alone.root(), nullptr);
    EXPECT_EQ(alone.id_text(), "leaf");
}

TEST(unit_tree, stale_parent_link_gives_no_index)
{
    test_list list;
    list.leaves.resize(3);
    list.link_children();
    EXPECT_EQ(list.leaves[2].index(), 2);
    // Moving the vector hands its elements over without relinking them: their links still
    // name the list, which holds them no more.
    std::vector<test_leaf> taken = std::move(list.leaves);
    list.leaves.assign(3, test_leaf());
    EXPECT_EQ(taken[2].parent(), &list);
    // taken[2] still names list as its parent, but list no longer holds it, so index gives -1 and
    // not a wrong place.
    EXPECT_EQ(taken[2].index(), -1);
    EXPECT_EQ(list.leaves[0].parent(), nullptr) << "copies start unlinked";
    list.link_children();
    EXPECT_EQ(list.leaves[0].index(), 0);

    // Assignment keeps the target's own link.
    test_leaf outsider("x");
    // The leaf takes the outsider's name but keeps the list as its parent.
    list.leaves[1] = outsider;
    EXPECT_EQ(list.leaves[1].parent(), &list);
    EXPECT_EQ(list.leaves[1].display_name(), "x");
}

TEST(unit_tree, leaf_has_no_children)
{
    test_leaf l;
    const test_leaf& cl = l;
    EXPECT_EQ(l.child_count(), 0u);
    const std::string before = read_log();
    try {
        l.child(0);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "leaf unit");
    }
    EXPECT_THROW(cl.child(3), std::out_of_range);
    const std::string after = read_log().substr(before.size());
    // Each failed child call logs its text and its place once, so two calls give two of each.
    EXPECT_EQ(count(after, "leaf unit -- "), 2u);
    EXPECT_EQ(count(after, "leaf_unit::child > line"), 2u);
}

TEST(unit_tree, copy_and_clone_relink_and_compare_equal)
{
    const test_top t = filled_top();
    test_top copy(t);
    expect_linked(copy);
    expect_linked(t);
    EXPECT_TRUE(copy == t);

    // A clone of a group has no parent, but its own leaves name the clone.
    std::unique_ptr<unit> c(t.groups[1].clone());
    auto* g = dynamic_cast<test_group*>(c.get());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->parent(), nullptr);
    EXPECT_EQ(g->leaves[2].parent(), g);
    EXPECT_TRUE(*g == t.groups[1]);

    // One changed leaf value is enough to make the whole tree unequal.
    copy.groups[1].leaves[2].value = -1;
    EXPECT_FALSE(copy == t);
}

TEST(unit_save_load, round_trip_through_storage)
{
    const test_top t = filled_top();
    s11n::storage root;
    root.name() = "top";
    t.save(root);
    test_top back;
    back.load(root);
    EXPECT_TRUE(back == t);
    expect_linked(back);
}

// Copy and paste of an object go through a storage tree.
TEST(unit_save_load, paste_one_group_over_another)
{
    test_top t = filled_top();
    s11n::storage clip;
    t.groups[0].save(clip);
    // Loading the saved group over the other copies caption and values, but each group keeps its
    // own name and links.
    t.groups[1].load(clip);
    EXPECT_EQ(t.groups[1].caption, t.groups[0].caption);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(t.groups[1].leaves[i].value, t.groups[0].leaves[i].value);
    expect_linked(t);
}

TEST(unit_save_load, innermost_error_passes_unchanged)
{
    test_top t = filled_top();
    s11n::storage root;
    root.name() = "top";
    t.save(root);
    // Damage the second leaf of the second group.
    s11n::storage& g2 = root.get_child("g2");
    int n = 0;
    // The second "leaf" under g2 belongs to G2.leaf2; its value becomes "abc", which cannot be
    // read as a number.
    for (s11n::storage& c : g2)
        if (c.name() == "leaf" && n++ == 1)
            c.get_child("value").set_value("abc");

    const std::string before = read_log();
    try {
        t.load(root);
        FAIL() << "no error";
    } catch (const unit::load_error& e) {
        const std::string what = e.what();
        // The text starts with the innermost object's name and carries the storage path
        // top.g2.leaf.value=abc; the group and the top pass the error on without adding their own
        // prefix.
        EXPECT_EQ(what.rfind("G2.leaf2: load error. ", 0), 0u) << what;
        EXPECT_NE(what.find("top.g2.leaf.value=abc"), std::string::npos) << what;
        EXPECT_EQ(what.find("G2: load error"), std::string::npos) << what;
        EXPECT_EQ(what.find("top: load error"), std::string::npos) << what;
        // The cast error, the leaf's wrap, and one pass each through the group and the top.
        const std::string log = read_log().substr(before.size());
        EXPECT_EQ(count(log, ": " + what + " -- "), 3u) << log;
        EXPECT_EQ(count(log, "unit::load > line"), 3u) << log;
    }
}

TEST(unit_save_load, error_of_an_object_itself_names_it)
{
    test_top t;
    s11n::storage root;
    root.name() = "top";
    t.save(root);
    // Without its required caption, G1 itself fails, and the text names G1 and the missing path
    // top.g1.caption.
    root.get_child("g1").remove_child("caption");
    try {
        t.load(root);
        FAIL();
    } catch (const unit::load_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("G1: load error. ", 0), 0u) << what;
        EXPECT_NE(what.find("top.g1.caption"), std::string::npos) << what;
    }
    s11n::storage empty;
    try {
        t.load(empty);
        FAIL();
    } catch (const unit::load_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("top: load error. ", 0), 0u) << e.what();
    }
}

TEST(unit_save_load, kinds_of_errors_through_save_and_load)
{
    struct row {
        fault f;
        const char* expect;   // null: the error is not wrapped
    };
    // For each kind, the third leaf of G1 fails in save or in load. Program and standard errors
    // come out as save_error or load_error with text such as "G1.leaf3: save error. leaf cannot
    // save". The interrupt and the foreign int pass through unwrapped, the interrupt with its text
    // unchanged.
    const row rows[] = {
        {fault::program_error, "G1.leaf3: %s error. leaf cannot %s"},
        {fault::standard_error, "G1.leaf3: %s error. leaf cannot %s"},
        {fault::interrupt, nullptr},
        {fault::foreign, nullptr},
    };
    for (const row& r : rows) {
        for (const bool saving : {true, false}) {
            test_top t;
            test_leaf& l = t.groups[0].leaves[2];
            (saving ? l.on_save : l.on_load) = r.f;
            s11n::storage root;
            root.name() = "top";
            // Only loading fails here, so saving first gives load a storage to read.
            if (!saving)
                t.save(root);
            const char* op = saving ? "save" : "load";
            auto run = [&] { saving ? t.save(root) : t.load(root); };
            SCOPED_TRACE(std::string(op) + " fault " + std::to_string(static_cast<int>(r.f)));
            if (r.expect) {
                try {
                    run();
                    ADD_FAILURE();
                } catch (const exception& e) {
                    EXPECT_EQ(std::string(e.what()), (boost::format(r.expect) % op % op).str());
                    const bool right_class =
                        saving ? dynamic_cast<const unit::save_error*>(&e) != nullptr
                               : dynamic_cast<const unit::load_error*>(&e) != nullptr;
                    EXPECT_TRUE(right_class);
                }
            } else if (r.f == fault::interrupt) {
                try {
                    run();
                    ADD_FAILURE();
                } catch (const unit::interrupt_exception& e) {
                    EXPECT_EQ(std::string(e.what()), std::string("leaf cannot ") + op);
                }
            } else {
                EXPECT_THROW(run(), int);
            }
        }
    }
}

// A standard error's text is taken as it is by save and load: no code page conversion.
TEST(unit_save_load, standard_error_text_unchanged)
{
    // The message must end with exactly these bytes, whatever character set they belong to.
    const std::string cp1251 = "\xCE\xF8\xE8\xE1\xEA\xE0";
    class bad : public test_leaf {
    public:
        explicit bad(std::string t) : text(std::move(t)) {}
        std::string text;

    protected:
        void do_save(s11n::storage&) const override { throw std::runtime_error(text); }
    };
    bad b(cp1251);
    s11n::storage node;
    try {
        b.save(node);
        FAIL();
    } catch (const unit::save_error& e) {
        EXPECT_EQ(std::string(e.what()), "leaf: save error. " + cp1251);
    }
}

TEST(unit_colour, panel_colour_order)
{
    // At order 0 a store or load leaves every value unchanged.
    ASSERT_EQ(panel_color_order, 0);
    const std::uint16_t samples[] = {0x001F, 0xF800, 0x07E0, 0x1234, 0xFFFF, 0x0000, 0xA5C3};
    for (const std::uint16_t v : samples) {
        std::uint16_t place = 0;
        color565_store(place, v);
        EXPECT_EQ(place, v);
        EXPECT_EQ(color565_load(v), v);
    }
    panel_color_order = 1;
    // Order 1 swaps the top five bits with the bottom five and keeps the middle six: 0x1234 is
    // 00010 010001 10100, which becomes 10100 010001 00010, that is 0xA222.
    EXPECT_EQ(color565_load(0x001F), 0xF800);
    EXPECT_EQ(color565_load(0xF800), 0x001F);
    EXPECT_EQ(color565_load(0x07E0), 0x07E0);
    EXPECT_EQ(color565_load(0x1234), 0xA222);
    for (const std::uint16_t v : samples) {
        std::uint16_t place = 0;
        // Storing a loaded value gives back v, so store undoes the swap; the two-byte form holds
        // the loaded value with the low byte first, and loading from those bytes gives v again.
        color565_store(place, color565_load(v));
        EXPECT_EQ(place, v);
        std::uint8_t field[2];
        color565_store(field, v);
        EXPECT_EQ(field[0] | (field[1] << 8), color565_load(v));
        EXPECT_EQ(color565_load(field), v);
    }
    panel_color_order = 0;
    std::uint8_t field[2];
    // At order 0 the two-byte form is low byte first as well: 0x34, then 0x12.
    color565_store(field, 0x1234);
    EXPECT_EQ(field[0], 0x34);
    EXPECT_EQ(field[1], 0x12);
}

TEST(unit_text, tr_utf8_without_translation_returns_source)
{
    EXPECT_EQ(tr_utf8("unit", "%s: load error. %s"), "%s: load error. %s");
    EXPECT_EQ(tr_utf8("channel", "\xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB"),
              "\xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB");
}

TEST(unit_text, panel_text_round_trip)
{
    struct row {
        const char* text;
        const char* shown;
    };
    const row rows[] = {
        {"", ""},
        {"Pump 1   ", "Pump 1"},
        {"\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81 \xE2\x84\x96" "1", "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81 \xE2\x84\x96" "1"},
        {"\xE2\x82\xAC\xE2\x82\xAC", ""},                  // only characters the panel lacks
        {"T\xE2\x82\xAC" "1", "T 1"},
        {"\xCE\xA9 \xE4\xB8\xAD", ""},                      // Greek and CJK
    };
    for (const row& r : rows) {
        // Trailing spaces are dropped, and characters the panel lacks become spaces, so "T€1"
        // shows as "T 1" and a text of only such characters shows as empty; panel_text_equal
        // compares two texts by what the panel shows.
        EXPECT_EQ(to_panel_text(r.text), r.shown) << r.text;
        EXPECT_TRUE(panel_text_equal(r.text, r.shown)) << r.text;
    }
    EXPECT_TRUE(panel_text_equal("a\xE2\x82\xAC", "a "));
    EXPECT_FALSE(panel_text_equal("a", "b"));
}

// Texts the panel shows as they are skip the round trip through the character set; every text
// must still come out exactly as the round trip gives it, in both sets.
TEST(unit_text, panel_text_matches_the_round_trip_through_the_set)
{
    const std::string texts[] = {
        "Pump 1", "Pump 1   ", "   ", " lead", "a\tb", "tab\t", "x\x7F", "~}|{",
        "\xD0\x9D\xD0\xB0\xD1\x81\xD0\xBE\xD1\x81 2 ",         // Russian letters
        "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xD1\x91\xD0\xB6",  // Ё and ё
        "\xD0\x90\xD0\xAF\xD0\xB0\xD1\x8F",                      // the ends of the alphabet
        "\xD0\x80\xD0\x82\xD1\x90\xD1\x92\xD1\x9F",            // Cyrillic outside Windows-1251's letters
        "\xD0\x84\xD1\x96 \xD2\x90",                               // Ukrainian letters
        "\xC2\xB0" "C \xC2\xB2 \xE2\x84\x96",                       // degree, square, numero
        "\xC2\xA0nbsp\xC2\xA0", "T\xE2\x82\xAC" "1", "\xD0", "a\xD1", "\xD0\x9F\xFF", "\xF0\x9F\x98\x80 x",
    };
    // Runs mode 1, then mode 0, and sets mode 1 again at the end.
    for (const int mode : {1, 0}) {
        panel_text_mode = mode;
        for (const std::string& text : texts) {
            // The field is as many bytes long as the text, and decoding it must give exactly what
            // to_panel_text gives for the same text.
            std::vector<std::uint8_t> field(text.size());
            panel_text_encode(text, field.data(), static_cast<std::uint32_t>(field.size()));
            const std::string round_trip = panel_text_decode(field.data(), static_cast<std::uint32_t>(field.size()));
            EXPECT_EQ(to_panel_text(text), round_trip) << "mode " << mode << ": " << text;
        }
    }
    panel_text_mode = 1;
}
