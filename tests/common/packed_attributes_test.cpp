// Attributes read from a file stay packed until a caller needs them as nodes; nothing a
// caller can see may tell them from ordinary children.
#include "common/s11n.h"
#include "common/s11n_xml.h"

#include "support/error_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

using s11n::storage;

namespace {

storage parsed(const std::string& text)
{
    storage root;
    std::istringstream in(text);
    s11n::xml::read(in, root);
    return root;
}

std::vector<std::string> child_list(const storage& node)
{
    std::vector<std::string> out;
    for (const storage& child : node)
        out.push_back(child.name() + "=" + child.value() + (child.parent() == &node ? "" : " (bad parent)"));
    return out;
}

const char* const document = "<r a=\"1\" b=\"x\" c=\"2,5\"><e>t</e><a>second</a></r>";

} // namespace

TEST(packed_attributes, read_in_place_and_in_any_order)
{
    const storage r = parsed(document);
    EXPECT_EQ(r.size(), 5u);
    int a = 0;
    float c = 0;
    std::string b;
    // Out of file order, and again: the search goes round the block.
    EXPECT_TRUE(r.get("c", c));
    EXPECT_TRUE(r.get("a", a));
    EXPECT_TRUE(r.get("b", b));
    EXPECT_TRUE(r.get("c", c));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, "x");
    EXPECT_EQ(c, 2.5f);
    // The attribute comes before the element of the same name.
    EXPECT_EQ(r.get_child("a").value(), "1");
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(r.get_binary("b", bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t> {'x'});
    EXPECT_FALSE(r.get("missing", a));
    // Errors name the attribute as they name a child.
    EXPECT_EQ(test::error_text([&] { r.get("b", a); }), "r.b=x должно быть целым значением");
}

TEST(packed_attributes, every_way_in_sees_the_file_order)
{
    const std::vector<std::string> order = {"a=1", "b=x", "c=2,5", "e=t", "a=second"};
    {
        const storage r = parsed(document);
        EXPECT_EQ(child_list(r), order);
    }
    {
        storage r = parsed(document);
        r.put("z", "9", true);
        r.add_child("y");
        std::vector<std::string> more = order;
        more.push_back("z=9");
        more.push_back("y=");
        EXPECT_EQ(r.size(), more.size());
        EXPECT_EQ(child_list(r), more);
    }
    {
        storage r = parsed(document);
        r.remove_child("b");
        EXPECT_EQ(child_list(r), (std::vector<std::string> {"a=1", "c=2,5", "e=t", "a=second"}));
    }
    {
        // Copies and moves take the packed block along.
        const storage r = parsed(document);
        storage copy(r);
        storage moved(std::move(copy));
        storage assigned;
        assigned = moved;
        EXPECT_EQ(child_list(assigned), order);
        EXPECT_EQ(assigned.get_child("c").path(), "r.c");
        storage cleared = parsed(document);
        cleared.clear();
        EXPECT_EQ(cleared.size(), 0u);
        EXPECT_EQ(child_list(cleared), std::vector<std::string> {});
    }
    {
        // Writing a tree read from a file gives the file's layout back.
        const storage r = parsed("<r a=\"1\" b=\"&lt;&amp;&quot;\"><e k=\"v\"/></r>");
        std::ostringstream out;
        s11n::xml::write(out, r);
        EXPECT_EQ(out.str(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                             "<r a=\"1\" b=\"&lt;&amp;&quot;\">\r\n  <e k=\"v\"/>\r\n</r>\r\n");
    }
}

namespace {

// What get gives for the text when the child is an ordinary node, and when it is a packed
// attribute of a file: the value read (or the one kept), or the error's text.
template <class T>
std::pair<std::string, std::string> read_both_ways(const std::string& text)
{
    const auto outcome = [](const storage& node) {
        T value {};
        const std::string error = test::error_text([&] { node.get("v", value); });
        std::ostringstream shown;
        if constexpr (std::is_same_v<T, std::string>)
            shown << value;
        else
            shown << +value;
        return shown.str() + " / " + error;
    };
    storage child(nullptr, "r", "");
    child.put("v", text, true);
    // Attribute values come back from the file as they were written (escaped quotes and all).
    std::string escaped;
    for (char c : text)
        escaped += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
    const storage packed = parsed("<r v=\"" + escaped + "\"/>");
    return {outcome(child), outcome(packed)};
}

template <class T>
void expect_same_reading(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        const auto both = read_both_ways<T>(text);
        EXPECT_EQ(both.second, both.first) << "'" << text << "' as " << typeid(T).name();
    }
}

} // namespace

