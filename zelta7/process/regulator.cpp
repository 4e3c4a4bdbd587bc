/*
 * Builds the regulator enumerations and gives a regulator its identifiers, names, cascade rules,
 * project-file form and comparison. Each enumeration row pairs a value with a file key and a
 * translated caption. The position in the parent list drives what is derived: the REG identifier,
 * the default caption, and whether a regulator is a cascade master (an even position with a
 * follower) or a slave. Saving and loading share one ordered walk over the fields,
 * visit_file_form, driven by a saver or a loader visitor. compare serves both plain equality, with
 * no store, and a checked comparison that reports each difference to a validator store and skips
 * fields the device record lacks.
 */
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

#include <iterator>
#include <utility>

// ---- enumerations ---------------------------------------------------------------------------

namespace {

tagged_enum_row row(std::uint32_t value, const char* key, std::string caption)
{
    // One enumeration row: the stored value, the key used in the project file and the shown
    // caption.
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
    // The captions write the decimal point as a comma; the keys stay plain identifiers.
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
    // The key "auto" is stored for the value auto_.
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
    // Position 0 gives "REG1"; the index -1 of a regulator outside a list becomes "REG0" through
    // the signed cast.
    return (boost::format("REG%d") % static_cast<std::int32_t>(index + 1u)).str();
}

std::string regulator::id_pattern(bool with_suffix)
{
    std::string re = "([Rr][Ee][Gg])(\\d+)";
    // The optional third group is an underscore followed by at least one character, as "_out" in
    // "REG12_out".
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
    // An empty caption falls back to "Regulator" with the 1-based position, the same text
    // default_caption gives.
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
    // With a root, a valid program identifier record for this regulator's number is shown in
    // brackets, as in "Regulator 3(ID) - Boiler"; otherwise the name reads "Regulator 3 - Boiler".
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
    // Cascades pair positions 0-1, 2-3 and so on. An even position is a master only when the next
    // position exists, so with 5 regulators position 4 cannot be one.
    return i >= 0 && i % 2 == 0 && static_cast<std::size_t>(i) + 1 < parent()->child_count();
}

bool regulator::is_cascade_slave() const
{
    const int i = index();
    // Position 0 has no predecessor. An odd position is a slave only when the regulator before it
    // can be a master and has casc set.
    if (i <= 0)
        return false;
    const auto* master = dynamic_cast<const regulator*>(&parent()->child(static_cast<std::size_t>(i) - 1));
    return master && master->can_be_cascade_master() && master->casc;
}

bool regulator::has_pwm_output(const channels& chans) const
{
    // The output channel is looked up in the given channels; no channel, or a channel of another
    // kind, gives false.
    const auto* out = dynamic_cast<const discrete_output*>(chans.find_channel(output));
    return out && out->type.value() == out_type_definition::pwm;
}

bool regulator::has_task_source() const
{
    for (const task_comp_item& item : panel.task_chans)
        if (item.cnum.is_valid())
            return true;
    // Any valid channel in the panel's task list counts first. Otherwise a master with casc set,
    // or a valid task_chan, has a task source.
    return (can_be_cascade_master() && casc) || task_chan.is_valid();
}

// ---- project file ---------------------------------------------------------------------------
//
// Saving and loading walk the one list of keys below, so the two cannot drift apart: the
// saver appends each key in this order, the loader looks each one up (absent keys keep their
// values, names are exact).

namespace {

template <class Self, class Visitor>
void visit_file_form(Self& r, Visitor& v)
{
    // Each key string is what the files hold, so renaming one leaves that field at its value
    // before the load when a file saved earlier is read.
    v.field("enabled", r.enabled);
    v.field("caption", r.caption);
    v.field("descr", r.descr);
    v.field("casc", r.casc);
    v.field("chan", r.chan);
    v.field("task_chan", r.task_chan);
    v.field("Umin", r.Umin);
    v.field("Umax", r.Umax);
    v.field("valve", r.valve);
    v.field("signal", r.signal);
    v.field("output", r.output);
    v.field("restr_auto", r.restr_auto);
    // Each coefficient group is its own "cgroup" child; on load the children fill the groups by
    // position.
    v.repeated("cgroup", r.cgroup, [](auto& g, auto& sub) {
        sub.field("Ko", g.Ko);
        sub.field("Kp", g.Kp);
        sub.field("Ti", g.Ti);
        sub.field("Td", g.Td);
    });
    v.field("cgroup_idx", r.cgroup_idx);
    v.field("Tf", r.Tf);
    v.field("type", r.type);
    v.field("alg", r.alg);
    v.child("alg_coeff", [&](auto& sub) {
        sub.field("D1", r.alg_coeff.D1);
        sub.field("D2", r.alg_coeff.D2);
        sub.field("Ko", r.alg_coeff.Ko);
        sub.field("Kp", r.alg_coeff.Kp);
        sub.field("Ti", r.alg_coeff.Ti);
    });
    // The valve-drive fields sit under "pwm_params" in the file, though they are members of the
    // regulator itself.
    v.child("pwm_params", [&](auto& sub) {
        sub.field("out_min", r.out_min);
        sub.field("out_plus", r.out_plus);
        sub.field("lim_up", r.lim_up);
        sub.field("lim_down", r.lim_down);
        sub.field("Fon", r.Fon);
        sub.field("PVmin", r.PVmin);
        sub.field("PVmax", r.PVmax);
        sub.field("pos_chan", r.pos_chan);
        sub.field("stop_chan", r.stop_chan);
        sub.field("stopt", r.stopt);
        sub.field("Tx", r.Tx);
        sub.field("valve_contorl_type", r.valve_control_type);
    });
    v.field("has_ramp", r.has_ramp);
    v.field("ramp", r.ramp);
    v.field("dead_space", r.dead_space);
    // One "panel_enabled" child per flag, its value "1" or "0".
    v.repeated("panel_enabled", r.panel.panel_enabled, [](auto& on, auto& sub) { sub.value(on); });
    v.field("trend_dsc", r.panel.trend_dsc);
    v.field("prec", r.panel.prec);
    v.items("task_chans", r.panel.task_chans);
    v.field("load_hot_task", r.load_hot_task);
    v.field("load_hot_coef", r.load_hot_coef);
    v.field("cycle_stage", r.cycle_stage);
    v.field("is_restr_task", r.panel.is_restr_task);
    v.field("min_task", r.panel.min_task);
    v.field("max_task", r.panel.max_task);
    v.field("valve_view", r.panel.valve_view);
    v.field("is_restore_auto", r.is_restore_auto);
    v.field("is_save_task", r.is_save_task);
}

class file_saver {
public:
    explicit file_saver(s11n::storage& node) : node_(node) {}

