/*
 * Implements the panel unit: its three tagged-enum tables, button-caption flattening, the device
 * password length rule, and the panel's tree, copy, version, project-file, validation and
 * comparison behaviour. Trends, statistics and screens are the panel's tree children, and rigs are
 * owned by the panel without being a child. Every constructor and assignment calls link_parts so
 * that these parts point at the new object rather than at the source. set_version unpacks a packed
 * version word and converts banner elements when the software version crosses 71. do_load fills a
 * copy and assigns it back, so a load that throws leaves the panel unchanged.
 */
#include "zelta7/panels/panel.h"

#include "common/exception.h"
#include "common/s11n.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/ip_address_check.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/panel_versions.h"
#include "zelta7/panels/panel_image.h"
#include "zelta7/zelta7.h"

#include <algorithm>

// Each row binds an enum value to the tag written in project files and to a translated label;
// button mode put and load in do_save and do_load exchange these tags.
std::vector<tagged_enum_row> button_mode_definition::build()
{
    return {
        { custom, "custom", tr_utf8("zelta7", "Custom") },
        { dscreen, "dscreen", tr_utf8("zelta7", "Double screen") },
    };
}

std::vector<tagged_enum_row> big_schema_definition::build()
{
    return {
        { modern, "modern", tr_utf8("panel", "Modern") },
        { classic, "classic", tr_utf8("panel", "Classic") },
    };
}

std::vector<tagged_enum_row> connection_type_definition::build()
{
    return {
        { direct, "direct", tr_utf8("panel", "Direct") },
        { z650, "650", tr_utf8("panel", "Z7 650") },
    };
}

// Every caption passes through to_panel_text before it is stored, so text from the panel page and
// from device images ends up in the same drawable form.
void panel_text_field::assign(std::string& field, const std::string& text)
{
    field = to_panel_text(text);
}

panel_config::panel_config()
{
    // Only button 0 starts in double-screen mode; the other two keep panel_button's custom
    // default. The header carries a mode bit for button 0 only.
    buttons[0].mode = button_mode_definition::dscreen;
}

std::string flatten_button_text(const std::string& text, const std::string& separator)
{
    std::string out;
    // Counts the consecutive CR and LF characters seen so far; it drops back to 0 on any other
    // character.
    int breaks = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n')
            ++breaks;
        else
            breaks = 0;
        // Trace with CRLF pairs: in "A\r\n\r\nB" the count runs 1, 2, 3, 4, so one separator is
        // emitted and the count drops to 2, and 'B' is copied; "A\r\nB" only reaches 2 and gives
        // "AB". A lone LF pair such as "A\n\nB" also reaches only 2 and gives "AB".
        if (breaks >= 4) {
            out += separator;
            // Dropping back to 2 means each further CRLF pair raises the count to 4 again and adds
            // one separator, so three pairs give two separators.
            breaks -= 2;
        } else if (breaks == 0) {
            // Line-break characters themselves are never copied; only other characters reach the
            // output.
            out += c;
        }
    }
    return out;
}

std::uint32_t device_password_length(const version& v)
{
    const std::uint32_t code = v.modif.value();
    // Processor modules, 1553 and 1585 panels, and 1601 panels with modpo below 78 use 8; every
    // other record, including a 1601 from modpo 78 on, uses 16.
    if (module_kind(v.modif) == module_type_definition::processor || code == device_code::panel_1553
        || code == device_code::panel_1585 || (code == device_code::panel_1601 && v.modpo < 78))
        return 8;
    return 16;
}

// ---- panel ----------------------------------------------------------------------------------

panel::panel() : module_unit(device_code::panel_1553)
{
    // Points the tree children and rigs at this object; the trend list then starts empty.
    link_parts();
    trends.set_count(0);
}

panel::panel(const panel& other)
    : module_unit(other), config(other.config), trends(other.trends), stat(other.stat),
      screens(other.screens), rigs(other.rigs), flash_size(other.flash_size), big_schema(other.big_schema)
{
    // The member copies still refer to the source panel until they are linked to this one.
    link_parts();
}

