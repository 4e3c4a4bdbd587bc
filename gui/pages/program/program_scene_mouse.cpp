// Mouse editing of a program scene: selecting, the lasso, dragging blocks onto the grid with
// the collision return, resizing comments, drawing links from an output to an input or onto
// a body, picking up a link's end, panning, and the right press that opens the menu; with the
// input commands, the comment sizes and the coordinates label.
#include "gui/pages/program/program_scene.h"

#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_lasso.h"
#include "zelta7/cnumber.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QFont>
#include <QFontMetrics>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLineF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Returns true when either coordinate differs by more than 1e-12, so rounding noise in a position
// does not count as a move.
bool moved(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) > 1e-12 || std::abs(a.y() - b.y()) > 1e-12;
}

// Keeps only the blocks from a selection list, in list order; arrows, the lasso and any other
// items are dropped.
std::vector<program_block*> selected_blocks(const QList<QGraphicsItem*>& items)
{
    std::vector<program_block*> out;
    for (QGraphicsItem* item : items)
        if (auto* b = dynamic_cast<program_block*>(item))
            out.push_back(b);
    return out;
}

// A pin's hit square in the scene.
QRectF pin_square(const program_block* b, QPointF pin)
{
    // The pin is given in block coordinates, so it is mapped to the scene first and the square can
    // then be tested against a scene press point.
    return program_block::pin_marker_rect(b->mapToScene(pin));
}

} // namespace

// True when the name parses without an index or with a group at or beyond channel_codes; a name
// whose parse throws std::out_of_range also counts. Adding inputs is only allowed when this is
// true.
bool program_scene::not_channel_named(const program_block* block)
{
    try {
        const cnumber r = cnumber::parse(block->name);
        return r.index == cnumber::none || r.group >= cnumber::channel_codes;
    } catch (const std::out_of_range&) {
        return true;
    }
}

// Matches by pointer after the cast; items that are not blocks cast to null, so they only match a
// null argument.
bool program_scene::list_has_block(const program_block* block, const QList<QGraphicsItem*>& items)
{
    for (const QGraphicsItem* item : items)
        if (dynamic_cast<const program_block*>(item) == block)
            return true;
    return false;
}

// ---- press ----------------------------------------------------------------------------------

void program_scene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The right button is handled before the debugging split, so the menu also opens while
    // debugging.
    if (event->button() == Qt::RightButton) {
        right_press(event);
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        // A middle press toggles the first view between NoDrag and ScrollHandDrag, then passes the
        // event on so the view can start panning.
        if (QGraphicsView* view = first_view())
            view->setDragMode(view->dragMode() == QGraphicsView::NoDrag ? QGraphicsView::ScrollHandDrag
                                                                         : QGraphicsView::NoDrag);
        QGraphicsScene::mousePressEvent(event);
        return;
    }
    if (debugging())
        debug_press(event);
    else
        edit_press(event);
}

void program_scene::right_press(QGraphicsSceneMouseEvent* event)
{
    // A right press during a block drag is ignored.
    if (drag_block)
        return;
    press_point = event->scenePos();
    program_block* hit = nullptr;
    // The block is chosen from each block's hover state, not from the press point; if several
    // report a body hover, the last one in blocks() order wins.
    for (program_block* b : blocks())
        if (b->hover_kind == program_block::region_body)
            hit = b;
    // Right-clicking a block outside the selection makes it the only selection, so the menu acts
    // on it; a block already in a group selection keeps the group.
    if (hit && !list_has_block(hit, selectedItems())) {
        clearSelection();
        hit->setSelected(true);
        emit element_changed(hit);
    }
    show_context_menu(event);
    QGraphicsScene::mousePressEvent(event);
}

