// The block item under the mouse: hover regions with their cursors, folding, double-click
// editors (pin dialog, block dialog, a flow node's code), inversions and break points,
// renaming with the links that follow the name, and the scene's bounds while it moves.
#include "gui/pages/program/program_block.h"

#include "common/translation.h"
#include "gui/framework/editor.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/pages/program/block_dlg.h"
#include "gui/pages/program/pin_dlg.h"
#include "gui/pages/program/prog_block_dlg.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_scene.h"
#include "zelta7/cnumber.h"
#include "zelta7/program/block.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>

#include <stdexcept>

namespace {

// The shapes of the diagram table that interaction tells apart.
constexpr std::uint32_t plain_block = 0;
// The shape value of a rect_any node, the one shape whose corner control folds the node in
// mousePressEvent.
constexpr std::uint32_t folding_node = 2;

// A channel, a regulator or a table: such blocks show the object and have neither a marker
// nor a name to edit.
bool names_object(const std::string& name)
{
    // hit_test leaves the marker and name of such a block without a region, so a double-click
    // there neither toggles a break point nor opens the rename dialog.
    return program_scene::is_reference_name(name);
}

QWidget* parent_widget(const program_scene* scene)
{
    // The dialogs of this file take the scene's parent as their parent; this is null without a
    // scene or when that parent is not a widget.
    return scene ? qobject_cast<QWidget*>(scene->parent()) : nullptr;
}

} // namespace

// ---- position -------------------------------------------------------------------------------

QVariant program_block::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // ItemSceneChange arrives before the item leaves its scene, so owner_scene is still the old
    // scene; ItemSceneHasChanged arrives afterwards, when it is already the new one.
    if (change == ItemSceneChange) {
        if (program_scene* s = owner_scene())
            s->item_left(this);
    } else if (change == ItemSceneHasChanged) {
        if (program_scene* s = owner_scene())
            s->item_joined(this);
    } else if (change == ItemPositionChange) {
        // A load puts blocks where the records say: only edits are held inside.
        const program_scene* s = owner_scene();
        if (s && !s->loading()) {
            const QRectF r = s->sceneRect();
            const double w = width();
            const double h = height();
            const auto& m = group_margins;
            const bool comment_box = is_comment();
            // The allowed range for the item's position: the scene rectangle less the group
            // margins, the item's own size and room for pins (80 left and right, 40 above for
            // blocks, 5 on each side for comments). Example: a scene from 0 to 1000 wide, zero
            // margins and a block 100 wide allow x from 80 to 820.
            const double left = r.left() + m[0] + (comment_box ? 5 : 80);
            const double top = r.top() + m[1] + (comment_box ? 5 : 40);
            const double right = r.right() - (m[2] + w + (comment_box ? 5 : 80));
            const double bottom = r.bottom() - (m[3] + h + (comment_box ? 5 : 0));
            const QPointF p = value.toPointF();
            // A position inside the range passes to the base class unchanged; one outside is
            // clamped on each axis separately.
            if (!(p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom))
                return QPointF(qBound(left, p.x(), right), qBound(top, p.y(), bottom));
        }
    }
    return QGraphicsItem::itemChange(change, value);
}

void program_block::resize_to(double w, double h)
{
    // The bounding rectangle depends on the stored size, so Qt must be told before it changes.
    prepareGeometryChange();
    stored_width = w;
    stored_height = h;
    update();
}

void program_block::set_input_count(std::size_t count)
{
    prepareGeometryChange();
    block_pin empty;
    // A default pin's text is "0"; appended inputs get an empty text instead.
    empty.text.clear();
    inputs.resize(count, empty);
    update();
}

// ---- hover ----------------------------------------------------------------------------------

void program_block::hit_test(const QPointF& pos)
{
    // The regions are tried in a fixed order: inputs first (inversion spot, then free end, then
    // label, the first matching input wins), then the break point marker, the name, the output
    // ends and last the body.
    hover_kind = region_none;
    hover_input = -1;
    hover_output = -1;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const int n = static_cast<int>(i);
        int kind = region_none;
        if (input_marker_rect(n).contains(pos))
            kind = region_point;
        else if (pin_marker_rect(input_end(n)).contains(pos))
            kind = region_input_end;
        else if (input_label_rect(n).contains(pos))
            kind = region_label;
        if (kind != region_none) {
            hover_kind = kind;
            hover_input = n;
            update();
            return;
        }
    }
    if (point_marker_rect().contains(pos)) {
        // A block naming an object keeps region_none over its marker, and no repaint follows.
        if (names_object(name))
            return;
        hover_kind = region_marker;
    } else if (name_rect().contains(pos)) {
        if (names_object(name))
            return;
        hover_kind = region_name;
    } else {
        for (std::size_t i = 0; i < outputs.size(); ++i)
            if (pin_marker_rect(output_end(static_cast<int>(i))).contains(pos)) {
                hover_kind = region_output_end;
                hover_output = static_cast<int>(i);
                break;
            }
        // The body region covers whatever else the hit shape holds, such as pin lines.
        if (hover_kind == region_none && shape().contains(pos))
            hover_kind = region_body;
    }
    if (hover_kind != region_none)
        update();
}

