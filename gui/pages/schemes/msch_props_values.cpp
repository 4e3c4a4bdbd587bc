#include "gui/pages/schemes/msch_props_editor.h"

void msch_props_editor::fill_element() {}

void msch_props_editor::apply_element_property(msch_element&, QtProperty*) {}

void msch_props_editor::on_change(QtProperty*, const QVariant&) {}

void msch_props_editor::update_geometry() {}