void program_scene::debug_press(QGraphicsSceneMouseEvent* event)
{
    // The first hovered block in blocks() order decides. A marker hover goes to the base handler;
    // a body hover selects only that block and does not call the base handler, so nothing is
    // dragged.
    for (program_block* b : blocks()) {
        if (b->hover_kind == program_block::region_marker) {
            QGraphicsScene::mousePressEvent(event);
            return;
        }
        if (b->hover_kind == program_block::region_body) {
            for (program_block* other : blocks())
                if (other != b)
                    other->setSelected(false);
            b->setSelected(true);
            emit element_changed(b);
            return;
        }
    }
    for (program_block* b : blocks())
        b->setSelected(false);
    emit element_changed(nullptr);
}

void program_scene::edit_press(QGraphicsSceneMouseEvent* event)
{
    const QPointF at = event->scenePos();
    resize_block = nullptr;
    // Sorting by descending z lets the topmost block take the press; the stable sort keeps
    // blocks() order among equal z values.
    std::vector<program_block*> by_z = blocks();
    std::stable_sort(by_z.begin(), by_z.end(),
                     [](const program_block* a, const program_block* b) { return a->zValue() > b->zValue(); });
    bool block_hit = false;
    const QList<QGraphicsItem*> selection = selectedItems();
    for (program_block* b : by_z) {
        const QPointF local = b->mapFromScene(at);
        // The resize handle is the pin-sized square at the bottom-right corner, in local
        // coordinates. It only counts when this comment is the sole selected item. Returning here
        // skips the base handler, so no move starts.
        if (selection.size() == 1 && selection.front() == b && b->is_comment()
            && program_block::pin_marker_rect(QPointF(b->width(), b->height())).contains(local)) {
            resize_block = b;
            b->setSelected(true);
            // resize_state 1 tells mouseMoveEvent to resize; release sets it to -1.
            b->resize_state = 1;
            b->start_pos = b->scenePos();
            b->press_pos = at;
            b->current_pos = at;
            return;
        }
        if (QRectF(0, 0, b->width(), b->height()).contains(local)) {
            drag_block = b;
            // Start positions are stored for every selected block and again for b, which may not
            // be selected yet. end_drag sends blocks back to these positions.
            store_group_margins(selection);
            for (program_block* s : selected_blocks(selection))
                s->start_pos = s->scenePos();
            b->start_pos = b->scenePos();
            b->press_pos = at;
            b->current_pos = at;
            b->is_new = false;
            b->update_tooltip();
            if (event->button() == Qt::LeftButton)
                emit element_changed(b);
            block_hit = true;
            // Only the topmost block under the press is taken.
            break;
        }
    }
    bool arrow_hit = false;
    // Arrows are tested only when no block was hit, using each arrow's shape in its own
    // coordinates.
    if (!block_hit)
        for (program_arrow* a : arrows())
            if (a->shape().contains(a->mapFromScene(at))) {
                emit element_changed(a);
                arrow_hit = true;
                break;
            }

    // A pending rubber link is ended by this press wherever it lands, and the press then goes on
    // to the lasso or base handling. A newly started link returns at once, so it never opens a
    // lasso.
    if (new_arrow) {
        finish_link(at);
    } else if (start_link(at)) {
        return;
    }

    if (event->button() == Qt::LeftButton && !block_hit && !arrow_hit) {
        emit element_changed(nullptr);
        // An empty path clears the selection before the lasso is drawn; z -1000 keeps the lasso
        // under the blocks.
        setSelectionArea(QPainterPath(), Qt::IntersectsItemShape, QTransform());
        press_point = at;
        lasso = new program_lasso(at);
        addItem(lasso);
        lasso->setZValue(-1000);
        return;
    }
    QGraphicsScene::mousePressEvent(event);
}

