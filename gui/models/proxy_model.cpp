/*
 * Decides which rows of a unit_model a view sees. filterAcceptsRow takes the source row's unit and
 * sends it to one of two tests chosen by the mode. The project-tree test hides panels with no
 * module at their bus address, faceplates on panels without them, links without a link module and
 * subprograms a group calls, then applies the shared Active and Assigned flags. The mask test
 * walks tables of channel and group bits, then the other kind bits. A container is kept when any
 * child would be, so its visible rows keep their parent.
 */
#include "gui/models/proxy_model.h"

#include "gui/framework/gui_helpers.h"
#include "gui/models/unit_model.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_lookups.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/node.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/trend.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/stage.h"
#include "zelta7/process/table.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

// Both start false, so every proxy first shows all its mode allows; a change reaches a proxy only
// when its filter is run again.
bool proxy_model::active = false;
bool proxy_model::assigned = false;

namespace {

// Kinds as bits so one table entry can name several; k_all is the OR of the four.
enum kind_set : unsigned {
    k_di = 1,
    k_ai = 2,
    k_do = 4,
    k_ao = 8,
    k_all = 15,
};

// Type tests in order; the first match wins, 0 for anything else.
unsigned channel_kind(const unit& u)
{
    if (dynamic_cast<const discrete_input*>(&u))
        return k_di;
    if (dynamic_cast<const analog_input*>(&u))
        return k_ai;
    if (dynamic_cast<const discrete_output*>(&u))
        return k_do;
    if (dynamic_cast<const analog_output*>(&u))
        return k_ao;
    return 0;
}

unsigned group_kind(const unit& u)
{
    if (dynamic_cast<const discrete_input_group*>(&u))
        return k_di;
    if (dynamic_cast<const analog_input_group*>(&u))
        return k_ai;
    if (dynamic_cast<const discrete_output_group*>(&u))
        return k_do;
    if (dynamic_cast<const analog_output_group*>(&u))
        return k_ao;
    return 0;
}

unsigned group_list_kind(const unit& u)
{
    if (dynamic_cast<const discrete_input_groups*>(&u))
        return k_di;
    if (dynamic_cast<const analog_input_groups*>(&u))
        return k_ai;
    if (dynamic_cast<const discrete_output_groups*>(&u))
        return k_do;
    if (dynamic_cast<const analog_output_groups*>(&u))
        return k_ao;
    return 0;
}

// The output-type test for entries that do not depend on the type; it is asked only about discrete
// outputs.
bool any_output_type(std::uint32_t)
{
    return true;
}

// The channel bits of the kind mask: the kinds each offers and, for the discrete-output
// bits, the output types.
struct channel_bit {
    int bit;
    unsigned kinds;
    bool (*out_type)(std::uint32_t);
};

// all_channels with k_all accepts a channel of any kind, while the five output bits accept
// discrete outputs only, split by type. For example a discrete output of type pwm passes
// pwm_outputs and not_rim_outputs but fails not_pwm_outputs and plain_outputs.
const channel_bit channel_bits[] = {
    { proxy_model::analog_inputs, k_ai, any_output_type },
    { proxy_model::analog_outputs, k_ao, any_output_type },
    { proxy_model::discrete_inputs, k_di, any_output_type },
    { proxy_model::all_channels, k_all, any_output_type },
    { proxy_model::pwm_outputs, k_do, [](std::uint32_t t) { return t == out_type_definition::pwm; } },
    { proxy_model::rim_outputs, k_do, [](std::uint32_t t) { return t == out_type_definition::rim; } },
    { proxy_model::not_pwm_outputs, k_do, [](std::uint32_t t) { return t != out_type_definition::pwm; } },
    { proxy_model::not_rim_outputs, k_do, [](std::uint32_t t) { return t != out_type_definition::rim; } },
    { proxy_model::plain_outputs, k_do,
        [](std::uint32_t t) { return t != out_type_definition::pwm && t != out_type_definition::rim; } },
};

struct group_bit {
    int bit;
    unsigned kinds;
};

// Group bits keep group lists and groups of the matching kind, never single channels.
const group_bit group_bits[] = {
    { proxy_model::all_groups, k_all },
    { proxy_model::di_groups, k_di },
    { proxy_model::do_groups, k_do },
    { proxy_model::ai_groups, k_ai },
    { proxy_model::ao_groups, k_ao },
};

// The root itself when given one, else the unit's root; null for a null unit.
const zelta7* configuration_of(const unit* u)
{
    if (const auto* root = dynamic_cast<const zelta7*>(u))
        return root;
    return u ? u->root() : nullptr;
}

// Under Active, a node or link with an unspecified address counts as not in use.
bool address_set(const boost::asio::ip::address_v4& a)
{
    return !a.is_unspecified();
}

// The main subprogram, a group, or a usual subprogram that no group calls.
bool subprogram_at_program_level(const subprogram& s, const program* prog)
{
    const zelta7* root = configuration_of(&s);
    // Checked first, so the main subprogram shows even if a group calls it.
    if (root && &s == &root->prog.generated())
        return true;
    if (s.type == SUBPROGRAM_GROUP)
        return true;
    // Without a program there is no group to look in, so the subprogram counts as top level.
    if (!prog)
        return true;
    // Groups call subprograms by the hash of the caption, so a hit means some group calls this one
    // and the tree hides it.
    return prog->group_member_block(name_hash(s.caption())) == nullptr;
}

} // namespace

