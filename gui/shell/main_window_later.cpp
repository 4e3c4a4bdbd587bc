// Slots of operations that later parts of the shell build: navigation, search, copy and
// paste, validation, device operations, the debugger, reports, exports and help. Each keeps
// the idle rule of every slot and does nothing else until its operation exists.
#include "gui/shell/main_window.h"

#include "zelta7/cnumber.h"

void main_window::on_deb_start_dev()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_deb_start_emul()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_deb_start()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_deb_pause()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_deb_stop()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_deb_step()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_deb_nav()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_rem_pnts()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_deb_timer()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_terminate_timer()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_deb_pulse_timer()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_add_point()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_add_watch(int, int)
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_add_watch()
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}

void main_window::on_set_hand_value(cnumber& c, const QString& value, const QString& text)
{
    if (device_operation_running())
        return;
    idle_scope idle(*this);
}
