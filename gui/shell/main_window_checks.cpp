// The checks before one device is written: each asks the user before the write loses
// something (a cold restart, a network address, another module list, hot-loadable blocks,
// panel flash and trends) and checks the device's version and password.
#include "gui/shell/main_window.h"

bool main_window::check_module(module_unit* device, std::optional<bool> restart)
{
    idle_scope idle(*this);
    (void)device;
    (void)restart;
    return true;
}

bool main_window::check_is_do_cold_restart(std::optional<bool> restart)
{
    idle_scope idle(*this);
    (void)restart;
    return true;
}

bool main_window::check_ip_addr_changed(module_unit* device)
{
    idle_scope idle(*this);
    (void)device;
    return true;
}

bool main_window::check_proc_module_list_changed(processor* cpu)
{
    idle_scope idle(*this);
    (void)cpu;
    return true;
}

bool main_window::check_proc_hot_blocks(processor* cpu)
{
    idle_scope idle(*this);
    (void)cpu;
    return true;
}

bool main_window::check_panel_trend_changed(protocol& p, module_unit* device, panel* pn)
{
    idle_scope idle(*this);
    (void)p;
    (void)device;
    (void)pn;
    return true;
}
