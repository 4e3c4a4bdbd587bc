/*
 * A rectangle item that starts empty at the anchor and paints itself as a dashed blue outline;
 * save and restore keep that pen away from other items.
 */
#include "gui/pages/program/program_lasso.h"

#include <QPainter>
#include <QPen>

program_lasso::program_lasso(QPointF anchor) : QGraphicsRectItem(QRectF(anchor, anchor)), anchor_(anchor) {}

program_lasso::~program_lasso() = default;

void program_lasso::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    QPen pen(Qt::blue);
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    painter->drawRect(rect());
    painter->restore();
}
