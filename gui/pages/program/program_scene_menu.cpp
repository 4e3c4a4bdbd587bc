// The scene's commands: the right-button menu with its entries by what the press hits, copy
// and paste through the clipboard every scene shares, duplicate, routing of the selection,
// the public flag, properties, comments, break point conditions, watches and hand values, and
// the double click while debugging.
#include "gui/pages/program/program_scene.h"

#include "comm/debugger/debug_operations.h"
#include "comm/zelbus.h"
#include "common/string_case.h"
#include "gui/dialogs/cond_watch_dlg.h"
#include "gui/dialogs/write_hand_value_dlg.h"
#include "gui/framework/debug_link_source.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/user_input.h"
#include "gui/pages/program/block_clipboard.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "gui/shell/prompt.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/debugger/watch_texts.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A block name that designates a channel (not a whole group, a regulator or a table).
bool channel_name(const std::string& name)
{
    try {
        // An unparsable name is not a channel.
        const cnumber r = cnumber::parse(to_upper(name));
        return r.index != cnumber::none && r.group < cnumber::channel_codes;
    } catch (const std::out_of_range&) {
        return false;
    }
}

// The selected blocks in the scene's order: the order of selecting is not kept by Qt, and the
// order of the copies decides their new names.
std::vector<program_block*> chosen_blocks(const program_scene& scene)
{
    std::vector<program_block*> out;
    for (program_block* b : scene.blocks())
        if (b->isSelected())
            out.push_back(b);
    return out;
}

QWidget* parent_widget(const program_scene& scene)
{
    // Null when the scene's parent is not a widget.
    return qobject_cast<QWidget*>(scene.parent());
}

// The wait cursor for the length of a scope.
class wait_cursor {
public:
    wait_cursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~wait_cursor() { QGuiApplication::restoreOverrideCursor(); }
    wait_cursor(const wait_cursor&) = delete;
    wait_cursor& operator=(const wait_cursor&) = delete;
};

// A new item of a copy: its state, exits, break point and fold. Not yet on a scene.
program_block* block_like(program_scene* scene, const program_block& source, const std::vector<block_pin>& outputs,
                          const break_point& bpoint, bool is_small)
{
    // The item is built for the scene, but the caller still adds it. Properties come from the
    // source; outputs, point and fold come from the arguments.
    auto* b = new program_block(scene, source.type, source.name);
    b->assign_properties(source);
    b->outputs = outputs;
    b->bpoint = bpoint;
    b->is_small = is_small;
    return b;
}

// The new names of a set of new blocks, each also written into the inputs of the others
// that named it.
void give_names(const std::vector<program_block*>& fresh, const std::vector<std::string>& names)
{
    // names runs parallel to fresh. Links are renamed while the block still has its old name, and
    // unchanged names are skipped.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (names[i] == fresh[i]->name)
            continue;
        program_scene::rename_in_links(fresh[i], names[i], fresh);
        fresh[i]->name = names[i];
    }
}

} // namespace

program_scene::context_menu::context_menu() = default;
program_scene::context_menu::context_menu(context_menu&&) noexcept = default;
program_scene::context_menu::~context_menu() = default;

QPointF program_scene::view_origin() const
{
    const QGraphicsView* view = first_view();
    // The scene point at the view's top-left corner, or (0, 0) with no view.
    return view ? view->mapToScene(QPoint(0, 0)) : QPointF();
}

QPointF program_scene::base_point() const
{
    // A press point of (0, 0) is taken as none recorded, so even a real press at the scene origin
    // falls back to the view's origin.
    if (std::abs(press_point.x()) < 1e-12 && std::abs(press_point.y()) < 1e-12)
        return view_origin();
    return press_point;
}

// ---- the menu -------------------------------------------------------------------------------

