// The editor pages of the program: one row per page in the editor registry, in the order the
// main window creates them. Called once by main before the window is made; a registrar object
// in the static GUI library would be dropped by the linker, as nothing names it.
#pragma once

void register_editor_pages();
