/*
 * Loads the two fixed subprogram texts into the program. For each, it registers the public block
 * names under the subprogram's caption and builds its blocks, then refreshes the program's
 * subprogram names at the end.
 */
#include "support/full_config_diagrams.h"

#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "zelta7/program/program.h"
#include "zelta7/program/program_records.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

#include <sstream>

namespace test {
namespace full_config {

void fill_diagrams(zelta7& root)
{
    // The schema goes in first and then the flow, both after any subprograms already in the
    // program.
    for (const char* text : {schema_subprogram_xml, flow_subprogram_xml}) {
        std::istringstream in(text);
        s11n::storage node;
        s11n::xml::read(in, node);
        // Appended empty, then loaded in place through the reference.
        root.prog.push_back(subprogram());
        subprogram& sub = root.prog.at(root.prog.size() - 1);
        sub.load(node);
        for (const schema_block& r : sub.poses)
            if (r.is_public)
                root.prog.register_name(r.name, sub.caption(), false);
        sub.rebuild_blocks();
    }
    update_subprogram_names(root.prog);
}

} // namespace full_config
} // namespace test
