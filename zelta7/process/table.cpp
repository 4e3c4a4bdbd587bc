#include "zelta7/process/table.h"

#include <boost/format.hpp>

std::string table::format_id(std::uint32_t index)
{
    return (boost::format("TBL%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string table::id_pattern(bool with_suffix)
{
    std::string re = "([Tt][Bb][Ll])(\\d+)";
    if (with_suffix)
        re += "(_.+)?";
    return re;
}

std::string table::default_caption(std::uint32_t index)
{
    return tr_utf8("tables", "Table")
        + (boost::format(" %d") % static_cast<std::int32_t>(index + 1u)).str();
}
