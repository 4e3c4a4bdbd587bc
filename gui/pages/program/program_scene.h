// The scene on which one subprogram is drawn as a block diagram: block items, the arrows
// between their pins, and the routing lattice of the arrows. Abstract: the schema view and the
// flow-diagram view each decide how they are loaded from and stored into the subprogram.
//
// The scene belongs to a page (its parent), and the subprogram it shows is the unit that page
// currently has bound; a scene whose parent is no page shows no subprogram. Items are listed in
// the order in which they were added: the scene keeps no item index.
//
// Links are texts: a block's input names what feeds it, and the scene derives its arrows from
// those texts. Every edit ends in an undo snapshot, the scene stored into a subprogram copy.
// While the debugger runs the scene reads the values of the blocks in view on its timer,
// through the link the debug session lends it.
#pragma once

#include "gui/pages/program/route_grid.h"
#include "gui/pages/program/scene_history.h"
#include "zelta7/program/schema_data.h"

#include <QGraphicsScene>
#include <QList>
#include <QMessageBox>
#include <QPointF>
#include <QRectF>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QGraphicsTextItem;
class QGraphicsView;
class QMenu;
class QPainter;
class block;
class cnumber;
class debug_link_source;
class program;
class program_arrow;
class program_block;
class program_lasso;
class subprogram;
class unit;
class view_editor;
class zelta7;

namespace comm {
class zelbus;
}

// The grid step a scene draws and snaps with: a step below 1 (from a file) would divide by
// zero or snap everything onto one point, and stands for the default 40.
double effective_grid_step(std::uint32_t step);

class program_scene : public QGraphicsScene {
    Q_OBJECT
public:
    // Three lattice cells around one cell of a route: the cells before and after it and the
    // cell itself, -1 where there is none, sorted.
    using triple = std::array<int, 3>;

    // The recommended largest number of blocks of one schema.
    static constexpr int block_limit = 100;

    // schema: the schema view (true) or the flow-diagram view (false); it selects which of the
    // subprogram's two view-settings records applies.
    program_scene(QObject* parent, bool schema);
    ~program_scene() override;

    // ---- the subprogram shown ----------------------------------------------------------------
    // The bound subprogram of the parent page, or null when the page shows none or the scene
    // has no page.
    ::subprogram* subprogram() const;
    // The debug reads of the timer run while the page shows a subprogram: loading one starts
    // them, and the page stops them when it lets it go.
    void start_updates();
    void stop_updates();
    // The page's bound unit uncast; null without a page.
    ::unit* unit() const;
    // A copy of the view settings of the shown subprogram for this scene's kind; the defaults
    // when the scene shows none.
    schema_settings settings() const;
    // The grid step and magnet of the shown subprogram's schema settings, with which both scene
    // kinds snap (the defaults without a subprogram).
    double snap_step() const;
    bool snap_on() const;

    // A debug session runs on the shown subprogram's configuration: the scene is read-only.
    bool debugging() const;

    // The debug session's link for the timer's reads; none until the page sets it.
    void set_link_source(debug_link_source* source) { link_source_ = source; }
    debug_link_source* link_source() const { return link_source_; }

    // ---- item lists ----------------------------------------------------------------------------
    // Called by the items: a block or an arrow joined the scene or leaves it. Qt's own item
    // list sorts itself by address at the first removal, so the scene keeps the order of
    // adding, on which its records rely, itself.
    void item_joined(program_block* block);
    void item_joined(program_arrow* arrow);
    void item_left(program_block* block);
    void item_left(program_arrow* arrow);
    // The block items in the order in which they were added.
    std::vector<program_block*> blocks() const;
    // The arrows in the order in which they were added: all of them when both blocks are null;
    // otherwise each arrow that ends at to_block (at input to_pin, or at any with -1), and
    // again each that starts at from_block (at output from_pin, or any with -1), so that an
    // arrow matching both is listed twice.
    std::vector<program_arrow*> arrows(const program_block* to_block = nullptr, const program_block* from_block = nullptr,
                                       int to_pin = -1, int from_pin = -1) const;
    // The first block whose name equals name ignoring case; null when none does.
    program_block* find_block(const std::string& name) const;
    // Every item repainted.
    void update_blocks();
    // Two blocks or more, and some input that names something other than a number: the
    // routing commands have something to route.
    bool has_links() const;

