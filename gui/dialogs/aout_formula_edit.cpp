#include "gui/dialogs/aout_formula_edit.h"

std::optional<std::string> edit_aout_formula(QWidget*, const std::string&, const program*)
{
    return std::nullopt;
}