// Attributes of the basic types are parsed in place, without a node of their own; every text,
// taken or refused, must read exactly as it does from an ordinary child.
TEST(packed_attributes, basic_types_read_as_ordinary_children_do)
{
    const std::vector<std::string> texts = {
        "0", "1", "-0", "+0", "01", "+0001", "-1", "2", "255", "256", "300", "-129",
        "2147483647", "2147483648", "-2147483648", "4294967295", "4294967296", "-4294967295",
        "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
        "18446744073709551615", "18446744073709551616", "", " 1", "1 ", "true", "abc", "1.5", "1,5",
        "1,5,2", "-2.5e3", "1e400", "-1e400", "1e-400", "0.000004", "1.5e+06", ".5", "5.", "+1.5",
        "nan", "inf", "-inf", "0x10", "1e", "1e+", "--1", "+-1", "\xD0\x9F", "3.40282347e+38",
        "3.5e38", "-3.5e38", "1e-45", "12.345678",
    };
    expect_same_reading<bool>(texts);
    expect_same_reading<std::uint8_t>(texts);
    expect_same_reading<std::int32_t>(texts);
    expect_same_reading<std::uint32_t>(texts);
    expect_same_reading<std::int64_t>(texts);
    expect_same_reading<float>(texts);
    expect_same_reading<std::string>(texts);
    for (const std::string& text : texts) {
        // basic_real has no stream output of the kept value here; its text form says it all.
        const auto outcome = [](const storage& node) {
            basic_real<float, 5> value(0.25f);
            const std::string error = test::error_text([&] { node.get("v", value); });
            return value.to_string() + " / " + error;
        };
        storage child(nullptr, "r", "");
        child.put("v", text, true);
        const storage packed = parsed("<r v=\"" + text + "\"/>");
        EXPECT_EQ(outcome(packed), outcome(child)) << text;
    }
}

TEST(packed_attributes, same_as_compares_without_unpacking)
{
    const storage a = parsed(document);
    const storage b = parsed(document);
    EXPECT_TRUE(a.same_as(b));
    EXPECT_TRUE(a.same_as(a));

    struct differing {
        const char* text;
    };
    const differing cases[] = {
        {"<r a=\"1\" b=\"x\" c=\"2,5\"><e>t</e><a>Second</a></r>"}, // a child's value
        {"<r a=\"1\" b=\"y\" c=\"2,5\"><e>t</e><a>second</a></r>"},  // an attribute's value
        {"<r b=\"x\" a=\"1\" c=\"2,5\"><e>t</e><a>second</a></r>"},  // attribute order
        {"<r a=\"1\" b=\"x\"><e>t</e><a>second</a></r>"},            // one attribute fewer
        {"<r a=\"1\" b=\"x\" c=\"2,5\"><e>t</e></r>"},               // one child fewer
        {"<q a=\"1\" b=\"x\" c=\"2,5\"><e>t</e><a>second</a></q>"},  // the name
        {"<r a=\"1\" b=\"x\" c=\"2,5\"><e><f/></e><a>second</a></r>"}, // a grandchild
    };
    for (const differing& c : cases) {
        const storage other = parsed(c.text);
        EXPECT_FALSE(a.same_as(other)) << c.text;
        EXPECT_FALSE(other.same_as(a)) << c.text;
    }

    // The same content with its attributes turned into nodes is another form: unequal, and
    // the comparison itself unpacked nothing.
    storage unpacked = parsed(document);
    (void)unpacked.begin();
    EXPECT_FALSE(a.same_as(unpacked));
    EXPECT_EQ(child_list(a), child_list(unpacked));
}