void program_scene::finish_link(QPointF at)
{
    // The source, pin and path are copied because new_arrow is deleted at the end.
    program_block* source = new_arrow->source;
    const int source_pin = new_arrow->output;
    const QPainterPath rubber = new_arrow->path();
    bool made = false;
    // made records whether add_arrow returned a link; a returned link takes the rubber path and is
    // then routed on the grid.
    const auto take = [&](program_arrow* a) {
        made = a != nullptr;
        if (a) {
            a->set_path(rubber);
            grid.route_arrow(a, arrows(), false);
        }
    };
    // Each attempt on a block refreshes it, reports it and pushes an undo step, even when no link
    // was made.
    const auto finish = [&](program_block* b) {
        b->update();
        b->update_tooltip();
        emit element_changed(b);
        push_undo();
    };
    for (program_block* b : blocks()) {
        if (b->is_comment())
            continue;
        // A press over a taken input goes to the first free one. For example, with inputs 0 and 1
        // taken and 2 free, the link goes to input 2. With none free, no link is added, but finish
        // still runs.
        for (std::size_t k = 0; k < b->inputs.size(); ++k) {
            if (!pin_square(b, b->input_end(static_cast<int>(k))).contains(at))
                continue;
            int input = static_cast<int>(k);
            if (!arrows(b, nullptr, input).empty()) {
                // Onto a taken input: the block's first free one.
                input = -1;
                for (std::size_t j = 0; j < b->inputs.size(); ++j)
                    if (arrows(b, nullptr, static_cast<int>(j)).empty()) {
                        input = static_cast<int>(j);
                        break;
                    }
            }
            made = false;
            if (input >= 0)
                take(add_arrow(b, source, input, source_pin, true));
            finish(b);
        }
        // Dropping onto a hovered body adds one input, as long as the block is below max_args and
        // not channel-named. For example, a block with 2 inputs and max_args 3 gets input 2, which
        // reads "0", and the link goes there.
        if (b->hover_kind == program_block::region_body && b->inputs.size() < b->type.definition().max_args
            && not_channel_named(b)) {
            b->set_input_count(b->inputs.size() + 1);
            b->inputs.back().text = "0";
            made = false;
            program_arrow* a = add_arrow(b, source, static_cast<int>(b->inputs.size()) - 1, source_pin, true);
            // The taller block takes its new place in the lattice before the link is routed.
            grid.mark_block(b, false);
            take(a);
            finish(b);
        }
    }
    // When no link was made and the pin index is in range, the source output's text is reset to
    // "0".
    if (!made && source_pin >= 0 && static_cast<std::size_t>(source_pin) < source->outputs.size())
        source->outputs[static_cast<std::size_t>(source_pin)].text = "0";
    removeItem(new_arrow);
    // The rubber link is removed from the scene and deleted later; new_arrow is cleared so the
    // next press starts fresh.
    new_arrow->deleteLater();
    new_arrow = nullptr;
}

bool program_scene::start_link(QPointF at)
{
    // For each block, output pins are tested before input pins.
    for (program_block* b : blocks()) {
        for (std::size_t k = 0; k < b->outputs.size(); ++k) {
            const QPointF end = b->output_end(static_cast<int>(k));
            if (!pin_square(b, end).contains(at))
                continue;
            // A flow node's exit leads to one node only.
            if (b->dtype.value() != 0 && !arrows(nullptr, b, -1, static_cast<int>(k)).empty())
                continue;
            // The rubber link runs from the pin's scene point to the press point and sits at z
            // -1000, under the blocks.
            new_arrow = new program_arrow(b, b->mapToScene(end), at, static_cast<int>(k));
            addItem(new_arrow);
            new_arrow->setZValue(-1000);
            return true;
        }
        for (std::size_t k = 0; k < b->inputs.size(); ++k) {
            if (!pin_square(b, b->input_end(static_cast<int>(k))).contains(at))
                continue;
            // Pressing a linked input picks up its first link. A rubber link is drawn from that
            // link's source output, the input reads "0" again, the old link is removed and the
            // detachment becomes an undo step. An unlinked input starts nothing.
            const std::vector<program_arrow*> ending = arrows(b, nullptr, static_cast<int>(k));
            if (ending.empty())
                continue;
            program_arrow* a = ending.front();
            program_block* source = a->source;
            const QPointF from = source->mapToScene(source->output_end(a->output));
            new_arrow = new program_arrow(source, from, at, a->output);
            addItem(new_arrow);
            new_arrow->setZValue(-1000);
            b->inputs[k].text = "0";
            remove_arrow(a, false);
            b->update_tooltip();
            emit element_changed(b);
            push_undo();
            return true;
        }
    }
    return false;
}

