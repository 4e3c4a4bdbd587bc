#include "gui/pages/program/subprogram_editor.h"

#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

subprogram_editor::subprogram_editor(QWidget* parent, bool dialog) : QWidget(parent), dialog_mode(dialog) {}

subprogram_editor::~subprogram_editor() = default;

::subprogram* subprogram_editor::subprogram() const
{
    return dynamic_cast<::subprogram*>(bound());
}

void subprogram_editor::emit_point_added()
{
    const zelta7* r = root();
    if (r && r->debug.run_state != debug_data::not_running)
        emit breakpoint_added();
    if (::subprogram* sub = subprogram())
        emitter().notify(*sub, 1);
}