    // ---- blocks ------------------------------------------------------------------------------
    // A new block of the algorithm under a fresh name, added to the scene; its place and its
    // selection are the caller's.
    program_block* add_block(std::uint32_t algorithm);
    // The first of "block1" to "block99999" that no block of the scene is named and that no
    // public name of the program holds or shares a name hash with; empty when all are taken.
    std::string unique_block_name() const;
    // The blocks in execution order (by x, then y), numbered from 0 and repainted; comments
    // and blocks named after a channel, regulator or table take no number.
    void renumber_blocks();
    // A name that designates a channel, a regulator or a table: such blocks show the object,
    // take no number and keep their names when copied.
    static bool is_reference_name(const std::string& name);
    // Asks whether to go on past the recommended number of blocks; the answer, No when the
    // box was closed without one.
    QMessageBox::StandardButton confirm_block_limit();
    // The names that renaming blocks of these names one after another would give them: each
    // the first free "block%d" once the blocks before it took theirs. Names that designate an
    // object stay. Empty when the free names run out before the last one.
    std::vector<std::string> plan_block_names(const std::vector<std::string>& names) const;
    // A block name that designates a channel: such a block takes no further inputs.
    static bool not_channel_named(const program_block* block);
    static bool list_has_block(const program_block* block, const QList<QGraphicsItem*>& items);

    // The item lies in the part of the scene the view shows.
    static bool is_block_visible(const QGraphicsView* view, const program_block* block);
    static bool is_arrow_visible(const QGraphicsView* view, const program_arrow* arrow);

    // Snapping and the scene's bounds. nearest_node is the corner, nearest to p, of the grid
    // square of side step that holds p (the first of equally near ones in the order top left,
    // bottom left, top right, bottom right).
    static QPointF nearest_node(QPointF p, double step);
    // With on, moves each listed item (every block when the list is empty) to its nearest node.
    void snap_to_grid(double step, bool on, const QList<QGraphicsItem*>& items = {});
    // Moves a block so that it lies inside the scene rectangle (whole coordinates).
    void keep_inside(program_block* block);
    void keep_all_inside();
    // A comment's size rounded up to whole grid steps; a comment grown to hold its lines.
    void snap_size(program_block* block);
    void fit_comment(program_block* block);
    // The coordinates label at the bottom left of the first view, showing the grid cell under
    // the mouse while the grid is shown.
    void update_coords_label();
    // Remembers, for each listed block, its distances to the box around all of them, which a
    // dragged group keeps.
    void store_group_margins(const QList<QGraphicsItem*>& items);

    // ---- arrows --------------------------------------------------------------------------------
    // The first arrow from from_block into input to_pin of to_block; null when none.
    program_arrow* find_arrow(const program_block* to_block, const program_block* from_block, int to_pin) const;
    // A new arrow from output from_pin of from_block into input to_pin of to_block, unless one
    // is there already (then null). With set_texts the input names the source (by its
    // identifier where the program inserts them) and the output names the target.
    program_arrow* add_arrow(program_block* to_block, program_block* from_block, int to_pin, int from_pin,
                             bool set_texts);
    // Takes an arrow off the scene and out of the lattice, keeping the points it shared with
    // other routes; with clear_input the input it fed is emptied.
    void remove_arrow(program_arrow* arrow, bool clear_input);
    // Every arrow into the block, and with outgoing_too every arrow out of it.
    void remove_block_arrows(program_block* block, bool clear_inputs, bool outgoing_too);
    // The arrows that feed the block, from the blocks its inputs name (directly, or through an
    // identifier of a reference); routed at once with route.
    void connect_inputs(program_block* block, bool route);
    // Every arrow made anew from the inputs.
    void rebuild_arrows();
    // The block an input text names: by its name, or the reference block of the object for
    // which the text is the program's identifier; null when none.
    program_block* input_source(const std::string& text) const;
    // Removes the arrows into the block that its inputs no longer name: past its last input
    // (the input emptied), or from another block than the one its text names.
    void drop_stale_arrows(program_block* block);
    // The block's inputs edited: stale arrows dropped, missing ones made and routed; the
    // arrows that still match keep their routes.
    void relink_inputs(program_block* block);
    // Within blocks, every input that names block exactly (and a flow node's first exit) is
    // renamed; the caller renames block itself afterwards.
    static void rename_in_links(const program_block* block, const std::string& new_name,
                                const std::vector<program_block*>& blocks);
    // Routes one arrow against all the others (a pin name changed).
    void route_one(program_arrow* arrow);

