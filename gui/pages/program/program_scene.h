// The scene on which one subprogram is drawn as a block diagram: block items, the arrows
// between their pins, and the routing lattice of the arrows. Abstract: the schema view and the
// flow-diagram view each decide how they are loaded from and stored into the subprogram.
//
// The scene belongs to a page (its parent), and the subprogram it shows is the unit that page
// currently has bound; a scene whose parent is no page shows no subprogram. Items are listed in
// the order in which they were added: the scene keeps no item index.
#pragma once

#include "gui/pages/program/route_grid.h"
#include "zelta7/program/schema_data.h"

#include <QGraphicsScene>

#include <string>
#include <vector>

class program_arrow;
class program_block;
class subprogram;
class unit;
class view_editor;

class program_scene : public QGraphicsScene {
    Q_OBJECT
public:
    // schema: the schema view (true) or the flow-diagram view (false); it selects which of the
    // subprogram's two view-settings records applies.
    program_scene(QObject* parent, bool schema);
    ~program_scene() override;

    // The bound subprogram of the parent page, or null when the page shows none or the scene
    // has no page.
    ::subprogram* subprogram() const;
    // The page's bound unit uncast; null without a page.
    ::unit* unit() const;
    // A copy of the view settings of the shown subprogram for this scene's kind; the defaults
    // when the scene shows none.
    schema_settings settings() const;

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

    // Called by an arrow with the routing cells of its old route before it takes a new path:
    // the junction dots of other routes that met it there go. Junctions are made by the
    // router; until it exists there is nothing to drop.
    void drop_junctions(const std::vector<int>& cells);

    // The page that shows the scene, through the page contract; null when the parent is no page.
    view_editor* const editor;
    // The arrow that follows the mouse while a new link is drawn; null otherwise.
    program_arrow* new_arrow = nullptr;
    const bool is_schema;
    route_grid grid;
    // The block that the last go-to-symbol showed; a schema block of that name gets a pointer.
    std::string selected_symbol;
    // The block at which the debugger stopped; empty when none.
    std::string active_block;

protected:
    virtual void do_load(::subprogram& source) = 0;
    virtual void do_save(::subprogram& target, bool storing_breakpoints) = 0;
};
