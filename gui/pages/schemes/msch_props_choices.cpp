/*
 * Chooses which rows of each enumeration table the bound element's combo boxes offer, and hands
 * them to the sheet. The free functions pick a table range from the panel's device type and
 * version, the element's kind and its channel. offer_element_choices reads the type and version
 * from the canvas, or uses 0 and -1 when there is none, and applies every range. Legend captions
 * are set on their own because they depend only on the direction.
 */
#include "gui/pages/schemes/msch_props_choices.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/schemes/msch_canvas.h"
#include "gui/pages/schemes/msch_props_editor.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/schemes/msch_element.h"

namespace {

// The range points into the table that definitions() returns, from its first row to one past its
// last, so no rows are copied.
template <class D>
msch_row_range whole_table()
{
    const auto& rows = tagged_enum_traits<D>::definitions();
    return { rows.data(), rows.data() + rows.size() };
}

} // namespace

msch_row_range msch_type_choices(std::uint32_t device_type)
{
    // Any other type, including 0 when the sheet has no canvas, gets the basic list.
    return device_type == device_code::panel_1601 ? msch_element_kinds() : msch_element_kinds_basic();
}

msch_row_range msch_icon_choices(int version, const cnumber& channel)
{
    // A version of -1, given when there is no canvas, is below 73 and so gets the pump and valve
    // table.
    if (version < 73)
        return whole_table<msch_icon_choices_pump_valve>();
    // The empty reference is no discrete output and falls to the sensor.
    if (channel.is_do())
        return whole_table<msch_icon_choices_three>();
    if (channel.is_regulator())
        return whole_table<msch_icon_choices_valve>();
    return whole_table<msch_icon_choices_sensor>();
}

msch_row_range msch_status_choices(std::uint32_t kind, int version)
{
    // Without a canvas the version is -1, so a banner gets the whole table here, unlike its
    // priorities.
    if (kind == msch_element_definition::banner && version >= 71)
        return whole_table<msch_status_choices_formula>();
    return whole_table<msch_status_definition>();
}

msch_row_range msch_priority_status_choices(std::uint32_t kind)
{
    if (kind == msch_element_definition::banner)
        return whole_table<msch_status_choices_formula>();
    return whole_table<msch_status_definition>();
}

msch_row_range msch_list_type_captions(std::uint32_t kind)
{
    if (kind == msch_element_definition::cbar || kind == msch_element_definition::cvalue)
        return whole_table<msch_list_type_choices_number>();
    return whole_table<msch_list_type_definition>();
}

QStringList msch_legend_pos_captions(std::uint32_t direction)
{
    // Captions are translated in the sheet's own context, so they share translations with its
    // other rows.
    const auto text = [](const char* source) { return to_qstring(tr_utf8("msch_props_editor", source)); };
    // Right (1) and left (3) put the legend beside the bar, up and down above or below it.
    if (direction == 1 || direction == 3)
        return { text("leftt"), text("rightt") };
    return { text("downn"), text("upp") };
}

void msch_props_editor::offer_element_choices()
{
    if (!element)
        return;
    const std::uint32_t device_type = canvas ? canvas->panel_type() : 0;
    const int version = canvas ? canvas->panel_version() : -1;
    const std::uint32_t kind = element->type.value();
    set_enum_names_icons(type_prop, msch_type_choices(device_type), QString::fromLatin1(msch_enum_icon_path));
    set_enum_choices(icon_prop, msch_icon_choices(version, element->channel));
    set_enum_choices(status_prop, msch_status_choices(kind, version));
    for (const priority_props& pr : priorities)
        set_enum_choices(pr.status, msch_priority_status_choices(kind));
    set_enum_names(list_type_prop, msch_list_type_captions(kind));
    set_enum_choices(blocked_type_prop, tagged_enum_traits<msch_block_type_definition>::definitions());
    offer_legend_captions(element->dir.value());
}

void msch_props_editor::offer_legend_captions(std::uint32_t direction)
{
    // Only the captions change and the row keeps its value; both lists have two entries, so its
    // index stays in range.
    legend_pos_prop->propertyManager()->setAttribute(
        legend_pos_prop, QStringLiteral("enumNames"), msch_legend_pos_captions(direction));
}
