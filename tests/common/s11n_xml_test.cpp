#include "common/s11n_xml.h"

#include "platform/replace_file.h"

#include "support/build_paths.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = boost::filesystem;
using s11n::storage;
namespace xml = s11n::xml;

namespace {

std::string file_bytes(const fs::path& path)
{
    std::ifstream in(path.string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string written(const storage& root)
{
    std::ostringstream out;
    xml::write(out, root);
    return out.str();
}

storage parsed(const std::string& text)
{
    storage root;
    std::istringstream in(text);
    xml::read(in, root);
    return root;
}

std::string read_error_text(const std::string& text, storage& root)
{
    std::istringstream in(text);
    return test::error_text<xml::read_error>([&] { xml::read(in, root); });
}

// The example tree: root zelta7 with distr, a section of two same-named items and a binary
// leaf.
storage example_tree()
{
    storage root;
    root.name() = "zelta7";
    root.put("distr", "1.0.0.1", true);
    storage& sec = root.add_child("sec");
    sec.put("item", "a", true);
    sec.put("item", "b", true);
    root.put_binary("img", {'a', 'b', 'c'}, true);
    return root;
}

const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

// A folder of its own for each test that writes files, removed afterwards.
struct temp_folder {
    test::temp_dir dir {"zcfg7-xml"};
    const fs::path& path = dir.path();
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// An independent parser's judgement of a written file.
bool xmllint_accepts(const fs::path& file)
{
    const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// What a tree should look like after a round trip through the file: nodes with empty names
// are gone, attribute children come first, element texts are trimmed with CR turned into
// LF, binary flags are lost.
storage expected_after_round_trip(const storage& node)
{
    storage out(nullptr, node.name(), node.value());
    if (!node.is_binary()) {
        // On disk every LF is CR LF and a CR of the value stays alone; the parser makes a line
        // feed of each, so a CR LF of the value comes back as two line feeds, as it always did.
        std::string v = node.value();
        std::replace(v.begin(), v.end(), '\r', '\n');
        out.set_value(xml::trim_text(v));
    }
    for (auto it = node.begin(); it != node.end(); ++it)
        if (xml::is_attribute(node, it))
            out.put(it->name(), it->value(), true);
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!it->name().empty() && !xml::is_attribute(node, it))
            out.add_child(it->name()) = expected_after_round_trip(*it);
    return out;
}

::testing::AssertionResult same_tree(const storage& a, const storage& b)
{
    if (a.name() != b.name() || a.value() != b.value() || a.is_binary() != b.is_binary()
        || a.size() != b.size())
        return ::testing::AssertionFailure()
               << "at " << a.path() << ": [" << a.name() << "=" << a.value() << " / "
               << a.size() << "] vs [" << b.name() << "=" << b.value() << " / " << b.size() << "]";
    auto j = b.begin();
    for (auto i = a.begin(); i != a.end(); ++i, ++j) {
        auto r = same_tree(*i, *j);
        if (!r)
            return r;
        if (i->parent() != &a || j->parent() != &b)
            return ::testing::AssertionFailure() << "parent link broken at " << i->path();
    }
    return ::testing::AssertionSuccess();
}

// A tree with every shape the writer knows: attributes, repeated names, mixed elements,
// binary values, texts needing escapes, white space, line ends, UTF-8 and unnamed nodes.
storage varied_tree(unsigned seed, int nodes)
{
    static const char* const names[] = {"a", "item", "Item", "x.y", "_z", "n2", "имя", "v-1"};
    static const char* const values[] = {
        "",        "1",          "-2.5",      "text with blanks", "  padded  ", "q\"uo'te",
        "<&>",     "line\nfeed", "cr\r\nlf",  "tab\there",        "Привет",     "\xF0\x9F\x98\x80",
        "]]>",     "a\rb",       " \n "};
    std::mt19937 random(seed);
    storage root;
    root.name() = "zelta7";
    std::vector<storage*> open {&root};
    for (int i = 0; i < nodes; ++i) {
        storage& parent = *open[random() % open.size()];
        const unsigned kind = random() % 10;
        const std::string name = kind == 9 ? std::string() : names[random() % 8];
        if (kind < 5) {
            parent.put(name, values[random() % 15], true);
        } else if (kind < 7) {
            std::vector<std::uint8_t> bytes(random() % 120);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
            parent.put_binary(name, bytes, true);
        } else {
            storage& child = parent.add_child(name);
            child.set_value(values[random() % 15]);
            open.push_back(&child);
        }
    }
    return root;
}

} // namespace

TEST(xml_write, example_file_byte_for_byte)
{
    const std::string expected = file_bytes(fs::path(test::source_dir()) / "tests/common/data/example.zlt7");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(written(example_tree()), expected);

    temp_folder folder;
    const fs::path file = folder.path / "example.zlt7";
    xml::write_file(file, example_tree());
    EXPECT_EQ(file_bytes(file), expected);
    EXPECT_TRUE(xmllint_accepts(file));
    EXPECT_EQ(folder.names(), std::vector<std::string> {"example.zlt7"});
    {
        // The independent check does judge: a broken file fails it.
        const fs::path broken = folder.path / "broken.xml";
        std::ofstream(broken.string(), std::ios::binary) << "<a><b></a>";
        EXPECT_FALSE(xmllint_accepts(broken));
        fs::remove(broken);
    }

    storage back;
    xml::read_file(file, back);
    storage want = example_tree();
    EXPECT_EQ(back.get_child("distr").value(), "1.0.0.1");
    EXPECT_EQ(back.get_child("sec").size(), 2u);
    std::vector<std::uint8_t> img;
    EXPECT_TRUE(back.get_binary("img", img));
    EXPECT_EQ(img, (std::vector<std::uint8_t> {'a', 'b', 'c'}));
    EXPECT_TRUE(same_tree(back, expected_after_round_trip(want)));
}

TEST(xml_write, layout_table)
{
    struct layout_case {
        const char* what;
        storage tree;
        std::string body; // after the declaration
    };
    std::vector<layout_case> cases;
    auto root = [](const char* value = "") { return storage(nullptr, "r", value); };

    {
        storage t = root();
        t.put("a", "", true);
        cases.push_back({"empty unique leaf is an empty attribute", t, "<r a=\"\"/>\r\n"});
    }
    {
        storage t = root();
        t.put("a", "x", true);
        t.put("a", "", true);
        cases.push_back({"repeated leaves are elements, the empty one self-closing", t,
                         "<r>\r\n  <a>x</a>\r\n  <a/>\r\n</r>\r\n"});
    }
    {
        storage t = root();
        t.put("a", "one\ntwo", true);
        t.put("b", "tab\there", true);
        cases.push_back({"control bytes make an element; line feeds go out as CR LF", t,
                         "<r>\r\n  <a>one\r\ntwo</a>\r\n  <b>tab\there</b>\r\n</r>\r\n"});
    }
    {
        storage t = root("v");
        t.put("a", "1", true);
        t.put("b", "Привет", true);
        cases.push_back({"attributes and a value make one line", t,
                         "<r a=\"1\" b=\"Привет\">v</r>\r\n"});
    }
    {
        storage t = root("v");
        t.add_child("c").put("d", "1", true);
        t.put("e", "2", true);
        cases.push_back({"a value before child elements stands alone, then an empty line", t,
                         "<r e=\"2\">  v\r\n\r\n  <c d=\"1\"/>\r\n</r>\r\n"});
    }
    {
        storage t = root();
        storage& c = t.add_child("c");
        c.set_value("w");
        c.add_child("d").add_child("e").add_child("f").add_child("g");
        cases.push_back({"nested mixed element indents by depth", t,
                         "<r>\r\n  <c>    w\r\n\r\n    <d>\r\n      <e>\r\n        <f g=\"\"/>\r\n      </e>\r\n"
                         "    </d>\r\n  </c>\r\n</r>\r\n"});
    }
    {
        storage t = root("a\"b&c'd<e>f");
        t.put("q", "\"&'<>", true);
        cases.push_back({"escapes in attributes and text", t,
                         "<r q=\"&quot;&amp;&apos;&lt;&gt;\">a&quot;b&amp;c&apos;d&lt;e&gt;f</r>\r\n"});
    }
    {
        storage t = root();
        t.put("", "lost", true);
        t.add_child("").add_child("also lost");
        t.put("kept", "1", true);
        // They still count as element children: the element is not self-closing.
        cases.push_back({"unnamed nodes vanish with their subtrees", t,
                         "<r kept=\"1\">\r\n</r>\r\n"});
    }
    {
        storage t = root();
        t.put_binary("b", {}, true);
        t.put_binary("c", {0, 1}, true);
        cases.push_back({"binary leaves are elements with base64 in CDATA", t,
                         "<r>\r\n  <b/>\r\n  <c><![CDATA[AAE=\r\n]]></c>\r\n</r>\r\n"});
    }
    {
        storage t = root();
        t.add_child("c");
        storage& d = t.add_child("d");
        d.set_value("x");
        d.put("k", "1", true);
        cases.push_back({"a node with children is an element even when empty", t,
                         "<r c=\"\">\r\n  <d k=\"1\">x</d>\r\n</r>\r\n"});
    }
    for (const layout_case& c : cases) {
        const std::string text = written(c.tree);
        EXPECT_EQ(text, decl + c.body) << c.what;
        // The reader takes every layout back.
        EXPECT_TRUE(same_tree(parsed(text), expected_after_round_trip(c.tree))) << c.what;
    }
}

TEST(xml_write, base64_lines)
{
    const struct {
        std::size_t bytes;
        std::vector<std::size_t> lines; // lengths of the lines, each ended by a line feed
    } cases[] = {
        {0, {}}, {1, {4}}, {2, {4}}, {3, {4}}, {56, {76}}, {57, {76}}, {58, {76, 4}},
        {114, {76, 76}}, {115, {76, 76, 4}},
    };
    for (const auto& c : cases) {
        std::string bytes(c.bytes, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 37 + 11);
        const std::string text = xml::base64_encode(bytes);
        std::vector<std::size_t> lines;
        std::size_t from = 0;
        for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
            lines.push_back(lf - from);
        EXPECT_EQ(from, text.size()) << c.bytes;
        EXPECT_EQ(lines, c.lines) << c.bytes;
        EXPECT_EQ(xml::base64_decode(text), bytes) << c.bytes;
    }
    EXPECT_EQ(xml::base64_encode("abc"), "YWJj\n");
    EXPECT_EQ(xml::base64_encode("ab"), "YWI=\n");
    EXPECT_EQ(xml::base64_encode("a"), "YQ==\n");
    EXPECT_EQ(xml::base64_encode(std::string("\xFF\xFE\xFD", 3)), "//79\n");

    // Decoding skips whatever is not in the alphabet; short last groups give what they can.
    EXPECT_EQ(xml::base64_decode(" Y W\r\nJj\n"), "abc");
    EXPECT_EQ(xml::base64_decode("YWI"), "ab");
    EXPECT_EQ(xml::base64_decode("YQ"), "a");
    EXPECT_EQ(xml::base64_decode("YWJjY"), "abc");
    EXPECT_EQ(xml::base64_decode("=*!"), "");
}

TEST(xml_write, escape_and_attribute_rule)
{
    EXPECT_EQ(xml::escape("a\"b&c'd<e>f\n\x01"), "a&quot;b&amp;c&apos;d&lt;e&gt;f\n\x01");
    storage t(nullptr, "r", "");
    t.put("u", "x", true);
    t.put("d", "1", true);
    t.put("d", "2", true);
    t.put("low", "a\x1F", true);
    t.put("high", "\x7F\xC3\xA9", true);
    t.put_binary("bin", {'x'}, true);
    t.add_child("parent").add_child("kid");
    std::vector<bool> got;
    for (auto it = t.begin(); it != t.end(); ++it)
        got.push_back(xml::is_attribute(t, it));
    EXPECT_EQ(got, (std::vector<bool> {true, false, false, false, true, false, false}));
}

// Every child as a node: the form the writer's rules are stated in.
void turn_into_nodes(storage& node)
{
    for (storage& child : node)
        turn_into_nodes(child);
}

// Leaves kept packed (built by put, or read from a file, where packed entries may be elements
// too) are written byte for byte as the same children made nodes are.
TEST(xml_write, packed_children_are_written_as_nodes_are)
{
    storage built;
    built.name() = "r";
    built.put("a", "1", true);
    built.put("d", "x", true);
    built.put("nl", "l\nf", true);
    built.put("d", "y", true);
    built.put("e", "", true);
    storage& k = built.add_child("k");
    k.put("z", 1);
    k.put("s", "1", true);
    k.add_child("s");
    built.put("f", "2", true);
    const std::string text = decl
                             + "<r a=\"1\" e=\"\" f=\"2\">\r\n"
                               "  <d>x</d>\r\n"
                               "  <nl>l\r\nf</nl>\r\n"
                               "  <d>y</d>\r\n"
                               "  <k z=\"1\">\r\n"
                               "    <s>1</s>\r\n"
                               "    <s/>\r\n"
                               "  </k>\r\n"
                               "</r>\r\n";
    EXPECT_EQ(written(built), text);

    const std::vector<std::string> documents = {
        text,
        // Elements with no value and nothing but packed children stay packed when read.
        decl + "<r>\r\n  <x/>\r\n  <y a=\"1\"/>\r\n  <y a=\"2\">\r\n    <w b=\"&lt;\"/>\r\n  </y>\r\n</r>\r\n",
        decl + "<r u=\"1\">\r\n  <u/>\r\n  <v/>\r\n  <v/>\r\n</r>\r\n",
    };
    for (const std::string& document : documents) {
        const storage read = parsed(document);
        storage nodes(read);
        turn_into_nodes(nodes);
        const std::string again = written(read);
        EXPECT_EQ(again, written(nodes)) << document;
        // Writing reads the packed children in place: the tree is as it was read.
        EXPECT_TRUE(read.same_as(parsed(document))) << document;
        EXPECT_TRUE(read.same_children(nodes)) << document;
        if (document == text) {
            EXPECT_EQ(again, text);
        }
    }
    // A value-less empty element comes back as an attribute when its name is unique.
    EXPECT_EQ(written(parsed(documents[1])),
              decl + "<r x=\"\">\r\n  <y a=\"1\"/>\r\n  <y a=\"2\">\r\n    <w b=\"&lt;\"/>\r\n  </y>\r\n</r>\r\n");

    // A tree read from the text and one built by puts in the order the file holds hold the
    // same children.
    const storage back = parsed(text);
    const storage rebuilt = expected_after_round_trip(built);
    EXPECT_TRUE(same_tree(parsed(text), rebuilt));
    EXPECT_TRUE(back.same_children(rebuilt));
    EXPECT_TRUE(rebuilt.same_children(back));
}

// A record-like element: leaves, an inner list long enough to be a large element itself, and
// a leaf whose value differs by variant at the deepest place, optionally binary.
storage large_element(int variant, bool binary_leaf = false)
{
    storage node(nullptr, "rec", "");
    for (int i = 0; i < 10; ++i)
        node.put("k" + std::to_string(i), i % 3 == 0 ? std::string("a<b") : std::to_string(i), true);
    storage& list = node.add_child("list");
    for (int i = 0; i < 9; ++i) {
        storage& item = list.add_child("item");
        item.put("n", i);
        item.put("v", i == 8 ? "v" + std::to_string(variant) : std::string("same"), true);
    }
    if (binary_leaf)
        node.put_binary("b", {'x', 'y'}, true);
    else
        node.add_child("b").set_value("xy");
    return node;
}

// Elements that repeat earlier ones (thousands of alike records) come out exactly as each one
// written alone: equal ones wherever they stand, and ones that differ only deep inside, only
// in a binary flag, or only in their depth, or that were written long before.
TEST(xml_write, repeated_large_elements_are_written_as_each_alone)
{
    std::vector<storage> children;
    for (int v : {0, 0, 1, 0, 1})
        children.push_back(large_element(v));
    children.push_back(large_element(0, true));
    children.push_back(large_element(0));
    storage wrapper(nullptr, "wrap", "");
    wrapper.add_child("rec") = large_element(0);
    wrapper.add_child("rec") = large_element(2);
    children.push_back(wrapper);
    // More distinct elements than are remembered, then the first and a recent one again.
    for (int v = 10; v < 22; ++v)
        children.push_back(large_element(v));
    children.push_back(large_element(0));
    children.push_back(large_element(20));
    children.push_back(large_element(1, true));

    storage root;
    root.name() = "root";
    std::string expected = decl + "<root>\r\n";
    for (const storage& child : children) {
        root.add_child(child.name()) = child;
        std::ostringstream alone;
        xml::write_element(alone, child, 1);
        expected += alone.str();
    }
    expected += "</root>\r\n";
    EXPECT_EQ(written(root), expected);
    // The variants really differ in their text.
    EXPECT_NE(written(large_element(0)), written(large_element(1)));
    EXPECT_NE(written(large_element(0)), written(large_element(0, true)));
}

// Long texts are escaped piece by piece; markup characters and line feeds at every place
// around the pieces' edges must come out as in a short text.
TEST(xml_write, long_values_escape_as_short_ones_do)
{
    std::string value;
    const std::string pattern = "ab\"&'<>\ncd\xC3\xA9";
    while (value.size() < 3 * 4096 + 17)
        value += pattern;
    for (std::size_t shift : {0u, 1u, 5u}) {
        const std::string text = value.substr(shift);
        storage t(nullptr, "r", "");
        t.put("v", text, true);
        t.put("v", "second", true);
        std::string want;
        for (char c : xml::escape(text)) {
            if (c == '\n')
                want += '\r';
            want += c;
        }
        const std::string got = written(t);
        const std::string open = "  <v>";
        const std::size_t at = got.find(open);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(got.substr(at + open.size(), want.size()), want) << shift;
        EXPECT_EQ(got.compare(at + open.size() + want.size(), 6, "</v>\r\n"), 0) << shift;
        const storage back = parsed(got);
        std::string trimmed = text;
        EXPECT_EQ(back.get_child("v").value(), trimmed.erase(trimmed.find_last_not_of(" \t\n\r") + 1)) << shift;
    }
}

TEST(xml_write, every_line_end_is_cr_lf)
{
    const std::string text = written(varied_tree(7, 300));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "at byte " << i;
        }
    }
}

TEST(xml_round_trip, varied_trees_through_files_and_xmllint)
{
    temp_folder folder;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const storage tree = varied_tree(seed, 40 * static_cast<int>(seed));
        const fs::path file = folder.path / ("t" + std::to_string(seed) + ".zlt7");
        xml::write_file(file, tree);
        EXPECT_TRUE(xmllint_accepts(file)) << seed;
        EXPECT_EQ(file_bytes(file), written(tree)) << seed;

        storage back;
        xml::read_file(file, back);
        const storage want = expected_after_round_trip(tree);
        EXPECT_TRUE(same_tree(back, want)) << seed;

        // Binary values come back as plain values holding the bytes.
        std::vector<std::uint8_t> a, b;
        for (auto it = tree.begin(); it != tree.end(); ++it)
            if (it->is_binary() && !it->name().empty() && &tree.get_child(it->name()) == &*it) {
                tree.get_binary(it->name(), a);
                back.get_binary(it->name(), b);
                EXPECT_EQ(a, b) << seed << " " << it->name();
                break;
            }

    }
}