program_scene::context_menu program_scene::build_context_menu(QPointF at)
{
    context_menu m;
    // The actions are children of the menu, so they live exactly as long as the menu held by m.
    m.menu = std::make_unique<QMenu>(tr("Context menu"), first_view());
    QMenu& menu = *m.menu;
    const auto action = [&menu](const QString& text) { return new QAction(text, &menu); };
    m.go_to = action(tr("Go to symbol"));
    m.copy = action(tr("Copy"));
    m.paste = action(tr("Paste"));
    m.route = action(tr("Route"));
    m.dubl = action(tr("Dublicate"));
    m.remove = action(tr("Remove"));
    m.watches = action(tr("Add to watches"));
    m.hand_value = action(tr("Set hand value"));
    m.props = action(tr("Props"));
    m.publ = action(tr("Public"));
    m.edit_point = action(tr("Edit point.."));
    m.comment = action(tr("Add comment"));
    m.publ->setCheckable(true);
    connect(m.copy, &QAction::triggered, this, &program_scene::on_menu_copy);
    connect(m.paste, &QAction::triggered, this, &program_scene::on_menu_paste);
    connect(m.route, &QAction::triggered, this, &program_scene::on_menu_route);
    connect(m.dubl, &QAction::triggered, this, &program_scene::on_menu_dubl);
    connect(m.remove, &QAction::triggered, this, &program_scene::on_menu_rem);
    connect(m.watches, &QAction::triggered, this, &program_scene::on_menu_add_to_watches);
    connect(m.hand_value, &QAction::triggered, this, &program_scene::on_menu_set_hand_value);
    connect(m.props, &QAction::triggered, this, &program_scene::on_menu_props);
    connect(m.publ, &QAction::triggered, this, &program_scene::on_menu_publ);
    connect(m.edit_point, &QAction::triggered, this, &program_scene::on_edit_point);
    connect(m.comment, &QAction::triggered, this, &program_scene::on_add_comment);

    const ::subprogram* sub = subprogram();
    const zelta7* root = sub ? sub->root() : nullptr;
    const bool running = debugging();

    bool on_point = false;
    // The press counts as on a point when it falls inside the marker of any block that has a break
    // point.
    for (const program_block* b : blocks())
        if (b->has_point && b->mapToScene(b->point_marker_rect()).boundingRect().contains(at)) {
            on_point = true;
            break;
        }
    program_block* hit = nullptr;
    // With nothing selected, the first block under the press is selected and taken. Otherwise the
    // last selected block under the press is taken, and unselected ones are passed over.
    for (program_block* b : blocks()) {
        if (!b->mapToScene(b->boundingRect()).boundingRect().contains(at))
            continue;
        if (selectedItems().isEmpty()) {
            b->setSelected(true);
            hit = b;
            break;
        }
        if (b->isSelected())
            hit = b;
    }
    program_arrow* hit_arrow = nullptr;
    // Arrows are tried only when no block was hit. The first arrow whose shape holds the press is
    // selected.
    if (hit == nullptr)
        for (program_arrow* a : arrows())
            if (a->shape().contains(a->mapFromScene(at))) {
                a->setSelected(true);
                hit_arrow = a;
                break;
            }

    if (on_point)
        menu.addAction(m.edit_point);
    // Only an arrow hit outside debugging offers Remove. An arrow hit while debugging falls
    // through to the no-block entries, and none of those are added while running.
    if (hit_arrow && !running) {
        menu.addAction(m.remove);
    } else if (hit == nullptr) {
        // A running program's schema is read-only: nothing to paste or add.
        if (!running) {
            if (!block_clipboard::empty()) {
                menu.addAction(m.paste);
                menu.addSeparator();
            }
            menu.addAction(m.comment);
        }
    } else if (running) {
        // While running, a channel block offers watches. It offers a hand value too when its
        // parsed group is 80 or higher and the channel exists. Other non-reference blocks offer
        // watches only.
        if (channel_name(hit->name)) {
            menu.addAction(m.watches);
            const cnumber channel = parse_watch_channel(*root, hit->name);
            if (channel.group >= 80 && watch_channel_exists(*root, channel))
                menu.addAction(m.hand_value);
        } else if (!is_reference_name(hit->name)) {
            menu.addAction(m.watches);
        }
    } else if (is_reference_name(hit->name)) {
        menu.addAction(m.remove);
        if (channel_name(hit->name))
            menu.addAction(m.watches);
    } else {
        // When the mouse rests on an input, Go to names that input's text, trimmed, along with the
        // block's body.
        if (hit->hover_input >= 0 && static_cast<std::size_t>(hit->hover_input) < hit->inputs.size()) {
            const std::string source = hit->inputs[static_cast<std::size_t>(hit->hover_input)].text;
            m.go_to->setText(tr("Go to syms ") + to_qstring(source));
            const std::string sym = to_std_string(to_qstring(source).trimmed());
            const std::string body = item_to_block(hit).body;
            connect(m.go_to, &QAction::triggered, this, [this, sym, body] { on_go_to(sym, body); });
            menu.addAction(m.go_to);
            menu.addSeparator();
        }
        menu.addAction(m.copy);
        menu.addAction(m.paste);
        menu.addAction(m.remove);
        menu.addAction(m.dubl);
        menu.addSeparator();
        menu.addAction(m.route);
        menu.addSeparator();
        menu.addAction(m.publ);
        menu.addSeparator();
        menu.addAction(m.watches);
        menu.addAction(m.props);
    }

    // Enabling is worked out for every action, whether or not it was added to the menu.
    const int selected = selectedItems().size();
    const bool block_hit = hit != nullptr;
    m.copy->setEnabled(block_hit && selected > 0);
    m.paste->setEnabled(!block_clipboard::empty());
    m.route->setEnabled(block_hit && selected >= 1);
    m.dubl->setEnabled(block_hit && selected > 0);
    m.remove->setEnabled((block_hit || hit_arrow) && selected > 0);
    m.props->setEnabled(block_hit && selected == 1);
    // is_comment is read only when a block was hit, thanks to the short-circuit.
    m.watches->setEnabled(block_hit && !hit->is_comment() && selected > 0);
    m.hand_value->setEnabled(block_hit && selected > 0);
    m.publ->setEnabled(block_hit && !hit->is_comment() && selected == 1);
    m.publ->setChecked(block_hit && hit->is_public);
    m.edit_point->setEnabled(on_point);
    m.go_to->setEnabled(true);
    m.comment->setEnabled(true);
    return m;
}

