/*
 * Draws and hit-tests one link item between two block items, or the rubber band while a new link
 * is dragged. The item's geometry is either the router's route_path or a straight segment from the
 * source's output end to the target's input end. set_path swaps the route and first asks the scene
 * to drop the junctions the old route made. Joining and leaving a scene are reported to the
 * program_scene through item_joined and item_left, from the destructor as well. paint chooses a
 * pen from the source's shape, the source's debugger watch and the selection, stores the path it
 * drew in the item, then adds the halo, the head and the junction dots.
 */
#include "gui/pages/program/program_arrow.h"

#include "common/float_equal.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_scene.h"
#include "zelta7/debugger/watch_texts.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QGraphicsSceneHoverEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>

namespace {

// The shapes whose links are drawn their own way.
enum : std::uint32_t { link_from_none = 0, link_from_rect = 2, link_from_goto = 3, link_from_if = 4,
                       // These values match the dtype shapes a block item uses: 0 for a plain
                       // function block, 2 to 5 for the rect, goto, if and dyn_if flow nodes.
                       link_from_dyn_if = 5 };

// Status bits of a value that is not plain: out of range, invalid, not set, faulty module.
constexpr std::int32_t not_plain_bits = 0xE204;

// True for an input that a jump lands on: every input of a goto or dynamic goto, and every input
// but the first of the two conditional gotos. OP_IF_GOTO input 0 gives false and input 1 gives
// true.
bool jump_target(std::uint32_t opcode, int input)
{
    return opcode == OP_GOTO || opcode == OP_DYN_GOTO
        || ((opcode == OP_IF_GOTO || opcode == OP_DYN_IF_GOTO) && input != 0);
}

} // namespace

// The path starts as the straight segment between the two pin ends, so both blocks must be
// non-null here. The item is cached in device coordinates, so boundingRect has to cover everything
// paint draws.
program_arrow::program_arrow(program_block* from, program_block* to, int in, int out)
    : source(from), target(to), input(in), output(out), is_link(1)
{
    setAcceptHoverEvents(true);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    setFlag(ItemIsSelectable, true);
    setFlag(ItemSendsGeometryChanges, true);
    setPath(straight_path());
}

// The rubber band has the same block at both ends and input -1. It is neither selectable nor
// cached, and its path is not set here.
program_arrow::program_arrow(program_block* block, QPointF from, QPointF to, int out)
    : source(block), target(block), input(-1), output(out), is_link(0), start(from), end(to)
{
    setAcceptHoverEvents(true);
}

program_arrow::~program_arrow()
{
    // Deleted while on a scene, the arrow leaves it without a scene change.
    if (auto* s = dynamic_cast<program_scene*>(scene()))
        s->item_left(this);
}

// Both ends are mapped from each block's own coordinates into the arrow's, so the segment matches
// the blocks' positions only at the moment of the call.
QPainterPath program_arrow::straight_path() const
{
    QPainterPath path;
    path.moveTo(mapFromItem(source, source->output_end(output)));
    path.lineTo(mapFromItem(target, target->input_end(input)));
    return path;
}

// The scene drops the junctions for the old route_cells before the path changes. route_cells
// itself is left for the router to rewrite. Off a scene, only the junction dots are cleared.
void program_arrow::set_path(QPainterPath path)
{
    if (auto* s = dynamic_cast<program_scene*>(scene()))
        s->drop_junctions(route_cells);
    junctions.clear();
    route_path = path;
    setPath(route_path);
}

QPainterPath program_arrow::base_path() const
{
    return route_path.isEmpty() ? straight_path() : route_path;
}

// simplified merges the overlapping parts of the stroke, so a route that crosses itself still
// gives one area for contains().
QPainterPath program_arrow::shape() const
{
    QPainterPathStroker stroker;
    stroker.setWidth(20);
    return stroker.createStroke(base_path()).simplified();
}

QRectF program_arrow::boundingRect() const
{
    // The base class would derive the rectangle from the hit area alone: a jump's curve, drawn
    // away from the link it stands for, would be cut off by the item's cache.
    const QRectF hit = base_path().controlPointRect().adjusted(-10, -10, 10, 10);
    // The margin is half the pen width, at least 5, plus 1, taken around what the last paint
    // stored with setPath. The 12-wide goto pen gives 7, and a 1-wide pen gives 6.
    const double margin = std::max(pen().widthF() / 2, 5.0) + 1;
    return hit.united(path().controlPointRect().adjusted(-margin, -margin, margin, margin));
}

