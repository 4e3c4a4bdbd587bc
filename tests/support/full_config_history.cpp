#include "support/full_config_history.h"

#include "zelta7/history/block_id_manager.h"
#include "zelta7/history/block_store.h"
#include "zelta7/zelta7.h"

#include <memory>

namespace test {

void fill_history(zelta7& root)
{
    // The write works on a copy: the configuration's own blocks keep the identifiers of the
    // file (none), which a project file could not bring back for blocks rebuilt after loading.
    auto written = std::make_unique<zelta7>(root);
    for (subprogram& s : written->prog)
        if (s.empty() && (!s.get_text().empty() || !s.poses.empty()))
            s.rebuild_blocks();
    program::generate_blocks(*written, written->prog.generated());
    // The history starts empty, not from the store: what an earlier build (or test) left
    // there would take identifiers from this one, so two builds would differ.
    auto manager = std::make_unique<block_id_manager>();
    manager->cold_update(written->prog);
    manager->feed(written->prog);
    manager->history.program_ref = &root.prog;
    block_store::replace(std::move(manager->history));
}

} // namespace test
