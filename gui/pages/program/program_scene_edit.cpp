// The scene's keys and wheel, fresh block names, selection helpers, break points, the two
// alignment commands and the undo history.
#include "gui/pages/program/program_scene.h"

#include "common/string_case.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_enums.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainterPath>

#include <algorithm>
#include <set>

namespace {

// The zoom of one wheel notch, and the scale's range in percent.
constexpr int zoom_step = 5;
// The scale is kept within 10 to 200 percent.
constexpr int smallest_scale = 10;
constexpr int largest_scale = 200;
// 120 is the delta Qt reports for one standard wheel notch.
constexpr int notch = 120;

} // namespace

// The scene counts as debugging only when its subprogram has a root whose run state is anything
// but not_running. With no subprogram or root, editing is allowed.
bool program_scene::debugging() const
{
    const ::subprogram* sub = subprogram();
    const zelta7* root = sub ? sub->root() : nullptr;
    return root && root->debug.run_state != debug_data::not_running;
}

// ---- keys and wheel ----------------------------------------------------------------------------

void program_scene::keyPressEvent(QKeyEvent* event)
{
    // A running program's schema is read-only.
    if (debugging())
        return;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Delete, plus, minus, Ctrl+D and Escape act only when something is selected. Plus and minus
    // also need exactly one selected item.
    const QList<QGraphicsItem*> selected = selectedItems();
    if (!selected.isEmpty()) {
        if (key == Qt::Key_Delete) {
            on_menu_rem();
            event->accept();
            emit element_changed(nullptr);
        } else if (key == Qt::Key_Plus && selected.size() == 1) {
            on_add_pin_trigged();
            event->accept();
        } else if (key == Qt::Key_Minus && selected.size() == 1) {
            on_remove_pin_trigged();
            event->accept();
        } else if (key == Qt::Key_D && (mods & Qt::ControlModifier)) {
            on_menu_dubl();
            event->accept();
        } else if (key == Qt::Key_Escape) {
            // Setting an empty selection area clears the selection.
            setSelectionArea(QPainterPath(), Qt::IntersectsItemShape, QTransform());
        }
    }
    // Undo, redo and select-all need Ctrl and no other modifier, whereas Ctrl+D also allows
    // others. Ctrl+X is redo here, not cut.
    if (key == Qt::Key_Z && mods == Qt::ControlModifier) {
        undo();
        event->accept();
    } else if (key == Qt::Key_X && mods == Qt::ControlModifier) {
        redo();
        event->accept();
    } else if (key == Qt::Key_A && mods == Qt::ControlModifier) {
        for (program_block* b : blocks())
            b->setSelected(true);
        event->accept();
    }
    // Even a handled key is still passed to the base class's key handling, and the scene is
    // repainted.
    QGraphicsScene::keyPressEvent(event);
    update();
}

void program_scene::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    // Without Ctrl, the wheel keeps its usual scrolling.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsScene::wheelEvent(event);
        return;
    }
    event->accept();
    // A fine wheel sends parts of a notch: they add up to whole steps, each in the direction
    // of the turn; turning back starts afresh.
    const int delta = event->delta();
    if ((delta > 0 && wheel_rest_ < 0) || (delta < 0 && wheel_rest_ > 0))
        wheel_rest_ = 0;
    wheel_rest_ += delta;
    // Example: three +40 events give rests 40, 80 and 120; the third yields one step and a rest of
    // 0. A following -40 yields 0 steps (the division truncates toward zero) and keeps -40 for the
    // next event.
    const int steps = wheel_rest_ / notch;
    wheel_rest_ -= steps * notch;
    ::subprogram* sub = subprogram();
    // With no whole step yet, the rest waits for the next event.
    if (steps == 0 || sub == nullptr)
        return;
    QGraphicsView* view = first_view();
    const auto under_cursor = [&]() {
        if (view == nullptr)
            return QPointF();
        return view->mapToScene(view->mapFromGlobal(event->screenPos()));
    };
    const QPointF before = under_cursor();
    // The schema view and the plain view each keep their own scale.
    schema_settings& record = is_schema ? sub->scheme_settings : sub->view_settings;
    const int scale = static_cast<int>(record.grid_scale) + steps * zoom_step;
    // Example: scale 195 turned up two steps gives 205, clamped to 200. Scale 12 turned down one
    // step gives 7, raised to 10.
    record.grid_scale = static_cast<std::uint32_t>(std::max(smallest_scale, std::min(largest_scale, scale)));
    emit scale_changed();
    // The page has applied the scale: the point under the cursor goes back under it.
    const QPointF after = under_cursor();
    // The view is shifted by the scene distance the point under the cursor moved while the scale
    // changed.
    if (view)
        view->translate(after.x() - before.x(), after.y() - before.y());
}

