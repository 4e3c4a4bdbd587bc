/*
 * Reads a network node's project file and copies its matched channel groups into this
 * configuration. read_node_project checks that the path is an existing regular file, reads it as
 * an XML tree and loads its channels and its program identifiers into a node_project.
 * copy_node_groups then handles each match in turn: it records the own group's saved form and
 * identifiers, writes the file's identifiers and channel settings over them, and records the group
 * again. A group is reported as changed only when the two records differ.
 */
#include "gui/pages/devices/node_file_copy.h"

#include "common/exception.h"
#include "common/s11n.h"
#include "common/s11n_xml.h"
#include "common/translation.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/zelta7.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <string>

namespace {

// Outputs take everything of their external twins but what drives them here: their formula
// and their hand flag.
template <class Group, class Formula, class Output = typename Group::value_type>
void assign_outputs(channel_group& target, const channel_group& source, Formula Output::*formula)
{
    // Both casts must succeed; if either group is not a Group, the target is left untouched.
    auto* to = dynamic_cast<Group*>(&target);
    const auto* from = dynamic_cast<const Group*>(&source);
    if (to == nullptr || from == nullptr)
        return;
    // Each of the channel_count outputs is overwritten whole. Its formula, reached through the
    // member pointer, and its is_hand flag are saved before the assignment and put back after it.
    for (std::size_t i = 0; i < Group::channel_count; ++i) {
        Output& out = to->item(i);
        const Formula kept = out.*formula;
        const bool hand = out.is_hand;
        out = from->item(i);
        out.*formula = kept;
        out.is_hand = hand;
    }
}

// Inputs are taken with the group's own assignment, so nothing of the target group is kept.
template <class Group>
void assign_whole(channel_group& target, const channel_group& source)
{
    auto* to = dynamic_cast<Group*>(&target);
    const auto* from = dynamic_cast<const Group*>(&source);
    if (to != nullptr && from != nullptr)
        *to = *from;
}

// What a group holds that the copy may change: its saved form and its channels' identifiers.
struct group_state {
    // saved is the group's serialised form under the name "group"; ids holds one identifier per
    // child, in position order.
    s11n::storage saved;
    std::vector<std::string> ids;

    group_state(const channel_group& g, std::uint32_t code, const program& prog)
    {
        saved.name() = "group";
        g.save(saved);
        for (std::size_t i = 0; i < g.child_count(); ++i)
            ids.push_back(prog.get_prog_id(cnumber(code, static_cast<std::uint32_t>(i)), false).id);
    }

    // Equal only when both the identifiers and the saved form match. A copy that wrote the values
    // the group already had therefore counts as no change.
    bool same_as(const group_state& other) const { return ids == other.ids && saved.same_as(other.saved); }
};

} // namespace

node_project read_node_project(const boost::filesystem::path& path)
{
    // The error_code overloads do not throw. When reading the status fails, exists returns false,
    // so the path is reported as not found.
    boost::system::error_code error;
    if (!boost::filesystem::exists(path, error))
        THROW_LOGGED(exception(tr_format("node_editor", "Configuration file \"%s\" not found", path.string())));
    if (!boost::filesystem::is_regular_file(path, error))
        THROW_LOGGED(exception(tr_format("node_editor", "\"%s\" is not a configuration file", path.string())));
    s11n::storage tree;
    s11n::xml::read_file(path, tree);
    node_project project;
    // The project owns the loaded channels through its unique_ptr; they are dropped together with
    // it.
    project.chans = load_channels_part(tree);
    project.ids = load_program_part(tree);
    return project;
}

std::vector<const channel_group*> copy_node_groups(zelta7& root, const node_project& source,
                                                   const std::vector<node_item>& matches)
{
    std::vector<const channel_group*> changed;
    // A project without a channels part changes nothing.
    if (!source.chans)
        return changed;
    // The file's identifiers are looked up as the program looks up its own.
    program file_program;
    file_program.ids = source.ids;
    for (const node_item& match : matches) {
        channel_group* own = root.chans.find_group(match.own);
        const channel_group* ext = source.chans->find_group(match.ext);
        // Missing groups and groups of different kinds are skipped before anything, even an
        // identifier, is written.
        if (own == nullptr || ext == nullptr || own->type() != ext->type())
            continue;
        // Taken before the identifiers are written, so changes to the identifiers alone also
        // count.
        const group_state before(*own, match.own.group, root.prog);
        // Identifiers follow position: the file's channel i of the external group becomes channel
        // i of the own group.
        for (std::size_t i = 0; i < ext->child_count(); ++i) {
            const auto position = static_cast<std::uint32_t>(i);
            root.prog.set_prog_id(cnumber(match.own.group, position),
                                  file_program.get_prog_id(cnumber(match.ext.group, position), false).id);
        }
        // Any other kind of group keeps its settings; only its identifiers were copied.
        switch (own->type()) {
        case channel_type_definition::di: assign_whole<discrete_input_group>(*own, *ext); break;
        case channel_type_definition::ai: assign_whole<analog_input_group>(*own, *ext); break;
        case channel_type_definition::do_: assign_outputs<discrete_output_group>(*own, *ext, &discrete_output::fml); break;
        case channel_type_definition::ao: assign_outputs<analog_output_group>(*own, *ext, &analog_output::formula); break;
        default: break;
        }
        // The find keeps each group once. For example, two matches that both change own group 5
        // give a single entry.
        if (!before.same_as(group_state(*own, match.own.group, root.prog))
            && std::find(changed.begin(), changed.end(), own) == changed.end())
            changed.push_back(own);
    }
    return changed;
}
