/*
 * Tells each channel picker row of the scheme sheet which references it accepts. reference_mask
 * gives the proxy_model filter bits for a row by element kind, and signal_model builds the picker
 * tree filtered by that mask. signal_pattern gives the regular expression a typed reference must
 * match, and signal_allows_empty names the rows that may be left blank. For the edit-channel and
 * hide-elements rows, the tree and the pattern are limited to discrete outputs.
 */
#include "gui/pages/schemes/msch_props_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/stage.h"
#include "zelta7/schemes/msch_element.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <string>

namespace {

using kinds = msch_element_definition;

// Short names for the proxy_model filter bits; the masks below OR them together.
constexpr std::uint32_t AI = proxy_model::analog_inputs;
constexpr std::uint32_t AO = proxy_model::analog_outputs;
constexpr std::uint32_t DI = proxy_model::discrete_inputs;
constexpr std::uint32_t REG = proxy_model::regulators;
constexpr std::uint32_t STG = proxy_model::stages;
constexpr std::uint32_t DO = proxy_model::plain_outputs;

// The patterns, each part in parentheses and the parts joined by a bar.
QString any_of(std::initializer_list<std::string> parts)
{
    // E.g. the parts a and b give "(a)|(b)".
    QStringList wrapped;
    for (const std::string& part : parts)
        wrapped << QLatin1Char('(') + to_qstring(part) + QLatin1Char(')');
    return wrapped.join(QLatin1Char('|'));
}

// Pattern for any channel name, shared by the kinds that accept every channel.
std::string channel_names()
{
    return channel::name_regex(false);
}

} // namespace

// Maps a group to a filter bit by ranges: below 40 DI, below 80 AI, below 120 DO, below 160 AO,
// then the regulator code gives REG and anything else 0. E.g. group 95 gives DO.
std::uint32_t msch_props_editor::reference_kind_bit(const cnumber& r)
{
    const std::uint32_t g = r.group;
    if (g < 40)
        return DI;
    if (g < 80)
        return AI;
    if (g < 120)
        return DO;
    if (g < 160)
        return AO;
    if (g == cnumber::regulator_code)
        return REG;
    return 0;
}

std::uint32_t msch_props_editor::reference_mask(const QtProperty* p) const
{
    // Returns 0 when there is no element or the kind is unknown, and signal_model then applies no
    // filter.
    if (element == nullptr)
        return 0;
    const std::uint32_t kind = element->type.value();
    // Only value elements narrow both of these rows to discrete outputs here; the other kinds test
    // the row themselves.
    const bool edit_or_hide = p == edit_channel_prop || p == hide_elems_prop;
    switch (kind) {
    case kinds::value:
        return edit_or_hide ? DO : AI | AO | DI | DO | REG;
    case kinds::icon: {
        // A panel that cannot be found counts as one that shows regulators.
        const panel* owner = find_parent_panel(*element);
        return AI | AO | DI | DO | (owner != nullptr && owner->is_device_type_1585() ? 0 : REG);
    }
    case kinds::banner:
    case kinds::trend:
    case kinds::param:
    case kinds::image:
        return AI | AO | DI | DO;
    case kinds::bar:
        return AI | AO | REG;
    case kinds::gauge:
        return AI | AO;
    case kinds::stream:
        return DI | DO;
    case kinds::control:
        return REG;
    case kinds::button:
        // On buttons the reference-number channel takes analog outputs, and every other row takes
        // discrete inputs or outputs.
        return p == ref_channel_prop ? AO : DI | DO;
    case kinds::cbar:
    case kinds::radio:
        return p == edit_channel_prop ? DO : AI | AO;
    case kinds::cvalue:
        return p == edit_channel_prop ? DO : AI | AO | DI | DO;
    case kinds::time:
        return p == hide_elems_prop ? DO : AI | AO;
    case kinds::cyclo:
        return STG;
    default:
        return 0;
    }
}

// Builds a unit_model over the whole configuration, or over the discrete outputs for the edit and
// hide rows. It wraps the model in a proxy_model when the mask is non-zero, and returns null when
// the sheet has no bound root.
QAbstractItemModel* msch_props_editor::signal_model(QtProperty* p)
{
    // Both models are parented to the manager's parent widget, which is null when that parent is
    // not a widget.
    auto* parent = qobject_cast<QWidget*>(static_cast<const QObject*>(static_cast<property_manager*>(this))->parent());
    zelta7* root = bound() != nullptr ? bound()->root() : nullptr;
    if (root == nullptr)
        return nullptr;
    unit* top = root;
    if (p == edit_channel_prop || p == hide_elems_prop)
        top = &root->chans.discrete_outputs();
    auto* model = new unit_model(parent, top, true);
    const std::uint32_t mask = reference_mask(p);
    if (mask == 0)
        return model;
    auto* proxy = new proxy_model(parent, static_cast<int>(mask));
    proxy->setSourceModel(model);
    // The tree follows the main window through the sheet; it lives as long as its filter,
    // which the picker keeps.
    model->setParent(proxy);
    return proxy;
}

bool msch_props_editor::signal_allows_empty(QtProperty* p)
{
    // Trend channel rows may also be left blank.
    return p == edit_channel_prop || p == hide_elems_prop || trend_channel_props.contains(static_cast<prop>(p));
}

QString msch_props_editor::signal_pattern(QtProperty* p)
{
    // Checked before the element test, so these rows get a pattern even with no element selected.
    if (p == edit_channel_prop || p == hide_elems_prop)
        return any_of({ discrete_output::name_regex() });
    if (element == nullptr)
        return QString();
    const std::string ai = analog_input::name_regex();
    const std::string ao = analog_output::name_regex();
    const std::string di = discrete_input::name_regex();
    const std::string dout = discrete_output::name_regex();
    switch (element->type.value()) {
    case kinds::value:
    case kinds::icon:
        // Value and icon elements accept any channel name or a regulator id.
        return any_of({ channel_names(), regulator::id_pattern(false) });
    case kinds::banner:
    case kinds::image:
        return to_qstring(channel_names());
    case kinds::bar:
    case kinds::control:
        return any_of({ ai, ao, regulator::id_pattern(false) });
    case kinds::gauge:
    case kinds::cbar:
    case kinds::radio:
    case kinds::time:
        return any_of({ ai, ao });
    case kinds::stream:
        return any_of({ di, dout });
    case kinds::trend:
        return any_of({ ai, ao, di, dout });
    case kinds::button:
        return p == ref_channel_prop ? to_qstring(ao) : any_of({ dout, di });
    case kinds::param:
    case kinds::cvalue:
        return any_of({ channel_names() });
    case kinds::cyclo:
        return any_of({ stage::id_pattern() });
    default:
        return QString();
    }
}
