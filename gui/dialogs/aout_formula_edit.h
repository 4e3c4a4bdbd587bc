// Editing an analog output's formula in the formula dialog: the one way the pages open it.
#pragma once

#include <optional>
#include <string>

class QWidget;
class program;

// Runs the analog output formula dialog, modal over parent, on text with the completions of
// prog; the edited text when the user accepts it, nothing otherwise.
std::optional<std::string> edit_aout_formula(QWidget* parent, const std::string& text, const program* prog);
