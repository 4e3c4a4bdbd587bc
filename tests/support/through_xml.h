// A tree written as a project file and read back, for tests of what survives the file.
#pragma once

#include "common/s11n.h"
#include "common/s11n_xml.h"

#include <sstream>

namespace test {

// A tree without a name goes into the file as "node".
inline s11n::storage through_xml(const s11n::storage& tree)
{
    s11n::storage named(tree);
    if (named.name().empty())
        named.name() = "node";
    std::ostringstream out;
    s11n::xml::write(out, named);
    std::istringstream in(out.str());
    s11n::storage back;
    s11n::xml::read(in, back);
    return back;
}

} // namespace test
