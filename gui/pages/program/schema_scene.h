// The schema view of a subprogram: its function blocks, comments and reference blocks with the
// routed arrows between them, kept as one record per item in the subprogram ("poses"). The
// program text of a schema is made of the records' lines; a store that changes it empties the
// subprogram's blocks so that the page rebuilds them from the text.
//
// Projects written before the records were complete (file version below 8835) are laid out
// anew from the subprogram's blocks, by how deep each block reads the others, and matched to
// whatever records they have by name.
#pragma once

#include "gui/pages/program/program_scene.h"

#include <vector>

class schema_scene : public program_scene {
    Q_OBJECT
public:
    explicit schema_scene(QObject* parent);
    ~schema_scene() override;

    // The page's store: the records written anew (blocks by x, then y), the subprogram's blocks
    // emptied when the program text changed, public names registered with the subprogram's
    // caption again. A changed line that would change what the program text means is refused
    // with the program's exception naming the block, and nothing is written: a name that is no
    // identifier, an input that is neither a number nor a name, a comment of several lines.
    void store(::subprogram& target);

    void do_load(::subprogram& source) override;
    // The records alone (an undo snapshot).
    void do_save(::subprogram& target, bool storing_breakpoints) override;

    // The steps of a load.
    void build_items(::subprogram& source, bool new_format);
    void apply_positions(const std::vector<schema_block>& records);
    void apply_old_positions(const ::subprogram& source, const std::vector<block>& comment_blocks,
                             std::vector<schema_block> records);
    std::vector<block> make_comment_items(const ::subprogram& source);
    void apply_routes(const std::vector<schema_route>& routes, const std::vector<program_arrow*>& arrows);

protected:
    // The break points are stored as a store stores: a text changed since the last store still
    // empties the blocks.
    void store_with_breakpoints(::subprogram& target) override;

private:
    std::vector<program_block*> sorted_blocks() const;
    // The lattice made anew with the blocks and the routes the records gave the arrows.
    void rebuild_grid();
};