proxy_model::proxy_model(QObject* parent, int kind_mask, filter_type filter)
    : QSortFilterProxyModel(parent), kind_mask_(kind_mask), filter_(std::move(filter))
{
}

proxy_model::~proxy_model()
{
    // Each factory gives its proxy a fresh source model, so a source model must belong to one
    // proxy only.
    delete sourceModel();
}

bool proxy_model::passes(const unit& u) const
{
    // The predicate sees the unit's identifier text parsed as a cnumber; with no predicate every
    // unit passes.
    return !filter_ || filter_(cnumber::parse(u.id_text()));
}

namespace {

bool channel_accepted(const proxy_model& proxy, const channel& c)
{
    if (!proxy.passes(c))
        return false;
    // With neither flag set, only the predicate decides.
    if (!proxy_model::active && !proxy_model::assigned)
        return true;
    // Active accepts an enabled channel, Assigned one whose group a module carries; with both set
    // either one is enough.
    bool r = proxy_model::active && c.enabled;
    if (proxy_model::assigned && !r)
        r = find_group_module(c) != 0;
    return r;
}

bool group_accepted(const proxy_model& proxy, const unit& group)
{
    // No predicate of its own: a group is kept when any of its channels is accepted, so a group
    // with no accepted channel disappears once a flag is on.
    if (!proxy_model::active && !proxy_model::assigned)
        return true;
    for (std::size_t i = 0; i < group.child_count(); ++i)
        if (const auto* c = dynamic_cast<const channel*>(&group.child(i)))
            if (channel_accepted(proxy, *c))
                return true;
    return false;
}

bool group_list_accepted(const proxy_model& proxy, const unit& list)
{
    if (!proxy_model::active && !proxy_model::assigned)
        return true;
    for (std::size_t i = 0; i < list.child_count(); ++i)
        if (group_accepted(proxy, list.child(i)))
            return true;
    return false;
}

// Regulators, stages, nodes and links: Assigned shows them all, Active those in use.
bool object_accepted(const proxy_model& proxy, const unit& o)
{
    if (!proxy.passes(o))
        return false;
    if (!proxy_model::active && !proxy_model::assigned)
        return true;
    // With both flags set Assigned wins, so the use checks below run only for Active alone.
    if (proxy_model::assigned)
        return true;
    if (const auto* r = dynamic_cast<const regulator*>(&o))
        return r->enabled;
    if (const auto* n = dynamic_cast<const node*>(&o))
        return address_set(n->address);
    if (const auto* s = dynamic_cast<const stage*>(&o))
        return s->is_enabled;
    if (const auto* l = dynamic_cast<const lnk*>(&o))
        return address_set(l->addr);
    // Any other kind counts as in use.
    return true;
}

// Faceplates come with the 1601 panels from software letter 'P'.
constexpr std::uint8_t faceplates_letter = 'P';

bool panel_on_bus(const panel& p)
{
    const zelta7* root = configuration_of(&p);
    // A panel's bus address is first_panel_address plus its index; a negative index or a missing
    // root hides it.
    const int i = p.index();
    if (!root || i < 0)
        return false;
    return root->modules.find_by_address(first_panel_address + static_cast<std::uint32_t>(i)) != nullptr;
}

bool panel_has_faceplates(const unit& faces)
{
    const panel* p = find_parent_panel(faces);
    // The letter is compared as a character code, so 'P' and every later letter qualify.
    return p && p->type_code() == device_code::panel_1601 && p->ver.modpo >= faceplates_letter;
}

bool link_module_present(const unit& u)
{
    const zelta7* root = configuration_of(&u);
    if (!root)
        return false;
    // One qx410 module anywhere in the configuration is enough.
    for (const module& m : root->modules)
        if (m.modif.value() == device_code::qx410)
            return true;
    return false;
}

} // namespace

