/*
 * Regulator naming: the one-based "REG" identifier, a case-insensitive pattern for it with an
 * optional suffix, and numbered default captions.
 */
#include "zelta7/regulator.h"

#include <boost/format.hpp>

// Index 0 gives "REG1".
std::string regulator::format_id(int index) { return (boost::format("REG%d") % (index + 1)).str(); }

std::string regulator::id_pattern(bool with_suffix)
{
    std::string re = "([Rr][Ee][Gg])(\\d+)";
    if (with_suffix)
        re += "(_.+)?";
    return re;
}

std::string regulator::default_caption(int index)
{
    return tr_utf8("regulators", "Regulator") + (boost::format(" %d") % (index + 1)).str();
}
