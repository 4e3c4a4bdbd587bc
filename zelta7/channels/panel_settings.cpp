/*
 * Saves, loads and compares how a channel is shown on each operator panel, and the set of eight
 * such records with its shared-name flag. Texts pass through to_panel_text whenever they are set,
 * including on load, so the stored, shown and compared forms agree. load starts each read from
 * false or the empty text, so a missing key resets its field. panels_settings writes its flag and
 * then one child per record, and compares the flag and then every record pair.
 */
#include "zelta7/channels/panel_settings.h"

#include "common/s11n.h"
#include "common/validator.h"
#include "zelta7/unit.h"

void panel_settings::set_caption(const std::string& text) { caption = to_panel_text(text); }

void panel_settings::set_eu(const std::string& text) { eu = to_panel_text(text); }

void panel_settings::save(s11n::storage& node, const std::string& prefix) const
{
    node.put(prefix + "enabled", enabled);
    // Empty texts are not written; on load the missing key yields the empty text again.
    if (!caption.empty())
        node.put(prefix + "caption", caption, true);
    if (!eu.empty())
        node.put(prefix + "eu", eu, true);
    node.put(prefix + "arch", arch);
    // The file has always spelt the alarm key this way.
    node.put(prefix + "alaram", alarm);
    // The screen is written only while the alarm is set, the same condition under which load reads
    // it.
    if (alarm && !screen.empty())
        node.put(prefix + "screen", screen, true);
}

void panel_settings::load(const s11n::storage& node, const std::string& prefix)
{
    bool flag = false;
    // Reset before each get, so a missing key gives false rather than the value read for the
    // previous key.
    node.get(prefix + "enabled", flag);
    enabled = flag;

    std::string text;
    node.get(prefix + "caption", text);
    // Loaded text is converted to panel form too, as it would be when edited.
    set_caption(text);

    text.clear();
    node.get(prefix + "eu", text);
    set_eu(text);

    flag = false;
    node.get(prefix + "arch", flag);
    arch = flag;

    flag = false;
    node.get(prefix + "alaram", flag);
    alarm = flag;

    if (alarm) {
        text.clear();
        node.get(prefix + "screen", text);
        screen = text;
    }
}

bool panel_settings::check(validator* store, const panel_settings& other,
                           const unit* channel) const
{
    const validator::scope s(store, channel, tr_utf8("panel_settings", "Panel settings"));
    const bool same_enabled = s.check(enabled == other.enabled, tr_utf8("panel_settings", "Enabled"));
    // A difference in the flag ends the comparison. Equal flags on a disabled record return true
    // without looking at texts, alarm or archive.
    if (!enabled || !same_enabled)
        return same_enabled;

    bool ok = s.check(panel_text_equal(caption, other.caption), tr_utf8("panel_settings", "Caption"));
    // The check runs before "&& ok", so every differing field is reported, not only the first.
    ok = s.check(panel_text_equal(eu, other.eu), tr_utf8("panel_settings", "eu")) && ok;
    ok = s.check(alarm == other.alarm, tr_utf8("panel_settings", "alarm")) && ok;
    ok = s.check(arch == other.arch, tr_utf8("panel_settings", "arch")) && ok;
    if (alarm)
        ok = s.check(screen == other.screen, tr_utf8("panel_settings", "screen")) && ok;
    return ok;
}

void panels_settings::save(s11n::storage& node) const
{
    node.put("is_name_eq", name_eq);
    node.add_child("psettings").put_items("panel", items.begin(), items.end());
}

void panels_settings::load(const s11n::storage& node)
{
    node.get("is_name_eq", name_eq);
    // Reads into the fixed array of eight records; "panel" children past the eighth are not read.
    node.get_child("psettings").get_items("panel", items.begin(), items.size());
}

bool panels_settings::compare(validator* store, const panels_settings& other,
                              const unit* channel) const
{
    const validator::scope s(store, channel);
    bool ok = s.check(name_eq == other.name_eq, tr_utf8("panels_settings", "name_eq"));
    // Both arrays have panel_count records, so other.items[i] is always in range.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].check(store, other.items[i], channel))
            ok = false;
    return ok;
}