panel& panel::operator=(const panel& other)
{
    // Self-assignment would otherwise relink parts to themselves after copying each member onto
    // itself, which is harmless but skipped.
    if (this != &other) {
        module_unit::operator=(other);
        config = other.config;
        trends = other.trends;
        stat = other.stat;
        screens = other.screens;
        rigs = other.rigs;
        flash_size = other.flash_size;
        big_schema = other.big_schema;
        // Relinking must come after every member is assigned, because the assignments carry over
        // the source's links.
        link_parts();
    }
    return *this;
}

panel::~panel() = default;

void panel::link_parts()
{
    link_children();
    rigs.set_owner(this);
}

const unit& panel::child(std::size_t i) const
{
    // Indices follow child_count's value of 3; rigs are not reachable through child.
    switch (i) {
    case 0: return trends;
    case 1: return stat;
    case 2: return screens;
    default: THROW_LOGGED(std::out_of_range("panel"));
    }
}

unit& panel::child(std::size_t i)
{
    // Shares the const version's index mapping and out_of_range exception.
    return const_cast<unit&>(static_cast<const panel*>(this)->child(i));
}

std::string panel::display_name() const
{
    // The index is 0-based, so the first panel in the list shows as "Panel 1".
    return tr_format("panel", "Panel %d", index() + 1);
}

unit* panel::clone() const
{
    return new panel(*this);
}

int panel::phase_count(protocol&) const
{
    const zelta7* r = root();
    // Used when the panel is not attached to a project root.
    int groups = 160;
    // Sums the channel groups of the four channel kinds, one phase per group as
    // panel_write_settings reports them.
    if (r != nullptr)
        groups = static_cast<int>(r->chans.child(0).child_count() + r->chans.child(1).child_count()
                                  + r->chans.child(2).child_count() + r->chans.child(3).child_count());
    // Example: 10, 5, 3 and 2 groups with 4 mnemonic schemes give 20 + 4 + 8 = 32 phases.
    return groups + static_cast<int>(screens.mschs().size()) + 8;
}

void panel::set_version(std::uint32_t bytes, std::uint32_t modif)
{
    // Example: bytes 0x474B01 gives first byte 0x01, verpo 0x4B (75) and modpo 0x47 (71); bits 24
    // to 31 are ignored.
    const std::uint8_t first = static_cast<std::uint8_t>(bytes);
    const std::uint8_t verpo = static_cast<std::uint8_t>(bytes >> 8);
    const std::uint8_t modpo = static_cast<std::uint8_t>(bytes >> 16);
    const bool same = first == ver.first_byte && verpo == ver.verpo && modpo == ver.modpo && modif == ver.modif.value();
    // up and down compare the stored modpo with the incoming one, so they must be computed before
    // the record is overwritten at the end.
    const bool up = ver.modpo < 71 && modpo >= 71;
    const bool down = ver.modpo >= 71 && modpo < 71;
    if (!same && (up || down)) {
        // Banners take their look from their four state records from 71 on, and from their
        // own fields below it.
        for (msch_screen& s : screens.mschs()) {
            for (msch_element& e : s) {
                if (e.type.value() != msch_element_definition::banner)
                    continue;
                // Only state record 0 is filled from or read into the element's own fields.
                msch_banner_item& first_item = e.banner_items[0];
                if (up) {
                    first_item.text1 = e.banner_text;
                    // The element has a single text, so the second text of the first state is
                    // emptied.
                    first_item.text2.clear();
                    first_item.font_size = e.font_size;
                    first_item.status_type = e.status.value();
                    first_item.lims = e.limits;
                    first_item.color = e.color;
                    first_item.back_color = e.bgcolor;
                    first_item.is_transparent = e.transparent;
                    // States 1 to 3 become transparent so that only state 0 shows the converted
                    // look.
                    for (std::size_t k = 1; k < 4; ++k)
                        e.banner_items[k].is_transparent = true;
                } else {
                    // Font size 2 of a state record has no counterpart in the element fields and
                    // is stored as 1; other sizes are copied as they are.
                    e.font_size = first_item.font_size == 2 ? 1 : first_item.font_size;
                    e.set_banner_text(first_item.text1);
                    e.status = first_item.status_type.value();
                    e.limits = first_item.lims;
                    e.color = first_item.color;
                    e.bgcolor = first_item.back_color;
                    e.transparent = first_item.is_transparent;
                }
            }
        }
    }
    // Stored after the conversion, for any word, including one that matches the current record.
    ver.first_byte = first;
    ver.verpo = verpo;
    ver.modpo = modpo;
    ver.modif = module_modif(modif);
}