// find and get_child turn only the attribute asked for into a node; whatever was taken, and in
// whatever order, the node reads and iterates as if all had been unpacked at once.
TEST(packed_attributes, attributes_taken_one_at_a_time_keep_their_places)
{
    const std::vector<std::string> order = {"a=1", "b=x", "c=2,5", "e=t", "a=second"};
    const std::vector<std::vector<std::string>> takes = {
        {}, {"a"}, {"b"}, {"c"}, {"c", "a"}, {"b", "c"}, {"c", "b", "a"}, {"a", "b", "c"}, {"b", "a", "b"},
    };
    for (const auto& names : takes) {
        std::string label;
        for (const std::string& name : names)
            label += name + " ";
        const storage r = parsed(document);
        for (const std::string& name : names) {
            storage::const_iterator it;
            ASSERT_TRUE(r.find(name, true, it)) << label;
            EXPECT_EQ(it->parent(), &r) << label;
            EXPECT_EQ(it->path(), "r." + name) << label;
            // Asked again, the same node.
            EXPECT_EQ(&r.get_child(name), &*it) << label;
        }
        EXPECT_EQ(r.size(), order.size()) << label;
        int a = 0;
        std::string b;
        EXPECT_TRUE(r.get("a", a)) << label;
        EXPECT_TRUE(r.get("b", b)) << label;
        EXPECT_EQ(a, 1) << label;
        EXPECT_EQ(b, "x") << label;
        EXPECT_EQ(test::error_text([&] { r.get("b", a); }), "r.b=x должно быть целым значением") << label;
        std::ostringstream out;
        s11n::xml::write(out, r);
        EXPECT_EQ(out.str(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                             "<r b=\"x\" c=\"2,5\" e=\"t\">\r\n  <a>1</a>\r\n  <a>second</a>\r\n</r>\r\n")
            << label;
        const storage copy(r);
        EXPECT_EQ(child_list(copy), order) << label;
        EXPECT_EQ(child_list(r), order) << label;
    }
}

TEST(packed_attributes, a_taken_attribute_is_an_ordinary_child)
{
    {
        // Changed through the node, read back as changed; the entry it came from is not read.
        storage r = parsed(document);
        r.get_child("b").value() = "changed";
        std::string b;
        EXPECT_TRUE(r.get("b", b));
        EXPECT_EQ(b, "changed");
        r.get_child("c").name() = "renamed";
        float c = 0;
        EXPECT_FALSE(r.get("c", c));
        EXPECT_TRUE(r.get("renamed", c));
        EXPECT_EQ(c, 2.5f);
        EXPECT_EQ(child_list(r), (std::vector<std::string> {"a=1", "b=changed", "renamed=2,5", "e=t", "a=second"}));
    }
    {
        // Removing after taking: each removal takes the first of the name, wherever it stands.
        storage r = parsed(document);
        (void)r.get_child("c");
        r.remove_child("a");
        EXPECT_EQ(child_list(r), (std::vector<std::string> {"b=x", "c=2,5", "e=t", "a=second"}));
        r.remove_child("a");
        r.remove_child("c");
        EXPECT_EQ(child_list(r), (std::vector<std::string> {"b=x", "e=t"}));
        EXPECT_EQ(test::error_text([&] { r.remove_child("a"); }), "Не найдено значение с именем r.a");
    }
    {
        // Children added after a take go after everything, as before.
        storage r = parsed(document);
        (void)r.get_child("b");
        r.put("z", "9", true);
        (void)r.get_child("a");
        EXPECT_EQ(r.size(), 6u);
        EXPECT_EQ(child_list(r), (std::vector<std::string> {"a=1", "b=x", "c=2,5", "e=t", "a=second", "z=9"}));
    }
    {
        // Two trees in the same state compare equal; a take makes another form.
        const storage a = parsed(document);
        const storage b = parsed(document);
        (void)a.get_child("b");
        EXPECT_FALSE(a.same_as(b));
        (void)b.get_child("b");
        EXPECT_TRUE(a.same_as(b));
        EXPECT_TRUE(a.same_as(storage(a)));
    }
}

// Readers of every child of one name (get_n, get_items) see the attribute of that name first,
// then the elements of the name, whatever was taken before; the other attributes read as
// they would.
TEST(packed_attributes, readers_of_one_name_see_every_child_of_it_in_order)
{
    const char* const text = "<r a=\"1\" b=\"2\" c=\"3\"><b>4</b><a>5</a><b>6</b></r>";
    struct item {
        int v = 0;
        void load(const storage& node) { node.get("v", v); }
    };
    const std::vector<std::vector<std::string>> takes = {{}, {"b"}, {"c"}, {"c", "a"}, {"a", "b", "c"}};
    for (const auto& names : takes) {
        std::string label;
        for (const std::string& name : names)
            label += name + " ";
        const storage r = parsed(text);
        for (const std::string& name : names)
            (void)r.get_child(name);
        std::vector<int> bs;
        r.get_n("b", std::back_inserter(bs), 10);
        EXPECT_EQ(bs, (std::vector<int> {2, 4, 6})) << label;
        std::vector<int> two(3, -1);
        r.get_n("b", two.begin(), 2);
        EXPECT_EQ(two, (std::vector<int> {2, 4, -1})) << label;
        std::vector<int> as;
        r.get_n("a", std::back_inserter(as), 10);
        EXPECT_EQ(as, (std::vector<int> {1, 5})) << label;
        std::vector<int> none;
        r.get_n("missing", std::back_inserter(none), 10);
        EXPECT_TRUE(none.empty()) << label;
        EXPECT_EQ(child_list(r), (std::vector<std::string> {"a=1", "b=2", "c=3", "b=4", "a=5", "b=6"})) << label;
    }
    {
        // An attribute of the name is an element's own too: <i v="7"/> reads as <i><v>7</v></i>.
        const storage items = parsed("<r i=\"5\" v=\"0\"><i v=\"7\"/><x/><i><v>8</v></i><i v=\"9\"/></r>");
        item loaded[4];
        EXPECT_EQ(items.get_items("i", loaded, 3) - loaded, 3);
        EXPECT_EQ(loaded[0].v, 0);
        EXPECT_EQ(loaded[1].v, 7);
        EXPECT_EQ(loaded[2].v, 8);
        EXPECT_EQ(loaded[3].v, 0);
        int v = -1;
        EXPECT_TRUE(items.get("v", v));
        EXPECT_EQ(v, 0);
    }
}

// same_children compares what the children hold, packed or not: a file's tree against the
// same content built in memory.
TEST(packed_attributes, same_children_sees_through_the_packed_form)
{
    const auto built = [] {
        storage r(nullptr, "r", "");
        r.put("a", "1", true);
        r.put("b", "x", true);
        r.put("e", "t", true);
        storage& f = r.add_child("f");
        f.put("k", "v", true);
        return r;
    };
    const char* const text = "<r a=\"1\" b=\"x\" e=\"t\"><f k=\"v\"/></r>";
    EXPECT_TRUE(parsed(text).same_children(built()));
    EXPECT_TRUE(built().same_children(parsed(text)));
    EXPECT_TRUE(parsed(text).same_children(parsed(text)));
    {
        // Taken or not, the same content; the node's own name and value are not compared.
        const storage r = parsed(text);
        (void)r.get_child("b");
        EXPECT_TRUE(r.same_children(parsed("<q a=\"1\" b=\"x\" e=\"t\">value<f k=\"v\"/></q>")));
        const storage unpacked = parsed(text);
        (void)unpacked.begin();
        EXPECT_TRUE(r.same_children(unpacked));
    }
    const char* const differing[] = {
        "<r a=\"1\" b=\"y\" e=\"t\"><f k=\"v\"/></r>",       // an attribute's value
        "<r b=\"x\" a=\"1\" e=\"t\"><f k=\"v\"/></r>",       // the order
        "<r a=\"1\" b=\"x\" g=\"t\"><f k=\"v\"/></r>",       // a name
        "<r a=\"1\" b=\"x\"><f k=\"v\"/></r>",               // one child fewer
        "<r a=\"1\" b=\"x\" e=\"t\"><f k=\"w\"/></r>",       // a grandchild
        "<r a=\"1\" b=\"x\"><e>t<g/></e><f k=\"v\"/></r>",   // a leaf against a node with children
    };
    for (const char* other : differing) {
        EXPECT_FALSE(parsed(other).same_children(built())) << other;
        EXPECT_FALSE(built().same_children(parsed(other))) << other;
        EXPECT_FALSE(parsed(text).same_children(parsed(other))) << other;
    }
}

namespace {

// Every child below the node with its path, value and children, in list order, as one text.
std::string subtree_text(const storage& node)
{
    std::string out;
    for (const storage& child : node) {
        out += child.path() + "=" + child.value() + (child.parent() == &node ? "" : " (bad parent)") + ";";
        out += subtree_text(child);
    }
    return out;
}

} // namespace

namespace {

// A sub-object read through get, as the model reads its parts: from the node's children.
struct part {
    std::string x;
    std::size_t children = 0;
};

void read_value(const storage& node, part& out)
{
    node.get("x", out.x);
    out.children = node.size();
}

} // namespace

// Elements that hold nothing but attributes and such elements come packed too; whichever of
// them are taken, and however they are asked for, they read as the elements they are.
TEST(packed_attributes, elements_of_attributes_alone_read_as_elements)
{
    const char* const text = "<r a=\"1\"><l x=\"1\"/><l x=\"2\"><s k=\"v\"/><s/></l><m/><a/>"
                             "<e>t</e><l x=\"3\"/><n><o p=\"q\"/></n></r>";
    const std::string expected = "r.a=1;r.l=;r.l.x=1;r.l=;r.l.x=2;r.l.s=;r.l.s.k=v;r.l.s=;r.m=;r.a=;"
                                 "r.e=t;r.l=;r.l.x=3;r.n=;r.n.o=;r.n.o.p=q;";
    const std::vector<std::vector<std::string>> takes = {
        {}, {"l"}, {"m"}, {"a"}, {"n"}, {"m", "l"}, {"a", "e", "l", "m", "n"},
    };
    for (const auto& names : takes) {
        std::string label;
        for (const std::string& name : names)
            label += name + " ";
        const storage r = parsed(text);
        EXPECT_EQ(r.size(), 8u) << label;
        for (const std::string& name : names)
            EXPECT_EQ(r.get_child(name).path(), "r." + name) << label;
        // A sub-object read whole, with its children.
        part first, n;
        EXPECT_TRUE(r.get("l", first)) << label;
        EXPECT_EQ(first.x, "1") << label;
        EXPECT_EQ(first.children, 1u) << label;
        EXPECT_TRUE(r.get("n", n)) << label;
        EXPECT_EQ(n.children, 1u) << label;
        // The first of a name, the attribute before the element.
        std::string a;
        EXPECT_TRUE(r.get("a", a)) << label;
        EXPECT_EQ(a, "1") << label;
        EXPECT_EQ(r.get_child("a").value(), "1") << label;
        // An element read as a value is an empty one.
        std::string m = "kept";
        EXPECT_TRUE(r.get("m", m)) << label;
        EXPECT_EQ(m, "") << label;
        EXPECT_EQ(test::error_text([&] { int i = 0; r.get("m", i); }), "r.m= должно быть целым значением") << label;
        EXPECT_EQ(r.get_child("l").size(), 1u) << label;
        std::vector<std::string> xs;
        for (storage::const_iterator it = r.begin(); it != r.end(); ++it)
            if (it->name() == "l")
                xs.push_back(it->get_child("x").value());
        EXPECT_EQ(xs, (std::vector<std::string> {"1", "2", "3"})) << label;
        EXPECT_EQ(subtree_text(r), expected) << label;
    }
    {
        // Read through get_n and get_items, the elements of the name in order, the others
        // still packed.
        const storage r = parsed(text);
        struct item {
            int x = 0;
            std::size_t children = 0;
            void load(const storage& node)
            {
                node.get("x", x);
                children = node.size();
            }
        };
        item ls[4];
        EXPECT_EQ(r.get_items("l", ls, 4) - ls, 3);
        EXPECT_EQ(ls[0].x, 1);
        EXPECT_EQ(ls[1].x, 2);
        EXPECT_EQ(ls[1].children, 3u);
        EXPECT_EQ(ls[2].x, 3);
        std::vector<std::string> ms;
        r.get_n("m", std::back_inserter(ms), 5);
        EXPECT_EQ(ms, std::vector<std::string> {""});
        EXPECT_EQ(r.get_child("n").get_child("o").get_child("p").path(), "r.n.o.p");
        EXPECT_EQ(subtree_text(r), expected);
    }
    {
        // Read back, written again: the same bytes. Copies and same_children see the content.
        const storage r = parsed(text);
        std::ostringstream once;
        s11n::xml::write(once, r);
        const storage back = parsed(once.str());
        std::ostringstream twice;
        s11n::xml::write(twice, back);
        EXPECT_EQ(twice.str(), once.str());
        const storage fresh = parsed(text);
        EXPECT_TRUE(fresh.same_as(parsed(text)));
        EXPECT_EQ(subtree_text(storage(fresh)), expected);
        storage built(nullptr, "r", "");
        built.put("a", "1", true);
        built.add_child("l").put("x", "1", true);
        storage& l2 = built.add_child("l");
        l2.put("x", "2", true);
        l2.add_child("s").put("k", "v", true);
        l2.add_child("s");
        built.add_child("m");
        built.add_child("a");
        built.put("e", "t", true);
        built.add_child("l").put("x", "3", true);
        built.add_child("n").add_child("o").put("p", "q", true);
        EXPECT_TRUE(fresh.same_children(built));
        EXPECT_TRUE(built.same_children(fresh));
        built.get_child("n").get_child("o").get_child("p").value() = "r";
        EXPECT_FALSE(fresh.same_children(built));
        EXPECT_FALSE(built.same_children(fresh));
    }
    {
        // An element after a child node is a node itself, so the order holds.
        const storage r = parsed("<r><e>t</e><f k=\"v\"/></r>");
        EXPECT_EQ(subtree_text(r), "r.e=t;r.f=;r.f.k=v;");
    }
}

namespace {

// A record of many keys, as the model's larger records are: attributes k0, k2, k4, ... and
// the elements of the small document above after them.
std::string many_keys(int keys, const std::string& value_prefix)
{
    std::string text = "<r";
    for (int i = 0; i < 2 * keys; i += 2)
        text += " k" + std::to_string(i) + "=\"" + value_prefix + std::to_string(i) + "\"";
    return text + " a=\"1\"><l x=\"1\"/><l x=\"2\"><s k=\"v\"/><s/></l><m/><a/><e>t</e><l x=\"3\"/><n><o p=\"q\"/></n></r>";
}

// What a loader sees of the names asked, in that order: each value read in place, then each
// child taken as a node, then the whole subtree.
std::string seen(const storage& r, const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names) {
        std::string value = "(none)";
        r.get(name, value);
        out += name + ":" + value + ";";
    }
    for (const std::string& name : names) {
        storage::const_iterator it;
        out += r.find(name, false, it) ? it->path() + "=" + it->value() + ";" : name + " absent;";
    }
    return out + subtree_text(r);
}

} // namespace

