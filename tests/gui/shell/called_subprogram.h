// A program whose first subprogram is called from the second, a group, through its only
// block: the callee has no row of its own in the project tree.
#pragma once

#include "zelta7/program/program.h"

inline void add_called_subprogram(program& p)
{
    subprogram callee;
    callee.set_caption("Callee");
    callee.called = true;
    callee.set_text("public out = ADD(arg1; 1)", false, true);
    p.push_back(callee);
    subprogram group;
    group.set_caption("Group");
    group.type = subprogram_type(SUBPROGRAM_GROUP);
    group.set_text("member = CALL(Callee)", false, true);
    p.push_back(group);
}
