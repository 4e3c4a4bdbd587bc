#include "zelta7/devices/list_rebuild.h"

#include "common/translation.h"
#include "zelta7/channels/channel.h"
#include "zelta7/zelta7.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Captions come over as caption_or_default: an empty one becomes the list's word and the
// position + 1, as the object shows itself.

void rebuild_channels(zelta7& root)
{
    ::channels fresh;
    for (std::uint32_t flat = 0; flat < cnumber::regulator_base; ++flat) {
        const cnumber ref = cnumber::from_flat_index(flat);
        const channel* from = root.chans.find_channel(ref);
        channel* to = fresh.find_channel(ref);
        if (from == nullptr || to == nullptr)
            continue;
        to->set_descr(from->descr);
        to->psettings = from->psettings;
    }
    root.chans.swap(fresh);
}

// Replaces the list by default elements, as many as it holds, each given what carry takes
// over from the element at its position.
template <class List, class Carry>
void rebuild(List& list, Carry carry)
{
    List fresh;
    fresh.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        carry(list.at(i), fresh.at(i));
    list = fresh;
}

void rebuild_regulators(zelta7& root)
{
    rebuild(root.regs, [](const regulator& from, regulator& to) {
        to.panel = from.panel;
        to.load_hot_task = from.load_hot_task;
        to.load_hot_coef = from.load_hot_coef;
        to.set_caption(from.caption_or_default());
        to.set_descr(from.descr);
    });
}

void rebuild_stages(zelta7& root)
{
    rebuild(root.stages, [](const stage& from, stage& to) {
        to.assign_panel_settings(from);
        to.copy = from.copy;
        to.caption = from.caption_or_default();
        to.description = from.description;
    });
}

void rebuild_program(zelta7& root)
{
    const auto ids = root.prog.ids;
    rebuild(root.prog, [](const subprogram& from, subprogram& to) { to.description = from.description; });
    root.prog.ids = ids;
}

void rebuild_nodes(zelta7& root)
{
    rebuild(root.nodes, [](const node& from, node& to) { to.config = from.config; });
}

void rebuild_tables(zelta7& root)
{
    rebuild(root.tables, [](const table& from, table& to) {
        to.caption = from.caption_or_default();
        to.set_descr(from.descr);
    });
}

void rebuild_tasks(zelta7& root)
{
    rebuild(root.tasks, [](const prog_task& from, prog_task& to) { to.caption = from.caption_or_default(); });
}

} // namespace

void rebuild_lists(zelta7& root)
{
    rebuild_channels(root);
    rebuild_regulators(root);
    rebuild_stages(root);
    rebuild_program(root);
    rebuild_nodes(root);
    rebuild_tables(root);
    rebuild_tasks(root);
}

description_keeper::description_keeper(program& live) : live_(&live)
{
    descriptions_.reserve(live.size());
    for (const subprogram& s : live)
        descriptions_.push_back(s.description);
}

description_keeper::~description_keeper()
{
    // The read may have left fewer subprograms than were kept: only the positions both reach
    // get a description back.
    const std::size_t n = std::min(descriptions_.size(), live_->size());
    for (std::size_t i = 0; i < n; ++i)
        live_->at(i).description.swap(descriptions_[i]);
}

panel_error::panel_error() : exception(tr_utf8("main_window", "Processor must be extracted first")) {}

panel_error::~panel_error() noexcept = default;
