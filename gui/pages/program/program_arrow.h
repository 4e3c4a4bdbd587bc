// One link of a block diagram: from an output of one block item to an input of another, drawn
// along the route the scene's router found for it (or straight while it has none), with its
// head at the input, coloured by the shapes it joins and, while the debugger runs, by the value
// of its source. The same class draws the rubber band that follows the mouse while the user
// drags a new link out of an output.
#pragma once

#include <QGraphicsPathItem>
#include <QObject>
#include <QPainterPath>
#include <QPointF>

#include <vector>

class program_block;

class program_arrow : public QObject, public QGraphicsPathItem {
    Q_OBJECT
public:
    // A link from output `out` of source to input `in` of target, drawn straight until routed.
    program_arrow(program_block* source, program_block* target, int in, int out);
    // The rubber band from output `out` of block, which the scene draws from start to the mouse.
    program_arrow(program_block* block, QPointF start, QPointF end, int out);
    ~program_arrow() override;

    // Replaces the route: the scene first drops the junctions the old route made, then the
    // item takes the path. An empty path makes the link straight again.
    void set_path(QPainterPath path);
    // The route, or the straight segment between the two pin ends while there is none.
    QPainterPath base_path() const;

    // 20 units wide around the route or the straight segment (never around a drawn curve).
    QPainterPath shape() const override;
    // The hit area and what the last paint drew (a jump's curve, heads and halo).
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The head at q of a last segment from p to q, drawn only when the segment runs exactly
    // along an axis.
    static void draw_head(QPainter* painter, const QPointF& p, const QPointF& q);

    program_block* const source;
    program_block* const target;
    // The input on target; -1 for the rubber band.
    const int input;
    const int output;
    // 1 for a link, 0 for the rubber band.
    const int is_link;
    // Where the rubber band's drag started, and its second point; (0, 0) for a link.
    const QPointF start;
    const QPointF end;
    // What the router wrote: the path, the lattice cells the route takes, the cells its path
    // was drawn from, its first and last cell (-1 when none), and the cells where it parts
    // from another route of the same source (drawn as dots).
    QPainterPath route_path;
    std::vector<int> route_cells;
    std::vector<int> route_nodes;
    int route_first = -1;
    int route_last = -1;
    std::vector<int> junctions;
    // The mouse is inside the arrow's shape.
    bool hovered = false;

protected:
    // The scene keeps its arrows in the order they joined it.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    QPainterPath straight_path() const;
};