void panel::set_version(const version& v)
{
    // Repacks the record into the bits 0-7, 8-15 and 16-23 layout of the other overload, so both
    // paths run the banner conversion.
    set_version(std::uint32_t(v.first_byte) | (std::uint32_t(v.verpo) << 8) | (std::uint32_t(v.modpo) << 16),
                v.modif.value());
}

bool panel::is_device_type_1585() const
{
    std::uint32_t code = 0;
    const int i = index();
    // A panel outside the list has a negative index and is never 1585; a missing module-list entry
    // also gives false.
    return i >= 0 && find_bus_module_type(*this, std::uint8_t(i + first_panel_address), code) && code == device_code::panel_1585;
}

bool panel::is_device_type_1601() const
{
    std::uint32_t code = 0;
    const int i = index();
    return i >= 0 && find_bus_module_type(*this, std::uint8_t(i + first_panel_address), code)
        && code == device_code::panel_1601;
}

// ---- project file ---------------------------------------------------------------------------

void panel::do_save(s11n::storage& node) const
{
    // The module part comes first, then the panel settings as flat attributes.
    module_unit::do_save(node);
    node.put("addr", config.addr);
    node.put("stat_calc", config.stat_calc);
    node.put("trends_thick", config.trends_thick);
    node.put("reg_setup", config.reg_setup);
    node.put("tr_real_eu", config.tr_real_eu);
    node.put("light_level", config.light_level);
    node.put("light_delay", config.light_delay);
    node.put("shift_start", config.shift_start);
    node.put("shift_len", config.shift_len);
    for (const panel_button& b : config.buttons) {
        s11n::storage& n = node.add_child("button");
        n.put("enabled", b.enabled);
        // Custom is left out, and do_load turns a missing mode back into custom, so both sides
        // must keep that default.
        if (b.mode.value() != button_mode_definition::custom)
            b.mode.put(n, "mode");
        n.put("tumbler", b.tumbler);
        // Captions are written flattened with four spaces per separator, and loading reads the
        // text back as it is.
        n.put("text", flatten_button_text(b.text, "    "));
    }
    config.net_settings.save(node.add_child("net_settings"));
    config.con_type.put(node, "con_type");
    node.put("con_650ip", ip_text(config.con_650ip));
    trends.save(node.add_child("trends"));
    stat.save(node.add_child("stat"));
    screens.save(node.add_child("screens"));
    rigs.save(node.add_child("rigs"));
    flash_size.put(node, "flash_size");
    big_schema.put(node, "big_schema");
}

