/*
 * Formats 1-based stage ids, index 0 as STG1, and their matching regex.
 */
#include "zelta7/stage.h"

#include <boost/format.hpp>

std::string stage::format_id(int index) { return (boost::format("STG%d") % (index + 1)).str(); }

std::string stage::id_pattern() { return "([Ss][Tt][Gg])(\\d+)"; }
