/*
 * Packs and unpacks panel memory records: one-byte screen references, a stage table of
 * caption-and-flag records at image offset 78952, and a table of 255 twenty-byte task captions.
 * Writers fill a zeroed full-size table and send it whole. Readers fetch only the records the
 * configuration has and decode them into it. The configuration comes from the protocol's root when
 * one is set and from the panel's own root otherwise. That is what lets verification read into a
 * panel_root_copy while comparing against the project taken beforehand.
 */
#include "zelta7/panels/panel_records.h"

#include "comm/panel_text_codec.h"
#include "comm/protocol.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/panels/stage_panel_record.h"
#include "zelta7/zelta7.h"

#include <regex>
#include <vector>

namespace {

zelta7* config_of(const panel& pn, protocol& p)
{
    // During a verification the protocol's root is the copy set up by panel_root_copy, so reads
    // made through it land in the copy.
    return p.root != nullptr ? p.root : pn.root();
}

std::size_t position_of(const panel& pn)
{
    const int i = pn.index();
    // A panel without an index falls back to position 0.
    return i >= 0 ? static_cast<std::size_t>(i) : 0;
}

// Screen kinds in the order a text is tried, with their codes and capacities.
struct screen_kind {
    std::string (*pattern)();
    std::string (*format)(std::uint32_t);
    std::uint8_t code;
    std::uint32_t capacity;
};

// The first kind whose pattern matches a text wins, so the order matters. A kind's code fills the
// low three bits of a reference, and the screen's zero-based index fills the upper five.
const screen_kind screen_kinds[] = {
    { &bar_screen::id_pattern, &bar_screen::format_id, 3, 24 },
    { &info_screen::id_pattern, &info_screen::format_id, 4, 16 },
    { &trend_screen::id_pattern, &trend_screen::format_id, 2, 24 },
    { &msch_screen::id_pattern, &msch_screen::format_id, 1, 8 },
    { &state_screen::id_pattern, &state_screen::format_id, 5, 4 },
};

} // namespace

// ---- screen references ----------------------------------------------------------------------

std::uint8_t pack_screen_ref(const std::string& text)
{
    if (text.empty())
        return 0;
    for (const screen_kind& kind : screen_kinds) {
        std::smatch m;
        const std::regex re(kind.pattern());
        if (!std::regex_match(text, m, re))
            continue;
        // A number out of range, however long, names the first scheme.
        const std::string digits = m[2].str();
        std::uint32_t n = 0;
        bool big = false;
        for (char c : digits) {
            n = n * 10 + static_cast<std::uint32_t>(c - '0');
            // Stopping above 1000 keeps an arbitrarily long digit string from overflowing n. Any
            // such value is out of range anyway.
            if (n > 1000) {
                big = true;
                break;
            }
        }
        if (big || n < 1 || n > kind.capacity)
            return 1;
        // For example, info screen 5 gives 4 | (4 << 3) = 36. The largest capacity, 24, gives at
        // most 23 << 3 = 184, which fits in the byte.
        return static_cast<std::uint8_t>(kind.code | ((n - 1) << 3));
    }
    return 0;
}

std::string unpack_screen_ref(std::uint8_t ref)
{
    // 36 splits into code 4 and index 4 and is formatted as an info screen. Zero, an unknown code
    // or an index at or beyond the kind's capacity gives an empty string.
    const std::uint8_t code = ref & 7;
    const std::uint32_t index = ref >> 3;
    for (const screen_kind& kind : screen_kinds)
        if (kind.code == code && index < kind.capacity)
            return kind.format(index);
    return std::string();
}

// ---- stages ---------------------------------------------------------------------------------

void stage_panel_record::pack(const stage_panel_settings& s, std::uint8_t* r)
{
    // Bytes 0 to 17 hold the caption. Bits 0 to 4 of byte 18 hold enabled, pause, start, arch and
    // confirm, and unpack reads them back from the same bits.
    panel_text_encode(s.caption(), r, 18);
    r[18] = static_cast<std::uint8_t>((s.enabled ? 1 : 0) | (s.pause_enabled ? 2 : 0) | (s.start_enabled ? 4 : 0)
                                      | (s.arch ? 8 : 0) | (s.confirm ? 16 : 0));
}

void stage_panel_record::unpack(stage_panel_settings& s, const std::uint8_t* r)
{
    s.set_caption(panel_text_decode(r, 18));
    s.enabled = (r[18] & 1) != 0;
    s.pause_enabled = (r[18] & 2) != 0;
    s.start_enabled = (r[18] & 4) != 0;
    s.arch = (r[18] & 8) != 0;
    s.confirm = (r[18] & 16) != 0;
}

static_assert(cyclogram::capacity <= stage_panel_record::table_records, "every stage has its record");