// ---- names -------------------------------------------------------------------------------------

namespace {

// The first "block%d" that neither taken (upper-cased names) nor a public name of the program
// holds or shares a name hash with; empty when all are taken.
std::string first_free_name(const std::set<std::string>& taken, const ::program* prog,
                            const std::set<std::uint32_t>& hashes)
{
    // Candidates are tried from block1 upward, so the lowest free number wins and a gap left by a
    // removed block is reused.
    for (int n = 1; n <= 99999; ++n) {
        const std::string candidate = "block" + std::to_string(n);
        if (taken.count(to_upper(candidate)))
            continue;
        // The set first: a name record with the candidate's name has its hash too, mostly.
        if (hashes.count(name_hash(candidate)) || (prog && prog->find_name_record(candidate, std::string())))
            continue;
        return candidate;
    }
    return std::string();
}

// A record without a stored hash contributes the hash of its name.
std::set<std::uint32_t> public_hashes(const ::program* prog)
{
    std::set<std::uint32_t> hashes;
    if (prog)
        for (const name_hash_record& r : prog->names)
            hashes.insert(r.name_hash == name_hash_record::unset ? name_hash(r.name) : r.name_hash);
    return hashes;
}

} // namespace

std::string program_scene::unique_block_name() const
{
    // Block names are told apart without regard to case, as find_block does: "BLOCK1" takes
    // "block1".
    std::set<std::string> taken;
    // The taken set holds upper-cased names, as first_free_name compares them.
    for (const program_block* b : blocks())
        taken.insert(to_upper(b->name));
    const ::subprogram* sub = subprogram();
    const ::program* prog = sub && sub->root() ? &sub->root()->prog : nullptr;
    return first_free_name(taken, prog, public_hashes(prog));
}

// Names are planned in input order. Reference names are kept as they are; every other name gets
// the lowest free name. The free name is checked against the scene's blocks, all incoming names
// and the fresh names handed out so far. If any name cannot be given, the result is empty.
std::vector<std::string> program_scene::plan_block_names(const std::vector<std::string>& names) const
{
    // A multiset, because incoming names repeat the scene's names, and a single copy must be taken
    // out per renamed block. Example: with block1 and block2 present and both copied, the first
    // copy gets block3 and one BLOCK1 is dropped; the second still sees BLOCK1, BLOCK2 and BLOCK3
    // taken and gets block4.
    std::multiset<std::string> taken;
    for (const program_block* b : blocks())
        taken.insert(to_upper(b->name));
    for (const std::string& n : names)
        taken.insert(to_upper(n));
    const ::subprogram* sub = subprogram();
    const ::program* prog = sub && sub->root() ? &sub->root()->prog : nullptr;
    const std::set<std::uint32_t> hashes = public_hashes(prog);
    std::vector<std::string> out;
    for (const std::string& n : names) {
        if (is_reference_name(n)) {
            out.push_back(n);
            continue;
        }
        // The set is rebuilt for each name, so earlier choices count as taken.
        const std::string fresh = first_free_name(std::set<std::string>(taken.begin(), taken.end()), prog, hashes);
        if (fresh.empty())
            return {};
        // The block gives up its old name and holds the new one from here on.
        taken.erase(taken.find(to_upper(n)));
        taken.insert(to_upper(fresh));
        out.push_back(fresh);
    }
    return out;
}

// ---- selection -----------------------------------------------------------------------------------

void program_scene::select_item(QGraphicsItem* item)
{
    // Selection is always cleared first, so a null item leaves nothing selected. Focus goes to the
    // first view so that keys reach the scene.
    clearSelection();
    if (item == nullptr)
        return;
    item->setSelected(true);
    if (QGraphicsView* view = first_view())
        view->setFocus();
}

void program_scene::select_and_center(QGraphicsItem* item)
{
    select_item(item);
    if (item)
        if (QGraphicsView* view = first_view())
            view->centerOn(item);
}

void program_scene::select_by_name(const std::string& text)
{
    // Names are compared exactly with case counted, and the first match wins. With no match, the
    // selection is left as it was.
    for (program_block* b : blocks())
        if (b->name == text) {
            select_item(b);
            return;
        }
}

