#include "gui/shell/main_window.h"

void main_window::update_memory_status() {}

void main_window::update_scheme_background_label() {}

void main_window::update_scheme_elements_label() {}