TEST(xml_round_trip, large_document_crosses_the_read_chunks)
{
    storage tree(nullptr, "big", "");
    std::vector<std::uint8_t> bytes(9 * 1024 * 1024);
    std::mt19937 random(3);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    tree.put_binary("blob", bytes, true);
    tree.put("after", "end", true);
    tree.put("after", "end2", true);
    const std::string text = written(tree);
    ASSERT_GT(text.size(), std::size_t(10 * 1024 * 1024));
    const storage back = parsed(text);
    std::vector<std::uint8_t> got;
    ASSERT_TRUE(back.get_binary("blob", got));
    EXPECT_TRUE(got == bytes);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(std::prev(back.end())->value(), "end2");
}

TEST(xml_read, document_shapes)
{
    // Line feeds alone, CR LF and the writer's own layout all read the same.
    const std::string lf = "<?xml version=\"1.0\"?>\n<r a=\"1\" b=\"x &amp; y\">\n  <c>  t\n"
                           "\n  <d>v</d>\n  </c>\n<!-- comment --><?pi x?>\n</r>\n";
    std::string crlf;
    for (char ch : lf)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    for (const std::string& text : {lf, crlf}) {
        const storage r = parsed(text);
        EXPECT_EQ(r.name(), "r");
        EXPECT_EQ(r.value(), "");
        ASSERT_EQ(r.size(), 3u);
        auto it = r.begin();
        EXPECT_EQ(it->name(), "a");
        EXPECT_EQ(it->value(), "1");
        ++it;
        EXPECT_EQ(it->value(), "x & y");
        ++it;
        EXPECT_EQ(it->name(), "c");
        EXPECT_EQ(it->value(), "t");
        EXPECT_EQ(it->get_child("d").value(), "v");
    }

    // Text of an element in a CDATA section is base64; plain text beside it is ignored.
    const storage cdata = parsed("<r>junk<![CDATA[YW\nJj]]> more</r>");
    EXPECT_EQ(cdata.value(), "abc");
    EXPECT_FALSE(cdata.is_binary());
    // References are resolved before trimming.
    EXPECT_EQ(parsed("<r>&#32;&#x41;&lt;&#9;</r>").value(), "A<");
    // No encoding override: the declaration decides.
    EXPECT_EQ(parsed("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>").value(),
              "\xC3\xA9");
}