bool proxy_model::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const
{
    auto* source = qobject_cast<unit_model*>(sourceModel());
    // Without a unit_model source there is nothing to judge, so every row shows.
    if (!source)
        return true;
    const QModelIndex index = source->index(source_row, 0, source_parent);
    const unit* u = source->unit_at(index);
    // A row whose index yields no unit is hidden.
    if (!u)
        return false;
    return mode_ == project_tree_mode ? accepts_in_project_tree(*u) : accepts_by_mask(*u);
}

bool proxy_model::accepts_in_project_tree(const unit& u) const
{
    // Panels, faceplates, links and subprograms are judged before the flag shortcut, so they can
    // stay hidden even with both flags off.
    if (const auto* p = dynamic_cast<const panel*>(&u))
        return panel_on_bus(*p);
    if (dynamic_cast<const msch_faces*>(&u))
        return panel_has_faceplates(u);
    // Links must also pass object_accepted, which applies the predicate and, under Active alone,
    // the address test.
    if (dynamic_cast<const lnk*>(&u))
        return link_module_present(u) && object_accepted(*this, u);
    if (const auto* s = dynamic_cast<const subprogram*>(&u))
        return subprogram_at_program_level(*s, dynamic_cast<const program*>(s->parent()));
    if (!active && !assigned)
        return true;
    if (const auto* c = dynamic_cast<const channel*>(&u))
        return channel_accepted(*this, *c);
    if (group_kind(u))
        return group_accepted(*this, u);
    if (group_list_kind(u))
        return group_list_accepted(*this, u);
    if (dynamic_cast<const regulator*>(&u) || dynamic_cast<const stage*>(&u) || dynamic_cast<const node*>(&u))
        return object_accepted(*this, u);
    return true;
}

bool proxy_model::accepts_by_mask(const unit& u) const
{
    // Each of these gives at most one kind bit; the loops below AND it with the kinds of each
    // enabled bit.
    const unsigned ch_kind = channel_kind(u);
    const unsigned gr_kind = group_kind(u);
    const unsigned list_kind = group_list_kind(u);
    const bool container = dynamic_cast<const channels*>(&u) != nullptr;

    for (const channel_bit& b : channel_bits) {
        if (!(kind_mask_ & b.bit))
            continue;
        // Any enabled channel bit keeps the channels container whatever it holds.
        if (container)
            return true;
        // A channel bit also keeps the group lists and groups of its kinds, so the path down to
        // its channels stays; these tests ignore output types, so pwm_outputs keeps every
        // discrete-output group with any accepted channel.
        if ((list_kind & b.kinds) && group_list_accepted(*this, u))
            return true;
        if ((gr_kind & b.kinds) && group_accepted(*this, u))
            return true;
        if (ch_kind & b.kinds) {
            const auto* out = dynamic_cast<const discrete_output*>(&u);
            // Only a discrete output meets the output-type test; other channels take the bit on
            // kind alone.
            if ((!out || b.out_type(out->type.value())) && channel_accepted(*this, static_cast<const channel&>(u)))
                return true;
        }
    }
    for (const group_bit& b : group_bits) {
        if (!(kind_mask_ & b.bit))
            continue;
        if ((list_kind & b.kinds) && group_list_accepted(*this, u))
            return true;
        if ((gr_kind & b.kinds) && group_accepted(*this, u))
            return true;
    }
    // Either regulator bit keeps the list; cascade slaves are never offered, and
    // uncascaded_regulators alone also drops a regulator whose casc is set.
    if (kind_mask_ & (regulators | uncascaded_regulators)) {
        if (dynamic_cast<const regulator_list*>(&u))
            return true;
        if (const auto* r = dynamic_cast<const regulator*>(&u)) {
            if (!r->is_cascade_slave() && passes(*r)) {
                if (kind_mask_ & regulators)
                    return true;
                if (!r->casc)
                    return true;
            }
        }
    }
    // The list is kept whole and its items only when they pass the predicate; the Active and
    // Assigned flags play no part here.
    if ((kind_mask_ & tables) && (dynamic_cast<const table_list*>(&u) || (dynamic_cast<const table*>(&u) && passes(u))))
        return true;
    if ((kind_mask_ & stages) && (dynamic_cast<const cyclogram*>(&u) || (dynamic_cast<const stage*>(&u) && passes(u))))
        return true;
    if ((kind_mask_ & trends) && (dynamic_cast<const trend_list*>(&u) || (dynamic_cast<const trend*>(&u) && passes(u))))
        return true;
    if ((kind_mask_ & prog_tasks)
        && (dynamic_cast<const prog_tasks_list*>(&u) || (dynamic_cast<const prog_task*>(&u) && passes(u))))
        return true;
    if (kind_mask_ & free_subprograms) {
        if (dynamic_cast<const program*>(&u))
            return true;
        if (const auto* s = dynamic_cast<const subprogram*>(&u)) {
            const zelta7* root = configuration_of(s);
            // The configuration's program when there is a root, else the subprogram's parent.
            const program* prog = root ? &root->prog : dynamic_cast<const program*>(s->parent());
            const bool is_main = root && s == &root->prog.generated();
            // The project tree's rule reversed: not the main subprogram, not a group, and no group
            // calls it.
            if (!is_main && s->type != SUBPROGRAM_GROUP && prog && !prog->group_member_block(name_hash(s->caption()))
                && passes(*s))
                return true;
        }
    }
    return false;
}