void panel::do_load(const s11n::storage& node)
{
    // Into a copy, so that a file that fails leaves the panel as it was.
    panel t(*this);
    // The copy starts with this panel's values, so any attribute missing from the file keeps its
    // current value.
    t.module_unit::do_load(node);
    panel_config& c = t.config;
    node.get("addr", c.addr);
    node.get("stat_calc", c.stat_calc);
    node.get("trends_thick", c.trends_thick);
    node.get("reg_setup", c.reg_setup);
    node.get("tr_real_eu", c.tr_real_eu);
    node.get("light_level", c.light_level);
    node.get("light_delay", c.light_delay);
    node.get("shift_start", c.shift_start);
    node.get("shift_len", c.shift_len);
    // Button nodes fill buttons 0, 1, 2 in file order; nodes past the third are ignored, and
    // buttons without a node keep their values.
    std::size_t b = 0;
    for (const s11n::storage& child : node) {
        if (child.name() != "button")
            continue;
        if (b >= c.buttons.size())
            break;
        panel_button& button = c.buttons[b++];
        child.get("enabled", button.enabled);
        s11n::storage::const_iterator mode;
        // A button node without a mode means custom, matching the save side, which omits custom.
        if (child.find("mode", false, mode))
            button.mode.load(*mode);
        else
            button.mode = button_mode_definition::custom;
        child.get("tumbler", button.tumbler);
        child.get("text", button.text);
    }
    s11n::storage::const_iterator it;
    // Each sub-block is optional, and one missing from the file leaves that part as it was.
    if (node.find("net_settings", false, it))
        c.net_settings.load(*it);
    if (node.find("con_type", false, it))
        c.con_type.load(*it);
    if (node.find("con_650ip", false, it))
        s11n::read_value(*it, c.con_650ip);
    if (node.find("trends", false, it))
        t.trends.load(*it);
    if (node.find("stat", false, it))
        t.stat.load(*it);
    if (node.find("screens", false, it))
        t.screens.load(*it);
    if (node.find("rigs", false, it))
        t.rigs.load(*it);
    if (node.find("flash_size", false, it))
        t.flash_size.load(*it);
    if (node.find("big_schema", false, it))
        t.big_schema.load(*it);
    *this = t;
}

// ---- validation and comparison --------------------------------------------------------------

void panel::do_validate(validator& v)
{
    // The MAC check runs for every version, unlike the rigs check below.
    net_settings::validate(v, *this, config.net_settings.mac);
    trends.validate(v);
    stat.validate(v);
    screens.validate(v);
    // Rigs are checked only from software version 71; their owner is reset first so that the check
    // sees this panel.
    if (ver.modpo >= 71) {
        rigs.set_owner(this);
        rigs.validate(v);
    }
    v.add(ip_address_check(config.net_settings.hostname, config.net_settings.netmask),
          tr_utf8("panel", "IP address is not valid"), this);
    v.add(ver.modif.value() != 0, tr_utf8("panel", "Panel modif invalid"), this);
    const auto pairs = panel_versions(ver.modif.value());
    // The verpo and modpo pair must be one of those listed for the panel's device code; a code of
    // 0 gets its own message above.
    v.add(std::find(pairs.begin(), pairs.end(), std::make_pair(ver.verpo, ver.modpo)) != pairs.end(),
          tr_utf8("panel", "Panel modpo invalid"), this);
    // The 650 address matters only when verpo is at least 2 and the connection goes through the
    // converter.
    if (ver.verpo >= 2 && config.con_type.value() == connection_type_definition::z650)
        v.add(ip_address_check(config.con_650ip, config.net_settings.netmask),
              tr_utf8("panel", "IP-address 650 is not valid"), this);
    // What the header cannot carry: its byte keeps only these values.
    const bool is_1601 = ver.modif.value() == device_code::panel_1601;
    // A 1601 header stores level / 10 - 1, so 10 to 100 in steps of 10 map to bytes 0 to 9; other
    // panels store the level as it is, with 15 as the top.
    const bool level_ok = is_1601
        ? (config.light_level >= 10 && config.light_level <= 100 && config.light_level % 10 == 0)
        : config.light_level <= 15;
    v.add(level_ok, tr_utf8("panel", "Light level out of bounds"), this);
    // Other panels store delay / 5 in one byte, so 1275 is the top (byte 255) and a delay off the
    // 5-second grid would be rounded down.
    if (!is_1601)
        v.add(config.light_delay <= 1275 && config.light_delay % 5 == 0,
              tr_utf8("panel", "Light delay out of bounds"), this);
}