// A text under a name of its own comes back from the file as read_back gives it, and that
// form comes back unchanged: a page storing it shows what opening the file shows.
TEST(xml_read, a_text_comes_back_as_read_back_gives_it)
{
    const struct {
        const char* text;
        const char* back;
    } cases[] = {
        {"Pump 2", "Pump 2"},
        {"Feed line   ", "Feed line   "},
        {"  lead <&>\"'", "  lead <&>\"'"},
        {"", ""},
        {"two\nlines", "two\nlines"},
        {"text \n", "text"},
        {"\n  Feed line \n\n<&>\"' \n", "Feed line \n\n<&>\"'"},
        {"tab\there ", "tab\there"},
        {"cr\rlf\r\n end\r\n", "cr\nlf\n\n end"},
        {"\xD0\x9D\xD0\xB0\n", "\xD0\x9D\xD0\xB0"},
        {" \t\n ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xml::read_back(c.text), c.back) << c.text;
        for (const std::string& text : {std::string(c.text), xml::read_back(c.text)}) {
            storage t(nullptr, "r", "");
            t.put("n", "1", true);
            t.put("descr", text, true);
            t.add_child("kid").put("x", "y", true);
            EXPECT_EQ(parsed(written(t)).get_child("descr").value(), c.back) << c.text;
        }
    }
}

TEST(xml_read, read_replaces_the_target_only_on_success)
{
    storage holder(nullptr, "holder", "");
    storage& target = holder.add_child("target");
    target.put("old", "1", true);
    std::istringstream in("<new v=\"2\"><c/></new>");
    xml::read(in, target);
    EXPECT_EQ(target.name(), "new");
    EXPECT_EQ(target.parent(), &holder);
    EXPECT_EQ(target.size(), 2u);
    EXPECT_EQ(target.get_child("c").path(), "holder.new.c");
}

TEST(xml_read, bad_documents_give_the_parser_text_and_change_nothing)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "no element found at line 1"},
        {"   \n  ", "no element found at line 2"},
        {"<a>\n<b>\n</a>", "mismatched tag at line 3"},
        {"<zelta7>\n  <sec>\n", "no element found at line 3"},
        {"<a>\n\x01</a>", "not well-formed (invalid token) at line 2"},
        {"<a>\xFF</a>", "not well-formed (invalid token) at line 1"},
        {"<a/><b/>", "junk after document element at line 1"},
        {"<a>&nosuch;</a>", "undefined entity at line 1"},
        {"<a x=\"1\" x=\"2\"/>", "duplicate attribute at line 1"},
        {"<!DOCTYPE a [\n<!ENTITY e \"x\">\n]><a>&e;</a>",
         "entity declarations are not allowed at line 2"},
        {"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>",
         "entity declarations are not allowed at line 1"},
        {"<!DOCTYPE a [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><a/>",
         "entity declarations are not allowed at line 1"},
        {"<!DOCTYPE a [<!ENTITY l0 \"x\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;\">]><a>&l1;</a>",
         "entity declarations are not allowed at line 1"},
    };
    for (const auto& c : cases) {
        storage root = example_tree();
        EXPECT_EQ(read_error_text(c.text, root), c.message) << c.text;
        EXPECT_TRUE(same_tree(root, example_tree())) << c.text;
    }

    // Nesting far beyond any project file is refused instead of building a tree that is
    // too deep to copy or destroy safely.
    {
        std::string deep;
        for (int i = 0; i < 100000; ++i)
            deep += "<a>";
        storage root = example_tree();
        EXPECT_EQ(read_error_text(deep, root), "elements nested too deep at line 1");
        EXPECT_TRUE(same_tree(root, example_tree()));
        std::string fine;
        for (int i = 0; i < 999; ++i)
            fine += "<a>";
        fine += "x";
        for (int i = 0; i < 999; ++i)
            fine += "</a>";
        const storage back = parsed(fine);
        const storage* node = &back;
        int depth = 1;
        while (node->size() == 1) {
            node = &*node->begin();
            ++depth;
        }
        EXPECT_EQ(depth, 999);
        EXPECT_EQ(node->value(), "x");
    }

    // A document with an external DTD is read without loading it.
    EXPECT_EQ(parsed("<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a>x</a>").value(), "x");
}