    // ---- junctions of routes -------------------------------------------------------------------
    static triple junction_triple(const program_arrow* arrow, int cell);
    // The triple of the cell at position i of a route.
    static triple route_triple(const std::vector<int>& cells, std::size_t i);
    // The triples of cell in every arrow whose route passes it, in list order.
    static std::vector<triple> route_triples(int cell, const std::vector<program_arrow*>& arrows);
    // The triples of cell in every arrow that has it as a junction.
    static std::vector<triple> junction_triples(int cell, const std::vector<program_arrow*>& arrows);
    static void forget_junction(int cell, const std::vector<program_arrow*>& arrows);
    // Called by an arrow with the cells of its old route before it takes a new path: where
    // every arrow that marked one of them as a junction marked it alike, the junction goes.
    void drop_junctions(const std::vector<int>& cells);

    // ---- records -------------------------------------------------------------------------------
    // The record of one block item: what it shows, the arrows that end at it and the routes of
    // those that start at it, and its program line.
    schema_block item_to_block(const program_block* item) const;
    // The records of the items, in the given order.
    std::vector<schema_block> save(const std::vector<program_block*>& items) const;
    // What a record gives its block besides its kind, name, pins, size and routes: place,
    // flags, colour, break point and comment lines.
    static void apply_record(program_block* block, const schema_block& record);
    // A number of a record as the scene takes it: put on the 0.00001 grid, so that what was
    // stored in single precision comes back alike.
    static double from_record(float v);
    // The program line of a block item: "//" comment and a line break, "public ", then
    // name = KEY(pins); empty for comments and blocks of no algorithm.
    static std::string block_body(const program_block* item);

    // ---- selection -----------------------------------------------------------------------------
    // Only item selected (none for null), the first view focused.
    void select_item(QGraphicsItem* item);
    // The same, and the first view centred on it.
    void select_and_center(QGraphicsItem* item);
    // The first block named exactly text.
    void select_by_name(const std::string& text);
    // The first block named sym ignoring case, brought into view and marked.
    void select_symbol(const std::string& sym);
    // The first block whose program line holds text ignoring case.
    void select_by_reference(const std::string& text);

    // ---- break points --------------------------------------------------------------------------
    // Every break point of every subprogram's diagram, and those of the blocks shown, cleared.
    void clear_breakpoints();
    // A block's break point changed: announced, stored.
    void breakpoint_edited(program_block* block);
    // The shown subprogram's break points go out of the debugger's list, and the scene is
    // stored into the subprogram (the page takes the points from its records).
    void store_breakpoints();

    // ---- undo ----------------------------------------------------------------------------------
    // A snapshot of the scene into the history, for the shown subprogram; none while held.
    void push_undo();
    // Holds the snapshots of the steps of one edit for a scope, so that the edit ends in one.
    class snapshot_hold {
    public:
        explicit snapshot_hold(program_scene& s) : scene_(s) { ++s.held_; }
        ~snapshot_hold() { --scene_.held_; }
        snapshot_hold(const snapshot_hold&) = delete;
        snapshot_hold& operator=(const snapshot_hold&) = delete;