void program_scene::show_context_menu(QGraphicsSceneMouseEvent* event)
{
    // press_point is set only after run_menu returns.
    context_menu m = build_context_menu(event->scenePos());
    run_menu(*m.menu, event->screenPos());
    press_point = event->scenePos();
}

void program_scene::on_go_to(const std::string& sym, const std::string& body)
{
    emit go_to(sym, body);
}

// ---- copy, paste, duplicate -----------------------------------------------------------------

void program_scene::on_menu_copy()
{
    std::vector<clipboard_entry>& list = block_clipboard::entries();
    // The clipboard is emptied first, so copying with nothing selected leaves it empty.
    list.clear();
    const std::vector<program_block*> chosen = chosen_blocks(*this);
    if (chosen.empty())
        return;
    // The anchor takes the least x and the least y separately. Example: blocks at (100, 50) and
    // (40, 80) give anchor (40, 50) and offsets (60, 0) and (0, 30).
    QPointF anchor = chosen.front()->pos();
    for (const program_block* b : chosen) {
        anchor.setX(std::min(anchor.x(), b->pos().x()));
        anchor.setY(std::min(anchor.y(), b->pos().y()));
    }
    for (const program_block* b : chosen) {
        clipboard_entry e;
        e.copy = std::make_unique<program_block>(*b);
        e.outputs = b->outputs;
        e.bpoint = b->bpoint;
        e.is_small = b->is_small;
        e.offset = b->pos() - anchor;
        e.z = b->zValue();
        list.push_back(std::move(e));
    }
}

