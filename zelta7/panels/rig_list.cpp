/*
 * Describes the panel's users: the choice tables for each rights area, one user (rig) with its
 * password, timeout, logon channel and access levels, and the list with its auto-logon user and
 * logoff channel. pack and unpack convert the whole list to and from one device block. The block
 * has a four-byte header followed by one fixed-size record per user, and the record layout and
 * password packing are chosen from the panel's version. Loading from a file fills a copy and
 * assigns it only at the end, so a failing file leaves the object as it was. Writing, reading and
 * verifying do nothing until the list has an owner panel.
 */
#include "zelta7/panels/rig_list.h"

#include "comm/panel_text_codec.h"
#include "comm/protocol.h"
#include "common/exception.h"
#include "common/s11n.h"
#include "common/s11n_registry.h"
#include "common/translation.h"
#include "common/validator.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/version.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_image.h"

#include <algorithm>
#include <charconv>
#include <cstring>

// ---- access levels ---------------------------------------------------------------------------

std::vector<tagged_enum_row> attribute_type_definition::build()
{
    // The general table of four levels; the per-area tables below reuse the stored values 0 to 3
    // and change only the captions.
    return {
        { nine, "nine", tr_utf8("rigs", "No access") },
        { view, "view", tr_utf8("rigs", "View") },
        { edit, "edit", tr_utf8("rigs", "Edit") },
        { full, "full", tr_utf8("rigs", "Full") },
    };
}

std::vector<tagged_enum_row> rig_access_levels_view_edit::build()
{
    return {
        { 0, "nine", tr_utf8("rigs", "No access") },
        { 1, "view", tr_utf8("rigs", "View") },
        { 2, "edit", tr_utf8("rigs", "Edit") },
    };
}

std::vector<tagged_enum_row> rig_access_levels_view_only::build()
{
    return {
        { 0, "nine", tr_utf8("rigs", "No access") },
        { 1, "view", tr_utf8("rigs", "View") },
    };
}

std::vector<tagged_enum_row> rig_access_levels_params_hand::build()
{
    return {
        { 0, "nine", tr_utf8("rigs", "No access") },
        { 1, "view", tr_utf8("rigs", "View") },
        { 2, "edit", tr_utf8("rigs", "View, working with params hand and virtual buttons") },
    };
}

std::vector<tagged_enum_row> rig_access_levels_scale_discr::build()
{
    return {
        { 0, "nine", tr_utf8("rigs", "No access") },
        { 1, "view", tr_utf8("rigs", "View") },
        { 2, "edit", tr_utf8("rigs", "View, changing scale and discr") },
    };
}

std::vector<tagged_enum_row> rig_access_levels_contour::build()
{
    return {
        { 0, "nine", tr_utf8("rigs", "No access") },
        { 1, "view", tr_utf8("rigs", "View, changing valve") },
        { 2, "edit", tr_utf8("rigs", "View, controling contur") },
        { 3, "full", tr_utf8("rigs", "View, controling contur, changing params") },
    };
}

std::vector<tagged_enum_row> rig_access_levels_controlling::build()
{
    return {
        { 0, "nine", tr_utf8("rigs", "No access") },
        { 1, "view", tr_utf8("rigs", "View") },
        { 2, "edit", tr_utf8("rigs", "View, controling") },
    };
}

std::vector<tagged_enum_row> rig_access_levels_changing::build()
{
    return {
        { 0, "nine", tr_utf8("rigs", "No access") },
        { 1, "view", tr_utf8("rigs", "View") },
        { 2, "edit", tr_utf8("rigs", "View, changing") },
    };
}

// Only two choices, stored as 0 and 2; value 1 has no row in this table.
std::vector<tagged_enum_row> rig_access_levels_allowed::build()
{
    return {
        { 0, "nine", tr_utf8("rigs", "Not allowed") },
        { 2, "edit", tr_utf8("rigs", "Allowed") },
    };
}

