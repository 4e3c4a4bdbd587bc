// New blocks dragged onto a program scene: flow shapes, catalogue blocks and blocks of a
// channel, regulator or table, with the preview that follows the cursor; and the scene's
// background: its colour, the dotted grid and the overlaps of a preview or a moving block.
#include "gui/pages/program/program_scene.h"

#include "common/string_case.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/program/program_block.h"
#include "zelta7/cnumber.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>

#include <cmath>
#include <stdexcept>

namespace {

// Returns the dragged payload's text, or an empty string when the event carries no MIME data at
// all.
std::string dragged_text(const QGraphicsSceneDragDropEvent* event)
{
    return event->mimeData() ? to_std_string(event->mimeData()->text()) : std::string();
}

} // namespace

// The order of the tests decides the kind. A flow-shape key wins over a catalogue key, and both
// win over a reference name. A reference needs either a channel group below channel_codes with an
// index, or the regulator or table group with any index. Text that cnumber::parse rejects with
// out_of_range falls through to the default target, whose kind is other. A reference target
// carries value 0; the name is taken again from the text at the drop.
program_scene::drop_target program_scene::classify_drop(const std::string& text)
{
    if (const tagged_enum_row* row = block_diagram_type::try_find_key(text))
        return {drop_kind::shape, row->value};
    if (const block_info* row = block_type::try_find_key(text))
        return {drop_kind::algorithm, row->value};
    try {
        // Lower-case text is parsed in its upper-case form, so both spellings classify alike.
        const cnumber r = cnumber::parse(to_upper(text));
        if ((r.index != cnumber::none && r.group < cnumber::channel_codes) || r.group == cnumber::regulator_code
            || r.group == cnumber::table_code)
            return {drop_kind::reference, 0};
    } catch (const std::out_of_range&) {
    }
    return {};
}

// While debugging, the event keeps the acceptance it came with. Otherwise the text is kept in
// drag_text, which drawBackground compares with block names to colour the preview.
void program_scene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    if (debugging())
        return;
    drag_text = dragged_text(event);
    event->setAccepted(classify_drop(drag_text).kind != drop_kind::other);
}

void program_scene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // Accepted as the scene accepts an enter, without asking the items.
    QGraphicsScene::dragEnterEvent(event);
    // The preview's size is that of a fresh block of the dragged catalogue type. Shapes and
    // references borrow the size of the first catalogue type.
    const block_info* row = block_type::try_find_key(dragged_text(event));
    const std::uint32_t algorithm = row != nullptr ? row->value : block_type_definition::values().front().value;
    // A block with no scene and no name, built only to be measured.
    const program_block preview(nullptr, block_type(algorithm), std::string());
    const QSizeF size = preview.area_rect().size();
    // The corner is placed so the cursor sits at the preview's centre. With a 100x60 preview and
    // the cursor at (30, 200), the corner is (-20, 170); in a scene rect starting at (0, 0) it is
    // clamped to (0, 170).
    QPointF corner = event->scenePos() - QPointF(size.width() / 2, size.height() / 2);
    const QRectF bounds = sceneRect();
    // Only the corner is clamped, so a preview near the right or bottom edge can still reach past
    // the scene rect.
    if (!bounds.contains(corner))
        corner = QPointF(qBound(bounds.left(), corner.x(), bounds.right()), qBound(bounds.top(), corner.y(), bounds.bottom()));
    drop_rect = QRectF(corner, size);
    // The whole scene is repainted so the background redraws the preview and its overlaps at the
    // new place.
    update(sceneRect());
}

void program_scene::dragLeaveEvent(QGraphicsSceneDragDropEvent* event)
{
    // A null drop_rect tells drawBackground to draw no preview.
    drop_rect = QRectF();
    update(sceneRect());
    QGraphicsScene::dragLeaveEvent(event);
}

