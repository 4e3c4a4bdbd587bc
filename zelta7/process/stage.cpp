#include "zelta7/process/stage.h"

#include <boost/format.hpp>

std::string stage::format_id(std::uint32_t index)
{
    return (boost::format("STG%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string stage::id_pattern() { return "([Ss][Tt][Gg])(\\d+)"; }