bool panel::compare_config(validator* report, const panel& o) const
{
    // The scope attaches every mismatch below to this panel in the report.
    const validator::scope s(report, this);
    const panel_config& a = config;
    const panel_config& b = o.config;
    bool ok = s.check(a.addr == b.addr, tr_utf8("config", "Addr"));
    // check comes before && ok, so every field is still checked and reported after an earlier
    // mismatch.
    ok = s.check(a.stat_calc == b.stat_calc, tr_utf8("config", "Stat calc")) && ok;
    ok = s.check(a.trends_thick == b.trends_thick, tr_utf8("config", "Trend thick")) && ok;
    ok = s.check(a.reg_setup == b.reg_setup, tr_utf8("config", "Reg setup")) && ok;
    ok = s.check(a.tr_real_eu == b.tr_real_eu, tr_utf8("config", "Tr real eu")) && ok;
    ok = s.check(a.light_level == b.light_level, tr_utf8("config", "Light level")) && ok;
    ok = s.check(a.light_delay == b.light_delay, tr_utf8("config", "Light delay")) && ok;
    ok = s.check(a.shift_start == b.shift_start, tr_utf8("config", "Shift start")) && ok;
    ok = s.check(a.shift_len == b.shift_len, tr_utf8("config", "shift len")) && ok;
    // Interface settings exist in the header only from software version 71.
    if (ver.modpo >= 71)
        ok = a.net_settings.compare(report, b.net_settings, this) && ok;
    // Connection type exists from verpo 2; the 650 address is compared only when this panel uses
    // the converter.
    if (ver.verpo >= 2) {
        ok = s.check(a.con_type.value() == b.con_type.value(), tr_utf8("config", "Connection type")) && ok;
        if (a.con_type.value() == connection_type_definition::z650)
            ok = s.check(a.con_650ip == b.con_650ip, tr_utf8("config", "Connection 650 ip")) && ok;
    }
    // Buttons are compared for every panel except the 1601.
    if (ver.modif.value() != device_code::panel_1601) {
        for (std::size_t i = 0; i < a.buttons.size(); ++i) {
            const panel_button& x = a.buttons[i];
            const panel_button& y = b.buttons[i];
            ok = s.check(x.enabled == y.enabled, tr_utf8("button", "Enabled")) && ok;
            ok = s.check(x.mode.value() == y.mode.value(), tr_utf8("button", "Mode")) && ok;
            ok = s.check(x.tumbler == y.tumbler, tr_utf8("button", "Tumbler")) && ok;
            ok = s.check(x.text == y.text, tr_utf8("button", "Text")) && ok;
        }
    }
    return ok;
}

bool panel::compare(validator* report, const panel& o) const
{
    bool ok = compare_net_params(report, o);
    ok = compare_config(report, o) && ok;
    bool trends_ok = true;
    // Exactly 72 trends are compared regardless of get_count, and each is reported with the trend
    // list as context.
    for (std::size_t i = 0; i < 72; ++i)
        trends_ok = trends[i].compare(report, o.trends[i], &trends) && trends_ok;
    ok = trends_ok && ok;
    // Calls the item list's verify directly rather than a statistica-level one.
    ok = stat.statistica::items_type::verify(report, o.stat, &stat) && ok;
    ok = screens.compare(report, o.screens, &screens) && ok;
    const validator::scope s(report, this);
    // Rigs and flash size are compared only from software version 71, as in do_validate and
    // do_read.
    if (ver.modpo >= 71) {
        ok = rigs.compare(report, o.rigs) && ok;
        ok = s.check(flash_size.value() == o.flash_size.value(), tr_utf8("panel", "Flash size")) && ok;
    }
    // The big-schema choice is compared only for the 1601.
    if (ver.modif.value() == device_code::panel_1601)
        ok = s.check(big_schema.value() == o.big_schema.value(), tr_utf8("panel", "Big schema")) && ok;
    return ok;
}