void program_scene::on_menu_paste()
{
    const wait_cursor waiting;
    const std::vector<clipboard_entry>& list = block_clipboard::entries();
    const int present = static_cast<int>(blocks().size());

    // An object's block that is here already is not pasted twice: the others link to it.
    std::vector<const clipboard_entry*> going;
    std::vector<std::string> names;
    for (const clipboard_entry& e : list) {
        const std::string& name = e.copy->name;
        if (is_reference_name(name)) {
            const std::vector<program_block*> all = blocks();
            if (std::any_of(all.begin(), all.end(), [&](const program_block* b) { return b->name == name; }))
                continue;
        }
        going.push_back(&e);
        names.push_back(name);
    }
    // When no name was planned, an empty plan is no failure.
    const std::vector<std::string> fresh_names = plan_block_names(names);
    if (!names.empty() && fresh_names.empty()) {
        show_error(parent_widget(*this), tr("Paste"), tr("No free block name is left."));
        return;
    }
    // The limit check counts every clipboard entry, even those skipped above.
    if (static_cast<int>(list.size()) + present > block_limit && confirm_block_limit() == QMessageBox::No)
        return;

    const QPointF base = base_point();
    const double step = snap_step();
    std::vector<program_block*> pasted;
    // All blocks are built before naming, so links between the copies are renamed together.
    for (const clipboard_entry* e : going) {
        program_block* b = block_like(this, *e->copy, e->outputs, e->bpoint, e->is_small);
        b->setZValue(e->z);
        pasted.push_back(b);
    }
    give_names(pasted, fresh_names);
    for (std::size_t i = 0; i < pasted.size(); ++i) {
        addItem(pasted[i]);
        // Each copy lands on the grid node nearest to the base point plus its offset.
        pasted[i]->setPos(nearest_node(base + going[i]->offset, step));
    }
    // The grid marks are refreshed once all copies are placed.
    grid.mark_blocks(blocks());

    clearSelection();
    for (program_block* b : pasted) {
        connect_inputs(b, false);
        b->setSelected(true);
    }
    {
        // The hold keeps routing from pushing snapshots, so one snapshot follows. Example: with 20
        // blocks present, pasting 5 (under 10) routes only the selection; pasting 10 or more, or
        // pasting into an empty scene, uses on_route.
        const snapshot_hold hold(*this);
        if (present > 0 && static_cast<int>(list.size()) < present / 2)
            on_menu_route();
        else
            on_route();
    }
    push_undo();
    renumber_blocks();
}

void program_scene::on_menu_dubl()
{
    // The limit check counts all selected items, arrows and reference blocks included.
    const int selected = selectedItems().size();
    std::vector<program_block*> sources;
    std::vector<std::string> names;
    // Reference blocks are not duplicated.
    for (program_block* b : chosen_blocks(*this))
        if (!is_reference_name(b->name)) {
            sources.push_back(b);
            names.push_back(b->name);
        }
    const std::vector<std::string> fresh_names = plan_block_names(names);
    if (!names.empty() && fresh_names.empty()) {
        show_error(parent_widget(*this), tr("Dublicate"), tr("No free block name is left."));
        return;
    }
    if (static_cast<int>(blocks().size()) + selected > block_limit && confirm_block_limit() == QMessageBox::No)
        return;

    const ::subprogram* sub = subprogram();
    const schema_settings view = sub ? sub->scheme_settings : schema_settings();
    // The scheme settings' offsets are read as signed 32-bit numbers, so they can move copies up
    // or left.
    const QPointF offset(static_cast<double>(static_cast<std::int32_t>(view.off_x)),
                         static_cast<double>(static_cast<std::int32_t>(view.off_y)));
    std::vector<program_block*> made;
    for (program_block* source : sources) {
        program_block* b = block_like(this, *source, source->outputs, source->bpoint, source->is_small);
        // Copies are never public.
        b->is_public = false;
        b->setZValue(source->zValue());
        made.push_back(b);
    }
    give_names(made, fresh_names);
    for (std::size_t i = 0; i < made.size(); ++i) {
        addItem(made[i]);
        made[i]->setPos(sources[i]->pos() + offset);
    }
    grid.mark_blocks(blocks());
    clearSelection();
    for (program_block* b : made) {
        b->setSelected(true);
        connect_inputs(b, false);
    }
    push_undo();
    renumber_blocks();
    update(sceneRect());
}