TEST(packed_attributes, records_of_many_keys_read_as_small_ones_do)
{
    // Keys in file order, backwards, absent ones between, names an attribute and elements
    // share, elements that repeat: the same answers from a large block as from nodes.
    std::vector<std::string> forwards, backwards, mixed;
    for (int i = 0; i < 80; ++i)
        forwards.push_back("k" + std::to_string(i));
    backwards.assign(forwards.rbegin(), forwards.rend());
    mixed = {"l", "k7", "a", "k0", "m", "k78", "missing", "n", "k40", "e", "l", "a"};
    for (const int keys : {3, 40}) {
        const std::string text = many_keys(keys, "v");
        for (const auto* names : {&forwards, &backwards, &mixed}) {
            storage nodes = parsed(text);
            nodes.begin();
            EXPECT_EQ(seen(parsed(text), *names), seen(nodes, *names)) << keys;
        }
        const storage r = parsed(text);
        EXPECT_EQ(test::error_text([&] { int i = 0; r.get("k2", i); }), "r.k2=v2 должно быть целым значением");
    }
}

TEST(packed_attributes, many_records_read_by_turns_and_freed_keep_their_own_keys)
{
    // More records than a loader reads at once, read by turns; then records freed and others
    // made in their place, whose keys stand elsewhere: each answers from its own content.
    std::vector<storage> records;
    for (int i = 0; i < 9; ++i)
        records.push_back(parsed(many_keys(20 + i, "r" + std::to_string(i) + "v")));
    for (int round = 0; round < 3; ++round)
        for (int key = 0; key < 60; key += 7)
            for (std::size_t i = 0; i < records.size(); ++i) {
                std::string value = "(none)";
                const bool found = records[i].get("k" + std::to_string(key), value);
                const bool held = key % 2 == 0 && key < 2 * (20 + static_cast<int>(i));
                EXPECT_EQ(found, held) << i << " " << key;
                EXPECT_EQ(value, held ? "r" + std::to_string(i) + "v" + std::to_string(key) : "(none)");
            }
    for (int round = 0; round < 20; ++round) {
        const storage r = parsed(many_keys(20 + round % 3, std::to_string(round)));
        std::string value;
        EXPECT_TRUE(r.get("k38", value));
        EXPECT_EQ(value, std::to_string(round) + "38");
        EXPECT_EQ(r.get("k" + std::to_string(40 + 2 * (round % 3)), value), false) << round;
        EXPECT_EQ(r.get_child("a").value(), "1");
    }
}