// ---- move -----------------------------------------------------------------------------------

void program_scene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const ::subprogram* sub = subprogram();
    // With a button held, moves are ignored while debugging or when the subprogram is locked;
    // plain hover moves still pass.
    if (event->buttons() != Qt::NoButton && (debugging() || (sub && sub->is_lock)))
        return;
    const QPointF at = event->scenePos();
    if (resize_block) {
        if (resize_block->resize_state == 1) {
            resize_block->current_pos = at;
            // The size is measured from the top-left start position, with a floor of 80 by 40. For
            // example, a start x of 100 and a cursor at 150 gives a width of max(80, 50) = 80.
            // fit_comment then widens the comment to fit its text.
            resize_block->resize_to(std::max(80.0, at.x() - resize_block->start_pos.x()),
                                    std::max(40.0, at.y() - resize_block->start_pos.y()));
            update(sceneRect());
            fit_comment(resize_block);
            return;
        }
        // Any state other than 1 or -1 swallows the move.
        if (resize_block->resize_state != -1)
            return;
    }
    QGraphicsScene::mouseMoveEvent(event);
    // Normalizing lets the lasso be dragged up or to the left of its anchor.
    if (lasso)
        lasso->setRect(QRectF(lasso->anchor(), at).normalized());
    if (coords_label && sub) {
        const auto step = static_cast<std::uint32_t>(effective_grid_step(settings().grid_step));
        // Column and row are 1-based whole grid cells, with negative positions clamped to 0. For
        // example, with a step of 20, x = 45 gives 45 / 20 = 2 and column 3.
        label_column = static_cast<std::uint32_t>(std::trunc(std::max(0.0, at.x()))) / step + 1;
        label_row = static_cast<std::uint32_t>(std::trunc(std::max(0.0, at.y()))) / step + 1;
        update_coords_label();
    }
    if (new_arrow) {
        // The rubber link is redrawn as one straight segment from its start to the cursor;
        // returning skips drag handling.
        QPainterPath line(new_arrow->start);
        line.lineTo(at);
        new_arrow->set_path(line);
        update(sceneRect());
        return;
    }
    if (drag_block) {
        drag_block->current_pos = at;
        // The test compares the cursor with the block's start position. The whole scene is
        // repainted because the cleared links can span any area.
        if (moved(at, drag_block->start_pos)) {
            // Links of the moving blocks go straight until the blocks are let go.
            for (program_block* b : selected_blocks(selectedItems()))
                for (program_arrow* a : arrows(b, b))
                    a->set_path(QPainterPath());
            update(sceneRect());
        }
    }
    QGraphicsScene::mouseMoveEvent(event);
}

// ---- release --------------------------------------------------------------------------------