namespace {

// Brings a block into the first view unless it is whole in sight already, marks it and
// selects it; every block is repainted either way.
void show_found(program_scene& scene, program_block* found, QGraphicsView* view)
{
    if (found) {
        if (view) {
            // The part of the scene in sight is the viewport's rect mapped into scene coordinates.
            const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
            if (!shown.contains(found->mapToScene(found->boundingRect()).boundingRect()))
                view->centerOn(found);
        }
        // The symbol is recorded before the block is selected.
        scene.selected_symbol = found->name;
        scene.select_item(found);
    }
    for (program_block* b : scene.blocks())
        b->update();
}

} // namespace

void program_scene::select_symbol(const std::string& sym)
{
    // Names are compared without regard to case, and the first block in scene order is taken. With
    // no match, the blocks are only repainted.
    const std::string wanted = to_upper(sym);
    program_block* found = nullptr;
    for (program_block* b : blocks())
        if (to_upper(b->name) == wanted) {
            found = b;
            break;
        }
    show_found(*this, found, first_view());
}

void program_scene::select_by_reference(const std::string& text)
{
    const std::string wanted = to_upper(text);
    program_block* found = nullptr;
    for (program_block* b : blocks())
        if (to_upper(block_body(b)).find(wanted) != std::string::npos) {
            found = b;
            break;
        }
    show_found(*this, found, first_view());
}

// ---- break points ------------------------------------------------------------------------------

void program_scene::clear_breakpoints()
{
    // Points are cleared in every subprogram of the root, not only the one shown.
    const ::subprogram* sub = subprogram();
    if (zelta7* root = sub ? sub->root() : nullptr)
        for (::subprogram& s : root->prog)
            for (schema_block& r : s.poses)
                if (r.has_point) {
                    r.has_point = false;
                    r.bpoint = break_point();
                }
    // The blocks shown would store their points again.
    for (program_block* b : blocks())
        if (b->has_point) {
            b->has_point = false;
            b->bpoint = break_point();
            b->update_tooltip();
            b->update();
        }
    // The signal is emitted even when nothing held a point.
    emit breakpoint_set();
}

void program_scene::breakpoint_edited(program_block* block)
{
    // The scene's blocks are stored with their points before the debugger drops this subprogram's
    // points.
    emit element_changed(block);
    store_breakpoints();
    emit breakpoint_set();
}

void program_scene::store_breakpoints()
{
    ::subprogram* sub = subprogram();
    if (sub == nullptr)
        return;
    // Stored first: a store that refuses leaves the debugger's list as it was.
    store_with_breakpoints(*sub);
    // A subprogram with a negative index leaves the debugger's list untouched.
    if (zelta7* root = sub->root())
        if (sub->index() >= 0)
            root->debug.remove_break_points(static_cast<std::uint32_t>(sub->index()));
}

void program_scene::store_with_breakpoints(::subprogram& target)
{
    // This differs from take_snapshot only in the flag passed to do_save.
    do_save(target, true);
}

// ---- alignment -------------------------------------------------------------------------------

void program_scene::on_rel_align(QAction* action)
{
    align(action, true);
}

void program_scene::on_abs_align(QAction* action)
{
    align(action, false);
}

void program_scene::align(QAction* action, bool relative)
{
    std::vector<program_block*> chosen;
    for (program_block* b : blocks())
        if (b->isSelected())
            chosen.push_back(b);
    // Relative alignment needs at least two selected blocks; absolute alignment needs one.
    if (chosen.size() < (relative ? 2u : 1u) || action == nullptr)
        return;
    // Both tables hold the same values; a value neither holds is bottom.
    const std::uint32_t how = msch_rel_align(static_cast<std::uint32_t>(action->data().toInt())).value();
    QRectF base;
    if (relative) {
        // The reference is the leftmost selected block. On equal x, the first in scene order is
        // kept.
        const program_block* reference = chosen.front();
        for (const program_block* b : chosen)
            if (b->pos().x() < reference->pos().x())
                reference = b;
        base = QRectF(reference->pos(), reference->boundingRect().size());
    } else {
        // Absolute alignment lines up against the route grid's whole area.
        base = QRectF(0, 0, route_grid::scene_width, route_grid::scene_height);
    }
    for (program_block* b : chosen) {
        const double w = b->boundingRect().width();
        const double h = b->boundingRect().height();
        switch (how) {
        // Example: bottom alignment with a base at top 100 and height 60 puts a block of height 40
        // at y = 120.
        case msch_rel_align_definition::bottom: b->setY(base.top() + base.height() - h); break;
        case msch_rel_align_definition::left: b->setX(base.left()); break;
        case msch_rel_align_definition::right: b->setX(base.left() + base.width() - w); break;
        case msch_rel_align_definition::top: b->setY(base.top()); break;
        case msch_rel_align_definition::vcenter: b->setY(base.top() + base.height() * 0.5 - h * 0.5); break;
        case msch_rel_align_definition::hcenter: b->setX(base.left() + base.width() * 0.5 - w * 0.5); break;
        default: break;
        }
        // Lined up against an edge a block would stick out of the scene; its links follow it.
        keep_inside(b);
        b->route_pending = true;
    }
    // One routing pass handles every moved block together.
    on_route_moved();
    update();
}