namespace {

// A map of many flags, as a project file's history holds: an element that packs whole.
struct large_map {
    int flags;    // <flag n=".." v=".."/>
    int empties;  // <f/> after them, three bytes of entries each
    bool history_attribute; // history's own entries start before the map's
    bool node_after;        // a child with a value after the map: history becomes a node
};

std::string flag_value(int i)
{
    return "value " + std::to_string(i * 7919 % 100003) + std::string(static_cast<std::size_t>(i % 23), 'x');
}

std::string map_text(const large_map& map)
{
    std::string text = map.history_attribute ? "<r><history a=\"1\"><gen_map>" : "<r><history><gen_map>";
    for (int i = 0; i < map.flags; ++i)
        text += "<flag n=\"" + std::to_string(i) + "\" v=\"" + flag_value(i) + "\"/>";
    for (int i = 0; i < map.empties; ++i)
        text += "<f/>";
    return text + (map.node_after ? "</gen_map><x>t</x></history></r>" : "</gen_map></history></r>");
}

storage map_built(const large_map& map)
{
    storage r(nullptr, "r", "");
    storage& history = r.add_child("history");
    if (map.history_attribute)
        history.put("a", "1", true);
    storage& gen_map = history.add_child("gen_map");
    for (int i = 0; i < map.flags; ++i) {
        storage& flag = gen_map.add_child("flag");
        flag.put("n", std::to_string(i), true);
        flag.put("v", flag_value(i), true);
    }
    for (int i = 0; i < map.empties; ++i)
        gen_map.add_child("f");
    if (map.node_after)
        history.put("x", "t", true);
    return r;
}

std::string written(const storage& root)
{
    std::ostringstream out;
    s11n::xml::write(out, root);
    return out.str();
}

} // namespace

