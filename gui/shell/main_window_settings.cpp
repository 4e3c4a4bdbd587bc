#include "gui/shell/main_window.h"

void main_window::read_settings() {}

void main_window::restore_win_state() {}

void main_window::save_win_state() {}

void main_window::write_settings() {}