void program_block::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    // cursor_pushed_ makes sure this item pushes at most one override cursor; later changes
    // replace the top of the stack instead of pushing another.
    const QCursor cursor(isSelected() ? Qt::SizeAllCursor : Qt::ArrowCursor);
    if (cursor_pushed_) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
        cursor_pushed_ = true;
    }
    program_scene* s = owner_scene();
    if (s)
        s->set_hovered(this);
    // While the scene draws a new arrow, hovering does not repaint the block.
    if (!s || !s->new_arrow)
        update();
    QGraphicsItem::hoverEnterEvent(event);
}

void program_block::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // The device is never read here: the block shows what the scene's refresh last read, and
    // the refresh renews the hovered block's tool tip.
    program_scene* s = owner_scene();
    const bool linking = s && s->new_arrow;
    // The region under the mouse now: one move behind, a press would act on where the mouse
    // was before.
    hit_test(event->pos());
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (hover_kind) {
    case region_input_end: {
        if (linking) {
            // While linking, the cross appears when any input of the block is free ("0" or empty),
            // not only the hovered one.
            bool free = false;
            for (const block_pin& pin : inputs)
                free = free || pin.text == "0" || pin.text.empty();
            shape = free ? Qt::CrossCursor : Qt::ForbiddenCursor;
        } else {
            // hover_input is valid here because hit_test sets it together with region_input_end.
            shape = inputs[static_cast<std::size_t>(hover_input)].text == "0" ? Qt::ArrowCursor : Qt::CrossCursor;
        }
        break;
    }
    case region_output_end:
        shape = linking ? Qt::ForbiddenCursor : Qt::CrossCursor;
        break;
    case region_body:
        // An arrow dropped on the body adds an input, which is refused once the type's max_args is
        // reached.
        if (linking)
            shape = inputs.size() >= type.definition().max_args ? Qt::ForbiddenCursor : Qt::CrossCursor;
        else
            shape = Qt::SizeAllCursor;
        break;
    default:
        break;
    }
    if (cursor_pushed_) {
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        cursor_pushed_ = true;
    }
    if (!linking)
        update();
    QGraphicsItem::hoverMoveEvent(event);
}

void program_block::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    if (cursor_pushed_) {
        // The pop happens only if this item pushed a cursor; the arrow is then set on whatever
        // override remains.
        QGuiApplication::restoreOverrideCursor();
        cursor_pushed_ = false;
    }
    QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
    hover_kind = region_none;
    hover_input = -1;
    hover_output = -1;
    program_scene* s = owner_scene();
    if (s && s->hovered() == this)
        s->set_hovered(nullptr);
    if (!s || !s->new_arrow)
        update();
    QGraphicsItem::hoverLeaveEvent(event);
}

// ---- mouse ----------------------------------------------------------------------------------

void program_block::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The scene owns the right button (its menu); the press stays taken so that the scene
    // keeps the selection the menu acted on.
    if (event->button() == Qt::RightButton)
        return;
    // Only a rect_any node folds; elsewhere the flag is saved but means nothing.
    if (dtype.value() == folding_node && corner_rect().contains(event->pos())) {
        // Folding changes the node's height, so the geometry change is announced before the flag
        // flips, and the toggle becomes an undo step.
        prepareGeometryChange();
        is_small = !is_small;
        if (program_scene* s = owner_scene())
            s->push_undo();
    }
    // Repaints after every press that gets this far, folding or not.
    update();
    QGraphicsItem::mousePressEvent(event);
}

