/*
 * Each margin widget asks the editor for its width and hands its painting to the editor, so all
 * the state behind the margins lives in sub_code_editor. The break-point margin and the fold
 * margin track the mouse and pass their clicks on to the editor.
 */
#include "gui/pages/program/code_margins.h"

#include "gui/pages/program/sub_code_editor.h"

#include <QEvent>
#include <QMouseEvent>

code_margin::code_margin(sub_code_editor* e) : QWidget(e), editor(e) {}

QSize code_margin::sizeHint() const
{
    // Only the width is asked for; the height comes from wherever the editor places the margin.
    return QSize(margin_width(), 0);
}

int LineValueArea::margin_width() const
{
    return editor->value_area_width();
}

void LineValueArea::paintEvent(QPaintEvent* event)
{
    editor->paint_value_area(event);
}

bool LineValueArea::event(QEvent* event)
{
    // Swallowing every ToolTip event keeps this margin from showing a tooltip of its own.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::event(event);
}

LinePointArea::LinePointArea(sub_code_editor* e) : code_margin(e)
{
    setAttribute(Qt::WA_MouseTracking);
}

int LinePointArea::margin_width() const
{
    return editor->point_area_width();
}

void LinePointArea::paintEvent(QPaintEvent* event)
{
    editor->paint_point_area(event);
}

void LinePointArea::mousePressEvent(QMouseEvent* event)
{
    // buttons() reads the buttons held down during the press. A left press toggles the point of
    // the line text under the cursor, and only where line_at finds a line; a right press opens the
    // context menu.
    if ((event->buttons() & Qt::LeftButton) && editor->line_at(event->pos()) != -1)
        editor->toggle_point(editor->line_text_at(event->pos()));
    else if (event->buttons() & Qt::RightButton)
        editor->on_context_menu(event->pos());
    // Repainted after any press, whatever it did.
    update();
}

int LineNumberArea::margin_width() const
{
    return editor->number_area_width();
}

void LineNumberArea::paintEvent(QPaintEvent* event)
{
    editor->paint_number_area(event);
}

LineWrapArea::LineWrapArea(sub_code_editor* e) : code_margin(e)
{
    setAttribute(Qt::WA_MouseTracking);
}

int LineWrapArea::margin_width() const
{
    return editor->wrap_area_width();
}

void LineWrapArea::paintEvent(QPaintEvent* event)
{
    editor->paint_wrap_area(event);
}

void LineWrapArea::mousePressEvent(QMouseEvent* event)
{
    // Unlike the point margin, this reads button(), the single button that caused the press.
    if (event->button() == Qt::LeftButton)
        editor->on_change_wrap(event->pos());
    else if (event->button() == Qt::RightButton)
        editor->on_wrap_context_menu(event->pos());
    update();
}
