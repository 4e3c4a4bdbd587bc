// Skeleton: the check comes with the password work.
#include "gui/dialogs/input_pass_dlg.h"

namespace Ui {
class input_pass_dlg {};
} // namespace Ui

input_pass_dlg::input_pass_dlg(QWidget* parent, const version& ver) : QDialog(parent), version_(ver) {}

input_pass_dlg::~input_pass_dlg() = default;

void input_pass_dlg::on_check()
{
    accept();
}

bool check_device_password(QWidget*, protocol&, module_unit&)
{
    return true;
}
