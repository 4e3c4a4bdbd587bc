/*
 * Packs the configuration's regulators into the panel's fixed table of 100 records and unpacks
 * them back. The record length, the offsets of the later fields and the table's address all follow
 * the panel's type and software letter. Writing builds one zeroed area holding every record and
 * sends it in a single write_memory call. Reading takes one read_memory call covering only the
 * regulators the configuration has, then unpacks record by record. Verifying reads the panel into
 * a panel_root_copy and compares only the panel-side fields with the project.
 */
#include "zelta7/panels/panel_records.h"

#include "comm/panel_text_codec.h"
#include "comm/protocol.h"
#include "common/float_equal.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The table always holds this many records: regulators past the hundredth are neither written nor
// read.
constexpr std::uint32_t regulator_records = 100;
// Task slots per record, two bytes each. The 25 slots span 50 bytes, offsets 22 to 71 in the
// 72-byte layout and 26 to 75 in the others.
constexpr std::uint32_t task_slots = 25;
// Stored in a four-byte reference field that points to nothing.
constexpr std::uint32_t no_reference = 0xFFFFFFFFu;

// The protocol's root wins when it is set, so a verify run that points the protocol at a copy
// reads into that copy.
zelta7* config_of(const panel& pn, protocol& p)
{
    return p.root != nullptr ? p.root : pn.root();
}

// An index outside 0 to 7 gives 0, so panel_enabled[p] is never indexed past eight entries.
std::size_t position_of(const panel& pn)
{
    const int i = pn.index();
    return i >= 0 && i < 8 ? static_cast<std::size_t>(i) : 0;
}

bool is_1601_from_l(const panel& pn)
{
    return pn.ver.modif.value() == device_code::panel_1601 && pn.ver.modpo >= 'L';
}

float rounded(float v)
{
    // The float fields are sent rounded to a step of 10 to the power -5.
    return round_to_step(v, 1.0f / std::pow(10.0f, 5.0f));
}

void put_u16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put_u32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void put_f32(std::uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}

