/*
 * Decides which rows of the scheme property sheet appear for the selected element, and which of
 * them can be edited. show_kind_properties builds the visible row tree. It first empties the
 * regrouping rows, then reattaches children and adds rows by element kind, panel version and
 * device type. update_properties works from the current row values and stored element fields: it
 * enables or disables rows, renames captions and sets numeric and pattern limits. It runs the
 * kind's own rules first and then rules shared by all kinds. Both methods read the panel through
 * facts_of.
 */
#include "gui/pages/schemes/msch_props_editor.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/schemes/msch_canvas.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_screen.h"
#include "zelta7/schemes/msch_element.h"
#include "zelta7/schemes/msch_screen.h"
#include "zelta7/zelta7.h"

#include <QRegExp>

#include <algorithm>

namespace {

using K = msch_element_definition;
using prop = msch_props_editor::prop;

// Translates a source caption in the msch_props_editor context and converts it to a QString; every
// caption renamed below goes through here.
QString kind_caption(const char* source)
{
    return to_qstring(tr_utf8("msch_props_editor", source));
}

// Pattern for a run of zero to n characters of any kind, e.g. n = 14 gives ".{0,14}"; used as the
// text row's regExp attribute.
QRegExp length_limit(int n)
{
    return QRegExp(QStringLiteral(".{0,%1}").arg(n), Qt::CaseSensitive, QRegExp::RegExp);
}

// Reads a boolean row's current value whether or not the row is enabled; use enabled_on where a
// disabled switch must count as off.
bool on(const prop p)
{
    return p->value().toBool();
}

// Enabled and switched on: a switch the user cannot reach counts as off.
bool enabled_on(const prop p)
{
    return p->isEnabled() && on(p);
}

// Empties a group row so that show_kind_properties can refill it for the current kind without
// children left from an earlier element.
void detach_children(QtProperty* group)
{
    for (QtProperty* child : group->subProperties())
        group->removeSubProperty(child);
}

// Appends the children in the order given.
void attach(QtProperty* group, std::initializer_list<QtProperty*> children)
{
    for (QtProperty* child : children)
        group->addSubProperty(child);
}

// The panel of the scheme the page shows, and what the rules read of its version record. A
// sheet without a panel above it counts as below every version and of no device type.
struct panel_facts {
    // Null when the scheme has no enclosing panel; version, major and device_type then keep their
    // defaults.
    const panel* owner = nullptr;
    // Taken from ver.modpo; the default of -1 makes every "V >= n" test in this file fail.
    int version = -1;
    // Taken from ver.verpo; the font limits below use the smaller maximum while this is below 2.
    int major = 0;
    // Taken from ver.modif and compared against device_code::panel_1601.
    std::uint32_t device_type = 0;
    // Set from the scheme even when no panel is found; on a face, the move and mnemo button rows
    // are not shown.
    bool face = false;
};

// Looks for the scheme in this order: the canvas's screen, then the sheet's own screen, then the
// element's parent if that is an msch_screen. Without a scheme every field keeps its default. With
// a scheme but no panel, only face is filled in.
panel_facts facts_of(const msch_props_editor& sheet)
{
    const msch_screen* scheme = sheet.canvas != nullptr ? sheet.canvas->screen() : nullptr;
    if (scheme == nullptr)
        scheme = sheet.screen;
    if (scheme == nullptr && sheet.element != nullptr)
        scheme = dynamic_cast<const msch_screen*>(sheet.element->parent());
    panel_facts f;
    if (scheme == nullptr)
        return f;
    f.face = scheme->is_face();
    f.owner = find_parent_panel(*scheme);
    if (f.owner != nullptr) {
        f.version = f.owner->ver.modpo;
        f.major = f.owner->ver.verpo;
        f.device_type = f.owner->ver.modif.value();
    }
    return f;
}

// Both tests read only the reference, not the channel it names, so they give an answer even when
// no such channel exists.
bool is_discrete(const cnumber& r) { return r.is_di() || r.is_do(); }
bool is_analog(const cnumber& r) { return r.is_ai() || r.is_ao(); }

} // namespace

// Writes the minimum and then the maximum attribute of a numeric row.
void msch_props_editor::set_range(QtVariantProperty* p, int lo, int hi)
{
    p->setAttribute(QStringLiteral("minimum"), lo);
    p->setAttribute(QStringLiteral("maximum"), hi);
}

