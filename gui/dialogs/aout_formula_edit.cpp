/*
 * Runs the dialog modally; only an Accepted result returns its text, trimmed of leading white
 * space, anything else nullopt.
 */
#include "gui/dialogs/aout_formula_edit.h"

#include "gui/dialogs/aout_formula_dlg.h"
#include "gui/framework/user_input.h"

std::optional<std::string> edit_aout_formula(QWidget* parent, const std::string& text, const program* prog)
{
    aout_formula_dlg dlg(parent, text, prog);
    if (run_dialog(dlg) != QDialog::Accepted)
        return std::nullopt;
    return dlg.text();
}
