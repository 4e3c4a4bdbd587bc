#include "gui/pages/schemes/msch_props_editor.h"

msch_props_editor::msch_props_editor(object_props* tree, msch_screen_editor* page)
    : props_editor(tree), tree_(tree), page_(page)
{
}

void msch_props_editor::load(unit&) {}

void msch_props_editor::store(unit&) {}

void msch_props_editor::update_geometry() {}