// Shows nothing when no element is selected. The type row always comes first. The channel row
// comes second for every kind except trends, which pick their channels in their own rows.
void msch_props_editor::show_kind_properties()
{
    if (element == nullptr)
        return;
    const std::uint32_t kind = element->type.value();
    const std::uint32_t group = element->channel.group;
    const std::uint32_t icon = element->icon.value();
    const panel_facts f = facts_of(*this);
    // V is -1 without a panel, so every version gate below fails and each kind shows only its base
    // rows.
    const int V = f.version;
    const bool is_1601 = f.device_type == device_code::panel_1601;
    const auto show = [this](std::initializer_list<QtProperty*> rows) {
        for (QtProperty* p : rows)
            add_shown(p);
    };

    add_shown(type_prop);
    if (kind != K::trend)
        add_shown(channel_prop);
    // The same child row, such as edit_channel_prop or font_size_prop, goes under different
    // parents depending on the kind, so these groups are emptied before anything is attached.
    for (QtProperty* p : { edit_prop, icon_prop, button_mode_prop, list_type_prop, blocked_type_prop, names_prop })
        detach_children(p);
    // Attaches the first count name and value pairs under names_prop and stops early if fewer
    // pairs exist, e.g. count 40 with 8 pairs attaches 8.
    const auto append_names = [this](int count) {
        for (int i = 0; i < count && i < name_value_props.size(); ++i)
            attach(names_prop, { name_value_props[i].first, name_value_props[i].second });
    };

    switch (kind) {
    case K::value:
        show({ geometry_prop, font_size_prop, digits_prop, precision_prop, color_prop, transparent_prop,
            background_color_prop });
        // From version 79 a value element also gets the hide-elements picker.
        if (V >= 79)
            add_shown(hide_elems_prop);
        // Below version 68 a value element has no edit group at all.
        if (V < 68)
            break;
        // From version 71 the edit group holds the edit channel, both input bans and the input
        // precision; at 68 to 70 it is shown with no children.
        if (V >= 71)
            attach(edit_prop, { edit_channel_prop, ban_hand_input_prop, ban_arrow_input_prop, prec_input_prop });
        add_shown(edit_prop);
        // The pairs go under names_prop even below version 71, where names_prop itself is never
        // shown. Below version 80 there are 8 pairs, from 80 up to 40.
        append_names(V < 80 ? 8 : 40);
        if (V < 71)
            break;
        // The list group of count, numbers and names appears only from version 71.
        attach(list_type_prop, { elems_count_prop, numbers_prop, names_prop });
        add_shown(list_type_prop);
        break;
    case K::icon: {
        // Discrete outputs and regulators share the valve inversion and the direction row.
        const bool do_or_regulator = element->channel.is_do() || group == cnumber::regulator_code;
        const bool output = element->channel.is_output();
        // Other icons than fans get a status row for output valves and for any regulator, and an
        // inversion row only for valves on a discrete output or a regulator.
        if (icon != msch_icon_definition::fan) {
            if ((output && icon == msch_icon_definition::valve) || group == cnumber::regulator_code)
                attach(icon_prop, { status_prop });
            if (do_or_regulator && icon == msch_icon_definition::valve)
                attach(icon_prop, { inversion_prop });
            add_shown(icon_prop);
            if (do_or_regulator)
                add_shown(direction_prop);
        } else {
            // A fan gets a status row when its reference is an output or a regulator, and always
            // gets a rotate-direction row.
            if (output || group == cnumber::regulator_code)
                attach(icon_prop, { status_prop });
            attach(icon_prop, { rotate_direction_prop });
            add_shown(icon_prop);
        }
        show({ geometry_prop, font_size_prop });
        // Fans end with the two looks and transparency; they get no colour, background or text
        // rows.
        if (icon == msch_icon_definition::fan) {
            show({ looks[0].group, looks[1].group, transparent_prop });
            break;
        }
        add_shown(color_prop);
        // Valves get no transparency row, matching update_properties, which disables transparency
        // for valve icons.
        if (icon != msch_icon_definition::valve)
            add_shown(transparent_prop);
        show({ background_color_prop, text_prop });
        break;
    }
    case K::banner:
        add_shown(geometry_prop);
        // From version 71 a banner is set up per priority group; earlier versions use one flat set
        // of rows that includes the limits row.
        if (V >= 71)
            show({ priorities[0].group, priorities[1].group, priorities[2].group, priorities[3].group });
        else
            show({ font_size_prop, color_prop, transparent_prop, background_color_prop, text_prop, status_prop,
                limits_prop });
        break;
    case K::bar:
        show({ geometry_prop, color_prop, transparent_prop, background_color_prop, direction_prop,
            illuminate_limits_prop });
        break;
    case K::gauge:
        show({ geometry_prop, color_prop, transparent_prop, background_color_prop });
        // Legend rows exist only on 1601 panels from version 80, and the legend colour nests under
        // the legend switch.
        if (is_1601 && V >= 80) {
            attach(show_legend_prop, { legend_color_prop });
            show({ show_legend_prop, gauge_disc_color_prop, show_value_prop });
        }
        break;
    case K::stream:
        show({ geometry_prop, color_prop, transparent_prop, background_color_prop, direction_prop, status_prop });
        // The switch for hiding static content appears from version 73.
        if (V >= 73)
            add_shown(dont_show_static_prop);
        break;
    case K::trend:
        show({ geometry_prop, color_prop, transparent_prop, background_color_prop, period_prop, has_legend_prop,
            thick_trend_prop, trends_prop });
        break;
    case K::control:
        show({ geometry_prop, font_size_prop, transparent_prop, background_color_prop });
        // From version 68 the edit group is shown, but no children are attached to it for this
        // kind.
        if (V >= 68)
            add_shown(edit_prop);
        break;
    case K::button:
        // Font, transparency and the first two state groups nest under the button mode row.
        attach(button_mode_prop, { font_size_prop, transparent_prop, states[0].group, states[1].group });
        show({ button_mode_prop, geometry_prop });
        // States 2 and 3 go into the blocked-type group, which joins the edit group only on 1601
        // panels from version 74; otherwise it stays unattached.
        attach(blocked_type_prop, { states[2].group, states[3].group });
        // On 1601 panels the confirmation row comes first under edit, ahead of the edit channel.
        if (is_1601)
            attach(edit_prop, { confirmation_button_prop });
        attach(edit_prop, { edit_channel_prop });
        if (is_1601 && V >= 74)
            attach(edit_prop, { blocked_type_prop });
        // The move group is hidden on a face. The mnemo group is hidden on a face and also needs
        // version 80.
        attach(move_button_prop, { button_move_mode_prop, button_move_num_prop });
        if (!f.face)
            add_shown(move_button_prop);
        attach(mnemo_button_prop, { button_mnemo_num_prop, mnemo_x_prop, mnemo_y_prop });
        // The reference-number switch carries its channel row and is nested as the last child of
        // the mnemo group.
        attach(ref_num_prop, { ref_channel_prop });
        attach(mnemo_button_prop, { ref_num_prop });
        if (V >= 80 && !f.face)
            add_shown(mnemo_button_prop);
        add_shown(edit_prop);
        break;
    case K::cbar:
        show({ channel_prop, geometry_prop, color_prop, transparent_prop, background_color_prop, legend_color_prop,
            direction_prop, illuminate_limits_prop, vertical_width_prop, has_legend_prop, legend_pos_prop });
        // Column bars have no version gate: the edit group, with its slider ban, and the list
        // group, with gradient colours, always appear.
        attach(edit_prop, { edit_channel_prop, ban_hand_input_prop, ban_arrow_input_prop, ban_slider_input_prop,
            prec_input_prop });
        add_shown(edit_prop);
        attach(list_type_prop, { elems_count_prop, grad_colors_prop, numbers_prop });
        add_shown(list_type_prop);
        break;
    case K::param:
        show({ channel_prop, geometry_prop, font_size_prop, color_prop, transparent_prop, background_color_prop,
            param_type_prop });
        break;
    case K::cvalue:
        show({ geometry_prop, color_prop, legend_color_prop, transparent_prop, background_color_prop,
            interface_size_prop });
        // From version 68 the edit group appears; the list group here holds count and numbers but
        // no names.
        if (V >= 68) {
            attach(edit_prop, { edit_channel_prop, ban_hand_input_prop, ban_arrow_input_prop, prec_input_prop });
            add_shown(edit_prop);
        }
        attach(list_type_prop, { elems_count_prop, numbers_prop });
        add_shown(list_type_prop);
        break;
    case K::radio:
        show({ geometry_prop, font_size_prop, color_prop, transparent_prop, background_color_prop });
        // For radio the blocked type holds only the colour and background of state 2, not that
        // state's whole group.
        attach(blocked_type_prop, { states[2].color, states[2].back_color });
        attach(edit_prop, { edit_channel_prop, blocked_type_prop });
        add_shown(edit_prop);
        // The named list holds the count first and then names_prop with up to 8 pairs.
        attach(named_list_prop, { elems_count_prop });
        append_names(8);
        attach(named_list_prop, { names_prop });
        add_shown(named_list_prop);
        break;
    case K::time:
        show({ geometry_prop, font_size_prop, color_prop, transparent_prop, background_color_prop, time_format_prop,
            time_type_prop });
        if (V >= 79)
            add_shown(hide_elems_prop);
        break;
    case K::image:
        add_shown(geometry_prop);
        // Every image state group is shown; update_properties later disables those past the second
        // for discrete references.
        for (const image_state_props& st : image_states)
            add_shown(st.group);
        break;
    case K::cyclo:
        // edit_prop is shown here with no children attached.
        show({ geometry_prop, color_prop, transparent_prop, background_color_prop, edit_prop });
        break;
    // Unknown kinds show only the type and channel rows.
    default:
        break;
    }
}

