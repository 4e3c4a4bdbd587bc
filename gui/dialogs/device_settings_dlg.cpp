// Skeleton: the dialog's form and operations come with its own work.
#include "gui/dialogs/device_settings_dlg.h"

#include "zelta7/zelta7.h"

namespace Ui {
class device_settings_dlg {};
} // namespace Ui

device_settings_dlg::device_settings_dlg(QWidget* parent, zelta7* root) : QDialog(parent), root_(root) {}

device_settings_dlg::~device_settings_dlg() = default;

module_unit* device_settings_dlg::selected_module() const
{
    return &root_->cpu;
}

void device_settings_dlg::update_controls() {}
void device_settings_dlg::on_change_parameters() {}
void device_settings_dlg::on_change_module(int) {}
void device_settings_dlg::on_write_current_time() {}
void device_settings_dlg::on_write_time() {}
void device_settings_dlg::on_read_time() {}
void device_settings_dlg::on_timer() {}
void device_settings_dlg::on_clear_event_archive() {}
void device_settings_dlg::on_clear_stat() {}
void device_settings_dlg::on_clear_trends() {}
void device_settings_dlg::on_write_pass() {}
void device_settings_dlg::on_read_pass() {}
void device_settings_dlg::on_write_pass_proc() {}
void device_settings_dlg::on_read_pass_proc() {}
void device_settings_dlg::on_help() {}
