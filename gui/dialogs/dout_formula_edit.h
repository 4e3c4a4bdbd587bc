// Editing a discrete output's formula in the formula dialog: the one way the pages open it.
#pragma once

class QWidget;
class dout_formula;
class zelta7;

// Runs the discrete output formula dialog, modal over parent, on formula (the caller's copy)
// with the channels and processor of root; true when the user accepted, formula then holding
// the edited formula (also after a cancel, the dialog edits formula in place: hand in a copy).
bool edit_dout_formula(QWidget* parent, dout_formula& formula, zelta7* root);
