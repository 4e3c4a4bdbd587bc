// Slots of operations that later parts of the shell build: navigation, search, copy and
// paste, validation, device operations, the debugger, reports, exports and help. Each keeps
// the idle rule of every slot and does nothing else until its operation exists.
#include "gui/shell/main_window.h"

#include "zelta7/cnumber.h"

void main_window::on_export_usb()
{
    idle_scope idle(*this);
}

void main_window::on_export_usb_all()
{
    idle_scope idle(*this);
}

void main_window::on_report()
{
    idle_scope idle(*this);
}

void main_window::on_export_conf()
{
    idle_scope idle(*this);
}

void main_window::on_import_conf()
{
    idle_scope idle(*this);
}

void main_window::on_generate_conf()
{
    idle_scope idle(*this);
}

void main_window::on_deb_start_dev()
{
    idle_scope idle(*this);
}

void main_window::on_deb_start_emul()
{
    idle_scope idle(*this);
}

void main_window::on_deb_start()
{
    idle_scope idle(*this);
}

void main_window::on_deb_pause()
{
    idle_scope idle(*this);
}

void main_window::on_deb_stop()
{
    idle_scope idle(*this);
}

void main_window::on_deb_step()
{
    idle_scope idle(*this);
}

void main_window::on_deb_nav()
{
    idle_scope idle(*this);
}

void main_window::on_rem_pnts()
{
    idle_scope idle(*this);
}

void main_window::on_deb_timer()
{
    idle_scope idle(*this);
}

void main_window::on_terminate_timer()
{
    idle_scope idle(*this);
}

void main_window::on_deb_pulse_timer()
{
    idle_scope idle(*this);
}

void main_window::on_add_point()
{
    idle_scope idle(*this);
}

void main_window::on_add_watch(int, int)
{
    idle_scope idle(*this);
}

void main_window::on_add_watch()
{
    idle_scope idle(*this);
}

void main_window::on_set_hand_value(cnumber& c, const QString& value, const QString& text)
{
    idle_scope idle(*this);
}