void program_scene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    // refuse clears the preview without accepting the event, so the drop counts as refused.
    const auto refuse = [this] {
        drop_rect = QRectF();
        update(sceneRect());
    };
    if (debugging()) {
        refuse();
        return;
    }
    // The last preview rect is checked against every block except comments. Any overlap refuses
    // every kind of drop, existing references included.
    for (const program_block* b : blocks())
        if (!b->is_comment() && b->area_rect().intersects(drop_rect)) {
            refuse();
            return;
        }
    const std::string text = dragged_text(event);
    const drop_target target = classify_drop(text);
    // Catalogue blocks and new reference blocks land at the preview's corner moved by (80, 40).
    // Shapes land at the cursor instead.
    const QPointF place = drop_rect.topLeft() + QPointF(80, 40);
    switch (target.kind) {
    case drop_kind::shape: {
        // A shape becomes an OP_NONE block carrying the dragged diagram type. Unlike the other
        // kinds, it is neither snapped nor routed, and it pushes its own undo snapshot.
        program_block* b = add_block(OP_NONE);
        b->set_diagram_type(block_diagram_type(target.value));
        b->setPos(event->scenePos());
        drop_rect = QRectF();
        emit element_changed(b);
        push_undo();
        event->accept();
        return;
    }
    case drop_kind::algorithm: {
        // At or above block_limit the user is asked; answering No refuses the drop.
        if (static_cast<int>(blocks().size()) >= block_limit && confirm_block_limit() == QMessageBox::No) {
            refuse();
            return;
        }
        program_block* b = add_block(target.value);
        b->setPos(place);
        drop_rect = QRectF();
        select_item(b);
        // Snapping comes before routing, so the links are laid out to the snapped position.
        snap_to_grid(snap_step(), snap_on(), {b});
        b->route_pending = true;
        // Routing takes the drop's snapshot.
        on_route_moved();
        emit element_changed(b);
        event->accept();
        // Numbering is redone after the new block is in the scene and accepted.
        renumber_blocks();
        return;
    }
    case drop_kind::reference: {
        // The reference name is upper-cased. A block that already bears it is selected and centred
        // rather than added a second time.
        const std::string name = to_upper(text);
        for (program_block* b : blocks())
            if (b->name == name) {
                select_by_name(name);
                drop_rect = QRectF();
                if (QGraphicsView* view = first_view())
                    view->centerOn(b);
                emit element_changed(b);
                push_undo();
                event->accept();
                return;
            }
        // With no such block, an empty OP_NONE block is added, snapped and given the reference
        // name.
        program_block* b = add_block(OP_NONE);
        b->setPos(place);
        snap_to_grid(snap_step(), snap_on(), {b});
        drop_rect = QRectF();
        // Named before the routing takes the drop's snapshot.
        b->name = name;
        b->update_tooltip();
        b->route_pending = true;
        on_route_moved();
        // Unlike the catalogue case, the signal names no block here.
        emit element_changed(nullptr);
        event->accept();
        return;
    }
    case drop_kind::other:
        refuse();
        return;
    }
}

// ---- background -----------------------------------------------------------------------------

void program_scene::drawBackground(QPainter* painter, const QRectF& rect)
{
    // The painter state is saved so that the grid pen and overlap brushes do not carry over to
    // later drawing.
    painter->save();
    const schema_settings view = settings();
    const QBrush fill(color565_to_qcolor(view.bg_color), Qt::SolidPattern);
    // The brush is set only when the settings' colour differs, since setting a background brush
    // makes Qt repaint the scene background.
    if (backgroundBrush() != fill)
        setBackgroundBrush(fill);
    // The base class fills the exposed rect with the background brush.
    QGraphicsScene::drawBackground(painter, rect);

    QPen dots(Qt::blue);
    dots.setWidthF(0.4);
    dots.setStyle(Qt::DotLine);
    painter->setPen(dots);
    if (view.has_grid) {
        // The grid spans route_grid's fixed scene size, not sceneRect().
        const double step = effective_grid_step(view.grid_step);
        const double width = route_grid::scene_width;
        const double height = route_grid::scene_height;
        // Only the lines of the exposed part: the others would draw nothing.
        const double first_x = std::max(0.0, std::floor(rect.left() / step) * step);
        for (double x = first_x; x < width && x <= rect.right(); x += step)
            painter->drawLine(QLineF(x, 0, x, height));
        const double first_y = std::max(0.0, std::floor(rect.top() / step) * step);
        for (double y = first_y; y < height && y <= rect.bottom(); y += step)
            painter->drawLine(QLineF(0, y, width, y));
    }

    // The preview is red when any block's name equals the dragged text exactly, with case counted.
    if (!drop_rect.isNull()) {
        bool taken = false;
        for (const program_block* b : blocks())
            taken = taken || b->name == drag_text;
        draw_overlap(painter, drop_rect, taken);
    } else if (drag_block && (std::abs(drag_block->current_pos.x() - drag_block->press_pos.x()) > 1e-12
                              || std::abs(drag_block->current_pos.y() - drag_block->press_pos.y()) > 1e-12)) {
        for (const program_block* b : blocks())
            if (b->isSelected() && !b->is_comment())
                draw_overlap(painter, b->area_rect(), false);
    }
    painter->restore();
}

// The rect gets a dense green fill, or red when red is true. Every non-comment block then gets a
// dotted red outline. Its intersection with the rect is filled red, except for the block whose
// area equals the rect, which is the moving block itself.
void program_scene::draw_overlap(QPainter* painter, const QRectF& rect, bool red)
{
    painter->fillRect(rect, QBrush(red ? Qt::red : Qt::green, Qt::Dense5Pattern));
    QPen outline(Qt::red);
    outline.setWidthF(1.0);
    outline.setStyle(Qt::DotLine);
    for (const program_block* b : blocks()) {
        if (b->is_comment())
            continue;
        const QRectF area = b->area_rect();
        if (!(qFuzzyCompare(area.x(), rect.x()) && qFuzzyCompare(area.y(), rect.y())
              && qFuzzyCompare(area.width(), rect.width()) && qFuzzyCompare(area.height(), rect.height())))
            painter->fillRect(area.intersected(rect), QBrush(Qt::red, Qt::Dense5Pattern));
        painter->save();
        painter->setPen(outline);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(area);
        painter->restore();
    }
}
