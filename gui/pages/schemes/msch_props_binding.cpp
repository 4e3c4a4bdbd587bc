#include "gui/pages/schemes/msch_props_editor.h"

void msch_props_editor::load(unit&) {}

void msch_props_editor::store(unit&) {}