    private:
        program_scene& scene_;
    };
    // The previous or the next snapshot of the shown subprogram, when there is one.
    void undo();
    void redo();
    void restore_snapshot(int position);
    // Shows a subprogram: loaded, its values read once, the first snapshot taken.
    void load_subprogram(::subprogram* source);
    scene_history& undo_history() { return history; }
    // True while a load or a restore runs: the edits it makes take no snapshots, and blocks
    // take the places the records give them.
    bool loading() const { return loading_; }

    // The old layout's depth of a block: one more than the deepest block it reads.
    int reference_depth(const ::subprogram& source, const block& record, int level);

    // ---- context menu and hand values ----------------------------------------------------------
    // The menu of a right press at a scene point, its entries and their states set; the
    // selection is changed as the press hits. The caller runs it, or shows it.
    struct context_menu {
        std::unique_ptr<QMenu> menu;
        QAction* go_to = nullptr;
        QAction* copy = nullptr;
        QAction* paste = nullptr;
        QAction* route = nullptr;
        QAction* dubl = nullptr;
        QAction* remove = nullptr;
        QAction* watches = nullptr;
        QAction* hand_value = nullptr;
        QAction* props = nullptr;
        QAction* publ = nullptr;
        QAction* edit_point = nullptr;
        QAction* comment = nullptr;

        context_menu();
        context_menu(context_menu&&) noexcept;
        ~context_menu();
    };
    context_menu build_context_menu(QPointF at);
    // Built and run at the press; afterwards new comments and pastes go to its point.
    void show_context_menu(QGraphicsSceneMouseEvent* event);
    // The hand value of a block named after an output channel: its value read, the dialog
    // asked, the value written, each through the debug session's link.
    void set_hand_value(program_block* block);
    // Writes one hand value: an analog output's limited to its scale, a discrete output's on
    // or off; any other channel gets nothing.
    static void send_hand_value(comm::zelbus& link, const cnumber& channel, const zelta7& root, float value);
    // The block the mouse is over; the debug refresh also renews its tool tip.
    void set_hovered(program_block* block) { hovered_ = block; }
    program_block* hovered() const { return hovered_; }

    // ---- drops and background ------------------------------------------------------------------
    // What a dragged text makes: a flow shape, a catalogue block, a reference block, nothing.
    enum class drop_kind { shape, algorithm, reference, other };
    struct drop_target {
        drop_kind kind = drop_kind::other;
        std::uint32_t value = 0;
    };
    static drop_target classify_drop(const std::string& text);
    // The hatched overlap of a rectangle with the blocks, and every block's outline.
    void draw_overlap(QPainter* painter, const QRectF& rect, bool red);

    // ---- members -------------------------------------------------------------------------------
    // Blocks the reference-depth walk of one old-layout load has passed.
    std::vector<const block*> depth_visited;
    // The page that shows the scene, through the page contract; null when the parent is no page.
    view_editor* const editor;
    // The mouse editing state: the arrow following the mouse while a new link is drawn, the
    // block dragged, the comment resized, the lasso.
    program_arrow* new_arrow = nullptr;
    program_block* drag_block = nullptr;
    program_block* resize_block = nullptr;
    program_lasso* lasso = nullptr;
    // The preview of a drag from the palette (null: none) and the dragged text.
    QRectF drop_rect;
    std::string drag_text;
    scene_history history;
    const bool is_schema;
    route_grid grid;
    // The scene point of the last right press or lasso anchor: new comments go there.
    QPointF press_point;
    QTimer update_timer;
    QGraphicsTextItem* coords_label = nullptr;
    std::uint32_t label_column = 0;
    std::uint32_t label_row = 0;
    // The block that the last go-to-symbol showed; a schema block of that name gets a pointer.
    std::string selected_symbol;
    // The block at which the debugger stopped; empty when none.
    std::string active_block;

signals:
    // An edit changed or created the item (null: none in particular).
    void element_changed(const QGraphicsItem* item);
    void scale_changed();
    // The page forwards it; the scene itself never emits it.
    void breakpoint_added();
    void breakpoint_set();
    void watch_added();
    void go_to(const std::string& sym, const std::string& body);

public slots:
    // The 250 ms refresh of the debug values of the blocks in view.
    void on_update_timer();
    // Removes the selected items, asking once about public blocks other subprograms use.
    void on_menu_rem();
    // The lattice made anew for the scene rectangle.
    void init();
    // Routes every arrow.
    void on_route(bool = false);
    // Routes again the arrows of pending blocks and those that cross them.
    void on_route_moved(bool = false);
    // The selected blocks become pending, then on_route_moved.
    void on_route_current();
    // Lines the selected blocks up with each other or with the scene; the action's data is a
    // value of the alignment tables.
    void on_rel_align(QAction* action);
    void on_abs_align(QAction* action);

