/*
 * Builds a test configuration from the hardware already described. generate_config copies the
 * processor, the module list, the panels (with trends, statistics, screens and rigs emptied) and
 * the debugger's run state and target. It then resets the root and restores those copies. It walks
 * the module list three times: to clear group names, to collect panel indices from bus addresses,
 * and to bind a group to each I/O module and fill its channels. A discrete-output module first
 * pushes a stage, which generate_discrete_output fills. Finally the stages are chained into a
 * ring.
 */
#include "zelta7/devices/config_generator.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_group.h"
#include "zelta7/channels/channel_type_definition.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/cnumber.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/stage.h"
#include "zelta7/zelta7.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/format.hpp>

#include <cstddef>
#include <vector>

namespace {

using ctype = channel_type_definition;

// The stage length leaves a second after the last output has gone back to hand mode.
const duration stage_length = boost::posix_time::seconds(51);
// Output k of a group runs in automatic mode from 5k to 5k+5 seconds of its stage; output 2, for
// example, runs from 10 s to 15 s.
constexpr std::uint32_t seconds_per_output = 5;

duration seconds_of(std::uint32_t s)
{
    return boost::posix_time::seconds(static_cast<long>(s));
}

stage_point timed_point(duration at, std::uint32_t action)
{
    stage_point p;
    p.type = stage_point_type_definition::time;
    p.time = at;
    p.action = action;
    return p;
}

// Resets the output, then appends one stage_param with two timed points to the last stage. It
// relies on generate_config having pushed this group's stage just before.
void generate_discrete_output(discrete_output& out, std::uint32_t k, cyclogram& stages)
{
    out = discrete_output();
    out.use_phys = true;
    out.type = out_type_definition::control;
    out.has_init_value = true;
    out.init_value = false;
    out.is_hand = true;

    stage_param param;
    param.chan = cnumber::from_channel(out);
    param.push_back(timed_point(seconds_of(seconds_per_output * k), stage_point_action_definition::set_auto));
    param.push_back(timed_point(seconds_of(seconds_per_output * k + seconds_per_output),
                                stage_point_action_definition::set_hand));
    stages.at(stages.size() - 1).push_back(param);
}

// Initial values step by two from 5: output 0 starts at 5 and output 3 at 11, on a 4 to 20 scale.
void generate_analog_output(analog_output& out, std::uint32_t k)
{
    out = analog_output();
    out.scale = ::scale { 4.0f, 20.0f };
    out.is_hand = true;
    out.has_init_value = true;
    out.use_phys = true;
    out.init_value = static_cast<float>(2 * k + 5);
}

// The input kind comes from the module's type code through generator_model_value. The scale
// becomes 4 to 20 for cur, the low and high of the default calibration for tp, tr3 and tr4, and
// stays at its default for any other kind.
void generate_analog_input(analog_input& in, std::uint32_t type_code)
{
    in = analog_input();
    in.type = generator_model_value(type_code);
    switch (in.type.value()) {
    case analog_input_definition::cur:
        in.curr_calibr_ = curr_calibr_definition::m4_20;
        in.scale = ::scale { 4.0f, 20.0f };
        break;
    case analog_input_definition::tp:
        in.scale = ::scale { in.tp_calibr_.definition().low, in.tp_calibr_.definition().high };
        break;
    case analog_input_definition::tr3:
        in.scale = ::scale { in.tr3_calibr.definition().low, in.tr3_calibr.definition().high };
        break;
    case analog_input_definition::tr4:
        in.scale = ::scale { in.tr4_calibr.definition().low, in.tr4_calibr.definition().high };
        break;
    default:
        break;
    }
}

void clear_group_names(module& m)
{
    // A module keeps only the name of its own slot, so emptying each slot empties them all,
    // also for a type code that has no slot.
    for (std::uint32_t slot = 0; slot < ctype::err; ++slot)
        m.set_group(slot, std::string());
    // Link modules keep extra name tables for the qx310 and qx410 variants; only the table of the
    // module's own variant is emptied.
    if (auto* link = dynamic_cast<qxc_module*>(&m)) {
        if (m.modif.value() == device_code::qx310)
            link->qx310.names.fill(std::string());
        else if (m.modif.value() == device_code::qx410)
            link->qx410.names.fill(std::string());
    }
}

void generate_group(zelta7& root, const module& m, channel_group& group, const std::vector<int>& panels)
{
    for (std::size_t k = 0; k < group.item_count(); ++k) {
        channel& ch = group.item(k);
        const cnumber ref = cnumber::from_channel(ch);
        const auto index = static_cast<std::uint32_t>(k);
        // The downcasts rely on the reference kind matching the channel's class. Each branch
        // replaces the whole channel with a fresh object before setting test values.
        if (ref.is_di())
            static_cast<discrete_input&>(ch) = discrete_input();
        else if (ref.is_do())
            generate_discrete_output(static_cast<discrete_output&>(ch), index, root.stages);
        else if (ref.is_ao())
            generate_analog_output(static_cast<analog_output&>(ch), index);
        else if (ref.is_ai())
            generate_analog_input(static_cast<analog_input&>(ch), m.modif.value());
        // Set after the reset, which would otherwise clear it. Panel indices come from bus
        // addresses, so any index outside 0 to panel_count-1 is skipped.
        ch.enabled = true;
        for (int p : panels)
            if (p >= 0 && static_cast<std::size_t>(p) < panel_settings::panel_count)
                ch.psettings.items[static_cast<std::size_t>(p)].enabled = true;
    }
}

} // namespace