// ---- the selection --------------------------------------------------------------------------

void program_scene::on_menu_route()
{
    // Only the selected blocks are marked, and one pass routes them.
    for (program_block* b : chosen_blocks(*this))
        b->route_pending = true;
    on_route_moved();
}

program_block* program_scene::only_selected_block() const
{
    const QList<QGraphicsItem*> chosen = selectedItems();
    // Null unless exactly one item is selected and it is a block.
    return chosen.size() == 1 ? dynamic_cast<program_block*>(chosen.front()) : nullptr;
}

void program_scene::on_menu_publ()
{
    program_block* b = only_selected_block();
    if (b == nullptr)
        return;
    b->is_public = !b->is_public;
    push_undo();
    emit element_changed(b);
    b->update();
}

void program_scene::on_menu_props()
{
    if (program_block* b = only_selected_block())
        b->open_properties();
}

void program_scene::on_add_comment()
{
    // The first number no comment holds: after a removal the gap is filled, not repeated.
    int number = 1;
    // Example: with Comment1 and Comment3 present, the new comment is Comment2.
    while (find_block("Comment" + std::to_string(number)))
        ++number;
    program_block* c = add_block(OP_EXCEPTION_RUN);
    c->name = "Comment" + std::to_string(number);
    c->comment = to_std_string(tr("Comment text"));
    c->color = 0xFFFC;
    select_item(c);
    // The low z value keeps the comment behind the blocks.
    c->setZValue(-5000);
    c->setPos(base_point());
    c->route_pending = true;
    on_route_moved();
    emit element_changed(c);
}

void program_scene::on_edit_point()
{
    program_block* marked = nullptr;
    // The block whose marker the mouse rests on is taken. Without one, or without a point on it,
    // nothing happens.
    for (program_block* b : blocks())
        if (b->hover_kind == program_block::region_marker) {
            marked = b;
            break;
        }
    if (marked == nullptr || !marked->has_point)
        return;
    ::subprogram* sub = subprogram();
    // A cancelled dialog leaves the point as it was.
    if (!edit_break_point_conditions(first_view(), marked->bpoint, sub ? sub->root() : nullptr))
        return;
    marked->update_tooltip();
    breakpoint_edited(marked);
    push_undo();
}

// ---- watches and hand values ----------------------------------------------------------------

void program_scene::on_menu_add_to_watches()
{
    ::subprogram* sub = subprogram();
    // With no root, no watch is added, but watch_added is still emitted.
    zelta7* root = sub ? sub->root() : nullptr;
    if (root) {
        auto& list = root->debug.watches;
        for (const program_block* b : chosen_blocks(*this)) {
            watch w;
            w.type_f = sub->display_name();
            // The watch reads this subprogram's block: kind 3 and the subprogram's number.
            w.type_s = watch::kind_subprogram_block * 1000 + static_cast<std::int32_t>(sub->index());
            w.str_f = b->name;
            w.str_s = -1;
            w.bname = b->name;
            w.run_index = static_cast<std::int32_t>(root->tables.size());
            // last becomes the index of the last entry with a text, or stays at size when none has
            // one.
            std::size_t last = list.size();
            for (std::size_t i = 0; i < list.size(); ++i)
                if (!list[i].str_f.empty())
                    last = i;
            // Example: with four entries of which 0 and 1 hold texts, the watch is written into
            // entry 2. With none holding a text, it overwrites entry 0. When the last entry holds
            // one, or the list is empty, it is added.
            if (last < list.size() && last + 1 < list.size())
                list[last + 1] = w;
            else if (last == list.size() && !list.empty())
                list[0] = w;
            else
                root->debug.add_watch(w);
        }
    }
    emit watch_added();
}