float get_f32(const std::uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// 0 means no channel; otherwise flat index plus one, so flat index 5 is stored as 6 and unpacking
// subtracts the one again.
std::uint32_t flat_plus_one(const cnumber& ref)
{
    return ref.is_valid() ? static_cast<std::uint32_t>(ref.flat_index() + 1) : 0;
}

// The 1601 from software letter 'P' uses a fixed address; every other panel asks image_address for
// its place of the base offset.
std::uint32_t area_address(const panel& pn)
{
    if (pn.ver.modif.value() == device_code::panel_1601 && pn.ver.modpo >= 'P')
        return 447532;
    return pn.image_address(245640);
}

// Fills one record at rec, which the caller has zeroed, so fields a layout does not use stay 0.
// position is the regulator's place in config.regs and gives the cascade neighbours; p selects
// this panel's entry in panel_enabled.
void pack_regulator(const zelta7& config, const regulator& r, std::size_t position, const panel& pn,
                    std::uint8_t* rec)
{
    const std::size_t p = position_of(pn);
    const regulator_list& regs = config.regs;
    const bool slave = r.is_cascade_slave();
    // A cascade master sits at an even position with a following regulator. When it has no task
    // channel of its own, its task field names the regulator at position + 1.
    const bool master = position % 2 == 0 && r.casc && position + 1 < regs.size();
    const std::uint32_t valve = r.valve.find().value;
    const std::uint32_t type = r.type.find().value;
    const std::uint32_t trend_dsc = r.panel.trend_dsc.find().value;
    const std::uint32_t prec = r.panel.prec.find().value;
    const std::uint32_t control = r.valve_control_type.find().value;

    put_u32(rec, r.chan.is_ai() || r.chan.is_ao() ? r.chan.pack() : no_reference);
    std::uint32_t task = no_reference;
    if (!slave) {
        if (r.task_chan.is_valid())
            task = r.task_chan.pack();
        else if (master)
            task = cnumber(cnumber::regulator_code, static_cast<std::uint32_t>(position + 1)).pack();
    }
    put_u32(rec + 4, task);
    // A slave's third field names its master at position - 1; every other regulator writes
    // no_reference there.
    put_u32(rec + 8, slave ? cnumber(cnumber::regulator_code, static_cast<std::uint32_t>(position - 1)).pack()
                           : no_reference);
    put_f32(rec + 12, rounded(r.Umin));
    put_f32(rec + 16, rounded(r.Umax));
    rec[20] = static_cast<std::uint8_t>(trend_dsc);
    // A slave shows as active when its master is enabled on this panel. Its own enabled flag is
    // not consulted.
    const bool active = slave ? regs.at(position - 1).panel.panel_enabled[p]
                              : r.enabled && r.panel.panel_enabled[p];
    bool pwm = false;
    // PWM is flagged only for a discrete output whose channel has type value 4; a reference that
    // finds no discrete_output leaves it clear.
    if (r.output.is_do()) {
        const auto* out = dynamic_cast<const discrete_output*>(config.chans.find_channel(r.output));
        pwm = out != nullptr && out->type.value() == 4;
    }
    // Bits 2-3 valve, 0x10 active, 0x20 nonzero type, 0x40 PWM, 0x80 restr_auto. Example: valve 2,
    // active, type 0, no PWM or restr_auto gives (2 << 2) | 0x10 = 0x18.
    rec[21] = static_cast<std::uint8_t>(((valve & 3) << 2) | (active ? 0x10 : 0) | (type != 0 ? 0x20 : 0)
                                        | (pwm ? 0x40 : 0) | (r.restr_auto ? 0x80 : 0));
    const std::uint32_t size = panel_regulator_record_size(pn);
    const std::uint32_t slots_at = size == 72 ? 22 : 26;
    std::uint32_t k = 0;
    for (const task_comp_item& item : r.panel.task_chans) {
        if (k >= task_slots)
            break;
        put_u16(rec + slots_at + 2 * k, item.cnum.is_valid() ? static_cast<std::uint32_t>(item.cnum.flat_index() + 1) : 0);
        ++k;
    }
    // In the 76-byte layout, byte 22 carries only the precision, and only from software letter
    // 'E'.
    if (size == 76 && pn.ver.modpo >= 'E')
        rec[22] = static_cast<std::uint8_t>(prec & 7);
    if (size >= 92) {
        rec[22] = static_cast<std::uint8_t>((prec & 7) | (r.panel.is_restr_task ? 8 : 0)
                                            | (r.panel.valve_view.value() == 1 ? 0x10 : 0) | ((control & 3) << 5)
                                            | (r.is_save_task ? 0x80 : 0));
        // The position channel is stored relative to flat index 640, plus one, with 0 for none.
        put_u16(rec + 78, r.pos_chan.is_valid() ? static_cast<std::uint32_t>(r.pos_chan.flat_index() - 640 + 1) : 0);
        put_u16(rec + 80, flat_plus_one(r.lim_down));
        put_u16(rec + 82, flat_plus_one(r.lim_up));
        put_f32(rec + 84, rounded(r.panel.min_task));
        put_f32(rec + 88, rounded(r.panel.max_task));
    }
    if (size == 116) {
        // With valve 0 the record holds the plus and minus outputs; otherwise it holds the single
        // output and a zero word.
        put_u32(rec + 92, valve == 0 ? r.out_plus.pack() : r.output.pack());
        put_u32(rec + 96, valve == 0 ? r.out_min.pack() : 0);
    }
}

// Takes from the record only the panel-side fields. The channel, cascade and valve fields are left
// as the configuration has them, except the task channel and, in the 116-byte layout, the outputs.
void unpack_regulator(regulator& r, const panel& pn, const std::uint8_t* rec)
{
    const std::size_t p = position_of(pn);
    const std::uint32_t size = panel_regulator_record_size(pn);
    r.panel.panel_enabled[p] = (rec[21] & 0x10) != 0;
    r.panel.trend_dsc = trend_period(rec[20]);
    r.restr_auto = (rec[21] & 0x80) != 0;
    if (size > 72 && pn.ver.modpo >= 'E')
        r.panel.prec = regulator_precision(rec[22] & 7u);
    const std::uint32_t slots_at = size == 72 ? 22 : 26;
    std::vector<cnumber> slots;
    for (std::uint32_t k = 0; k < task_slots; ++k) {
        const std::uint32_t v = std::uint32_t(rec[slots_at + 2 * k]) | std::uint32_t(rec[slots_at + 2 * k + 1]) << 8;
        if (v != 0)
            slots.push_back(cnumber::from_flat_index(v - 1));
    }
    // A record with no filled slot keeps the regulator's existing task list.
    if (!slots.empty()) {
        r.panel.task_chans.container().clear();
        for (const cnumber& ref : slots) {
            task_comp_item item;
            item.cnum = ref;
            r.panel.task_chans.push_back(item);
        }
    }
    const cnumber task = cnumber::unpack(get_u32(rec + 4));
    // The task channel is replaced only when it is unset, the task list is empty, or it matches
    // the first slot by group and index. It must also be an AI, AO or task reference.
    const bool replace = !r.task_chan.is_valid() || r.panel.task_chans.empty()
        || (r.task_chan.group == r.panel.task_chans.at(0).cnum.group
            && r.task_chan.index == r.panel.task_chans.at(0).cnum.index);
    if (replace && (task.is_ai() || task.is_ao() || task.is_task()))
        r.task_chan = task;
    if (size >= 92) {
        r.panel.is_restr_task = (rec[22] & 8) != 0;
        r.panel.valve_view = regulator_valve_view((rec[22] >> 4) & 1u);
        r.valve_control_type = valve_control_type((rec[22] >> 5) & 3u);
        r.panel.min_task = get_f32(rec + 84);
        r.panel.max_task = get_f32(rec + 88);
    }
    if (size == 116) {
        // The project's valve value, not the record's, decides whether the outputs are read as a
        // plus/minus pair or as one output.
        if (r.valve.value() == 0) {
            r.out_plus = cnumber::unpack(get_u32(rec + 92));
            r.out_min = cnumber::unpack(get_u32(rec + 96));
        } else {
            r.output = cnumber::unpack(get_u32(rec + 92));
        }
    }
}

} // namespace

