#include "gui/dialogs/dout_formula_edit.h"

bool edit_dout_formula(QWidget*, dout_formula&, zelta7*)
{
    return false;
}
