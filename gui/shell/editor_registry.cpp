/*
 * A function-local static, so the rows exist before any static-time registration.
 */
#include "gui/shell/editor_registry.h"

std::vector<editor_row>& editor_registry()
{
    static std::vector<editor_row> rows;
    return rows;
}
