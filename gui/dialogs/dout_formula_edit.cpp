/*
 * Runs the formula dialog on formula and reports acceptance; edits land in formula either way.
 */
#include "gui/dialogs/dout_formula_edit.h"

#include "gui/dialogs/dout_formula_dlg.h"
#include "gui/framework/user_input.h"

bool edit_dout_formula(QWidget* parent, dout_formula& formula, zelta7* root)
{
    dout_formula_dlg dlg(parent, &formula, root);
    return run_dialog(dlg) == QDialog::Accepted;
}