void program_block::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    program_scene* s = owner_scene();
    // Schema blocks have shape value 0; every other shape is a flow node and opens the code
    // editor.
    const bool schema = dtype.value() == plain_block;
    hit_test(event->pos());
    // The break point marker toggles even while debugging; every other double-click edit below is
    // refused then.
    if (schema && hover_kind == region_marker) {
        breakpoint_changed();
        return;
    }
    if (debugging())
        return;
    if (!schema) {
        QGraphicsItem::mouseDoubleClickEvent(event);
        edit_code();
        return;
    }
    int chosen = -1;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const int n = static_cast<int>(i);
        // For one input the label is checked before the inversion spot, and earlier inputs before
        // later ones; a double-click on a spot flips that input's inversion and ends.
        if (input_label_rect(n).contains(event->pos())) {
            chosen = n;
            break;
        }
        if (input_marker_rect(n).contains(event->pos())) {
            inv_changed(!inputs[i].inv, n);
            return;
        }
    }
    if (hover_kind == region_name) {
        // -1 as the pin index shows the dialog for the block's name rather than an input.
        pin_dlg dialog(parent_widget(s), to_qstring(name), -1);
        if (run_dialog(dialog) == QDialog::Accepted)
            rename(to_std_string(dialog.text()), false);
    } else if (chosen >= 0) {
        pin_dlg dialog(parent_widget(s), to_qstring(inputs[static_cast<std::size_t>(chosen)].text), chosen);
        if (run_dialog(dialog) == QDialog::Accepted)
            pin_editing_finished(dialog.text(), chosen, false);
    } else if (hover_kind == region_body && type.value() != OP_NONE) {
        open_properties();
        QGraphicsItem::mouseDoubleClickEvent(event);
    } else {
        QGraphicsItem::mouseDoubleClickEvent(event);
    }
}

// ---- edits ----------------------------------------------------------------------------------

void program_block::told_edited()
{
    if (program_scene* s = owner_scene()) {
        // A comment is refitted to its text before the scene hears of the change.
        s->fit_comment(this);
        emit s->element_changed(this);
    }
    update();
    update_tooltip();
}

std::vector<program_arrow*> program_block::arrows_into(int pin) const
{
    const program_scene* s = owner_scene();
    // arrows(target, source, pin): arrows ending at this block's input pin, from any source.
    return s ? s->arrows(this, nullptr, pin) : std::vector<program_arrow*>();
}

void program_block::inv_changed(bool is_inv, int pin)
{
    if (pin < 0 || static_cast<std::size_t>(pin) >= inputs.size())
        return;
    inputs[static_cast<std::size_t>(pin)].inv = is_inv;
    told_edited();
    if (program_scene* s = owner_scene())
        s->push_undo();
}

void program_block::breakpoint_changed()
{
    has_point = !has_point;
    // Removing the break point also resets its conditions, so setting it again starts from a
    // default break point.
    if (!has_point)
        bpoint = break_point();
    program_scene* s = owner_scene();
    // The scene hears of the change before the undo snapshot is taken.
    if (s)
        s->breakpoint_edited(this);
    update();
    update_tooltip();
    if (s)
        s->push_undo();
}

void program_block::pin_editing_finished(const QString& text, int pin, bool updating)
{
    if (pin < 0 || static_cast<std::size_t>(pin) >= inputs.size())
        return;
    program_scene* s = owner_scene();
    const std::string typed = to_std_string(text);
    const auto k = static_cast<std::size_t>(pin);
    // An unchanged text does nothing but refresh unless updating asks to rebuild the links from
    // it.
    if (typed != inputs[k].text || updating) {
        if (s) {
            // An input after the first loses its inversion with its link: it now reads
            // something else.
            for (program_arrow* a : arrows_into(pin))
                s->remove_arrow(a, pin > 0);
            // A text that resolves to a block of the scene gets a new arrow from it, routed at
            // once; numbers, references and arguments get no arrow.
            if (program_block* source = s->input_source(typed))
                if (program_arrow* a = s->add_arrow(this, source, pin, static_cast<int>(inputs[k].source_output), false))
                    s->route_one(a);
        }
        set_pin_text(inputs[k], typed);
        if (s) {
            // Any arrow of this block that no longer matches its pin texts is dropped after the
            // text is stored.
            s->drop_stale_arrows(this);
            // With updating, the caller groups several relinks into one edit and pushes the undo
            // step itself.
            if (!updating)
                s->push_undo();
        }
    }
    // Runs even when nothing changed, so the tool tip and the comment's fit are renewed.
    told_edited();
}

void program_block::pin_editing_finished(const QString& text, int pin)
{
    pin_editing_finished(text, pin, false);
}