TEST(xml_read, bad_files_change_nothing)
{
    temp_folder folder;
    const fs::path broken = folder.path / "broken.zlt7";
    {
        std::ofstream out(broken.string(), std::ios::binary);
        out << decl << "<zelta7 distr=\"1\">\r\n  <sec>\r\n  </sec>\r\n  <open>\r\n";
    }
    storage root = example_tree();
    try {
        xml::read_file(broken, root);
        FAIL();
    } catch (const xml::read_error& e) {
        EXPECT_EQ(std::string(e.what()), "no element found at line 6");
    }
    EXPECT_TRUE(same_tree(root, example_tree()));

    EXPECT_THROW(xml::read_file(folder.path / "missing.zlt7", root), xml::read_error);
    EXPECT_THROW(xml::read_file(folder.path, root), xml::read_error);
    EXPECT_TRUE(same_tree(root, example_tree()));
}

TEST(xml_write, unreadable_trees_are_refused_before_any_byte)
{
    auto with_name = [](const std::string& name) {
        storage t(nullptr, "r", "");
        t.add_child("ok").put(name, "v", true);
        return t;
    };
    auto with_value = [](const std::string& value, bool attribute) {
        storage t(nullptr, "r", "");
        t.put("v", value, true);
        if (!attribute)
            t.put("v", "second", true);
        return t;
    };
    std::vector<std::pair<std::string, storage>> bad = {
        {"empty root name", storage()},
        {"digit first", with_name("1abc")},
        {"blank in name", with_name("a b")},
        {"quote in name", with_name("a\"b")},
        {"angle in name", with_name("a<b")},
        {"slash in name", with_name("a/b")},
        {"invalid UTF-8 name", with_name("a\xFF")},
        {"control byte in text", with_value("a\x01", false)},
        {"NUL in text", with_value(std::string("a\0b", 3), false)},
        {"form feed in text", with_value("a\fb", false)},
        {"invalid UTF-8 text", with_value("\xC3(", false)},
        {"overlong UTF-8", with_value("\xC0\xAF", true)},
        {"surrogate in UTF-8", with_value("\xED\xA0\x80", true)},
        {"U+FFFE", with_value("\xEF\xBF\xBE", true)},
        {"truncated UTF-8 attribute", with_value("ab\xE2\x82", true)},
        {"past U+10FFFF", with_value("\xF4\x90\x80\x80", true)},
    };
    {
        storage t(nullptr, "r", "");
        t.add_child("deep").add_child("deeper").set_value("x\x02");
        bad.emplace_back("control byte deep down", t);
    }
    for (const auto& c : bad) {
        std::ostringstream out;
        EXPECT_THROW(xml::write(out, c.second), xml::write_error) << c.first;
        EXPECT_EQ(out.str(), "") << c.first;
        // What the unchecked writer would have produced is indeed unreadable.
        if (!c.second.name().empty()) {
            std::ostringstream raw;
            xml::write_element(raw, c.second, 0);
            storage ignored;
            EXPECT_NE(read_error_text(raw.str(), ignored), "no error") << c.first;
        }
    }

    // The same characters are fine in binary values and in unnamed (unwritten) nodes.
    storage fine(nullptr, "r", "");
    fine.put_binary("b", {0, 1, 2, 0xFF}, true);
    fine.add_child("").put("1 bad name", std::string("\0", 1), true);
    fine.put("ok", "\t\r\n tab cr lf \xF4\x8F\xBF\xBF \xEF\xBF\xBD \x7F", true);
    fine.put("ok", "x", true);
    fine.put("ns:name", "1", true);
    fine.put("имя", "1", true);
    EXPECT_NO_THROW(parsed(written(fine)));
}