    // The commands of the context menu and the keys. Copy fills the clipboard that every
    // scene shares; paste and duplicate give the new blocks fresh names and their links.
    void on_menu_copy();
    void on_menu_paste();
    void on_menu_dubl();
    void on_menu_route();
    void on_menu_add_to_watches();
    void on_menu_set_hand_value();
    void on_menu_props();
    void on_menu_publ();
    void on_edit_point();
    void on_add_comment();
    void on_go_to(const std::string& sym, const std::string& body);
    // One input more or less for the only selected block, the block removed, its dialog.
    void on_add_pin_trigged();
    void on_remove_pin_trigged();
    void on_remove_block_trigged();
    void on_sett_trigged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

    virtual void do_load(::subprogram& source) = 0;
    virtual void do_save(::subprogram& target, bool storing_breakpoints) = 0;
    // The snapshot of an undo step: do_save by default.
    virtual void take_snapshot(::subprogram& target);
    // What store_breakpoints writes: do_save by default.
    virtual void store_with_breakpoints(::subprogram& target);

    // Every item deleted, and no pointer left to one of them.
    void clear_items();
    // The program whose names the scene registers: the shown subprogram's, else source's.
    ::program* program_of(const ::subprogram& source) const;

    // Keeps push_undo quiet for a scope.
    class load_scope {
    public:
        explicit load_scope(program_scene& s) : scene_(s), was_(s.loading_) { s.loading_ = true; }
        ~load_scope() { scene_.loading_ = was_; }
        load_scope(const load_scope&) = delete;
        load_scope& operator=(const load_scope&) = delete;

    private:
        program_scene& scene_;
        bool was_;
    };

    // True while an undo or redo restores a snapshot: the records are loaded as they were
    // stored, whatever file the project came from.
    bool restoring = false;

private:
    QGraphicsView* first_view() const;
    void align(QAction* action, bool relative);
    // The scene point under the first view's top left corner; (0, 0) without a view.
    QPointF view_origin() const;
    // press_point, or the view's top left while it is (0, 0).
    QPointF base_point() const;
    // Mouse presses by button and mode.
    void right_press(QGraphicsSceneMouseEvent* event);
    void debug_press(QGraphicsSceneMouseEvent* event);
    void edit_press(QGraphicsSceneMouseEvent* event);
    // The second press of a link being drawn: onto an input or onto a body.
    void finish_link(QPointF at);
    // The first press: out of an output, or picking up the end of an arrow. True when it
    // started a link.
    bool start_link(QPointF at);
    // The release of a drag: snapped and rerouted, or sent back after a collision.
    void end_drag();
    // The input keys' edit: the block's inputs to count, the lattice and the sheet told.
    void change_input_count(program_block* b, std::size_t count);
    // The block that is the only selected item; null otherwise.
    program_block* only_selected_block() const;
    // Hands a double click to the topmost block under the mouse; false when there is none.
    bool double_click_block(QGraphicsSceneMouseEvent* event);

    // The blocks and arrows in the order they joined the scene.
    std::vector<program_block*> blocks_;
    std::vector<program_arrow*> arrows_;
    debug_link_source* link_source_ = nullptr;
    program_block* hovered_ = nullptr;
    bool loading_ = false;
    // Snapshots held by the steps of one edit.
    int held_ = 0;
    // A failed refresh was reported; quiet until debugging ends.
    bool pass_failed_ = false;
    // The wheel's part of a zoom step, until a whole notch (120) is reached.
    int wheel_rest_ = 0;
    QObject* event_filter_ = nullptr;
};