// Picks the choice table for one rights area. The state area depends on whether the panel is a
// 1601; areas not listed get the view/edit table.
const std::vector<tagged_enum_row>& rig_area_choices(int area, bool device_type_1601)
{
    switch (area) {
    case rig_area_mnemos:
    case rig_area_infos: return tagged_enum<rig_access_levels_params_hand>::definitions();
    case rig_area_bars:
    case rig_area_curr_err:
    case rig_area_hoz: return tagged_enum<rig_access_levels_view_only>::definitions();
    case rig_area_trends: return tagged_enum<rig_access_levels_scale_discr>::definitions();
    case rig_area_states:
        return device_type_1601 ? tagged_enum<rig_access_levels_params_hand>::definitions()
                                : tagged_enum<rig_access_levels_view_only>::definitions();
    case rig_area_regs: return tagged_enum<rig_access_levels_contour>::definitions();
    case rig_area_cycle: return tagged_enum<rig_access_levels_controlling>::definitions();
    case rig_area_lims: return tagged_enum<rig_access_levels_changing>::definitions();
    case rig_area_time: return tagged_enum<rig_access_levels_allowed>::definitions();
    default: return tagged_enum<rig_access_levels_view_edit>::definitions();
    }
}

// Filler for the password bytes past the eight digits a packed panel keeps. A password made only
// of filler or zero bytes counts as empty.
const char rig_password_filler[17] = "5831497265318429";