TEST(xml_write, failing_streams)
{
    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    EXPECT_THROW(xml::write(failed, example_tree()), xml::write_error);

    // A stream that fails part way through.
    struct limited_buffer : std::streambuf {
        std::size_t room = 50;
        int overflow(int c) override
        {
            if (room == 0)
                return traits_type::eof();
            --room;
            return c;
        }
    } buffer;
    std::ostream out(&buffer);
    EXPECT_THROW(xml::write(out, varied_tree(1, 50)), xml::write_error);
}

TEST(xml_write_file, replaces_atomically_and_keeps_permissions)
{
    temp_folder folder;
    const fs::path file = folder.path / "project.zlt7";
    xml::write_file(file, example_tree());
    ::chmod(file.c_str(), 0640);
    const std::string before = file_bytes(file);

    // A refused tree leaves the old file and no temporary behind.
    storage bad(nullptr, "zelta7", "x\x01");
    EXPECT_THROW(xml::write_file(file, bad), xml::write_error);
    EXPECT_EQ(file_bytes(file), before);
    EXPECT_EQ(folder.names(), std::vector<std::string> {"project.zlt7"});

    // A successful write replaces the whole file and keeps its mode.
    storage other(nullptr, "other", "");
    other.put("k", "v", true);
    xml::write_file(file, other);
    EXPECT_EQ(file_bytes(file), decl + "<other k=\"v\"/>\r\n");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.names(), std::vector<std::string> {"project.zlt7"});

    // Writing through a symbolic link updates the file it points to.
    const fs::path link = folder.path / "link.zlt7";
    fs::create_symlink(file, link);
    xml::write_file(link, example_tree());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(file_bytes(file), before);

    // A folder that does not exist is a write error.
    EXPECT_THROW(xml::write_file(folder.path / "no" / "such.zlt7", other), xml::write_error);
}