// The 1601 from 'L' uses 116 bytes; a 1601 below 'L' falls to the letter rules below. Example:
// letter 'E' is below 'F', so 76.
std::uint32_t panel_regulator_record_size(const panel& pn)
{
    if (is_1601_from_l(pn))
        return 116;
    if (pn.ver.modpo < 'D')
        return 72;
    if (pn.ver.modpo < 'F')
        return 76;
    return 92;
}

void panel_write_regulators(const panel& pn, protocol& p)
{
    const zelta7* config = config_of(pn, p);
    const std::uint32_t size = panel_regulator_record_size(pn);
    // Zero-filled, so records past the last regulator, or the whole area when there is no
    // configuration, are sent as zeros. With 92-byte records that is 9200 bytes.
    std::vector<std::uint8_t> area(regulator_records * size, 0);
    if (config != nullptr) {
        std::size_t i = 0;
        for (const regulator& r : config->regs) {
            if (i >= regulator_records)
                break;
            pack_regulator(*config, r, i, pn, &area[i * size]);
            ++i;
        }
    }
    p.write_memory(area_address(pn), area.data(), static_cast<std::uint32_t>(area.size()));
}

void panel_read_regulators(const panel& pn, protocol& p)
{
    zelta7* config = config_of(pn, p);
    if (config == nullptr || config->regs.empty())
        return;
    const std::uint32_t size = panel_regulator_record_size(pn);
    // Only as many records as the configuration has regulators are read, at most 100.
    const std::size_t count = std::min<std::size_t>(config->regs.size(), regulator_records);
    std::vector<std::uint8_t> area(count * size);
    p.read_memory(area_address(pn), area.data(), static_cast<std::uint32_t>(area.size()));
    for (std::size_t i = 0; i < count; ++i)
        unpack_regulator(config->regs.at(i), pn, &area[i * size]);
}

void panel_verify_regulators(validator& store, const panel& pn, protocol& p)
{
    const zelta7* project = config_of(pn, p);
    if (project == nullptr)
        return;
    // The panel is read into a copy so the project keeps its values; copy.root() then holds the
    // device's side.
    panel_root_copy copy(p, pn);
    panel_read_regulators(copy.target(), p);
    const std::size_t pos = position_of(pn);
    const regulator_list& device = copy.root().regs;
    for (std::size_t i = 0; i < device.size() && i < project->regs.size(); ++i) {
        const regulator& d = device.at(i);
        const regulator& c = project->regs.at(i);
        // Pairs where either side is disabled, or the device's regulator is a cascade slave, are
        // skipped. Each check is reported under the regulator's default caption.
        if (!d.enabled || !c.enabled || d.is_cascade_slave())
            continue;
        const validator::scope s(&store, &pn, regulator::default_caption(static_cast<std::uint32_t>(i)));
        s.check(d.panel.panel_enabled[pos] == c.panel.panel_enabled[pos], tr_utf8("regulator", "Active"));
        s.check(d.panel.trend_dsc.value() == c.panel.trend_dsc.value(), tr_utf8("regulator", "Trend dsc"));
        s.check(d.panel.is_restr_task == c.panel.is_restr_task, tr_utf8("regulator", "Restr task"));
        s.check(float_equal(d.panel.min_task, c.panel.min_task), tr_utf8("regulator", "Min task"));
        s.check(float_equal(d.panel.max_task, c.panel.max_task), tr_utf8("regulator", "Max task"));
        s.check(d.panel.prec.value() == c.panel.prec.value(), tr_utf8("regulator", "Prec"));
    }
}
