// Device read, write and verify: the window's side of the main road, and the frame every
// device operation of the window shares (idle flag, operation timer, progress dialog as the
// protocol's hook, block-store backup).
#include "gui/shell/main_window.h"

#include <QCoreApplication>
#include <QEventLoop>

main_window::device_operation_scope::device_operation_scope(main_window& w)
    : window_(w), was_(w.device_operation_)
{
    window_.device_operation_ = true;
    if (!was_)
        window_.update_actions();
}

main_window::device_operation_scope::~device_operation_scope()
{
    window_.device_operation_ = was_;
    if (!was_) {
        try {
            window_.update_actions();
        } catch (...) {
            // The actions follow again on the next change of the tree's item; an error here
            // must not replace the one that may be leaving the operation.
        }
    }
}

void main_window::on_timer()
{
    idle_scope idle(*this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void main_window::read()
{
    idle_scope idle(*this);
}

void main_window::write()
{
    idle_scope idle(*this);
}

void main_window::read_all()
{
    idle_scope idle(*this);
}

void main_window::write_all()
{
    idle_scope idle(*this);
}

void main_window::verify()
{
    verify(false);
}

int main_window::verify(bool is_debug)
{
    idle_scope idle(*this);
    (void)is_debug;
    return -1;
}

void main_window::verify_report()
{
    idle_scope idle(*this);
}

void main_window::read_module(module_unit* device)
{
    idle_scope idle(*this);
    (void)device;
}

void main_window::write_module(module_unit* device, std::optional<bool> restart)
{
    idle_scope idle(*this);
    (void)device;
    (void)restart;
}

void main_window::write_module(module_unit* device)
{
    write_module(device, std::nullopt);
}
