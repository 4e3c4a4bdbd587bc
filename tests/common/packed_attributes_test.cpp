// Attributes read from a file stay packed until a caller needs them as nodes; nothing a
// caller can see may tell them from ordinary children.
#include "common/s11n.h"
#include "common/s11n_xml.h"

#include "support/error_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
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