unit* proxy_model::unit_at(const QModelIndex& index) const
{
    auto* source = qobject_cast<unit_model*>(sourceModel());
    if (!source)
        return nullptr;
    return source->unit_at(mapToSource(index));
}

QModelIndex proxy_model::index_of(const unit* u) const
{
    auto* source = qobject_cast<unit_model*>(sourceModel());
    if (!source)
        return QModelIndex();
    const QModelIndex found = source->index_of(u);
    // Under a parent the filter leaves out, a row still maps to an index, one whose parents
    // end short of the root: the tree shows no such row.
    for (QModelIndex up = found.parent(); up.isValid(); up = up.parent())
        if (!mapFromSource(up).isValid())
            return QModelIndex();
    return mapFromSource(found);
}

void proxy_model::begin_insert_rows(const QModelIndex& parent, int first, int last)
{
    // Only the parent is mapped to the source; first and last pass unchanged, so they must already
    // be source rows.
    if (auto* source = qobject_cast<unit_model*>(sourceModel()))
        source->begin_insert_rows(mapToSource(parent), first, last);
}

void proxy_model::end_insert_rows()
{
    if (auto* source = qobject_cast<unit_model*>(sourceModel()))
        source->end_insert_rows();
}

void proxy_model::begin_remove_rows(const QModelIndex& parent, int first, int last)
{
    if (auto* source = qobject_cast<unit_model*>(sourceModel()))
        source->begin_remove_rows(mapToSource(parent), first, last);
}

void proxy_model::end_remove_rows()
{
    if (auto* source = qobject_cast<unit_model*>(sourceModel()))
        source->end_remove_rows();
}

QStringList proxy_model::completion_list() const
{
    QStringList result;
    auto* source = qobject_cast<unit_model*>(sourceModel());
    // Empty when there is no unit_model source or it has no root.
    if (!source || !source->root())
        return result;
    const zelta7* root = configuration_of(source->root());
    if (!root)
        return result;
    const auto add_kind = [&](const unit& groups) {
        for (std::size_t g = 0; g < groups.child_count(); ++g) {
            const unit& group = groups.child(g);
            for (std::size_t i = 0; i < group.child_count(); ++i) {
                const auto& c = static_cast<const channel&>(group.child(i));
                // Each child of a group is read as a channel; its name is listed when it passes
                // the predicate and the program gives its channel number a valid reference.
                if (passes(c) && root->prog.get_prog_id(cnumber::from_channel(c), false).ref.is_valid())
                    result << to_qstring(c.display_name());
            }
        }
    };
    // Each group list is added at most once, in the order DI, AI, DO, AO; the output bits bring in
    // every discrete output, with no type test.
    const int m = kind_mask_;
    if (m & (discrete_inputs | all_channels))
        add_kind(root->chans.discrete_inputs());
    if (m & (analog_inputs | all_channels))
        add_kind(root->chans.analog_inputs());
    if (m & (all_channels | pwm_outputs | rim_outputs | not_rim_outputs | plain_outputs))
        add_kind(root->chans.discrete_outputs());
    if (m & (analog_outputs | all_channels))
        add_kind(root->chans.analog_outputs());
    return result;
}