void write_panel_stage_settings(const panel& pn, protocol& p)
{
    const zelta7* config = config_of(pn, p);
    // Also without stages: the zeroed table stops the panel showing an older configuration's.
    std::vector<std::uint8_t> table(stage_panel_record::table_size, 0);
    if (config != nullptr) {
        const std::size_t pos = position_of(pn);
        const std::size_t count = std::min<std::size_t>(config->stages.size(), stage_panel_record::table_records);
        // A position beyond the stage's panel slots packs nothing, so the zeroed table is written.
        for (std::size_t i = 0; i < count && pos < stage::panels; ++i)
            stage_panel_record::pack(config->stages.at(i).psettings[pos], &table[i * stage_panel_record::size]);
    }
    p.write_memory(pn.image_address(78952), table.data(), stage_panel_record::table_size);
}

void read_panel_stage_settings(const panel& pn, protocol& p)
{
    zelta7* config = config_of(pn, p);
    const std::size_t pos = position_of(pn);
    if (config == nullptr || pos >= stage::panels)
        return;
    // Only as many records as the configuration has stages are read. With no stages nothing is
    // read at all.
    const std::size_t count = std::min<std::size_t>(config->stages.size(), stage_panel_record::table_records);
    if (count == 0)
        return;
    std::vector<std::uint8_t> table(count * stage_panel_record::size);
    p.read_memory(pn.image_address(78952), table.data(), static_cast<std::uint32_t>(table.size()));
    for (std::size_t i = 0; i < count; ++i)
        stage_panel_record::unpack(config->stages.at(i).psettings[pos], &table[i * stage_panel_record::size]);
}

void verify_panel_stage_settings(validator& store, const panel& pn, protocol& p)
{
    // The project is taken before the copy is made. Afterwards config_of would return the copy.
    const zelta7* project = config_of(pn, p);
    const std::size_t pos = position_of(pn);
    if (project == nullptr || project->stages.empty() || pos >= stage::panels)
        return;
    panel_root_copy copy(p, pn);
    // The read fills the copy's stages and leaves the project's untouched.
    read_panel_stage_settings(copy.target(), p);
    const cyclogram& device = copy.root().stages;
    for (std::size_t i = 0; i < device.size() && i < project->stages.size(); ++i) {
        const stage& ds = device.at(i);
        const stage& cs = project->stages.at(i);
        // A stage disabled on either side is skipped. The loop stops at the shorter stage list.
        if (!ds.is_enabled || !cs.is_enabled)
            continue;
        const stage_panel_settings& d = ds.psettings[pos];
        const stage_panel_settings& c = cs.psettings[pos];
        // The confirmation is the panel's own: it is not compared.
        const validator::scope s(&store, &pn, cs.display_name());
        s.check(d.enabled == c.enabled, tr_utf8("stage", "Is active"));
        s.check(panel_text_equal(d.caption(), c.caption()), tr_utf8("stage", "Caption"));
        s.check(d.arch == c.arch, tr_utf8("stage", "Is arch"));
        s.check(d.start_enabled == c.start_enabled, tr_utf8("stage", "Is start"));
        s.check(d.pause_enabled == c.pause_enabled, tr_utf8("stage", "Is pause"));
    }
}

// ---- task captions --------------------------------------------------------------------------

namespace {

std::uint32_t captions_address(const panel& pn)
{
    // Panel 1601 at software modification 'P' or later keeps its captions at a fixed address
    // rather than one offset through image_address.
    if (pn.ver.modif.value() == device_code::panel_1601 && pn.ver.modpo >= 'P')
        return 459420;
    return pn.image_address(255128);
}

constexpr std::uint32_t caption_size = 20;
constexpr std::uint32_t caption_records = 255;

} // namespace

void panel_write_captions(const panel& pn, protocol& p)
{
    const zelta7* config = config_of(pn, p);
    std::vector<std::uint8_t> table(caption_size * caption_records, 0);
    if (config != nullptr) {
        std::size_t i = 0;
        for (const prog_task& task : config->tasks) {
            if (i >= caption_records)
                break;
            // Tasks beyond 255 are dropped, and the records after the last task stay zeroed. The
            // full 5100-byte table is always written.
            panel_text_encode(task.caption_or_default(), &table[i * caption_size], caption_size);
            ++i;
        }
    }
    p.write_memory(captions_address(pn), table.data(), static_cast<std::uint32_t>(table.size()));
}

void panel_read_captions(const panel& pn, protocol& p)
{
    zelta7* config = config_of(pn, p);
    if (config == nullptr || config->tasks.empty())
        return;
    const std::size_t count = std::min<std::size_t>(config->tasks.size(), caption_records);
    // Only the configured tasks' records are read: three tasks read 60 bytes.
    std::vector<std::uint8_t> table(count * caption_size);
    p.read_memory(captions_address(pn), table.data(), static_cast<std::uint32_t>(table.size()));
    for (std::size_t i = 0; i < count; ++i)
        config->tasks.at(i).caption = to_panel_text(panel_text_decode(&table[i * caption_size], caption_size));
}
