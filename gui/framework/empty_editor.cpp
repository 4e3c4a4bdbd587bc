/*
 * Makes its emitter at once from itself, which reaches a window only through a parent given here.
 */
#include "gui/framework/empty_editor.h"

empty_editor::empty_editor(QWidget* parent) : QScrollArea(parent)
{
    make_emitter(this);
}
