// The program's trial hot update, which the hot-load check asks for.
#include "zelta7/history/program_changed_blocks.h"

#include "zelta7/history/block_id_manager.h"
#include "zelta7/program/program.h"
#include "zelta7/zelta7.h"

#include <memory>

std::vector<reset_record> changed_blocks(const program& p, const history_data& store)
{
    block_id_manager& manager = program_write_store();
    manager.resets.clear();
    const zelta7* r = p.root();
    auto scratch = std::make_unique<zelta7>();
    if (r)
        *scratch = *r;
    else
        scratch->prog = p;
    program& trial = scratch->prog;
    program::generate_blocks(*scratch, trial.generated());
    // Subprograms loaded from a file have no blocks until their text is parsed.
    for (subprogram& s : trial)
        if (s.empty() && (!s.get_text().empty() || !s.poses.empty()))
            s.rebuild_blocks();
    manager.history = store;
    manager.update_changed(trial);
    return manager.resets;
}

std::vector<reset_record> program::changed_blocks(const history_data& store) const
{
    return ::changed_blocks(*this, store);
}
