#include "gui/pages/schemes/msch_props_editor.h"

QAbstractItemModel* msch_props_editor::signal_model(QtProperty* p)
{
    return props_editor::signal_model(p);
}

bool msch_props_editor::signal_allows_empty(QtProperty* p)
{
    return props_editor::signal_allows_empty(p);
}

QString msch_props_editor::signal_pattern(QtProperty* p)
{
    return props_editor::signal_pattern(p);
}
