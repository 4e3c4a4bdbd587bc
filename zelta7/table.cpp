/*
 * Builds table ids (index 0 gives TBL1), their case-insensitive regex, and default captions made
 * of the translated word and the 1-based number.
 */
#include "zelta7/table.h"

#include <boost/format.hpp>

std::string table::format_id(int index) { return (boost::format("TBL%d") % (index + 1)).str(); }

std::string table::id_pattern(bool with_suffix)
{
    std::string re = "([Tt][Bb][Ll])(\\d+)";
    // Group three takes an underscore suffix, e.g. TBL2_a.
    if (with_suffix)
        re += "(_.+)?";
    return re;
}

std::string table::default_caption(int index)
{
    return tr_utf8("tables", "Table") + (boost::format(" %d") % (index + 1)).str();
}
