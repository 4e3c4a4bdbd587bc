// Hot-load verification: the block history a processor holds, the objects whose change needs
// a cold restart, and the two menu checks.
#include "gui/shell/main_window.h"

#include "zelta7/history/history_data.h"

std::unique_ptr<history_data> main_window::read_history_from_device(module_unit* device, const std::string& title)
{
    idle_scope idle(*this);
    (void)device;
    (void)title;
    return std::make_unique<history_data>();
}

bool main_window::hot_blocks_dlg(std::vector<unit*> objects, bool show_go_on, bool show_select)
{
    idle_scope idle(*this);
    (void)show_go_on;
    (void)show_select;
    return objects.empty();
}

void main_window::on_hot_blocks_self()
{
    idle_scope idle(*this);
}

void main_window::on_hot_blocks_dev()
{
    idle_scope idle(*this);
}
