/*
 * Gives the rights tree two columns at the top and under column-0 items, one elsewhere.
 */
#include "gui/pages/panels/rig_model.h"

rig_model::~rig_model() = default;

int rig_model::columnCount(const QModelIndex& parent) const
{
    return !parent.isValid() || parent.column() == 0 ? 2 : 1;
}
