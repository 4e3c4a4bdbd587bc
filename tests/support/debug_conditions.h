// A break point's condition built in one call, for the tests of the conditions table and dialog.
#pragma once

#include "zelta7/debugger/break_point.h"

#include <cstdint>
#include <string>
#include <utility>

namespace test {

inline dbg_condition condition(std::uint32_t ltype, std::uint32_t rtype, std::uint32_t op, std::string left,
                               std::string right)
{
    dbg_condition c;
    c.ltype = ltype;
    c.rtype = rtype;
    c.op = op;
    c.left = std::move(left);
    c.right = std::move(right);
    return c;
}

} // namespace test