// ItemSceneChange arrives while scene() is still the old scene, so the arrow leaves that one.
// ItemSceneHasChanged arrives once the new scene is set, so the arrow joins it. A move between two
// scenes therefore does both.
QVariant program_arrow::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemSceneChange) {
        if (auto* s = dynamic_cast<program_scene*>(scene()))
            s->item_left(this);
    } else if (change == ItemSceneHasChanged) {
        if (auto* s = dynamic_cast<program_scene*>(scene()))
            s->item_joined(this);
    }
    return QGraphicsPathItem::itemChange(change, value);
}

void program_arrow::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    update();
    QGraphicsPathItem::hoverEnterEvent(event);
}

// The top override cursor is replaced by an arrow cursor. hovered is rechecked against the 20-wide
// shape at every move, and the repaint switches to the light grey pen.
void program_arrow::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    QGuiApplication::restoreOverrideCursor();
    QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
    hovered = shape().contains(event->lastPos());
    update();
    QGraphicsPathItem::hoverMoveEvent(event);
}

void program_arrow::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    hovered = false;
    update();
    QGraphicsPathItem::hoverLeaveEvent(event);
}

void program_arrow::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The selection is shown by the halo, not by the base class's frame.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~QStyle::State_Selected;

    QPen pen(Qt::black);
    pen.setWidthF(1.0);
    QColor colour(Qt::black);
    const auto* s = dynamic_cast<const program_scene*>(scene());
    const ::subprogram* sub = s ? s->subprogram() : nullptr;
    const zelta7* root = sub ? sub->root() : nullptr;
    // While the debugger runs, every link is drawn 3 wide. With debug values shown, the colour
    // comes from the trace colours only when the source's watch value is 1 or 0 and the value is
    // plain. A value of 1 with status 0 takes trace_1_color.
    if (root && root->debug.run_state != debug_data::not_running) {
        const watch& w = source->debug_watch;
        const std::string text = watch_value_text(w.str_f, w.status, cnumber());
        // Plain means no not_plain_bits are set in the status, or the value's text equals status
        // text 2.
        const bool ok = (w.status & not_plain_bits) == 0 || text == watch_status_text(2);
        pen.setWidthF(3.0);
        const schema_settings view = s->settings();
        if (view.show_dbg_values) {
            if (float_equal(w.value, 1.0f) && ok)
                colour = color565_to_qcolor(view.trace_1_color);
            else if (float_equal(w.value, 0.0f) && ok)
                colour = color565_to_qcolor(view.trace_0_color);
        }
    }
    // For a link, the shape switch below may replace this colour again: dark yellow for goto and
    // dyn_if, blue for output 0 of an if.
    pen.setColor(hovered ? QColor(Qt::lightGray) : colour);

    // The rubber band is drawn along its own path with this pen alone, with no head, halo or dots.
    if (!is_link) {
        painter->save();
        painter->setPen(pen);
        painter->drawPath(path());
        painter->restore();
        return;
    }

    painter->save();
    const bool highlighted = isSelected() || source->isSelected() || target->isSelected();
    // Goto and dyn_if links become 12-wide dotted dark yellow. An if's output 0 turns blue, and
    // its output 1 widens to 3 and keeps its colour. Rect links widen to 3.
    switch (source->dtype.value()) {
    case link_from_goto:
    case link_from_dyn_if:
        pen.setColor(Qt::darkYellow);
        pen.setWidthF(12.0);
        pen.setStyle(Qt::DotLine);
        break;
    case link_from_if:
        if (output == 0)
            pen.setColor(Qt::blue);
        else if (output == 1)
            pen.setWidthF(3.0);
        break;
    case link_from_rect:
        pen.setWidthF(3.0);
        break;
    default:
        break;
    }

    QPointF p;
    QPointF q;
    QPainterPath drawn;
    // p and q stay at (0, 0) for the curve. In draw_head the length is then zero, the angle is
    // NaN, no direction matches and no head is drawn.
    if (source->dtype.value() == link_from_none && jump_target(target->type.value(), input)) {
        // A jump is drawn as a curve over the source's top edge, without a head.
        const QPointF e = mapFromItem(target, target->input_end(input));
        pen.setColor(QColor(198, 206, 230, 255));
        pen.setWidthF(10.0);
        const QPointF from = mapFromItem(source, QPointF(20, 0));
        drawn.moveTo(from);
        // The control point lies 200 units above a point 20 units in from the source's top-left
        // corner, so the curve rises over the block before it falls to the input.
        drawn.quadTo(QPointF(from.x(), from.y() - 200), e);
        pen.setStyle(Qt::DashDotLine);
    } else if (!route_path.isEmpty()) {
        painter->setRenderHint(QPainter::Antialiasing, false);
        drawn = route_path;
        const int n = drawn.elementCount();
        q = drawn.elementAt(n - 1);
        if (n > 1)
            p = drawn.elementAt(n - 2);
    } else {
        painter->setRenderHint(QPainter::Antialiasing, true);
        p = mapFromItem(source, source->output_end(output));
        q = mapFromItem(target, target->input_end(input));
        drawn.moveTo(p);
        drawn.lineTo(q);
    }

    // The halo is drawn first, 3.7 wide, and the normal pen paints over it. Only the pale edge
    // shows around the link and its head.
    if (highlighted) {
        // Drawn directly rather than through the item's pen: storing a second pen in the item
        // at every paint would ask for the next paint, for as long as the link stays selected.
        const QPen halo(QColor(150, 210, 255, 255), 3.7);
        painter->setPen(halo);
        painter->setBrush(brush());
        painter->drawPath(drawn);
        draw_head(painter, p, q);
    }
    // The drawn path is stored in the item, so boundingRect's second rectangle covers a jump's
    // curve. The base class paints with this pen and the option with the selection state cleared.
    setPen(pen);
    setPath(drawn);
    QGraphicsPathItem::paint(painter, &plain, widget);
    // The head is filled solid black whatever colour the line has.
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    draw_head(painter, p, q);

    // Each junction is a 5-wide dot at its grid node, mapped from scene coordinates into the
    // arrow's.
    if (s) {
        QPen dot(Qt::black);
        dot.setWidthF(5.0);
        painter->setPen(dot);
        for (int node : junctions)
            painter->drawPoint(mapFromScene(s->grid.point_of(node)));
    }
    painter->restore();
}

