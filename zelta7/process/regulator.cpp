#include "zelta7/process/regulator.h"

#include "common/float_equal.h"
#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/module_config.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/regulator_record.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <utility>

// ---- enumerations ---------------------------------------------------------------------------

namespace {

tagged_enum_row row(std::uint32_t value, const char* key, std::string caption)
{
    return tagged_enum_row {value, key, std::move(caption)};
}

} // namespace

std::vector<tagged_enum_row> regulator_type_definition::build()
{
    return {row(pi, "pi", tr_utf8("regulators", "PI")), row(pid, "pid", tr_utf8("regulators", "PID"))};
}

std::vector<tagged_enum_row> regulator_valve_definition::build()
{
    return {row(open, "open", tr_utf8("regulators", "Open")),
            row(close, "close", tr_utf8("regulators", "Close")),
            row(diff, "diff", tr_utf8("regulators", "Differential"))};
}

std::vector<tagged_enum_row> regulator_signal_definition::build()
{
    return {row(direct, "direct", tr_utf8("regulators", "direct")),
            row(reverse, "reverse", tr_utf8("regulators", "reverse"))};
}

std::vector<tagged_enum_row> regulator_alg_definition::build()
{
    return {row(none, "none", tr_utf8("regulators", "None")), row(sa1, "sa1", tr_utf8("regulators", "SA-1")),
            row(sa2, "sa2", tr_utf8("regulators", "SA-2")), row(sa3, "sa3", tr_utf8("regulators", "SA-3"))};
}

std::vector<tagged_enum_row> regulator_precision_definition::build()
{
    return {row(max, "max", tr_utf8("regulators", "max")),
            row(prec_001, "prec_001", tr_utf8("regulators", "0,01")),
            row(prec_01, "prec_01", tr_utf8("regulators", "0,1")),
            row(prec_1, "prec_1", tr_utf8("regulators", "1")),
            row(prec10, "prec10", tr_utf8("regulators", "10")),
            row(prec100, "prec100", tr_utf8("regulators", "100"))};
}

std::vector<tagged_enum_row> regulator_valve_view_definition::build()
{
    return {row(open_percent, "open_percent", tr_utf8("regulators", "Open percent")),
            row(close_percent, "close_percent", tr_utf8("regulators", "Close percent"))};
}

std::vector<tagged_enum_row> valve_control_type_definition::build()
{
    return {row(auto_, "auto", tr_utf8("regulators", "auto")), row(hand, "hand", tr_utf8("regulators", "hand")),
            row(hand_off, "hand_off", tr_utf8("regulators", "hand_off"))};
}

// ---- regulator ------------------------------------------------------------------------------

regulator::regulator() = default;
regulator::regulator(const regulator& other) = default;
regulator& regulator::operator=(const regulator& other) = default;
regulator::~regulator() = default;

