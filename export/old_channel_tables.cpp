/*
 * Writes the four channel tables of the older report layout as HTML rows. Each public table writer
 * passes its kind's header and row functions to one shared template. The template scans the
 * enabled channels once to decide the network and pulse column groups, then writes the header and
 * one row per enabled channel together with that channel's old Modbus addresses. Row writers query
 * the current channel_environment for module types, network nodes and configuration programs.
 * Wherever a property does not apply to a channel they print the placeholder, so every cell stays
 * under its own header.
 */
#include "export/old_channel_tables.h"

#include "common/format_float.h"
#include "common/translation.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/zelta7.h"

#include <type_traits>

namespace report {

namespace {

using ai_kind = analog_input_definition;

// Pulse input modules: contact and voltage pulses, contact pulses, frequency and pulses.
constexpr std::uint32_t old_pulse_module_353 = 353;
constexpr std::uint32_t old_pulse_module_354 = 354;
constexpr std::uint32_t old_pulse_module_355 = 355;
// The discrete output module that serves only the first five channels of its group.
constexpr std::uint32_t old_do_module_529 = 529;

// Every cell that does not apply holds this text, built from old_placeholder on each call.
std::string old_none()
{
    return std::string(old_placeholder);
}

// The table procedure every channel kind shares. The column-group flags are decided over all
// enabled channels before the header is written, so that a row never has more or fewer cells
// than the header; any channel that needs a group adds it.
template <class Groups, class Channel, class Header, class Row>
bool write_old_channel_table(stream& out, const Groups& groups, Header header, Row row)
{
    // Fetched once per table; the same environment is asked, channel by channel, whether a network
    // node refers to the channel's group.
    const channel_environment& env = channel_environment::current();
    bool any = false;
    bool net = false;
    bool pulse = false;
    // First pass: only enabled channels count, and a single qualifying channel is enough to turn a
    // column group on for the whole table.
    groups.for_each_channel([&](const Channel& ch) {
        if (!ch.enabled)
            return;
        any = true;
        // A channel carried by a module port, or in a group that a network node refers to, needs
        // the network parameter columns.
        if (channel_port_of(ch) || env.node_refers_to_group(ch))
            net = true;
        // The pulse group exists only for analog inputs. For the other kinds this test is compiled
        // out, so their callbacks receive pulse as false and ignore it.
        if constexpr (std::is_same_v<Channel, analog_input>)
            if (ch.type.value() == ai_kind::freq)
                pulse = true;
    });

    // The header row comes first, built with the first pass's flags; it also gets the groups' root
    // so that it can add one set of panel columns per present panel.
    open_tag(out, "table .bord");
    open_tag(out, "tr");
    header(out, groups.root(), net, pulse);
    close_tag(out, "tr");
    // Second pass over the same channels in the same order, skipping disabled ones exactly as the
    // first pass did, so the rows match the flags.
    groups.for_each_channel([&](const Channel& ch) {
        if (!ch.enabled)
            return;
        // Derived per channel from its channel number by old_channel_modbus_addresses.
        const old_modbus_addresses addresses = old_channel_modbus_addresses(ch);
        open_tag(out, "tr");
        row(out, ch, net, pulse, addresses);
        close_tag(out, "tr");
    });
    close_tag(out, "table");
    // False when no channel was enabled; the table is still written and closed, holding only its
    // header row.
    return any;
}

// The caption of whichever calibration field belongs to the input type. Types without one, pn and
// frequency among them, show the placeholder.
std::string old_ai_calibration(const analog_input& ch)
{
    switch (ch.type.value()) {
    case ai_kind::tp: return ch.tp_calibr_.caption();
    case ai_kind::tr3: return ch.tr3_calibr.caption();
    case ai_kind::tr4: return ch.tr4_calibr.caption();
    case ai_kind::cur: return ch.curr_calibr_.caption();
    case ai_kind::volt: return ch.volt_calibr_.caption();
    default: return old_none();
    }
}

} // namespace

// ---- analog inputs ---------------------------------------------------------------------------

void write_old_ai_header(stream& out, const zelta7* root, bool net, bool pulse)
{
    // The cell order must match write_old_ai_row exactly: common columns, then the input's own
    // columns, then the optional network and pulse groups, then the panel columns.
    write_common_header(out);
    write_cell(out, "th", tr_utf8("exporter", "Uni"));
    write_cell(out, "th", tr_utf8("exporter", "Type"));
    // Scale and Oversize each take two columns, low then high.
    write_low_high_header(out, tr_utf8("exporter", "Scale"));
    // One column per limit kind, in the order write_limits_cells fills them.
    write_limits_header(out);
    write_cell(out, "th", tr_utf8("exporter", "m"));
    write_cell(out, "th", tr_utf8("exporter", "n"));
    write_cell(out, "th", tr_utf8("exporter", "Square"));
    write_low_high_header(out, tr_utf8("exporter", "Oversize"));
    write_cell(out, "th", tr_utf8("exporter", "Adc"));
    write_cell(out, "th", tr_utf8("exporter", "Filter"));
    write_cell(out, "th", tr_utf8("exporter", "Hyster"));
    write_cell(out, "th", tr_utf8("exporter", "Hyster value"));
    write_cell(out, "th", tr_utf8("exporter", "Calibr"));
    write_cell(out, "th", tr_utf8("exporter", "Break"));
    if (net)
        write_net_header(out);
    if (pulse)
        write_pulse_header(out);
    write_panel_header(out, root);
}

void write_old_ai_row(stream& out, const analog_input& ch, bool net, bool pulse, const old_modbus_addresses& addresses)
{
    const channel_environment& env = channel_environment::current();
    const std::uint32_t kind = ch.type.value();
    const bool any_limit = any_limit_enabled(ch.limits);
    // Either qx port mode, or a module port on the input's group, counts as being on a module
    // port.
    const bool on_module_port = qx_port_mode_1(ch) || qx_port_mode_2(ch) || bool(module_port_of(ch));
    // local: not a frequency input, not on a module port and not in a group a network node refers
    // to. Most type-specific cells are filled only for local inputs.
    const bool local = kind != ai_kind::freq && !on_module_port && !env.node_refers_to_group(ch);
    // The square-root option is shown for current, pn and frequency inputs only.
    const bool square_kind = kind == ai_kind::cur || kind == ai_kind::pn || kind == ai_kind::freq;
    const bool thermal = kind == ai_kind::tp || kind == ai_kind::tr3 || kind == ai_kind::tr4;

    write_common_cells(out, ch, any_limit, addresses);
    write_cell(out, "td", enab_text(ch.uni));
    write_cell(out, "td", local ? ch.type.caption() : old_none());
    // The scale is always shown, whatever the input.
    write_low_high_cells(out, ch.scale, true);
    write_limits_cells(out, ch.limits);
    write_cell(out, "td", signed_number_text(ch.m));
    write_cell(out, "td", signed_number_text(ch.n));
    write_cell(out, "td", square_kind ? enab_text(ch.square) : old_none());
    // Oversize is shown for local inputs, and also for a current input whose calibration is m4_20
    // even when that input is not local.
    write_low_high_cells(out, ch.oversize,
                         local || (kind == ai_kind::cur && ch.curr_calibr_.value() == curr_calibr_definition::m4_20));
    // The ADC value is hidden only for a pn input that is not local; every other input shows it.
    write_cell(out, "td", !local && kind == ai_kind::pn ? old_none() : number_text(ch.adc));
    // The filter is hidden on a module port, and also when it is 0.
    write_cell(out, "td", !on_module_port && ch.filter != 0 ? number_text(ch.filter) : old_none());
    write_cell(out, "td", any_limit ? enab_text(ch.hyster) : old_none());
    // The hysteresis value needs both an enabled limit and hysteresis switched on.
    write_cell(out, "td", any_limit && ch.hyster ? format_float(ch.hyster_value) : old_none());
    write_cell(out, "td", local ? old_ai_calibration(ch) : old_none());
    // Break is shown for local inputs and also for thermal types that are not local.
    write_cell(out, "td", local || thermal ? enab_text(ch.break_) : old_none());
    if (net)
        write_net_cells(out, ch.net_par, ch);
    // Once the pulse group is on, every row writes its three cells, non-frequency inputs included.
    // The module type of the input's group decides which of them are filled.
    if (pulse)
        write_pulse_cells(out, ch.pulse, module_modif(env.group_module_type(ch)).value());
    write_panel_cells(out, ch.psettings, ch);
}

void write_pulse_header(stream& out)
{
    write_cell(out, "th", tr_utf8("exporter", "Freq"));
    write_cell(out, "th", tr_utf8("exporter", "Pulse type"));
    write_cell(out, "th", tr_utf8("exporter", "Pulse lim"));
}

void write_pulse_cells(stream& out, const pulse_par& pulse, std::uint32_t module_type)
{
    // Modules 353, 354 and 355 show the frequency. Only 353 takes both contact and voltage pulses,
    // so only it shows the pulse type. Example: module 354 gives the frequency, then two
    // placeholders.
    const bool pulse_module = module_type == old_pulse_module_353 || module_type == old_pulse_module_354
        || module_type == old_pulse_module_355;
    const bool both_kinds = module_type == old_pulse_module_353;
    write_cell(out, "td", pulse_module ? number_text(pulse.freq) : old_none());
    write_cell(out, "td", both_kinds ? pulse.type.caption() : old_none());
    // The pulse limit further needs a pulse type other than contact.
    write_cell(out, "td",
               both_kinds && pulse.type.value() != pulse_type_definition::contact ? pulse.lim.caption() : old_none());
}

bool write_old_ai_table(stream& out, const analog_input_groups& groups)
{
    // The template arguments are spelled out because Channel cannot be deduced from the lambdas.
    return write_old_channel_table<analog_input_groups, analog_input>(
        out, groups,
        [](stream& o, const zelta7* root, bool net, bool pulse) { write_old_ai_header(o, root, net, pulse); },
        [](stream& o, const analog_input& ch, bool net, bool pulse, const old_modbus_addresses& a) {
            write_old_ai_row(o, ch, net, pulse, a);
        });
}

// ---- discrete inputs -------------------------------------------------------------------------

void write_old_di_header(stream& out, const zelta7* root, bool net)
{
    // Same order as write_old_di_row: common columns, contact, limit, sensor, bounce, then the
    // optional network group and the panels.
    write_common_header(out);
    write_cell(out, "th", tr_utf8("exporter", "Contact"));
    write_cell(out, "th", tr_utf8("exporter", "Limit"));
    write_cell(out, "th", tr_utf8("exporter", "Sensor"));
    write_cell(out, "th", tr_utf8("exporter", "Bounce"));
    if (net)
        write_net_header(out);
    write_panel_header(out, root);
}

void write_old_di_row(stream& out, const discrete_input& ch, bool net, const old_modbus_addresses& addresses)
{
    // A network-bound input leaves the contact, sensor and bounce cells as placeholders.
    const bool remote = is_network_bound(ch);
    // The delay columns are filled only when the input's limit is enabled.
    write_common_cells(out, ch, ch.limit.enabled, addresses);
    write_cell(out, "td", remote ? old_none() : ch.contact.caption());
    // The limit caption and the limit value text joined by one space.
    write_cell(out, "td", ch.limit.enabled ? ch.limit.type.caption() + " " + ch.limit.value : old_none());
    write_cell(out, "td",
               remote ? old_none()
                      : ch.break_ ? tr_utf8("exporter", "NAMUR") : tr_utf8("exporter", "Electrocontact"));
    write_cell(out, "td", remote ? old_none() : format_float(ch.bounce));
    if (net)
        write_net_cells(out, ch.net_par, ch);
    write_panel_cells(out, ch.psettings, ch);
}

bool write_old_di_table(stream& out, const discrete_input_groups& groups)
{
    // The pulse flag is dropped; it is always false for discrete inputs.
    return write_old_channel_table<discrete_input_groups, discrete_input>(
        out, groups, [](stream& o, const zelta7* root, bool net, bool) { write_old_di_header(o, root, net); },
        [](stream& o, const discrete_input& ch, bool net, bool, const old_modbus_addresses& a) {
            write_old_di_row(o, ch, net, a);
        });
}

// ---- analog outputs --------------------------------------------------------------------------

void write_old_ao_header(stream& out, const zelta7* root, bool net)
{
    write_common_header(out);
    write_low_high_header(out, tr_utf8("exporter", "Scale"));
    write_limits_header(out);
    write_cell(out, "th", tr_utf8("exporter", "m"));
    write_cell(out, "th", tr_utf8("exporter", "n"));
    write_cell(out, "th", tr_utf8("exporter", "Hyster"));
    write_cell(out, "th", tr_utf8("exporter", "Hyster value"));
    write_cell(out, "th", tr_utf8("exporter", "Use phys"));
    write_cell(out, "th", tr_utf8("exporter", "Fml"));
    write_cell(out, "th", tr_utf8("exporter", "Has init value"));
    write_cell(out, "th", tr_utf8("exporter", "Init value"));
    write_cell(out, "th", tr_utf8("exporter", "Hand"));
    write_cell(out, "th", tr_utf8("exporter", "Break value"));
    if (net)
        write_net_header(out);
    write_panel_header(out, root);
}

void write_old_ao_row(stream& out, const analog_output& ch, bool net, const old_modbus_addresses& addresses)
{
    const channel_environment& env = channel_environment::current();
    const bool any_limit = any_limit_enabled(ch.limits);
    // Being on a qx port hides m and n, as does a network node.
    const bool on_qx = bool(qx_port_of(ch));
    const bool node = env.node_refers_to_group(ch);
    // A non-zero output module type is needed for the use-phys and break-value cells.
    const bool carried = env.output_module_type_of(ch) != 0;
    // The formula status is judged against the channel's configuration program.
    const bool formula_ok = ch.formula.status(env.configuration_program(ch)).first.value() == aout_formula::ok;
    const bool no_formula = ch.formula.text.empty();

    write_common_cells(out, ch, any_limit, addresses);
    // Unlike analog inputs, the scale is shown only when some limit is enabled.
    write_low_high_cells(out, ch.scale, any_limit);
    write_limits_cells(out, ch.limits);
    write_cell(out, "td", !on_qx && !node ? signed_number_text(ch.m) : old_none());
    write_cell(out, "td", !on_qx && !node ? signed_number_text(ch.n) : old_none());
    write_cell(out, "td", any_limit ? enab_text(ch.hyster) : old_none());
    write_cell(out, "td", any_limit && ch.hyster ? format_float(ch.hyster_value) : old_none());
    write_cell(out, "td", carried ? enab_text(ch.use_phys) : old_none());
    // A hand output shows no formula; otherwise the formula text is printed even when it is empty.
    write_cell(out, "td", ch.is_hand ? old_none() : ch.formula.text);
    // The init flag is shown for a formula that checks out ok, or for a hand output without
    // formula.
    write_cell(out, "td", formula_ok || (no_formula && ch.is_hand) ? enab_text(ch.has_init_value) : old_none());
    // The init value itself is always shown.
    write_cell(out, "td", format_float(ch.init_value));
    // The hand flag is shown only when there is no formula text.
    write_cell(out, "td", no_formula ? enab_text(ch.is_hand) : old_none());
    write_cell(out, "td", carried ? ch.break_value.caption() : old_none());
    if (net)
        write_net_cells(out, ch.net_par, ch);
    write_panel_cells(out, ch.psettings, ch);
}

bool write_old_ao_table(stream& out, const analog_output_groups& groups)
{
    return write_old_channel_table<analog_output_groups, analog_output>(
        out, groups, [](stream& o, const zelta7* root, bool net, bool) { write_old_ao_header(o, root, net); },
        [](stream& o, const analog_output& ch, bool net, bool, const old_modbus_addresses& a) {
            write_old_ao_row(o, ch, net, a);
        });
}

// ---- discrete outputs ------------------------------------------------------------------------

void write_old_do_header(stream& out, const zelta7* root, bool net)
{
    write_common_header(out);
    write_cell(out, "th", tr_utf8("exporter", "Type"));
    write_cell(out, "th", tr_utf8("exporter", "Inv"));
    write_cell(out, "th", tr_utf8("exporter", "PVmin"));
    write_cell(out, "th", tr_utf8("exporter", "PVmax"));
    write_cell(out, "th", tr_utf8("exporter", "Freq"));
    write_cell(out, "th", tr_utf8("exporter", "Fml"));
    write_cell(out, "th", tr_utf8("exporter", "Use phys"));
    write_cell(out, "th", tr_utf8("exporter", "Force off"));
    write_cell(out, "th", tr_utf8("exporter", "Break type"));
    write_cell(out, "th", tr_utf8("exporter", "Clear confirm"));
    write_cell(out, "th", tr_utf8("exporter", "Break chan"));
    write_cell(out, "th", tr_utf8("exporter", "Contin break"));
    write_cell(out, "th", tr_utf8("exporter", "Break up"));
    write_cell(out, "th", tr_utf8("exporter", "Break down"));
    write_cell(out, "th", tr_utf8("exporter", "Has init"));
    write_cell(out, "th", tr_utf8("exporter", "Init value"));
    write_cell(out, "th", tr_utf8("exporter", "Hand"));
    write_cell(out, "th", tr_utf8("exporter", "Break state"));
    if (net)
        write_net_header(out);
    write_panel_header(out, root);
}

void write_old_do_row(stream& out, const discrete_output& ch, bool net, const old_modbus_addresses& addresses)
{
    using out_type = out_type_definition;
    const channel_environment& env = channel_environment::current();
    const std::uint32_t type = ch.type.value();
    // PWM and rim outputs hide inversion, formula and the init flag, and never show the delays.
    const bool pwm_or_rim = type == out_type::pwm || type == out_type::rim;
    const bool with_formula = !ch.fml.empty();
    // bare_control: a control output with an empty formula.
    const bool bare_control = type == out_type::control && ch.fml.empty();
    // The channel's index within its group. cnumber::none marks a number without one, and such a
    // number never counts as beyond the fifth channel.
    const cnumber ref = cnumber::from_channel(ch);
    // A 529 module drives only the first five channels of its group.
    const bool beyond_529 = ref.index >= 5 && ref.index != cnumber::none
        && env.group_module_type(ch) == old_do_module_529;
    // Example: index 5, the sixth channel, on a 529 module hides use-phys and every break cell. A
    // rim output, or one without an output module, hides them too.
    const bool phys_shown = type != out_type::rim && env.output_module_type_of(ch) != 0 && !beyond_529;
    // Break settings appear only for a signal output that has a formula, a physical output shown
    // and use_phys on.
    const bool break_shown = phys_shown && ch.use_phys && type == out_type::signal && with_formula;
    // The up and down lengths appear only when the break is not continuous.
    const bool break_lengths = break_shown && !ch.is_continues_break;

    // The delays are filled only for an output with a formula that is neither PWM nor rim.
    write_common_cells(out, ch, !pwm_or_rim && with_formula, addresses);
    write_cell(out, "td", ch.type.caption());
    write_cell(out, "td", pwm_or_rim ? old_none() : enab_text(ch.inv));
    write_cell(out, "td", number_text(ch.pvmin));
    write_cell(out, "td", number_text(ch.pvmax));
    write_cell(out, "td", number_text(ch.freq));
    // The formula is hidden for PWM and rim, and for a bare control output in hand mode.
    write_cell(out, "td", pwm_or_rim || (bare_control && ch.is_hand) ? old_none() : ch.fml.str());
    write_cell(out, "td", phys_shown ? enab_text(ch.use_phys) : old_none());
    write_cell(out, "td", with_formula ? format_float(ch.force_off) : old_none());
    write_cell(out, "td", break_shown ? ch.break_type.caption() : old_none());
    write_cell(out, "td", break_shown ? enab_text(ch.is_clear_confirm) : old_none());
    write_cell(out, "td", break_shown ? ch.break_chan.to_text() : old_none());
    write_cell(out, "td", break_shown ? enab_text(ch.is_continues_break) : old_none());
    write_cell(out, "td", break_lengths ? format_float(ch.break_up_len) : old_none());
    write_cell(out, "td", break_lengths ? format_float(ch.break_down_len) : old_none());
    write_cell(out, "td",
               !pwm_or_rim && (with_formula || (bare_control && ch.is_hand)) ? enab_text(ch.has_init_value)
                                                                             : old_none());
    // The init value is boolean here, so it prints as 1 or 0.
    write_cell(out, "td", format_float(ch.init_value ? 1.0f : 0.0f));
    write_cell(out, "td", bare_control ? enab_text(ch.is_hand) : old_none());
    // The break state is shown only for a PWM output whose physical output is shown.
    write_cell(out, "td", type == out_type::pwm && phys_shown ? ch.break_state.caption() : old_none());
    if (net)
        write_net_cells(out, ch.net_par, ch);
    write_panel_cells(out, ch.psettings, ch);
}

bool write_old_do_table(stream& out, const discrete_output_groups& groups)
{
    return write_old_channel_table<discrete_output_groups, discrete_output>(
        out, groups, [](stream& o, const zelta7* root, bool net, bool) { write_old_do_header(o, root, net); },
        [](stream& o, const discrete_output& ch, bool net, bool, const old_modbus_addresses& a) {
            write_old_do_row(o, ch, net, a);
        });
}

} // namespace report