// A tree as the model saves it, packed straight from its nodes: the same text is written of
// it, and it holds the very bytes the reader makes of that text. Leaves put after elements
// still go first as attributes; a leaf whose name repeats, or that holds an empty value and
// repeats, is an element and keeps its place among the elements.
TEST(packed_attributes, a_tree_packs_as_the_reader_packs_its_text)
{
    struct shape {
        const char* what;
        void (*build)(storage&);
    };
    const shape shapes[] = {
        {"leaves only", [](storage& r) { r.put("a", "1"); r.put("b", "x<&\"y"); }},
        {"leaves after elements",
         [](storage& r) {
             r.put("a", "1");
             r.add_child("e").put("k", "v");
             r.put("b", "2");
             r.add_child("f");
             r.put("c", "");
         }},
        {"repeated names",
         [](storage& r) {
             r.add_child("x").put("k", "1");
             r.put("l", "");
             r.put("x", "");
             r.put("l", "");
             r.add_child("x").add_child("y").put("z", "2");
         }},
        {"many children",
         [](storage& r) {
             for (int i = 0; i < 40; ++i) {
                 r.put("k" + std::to_string(i), std::to_string(i));
                 storage& e = r.add_child(i % 3 == 0 ? "same" : "e" + std::to_string(i));
                 e.put("v", std::to_string(i));
             }
         }},
        {"packed children of a read tree", [](storage& r) { r.add_child("in") = parsed("<in a=\"1\"><b c=\"2\"/></in>"); }},
    };
    for (const shape& s : shapes) {
        storage tree;
        tree.name() = "r";
        s.build(tree);
        storage::packed_builder content;
        s11n::xml::packer packer;
        ASSERT_TRUE(packer.pack(tree, content)) << s.what;
        storage packed;
        packed.name() = "r";
        ASSERT_TRUE(content.hand_to(packed));
        const std::string text = written(tree);
        EXPECT_EQ(written(packed), text) << s.what;
        EXPECT_TRUE(packed.same_as(parsed(text))) << s.what;
    }
}

