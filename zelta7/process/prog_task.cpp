#include "zelta7/process/prog_task.h"

#include <boost/format.hpp>

std::string prog_task::format_id(std::uint32_t index)
{
    return (boost::format("TSK%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string prog_task::id_pattern() { return "([Tt][Ss][Kk])(\\d+)"; }

std::string prog_task::default_caption(std::uint32_t index)
{
    return tr_utf8("program_tasks", "Prog task")
        + (boost::format(" %d") % static_cast<std::int32_t>(index + 1u)).str();
}
