// Skeleton: accepts the settings unchanged until the dialog's form exists.
#include "gui/dialogs/exch_params_dlg.h"

exch_params_dlg::exch_params_dlg(QWidget* parent, const exch_params& settings, bool processor,
                                 const version& ver, bool fixed)
    : QDialog(parent), settings_(settings), processor_(processor), version_(ver), fixed_(fixed)
{
}

exch_params_dlg::~exch_params_dlg() = default;

void exch_params_dlg::on_rs485() {}
void exch_params_dlg::on_ethernet() {}
void exch_params_dlg::on_use_addr() {}

void exch_params_dlg::on_ok()
{
    accept();
}

void exch_params_dlg::on_cancel()
{
    reject();
}