void program_block::rename(const std::string& new_name, bool force)
{
    program_scene* s = owner_scene();
    // An empty name, or the same name without force, changes nothing but the refresh at the end.
    // Example: renaming A, which feeds input 1 of B, to C makes B's input 1 read "C".
    if (!new_name.empty() && (new_name != name || force)) {
        if (s) {
            // Arrows leaving this block: the inputs they feed take the new name.
            for (program_arrow* a : s->arrows(nullptr, this)) {
                program_block* target = a->target;
                if (a->input >= 0 && static_cast<std::size_t>(a->input) < target->inputs.size()) {
                    set_pin_text(target->inputs[static_cast<std::size_t>(a->input)], new_name);
                    target->update_tooltip();
                    target->update();
                }
            }
            // Arrows entering this block: a flow node's output names the node it leads to, so the
            // source's output takes the new name.
            for (program_arrow* a : s->arrows(this)) {
                program_block* source = a->source;
                if (a->output >= 0 && static_cast<std::size_t>(a->output) < source->outputs.size()) {
                    set_pin_text(source->outputs[static_cast<std::size_t>(a->output)], new_name);
                    source->update();
                }
            }
        }
        // The name is drawn on the item, so its bounds may change with it.
        prepareGeometryChange();
        name = new_name;
        if (s)
            s->push_undo();
    }
    told_edited();
}

std::vector<std::string> program_block::other_block_names(const program_scene* scene, const std::string& name)
{
    std::vector<std::string> out;
    if (scene)
        for (const program_block* b : scene->blocks())
            if (b->name != name)
                out.push_back(b->name);
    return out;
}

void program_block::open_properties()
{
    program_scene* s = owner_scene();
    if (s == nullptr)
        return;
    // The dialog edits a copy of the block; nothing changes unless it is accepted.
    block_dlg dialog(s, this);
    if (run_dialog(dialog) != QDialog::Accepted)
        return;
    const program_block& edited = dialog.edited();
    {
        // The steps below are one edit: one snapshot at its end.
        const program_scene::snapshot_hold hold(*s);
        // The rename runs before assign_properties so the linked pins of other blocks take the new
        // name too.
        rename(edited.name, edited.name != name);
        prepareGeometryChange();
        assign_properties(edited);
        // Each input is relinked from its new text with updating set, which rebuilds its arrows
        // without an undo step of its own.
        for (std::size_t i = 0; i < inputs.size(); ++i)
            pin_editing_finished(to_qstring(inputs[i].text), static_cast<int>(i), true);
        // Relinking cleared the inversions of linked inputs: the dialog's pins again.
        assign_properties(edited);
        // The z value comes from the dialog's copy; assign_properties does not take it.
        setZValue(edited.zValue());
        update_tooltip();
        s->relink_inputs(this);
    }
    // The undo step is pushed after the hold ends, so the whole dialog edit is one step.
    s->push_undo();
    s->fit_comment(this);
    emit s->element_changed(this);
}

void program_block::edit_code()
{
    program_scene* s = owner_scene();
    if (s == nullptr)
        return;
    QWidget* parent = parent_widget(s);
    // The dialog gets the other blocks' names as the names already in use.
    const std::vector<std::string> in_use = other_block_names(s, name);
    prog_block_dlg dialog(parent, in_use);
    view_editor* page = make_subprogram_editor(&dialog);
    // Until the subprogram page exists there is nothing to edit the code with.
    if (page == nullptr)
        return;
    dialog.prog = code;
    // The dialog works on a copy of the code; an empty copy gets one subprogram so that at(0)
    // exists.
    if (dialog.prog.empty())
        dialog.prog.resize(1);
    ::subprogram& edited = dialog.prog.at(0);
    // The other nodes' statements, as the code may name them: names of the diagram, no
    // declarations.
    for (const program_block* other : s->blocks()) {
        if (other == this)
            continue;
        if (!other->code.empty()) {
            const ::subprogram& inner = other->code.at(0);
            for (std::size_t i = 0; i < inner.size(); ++i) {
                // Each statement of another node's first subprogram is registered as node name,
                // "_" and its title, or as the bare title when that equals the node's name; the
                // node's own name follows. Example: statement x of node N is registered as "N_x".
                const std::string title = inner.at(i).title_at(i);
                dialog.prog.register_name(title == other->name ? title : other->name + "_" + title, edited.caption(),
                                          true);
            }
        }
        dialog.prog.register_name(other->name, edited.caption(), true);
    }
    page->bind(&edited);
    page->load(edited);
    dialog.set_editor(page);
    // The code dialog opens at the size of the scene's parent widget.
    if (parent)
        dialog.resize(parent->size());
    if (run_dialog(dialog) != QDialog::Accepted)
        return;
    {
        const program_scene::snapshot_hold hold(*s);
        prepareGeometryChange();
        code = dialog.prog;
        // A node is renamed after the title of its code's first statement, when the code has one;
        // rename ignores an empty title.
        if (!code.empty() && code.at(0).size() > 0)
            rename(code.at(0).at(0).title(false), false);
        update_tooltip();
    }
    s->push_undo();
    emit s->element_changed(this);
    update();
}