void program_scene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Setting -1 lets later moves through; the block is remembered so its resize can become an
    // undo step.
    program_block* resized = resize_block;
    if (resized)
        resized->resize_state = -1;
    resize_block = nullptr;
    if (drag_block) {
        // A group's margins hold only while it is dragged.
        for (program_block* b : blocks())
            b->group_margins = {};
        // The block's scene position is compared with its start; end_drag clears drag_block when
        // the blocks are sent back.
        if (moved(drag_block->scenePos(), drag_block->start_pos)) {
            end_drag();
            if (drag_block == nullptr) {
                // Sent back after a collision.
                QGraphicsScene::mouseReleaseEvent(event);
                update(sceneRect());
                snap_to_grid(snap_step(), snap_on(), selectedItems());
                return;
            }
        } else if (!moved(drag_block->start_pos, QPointF(80, 40))) {
            // A press and release without a move still marks the selected blocks for rerouting,
            // unless the start position is exactly (80, 40).
            for (program_block* b : selected_blocks(selectedItems()))
                b->route_pending = true;
            on_route_moved();
        }
    }
    drag_block = nullptr;
    if (lasso) {
        const QRectF area = lasso->rect().normalized();
        // A zero-area lasso, as from a plain click, selects nothing; the selection was already
        // cleared at the press. A single chosen item is reported only if it is an arrow, since the
        // cast gives null for a block.
        if (area.width() * area.height() != 0) {
            QPainterPath path;
            path.addRect(area);
            setSelectionArea(path, Qt::IntersectsItemShape, QTransform());
            const QList<QGraphicsItem*> chosen = selectedItems();
            if (chosen.size() == 1)
                emit element_changed(dynamic_cast<program_arrow*>(chosen.front()));
        }
        removeItem(lasso);
        lasso->deleteLater();
        lasso = nullptr;
    }
    update(sceneRect());
    QGraphicsScene::mouseReleaseEvent(event);
    // Snapping after the base release also grids moves made by the base handler; a lone selected
    // comment then has its size rounded up.
    snap_to_grid(snap_step(), snap_on(), selectedItems());
    const QList<QGraphicsItem*> chosen = selectedItems();
    if (chosen.size() == 1)
        if (auto* b = dynamic_cast<program_block*>(chosen.front()))
            if (b->is_comment())
                snap_size(b);
    // A comment's new size is an edit of its own.
    if (resized)
        push_undo();
}

void program_scene::end_drag()
{
    // Each selected block's area is moved to its nearest grid node and tested against every
    // unselected non-comment block; the first overlap ends the search. Selected blocks move
    // together, so they are not obstacles to each other, and comments are never obstacles.
    const std::vector<program_block*> chosen = selected_blocks(selectedItems());
    const double step = snap_step();
    bool collision = false;
    for (const program_block* s : chosen) {
        QRectF r = s->area_rect();
        r.moveTopLeft(nearest_node(r.topLeft(), step));
        for (const program_block* other : blocks()) {
            if (other->is_comment() || other->isSelected())
                continue;
            if (r.intersects(other->area_rect())) {
                collision = true;
                break;
            }
        }
        if (collision)
            break;
    }
    // When the dragged block is not a comment, every selected block returns to its start and
    // drag_block is cleared, which tells mouseReleaseEvent the drop was undone. A dragged comment
    // ignores the overlap.
    if (collision && !drag_block->is_comment()) {
        for (program_block* b : chosen) {
            b->setPos(b->start_pos);
            b->route_pending = true;
        }
        drag_block = nullptr;
        on_route_moved();
        return;
    }
    // The block is kept inside before snapping, so the snap starts from an in-bounds position;
    // numbering is then redone and every moved block is rerouted.
    keep_inside(drag_block);
    snap_to_grid(step, snap_on(), selectedItems());
    renumber_blocks();
    for (program_block* b : chosen)
        b->route_pending = true;
    on_route_moved();
}

// ---- input commands -------------------------------------------------------------------------

void program_scene::on_add_pin_trigged()
{
    program_block* b = only_selected_block();
    // Same gate as dropping a link onto a body: exactly one non-comment block, below max_args and
    // not channel-named.
    if (b == nullptr || b->is_comment() || b->inputs.size() >= b->type.definition().max_args || !not_channel_named(b))
        return;
    change_input_count(b, b->inputs.size() + 1);
}

void program_scene::on_remove_pin_trigged()
{
    program_block* b = only_selected_block();
    // Refuses at min_args, and also when find_block finds a block named by the last input's text.
    if (b == nullptr || b->inputs.empty() || b->inputs.size() <= b->type.definition().min_args
        || find_block(b->inputs.back().text))
        return;
    change_input_count(b, b->inputs.size() - 1);
}

