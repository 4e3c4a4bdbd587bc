/*
 * Builds the reference pickers. Each factory makes a TreeBox and a source tree model whose first
 * parent is the box, wraps the source in a proxy_model of the kind mask and mode, and hands the
 * box the proxy, its completion list and a text pattern. make_box fixes the order of these steps,
 * so the model and the pattern are in place before set_value checks and shows the initial text.
 * bar_screen_cell_model narrows unit_model's flags so that cascade masters stay visible but cannot
 * be picked.
 */
#include "gui/framework/tree_box_factories.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/tree_box.h"
#include "gui/models/channels_model.h"
#include "gui/models/proxy_model.h"
#include "zelta7/channels/channel.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"

#include <boost/format.hpp>

namespace {

// Programmed tasks, analog inputs and analog outputs.
constexpr int task_picker_mask = proxy_model::prog_tasks | proxy_model::analog_inputs | proxy_model::analog_outputs;

// Joins two regular expressions into one that matches either, each in its own group: for patterns
// A and B the result is (A)|(B).
QString either_of(const std::string& first, const std::string& second)
{
    return to_qstring((boost::format("(%s)|(%s)") % first % second).str());
}

// The steps every picker takes: the box, its source model (made by source on the box), the
// proxy with the completions and the pattern, then the initial text.
template <class Source>
TreeBox* make_box(QWidget* parent, Source source, int kind_mask, int mode, const QString& pattern, const QString& text)
{
    auto* box = new TreeBox(parent);
    // source(box) runs first, so the source starts with the box as its parent; set_tree_box_source
    // then moves it under the proxy.
    set_tree_box_source(*box, source(box), kind_mask, mode, pattern);
    // The initial text comes last, so it is tested against the pattern that was just set.
    box->set_value(text, Qt::UserRole);
    return box;
}

QString channel_name_pattern()
{
    return to_qstring(channel::name_regex(false));
}

} // namespace

bar_screen_cell_model::bar_screen_cell_model(QObject* parent, unit* root, bool disable_cascade_masters)
    : unit_model(parent, root, true), disable_cascade_masters_(disable_cascade_masters)
{
}

Qt::ItemFlags bar_screen_cell_model::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = unit_model::flags(index);
    // Without the flag the base flags are returned unchanged.
    if (!disable_cascade_masters_)
        return f;
    const auto* r = dynamic_cast<const regulator*>(unit_at(index));
    // Only a regulator whose cascade flag is set and which can_be_cascade_master approves loses
    // ItemIsEnabled: its row stays in the tree but cannot be clicked.
    if (r && r->casc && r->can_be_cascade_master())
        f &= ~Qt::ItemFlags(Qt::ItemIsEnabled);
    return f;
}

void set_tree_box_source(TreeBox& box, unit_model* source, int kind_mask, int mode, const QString& pattern)
{
    // The proxy's parent is the box, so the box deletes it; set_model also deletes the proxy shown
    // before.
    auto* proxy = new proxy_model(&box, kind_mask);
    proxy->set_mode(mode);
    proxy->setSourceModel(source);
    // The proxy owns its source: the box, or a page letting its models go, deletes the proxy
    // it shows, and the source goes with it.
    source->setParent(proxy);
    // The completions are read after setSourceModel, so they come from this source.
    box.set_model(proxy, proxy->completion_list());
    box.set_pattern(pattern);
}

TreeBox* create_unit_tree_box(QWidget* parent, unit* root, const QString& text, int kind_mask)
{
    return make_box(
        parent, [root](TreeBox* box) { return new unit_model(box, root, true); }, kind_mask,
        proxy_model::kind_mask_mode, channel_name_pattern(), text);
}

TreeBox* create_channels_tree_box(QWidget* parent, channels* root, const QString& text, int kind_mask, int mode)
{
    return make_box(
        parent, [root](TreeBox* box) { return new channels_model(box, root, true); }, kind_mask, mode,
        to_qstring(channel::group_name_regex()), text);
}

TreeBox* create_bar_cell_tree_box(QWidget* parent, unit* root, const QString& text, int kind_mask,
                                  bool disable_cascade_masters)
{
    return make_box(
        parent,
        [root, disable_cascade_masters](TreeBox* box) {
            return new bar_screen_cell_model(box, root, disable_cascade_masters);
        },
        kind_mask, proxy_model::kind_mask_mode,
        either_of(regulator::id_pattern(false), channel::name_regex(false)), text);
}

TreeBox* create_task_tree_box(QWidget* parent, unit* root, const QString& text)
{
    // The popup mask is fixed to tasks and analog channels, but the pattern takes any channel
    // name, so a typed digital channel passes the pattern even though the tree does not offer it.
    return make_box(
        parent, [root](TreeBox* box) { return new unit_model(box, root, true); }, task_picker_mask,
        proxy_model::kind_mask_mode, either_of(prog_task::id_pattern(), channel::name_regex(false)), text);
}