// A selected screen takes precedence over an element: only the grid rows are handled, and all of
// them follow is_grid. For an element, the kind's own rules run first, then rules shared by every
// kind.
void msch_props_editor::update_properties()
{
    if (screen != nullptr) {
        const bool grid = screen->is_grid;
        for (QtProperty* p : { magnete_prop, step_x_prop, step_y_prop, grid_color_prop, grid_style_prop })
            p->setEnabled(grid);
        return;
    }
    if (element == nullptr)
        return;
    msch_element& e = *element;
    const panel_facts f = facts_of(*this);
    const int V = f.version;
    const bool is_1601 = f.device_type == device_code::panel_1601;
    const std::uint32_t kind = e.type.value();
    const cnumber& ref = e.channel;
    const std::uint32_t C = ref.group;
    const std::uint32_t icon = e.icon.value();
    const std::uint32_t dir = e.dir.value();
    const std::uint32_t ELT = e.value_items.type.value();
    // root() may be null; then ch, ao and dout are null too, and the element counts as having no
    // channel.
    const zelta7* configuration = root();
    const channel* ch = configuration != nullptr ? configuration->chans.find_channel(e.channel) : nullptr;
    const auto* ao = dynamic_cast<const analog_output*>(ch);
    const auto* dout = dynamic_cast<const discrete_output*>(ch);
    // For a value element on a start-type discrete output, the colour and background rows are
    // disabled further down.
    const bool start_output = kind == K::value && dout != nullptr && dout->type.value() == out_type_definition::start;

    // For every kind.
    if (kind == K::button)
        transparent_prop->setEnabled(e.butt_mode.value() != msch_button_mode_definition::tumbler);
    else
        transparent_prop->setEnabled(!(kind == K::icon && icon == msch_icon_definition::valve));
    // msch_element::is_editable decides whether editing is possible. edit_on then also needs the
    // switch to be on, so a disabled edit group counts as off for every rule below.
    edit_prop->setEnabled(msch_element::is_editable(configuration, e));
    const bool edit_on = enabled_on(edit_prop);

    // The value input of a value element or value tile: bans, names or numbers, their count.
    const auto value_input = [&](bool free, int most) {
        edit_channel_prop->setEnabled(edit_on);
        list_type_prop->setEnabled(ao != nullptr);
        // The hand and arrow bans exclude each other: each is enabled only while the other is off,
        // and only when free input is allowed.
        ban_arrow_input_prop->setEnabled(free && edit_on && !on(ban_hand_input_prop));
        ban_hand_input_prop->setEnabled(free && edit_on && !on(ban_arrow_input_prop));
        const std::uint32_t LT = enum_value<msch_list_type_definition>(list_type_prop).value();
        // n is the count row clamped to 0..most, and rows numbered 1..n stay enabled, e.g. a count
        // of 12 with most 8 enables the first 8.
        const int n = std::clamp(elems_count_prop->value().toInt(), 0, most);
        for (int p = 1; p <= name_value_props.size(); ++p) {
            name_value_props[p - 1].first->setEnabled(p <= n && ao != nullptr);
            name_value_props[p - 1].second->setEnabled(p <= n && ao != nullptr);
        }
        for (int p = 1; p <= number_props.size(); ++p)
            number_props[p - 1]->setEnabled(p <= n && ao != nullptr);
        // Names and numbers follow the list type shown in the row (LT), but the count below
        // follows the type stored on the element (ELT).
        names_prop->setEnabled(ao != nullptr && LT == msch_list_type_definition::names);
        numbers_prop->setEnabled(ao != nullptr && LT == msch_list_type_definition::number);
        // The count range is reset to 2..most on every refresh, after n has already been clamped.
        set_range(elems_count_prop, 2, most);
        elems_count_prop->setEnabled(ao != nullptr && ELT != msch_list_type_definition::none);
        // Precision is allowed only while arrows can be banned and are not; this reads
        // ban_arrow_input_prop's enabled state set a few lines above.
        prec_input_prop->setEnabled(free && edit_on && ban_arrow_input_prop->isEnabled() && !on(ban_arrow_input_prop));
    };

    switch (kind) {
    case K::value: {
        const std::uint32_t LT = enum_value<msch_list_type_definition>(list_type_prop).value();
        const bool hand = configuration != nullptr && msch_element::ao_channel_flag(configuration->chans, e, V);
        const bool numbers = ao != nullptr && LT == msch_list_type_definition::number;
        // Free input needs the analog-output hand flag and no list type. The limit is 40 for
        // number lists; otherwise it is 8 below version 80 and 40 from it, e.g. V = 75 with names
        // gives 8.
        value_input(hand && LT == msch_list_type_definition::none, numbers ? 40 : V < 80 ? 8 : 40);
        // Precision needs version 78 and a channel that is not discrete.
        precision_prop->setEnabled(V >= 78 && ch != nullptr && !ch->is_discrete());
        break;
    }
    case K::cvalue: {
        const std::uint32_t LT = enum_value<msch_list_type_definition>(list_type_prop).value();
        // Unlike value elements, free input here reads the channel's is_hand and the element's
        // edit flag directly, and the limit depends only on the list type.
        const bool free = ao != nullptr && ao->is_hand && e.edit && LT == msch_list_type_definition::none;
        value_input(free, ao != nullptr && LT == msch_list_type_definition::number ? 40 : 8);
        break;
    }
    case K::icon:
        // Inversion needs a valve on a discrete output, and the icon group is enabled only for
        // discrete-output references.
        inversion_prop->setEnabled(ref.is_do() && icon == msch_icon_definition::valve);
        icon_prop->setEnabled(ref.is_do());
        // Each look's background follows the transparent switch's value, whether or not that
        // switch is enabled.
        for (const look_props& look : looks)
            look.back_color->setEnabled(!on(transparent_prop));
        break;
    case K::banner: {
        const auto& rows = limit_definition::values();
        for (std::size_t i = 0; i < priorities.size(); ++i) {
            const priority_props& pr = priorities[i];
            // Priority font maximum: 7 on 1601 panels of major 2, 5 on other 1601 panels, 3
            // elsewhere.
            pr.font_size->setAttribute(QStringLiteral("maximum"), is_1601 ? (f.major == 2 ? 7 : 5) : 3);
            pr.back_color->setEnabled(!on(pr.transparent));
            // Below version 71 only the first priority can enable its limit flags and break
            // switch.
            const bool F = V >= 71 || i == 0;
            const QList<prop>& flags = priority_limit_props[static_cast<int>(i)];
            for (int j = 0; j < flags.size(); ++j) {
                // Analog references can enable every flag, discrete references only the first two,
                // and other references none.
                flags[j]->setEnabled(F && (is_analog(ref) || (is_discrete(ref) && j < 2)));
                QString caption;
                // Discrete references name the first two flags done and not done, with the input
                // wording for discrete inputs. Other references take captions from the limit table
                // by index. Any flag not covered gets an empty name.
                if (j == 0 && is_discrete(ref))
                    caption = kind_caption(ref.is_di() ? "Lims done" : "Done");
                else if (j == 1 && is_discrete(ref))
                    caption = kind_caption(ref.is_di() ? "Lims not done" : "Not done");
                else if (!is_discrete(ref) && static_cast<std::size_t>(j) < rows.size())
                    caption = to_qstring(rows[static_cast<std::size_t>(j)].caption);
                flags[j]->setPropertyName(caption);
            }
            // The break switch is allowed only for groups below cnumber::channel_codes.
            pr.break_->setEnabled(F && C < cnumber::channel_codes);
            pr.image->setEnabled(is_1601);
        }
        limits_prop->setEnabled(is_analog(ref));
        break;
    }
    case K::gauge:
        legend_color_prop->setEnabled(e.gauge_show_legend);
        // The legend switch needs an element at least 200 wide; the legend colour follows the
        // stored legend flag, not the switch row.
        show_legend_prop->setEnabled(e.width >= 200);
        break;
    case K::trend:
        for (int p = 0; p < trend_color_props.size() && p < trend_channel_props.size(); ++p)
            trend_color_props[p]->setEnabled(V >= 71 && signal_value(trend_channel_props[p]).is_valid());
        break;
    case K::button: {
        // These read the enabled state the move and mnemo rows had when the refresh began, since
        // the shared rules at the end set it; each is combined with the stored flag.
        const bool moves = move_button_prop->isEnabled() && e.move_button;
        const bool opens = mnemo_button_prop->isEnabled() && e.mnemo_button;
        // The second state group applies only to a button that neither moves nor opens a mnemo.
        states[1].group->setEnabled(!moves && !opens);
        const std::uint32_t move_mode = e.butt_move_mode.value();
        button_move_mode_prop->setEnabled(moves);
        // Move mode 5 takes no number.
        button_move_num_prop->setEnabled(moves && move_mode != 5);
        // mnemo, trend, bar, info, state, warn, reg: how many screens of the kind a panel holds.
        static const int move_limits[] = { 8, 24, 24, 16, 4, 1, 100 };
        // Modes 0..6 index the table, e.g. mode 2 allows 24; any other mode caps the number at 1.
        button_move_num_prop->setAttribute(QStringLiteral("maximum"), move_mode < 7 ? move_limits[move_mode] : 1);
        // A mnemo number is typed in only when the target is not taken from a reference channel.
        button_mnemo_num_prop->setEnabled(opens && !e.is_ref_num);
        for (QtProperty* p : { static_cast<QtProperty*>(mnemo_x_prop), static_cast<QtProperty*>(mnemo_y_prop),
                 static_cast<QtProperty*>(ref_num_prop) })
            p->setEnabled(opens);
        ref_channel_prop->setEnabled(ref_num_prop->isEnabled() && e.is_ref_num);
        edit_channel_prop->setEnabled(edit_on);
        confirmation_button_prop->setEnabled(edit_on && V >= 76);
        // Block type needs edit on and a valid edit channel; block type 2 enables states 2 and 3.
        blocked_type_prop->setEnabled(edit_on && e.edit_chan.is_valid());
        const bool select = blocked_type_prop->isEnabled()
            && enum_value<msch_block_type_definition>(blocked_type_prop).value() == 2;
        states[2].group->setEnabled(select);
        states[3].group->setEnabled(select);
        // Transparency counts as off while its row is disabled, as it is in tumbler mode, so
        // backgrounds become editable again.
        const bool tr = enabled_on(transparent_prop);
        states[0].back_color->setEnabled(!tr);
        states[1].back_color->setEnabled(!tr);
        states[2].back_color->setEnabled(states[2].group->isEnabled() && !tr);
        states[3].back_color->setEnabled(states[3].group->isEnabled() && !tr);
        for (const state_props& st : states)
            st.image->setEnabled(is_1601);
        const panel* owner = find_parent_panel(e);
        // If the target face exists on the owning panel, the position range shrinks by the face
        // size, e.g. a face 300 wide allows x from 0 to 724. Otherwise the previous range stays.
        if (e.has_mnemo_button() && owner != nullptr && e.butt_mnemo_num < owner->screens.faces().size()) {
            const msch_face& face = owner->screens.faces().at(e.butt_mnemo_num);
            set_range(mnemo_x_prop, 0, 1024 - static_cast<int>(face.face_size_x));
            set_range(mnemo_y_prop, 0, 718 - static_cast<int>(face.face_size_y));
        }
        break;
    }
    case K::cbar: {
        // Directions 0 and 2 count as vertical; the shared rules below then edit height, and
        // directions 1 and 3 edit width.
        const bool vertical = dir == 0 || dir == 2;
        vertical_width_prop->setEnabled(vertical);
        edit_channel_prop->setEnabled(edit_on);
        list_type_prop->setEnabled(ao != nullptr && vertical);
        const bool legend = on(has_legend_prop);
        legend_pos_prop->setEnabled(legend);
        // Both bans also need the legend on. The hand ban also needs the list row enabled and a
        // stored type other than numbers.
        ban_arrow_input_prop->setEnabled(edit_on && !on(ban_hand_input_prop) && legend);
        ban_hand_input_prop->setEnabled(edit_on && list_type_prop->isEnabled()
            && ELT != msch_list_type_definition::number && !on(ban_arrow_input_prop) && legend);
        // The slider ban needs any stored list type.
        ban_slider_input_prop->setEnabled(edit_on && ELT != msch_list_type_definition::none);
        const bool listed = ao != nullptr && ELT != msch_list_type_definition::none;
        // The clamp to 40 matches the 2..40 range set just below.
        const int n = std::clamp(elems_count_prop->value().toInt(), 0, 40);
        for (int p = 1; p <= number_props.size(); ++p)
            number_props[p - 1]->setEnabled(listed && p <= n);
        numbers_prop->setEnabled(listed);
        set_range(elems_count_prop, 2, 40);
        elems_count_prop->setEnabled(listed);
        prec_input_prop->setEnabled(edit_on && ban_arrow_input_prop->isEnabled() && !on(ban_arrow_input_prop));
        grad_colors_prop->setEnabled(list_type_prop->isEnabled() && ELT == msch_list_type_definition::number);
        break;
    }
    case K::radio: {
        edit_channel_prop->setEnabled(edit_on);
        // Count and names are always editable, and pairs 1..n follow the count clamped to 8.
        const int n = std::clamp(elems_count_prop->value().toInt(), 0, 8);
        elems_count_prop->setEnabled(true);
        names_prop->setEnabled(true);
        for (int p = 1; p <= name_value_props.size(); ++p) {
            name_value_props[p - 1].first->setEnabled(p <= n);
            name_value_props[p - 1].second->setEnabled(p <= n);
        }
        set_range(elems_count_prop, 2, 8);
        // Block type 2 enables state 2's colour; its background also follows transparency.
        blocked_type_prop->setEnabled(edit_on && edit_channel_prop->isEnabled() && e.edit_chan.is_valid());
        const bool select = blocked_type_prop->isEnabled()
            && enum_value<msch_block_type_definition>(blocked_type_prop).value() == 2;
        states[2].color->setEnabled(select);
        states[2].back_color->setEnabled(select && !enabled_on(transparent_prop));
        break;
    }
    case K::image:
        for (std::size_t p = 0; p < image_states.size(); ++p) {
            const msch_image_state& st = e.image_states[p];
            // Use-one and speed need both paths set. The second image is editable once the first
            // path is set, unless both are set and use_one is on.
            const bool both = !st.ipath.empty() && !st.ipath2.empty();
            image_states[p].use_ones->setEnabled(both);
            image_states[p].speeds->setEnabled(both);
            image_states[p].image2->setEnabled(!st.ipath.empty() && !(both && st.use_one));
        }
        break;
    default:
        break;
    }

    // For every kind, after the kind's own rules.
    const char* channel_caption = "Channel";
    // The channel row is captioned Element for value, icon and bar, Contur for control, Stage for
    // cyclo, and Channel otherwise.
    if (kind == K::value || kind == K::icon || kind == K::bar)
        channel_caption = "Element";
    else if (kind == K::control)
        channel_caption = "Contur";
    else if (kind == K::cyclo)
        channel_caption = "Stage";
    channel_prop->setPropertyName(kind_caption(channel_caption));
    const bool plain_button = e.butt_mode.value() == msch_button_mode_definition::button;
    // Move and mnemo exclude each other through the stored flags, and both need plain button mode;
    // this runs for every kind.
    move_button_prop->setEnabled(plain_button && !e.mnemo_button);
    mnemo_button_prop->setEnabled(plain_button && !e.move_button);
    // A button that moves or opens a mnemo has no channel of its own.
    channel_prop->setEnabled(!(kind == K::button && (enabled_on(move_button_prop) || enabled_on(mnemo_button_prop))));
    color_prop->setEnabled(!(kind == K::control || start_output));
    text_prop->setEnabled(!(kind == K::icon && C == cnumber::regulator_code));
    text_prop->setPropertyName(kind_caption(kind == K::icon ? "Symbol" : "Text"));
    const bool fan = kind == K::icon && icon == msch_icon_definition::fan;
    status_prop->setPropertyName(kind_caption(kind == K::stream || fan ? "Animate" : "Show"));
    // Every kind except icons always enables status; icons need an output that is a valve or fan,
    // or a regulator.
    status_prop->setEnabled(kind != K::icon
        || (e.channel.is_output() && (icon == msch_icon_definition::valve || fan)) || C == cnumber::regulator_code);
    for (const priority_props& pr : priorities)
        pr.status->setPropertyName(kind_caption("Show"));
    const bool sized = kind == K::banner || kind == K::bar || kind == K::stream || kind == K::trend
        || kind == K::button || kind == K::param || kind == K::image;
    // Sized kinds edit both width and height. A column bar edits width when horizontal and height
    // when vertical, and a gauge edits only height.
    width_prop->setEnabled(sized || (kind == K::cbar && (dir == 1 || dir == 3)));
    height_prop->setEnabled(sized || kind == K::gauge || (kind == K::cbar && (dir == 0 || dir == 2)));
    // An icon symbol takes one character; other texts take up to 14.
    text_prop->setAttribute(QStringLiteral("regExp"), length_limit(kind == K::icon ? 1 : 14));
    const bool hand_names = V >= 71 && kind == K::value && ref.is_ao() && ao != nullptr && ao->is_hand;
    // The font maximum defaults to 2. Hand-entered name lists on value elements outside 1601
    // panels take 3. Buttons take 3 off 1601 panels, else 5 or 7 by major. The other text kinds
    // take 5 below major 2 and 7 from it.
    int font_limit = 2;
    if (hand_names && ELT == msch_list_type_definition::names && !is_1601)
        font_limit = 3;
    else if (kind == K::button)
        font_limit = !is_1601 ? 3 : f.major < 2 ? 5 : 7;
    else if (kind == K::value || kind == K::control || kind == K::param || kind == K::radio || kind == K::time)
        font_limit = f.major < 2 ? 5 : 7;
    font_size_prop->setAttribute(QStringLiteral("maximum"), font_limit);
    digits_prop->setEnabled(!(kind == K::value
        && (C == cnumber::regulator_code || is_discrete(ref) || (hand_names && ELT == msch_list_type_definition::names))));
    font_size_prop->setEnabled(!(kind == K::value && is_discrete(ref)));
    font_size_prop->setPropertyName(kind_caption(fan ? "Size" : "Font size"));
    states[2].group->setPropertyName(kind_caption(kind == K::radio ? "Blocked color" : "State Not Active"));
    direction_prop->setEnabled((kind == K::icon && (ref.is_do() || C == cnumber::regulator_code)) || kind == K::bar
        || kind == K::stream || kind == K::cbar);
    // The background is disabled for start-type outputs and while transparency is on and enabled.
    background_color_prop->setEnabled(!(start_output || enabled_on(transparent_prop)));
    const bool valve_colour = kind == K::icon
        && ((ref.is_do() && icon == msch_icon_definition::valve) || C == cnumber::regulator_code);
    background_color_prop->setPropertyName(kind_caption(valve_colour ? "Color Valve" : "Background color"));
    // Image states past the second apply only to references that are not discrete, and the first
    // two lose their value rows for discrete references.
    for (std::size_t p = 0; p < image_states.size(); ++p)
        image_states[p].group->setEnabled(p < 2 || !is_discrete(ref));
    image_states[0].value->setEnabled(!is_discrete(ref));
    image_states[1].value->setEnabled(!is_discrete(ref));
}
