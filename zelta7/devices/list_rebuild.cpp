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

void rebuild_regulators(zelta7& root)
{
    regulator_list fresh;
    fresh.resize(root.regs.size());
    for (std::size_t i = 0; i < root.regs.size(); ++i) {
        const regulator& from = root.regs.at(i);
        regulator& to = fresh.at(i);
        to.panel = from.panel;
        to.load_hot_task = from.load_hot_task;
        to.load_hot_coef = from.load_hot_coef;
        to.set_caption(from.caption_or_default());
        to.set_descr(from.descr);
    }
    root.regs = fresh;
}

void rebuild_stages(zelta7& root)
{
    cyclogram fresh;
    fresh.resize(root.stages.size());
    for (std::size_t i = 0; i < root.stages.size(); ++i) {
        const stage& from = root.stages.at(i);
        stage& to = fresh.at(i);
        to.assign_panel_settings(from);
        to.copy = from.copy;
        to.caption = from.caption_or_default();
        to.description = from.description;
    }
    root.stages = fresh;
}

void rebuild_program(zelta7& root)
{
    program fresh;
    fresh.ids = root.prog.ids;
    fresh.resize(root.prog.size());
    for (std::size_t i = 0; i < root.prog.size(); ++i)
        fresh.at(i).description = root.prog.at(i).description;
    root.prog = fresh;
}

void rebuild_nodes(zelta7& root)
{
    node_list fresh;
    fresh.resize(root.nodes.size());
    for (std::size_t i = 0; i < root.nodes.size(); ++i)
        fresh.at(i).config = root.nodes.at(i).config;
    root.nodes = fresh;
}

void rebuild_tables(zelta7& root)
{
    table_list fresh;
    fresh.resize(root.tables.size());
    for (std::size_t i = 0; i < root.tables.size(); ++i) {
        const table& from = root.tables.at(i);
        table& to = fresh.at(i);
        to.caption = from.caption_or_default();
        to.set_descr(from.descr);
    }
    root.tables = fresh;
}

void rebuild_tasks(zelta7& root)
{
    prog_tasks_list fresh;
    fresh.resize(root.tasks.size());
    for (std::size_t i = 0; i < root.tasks.size(); ++i) {
        fresh.at(i).caption = root.tasks.at(i).caption_or_default();
    }
    root.tasks = fresh;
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