// What the reader would make a node of is refused, and nothing is left in the content.
TEST(packed_attributes, a_tree_with_texts_is_not_packed)
{
    struct shape {
        const char* what;
        void (*build)(storage&);
    };
    const shape shapes[] = {
        {"a value of its own", [](storage& r) { r.value() = "text"; }},
        {"a leaf with a line break", [](storage& r) { r.add_child("e").put("k", "two\nlines"); }},
        {"a repeated leaf with a value", [](storage& r) { r.put("l", "1"); r.add_child("l"); }},
        {"a binary child", [](storage& r) { r.put_binary("b", {1, 2, 3}); }},
        {"an unnamed child", [](storage& r) { r.add_child("e"); r.add_child(""); }},
    };
    for (const shape& s : shapes) {
        storage tree;
        tree.name() = "r";
        tree.put("first", "1");
        s.build(tree);
        storage::packed_builder content;
        s11n::xml::packer packer;
        EXPECT_FALSE(packer.pack(tree, content)) << s.what;
        EXPECT_TRUE(content.empty()) << s.what;
    }
}

// A large packed element is handed on in the memory it was read into: into its parent's
// entries when they start with it, and from there as the parent's node's block. Whichever way
// it goes, the tree holds what the same elements put one by one hold.
TEST(packed_attributes, large_packed_elements_read_as_the_elements_put)
{
    std::vector<large_map> maps = {
        {100, 0, false, true},    // small: copied
        {2000, 0, false, true},   // past the size handed on whole
        {2000, 0, true, true},    // into entries that hold an attribute already
        {2000, 0, false, false},  // on into the root's entries, then the root's block
        {60000, 0, false, true},  // lengths of four bytes
    };
    // Counts about where the map's buffer is full, so that the room for the entry's lengths
    // and name is found in place for some and by growing (moving) the buffer for others.
    for (int empties = 24895; empties <= 24906; ++empties)
        maps.push_back({0, empties, false, true});
    for (const large_map& map : maps) {
        const std::string label = std::to_string(map.flags) + " " + std::to_string(map.empties) + " "
                                  + std::to_string(map.history_attribute) + std::to_string(map.node_after);
        const storage built = map_built(map);
        const storage r = parsed(map_text(map));
        EXPECT_TRUE(r.same_children(built)) << label;
        EXPECT_TRUE(built.same_children(r)) << label;
        EXPECT_EQ(written(r), written(built)) << label;
        // Taken out as nodes, the last children read as they were put.
        const storage& gen_map = r.get_child("history").get_child("gen_map");
        ASSERT_EQ(gen_map.size(), static_cast<std::size_t>(map.flags + map.empties)) << label;
        storage::const_iterator last = gen_map.begin();
        std::advance(last, gen_map.size() - 1);
        EXPECT_EQ(last->name(), map.empties != 0 ? "f" : "flag") << label;
        if (map.empties == 0) {
            EXPECT_EQ(last->get_child("v").value(), flag_value(map.flags - 1)) << label;
        }
    }

    // A node's own large attributes become its block too, which takes further leaves in the
    // room it has.
    std::string text = "<r><e";
    storage built(nullptr, "r", "");
    storage& e = built.add_child("e");
    for (int i = 0; i < 4000; ++i) {
        text += " k" + std::to_string(i) + "=\"" + flag_value(i) + "\"";
        e.put("k" + std::to_string(i), flag_value(i), true);
    }
    text += ">text</e></r>";
    e.set_value("text");
    storage r = parsed(text);
    storage& read_e = *r.begin();
    for (int i = 4000; i < 4100; ++i) {
        read_e.put("k" + std::to_string(i), flag_value(i), true);
        e.put("k" + std::to_string(i), flag_value(i), true);
    }
    EXPECT_TRUE(r.same_children(built));
    EXPECT_EQ(written(r), written(built));
    std::string value;
    EXPECT_TRUE(read_e.get("k3999", value));
    EXPECT_EQ(value, flag_value(3999));
    EXPECT_TRUE(read_e.get("k4099", value));
    EXPECT_EQ(value, flag_value(4099));
}

// The reader measures Expat's texts while it copies them, the short way for names and values
// whose lengths fit one byte each: texts at and past those lengths, in an element's first
// attribute and in later ones, read back as the same packed children that puts make.
TEST(packed_attributes, attribute_texts_of_every_length_read_back_whole)
{
    const char* const characters = "ab&<\"'x";
    for (const std::size_t name_length : {1, 30, 31, 32, 33, 200}) {
        for (const std::size_t value_length : {0, 1, 126, 127, 128, 129, 5000}) {
            for (const bool first : {true, false}) {
                const std::string name(name_length, 'n');
                std::string value;
                for (std::size_t i = 0; i < value_length; ++i)
                    value += characters[i % 7];
                storage built(nullptr, "r", "");
                if (!first)
                    built.put("a", "1");
                built.put(name, value);
                built.put("z", value);
                const storage read = parsed(written(built));
                const std::string shown = std::to_string(name_length) + "/" + std::to_string(value_length)
                    + (first ? " first" : " later");
                EXPECT_TRUE(read.same_as(built)) << shown;
                std::string got;
                EXPECT_TRUE(read.get(name, got)) << shown;
                EXPECT_EQ(got, value) << shown;
            }
        }
    }
}
