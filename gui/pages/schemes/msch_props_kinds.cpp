#include "gui/pages/schemes/msch_props_editor.h"

void msch_props_editor::show_kind_properties() {}

void msch_props_editor::update_properties() {}
