/*
 * Moves values between the scheme editor's property sheet and the project. fill_element writes a
 * bound element's fields into the rows, and on_change sends each row edit either to the scheme's
 * own fields through change_scheme or to the bound element through apply_value. The row-to-field
 * tables (plain_rows_of, element_numbers, scheme_numbers) are rebuilt from the editor's row
 * pointers on every call, so the fill and the edits use the same pairing. Signal blockers wrap the
 * fills and echo writes, and change_depth_ counts nested on_change calls so only the outermost
 * edit pushes a history step.
 */
#include "gui/pages/schemes/msch_props_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/pages/schemes/msch_canvas.h"
#include "zelta7/panels/panel.h"
#include "zelta7/schemes/msch_enum_ops.h"
#include "zelta7/schemes/msch_screen.h"

#include <QSignalBlocker>

#include <algorithm>
#include <functional>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace {

using kinds = msch_element_definition;

// Bit of a limits byte that the separate break row controls. The other limit rows map to bits by
// their position in their list. For example, bit 6 gives the mask 0x40.
constexpr int break_bit = 6;
// Background colour written to an element when a regulator channel is chosen for it.
constexpr std::uint16_t regulator_valve_color = 0x0400;

// Narrows a stored number to what an int row can show. For example, a 32-bit unsigned width of
// 3000000000 shows as INT_MAX, 2147483647.
int clamp_int(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Negative values become 0 before widening. For example, a 1-based row at 0 gives 0 - 1 = -1,
// which is stored as 0.
std::uint32_t unsigned_of(const QVariant& v)
{
    return static_cast<std::uint32_t>(std::max(0, v.toInt()));
}

// These readers go through the row's own property manager, so they work on any row regardless of
// which manager created it.
std::string utf8_of(const QtProperty* p)
{
    return to_std_string(p->propertyManager()->value(p).toString());
}

bool bool_of(const QtProperty* p)
{
    return p->propertyManager()->value(p).toBool();
}

int int_of(const QtProperty* p)
{
    return p->propertyManager()->value(p).toInt();
}

// Sets or clears one bit and leaves the others as they are. With bit 6, on gives byte | 0x40 and
// off gives byte & 0xBF.
void set_bit(std::uint8_t& byte, int bit, bool on)
{
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    byte = static_cast<std::uint8_t>(on ? (byte | mask) : (byte & ~mask));
}

bool has_bit(std::uint8_t byte, int bit)
{
    return (byte >> bit) & 1u;
}

// A limits byte follows the one flag that changed: a bit the sheet has no row for (bit 7), or
// one whose row could not show the stored state, keeps what the project holds.
bool apply_limit_flag(std::uint8_t& byte, const QList<QtVariantProperty*>& flags, const QtProperty* brk,
    const QtProperty* p)
{
    // The break row is checked first because it is not in the flags list. Its bit is break_bit
    // whatever the list's length.
    if (p == brk) {
        set_bit(byte, break_bit, bool_of(p));
        return true;
    }
    // The row's position in the list is its bit number, so row 0 drives bit 0. A row from another
    // list returns false, so the caller can try other groups.
    const int i = flags.indexOf(static_cast<QtVariantProperty*>(const_cast<QtProperty*>(p)));
    if (i < 0)
        return false;
    set_bit(byte, i, bool_of(p));
    return true;
}

template <class Index>
int index_of(const QList<Index>& list, const QtProperty* p)
{
    // The cast to the list's element type is needed because QList::indexOf compares stored
    // elements. A row that is absent gives -1.
    return list.indexOf(static_cast<Index>(const_cast<QtProperty*>(p)));
}

// A picture of the panel's library chosen for a state record; the element grows to hold it.
void select_image(msch_element& e, std::string& name_field, image_data& image, const std::string& name)
{
    // The name is stored even when the library lookup below fails, so the row keeps showing what
    // was chosen.
    if (name_field != name)
        name_field = name;
    // An empty name drops the picture bytes but leaves the stored position and the element size
    // alone.
    if (name.empty()) {
        image.buf.clear();
        return;
    }
    const panel* p = find_parent_panel(e);
    // Without a parent panel, or with a name the library lacks, the previous bytes stay in place.
    if (p == nullptr)
        return;
    const auto& library = p->screens.mschs().images;
    const auto it = std::find_if(library.begin(), library.end(), [&](const library_image& i) { return i.name == name; });
    if (it == library.end())
        return;
    image.buf = it->data;
    image.x = it->x;
    image.y = it->y;
    // When either side is too small, both width and height take the picture's size. For example, a
    // 50×30 element and a 40×60 picture give 40×60.
    if (it->x > e.width || it->y > e.height) {
        e.width = it->x;
        e.height = it->y;
    }
}

// The rows that show one field of the element as the project holds it and write an edit
// straight back; the fill and the edits share them.
template <class T>
using field_rows = std::vector<std::pair<QtProperty*, T*>>;

// An enumeration row over a field of any table: the raw value the field holds, and the
// write of the row's entry into the field.
struct enum_row {
    // The row that shows the field.
    QtProperty* row;
    // Raw value the field held when the table was built; the fill shows this value.
    std::uint32_t value;
    // Captures the field by reference, so the row stays usable only while the element it was built
    // from exists.
    std::function<void(const msch_props_editor&)> apply;
};

template <class D>
enum_row enum_field(QtProperty* row, tagged_enum<D>& field)
{
    // The row's entry is read through enum_value<D> only when apply runs, so each edit takes the
    // row's current entry.
    return { row, field.value(), [row, &field](const msch_props_editor& s) { field = s.enum_value<D>(row); } };
}

// Flag, colour and enumeration rows whose edits need no handling beyond storing the value.
struct plain_rows {
    field_rows<bool> flags;
    field_rows<std::uint16_t> colors;
    std::vector<enum_row> enums;
};

plain_rows plain_rows_of(const msch_props_editor& s, msch_element& e)
{
    // The editor's row-group counts index the element's record arrays directly, so each array must
    // hold at least as many records as its row group has entries.
    plain_rows rows;
    rows.flags = {
        { s.transparent_prop, &e.transparent },
        { s.illuminate_limits_prop, &e.color_limits },
        { s.has_legend_prop, &e.trend.is_show_legend },
        { s.thick_trend_prop, &e.trend.is_thick_trend },
        { s.edit_prop, &e.edit },
        { s.dont_show_static_prop, &e.dont_show_static },
        { s.ban_hand_input_prop, &e.value_items.ban_hand_inp },
        { s.ban_arrow_input_prop, &e.value_items.ban_arrow_inp },
        { s.confirmation_button_prop, &e.confirm_button },
        { s.ref_num_prop, &e.is_ref_num },
        { s.ban_slider_input_prop, &e.ban_slider },
        { s.show_value_prop, &e.gauge_show_value },
        { s.show_legend_prop, &e.gauge_show_legend },
    };
    rows.colors = {
        { s.color_prop, &e.color },
        { s.background_color_prop, &e.bgcolor },
        { s.legend_color_prop, &e.legend_color },
        { s.grad_colors_prop, &e.grad_color },
        { s.gauge_disc_color_prop, &e.gauge_disc_color },
    };
    rows.enums = {
        enum_field(s.icon_prop, e.icon),
        enum_field(s.precision_prop, e.value_prec),
        enum_field(s.status_prop, e.status),
        enum_field(s.inversion_prop, e.invers),
        enum_field(s.period_prop, e.trend.period),
        enum_field(s.rotate_direction_prop, e.rotate_dir),
        enum_field(s.prec_input_prop, e.value_items.prec),
        enum_field(s.blocked_type_prop, e.button_states.blocked_type),
        enum_field(s.vertical_width_prop, e.vert_size),
        enum_field(s.legend_pos_prop, e.legend_pos),
        enum_field(s.param_type_prop, e.param_type),
        enum_field(s.interface_size_prop, e.iterf_type),
        enum_field(s.time_type_prop, e.time_type),
        enum_field(s.time_format_prop, e.time_format),
    };
    // At most four trend pens are paired, even when the sheet has more colour rows.
    for (int i = 0; i < s.trend_color_props.size() && i < 4; ++i)
        rows.colors.emplace_back(s.trend_color_props[i], &e.trend.chans[static_cast<std::size_t>(i)].color);
    // Each banner priority contributes one flag, two colour rows and one status enumeration.
    for (std::size_t i = 0; i < s.priorities.size(); ++i) {
        msch_banner_item& b = e.banner_items[i];
        rows.flags.emplace_back(s.priorities[i].transparent, &b.is_transparent);
        rows.colors.emplace_back(s.priorities[i].color, &b.color);
        rows.colors.emplace_back(s.priorities[i].back_color, &b.back_color);
        rows.enums.push_back(enum_field(s.priorities[i].status, b.status_type));
    }
    for (std::size_t i = 0; i < s.states.size(); ++i) {
        rows.colors.emplace_back(s.states[i].color, &e.button_states.items[i].color);
        rows.colors.emplace_back(s.states[i].back_color, &e.button_states.items[i].back_color);
    }
    for (std::size_t i = 0; i < s.looks.size(); ++i) {
        rows.colors.emplace_back(s.looks[i].color, &e.fan_states.items[i].color);
        rows.colors.emplace_back(s.looks[i].back_color, &e.fan_states.items[i].back_color);
    }
    for (std::size_t i = 0; i < s.image_states.size(); ++i) {
        rows.flags.emplace_back(s.image_states[i].use_ones, &e.image_states[i].use_one);
        rows.enums.push_back(enum_field(s.image_states[i].speeds, e.image_states[i].speed));
    }
    return rows;
}

// Writes the edit of a plain row into its field; false for every other row.
bool apply_plain_value(msch_props_editor& s, msch_element& e, QtProperty* p)
{
    // The table is rebuilt for each edit and searched in order: flags, then colours, then
    // enumerations. The first row that matches wins.
    const plain_rows rows = plain_rows_of(s, e);
    for (const auto& [row, field] : rows.flags)
        if (row == p) {
            *field = bool_of(p);
            return true;
        }
    for (const auto& [row, field] : rows.colors)
        if (row == p) {
            *field = s.color_value(p);
            return true;
        }
    for (const enum_row& r : rows.enums)
        if (r.row == p) {
            r.apply(s);
            return true;
        }
    return false;
}

// The repeated texts of a value list. A name or value changes alone, so that the other pairs
// keep what the project holds. The number texts are all taken from the rows, as typed, and
// the element gets the first ones sorted: the rows keep the order the user types in until the
// next binding, and the fill shows every stored text exactly, so nothing is lost.
bool apply_list_value(msch_props_editor& s, msch_element& e, QtProperty* p)
{
    msch_element_value_items& items = e.value_items;
    // Only pairs that exist in both the rows and the element are considered. Names pass through
    // to_panel_text; values are stored as typed.
    for (int i = 0; i < s.name_value_props.size() && i < static_cast<int>(items.items.size()); ++i) {
        msch_value_item& item = items.items[static_cast<std::size_t>(i)];
        if (p == s.name_value_props[i].first) {
            item.name = to_panel_text(utf8_of(p));
            return true;
        }
        if (p == s.name_value_props[i].second) {
            item.value = utf8_of(p);
            return true;
        }
    }
    // Rows other than number rows are left for the next handler.
    if (index_of(s.number_props, p) < 0)
        return false;
    // The numbers are rewritten and sorted on a copy and assigned in one step, so the element
    // never holds a half-sorted list.
    msch_element_value_items sorted = items;
    for (int i = 0; i < s.number_props.size() && i < static_cast<int>(sorted.numbers.size()); ++i)
        sorted.numbers[static_cast<std::size_t>(i)] = utf8_of(s.number_props[i]);
    sort_number_texts(sorted);
    items = sorted;
    return true;
}

// The state records of banners, buttons, fans and pictures, and the button's own fields.
bool apply_state_value(msch_props_editor& s, msch_element& e, QtProperty* p)
{
    for (std::size_t i = 0; i < s.priorities.size(); ++i) {
        const auto& pr = s.priorities[i];
        msch_banner_item& b = e.banner_items[i];
        // Each priority's limit rows are tried first, then its font size, messages and picture.
        if (apply_limit_flag(b.lims, s.priority_limit_props[static_cast<int>(i)], pr.break_, p))
            return true;
        if (p == pr.font_size)
            b.font_size = static_cast<std::uint8_t>(std::max(0, int_of(p) - 1));
        else if (p == pr.message[0])
            b.text1 = to_panel_text(utf8_of(p));
        else if (p == pr.message[1])
            b.text2 = to_panel_text(utf8_of(p));
        else if (p == pr.image)
            select_image(e, b.ipath, b.image, to_std_string(s.imagepath_value(p)));
        else
            continue;
        return true;
    }
    for (std::size_t i = 0; i < s.states.size(); ++i) {
        msch_button_state& b = e.button_states.items[i];
        if (p == s.states[i].text)
            b.set_text(to_panel_text(utf8_of(p)));
        else if (p == s.states[i].image)
            select_image(e, b.ipath, b.image, to_std_string(s.imagepath_value(p)));
        else
            continue;
        return true;
    }
    // A picture state has two independent name/picture pairs, image1 and image2.
    for (std::size_t i = 0; i < s.image_states.size(); ++i) {
        const auto& is = s.image_states[i];
        msch_image_state& st = e.image_states[i];
        if (p == is.value)
            st.value = utf8_of(p);
        else if (p == is.image1)
            select_image(e, st.ipath, st.image, to_std_string(s.imagepath_value(p)));
        else if (p == is.image2)
            select_image(e, st.ipath2, st.image2, to_std_string(s.imagepath_value(p)));
        else
            continue;
        return true;
    }

    // Both buttons share this handling. Turning either one on also turns on edit and writes that
    // to the edit row without a blocker.
    if (p == s.move_button_prop || p == s.mnemo_button_prop) {
        const bool on = bool_of(p);
        (p == s.move_button_prop ? e.move_button : e.mnemo_button) = on;
        if (on) {
            e.edit = true;
            s.setValue(s.edit_prop, true);
        }
    } else if (p == s.button_mode_prop) {
        // The row's entry index is mapped to a definition through the ordered definitions list.
        e.butt_mode = from_index<msch_button_mode_definition>(
            int_of(p), tagged_enum_traits<msch_button_mode_definition>::definitions());
        // Any mode other than button clears move_button in the element only; the move button row
        // is not rewritten here.
        if (e.butt_mode.value() != msch_button_mode_definition::button)
            e.move_button = false;
    } else if (p == s.button_move_mode_prop) {
        e.butt_move_mode = from_index<msch_button_move_mode_definition>(
            int_of(p), tagged_enum_traits<msch_button_move_mode_definition>::definitions());
    } else if (p == s.button_move_num_prop) {
        // Number rows count from 1 and the stored values from 0, so row 1 stores 0.
        e.butt_move_num = unsigned_of(int_of(p) - 1);
    } else if (p == s.button_mnemo_num_prop) {
        e.butt_mnemo_num = unsigned_of(int_of(p) - 1);
    } else if (p == s.mnemo_x_prop) {
        e.mnemo_x = unsigned_of(s.value(p));
    } else if (p == s.mnemo_y_prop) {
        e.mnemo_y = unsigned_of(s.value(p));
    } else if (p == s.ref_channel_prop) {
        e.ref_chan = s.signal_value(p);
    } else if (p == s.edit_channel_prop) {
        e.edit_chan = s.signal_value(p);
        // An edit channel that is not valid resets the blocked type to 0, both in the element and
        // in its row.
        if (!e.edit_chan.is_valid()) {
            e.button_states.blocked_type = 0;
            s.set_enum_value(s.blocked_type_prop, 0);
        }
    } else if (p == s.hide_elems_prop) {
        e.hide_elems = s.signal_value(p);
    } else {
        return false;
    }
    return true;
}

bool apply_value(msch_props_editor& s, msch_element& e, QtProperty* p)
{
    // The kind is read before any edit, so the gauge rule below uses the kind the element had when
    // the edit arrived.
    const std::uint32_t kind = e.type.value();
    // An empty branch means the row was handled and the function returns true.
    if (apply_plain_value(s, e, p)) {
    } else if (p == s.type_prop) {
        const int entry = int_of(p);
        // Entry -1, meaning no selection, is ignored. Entry 0 becomes kind 1, matching
        // fill_element, which shows entry kind - 1; the size then goes back to the kind's default.
        if (entry >= 0) {
            e.type = msch_kind(static_cast<std::uint32_t>(entry) + 1);
            e.set_default_size();
        }
    } else if (p == s.x_prop) {
        e.left = int_of(p);
    } else if (p == s.y_prop) {
        e.top = int_of(p);
    } else if (p == s.width_prop) {
        e.width = unsigned_of(s.value(p));
    } else if (p == s.height_prop) {
        const std::uint32_t h = unsigned_of(s.value(p));
        if (kind == kinds::gauge) {
            // A gauge stays as wide as its dial grows.
            const long long w = static_cast<long long>(e.width) + h - static_cast<long long>(e.height);
            e.width = static_cast<std::uint32_t>(std::max(0LL, w));
        }
        e.height = h;
    } else if (p == s.channel_prop) {
        const cnumber r = s.signal_value(p);
        // Choosing a channel adjusts the element to it. A regulator gets the valve icon and the
        // regulator colour. A DI channel on a button sets button mode. A DO channel sets status 1
        // on a valve and turns a sensor into a pump. Any other channel gets the sensor icon.
        if (r.group == cnumber::regulator_code) {
            e.icon = msch_icon_definition::valve;
            e.bgcolor = regulator_valve_color;
        } else if (r.is_di() && kind == kinds::button) {
            e.butt_mode = msch_button_mode_definition::button;
        } else if (r.is_do()) {
            if (e.icon.value() == msch_icon_definition::valve)
                e.status = 1;
            else if (e.icon.value() == msch_icon_definition::sensor)
                e.icon = msch_icon_definition::pump;
        } else {
            e.icon = msch_icon_definition::sensor;
        }
        // The channel is stored after the checks above, which only read the new reference r.
        e.channel = r;
    } else if (p == s.digits_prop) {
        e.digits = unsigned_of(s.value(p));
    } else if (p == s.text_prop) {
        e.set_banner_text(utf8_of(p));
    } else if (p == s.font_size_prop) {
        e.font_size = static_cast<std::uint8_t>(std::max(0, int_of(p) - 1));
    } else if (p == s.direction_prop) {
        e.dir = s.enum_value<msch_dir_definition>(p);
        {
            // New captions only: the bar keeps its legend where it was.
            const QSignalBlocker blocked(&s);
            s.offer_legend_captions(e.dir.value());
            s.set_enum_value(s.legend_pos_prop, e.legend_pos.value());
        }
        // For a cbar, directions 1 and 3 force the list type to none, both in the element and in
        // its row.
        if (kind == kinds::cbar && (e.dir.value() == 1 || e.dir.value() == 3)) {
            e.value_items.type = msch_list_type_definition::none;
            s.set_enum_value(s.list_type_prop, msch_list_type_definition::none);
        }
    } else if (apply_limit_flag(e.limits, s.limit_props, s.break_prop, p)) {
    } else if (const int pen = index_of(s.trend_channel_props, p); pen >= 0 && pen < 4) {
        const std::int32_t flat = s.signal_value(p).flat_index();
        e.trend.chans[static_cast<std::size_t>(pen)].chan = static_cast<std::uint32_t>(flat);
    } else if (p == s.list_type_prop) {
        e.value_items.type = s.enum_value<msch_list_type_definition>(p);
        // Any list type other than none clears the arrow-input ban.
        if (e.value_items.type.value() != msch_list_type_definition::none)
            e.value_items.ban_arrow_inp = false;
    } else if (p == s.elems_count_prop) {
        e.value_items.count = unsigned_of(s.value(p));
    } else if (!apply_list_value(s, e, p) && !apply_state_value(s, e, p)) {
        return false;
    }
    return true;
}

using number_rows = std::vector<std::pair<QtProperty*, long long>>;

// The integer rows of an element and the numbers they show (stored one less where the panel
// counts from 0).
number_rows element_numbers(const msch_props_editor& s, const msch_element& e)
{
    // Adding 1LL widens before adding, so a uint8 font size of 255 shows as 256 rather than
    // wrapping to 0.
    number_rows rows = {
        { s.x_prop, e.left },
        { s.y_prop, e.top },
        { s.width_prop, e.width },
        { s.height_prop, e.height },
        { s.digits_prop, e.digits },
        { s.font_size_prop, e.font_size + 1LL },
        { s.elems_count_prop, e.value_items.count },
        { s.button_move_num_prop, e.butt_move_num + 1LL },
        { s.button_mnemo_num_prop, e.butt_mnemo_num + 1LL },
        { s.mnemo_x_prop, e.mnemo_x },
        { s.mnemo_y_prop, e.mnemo_y },
    };
    for (std::size_t i = 0; i < s.priorities.size(); ++i)
        rows.emplace_back(s.priorities[i].font_size, e.banner_items[i].font_size + 1LL);
    return rows;
}

number_rows scheme_numbers(const msch_props_editor& s, const msch_screen& sc)
{
    return {
        { s.offset_x_prop, sc.off_x },
        { s.offset_y_prop, sc.off_y },
        { s.step_x_prop, sc.step_x },
        { s.step_y_prop, sc.step_y },
        { s.size_x_prop, sc.face_size_x },
        { s.size_y_prop, sc.face_size_y },
    };
}

std::optional<long long> stored_int(const msch_props_editor& s, const QtProperty* p)
{
    // When a scheme is bound, its rows take precedence; with nothing bound, no row has a stored
    // number.
    const number_rows rows = s.screen != nullptr ? scheme_numbers(s, *s.screen)
        : s.element != nullptr                   ? element_numbers(s, *s.element)
                                                 : number_rows();
    for (const auto& [row, v] : rows)
        if (row == p)
            return v;
    return std::nullopt;
}

// A row whose range no longer holds the stored number shows the nearest bound; that is no
// edit, and the project keeps its number until the user changes the row.
bool is_range_clamp(const msch_props_editor& s, const QtProperty* p, const QVariant& v)
{
    // Only integer rows are ever clamped, so other types are always real edits.
    if (s.propertyType(p) != QVariant::Int)
        return false;
    const std::optional<long long> stored = stored_int(s, p);
    if (!stored)
        return false;
    const long long lo = s.attributeValue(p, QStringLiteral("minimum")).toInt();
    const long long hi = s.attributeValue(p, QStringLiteral("maximum")).toInt();
    // A stored number inside the range means the value came from the user.
    if (*stored >= lo && *stored <= hi)
        return false;
    // max(lo, hi) keeps std::clamp valid if a range is inverted. For example, stored 5000 with a
    // maximum of 2000 shows 2000, and that value arriving here is ignored.
    return v.toInt() == std::clamp(*stored, lo, std::max(lo, hi));
}

// The picture is the scheme's only when it was imported: a cancelled question or a file that
// is no picture leaves the name, the bytes and the canvas as they were, and the row shows the
// name again. Whether the scheme changed (an empty path removes the picture).
bool import_background_file(msch_props_editor& s, QtProperty* p)
{
    // Requires a bound scheme, which on_change checks before calling change_scheme.
    msch_screen& sc = *s.screen;
    const QString path = s.filepath_value(p);
    const std::string old_name = sc.bg_image_name;
    const std::vector<std::uint8_t> old_bytes = sc.bg_image;
    // The name is rewritten under a blocker so that restoring it does not come back as a new edit.
    const auto show_old_name = [&] {
        const QSignalBlocker blocked(&s);
        s.set_filepath_value(p, to_qstring(old_name));
    };
    bool ok = false;
    // If the import throws, the row gets the old name back before the exception goes on.
    try {
        ok = s.canvas != nullptr && s.canvas->import_background(path);
    } catch (...) {
        show_old_name();
        throw;
    }
    if (ok) {
        sc.bg_image_name = to_std_string(path);
    } else if (!path.isEmpty()) {
        if (sc.bg_image != old_bytes) {
            sc.bg_image = old_bytes;
            s.canvas->load_background(sc.bg_image);
        }
        sc.bg_image_name = old_name;
        show_old_name();
    }
    // Emitted on every path that does not throw, so the page can refresh its save button.
    emit s.canvas_image_changed();
    // An empty path counts as a change even though nothing was imported.
    return ok || path.isEmpty();
}

void change_scheme(msch_props_editor& s, QtProperty* p, const QVariant& v)
{
    msch_screen& sc = *s.screen;
    bool changed = false;
    // Only a value that differs from the stored one sets changed, so repeated identical signals
    // cause no refresh.
    const auto assign = [&changed](auto& field, auto value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    if (p == s.background_color_prop) {
        assign(sc.color, s.color_value(p));
    } else if (p == s.background_file_prop) {
        changed = import_background_file(s, p);
    } else if (p == s.show_borders_prop) {
        assign(sc.show_borders, v.toBool());
    } else if (p == s.grid_prop) {
        assign(sc.is_grid, v.toBool());
    } else if (p == s.magnete_prop) {
        assign(sc.is_magnete, v.toBool());
    } else if (p == s.offset_x_prop) {
        assign(sc.off_x, v.toInt());
    } else if (p == s.offset_y_prop) {
        assign(sc.off_y, v.toInt());
    } else if (p == s.step_x_prop) {
        assign(sc.step_x, unsigned_of(v));
    } else if (p == s.step_y_prop) {
        assign(sc.step_y, unsigned_of(v));
    } else if (p == s.grid_color_prop) {
        assign(sc.grid_color, s.enum_value<msch_grid_color_definition>(p).value());
    } else if (p == s.grid_style_prop) {
        assign(sc.grid_style, s.enum_value<msch_grid_style_definition>(p).value());
    } else if (p == s.size_x_prop || p == s.size_y_prop) {
        const bool across = p == s.size_x_prop;
        const long long size = unsigned_of(v);
        // Signed: an element left of or above the frame must not make every size too small.
        for (const msch_element& e : sc) {
            // Each element's right or bottom edge is computed in long long. For example, left 100
            // and width 50 end at 150, so a size of 140 is refused.
            const long long end = across ? e.left + static_cast<long long>(e.width) : e.top + static_cast<long long>(e.height);
            if (size < end) {
                // A refused size puts the stored size back in the row without a blocker and
                // returns without marking a change.
                s.setValue(p, clamp_int(across ? sc.face_size_x : sc.face_size_y));
                return;
            }
        }
        assign(across ? sc.face_size_x : sc.face_size_y, static_cast<std::uint32_t>(size));
    }
    // Only a real change refreshes the sheet and resizes the canvas.
    if (!changed)
        return;
    s.update_properties();
    if (s.canvas != nullptr)
        s.canvas->update_size();
}

} // namespace

// ---- element to sheet --------------------------------------------------------------------

void msch_props_editor::fill_element()
{
    if (element == nullptr)
        return;
    msch_element& e = *element;
    const std::uint32_t kind = e.type.value();
    // Integer rows and the values they stand for: the ranges of the bound element are only
    // known after update_properties, and a value clamped into the previous element's range
    // must not stay on show.
    number_rows ints;
    {
        // The blocker keeps every write in this block from reaching on_change as a user edit.
        const QSignalBlocker blocked(this);
        e.type.find();
        offer_element_choices();
        // The entry is kind - 1, which apply_value undoes with + 1.
        show_enum_entry(type_prop, static_cast<int>(kind) - 1);

        // Gauges need at least 40 pixels per side; every other kind needs 2.
        const int least = kind == kinds::gauge ? 40 : 2;
        setAttribute(width_prop, QStringLiteral("minimum"), least);
        setAttribute(height_prop, QStringLiteral("minimum"), least);
        // The numbers are kept for the second pass after update_properties.
        ints = element_numbers(*this, e);
        for (const auto& [p, v] : ints)
            setValue(p, clamp_int(v));
        // Texts outside a row's pattern are shown as the project holds them; the pattern
        // still bounds what the user types.
        const auto show_text = [&](QtProperty* p, const std::string& text) {
            const QString shown = to_qstring(text);
            setValue(p, shown);
            // If the row accepted the text, nothing more is needed. Otherwise the pattern is
            // lifted for one write and then put back.
            if (value(p).toString() == shown)
                return;
            const QVariant pattern = attributeValue(p, QStringLiteral("regExp"));
            setAttribute(p, QStringLiteral("regExp"), QRegExp());
            setValue(p, shown);
            setAttribute(p, QStringLiteral("regExp"), pattern);
        };

        const plain_rows plain = plain_rows_of(*this, e);
        for (const auto& [p, field] : plain.flags)
            setValue(p, *field);
        for (const auto& [p, field] : plain.colors)
            set_color_value(p, *field);
        for (const enum_row& r : plain.enums)
            set_enum_value(r.row, r.value);

        set_signal_value(channel_prop, e.channel);
        show_text(text_prop, e.banner_text);
        set_enum_value(direction_prop, e.dir.value());
        // Limit rows take bits by position, and the break row takes break_bit.
        for (int i = 0; i < limit_props.size(); ++i)
            setValue(limit_props[i], has_bit(e.limits, i));
        setValue(break_prop, has_bit(e.limits, break_bit));

        // Stored flat indexes are turned back into channel references for at most four pens.
        for (int i = 0; i < trend_channel_props.size() && i < 4; ++i)
            set_signal_value(trend_channel_props[i], cnumber::from_flat_index(e.trend.chans[static_cast<std::size_t>(i)].chan));

        const msch_element_value_items& items = e.value_items;
        set_enum_value(list_type_prop, items.type.value());
        for (int i = 0; i < name_value_props.size() && i < static_cast<int>(items.items.size()); ++i) {
            show_text(name_value_props[i].first, items.items[static_cast<std::size_t>(i)].name);
            show_text(name_value_props[i].second, items.items[static_cast<std::size_t>(i)].value);
        }
        for (int i = 0; i < number_props.size() && i < static_cast<int>(items.numbers.size()); ++i)
            show_text(number_props[i], items.numbers[static_cast<std::size_t>(i)]);

        for (std::size_t i = 0; i < priorities.size(); ++i) {
            const priority_props& pr = priorities[i];
            const msch_banner_item& b = e.banner_items[i];
            const QList<prop>& flags = priority_limit_props[static_cast<int>(i)];
            for (int f = 0; f < flags.size(); ++f)
                setValue(flags[f], has_bit(b.lims, f));
            setValue(pr.break_, has_bit(b.lims, break_bit));
            show_text(pr.message[0], b.text1);
            show_text(pr.message[1], b.text2);
            set_imagepath_value(pr.image, to_qstring(b.ipath));
        }

        setValue(move_button_prop, e.move_button);
        setValue(mnemo_button_prop, e.mnemo_button);
        show_enum_entry(button_mode_prop, index_in(e.butt_mode, tagged_enum_traits<msch_button_mode_definition>::definitions()));
        show_enum_entry(button_move_mode_prop,
            index_in(e.butt_move_mode, tagged_enum_traits<msch_button_move_mode_definition>::definitions()));
        for (std::size_t i = 0; i < states.size(); ++i) {
            const msch_button_state& b = e.button_states.items[i];
            show_text(states[i].text, b.text);
            set_imagepath_value(states[i].image, to_qstring(b.ipath));
        }
        set_signal_value(ref_channel_prop, e.ref_chan);
        set_signal_value(edit_channel_prop, e.edit_chan);

        // The first two states of a discrete channel stand for its two values whatever the
        // record holds.
        const bool discrete = e.channel.is_di() || e.channel.is_do();
        for (std::size_t i = 0; i < image_states.size(); ++i) {
            const image_state_props& is = image_states[i];
            const msch_image_state& st = e.image_states[i];
            show_text(is.value, discrete && i < 2 ? std::string(i == 0 ? "0" : "1") : st.value);
            set_imagepath_value(is.image1, to_qstring(st.ipath));
            set_imagepath_value(is.image2, to_qstring(st.ipath2));
        }

        set_signal_value(hide_elems_prop, e.hide_elems);

        // The parent panel is passed to the sheet, which can be null.
        set_panel(find_parent_panel(e));
    }
    // Called outside the blocker, so the ranges of the new element's rows are set.
    update_properties();

    bool reclamped = false;
    {
        const QSignalBlocker blocked(this);
        // For example, if the previous element's range capped width at 100 and the new element is
        // 300 wide within a range up to 2000, the row goes from 100 to 300.
        for (const auto& [p, v] : ints) {
            const long long lo = attributeValue(p, QStringLiteral("minimum")).toInt();
            const long long hi = attributeValue(p, QStringLiteral("maximum")).toInt();
            const int shown = clamp_int(std::clamp(v, lo, std::max(lo, hi)));
            if (value(p).toInt() != shown) {
                setValue(p, shown);
                reclamped = true;
            }
        }
    }
    // The sheet is refreshed a second time only if a row actually moved.
    if (reclamped)
        update_properties();
}

void msch_props_editor::update_geometry()
{
    if (element == nullptr)
        return;
    // The canvas has recorded the move itself; the rows only follow it.
    const QSignalBlocker blocked(this);
    // x and y are written as they are; width and height pass through clamp_int because they are
    // unsigned.
    setValue(x_prop, element->left);
    setValue(y_prop, element->top);
    setValue(width_prop, clamp_int(element->width));
    setValue(height_prop, clamp_int(element->height));
}

// ---- edits -------------------------------------------------------------------------------

void msch_props_editor::apply_element_property(msch_element& e, QtProperty* p)
{
    // Writes the field alone, with no reload, canvas update or history step.
    apply_value(*this, e, p);
}

void msch_props_editor::on_change(QtProperty* p, const QVariant& v)
{
    // Null rows and values produced by the sheet's own range clamping are not edits.
    if (p == nullptr || is_range_clamp(*this, p, v))
        return;
    // A bound scheme takes precedence over an element.
    if (screen != nullptr) {
        change_scheme(*this, p, v);
        return;
    }
    if (element == nullptr)
        return;
    // The pointer is kept because bind below can change element.
    msch_element* e = element;
    // Values this handling sets itself come back here at once; the edit stays one undo step.
    ++change_depth_;
    // The destructor decrements on every path, including the early return when no handler claims
    // the row.
    struct leave {
        int& depth;
        ~leave() { --depth; }
    } const left { change_depth_ };
    const bool outermost = change_depth_ == 1;

    // The rectangle's parts carry the edit; the rectangle itself is no field.
    if (!apply_value(*this, *e, p))
        return;
    bool reload = false;
    if (p == type_prop) {
        // The channel follows the new kind before the step is recorded.
        const std::uint32_t bit = reference_kind_bit(e->channel);
        // If the new kind's channel row does not accept the current reference kind, the channel is
        // reset to the one a fresh element of that kind starts with.
        if (bit != 0 && (bit & reference_mask(channel_prop)) == 0)
            e->channel = msch_element(e->type.value()).channel;
        reload = true;
    } else if (p == channel_prop || p == icon_prop || p == interface_size_prop || p == ref_channel_prop) {
        reload = true;
    } else if (p == font_size_prop || p == digits_prop) {
        // The element's current size is written back into its rows. These writes are unblocked, so
        // they come back as nested edits.
        setValue(height_prop, clamp_int(e->height));
        setValue(width_prop, clamp_int(e->width));
    } else if (p == width_prop) {
        // The sheet is rebound only when the stored value differs from the row. For example, a
        // width row at -5 is stored as 0, so 0 != -5 reloads the row.
        reload = static_cast<long long>(e->width) != int_of(p);
    } else if (p == height_prop) {
        reload = static_cast<long long>(e->height) != int_of(p);
    } else if (p == x_prop) {
        reload = e->left != int_of(p);
    } else if (p == y_prop) {
        reload = e->top != int_of(p);
    } else if (p == move_button_prop && canvas != nullptr) {
        // The move button also changes how the element is listed, so the canvas announces the
        // element as changed.
        emit canvas->element_changed(e);
    }
    if (reload) {
        bind(e);
        load(*e);
    }
    update_properties();
    if (canvas != nullptr)
        canvas->update_size();
    // The canvas fits the element to its kind; the rows show what it holds now.
    if (element == e)
        update_geometry();
    // Only the outermost call records history, so nested writes stay in the same step.
    if (outermost && canvas != nullptr)
        canvas->push_history();
}