std::string regulator::format_id(std::uint32_t index)
{
    return (boost::format("REG%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string regulator::id_pattern(bool with_suffix)
{
    std::string re = "([Rr][Ee][Gg])(\\d+)";
    if (with_suffix)
        re += "(_.+)?";
    return re;
}

std::string regulator::default_caption(std::uint32_t index)
{
    return tr_utf8("regulators", "Regulator")
        + (boost::format(" %d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string regulator::caption_or_default() const
{
    if (!caption.empty())
        return caption;
    return tr_utf8("regulators", "Regulator")
        + (boost::format(" %d") % static_cast<std::int32_t>(static_cast<std::uint32_t>(index()) + 1u)).str();
}

std::string regulator::display_name() const
{
    const int i = index();
    if (i < 0)
        return tr_utf8("regulators", "Regulator");
    const std::uint32_t n = static_cast<std::uint32_t>(i);
    if (const zelta7* r = root()) {
        const prog_id record = r->prog.get_prog_id(cnumber(cnumber::regulator_code, n), false);
        if (record.ref.is_valid())
            return (boost::format("%s(%s) - %s") % default_caption(n) % record.id
                    % caption_or_default())
                .str();
    }
    return (boost::format("%s - %s") % default_caption(n) % caption_or_default()).str();
}

std::string regulator::id_text() const
{
    return format_id(static_cast<std::uint32_t>(index()));
}

unit* regulator::clone() const
{
    return new regulator(*this);
}

void regulator::set_caption(const std::string& text) { caption = to_panel_text(text); }
void regulator::set_descr(const std::string& text) { descr = to_panel_text(text); }

bool regulator::can_be_cascade_master() const
{
    const int i = index();
    return i >= 0 && i % 2 == 0 && static_cast<std::size_t>(i) + 1 < parent()->child_count();
}

bool regulator::is_cascade_slave() const
{
    const int i = index();
    if (i <= 0)
        return false;
    const auto* master = dynamic_cast<const regulator*>(&parent()->child(static_cast<std::size_t>(i) - 1));
    return master && master->can_be_cascade_master() && master->casc;
}

bool regulator::has_pwm_output(const channels& chans) const
{
    const auto* out = dynamic_cast<const discrete_output*>(chans.find_channel(output));
    return out && out->type.value() == out_type_definition::pwm;
}

bool regulator::has_task_source() const
{
    for (const task_comp_item& item : panel.task_chans)
        if (item.cnum.is_valid())
            return true;
    return (can_be_cascade_master() && casc) || task_chan.is_valid();
}

// ---- project file ---------------------------------------------------------------------------

void regulator::do_save(s11n::storage& node) const
{
    node.put("enabled", enabled);
    node.put("caption", caption, true);
    node.put("descr", descr, true);
    node.put("casc", casc);
    node.put("chan", chan);
    node.put("task_chan", task_chan);
    node.put("Umin", Umin);
    node.put("Umax", Umax);
    node.put("valve", valve);
    node.put("signal", signal);
    node.put("output", output);
    node.put("restr_auto", restr_auto);
    for (const coeff_group& g : cgroup) {
        s11n::storage& c = node.add_child("cgroup");
        c.put("Ko", g.Ko);
        c.put("Kp", g.Kp);
        c.put("Ti", g.Ti);
        c.put("Td", g.Td);
    }
    node.put("cgroup_idx", cgroup_idx);
    node.put("Tf", static_cast<int>(Tf));
    node.put("type", type);
    node.put("alg", alg);
    s11n::storage& a = node.add_child("alg_coeff");
    a.put("D1", alg_coeff.D1);
    a.put("D2", alg_coeff.D2);
    a.put("Ko", alg_coeff.Ko);
    a.put("Kp", alg_coeff.Kp);
    a.put("Ti", alg_coeff.Ti);
    s11n::storage& pwm = node.add_child("pwm_params");
    pwm.put("out_min", out_min);
    pwm.put("out_plus", out_plus);
    pwm.put("lim_up", lim_up);
    pwm.put("lim_down", lim_down);
    pwm.put("Fon", Fon);
    pwm.put("PVmin", PVmin);
    pwm.put("PVmax", PVmax);
    pwm.put("pos_chan", pos_chan);
    pwm.put("stop_chan", stop_chan);
    pwm.put("stopt", stopt);
    pwm.put("Tx", Tx);
    pwm.put("valve_contorl_type", valve_control_type);
    node.put("has_ramp", has_ramp);
    node.put("ramp", ramp);
    node.put("dead_space", dead_space);
    for (bool on : panel.panel_enabled)
        node.put("panel_enabled", on);
    node.put("trend_dsc", panel.trend_dsc);
    node.put("prec", panel.prec);
    for (const task_comp_item& item : panel.task_chans)
        item.save(node.add_child("task_chans"));
    node.put("load_hot_task", load_hot_task);
    node.put("load_hot_coef", load_hot_coef);
    node.put("cycle_stage", cycle_stage);
    node.put("is_restr_task", panel.is_restr_task);
    node.put("min_task", panel.min_task);
    node.put("max_task", panel.max_task);
    node.put("valve_view", panel.valve_view);
    node.put("is_restore_auto", is_restore_auto);
    node.put("is_save_task", is_save_task);
}

void regulator::do_load(const s11n::storage& node)
{
    node.get("enabled", enabled);
    node.get("caption", caption);
    node.get("descr", descr);
    node.get("casc", casc);
    node.get("chan", chan);
    node.get("task_chan", task_chan);
    node.get("Umin", Umin);
    node.get("Umax", Umax);
    node.get("valve", valve);
    node.get("signal", signal);
    node.get("output", output);
    node.get("restr_auto", restr_auto);
    std::size_t g = 0;
    for (const s11n::storage& c : node) {
        if (g >= cgroup.size())
            break;
        if (c.name() != "cgroup")
            continue;
        c.get("Ko", cgroup[g].Ko);
        c.get("Kp", cgroup[g].Kp);
        c.get("Ti", cgroup[g].Ti);
        c.get("Td", cgroup[g].Td);
        ++g;
    }
    node.get("cgroup_idx", cgroup_idx);
    node.get("Tf", Tf);
    node.get("type", type);
    node.get("alg", alg);
    s11n::storage::const_iterator it;
    if (node.find("alg_coeff", false, it)) {
        it->get("D1", alg_coeff.D1);
        it->get("D2", alg_coeff.D2);
        it->get("Ko", alg_coeff.Ko);
        it->get("Kp", alg_coeff.Kp);
        it->get("Ti", alg_coeff.Ti);
    }
    if (node.find("pwm_params", false, it)) {
        const s11n::storage& pwm = *it;
        pwm.get("out_min", out_min);
        pwm.get("out_plus", out_plus);
        pwm.get("lim_up", lim_up);
        pwm.get("lim_down", lim_down);
        pwm.get("Fon", Fon);
        pwm.get("PVmin", PVmin);
        pwm.get("PVmax", PVmax);
        pwm.get("pos_chan", pos_chan);
        pwm.get("stop_chan", stop_chan);
        pwm.get("stopt", stopt);
        pwm.get("Tx", Tx);
        pwm.get("valve_contorl_type", valve_control_type);
    }
    node.get("has_ramp", has_ramp);
    node.get("ramp", ramp);
    node.get("dead_space", dead_space);
    node.get_n("panel_enabled", panel.panel_enabled.begin(), panel.panel_enabled.size());
    node.get("trend_dsc", panel.trend_dsc);
    node.get("prec", panel.prec);
    panel.task_chans.clear();
    for (const s11n::storage& c : node) {
        if (panel.task_chans.size() >= task_comp_list::capacity)
            break;
        if (c.name() != "task_chans")
            continue;
        task_comp_item item;
        item.load(c);
        panel.task_chans.push_back(item);
    }
    node.get("load_hot_task", load_hot_task);
    node.get("load_hot_coef", load_hot_coef);
    node.get("cycle_stage", cycle_stage);
    node.get("is_restr_task", panel.is_restr_task);
    node.get("min_task", panel.min_task);
    node.get("max_task", panel.max_task);
    node.get("valve_view", panel.valve_view);
    node.get("is_restore_auto", is_restore_auto);
    node.get("is_save_task", is_save_task);
}

// ---- comparison -----------------------------------------------------------------------------

bool regulator::compare(validator* store, const regulator& o) const
{
    const validator::scope s(store, this);
    const bool slave = is_cascade_slave();
    const bool device_slave = slave && store;
    bool ok = true;
    const auto check = [&](bool equal, const std::string& text) { ok = s.check(equal, text) && ok; };
    const auto same = [](float a, float b) { return float_equal(a, b); };

    if (!slave)
        check(enabled == o.enabled, tr_utf8("regulator", "Enabled"));
    if (store && (store->debug_mode || (!slave && (enabled != o.enabled || !enabled))))
        return ok;
    if (can_be_cascade_master() && !task_chan.is_valid())
        check(casc == o.casc, tr_utf8("regulator", "Is casc"));
    if (!store)
        ok = descr == o.descr && panel_text_equal(caption, o.caption) && ok;
    check(same(Umin, o.Umin), tr_utf8("regulator", "Umin"));
    check(same(Umax, o.Umax), tr_utf8("regulator", "Umax"));
    check(chan == o.chan, tr_utf8("regulator", "Chan"));
    if (!device_slave)
        check(task_chan == o.task_chan, tr_utf8("regulator", "Task chan"));
    if (!store || (!slave && has_task_source()))
        check(restr_auto == o.restr_auto, tr_utf8("regulator", "Restrict auto"));
    check(is_restore_auto == o.is_restore_auto, tr_utf8("regulator", "Restore auto"));
    if (!device_slave)
        check(is_save_task == o.is_save_task, tr_utf8("regulator", "Save task"));
    check(valve.value() == o.valve.value(), tr_utf8("regulator", "Valve"));
    if (valve.value() != regulator_valve_definition::diff && !device_slave)
        check(output == o.output, tr_utf8("regulator", "Output"));
    check(signal.value() == o.signal.value(), tr_utf8("regulator", "Signal"));

    const validator::scope groups(store, this, tr_utf8("coeff_group", "Coeff groups"));
    for (std::size_t g = 0; g < cgroup.size(); ++g) {
        const coeff_group& a = cgroup[g];
        const coeff_group& b = o.cgroup[g];
        ok = groups.check(same(a.Ko, b.Ko), tr_utf8("coeff_group", "K0")) && ok;
        ok = groups.check(same(a.Kp, b.Kp), tr_utf8("coeff_group", "Kp")) && ok;
        ok = groups.check(same(a.Ti, b.Ti), tr_utf8("coeff_group", "Ti")) && ok;
        if (type.value() == regulator_type_definition::pid)
            ok = groups.check(same(a.Td, b.Td), tr_utf8("coeff_group", "Td")) && ok;
    }
    check(cgroup_idx == o.cgroup_idx, tr_utf8("regulator", "Group num"));
    check(Tf == o.Tf, tr_utf8("regulator", "Tf"));
    if (!slave)
        check(type.value() == o.type.value(), tr_utf8("regulator", "Type"));
    if (!device_slave) {
        const bool same_alg = alg.value() == o.alg.value();
        check(same_alg, tr_utf8("regulator", "Alg"));
        if (!store || same_alg) {
            const validator::scope spec(store, this, tr_utf8("coeff_group", "Spec coeffs"));
            const alg_coeff_group& a = alg_coeff;
            const alg_coeff_group& b = o.alg_coeff;
            const std::uint32_t kind = alg.value();
            const bool all = !store;
            const bool sa12 = kind == regulator_alg_definition::sa1 || kind == regulator_alg_definition::sa2;
            const bool sa3 = kind == regulator_alg_definition::sa3;
            if (all || sa12) {
                ok = spec.check(same(a.D1, b.D1), tr_utf8("alg_coeff_group", "D1")) && ok;
                ok = spec.check(same(a.D2, b.D2), tr_utf8("alg_coeff_group", "D2")) && ok;
            }
            if (all || sa3)
                ok = spec.check(same(a.Ko, b.Ko), tr_utf8("alg_coeff_group", "K0")) && ok;
            if (all || sa12) {
                ok = spec.check(same(a.Kp, b.Kp), tr_utf8("alg_coeff_group", "Kp")) && ok;
                ok = spec.check(same(a.Ti, b.Ti), tr_utf8("alg_coeff_group", "Ti")) && ok;
            }
        }
        check(cycle_stage == o.cycle_stage, tr_utf8("regulator", "Cycle stage"));
    }
    const zelta7* config = root();
    if (regulator_record::has_ramp_fields(config_processor_type(config),
                                          static_cast<char>(config_processor_modpo(config)))) {
        check(has_ramp == o.has_ramp, tr_utf8("regulator", "Has ramp"));
        if (has_ramp)
            check(same(ramp, o.ramp), tr_utf8("regulator", "Ramp"));
        check(same(dead_space, o.dead_space), tr_utf8("regulator", "Dead space"));
    }
    if (valve.value() == regulator_valve_definition::diff) {
        check(out_plus == o.out_plus, tr_utf8("regulator", "Out plus"));
        check(out_min == o.out_min, tr_utf8("regulator", "Out min"));
        check(lim_up == o.lim_up, tr_utf8("regulator", "Lim up"));
        check(lim_down == o.lim_down, tr_utf8("regulator", "Lim down"));
        check(pos_chan == o.pos_chan, tr_utf8("regulator", "Pos chan"));
        check(stop_chan == o.stop_chan, tr_utf8("regulator", "Stop chan"));
        check(same(stopt, o.stopt), tr_utf8("regulator", "Stopt"));
        check(same(Tx, o.Tx), tr_utf8("regulator", "Tx"));
        check(PVmin == o.PVmin, tr_utf8("regulator", "Pvmin"));
        check(PVmax == o.PVmax, tr_utf8("regulator", "PVmax"));
        check(same(Fon, o.Fon), tr_utf8("regulator", "Fon"));
        check(valve_control_type.value() == o.valve_control_type.value(),
              tr_utf8("regulator", "valve control type"));
    }
    if (!store) {
        const regulator_panel_settings& a = panel;
        const regulator_panel_settings& b = o.panel;
        check(a.panel_enabled == b.panel_enabled, tr_utf8("regulator", "Psettings"));
        ok = load_hot_task == o.load_hot_task && load_hot_coef == o.load_hot_coef
            && a.trend_dsc.value() == b.trend_dsc.value() && a.is_restr_task == b.is_restr_task
            && same(a.min_task, b.min_task) && same(a.max_task, b.max_task)
            && a.prec.value() == b.prec.value() && a.task_chans == b.task_chans
            && a.valve_view.value() == b.valve_view.value() && ok;
    }
    return ok;
}

// ---- device and checks ----------------------------------------------------------------------

void regulator::do_write(protocol&) {}
void regulator::do_read(protocol&) {}
void regulator::do_verify(validator&, protocol&) {}

void regulator::do_validate(validator& store)
{
    if (!enabled && !is_cascade_slave())
        return;
    // The regulator's own checks are to come; the record's fields that would wrap are
    // reported after them.
    const regulator_record::overflow o = regulator_record::overflows(*this);
    store.add(!o.tx, tr_utf8("validator", "Tx out of bounds"), this, 13);
    store.add(!o.stopt, tr_utf8("validator", "Stop time out of bounds"), this, 14);
    store.add(!o.pv_min, tr_utf8("validator", "PVmin out of bounds"), this, 0);
    store.add(!o.pv_max, tr_utf8("validator", "PVmax out of bounds"), this, 0);
}