void program_scene::on_menu_set_hand_value()
{
    if (program_block* b = only_selected_block())
        set_hand_value(b);
}

void program_scene::set_hand_value(program_block* block)
{
    ::subprogram* sub = subprogram();
    zelta7* root = sub ? sub->root() : nullptr;
    // Without a root, a block or a link source, nothing happens; likewise for a channel that does
    // not exist.
    if (root == nullptr || block == nullptr || link_source_ == nullptr)
        return;
    const cnumber channel = parse_watch_channel(*root, block->name);
    if (!watch_channel_exists(*root, channel))
        return;
    // Each command borrows the session's link for itself and gives it back: the dialog runs
    // between the two, while the window's own ticks may let a serial line go.
    QString shown;
    const bool read = link_source_->lend([&](comm::zelbus& link) {
        block->read_debug_value(link);
        shown = to_qstring(program_block::normalize_pin_text(watch_text(block->debug_watch, cnumber())));
    });
    // When the link could not be lent, no dialog is shown.
    if (!read)
        return;
    write_hand_value_dlg dialog(parent_widget(*this), channel, shown, to_qstring(block->name));
    if (run_dialog(dialog) != QDialog::Accepted)
        return;
    const float value = dialog.value();
    // The value is sent in a second, separate lend, and its outcome is not checked.
    link_source_->lend([&](comm::zelbus& link) { send_hand_value(link, channel, *root, value); });
}

void program_scene::send_hand_value(comm::zelbus& link, const cnumber& channel, const zelta7& root, float value)
{
    const auto group = static_cast<std::uint16_t>(channel.group);
    const auto index = static_cast<std::uint16_t>(channel.index);
    // Groups 120 to 159 are written as analog values scaled by the output's scale, but only when
    // the channel is an analog_output. Groups 80 to 119 are written as on or off, with any
    // non-zero value meaning on. Other groups send nothing.
    if (channel.group >= 120 && channel.group < 160) {
        const auto* output = dynamic_cast<const analog_output*>(root.chans.find_channel(channel));
        if (output)
            link.write_analog_hand_value(group, index, comm::analog_hand_value(value, output->scale));
    } else if (channel.group >= 80 && channel.group < 120) {
        link.write_hand_value(group, index, value != 0.0f);
    }
}

bool program_scene::double_click_block(QGraphicsSceneMouseEvent* event)
{
    // Qt gives a double click to the item that took the press before it, and turns it into a
    // press of another item: the press on a name, a label or a marker starts a lasso and
    // reaches no item, so the block under the mouse is handed the double click itself.
    for (QGraphicsItem* item : items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        // Items are visited from the top down, and only the first block under the point receives
        // the event.
        auto* b = dynamic_cast<program_block*>(item);
        if (b == nullptr)
            continue;
        // Positions are remapped into the block's coordinates before the event is sent to it.
        event->setPos(b->mapFromScene(event->scenePos()));
        event->setLastPos(b->mapFromScene(event->lastScenePos()));
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            event->setButtonDownPos(button, b->mapFromScene(event->buttonDownScenePos(button)));
        event->accept();
        sendEvent(b, event);
        return true;
    }
    return false;
}

void program_scene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Outside debugging, a double click reaches the block under the mouse, or else the base class.
    if (!debugging()) {
        if (!double_click_block(event))
            QGraphicsScene::mouseDoubleClickEvent(event);
        return;
    }
    // While debugging, the first block in scene order whose marker or body the mouse rests on
    // decides. A marker hit goes to the block; a body hit sets a hand value. When neither is
    // found, the click is ignored.
    for (program_block* b : blocks()) {
        if (b->hover_kind == program_block::region_marker) {
            if (!double_click_block(event))
                QGraphicsScene::mouseDoubleClickEvent(event);
            return;
        }
        if (b->hover_kind == program_block::region_body) {
            set_hand_value(b);
            return;
        }
    }
}
