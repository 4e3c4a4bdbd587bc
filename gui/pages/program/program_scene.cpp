/*
 * Holds the blocks and link arrows of one subprogram as a graphics scene. item_joined and
 * item_left keep the lists that most lookups read. Arrows are built from the input texts of blocks
 * and routed through grid, and removing an arrow unmarks its route while keeping the cells it
 * shared with other routes. Positions snap to a grid whose step and switch come from the shown
 * subprogram, reached through the editor that owns the scene. A quarter-second timer reads debug
 * values for visible blocks while the program runs, and an event filter turns the copy and paste
 * keys into menu calls.
 */
#include "gui/pages/program/program_scene.h"

#include "common/string_case.h"
#include "common/translation.h"
#include "gui/framework/debug_link_source.h"
#include "gui/framework/editor.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/program/block_removal.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "gui/pages/program/program_lasso.h"
#include "gui/shell/error_box.h"
#include "gui/shell/prompt.h"
#include "zelta7/cnumber.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <QCursor>
#include <QEvent>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <stdexcept>

// The copy and paste keys reach the scene before the window's shortcuts see them, and the
// cursor a block set goes back to the arrow when the mouse leaves the scene.
class SceneEventFilter : public QObject {
public:
    using QObject::QObject;

    // Modifiers must match exactly: Ctrl+C and Ctrl+Insert copy, Ctrl+V and Shift+Insert paste,
    // while Ctrl+Shift+C falls through to the default handling.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The Leave test is limited to the filter's parent, which is the scene it was installed
        // on.
        if (event->type() == QEvent::Leave && watched == parent()) {
            QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
            event->accept();
            return true;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Objects other than a program_scene pass through untouched.
            auto* scene = dynamic_cast<program_scene*>(watched);
            auto* key = static_cast<QKeyEvent*>(event);
            if (scene) {
                const Qt::KeyboardModifiers mods = key->modifiers();
                if ((key->key() == Qt::Key_C || key->key() == Qt::Key_Insert) && mods == Qt::ControlModifier) {
                    scene->on_menu_copy();
                    key->accept();
                    return true;
                }
                if ((key->key() == Qt::Key_V && mods == Qt::ControlModifier)
                    || (key->key() == Qt::Key_Insert && mods == Qt::ShiftModifier)) {
                    scene->on_menu_paste();
                    key->accept();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

namespace {

// Ticks of the debug refresh, shared by every scene: away from the emulator a device is read
// on every fourth.
unsigned scene_debug_ticks = 0;

// Only std::out_of_range is turned into an empty reference; any other exception from parse reaches
// the caller.
cnumber parsed_reference(const std::string& text)
{
    try {
        return cnumber::parse(text);
    } catch (const std::out_of_range&) {
        return cnumber();
    }
}

} // namespace

double effective_grid_step(std::uint32_t step)
{
    // A step of 0 falls back to 40 scene units, so nearest_node never divides by zero.
    return step < 1 ? 40.0 : static_cast<double>(step);
}

program_scene::program_scene(QObject* parent, bool schema)
    : QGraphicsScene(parent), editor(dynamic_cast<view_editor*>(parent)), is_schema(schema)
{
    setSceneRect(0, 0, route_grid::scene_width, route_grid::scene_height);
    grid.build();
    event_filter_ = new SceneEventFilter(this);
    installEventFilter(event_filter_);
    // Without an index the item list keeps the order of adding, which the loaders rely on.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    connect(&update_timer, &QTimer::timeout, this, &program_scene::on_update_timer);
    // At 250 ms per tick, every fourth tick is one device read per second when not on the
    // emulator.
    update_timer.setInterval(250);
}

void program_scene::start_updates()
{
    // An active timer is left alone, because starting it again would restart its interval.
    if (!update_timer.isActive())
        update_timer.start();
}

void program_scene::stop_updates()
{
    update_timer.stop();
}

program_scene::~program_scene()
{
    update_timer.stop();
    // The items' destructors must not find a half-destroyed scene behind scene().
    clear();
}

// ---- the subprogram shown ------------------------------------------------------------------

::subprogram* program_scene::subprogram() const
{
    // Null when there is no editor, nothing is bound, or the bound unit is not a subprogram.
    return dynamic_cast<::subprogram*>(unit());
}

::unit* program_scene::unit() const
{
    return editor ? editor->bound() : nullptr;
}

schema_settings program_scene::settings() const
{
    if (const ::subprogram* s = subprogram())
        return is_schema ? s->scheme_settings : s->view_settings;
    return schema_settings();
}

double program_scene::snap_step() const
{
    const ::subprogram* s = subprogram();
    // Snapping reads the scheme settings whether this scene shows the scheme or the view; without
    // a subprogram the default settings decide.
    return effective_grid_step(s ? s->scheme_settings.grid_step : schema_settings().grid_step);
}

bool program_scene::snap_on() const
{
    const ::subprogram* s = subprogram();
    return s ? s->scheme_settings.is_magn : schema_settings().is_magn;
}

::program* program_scene::program_of(const ::subprogram& source) const
{
    const ::subprogram* shown = subprogram();
    // The shown subprogram's root comes first; only without one is the root of source used.
    zelta7* root = shown ? shown->root() : source.root();
    return root ? &root->prog : nullptr;
}

void program_scene::clear_items()
{
    // The cached pointers are reset because clear deletes the items they point to.
    clear();
    new_arrow = nullptr;
    drag_block = nullptr;
    resize_block = nullptr;
    lasso = nullptr;
    coords_label = nullptr;
}

QGraphicsView* program_scene::first_view() const
{
    const QList<QGraphicsView*> all = views();
    return all.isEmpty() ? nullptr : all.first();
}

// ---- item lists ------------------------------------------------------------------------------

void program_scene::item_joined(program_block* block)
{
    blocks_.push_back(block);
}

void program_scene::item_joined(program_arrow* arrow)
{
    // The rubber band that follows the mouse is no link: routing, records, hits and menus see
    // links only.
    if (!arrow->is_link)
        return;
    arrows_.push_back(arrow);
}

void program_scene::item_left(program_block* block)
{
    if (hovered_ == block)
        hovered_ = nullptr;
    // Every copy of the pointer is dropped, and a hovered block that leaves stops being hovered.
    blocks_.erase(std::remove(blocks_.begin(), blocks_.end(), block), blocks_.end());
}

void program_scene::item_left(program_arrow* arrow)
{
    arrows_.erase(std::remove(arrows_.begin(), arrows_.end(), arrow), arrows_.end());
}

std::vector<program_block*> program_scene::blocks() const
{
    return blocks_;
}

std::vector<program_arrow*> program_scene::arrows(const program_block* to_block, const program_block* from_block,
                                                  int to_pin, int from_pin) const
{
    // With neither block given, every link is returned. Otherwise the result joins links into
    // to_block with links out of from_block, where -1 means any pin; an arrow that matches both is
    // listed twice.
    if (to_block == nullptr && from_block == nullptr)
        return arrows_;
    std::vector<program_arrow*> out;
    for (program_arrow* a : arrows_) {
        if (to_block && a->target == to_block && (to_pin == -1 || to_pin == a->input))
            out.push_back(a);
        if (from_block && a->source == from_block && (from_pin == -1 || from_pin == a->output))
            out.push_back(a);
    }
    return out;
}

program_block* program_scene::find_block(const std::string& name) const
{
    // Names compare in upper case, so "k1" finds a block named "K1".
    const std::string wanted = to_upper(name);
    for (program_block* b : blocks())
        if (to_upper(b->name) == wanted)
            return b;
    return nullptr;
}

void program_scene::update_blocks()
{
    for (QGraphicsItem* item : items())
        item->update();
}

bool program_scene::has_links() const
{
    const std::vector<program_block*> all = blocks();
    // With fewer than two blocks there can be no link. Otherwise any input whose text is not a
    // number counts as one; a comma is read as a decimal point, so "1,5" is a number and "K1" is
    // not.
    if (all.size() < 2)
        return false;
    for (const program_block* b : all)
        for (const block_pin& pin : b->inputs) {
            if (pin.text.empty())
                continue;
            bool number = false;
            to_qstring(pin.text).replace(QLatin1Char(','), QLatin1Char('.')).toFloat(&number);
            if (!number)
                return true;
        }
    return false;
}

// ---- blocks ----------------------------------------------------------------------------------

program_block* program_scene::add_block(std::uint32_t algorithm)
{
    auto* b = new program_block(this, block_type(algorithm), unique_block_name());
    addItem(b);
    return b;
}

bool program_scene::is_reference_name(const std::string& name)
{
    // The name is parsed in upper case; a channel with an index, a regulator or a table counts as
    // a reference.
    const cnumber r = parsed_reference(to_upper(name));
    return (r.index != cnumber::none && r.group < cnumber::channel_codes) || r.group == cnumber::regulator_code
        || r.group == cnumber::table_code;
}

void program_scene::renumber_blocks()
{
    // Comments and reference blocks get no order. The rest are numbered left to right, then top to
    // bottom, and the stable sort keeps the list order for equal positions: blocks at (0,100),
    // (0,50) and (40,0) get 1, 0 and 2.
    std::vector<program_block*> numbered;
    for (program_block* b : blocks())
        if (!b->is_comment() && !is_reference_name(b->name))
            numbered.push_back(b);
    std::stable_sort(numbered.begin(), numbered.end(), [](const program_block* a, const program_block* b) {
        if (a->pos().x() != b->pos().x())
            return a->pos().x() < b->pos().x();
        return a->pos().y() < b->pos().y();
    });
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        numbered[i]->order = static_cast<std::uint32_t>(i);
        numbered[i]->update();
    }
}

QMessageBox::StandardButton program_scene::confirm_block_limit()
{
    const int answer = ask(nullptr, QMessageBox::Critical, tr("Exceed blocks"),
                           tr("Recommended count blocks %1 for one schema exceeded. Continue?").arg(block_limit),
                           {tr("Yes"), tr("No")}, 0, 1);
    // Button 0 is "Yes"; anything else, closing the box included, is No.
    return answer == 0 ? QMessageBox::Yes : QMessageBox::No;
}

bool program_scene::is_block_visible(const QGraphicsView* view, const program_block* block)
{
    if (view == nullptr)
        return false;
    // The viewport is mapped into scene coordinates, so zoom and scroll are taken into account.
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    return shown.intersects(block->mapToScene(block->boundingRect()).boundingRect());
}

bool program_scene::is_arrow_visible(const QGraphicsView* view, const program_arrow* arrow)
{
    if (view == nullptr)
        return false;
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    // The arrow's shape is tested rather than its bounding box, so a bent route whose box merely
    // overlaps the view is not read.
    return arrow->mapToScene(arrow->shape()).intersects(shown);
}

// ---- snapping and bounds -------------------------------------------------------------------

QPointF program_scene::nearest_node(QPointF p, double step)
{
    // The point's cell is found by truncation and the nearest of its four corners wins. With step
    // 40, (50,75) lies in cell (1,1), and (40,80), about 11.2 away, is chosen.
    const double i = std::trunc(p.x() / step);
    const double j = std::trunc(p.y() / step);
    const QPointF corners[] = {QPointF(i * step, j * step), QPointF(i * step, (j + 1) * step),
                               QPointF((i + 1) * step, j * step), QPointF((i + 1) * step, (j + 1) * step)};
    QPointF best = corners[0];
    double nearest = QLineF(p, best).length();
    for (const QPointF& c : corners) {
        const double d = QLineF(p, c).length();
        if (d < nearest) {
            nearest = d;
            best = c;
        }
    }
    return best;
}

void program_scene::snap_to_grid(double step, bool on, const QList<QGraphicsItem*>& items)
{
    // With snapping off nothing moves; an empty list means every block.
    if (!on)
        return;
    QList<QGraphicsItem*> list = items;
    if (list.isEmpty())
        for (program_block* b : blocks())
            list.push_back(b);
    for (QGraphicsItem* item : list)
        item->setPos(nearest_node(item->pos(), step));
}

void program_scene::keep_inside(program_block* block)
{
    // The position is truncated and clamped to the scene first, then pulled back so the whole
    // bounding rectangle fits: a block 100 wide at scene_width − 30 moves to scene_width − 100.
    double x = std::max(0.0, std::min(route_grid::scene_width, std::trunc(block->pos().x())));
    double y = std::max(0.0, std::min(route_grid::scene_height, std::trunc(block->pos().y())));
    const QRectF bounds = block->boundingRect();
    if (bounds.width() > route_grid::scene_width - x)
        x = route_grid::scene_width - bounds.width();
    if (bounds.height() > route_grid::scene_height - y)
        y = route_grid::scene_height - bounds.height();
    block->setPos(x, y);
}

void program_scene::keep_all_inside()
{
    // A block inside keeps its place as the project holds it: only one brought back in is
    // put on whole numbers.
    for (program_block* b : blocks()) {
        const QPointF p = b->pos();
        const QRectF bounds = b->boundingRect();
        const bool inside = p.x() >= 0 && p.y() >= 0 && bounds.width() <= route_grid::scene_width - p.x()
            && bounds.height() <= route_grid::scene_height - p.y();
        if (!inside)
            keep_inside(b);
    }
}

void program_scene::store_group_margins(const QList<QGraphicsItem*>& items)
{
    std::vector<program_block*> group;
    for (QGraphicsItem* item : items)
        if (auto* b = dynamic_cast<program_block*>(item))
            group.push_back(b);
    if (group.empty())
        return;
    // Margins are distances from each body to the box around the whole group. With bodies at
    // (0,0,10,10) and (20,0,10,10) the box is (0,0,30,10); the first gets {0,0,20,0} and the
    // second {20,0,0,0}.
    const auto place = [](const program_block* b) { return b->body_rect().translated(b->scenePos()); };
    QRectF box = place(group.front());
    for (const program_block* b : group)
        box = box.united(place(b));
    for (program_block* b : group) {
        const QRectF r = place(b);
        b->group_margins = {r.left() - box.left(), r.top() - box.top(), box.right() - r.right(),
                            box.bottom() - r.bottom()};
    }
}

// ---- arrows ----------------------------------------------------------------------------------

program_arrow* program_scene::find_arrow(const program_block* to_block, const program_block* from_block,
                                         int to_pin) const
{
    // The source pin is not compared, so one link per target input and source block is allowed.
    for (program_arrow* a : arrows())
        if (a->source == from_block && a->target == to_block && a->input == to_pin)
            return a;
    return nullptr;
}

program_arrow* program_scene::add_arrow(program_block* to_block, program_block* from_block, int to_pin,
                                        int from_pin, bool set_texts)
{
    // A duplicate gives null, and callers must handle that.
    if (find_arrow(to_block, from_block, to_pin))
        return nullptr;
    auto* a = new program_arrow(from_block, to_block, to_pin, from_pin);
    addItem(a);
    // A low Z value keeps links drawn beneath the blocks.
    a->setZValue(-1000);
    // Only with set_texts do the pins take the link's names. The input takes the source's name, or
    // its program identifier when Insert ID is on and a record exists; the output takes the
    // target's name. Pin numbers outside the lists are ignored.
    if (set_texts) {
        std::string text = from_block->name;
        const ::subprogram* sub = subprogram();
        const ::program* prog = sub && sub->root() ? &sub->root()->prog : nullptr;
        if (prog && prog->insert_id) {
            const prog_id record = prog->get_prog_id(parsed_reference(text), false);
            if (!record.id.empty())
                text = record.id;
        }
        if (to_pin >= 0 && static_cast<std::size_t>(to_pin) < to_block->inputs.size())
            to_block->inputs[static_cast<std::size_t>(to_pin)].text = text;
        if (from_pin >= 0 && static_cast<std::size_t>(from_pin) < from_block->outputs.size())
            from_block->outputs[static_cast<std::size_t>(from_pin)].text = to_block->name;
    }
    return a;
}

void program_scene::remove_arrow(program_arrow* arrow, bool clear_input)
{
    // A second call for an arrow already removed does nothing; deleteLater keeps the pointer alive
    // until the event loop runs.
    if (arrow->scene() != this)
        return;
    program_block* target = arrow->target;
    if (clear_input && arrow->input >= 0 && static_cast<std::size_t>(arrow->input) < target->inputs.size()) {
        // The input reads 0 again, as a new one does: an empty argument would not parse.
        target->inputs[static_cast<std::size_t>(arrow->input)] = block_pin();
        target->update();
    }
    // The route's cells are copied before the route is unmarked and the path cleared, so that the
    // junctions on them can be dropped afterwards.
    const std::vector<int> cells = arrow->route_cells;
    // Points this route shared with others keep the state those routes gave them.
    grid.save_cells(arrows());
    grid.unmark_route(arrow);
    arrow->set_path(QPainterPath());
    removeItem(arrow);
    arrow->deleteLater();
    grid.restore_cells(arrows());
    drop_junctions(cells);
    update(sceneRect());
}

void program_scene::remove_block_arrows(program_block* block, bool clear_inputs, bool outgoing_too)
{
    std::vector<program_arrow*> gone;
    // The list is made unique because an arrow may appear more than once in what arrows returns.
    for (program_arrow* a : arrows(block))
        if (std::find(gone.begin(), gone.end(), a) == gone.end())
            gone.push_back(a);
    if (outgoing_too)
        for (program_arrow* a : arrows(nullptr, block))
            if (std::find(gone.begin(), gone.end(), a) == gone.end())
                gone.push_back(a);
    for (program_arrow* a : gone)
        remove_arrow(a, clear_inputs);
}

program_block* program_scene::input_source(const std::string& text) const
{
    // A block name wins; otherwise the text is looked up as a program identifier and the block
    // named by that reference is used.
    if (program_block* named = find_block(text))
        return named;
    const ::subprogram* sub = subprogram();
    const ::program* prog = sub && sub->root() ? &sub->root()->prog : nullptr;
    if (prog == nullptr)
        return nullptr;
    const cnumber id = prog->find_prog_id(false, text);
    return id.is_valid() ? find_block(id.to_text()) : nullptr;
}

void program_scene::connect_inputs(program_block* block, bool route)
{
    // The input texts stay as written, since set_texts is false; duplicates are skipped because
    // add_arrow returns null, and routing happens only when asked.
    for (std::size_t i = 0; i < block->inputs.size(); ++i) {
        program_block* source = input_source(block->inputs[i].text);
        if (source == nullptr)
            continue;
        program_arrow* a = add_arrow(block, source, static_cast<int>(i),
                                     static_cast<int>(block->inputs[i].source_output), false);
        if (a && route)
            grid.route_arrow(a, arrows(), false);
    }
}

void program_scene::rebuild_arrows()
{
    // arrows() returns a copy, so removing links while looping is sound; the links are rebuilt
    // without routes.
    for (program_arrow* a : arrows())
        remove_arrow(a, false);
    for (program_block* b : blocks())
        connect_inputs(b, false);
}

void program_scene::drop_stale_arrows(program_block* block)
{
    for (program_arrow* a : arrows(block)) {
        if (a->input < 0 || static_cast<std::size_t>(a->input) >= block->inputs.size()) {
            remove_arrow(a, true);
            continue;
        }
        // An arrow from another block than the one the input now names would show a link the
        // program text does not have.
        if (input_source(block->inputs[static_cast<std::size_t>(a->input)].text) != a->source)
            remove_arrow(a, false);
    }
}

void program_scene::relink_inputs(program_block* block)
{
    // The stale links must go first: connect_inputs only checks for the same source, so a link
    // from an old source would otherwise remain next to the new one on the same pin.
    drop_stale_arrows(block);
    connect_inputs(block, true);
}

void program_scene::rename_in_links(const program_block* block, const std::string& new_name,
                                    const std::vector<program_block*>& blocks)
{
    // Names compare exactly, not in upper case, and only the first output of each block is
    // renamed.
    for (program_block* b : blocks) {
        for (block_pin& pin : b->inputs)
            if (pin.text == block->name)
                program_block::set_pin_text(pin, new_name);
        if (!b->outputs.empty() && b->outputs.front().text == block->name)
            program_block::set_pin_text(b->outputs.front(), new_name);
    }
}

void program_scene::route_one(program_arrow* arrow)
{
    grid.route_arrow(arrow, arrows(), false);
}

// ---- removal ---------------------------------------------------------------------------------

void program_scene::on_menu_rem()
{
    const QList<QGraphicsItem*> selection = selectedItems();
    if (selection.isEmpty())
        return;

    // One question about every public block of the selection that other subprograms read.
    ::subprogram* sub = subprogram();
    const ::program* prog = sub && sub->root() ? &sub->root()->prog : nullptr;
    if (prog) {
        // The set holds the subprogram indexes of the selected public blocks; a subprogram that
        // references any of them with a subprogram reference is listed once.
        std::set<std::uint32_t> wanted;
        for (QGraphicsItem* item : selection)
            if (auto* b = dynamic_cast<program_block*>(item))
                if (b->is_public)
                    wanted.insert(cnumber::from_subprogram(b->name).index);
        std::vector<std::string> users;
        if (!wanted.empty())
            for (const ::subprogram& s : *prog) {
                bool uses = false;
                for (const block& b : s) {
                    for (const block_arg& a : b.args)
                        if (a.is_ref() && a.ref().is_subprogram() && wanted.count(a.ref().index)) {
                            uses = true;
                            break;
                        }
                    if (uses)
                        break;
                }
                if (uses)
                    users.push_back(s.caption());
            }
        // A No answer cancels the whole removal, arrows included.
        if (!users.empty() && confirm_used_block_removal(users, tr("Remove block?")) == QMessageBox::No)
            return;
    }

    for (QGraphicsItem* item : selection) {
        // An arrow already removed with its block earlier in this loop has left the scene and is
        // skipped.
        if (item->scene() != this)
            continue;
        if (auto* b = dynamic_cast<program_block*>(item)) {
            remove_block_arrows(b, false, true);
            grid.mark_block(b, true);
            removeItem(b);
            b->deleteLater();
            update();
        } else if (auto* a = dynamic_cast<program_arrow*>(item)) {
            remove_arrow(a, true);
        }
    }
    // The whole removal becomes a single undo step.
    push_undo();
}

// ---- the debug values ------------------------------------------------------------------------

void program_scene::on_update_timer()
{
    ::subprogram* sub = subprogram();
    const zelta7* root = sub ? sub->root() : nullptr;
    // When the program is not running the failure flag resets, so a later failure is reported
    // again.
    if (root == nullptr || root->debug.run_state == debug_data::not_running) {
        pass_failed_ = false;
        return;
    }
    // The flow diagram is never shown, and a scene out of sight reads nothing.
    QGraphicsView* view = first_view();
    if (!is_schema || editor == nullptr || !editor->widget()->isVisible() || view == nullptr || !view->isVisible())
        return;
    // Values are shown by the settings; the tool tip of the block under the mouse always
    // shows its value, read here rather than by the hover.
    const bool values = settings().show_dbg_values;
    // Values are read only while the subprogram is shown as a schema, and only when values are on
    // or a block is hovered.
    if (sub->view.value() != SUBPROGRAM_SCHEMA || (!values && hovered_ == nullptr))
        return;
    // Ticks are counted only once these checks pass, so the every-fourth rule counts active ticks.
    ++scene_debug_ticks;
    if (items().isEmpty() || link_source_ == nullptr)
        return;
    // Off the emulator, reads happen on ticks 4, 8, 12 and so on.
    if (root->debug.target != debug_data::target_emulator && scene_debug_ticks % 4 != 0)
        return;
    try {
        // The device link is used only inside this call, and any exception thrown inside it lands
        // in the catch below.
        link_source_->lend([&](comm::zelbus& link) {
            if (values) {
                for (program_block* b : blocks()) {
                    if (is_block_visible(view, b)) {
                        b->read_debug_value(link);
                        b->update();
                    }
                }
                // A block out of view whose link is in view is read too.
                for (program_arrow* a : arrows()) {
                    if (is_arrow_visible(view, a)) {
                        a->source->read_debug_value(link);
                        a->source->update();
                    }
                }
            }
            // The hovered block's tool tip text is refreshed even when values are off.
            if (hovered_)
                hovered_->update_debug_text(link);
        });
    } catch (...) {
        // One box for a link that stays dead, not one per tick.
        if (pass_failed_)
            return;
        pass_failed_ = true;
        show_exception(editor->widget(), std::current_exception(), error_context::application);
    }
}