// Maps a module type code to an analog input kind: for example, 305 gives 1, 353 to 355 give 6,
// and 401, 402, 404 and 408 give 3. Any unlisted code gives 0.
std::uint32_t generator_model_value(std::uint32_t type_code)
{
    switch (type_code) {
    case 305: return 1;
    case 306: return 7;
    case 353:
    case 354:
    case 355: return 6;
    case 385: return 5;
    case 401:
    case 402:
    case 404:
    case 408: return 3;
    default: return 0;
    }
}

std::string generator_group_prefix(std::uint32_t slot)
{
    switch (slot) {
    case ctype::di: return "DI";
    case ctype::ai:
    case ctype::pi: return "AI";
    case ctype::do_: return "DO";
    case ctype::ao: return "AO";
    default: return std::string();
    }
}

void generate_config(zelta7& root)
{
    // The panels are emptied in place and copied before root is reassigned; only their remaining
    // settings survive the reset.
    std::vector<panel> panels;
    for (std::size_t i = 0; i < root.panels.size(); ++i) {
        panel& p = root.panels[i];
        p.trends = trend_list();
        p.stat = statistica();
        p.screens = panel_screens();
        p.rigs = rig_list();
        panels.push_back(p);
    }
    const processor cpu = root.cpu;
    const module_list modules = root.modules;
    const std::uint32_t run_state = root.debug.run_state;
    const std::uint32_t target = root.debug.target;

    // Everything not restored below returns to a new configuration's state, including the
    // debugger's watches and break points.
    root = zelta7();
    root.modules = modules;
    root.cpu = cpu;
    for (std::size_t i = 0; i < panels.size() && i < root.panels.size(); ++i)
        root.panels[i] = panels[i];
    root.debug.run_state = run_state;
    root.debug.target = target;

    // Every name is cleared before any group is assigned, because set_group in the loop below sets
    // only the module's own slot.
    for (std::size_t i = 0; i < root.modules.size(); ++i)
        clear_group_names(root.modules.at(i));

    std::vector<int> panel_indexes;
    for (std::size_t i = 0; i < root.modules.size(); ++i) {
        const module& m = root.modules.at(i);
        // The panel index is the bus address minus first_panel_address; a panel module below that
        // address gives a negative index, which generate_group skips.
        if (module_kind(m.modif) == module_type_definition::panel)
            panel_indexes.push_back(static_cast<int>(m.address) - static_cast<int>(first_panel_address));
    }

    for (std::size_t i = 0; i < root.modules.size(); ++i) {
        module& m = root.modules.at(i);
        const std::uint32_t kind = module_kind(m.modif);
        // Processor, panel and link modules get no generated group.
        if (kind == module_type_definition::processor || kind == module_type_definition::panel
            || kind == module_type_definition::link)
            continue;
        const std::uint32_t slot = module_type_group_slot(m.modif);
        // An analog output module at address 12 gets the group name "AO12". If the reset channel
        // list has no group of that name, the module keeps the name but nothing is generated.
        const std::string name =
            (boost::format("%s%d") % generator_group_prefix(slot) % static_cast<std::int32_t>(m.address)).str();
        m.set_group(slot, name);
        channel_group* group = root.chans.find_group(name);
        if (group == nullptr)
            continue;
        // The stage must exist before generate_group, because the outputs add their points to the
        // last stage.
        if (slot == ctype::do_) {
            stage s;
            s.is_enabled = true;
            s.is_infinite = false;
            s.length = stage_length;
            s.is_auto = true;
            root.stages.push_back(s);
        }
        generate_group(root, m, *group, panel_indexes);
    }

    // Stage numbers in next are 1-based. With three stages, next becomes 2, 3 and 1, closing the
    // ring; a single stage points to itself.
    const std::size_t count = root.stages.size();
    for (std::size_t i = 0; i < count; ++i)
        root.stages.at(i).next = i + 1 < count ? static_cast<std::uint32_t>(i + 2) : 1u;
}