// ---- undo --------------------------------------------------------------------------------------

void program_scene::take_snapshot(::subprogram& target)
{
    do_save(target, false);
}

void program_scene::push_undo()
{
    // Nothing is pushed during a load, or while a snapshot_hold is held.
    if (loading_ || held_ > 0)
        return;
    ::subprogram* sub = subprogram();
    if (sub == nullptr)
        return;
    scene_snapshot snapshot;
    take_snapshot(snapshot.content);
    // The caption and owner identity travel with the snapshot, so undo can pass over snapshots of
    // other subprograms.
    snapshot.content.set_caption(sub->caption());
    snapshot.owner = sub->identity();
    history.push(std::move(snapshot));
}

namespace {

// Walks the history one way until it stands on a snapshot of owner; the history stays where
// it was when it finds none, so that an undo that restores nothing changes nothing.
int walk_to_owner(scene_history& history, std::uint64_t owner, bool forward)
{
    const int was_position = history.position;
    const int was_offset = history.offset;
    const auto step = [&]() { return forward ? history.redo_step() : history.undo_step(); };
    // When the first step is refused, -1 is returned at once.
    if (!step())
        return -1;
    const auto owned = [&]() { return history.entries[static_cast<std::size_t>(history.position)].owner == owner; };
    // At most used() further steps are taken, so the walk always ends.
    for (int i = 0, n = history.used(); i < n && !owned(); ++i)
        if (!step())
            break;
    // A walk that finds no snapshot of the owner, or ends back where it began, restores the old
    // position and offset.
    if (owned() && history.position != was_position)
        return history.position;
    history.position = was_position;
    history.offset = was_offset;
    return -1;
}

} // namespace

void program_scene::undo()
{
    const ::subprogram* sub = subprogram();
    if (sub == nullptr)
        return;
    const int position = walk_to_owner(history, sub->identity(), false);
    if (position >= 0)
        restore_snapshot(position);
}

void program_scene::redo()
{
    const ::subprogram* sub = subprogram();
    if (sub == nullptr)
        return;
    const int position = walk_to_owner(history, sub->identity(), true);
    if (position >= 0)
        restore_snapshot(position);
}

void program_scene::restore_snapshot(int position)
{
    // A position outside the entries is ignored.
    if (position < 0 || position >= static_cast<int>(history.entries.size()))
        return;
    {
        // The scene is cleared and reloaded inside a load_scope.
        const load_scope quiet(*this);
        clear_items();
        grid.reset();
        ::subprogram copy(history.entries[static_cast<std::size_t>(position)].content);
        // restoring is true only during do_load. It is reset before an exception is passed on.
        restoring = true;
        try {
            do_load(copy);
        } catch (...) {
            restoring = false;
            throw;
        }
        restoring = false;
    }
    // The coordinates label is added again after the reload.
    coords_label = new QGraphicsTextItem();
    addItem(coords_label);
    renumber_blocks();
    update(sceneRect());
}

void program_scene::load_subprogram(::subprogram* source)
{
    if (source == nullptr)
        return;
    // Clearing press_point makes base_point fall back to the view's origin until the next menu
    // opens.
    press_point = QPointF();
    {
        const load_scope quiet(*this);
        do_load(*source);
    }
    update_timer.stop();
    // The update handler runs once at once, then the timer starts afresh.
    on_update_timer();
    update_timer.start();
    coords_label = new QGraphicsTextItem();
    addItem(coords_label);
    // The first snapshot is pushed after the load_scope ends, since push_undo skips while loading.
    push_undo();
}

// ---- the old layout's depth --------------------------------------------------------------------

int program_scene::reference_depth(const ::subprogram& source, const block& record, int level)
{
    // Returns level when no argument is a reference to a block inside source. Otherwise it returns
    // the deepest level reached through such references, each one level deeper.
    int result = level;
    for (const block_arg& a : record.args) {
        if (!a.is_ref())
            continue;
        const cnumber r = a.ref();
        if (r.group != cnumber::block_code || r.index >= source.size())
            continue;
        const block& target = source.at(r.index);
        if (std::find(depth_visited.begin(), depth_visited.end(), &target) != depth_visited.end())
            continue;
        depth_visited.push_back(&record);
        result = std::max(result, reference_depth(source, target, level + 1));
    }
    return result;
}