namespace {

// The rights areas in the order of the project file and of the comparison; the record lays
// them down in area order, at these offsets from its first level byte.
struct rig_area_row {
    int area;
    const char* key;
    std::size_t count;
    std::uint32_t record_offset;
};

// Offsets are counted from the record's first level byte. Bars take 8 to 31 and trends 32 to 55,
// though trends come first in the rows; the single areas take 76 to 81, 82 bytes in all. In the
// full form the levels start at 37, so the last one sits at 118, before the timeout at 120.
constexpr rig_area_row rig_area_rows[] = {
    { rig_area_mnemos, "mnemos", 8, 0 },     { rig_area_trends, "trends", 24, 32 },
    { rig_area_bars, "bars", 24, 8 },        { rig_area_infos, "infos", 16, 56 },
    { rig_area_states, "states", 4, 72 },    { rig_area_regs, "regs", 1, 76 },
    { rig_area_cycle, "cycle", 1, 77 },      { rig_area_curr_err, "curr_err", 1, 78 },
    { rig_area_hoz, "hoz", 1, 79 },          { rig_area_lims, "lims", 1, 80 },
    { rig_area_time, "time", 1, 81 },
};
constexpr std::size_t rig_area_count = sizeof rig_area_rows / sizeof rig_area_rows[0];
static_assert(rig_area_count == 11, "one row per rights area");

// The comparison's captions, in the rows' order.
std::vector<std::string> rig_area_captions()
{
    return {
        tr_utf8("rig", "Mnemo"), tr_utf8("rig", "Trends"),    tr_utf8("rig", "Bars"),
        tr_utf8("rig", "Infos"), tr_utf8("rig", "States"),    tr_utf8("rig", "Regs"),
        tr_utf8("rig", "Cycle"), tr_utf8("rig", "Curr errs"), tr_utf8("rig", "Hoz"),
        tr_utf8("rig", "Lims"),  tr_utf8("rig", "Time"),
    };
}

// A "pass" node's byte. Its text never reaches a message or the exceptions log: a value
// that does not parse is reported by its key and place only.
std::uint8_t rig_pass_byte(const s11n::storage& node)
{
    const std::string& text = node.value();
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    std::int64_t value = 0;
    const auto result = std::from_chars(first, last, value);
    if (first == last || result.ec != std::errc() || result.ptr != last) {
        // The error names a copy of the node whose value is masked as "***".
        const s11n::storage masked(const_cast<s11n::storage*>(node.parent()), node.name(), "***");
        THROW_LOGGED(s11n::storage::cast_error(masked, "целым значением"));
    }
    return static_cast<std::uint8_t>(value);
}

// References compare by group and index only.
bool rig_same_channel(const cnumber& a, const cnumber& b)
{
    return a.group == b.group && a.index == b.index;
}

// Channel codes count from cnumber::do_base plus one, so the flat index do_base is code 1.
std::uint16_t rig_code_of(const cnumber& ref)
{
    return static_cast<std::uint16_t>(ref.flat_index() - static_cast<std::int32_t>(cnumber::do_base) + 1);
}

void rig_put_u16(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void rig_put_u32(std::uint8_t* at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        at[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

std::uint16_t rig_get_u16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t rig_get_u32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16)
        | (std::uint32_t(at[3]) << 24);
}

// Where the fields of a record lie in each layout.
struct rig_record_form {
    std::uint32_t flags;
    std::uint32_t levels;
    bool has_logon;
    std::uint32_t timeout;
    std::uint32_t logon;
};

// Offsets of the flags byte, the first level byte, and the timeout and logon fields. The short
// form has no timeout or logon field, so those offsets stay 0 and are not used.
rig_record_form rig_form_of(rig_layout layout)
{
    switch (layout) {
    case rig_layout::short_form: return { 24, 25, false, 0, 0 };
    case rig_layout::with_logon: return { 24, 25, true, 108, 112 };
    default: return { 36, 37, true, 120, 124 };
    }
}

const version& rig_no_version()
{
    // A default version, returned when a list has no owner.
    static const version none;
    return none;
}

} // namespace

// ---- layouts and channel codes -----------------------------------------------------------------

rig_layout rig_layout_of(const version& v)
{
    // Software letters are compared as numbers. A 1601 below 77 and a 1553 or 1585 below 75 use
    // the short form; a 1553 or 1585 from 75, or a 1601 at 77, uses the logon form; every other
    // case uses the full form.
    const std::uint32_t code = v.modif.value();
    const bool old_type = code == device_code::panel_1553 || code == device_code::panel_1585;
    if ((code == device_code::panel_1601 && v.modpo < 77) || (old_type && v.modpo < 75))
        return rig_layout::short_form;
    if (old_type || (code == device_code::panel_1601 && v.modpo < 78))
        return rig_layout::with_logon;
    return rig_layout::full;
}

std::uint32_t rig_record_size(rig_layout layout)
{
    switch (layout) {
    case rig_layout::short_form: return 108;
    case rig_layout::with_logon: return 116;
    default: return 128;
    }
}

std::uint32_t rig_block_size(rig_layout layout)
{
    // Four header bytes plus one record per list slot, whether or not that user is enabled.
    return 4 + static_cast<std::uint32_t>(rig_list::capacity) * rig_record_size(layout);
}

bool rig_packed_passwords(const version& v)
{
    return device_password_length(v) == 8;
}

std::uint16_t rig_channel_code(const cnumber& ref)
{
    // A reference with no index, or a group at or past channel_codes, is stored as 0.
    return ref.index != cnumber::none && ref.group < cnumber::channel_codes ? rig_code_of(ref) : 0;
}

cnumber rig_channel_from_code(std::uint16_t code)
{
    // Code 0 gives an empty reference, the reverse of rig_channel_code.
    if (code == 0)
        return cnumber();
    return cnumber::from_flat_index(static_cast<std::uint32_t>(code) - 1 + cnumber::do_base);
}

// ---- rig ---------------------------------------------------------------------------------------

rig::rig() = default;

std::string rig::display_name() const
{
    return tr_format("rigs", "User %d", index() + 1);
}

unit* rig::clone() const
{
    return new rig(*this);
}

void rig::set_caption(const std::string& text)
{
    caption_ = to_panel_text(text);
}

access_level* rig::level(int area, std::size_t i)
{
    return const_cast<access_level*>(static_cast<const rig*>(this)->level(area, i));
}

const access_level* rig::level(int area, std::size_t i) const
{
    // An index past an array area's size gives null; the single-level areas ignore i.
    const auto pick = [i](const auto& levels) -> const access_level* {
        return i < levels.size() ? &levels[i] : nullptr;
    };
    switch (area) {
    case rig_area_mnemos: return pick(mnemos);
    case rig_area_bars: return pick(bars);
    case rig_area_trends: return pick(trends);
    case rig_area_infos: return pick(infos);
    case rig_area_states: return pick(states);
    case rig_area_regs: return &regs;
    case rig_area_cycle: return &cycle;
    case rig_area_curr_err: return &curr_err;
    case rig_area_hoz: return &hoz;
    case rig_area_lims: return &lims;
    case rig_area_time: return &time;
    // An unknown area gives null.
    default: return nullptr;
    }
}

void rig::do_save(s11n::storage& node) const
{
    node.put("enabled", enabled);
    node.put("caption", caption_);
    // Password bytes are saved as signed numbers, one "pass" child each, and rig_pass_byte turns
    // them back into bytes.
    for (std::uint8_t b : pass)
        node.put("pass", static_cast<int>(static_cast<std::int8_t>(b)));
    node.put("timeout", timeout);
    node.put("logon", logon.to_text());
    // Each level is saved under its area's key, repeated once per entry, in the row order that
    // do_load counts back.
    for (const rig_area_row& row : rig_area_rows)
        for (std::size_t k = 0; k < row.count; ++k)
            level(row.area, k)->put(node, row.key);
}

void rig::do_load(const s11n::storage& node)
{
    // Into a copy: a file that fails leaves the user as it was.
    rig t(*this);
    node.get("enabled", t.enabled);
    node.get("caption", t.caption_);
    // Absent fields keep the values copied from this user.
    node.get("timeout", t.timeout);
    std::string text;
    if (node.get("logon", text))
        t.logon = cnumber::parse(text);
    std::size_t filled[rig_area_count] = {};
    std::size_t pass_bytes = 0;
    for (const s11n::storage& child : node) {
        const std::string& name = child.name();
        if (name == "pass") {
            // Extra "pass" children past the password's size are ignored; a value that fails to
            // parse throws before the assignment.
            if (pass_bytes < t.pass.size())
                t.pass[pass_bytes++] = rig_pass_byte(child);
            continue;
        }
        for (std::size_t r = 0; r < rig_area_count; ++r) {
            const rig_area_row& row = rig_area_rows[r];
            // A key whose area is already full is skipped, so surplus entries are dropped and
            // unknown names are ignored.
            if (name != row.key || filled[r] >= row.count)
                continue;
            t.level(row.area, filled[r]++)->load(child);
            break;
        }
    }
    *this = t;
}

void rig::do_write(protocol&) {}
void rig::do_read(protocol&) {}
void rig::do_verify(validator&, protocol&) {}
void rig::do_validate(validator&) {}

bool rig::compare(validator* report, const rig& other, const unit* owner) const
{
    // What the owner's panel layout carries: no timeout and logon channel in the short
    // layout, eight password characters on a panel that packs them.
    bool timeout_logon = true;
    // Without a rig_list owner that has a panel, the whole password, the timeout and the logon
    // channel are compared.
    std::size_t pass_chars = pass.size();
    const auto* list = dynamic_cast<const rig_list*>(owner);
    if (list != nullptr && list->owner() != nullptr) {
        timeout_logon = rig_layout_of(list->owner()->ver) != rig_layout::short_form;
        if (rig_packed_passwords(list->owner()->ver))
            pass_chars = 8;
    }
    const validator::scope s(report, this, tr_utf8("rig", "Rig"));
    bool ok = s.check(enabled == other.enabled, tr_utf8("rig", "Enabled"));
    // When the enabled flags differ, or the user is disabled, only that flag is checked.
    if (!ok || !enabled)
        return ok;
    ok = s.check(panel_text_equal(caption_, other.caption_), tr_utf8("rig", "Caption")) && ok;
    ok = s.check(std::equal(pass.begin(), pass.begin() + static_cast<std::ptrdiff_t>(pass_chars), other.pass.begin()),
                 tr_utf8("rig", "Pass"))
        && ok;
    if (timeout_logon) {
        ok = s.check(timeout == other.timeout, tr_utf8("rig", "Timeout")) && ok;
        ok = s.check(rig_same_channel(logon, other.logon), tr_utf8("rig", "Logon")) && ok;
    }
    const std::vector<std::string> captions = rig_area_captions();
    for (std::size_t r = 0; r < rig_area_count; ++r) {
        const rig_area_row& row = rig_area_rows[r];
        bool same = true;
        // One check per area covers all its entries, so a mismatch is reported once for each area.
        for (std::size_t k = 0; k < row.count; ++k)
            same = same && level(row.area, k)->value() == other.level(row.area, k)->value();
        ok = s.check(same, captions[r]) && ok;
    }
    return ok;
}

// ---- rig_list ----------------------------------------------------------------------------------

rig_list::rig_list()
{
    // Each default password fills every byte with the digit '1' + n, so the user number must stay
    // a single digit: user 3 gets '3' throughout.
    static_assert(capacity <= 9, "a default password holds the user's number as one digit");
    const std::vector<rig_password> passwords = default_passwords();
    for (std::size_t n = 0; n < capacity; ++n)
        push_back(rig());
    for (std::size_t n = 0; n < capacity; ++n) {
        rig& user = at(n);
        user.pass = passwords[n];
        // Captions start as the numbered user name.
        user.set_caption(user.display_name());
    }
}

rig_list::rig_list(const rig_list& other)
    : unit_list(other), enabled(other.enabled), auto_logon_user(other.auto_logon_user), logoff(other.logoff),
      owner_(other.owner_)
{
}

rig_list& rig_list::operator=(const rig_list& other)
{
    if (this != &other) {
        unit_list::operator=(other);
        enabled = other.enabled;
        auto_logon_user = other.auto_logon_user;
        logoff = other.logoff;
    }
    return *this;
}

rig_list::~rig_list() = default;

std::string rig_list::display_name() const
{
    return tr_utf8("rigs", "Rigs_list");
}

unit* rig_list::clone() const
{
    return new rig_list(*this);
}

std::vector<rig_password> rig_list::default_passwords()
{
    std::vector<rig_password> out(capacity);
    for (std::size_t n = 0; n < capacity; ++n)
        out[n].fill(static_cast<std::uint8_t>('1' + n));

    // A damaged settings store costs the settings, never the users.
    s11n::storage settings;
    const std::string key = s11n::registry::program_key() + "\\panel_users";
    // A failed read of the stored settings clears them, so every user keeps the digit default.
    try {
        if (s11n::registry::exists(key))
            s11n::registry::read(settings, key);
    } catch (const std::exception&) {
        settings.clear();
    }
    for (std::size_t n = 0; n < capacity; ++n) {
        // Values are looked up as default_pass1, default_pass2 and so on, one per user.
        const std::string name = "default_pass" + std::to_string(n + 1);
        // A text or binary value: its bytes.
        std::vector<std::uint8_t> bytes;
        settings.get_binary(name, bytes);
        // Only a password that fits the field replaces the default.
        if (bytes.empty() || bytes.size() > out[n].size())
            continue;
        // A shorter stored value is padded with zero bytes.
        out[n].fill(0);
        std::copy(bytes.begin(), bytes.end(), out[n].begin());
    }
    return out;
}

const version& rig_list::owner_version() const
{
    // Without an owner, validation decides password packing from a default version.
    return owner_ != nullptr ? owner_->ver : rig_no_version();
}

void rig_list::do_save(s11n::storage& node) const
{
    node.put("enabled", enabled);
    node.put("auto_logon_user", auto_logon_user);
    node.put("logoff", logoff.to_text());
    // Each user is saved as a "rig" child, in list order.
    for (const rig& user : *this)
        user.save(node.add_child("rig"));
}

void rig_list::do_load(const s11n::storage& node)
{
    // Into a copy: a file that fails leaves the list as it was.
    rig_list t(*this);
    node.get("enabled", t.enabled);
    node.get("auto_logon_user", t.auto_logon_user);
    std::string text;
    if (node.get("logoff", text))
        t.logoff = cnumber::parse(text);
    // The file replaces the users entirely: at most capacity "rig" children are loaded, so a file
    // with fewer gives a shorter list.
    t.items_.clear();
    for (const s11n::storage& child : node) {
        if (child.name() != "rig")
            continue;
        if (t.size() >= capacity)
            break;
        t.push_back(rig());
        t.at(t.size() - 1).load(child);
    }
    *this = t;
}

std::uint32_t rig_list::block_address(const panel& p)
{
    // The 1601 from letter 80 uses a fixed address; other panels ask image_address for its place
    // of the base offset.
    if (p.ver.modif.value() == device_code::panel_1601 && p.ver.modpo >= 80)
        return 464552;
    return p.image_address(260260);
}

std::vector<std::uint8_t> rig_list::pack(const version& v) const
{
    const rig_layout layout = rig_layout_of(v);
    const rig_record_form form = rig_form_of(layout);
    const std::uint32_t record = rig_record_size(layout);
    const bool packed = rig_packed_passwords(v);
    std::vector<std::uint8_t> block(rig_block_size(layout), 0);
    // Header: enabled flag, the 1-based auto-logon user, and the logoff channel code in bytes 2
    // and 3.
    block[0] = enabled ? 1 : 0;
    block[1] = static_cast<std::uint8_t>(auto_logon_user);
    rig_put_u16(&block[2], logoff.is_valid() ? rig_code_of(logoff) : 0);
    for (std::size_t i = 0; i < size() && i < capacity; ++i) {
        const rig& user = at(i);
        std::uint8_t* r = block.data() + 4 + i * record;
        r[form.flags] = user.enabled ? 1 : 0;
        if (packed) {
            for (std::size_t j = 0; j < 4; ++j)
                r[20 + j] = static_cast<std::uint8_t>((user.pass[2 * j + 1] << 4) | (user.pass[2 * j] - 0x30));
        } else {
            // Unpacked passwords are copied whole from offset 20; the caption is encoded from
            // offset 0.
            std::copy(user.pass.begin(), user.pass.end(), r + 20);
        }
        panel_text_encode(user.caption(), r, rig::caption_width);
        if (form.has_logon) {
            rig_put_u32(r + form.timeout, user.timeout);
            rig_put_u16(r + form.logon, rig_channel_code(user.logon));
        }
        // Each level's value is stored as one byte at the area's offset from form.levels.
        for (const rig_area_row& row : rig_area_rows)
            for (std::size_t k = 0; k < row.count; ++k)
                r[form.levels + row.record_offset + k] =
                    static_cast<std::uint8_t>(user.level(row.area, k)->find().value);
    }
    return block;
}

void rig_list::unpack(const version& v, const std::uint8_t* block)
{
    const rig_layout layout = rig_layout_of(v);
    const rig_record_form form = rig_form_of(layout);
    const std::uint32_t record = rig_record_size(layout);
    const bool packed = rig_packed_passwords(v);
    // The header fields are always replaced from the block.
    enabled = (block[0] & 1) != 0;
    auto_logon_user = block[1];
    logoff = rig_channel_from_code(rig_get_u16(block + 2));
    // Only the users the list already has are updated; records past size() are ignored.
    for (std::size_t i = 0; i < size() && i < capacity; ++i) {
        rig& user = at(i);
        const std::uint8_t* r = block + 4 + i * record;
        user.enabled = (r[form.flags] & 1) != 0;
        if (packed) {
            for (std::size_t j = 0; j < 4; ++j) {
                // The reverse of the packing: 0x21 gives '1' then '2'. Bytes from the eighth on
                // are set to the filler.
                user.pass[2 * j] = static_cast<std::uint8_t>('0' + (r[20 + j] & 15));
                user.pass[2 * j + 1] = static_cast<std::uint8_t>('0' + (r[20 + j] >> 4));
            }
            for (std::size_t k = 8; k < user.pass.size(); ++k)
                user.pass[k] = static_cast<std::uint8_t>(rig_password_filler[k]);
        } else {
            std::copy(r + 20, r + 36, user.pass.begin());
        }
        // In the short form, timeout and logon keep their current values.
        if (form.has_logon) {
            user.timeout = rig_get_u32(r + form.timeout);
            user.logon = rig_channel_from_code(rig_get_u16(r + form.logon));
        }
        // The caption is decoded and then stored in panel form through set_caption.
        user.set_caption(panel_text_decode(r, rig::caption_width));
        for (const rig_area_row& row : rig_area_rows)
            for (std::size_t k = 0; k < row.count; ++k)
                *user.level(row.area, k) = access_level(r[form.levels + row.record_offset + k]);
    }
}

void rig_list::do_write(protocol& pr)
{
    if (owner_ == nullptr)
        return;
    // The whole block is sent, including the records of list slots beyond the current users.
    const std::vector<std::uint8_t> block = pack(owner_->ver);
    pr.write_memory(block_address(*owner_), block.data(), static_cast<std::uint32_t>(block.size()));
}

void rig_list::do_read(protocol& pr)
{
    if (owner_ == nullptr)
        return;
    std::vector<std::uint8_t> block(rig_block_size(rig_layout_of(owner_->ver)));
    pr.read_memory(block_address(*owner_), block.data(), static_cast<std::uint32_t>(block.size()));
    unpack(owner_->ver, block.data());
}

void rig_list::do_verify(validator& report, protocol& pr)
{
    if (owner_ == nullptr)
        return;
    // The device's users are read into a copy of the configuration, so that the list read
    // has this list's users and the fields the layout does not carry keep their values.
    panel_root_copy copy(pr, *owner_);
    rig_list& device = copy.target().rigs;
    device.set_owner(&copy.target());
    device.read(pr);
    // Differences go to the report; the result is not used.
    compare(&report, device);
}

bool rig_list::compare(validator* report, const rig_list& other) const
{
    const validator::scope s(report, this, tr_utf8("rig_list", "Rigs"));
    bool ok = s.check(enabled == other.enabled, tr_utf8("rig_list", "Enabled"));
    // When the enabled flags differ, or the list is disabled, nothing else is compared.
    if (!ok || !enabled)
        return ok;
    ok = s.check(auto_logon_user == other.auto_logon_user, tr_utf8("rig_list", "Auto logon user")) && ok;
    ok = s.check(rig_same_channel(logoff, other.logoff), tr_utf8("rig_list", "Logoff")) && ok;
    ok = items_type::verify(report, other, this) && ok;
    return ok;
}

void rig_list::do_validate(validator& store)
{
    // A disabled list is not checked.
    if (!enabled)
        return;
    // Messages are attached to the owner panel when there is one, else to the list.
    const unit* object = owner_ != nullptr ? static_cast<const unit*>(owner_) : this;
    const std::string prefix = tr_format("validator", "%s: ", display_name());
    const auto report = [&](const std::string& text) { store.add(false, prefix + text, object, -1, validator::error); };

    // Every pair of enabled users is checked once; each pair with identical passwords gets its own
    // message.
    for (std::size_t i = 0; i < size(); ++i)
        for (std::size_t j = i + 1; j < size(); ++j)
            if (at(i).enabled && at(j).enabled && at(i).pass == at(j).pass)
                report(tr_format("validator", "Passes %s and %s equal", at(i).display_name(), at(j).display_name()));

    // 0 means no auto-logon user; others are 1-based, so 3 refers to at(2).
    if (auto_logon_user != 0) {
        // A number past the list (from a file, or up to 255 from a device) names a user that
        // cannot be enabled.
        if (auto_logon_user > size())
            report(tr_format("validator", "Autologon user %s must be enabled",
                             tr_format("rigs", "User %d", auto_logon_user)));
        else if (!at(auto_logon_user - 1).enabled)
            report(tr_format("validator", "Autologon user %s must be enabled", at(auto_logon_user - 1).display_name()));
    }

    if (std::none_of(begin(), end(), [](const rig& r) { return r.enabled; }))
        report(tr_utf8("validator", "All user are disabled"));

    const bool packed = rig_packed_passwords(owner_version());
    for (std::size_t i = 0; i < size(); ++i) {
        const rig& user = at(i);
        if (!user.enabled)
            continue;
        const int n = static_cast<int>(i) + 1;
        bool empty = true;
        for (std::size_t k = 0; k < user.pass.size(); ++k)
            empty = empty && (user.pass[k] == 0 || user.pass[k] == static_cast<std::uint8_t>(rig_password_filler[k]));
        if (empty)
            report(tr_format("validator", "User %d: Password not correct", n));
        // A panel that packs passwords needs the first eight bytes to be the digits '0' to '9'.
        if (packed
            && !std::all_of(user.pass.begin(), user.pass.begin() + 8, [](std::uint8_t c) { return c >= '0' && c <= '9'; }))
            report(tr_format("validator", "User %d: Password not correct", n));
        // A user's logon channel may not match the list's logoff channel by group and index.
        if (user.logon.is_valid() && logoff.is_valid() && rig_same_channel(user.logon, logoff))
            report(tr_format("validator", "User %d: Logon channel equels logoff", n));
    }
}