// A large file goes to disk in pieces while its text is made; a tree refused only near its
// end, after pieces went out, still leaves the old file and nothing else, whether the new file
// was unnamed or named all along. A good large tree gives the bytes a stream gets.
TEST(xml_write_file, a_tree_refused_after_pieces_went_out_leaves_the_old_file)
{
    temp_folder folder;
    const fs::path file = folder.path / "project.zlt7";
    xml::write_file(file, example_tree());
    const std::string before = file_bytes(file);

    storage large(nullptr, "zelta7", "");
    for (int i = 0; i < 40000; ++i) {
        storage& item = large.add_child("item");
        item.put("n", i);
        item.put("text", "a value long enough to fill the pieces quickly " + std::to_string(i), true);
    }
    storage bad(large);
    bad.add_child("last").add_child("deep").set_value("x\x02");
    ASSERT_GT(written(large).size(), 3u << 20);

    for (const bool named : {false, true}) {
        platform::replace_file_testing::named_only = named;
        EXPECT_THROW(xml::write_file(file, bad), xml::write_error) << named;
        EXPECT_EQ(file_bytes(file), before) << named;
        EXPECT_EQ(folder.names(), std::vector<std::string> {"project.zlt7"}) << named;
        xml::write_file(file, large);
        EXPECT_EQ(file_bytes(file), written(large)) << named;
        xml::write_file(file, example_tree());
    }
    platform::replace_file_testing::named_only = false;
}
