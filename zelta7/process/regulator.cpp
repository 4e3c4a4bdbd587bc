#include "zelta7/process/regulator.h"

#include <boost/format.hpp>

std::string regulator::format_id(std::uint32_t index)
{
    return (boost::format("REG%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string regulator::id_pattern(bool with_suffix)
{
    std::string re = "([Rr][Ee][Gg])(\\d+)";
    if (with_suffix)
        re += "(_.+)?";
    return re;
}

std::string regulator::default_caption(std::uint32_t index)
{
    return tr_utf8("regulators", "Regulator")
        + (boost::format(" %d") % static_cast<std::int32_t>(index + 1u)).str();
}