    // Texts are written also when empty; the rest in the storage's text forms.
    void field(const char* key, const std::string& text) { node_.put(key, text, true); }
    template <class T>
    void field(const char* key, const T& v)
    {
        node_.put(key, v);
    }
    // A flag stored as the node's own value instead of a keyed field.
    void value(bool on) { node_.set_value(on ? "1" : "0"); }
    template <class F>
    void child(const char* key, F&& fill)
    {
        file_saver sub(node_.add_child(key));
        fill(sub);
    }
    template <class Range, class F>
    void repeated(const char* key, Range& range, F&& fill)
    {
        for (auto& element : range) {
            // Every element gets a child of the same name, so only their order ties the children
            // to the elements on load.
            file_saver sub(node_.add_child(key));
            fill(element, sub);
        }
    }
    void items(const char* key, const task_comp_list& list)
    {
        for (const task_comp_item& item : list)
            item.save(node_.add_child(key));
    }

private:
    s11n::storage& node_;
};

class file_loader {
public:
    explicit file_loader(const s11n::storage& node) : node_(node) {}

    template <class T>
    void field(const char* key, T& v)
    {
        node_.get(key, v);
    }
    // Reads the node's own value, the counterpart of file_saver::value.
    void value(bool& on) { s11n::read_value(node_, on); }
    // An absent child keeps every field inside it.
    template <class F>
    void child(const char* key, F&& fill)
    {
        s11n::storage::const_iterator it;
        if (node_.find(key, false, it)) {
            file_loader sub(*it);
            fill(sub);
        }
    }
    // The first children of the name fill the elements in order; further ones are ignored.
    template <class Range, class F>
    void repeated(const char* key, Range& range, F&& fill)
    {
        auto element = std::begin(range);
        // Children with other names in between are skipped. With fewer children than elements, the
        // remaining elements stay unchanged.
        for (const s11n::storage& c : node_) {
            if (element == std::end(range))
                break;
            if (c.name() != key)
                continue;
            file_loader sub(c);
            fill(*element, sub);
            ++element;
        }
    }
    // Emptied first; at most the list's capacity of items.
    void items(const char* key, task_comp_list& list)
    {
        list.clear();
        for (const s11n::storage& c : node_) {
            if (list.size() >= task_comp_list::capacity)
                break;
            if (c.name() != key)
                continue;
            task_comp_item item;
            item.load(c);
            list.push_back(item);
        }
    }

private:
    const s11n::storage& node_;
};

} // namespace

void regulator::do_save(s11n::storage& node) const
{
    file_saver saver(node);
    visit_file_form(*this, saver);
}

void regulator::do_load(const s11n::storage& node)
{
    file_loader loader(node);
    visit_file_form(*this, loader);
}

// ---- comparison -----------------------------------------------------------------------------

bool regulator::compare(validator* store, const regulator& o) const
{
    const validator::scope s(store, this);
    // device_slave holds only when a store is given. For such a slave the task channel, task
    // saving, output, algorithm, special coefficients and cycle stage are not compared.
    const bool slave = is_cascade_slave();
    const bool device_slave = slave && store;
    bool ok = true;
    // Each check is evaluated before being folded into ok, so all differences reach the store, not
    // only the first.
    const auto check = [&](bool equal, const std::string& text) { ok = s.check(equal, text) && ok; };
    const auto same = [](float a, float b) { return float_equal(a, b); };

    // A slave's enabled flag is never compared.
    if (!slave)
        check(enabled == o.enabled, tr_utf8("regulator", "Enabled"));
    // With a store, debug mode ends the comparison after the enabled check. So does a non-slave
    // whose enabled flags differ or that is disabled on this side: nothing else is reported.
    if (store && (store->debug_mode || (!slave && (enabled != o.enabled || !enabled))))
        return ok;
    // casc is compared only for a possible master that has no task channel of its own.
    if (can_be_cascade_master() && !task_chan.is_valid())
        check(casc == o.casc, tr_utf8("regulator", "Is casc"));
    // Without a store the texts also count, the caption through panel_text_equal; they never
    // produce a message.
    if (!store)
        ok = descr == o.descr && panel_text_equal(caption, o.caption) && ok;
    // Umin, Umax and chan are compared in every mode that gets this far.
    check(same(Umin, o.Umin), tr_utf8("regulator", "Umin"));
    check(same(Umax, o.Umax), tr_utf8("regulator", "Umax"));
    check(chan == o.chan, tr_utf8("regulator", "Chan"));
    if (!device_slave)
        check(task_chan == o.task_chan, tr_utf8("regulator", "Task chan"));
    // With a store, restr_auto is compared only for a non-slave with a task source; without a
    // store it always is.
    if (!store || (!slave && has_task_source()))
        check(restr_auto == o.restr_auto, tr_utf8("regulator", "Restrict auto"));
    check(is_restore_auto == o.is_restore_auto, tr_utf8("regulator", "Restore auto"));
    if (!device_slave)
        check(is_save_task == o.is_save_task, tr_utf8("regulator", "Save task"));
    check(valve.value() == o.valve.value(), tr_utf8("regulator", "Valve"));
    // For a differential valve, output is not compared; the pwm_params fields are compared further
    // down instead.
    if (valve.value() != regulator_valve_definition::diff && !device_slave)
        check(output == o.output, tr_utf8("regulator", "Output"));
    // The device's record holds no signal and no read restores one: a verification would
    // report every reverse signal against the default its copy keeps.
    if (!store)
        check(signal.value() == o.signal.value(), tr_utf8("regulator", "Signal"));

    const validator::scope groups(store, this, tr_utf8("coeff_group", "Coeff groups"));
    // Every group is compared, Td only when this side's type is PID.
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
    // A slave's type is not compared, though Td above still follows this side's type.
    if (!slave)
        check(type.value() == o.type.value(), tr_utf8("regulator", "Type"));
    if (!device_slave) {
        const bool same_alg = alg.value() == o.alg.value();
        check(same_alg, tr_utf8("regulator", "Alg"));
        // With a store, the special coefficients are compared only when both algorithms match, and
        // only those the algorithm uses: D1, D2, Kp and Ti for SA-1 and SA-2, K0 for SA-3, nothing
        // for none. Without a store all five are compared.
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
    // The ramp and dead-space fields count only where regulator_record says the configured
    // processor type and modification have them. The ramp value counts only when has_ramp is set.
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
    // Panel settings are compared only without a store: panel_enabled with a message, the rest
    // folded into ok without one.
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
// These three do nothing for a single regulator.
void regulator::do_read(protocol&) {}
void regulator::do_verify(validator&, protocol&) {}