// Only axis-aligned segments get a head; any diagonal angle matches none of the four cases. For p
// (0, 0) and q (50, 0), the cosine is (0 - 50) / 50 = -1, the angle is 180, and the rightwards
// head's tips sit 10 behind q at ±5.
void program_arrow::draw_head(QPainter* painter, const QPointF& p, const QPointF& q)
{
    static const QPointF rightwards[] = {QPointF(-10, 5), QPointF(0, 0), QPointF(-10, -5)};
    static const QPointF leftwards[] = {QPointF(10, 5), QPointF(0, 0), QPointF(10, -5)};
    static const QPointF downwards[] = {QPointF(-5, -10), QPointF(0, 0), QPointF(5, -10)};
    static const QPointF upwards[] = {QPointF(-5, 10), QPointF(0, 0), QPointF(5, 10)};

    const double length = std::hypot(q.x() - p.x(), q.y() - p.y());
    // The factor turns radians into degrees. acos alone gives 0 to 180, so a vertical segment
    // comes out as 90 in both directions until the next test separates them.
    double angle = std::acos((p.x() - q.x()) / length) * 57.29577951308232;
    // A vertical segment running upwards (p below q on screen) gets -90 and the upwards head.
    if (p.x() == q.x() && p.y() > q.y())
        angle = -angle;
    const QPointF* head = nullptr;
    if (angle == 180)
        head = rightwards;
    else if (angle == 0)
        head = leftwards;
    else if (angle == 90)
        head = downwards;
    else if (angle == -90)
        head = upwards;
    painter->save();
    // After the translation, each head's tip at (0, 0) lands exactly on q.
    painter->translate(q);
    if (head)
        painter->drawConvexPolygon(head, 3);
    painter->restore();
}
