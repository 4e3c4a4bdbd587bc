/*
 * Task identifiers: "TSK" plus the 1-based number, a case-blind pattern capturing prefix and
 * digits, and default captions.
 */
#include "zelta7/prog_task.h"

#include <boost/format.hpp>

std::string prog_task::format_id(int index) { return (boost::format("TSK%d") % (index + 1)).str(); }

std::string prog_task::id_pattern() { return "([Tt][Ss][Kk])(\\d+)"; }

std::string prog_task::default_caption(int index)
{
    return tr_utf8("program_tasks", "Prog task") + (boost::format(" %d") % (index + 1)).str();
}