void program_scene::change_input_count(program_block* b, std::size_t count)
{
    const std::size_t before = b->inputs.size();
    b->set_input_count(count);
    // The grid is marked with the new height before texts are written. The loop only runs when the
    // count grows; for example, going from 2 to 3 sets inputs[2] to "0".
    grid.mark_block(b, false);
    // A new input reads 0: an empty argument would not parse.
    for (std::size_t i = before; i < count; ++i)
        b->inputs[i].text = "0";
    b->update_tooltip();
    b->update();
    emit element_changed(b);
    push_undo();
}

void program_scene::on_remove_block_trigged()
{
    // Acts only when exactly one item is selected, then reports that nothing is selected.
    if (selectedItems().size() != 1)
        return;
    on_menu_rem();
    emit element_changed(nullptr);
}

void program_scene::on_sett_trigged()
{
    if (program_block* b = only_selected_block())
        b->open_properties();
}

// ---- sizes and the coordinates label --------------------------------------------------------

void program_scene::snap_size(program_block* block)
{
    if (!block->is_comment())
        return;
    const double step = effective_grid_step(settings().grid_step);
    // Rounds up to a whole grid step, and an exact multiple stays. For example, with a step of 20,
    // 85 gives trunc(4.25) = 4, and 80 ≠ 85, so the result is 5 × 20 = 100; 80 stays 80.
    const auto round_up = [step](double v) {
        const double whole = std::trunc(v / step);
        return (whole * step == v ? whole : whole + 1) * step;
    };
    block->resize_to(round_up(block->stored_width), round_up(block->stored_height));
}

void program_scene::fit_comment(program_block* block)
{
    if (!block->is_comment())
        return;
    // The line count follows the highest non-empty extra line, so comment3 alone already gives 3
    // lines.
    const int lines = !block->comment3.empty() ? 3 : !block->comment2.empty() ? 2 : 1;
    std::string longest = block->comment;
    // The longest line is found by QString length; on a tie the earlier line is kept.
    for (const std::string* line : {&block->comment2, &block->comment3})
        if (QString::fromStdString(*line).size() > QString::fromStdString(longest).size())
            longest = *line;
    QFont font;
    font.setPointSize(13);
    font.setBold(false);
    // The width is measured in a 13-point font, with three trailing spaces as padding. The height
    // allows 40 per line. Neither shrinks below the stored size, and snap_size then rounds both
    // up.
    const double measured = QFontMetrics(font).boundingRect(QString::fromStdString(longest) + QStringLiteral("   ")).width();
    block->resize_to(std::max(measured, block->stored_width), std::max(lines * 40.0, block->stored_height));
    snap_size(block);
    update();
}

void program_scene::update_coords_label()
{
    if (coords_label == nullptr || subprogram() == nullptr)
        return;
    const schema_settings view = settings();
    // A scale of 0 (only from a hand-edited file) labels at the unscaled size.
    const double zoom = view.grid_scale > 0 ? view.grid_scale / 100.0 : 1.0;
    QFont font = coords_label->font();
    // Dividing by the zoom keeps the label the same size on screen; for example, a scale of 200
    // gives a 5-point scene font, shown at 10 points.
    font.setPointSizeF(10 / zoom);
    coords_label->setFont(font);
    if (QGraphicsView* view_widget = first_view()) {
        const QRectF shown = view_widget->mapToScene(view_widget->viewport()->rect()).boundingRect();
        // The label sits at the visible bottom-left, two font lines above the bottom edge, and is
        // hidden when the grid is off.
        coords_label->setPos(shown.left(), shown.bottom() - 2 * QFontMetrics(font).height());
    }
    coords_label->setPlainText(QStringLiteral("(%1; %2)").arg(label_column).arg(label_row));
    coords_label->setVisible(view.has_grid);
}
