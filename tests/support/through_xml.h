// A tree written as a project file and read back, and the texts of files compared, for tests
// of what survives the file.
#pragma once

#include "common/s11n.h"
#include "common/s11n_xml.h"

#include <sstream>
#include <string>

namespace test {

// The file's text of a tree; a tree without a name goes into the file as "node".
inline std::string xml_text(const s11n::storage& tree)
{
    s11n::storage named(tree);
    if (named.name().empty())
        named.name() = "node";
    std::ostringstream out;
    s11n::xml::write(out, named);
    return out.str();
}

inline s11n::storage through_xml(const s11n::storage& tree)
{
    std::istringstream in(xml_text(tree));
    s11n::storage back;
    s11n::xml::read(in, back);
    return back;
}

// Empty when equal; otherwise both texts around their first difference (a diff of two whole
// project files would not fit any report).
inline std::string text_difference(const std::string& a, const std::string& b)
{
    if (a == b)
        return std::string();
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const std::size_t from = i > 200 ? i - 200 : 0;
    return "at " + std::to_string(i) + ":\n" + a.substr(from, 400) + "\n----\n" + b.substr(from, 400);
}

} // namespace test
