/*
 * Builds every row the scheme sheet can show, once. Each caption is translated in one context,
 * integer rows get their bounds, text rows a length or number pattern, and enumerations their full
 * tables. Repeated rows go into lists whose index follows the caption's number. Grouped rows are
 * created first and then placed under their group in a fixed display order. The valueChanged
 * connection is made last, so values set while building never reach on_change. Binding later
 * decides which rows show and narrows the choices.
 */
#include "gui/pages/schemes/msch_props_editor.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/schemes/msch_props_choices.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/panels/trend_period.h"
#include "zelta7/schemes/msch_enums.h"

#include <QRegExp>

namespace {

// This is the same context string that the choices file passes, so a caption looked up in either
// place finds the same translation.
const char sheet_context[] = "msch_props_editor";

QString sheet_caption(const char* source)
{
    return to_qstring(tr_utf8(sheet_context, source));
}

// The number goes in after translation, so a translation keeps %1 where it belongs.
QString sheet_caption(const char* source, int number)
{
    // For "Trend %1" and 2, the translated text gets 2 in place of its %1, which gives "Trend 2"
    // when there is no translation.
    return sheet_caption(source).arg(number);
}

QRegExp sheet_pattern(const QString& expression)
{
    // The match is case-sensitive and uses Qt's full regular-expression syntax, not wildcards.
    return QRegExp(expression, Qt::CaseSensitive, QRegExp::RegExp);
}

// At most n characters of any kind.
QRegExp sheet_length_limit(int n)
{
    // For 14 the pattern is ".{0,14}", which also matches an empty text.
    return sheet_pattern(QStringLiteral(".{0,%1}").arg(n));
}

// A panel number: optional sign, five digits at most, at most four after the point.
QRegExp sheet_number_pattern()
{
    return sheet_pattern(decimal_regexp(3, 5));
}

template <class D>
const auto& sheet_table()
{
    // The caller gets the definitions table itself, not a copy.
    return tagged_enum_traits<D>::definitions();
}

} // namespace

msch_props_editor::msch_props_editor(object_props* browser, msch_screen_editor* page)
    : props_editor(browser), page(page), browser_(browser)
{
    // These are the type ids for addProperty: the first four are QVariant's own, and the rest come
    // from the property manager and its helpers.
    const int boolean = QVariant::Bool;
    const int integer = QVariant::Int;
    const int text = QVariant::String;
    const int rect = QVariant::Rect;
    const int group = groupTypeId();
    const int enumeration = enumTypeId();
    const int colour = color_type_id();
    const int reference = cnumber_type_id();
    const int file = filepath_type_id();
    const int image = imagepath_type_id();
    const auto add = [this](int type, const char* source) { return addProperty(type, sheet_caption(source)); };
    // The lambda is generic, so any enumeration table can supply the entries of a new row.
    const auto choices = [this](const char* source, const auto& rows) {
        return add_enum_property(sheet_caption(source), rows);
    };
    const auto set_pattern = [](prop p, const QRegExp& rx) { p->setAttribute(QStringLiteral("regExp"), rx); };
    // A text the panel shows: its editor blanks control characters as they come.
    const auto set_panel_text = [&set_pattern](prop p, int length) {
        set_pattern(p, sheet_length_limit(length));
        p->setAttribute(QStringLiteral("panelText"), true);
    };
    // The six flags of a "Limits" group, then its "Break".
    const auto add_limits = [&](prop limits, QList<prop>& flags) {
        // One flag is made per limit row, in the table's order, so flags[i] stands for row i; each
        // flag goes into both the group and the list.
        for (const tagged_enum_row& row : limit_definition::values()) {
            prop flag = add(boolean, row.caption.c_str());
            limits->addSubProperty(flag);
            flags.append(flag);
        }
        // "Break" sits under the group after the flags but is kept out of the list.
        prop brk = add(boolean, "Break");
        limits->addSubProperty(brk);
        return brk;
    };

    type_prop = add(enumeration, "Type");
    // Every kind is offered here; offer_element_choices narrows the list to the bound panel's
    // kinds before a value is set.
    set_enum_names_icons(type_prop, msch_element_kinds(), QString::fromLatin1(msch_enum_icon_path));
    geometry_prop = add(rect, "Geometry");
    {
        // The rectangle row creates its own parts; they are mapped in order to x, y, width and
        // height and renamed with translated captions. If there are fewer than four parts, the
        // remaining handles stay null.
        const QList<QtProperty*> parts = geometry_prop->subProperties();
        prop* handles[] = { &x_prop, &y_prop, &width_prop, &height_prop };
        const char* names[] = { "X", "Y", "Width", "Height" };
        for (int i = 0; i < 4 && i < parts.size(); ++i) {
            *handles[i] = variantProperty(parts[i]);
            parts[i]->setPropertyName(sheet_caption(names[i]));
        }
    }
    color_prop = add(colour, "Color");
    background_color_prop = add(colour, "Background color");
    transparent_prop = add(boolean, "Transparent");
    channel_prop = add(reference, "Channel");
    icon_prop = choices("icon", sheet_table<msch_icon_definition>());
    digits_prop = add(integer, "Digits");
    // Digits run from 3 to 8 and font size from 1 to 7.
    set_range(digits_prop, 3, 8);
    precision_prop = choices("Precision", sheet_table<msch_value_prec_definition>());
    text_prop = add(text, "Text");
    // An element's text holds at most 14 characters; names allow 15, and message and state lines
    // allow 19.
    set_panel_text(text_prop, 14);
    font_size_prop = add(integer, "Font size");
    set_range(font_size_prop, 1, 7);
    direction_prop = choices("Direction", sheet_table<msch_dir_definition>());
    status_prop = choices("Status", sheet_table<msch_status_definition>());
    inversion_prop = choices("Inversion", sheet_table<msch_invers_definition>());
    illuminate_limits_prop = add(boolean, "Illuminate limits");
    limits_prop = add(group, "Limits");
    break_prop = add_limits(limits_prop, limit_props);
    background_file_prop = add(file, "Background filename");
    show_borders_prop = add(boolean, "Show borders");
    period_prop = choices("Period", sheet_table<trend_period_definition>());
    has_legend_prop = add(boolean, "Has Legend");
    thick_trend_prop = add(boolean, "Thick trend");
    trends_prop = add(group, "Trends");
    // Each trend adds its reference and then its colour under "Trends", so the group alternates
    // them; index i - 1 of both lists holds trend i.
    for (int i = 1; i <= 4; ++i) {
        prop trend = addProperty(reference, sheet_caption("Trend %1", i));
        prop trend_color = addProperty(colour, sheet_caption("Color trend %1", i));
        trends_prop->addSubProperty(trend);
        trends_prop->addSubProperty(trend_color);
        trend_channel_props.append(trend);
        trend_color_props.append(trend_color);
    }
    edit_prop = add(boolean, "Edit");
    dont_show_static_prop = add(boolean, "Dont show static");
    rotate_direction_prop = choices("Direction", sheet_table<msch_fan_rotate_dir_definition>());
    ban_hand_input_prop = add(boolean, "Ban hand input");
    ban_arrow_input_prop = add(boolean, "Ban arrow input");
    list_type_prop = choices("List types", sheet_table<msch_list_type_definition>());
    prec_input_prop = choices("Prec input", sheet_table<msch_arrow_prec_definition>());
    elems_count_prop = add(integer, "Elems count");
    names_prop = add(group, "Names");
    // There are forty name and value pairs: each name is panel text and each value a panel number.
    // The pairs are only kept in the list; they are not put under "Names" here.
    for (int i = 1; i <= 40; ++i) {
        prop name = addProperty(text, sheet_caption("Name%1", i));
        set_panel_text(name, 15);
        prop value = addProperty(text, sheet_caption("Value%1", i));
        set_pattern(value, sheet_number_pattern());
        name_value_props.append(qMakePair(name, value));
    }
    numbers_prop = add(group, "Numbers");
    for (int i = 1; i <= 40; ++i) {
        prop number = addProperty(text, sheet_caption("Number %1", i));
        set_pattern(number, sheet_number_pattern());
        numbers_prop->addSubProperty(number);
        number_props.append(number);
    }
    // The four priority groups exist before their children, so the loop below can add each child
    // under its group.
    const char* priority_names[] = { "I Priority", "II Priority", "III Priority", "IV Priority" };
    for (int i = 0; i < 4; ++i)
        priorities[i].group = add(group, priority_names[i]);
    for (priority_props& pr : priorities) {
        pr.limits = add(group, "Limits");
        // The empty list is appended first so that last() is this priority's list while add_limits
        // fills it; nothing else appends in between.
        priority_limit_props.append(QList<prop>());
        pr.break_ = add_limits(pr.limits, priority_limit_props.last());
        pr.color = add(colour, "Color");
        pr.back_color = add(colour, "Back color");
        pr.font_size = add(integer, "Font size");
        // A priority's font size is limited to 1 to 3, narrower than an element's 1 to 7.
        set_range(pr.font_size, 1, 3);
        pr.transparent = add(boolean, "Transparent");
        pr.message[0] = add(text, "Message (line1)");
        pr.message[1] = add(text, "Message (line2)");
        for (prop line : pr.message)
            set_panel_text(line, 19);
        pr.status = choices("Status", sheet_table<msch_status_definition>());
        pr.image = add(image, "Image");
        // This is the display order under the group: font size first, limits and image last, which
        // differs from the order of creation.
        for (prop child : { pr.font_size, pr.color, pr.transparent, pr.back_color, pr.message[0], pr.message[1], pr.status,
                 pr.limits, pr.image })
            pr.group->addSubProperty(child);
    }
    move_button_prop = add(boolean, "Move button");
    mnemo_button_prop = add(boolean, "Mnemo button");
    confirmation_button_prop = add(boolean, "Confirmation button");
    button_mode_prop = add(enumeration, "Button mode");
    set_enum_names_icons(button_mode_prop, sheet_table<msch_button_mode_definition>(), QString::fromLatin1(msch_enum_icon_path));
    button_move_mode_prop = add(enumeration, "Button move mode");
    set_enum_names(button_move_mode_prop, sheet_table<msch_button_move_mode_definition>());
    button_move_num_prop = add(integer, "Button move num");
    // This row has only a lower bound of 1; no maximum is set.
    button_move_num_prop->setAttribute(QStringLiteral("minimum"), 1);
    button_mnemo_num_prop = add(integer, "Button mnemo num");
    set_range(button_mnemo_num_prop, 1, 80);
    mnemo_x_prop = add(integer, "Mnemo x pos");
    set_range(mnemo_x_prop, 0, 773);
    mnemo_y_prop = add(integer, "Mnemo y pos");
    set_range(mnemo_y_prop, 0, 591);
    // The captions repeat, so the sheet tells the two pairs apart only by their position.
    const char* state_names[] = { "State Not Active", "State Active", "State Not Active", "State Active" };
    for (int i = 0; i < 4; ++i)
        states[i].group = add(group, state_names[i]);
    for (int i = 0; i < 4; ++i) {
        state_props& st = states[i];
        st.color = add(colour, "Color");
        st.back_color = add(colour, "Back color");
        st.text = add(text, "Text");
        set_panel_text(st.text, 19);
        st.group->addSubProperty(st.color);
        st.group->addSubProperty(st.back_color);
        if (i < 2)
            st.group->addSubProperty(st.text);
        st.image = add(image, "Image");
        st.group->addSubProperty(st.image);
    }
    blocked_type_prop = add(enumeration, "Blocked type");
    set_enum_names(blocked_type_prop, sheet_table<msch_block_type_definition>());
    ref_num_prop = add(boolean, "Ref num");
    ref_channel_prop = add(reference, "Ref channel");
    looks[0].group = add(group, "State Static");
    looks[1].group = add(group, "State Animated");
    // Both looks, static and animated, get a colour and a back colour under their group.
    for (look_props& look : looks) {
        look.color = add(colour, "Color");
        look.back_color = add(colour, "Back color");
        look.group->addSubProperty(look.color);
        look.group->addSubProperty(look.back_color);
    }
    edit_channel_prop = add(reference, "Edit channel");
    offset_x_prop = add(integer, "Offset X");
    offset_y_prop = add(integer, "Offset Y");
    grid_prop = add(boolean, "Grid");
    magnete_prop = add(boolean, "Magnete");
    step_x_prop = add(integer, "Step X");
    step_y_prop = add(integer, "Step Y");
    // Grid colour and style get their captions now; load sets their choices and values when a
    // scheme is bound.
    grid_color_prop = add(enumeration, "Color");
    set_enum_names(grid_color_prop, sheet_table<msch_grid_color_definition>());
    grid_style_prop = add(enumeration, "Style");
    set_enum_names(grid_style_prop, sheet_table<msch_grid_style_definition>());
    legend_color_prop = add(colour, "Legend color");
    vertical_width_prop = choices("Vertical width", sheet_table<msch_cbar_vert_size_definition>());
    legend_pos_prop = choices("Legend pos", sheet_table<msch_cbar_legend_pos_definition>());
    grad_colors_prop = add(colour, "Grad colors");
    ban_slider_input_prop = add(boolean, "Ban slider input");
    param_type_prop = choices("Param type", sheet_table<msch_param_type_definition>());
    interface_size_prop = choices("Interface size", sheet_table<msch_cvalue_interface_type_definition>());
    named_list_prop = add(group, "Named list");
    time_type_prop = choices("Time type", sheet_table<msch_time_type_definition>());
    time_format_prop = choices("Time format", sheet_table<msch_time_format_definition>());
    for (int i = 0; i < 8; ++i)
        image_states[i].group = addProperty(group, sheet_caption("State %1", i + 1));
    for (image_state_props& st : image_states) {
        st.value = add(text, "Value");
        set_pattern(st.value, sheet_number_pattern());
        st.image1 = add(image, "Image 1");
        st.image2 = add(image, "Image 2");
        st.speeds = choices("Speeds", sheet_table<msch_image_speed_definition>());
        set_enum_choices(st.speeds, sheet_table<msch_image_speed_definition>());
        st.use_ones = add(boolean, "Use ones");
        // The display order under each state is value, the two images, use_ones, then speeds.
        for (prop child : { st.value, st.image1, st.image2, st.use_ones, st.speeds })
            st.group->addSubProperty(child);
    }
    hide_elems_prop = add(reference, "Hide elems");
    size_x_prop = add(integer, "Size X");
    size_y_prop = add(integer, "Size Y");
    gauge_disc_color_prop = add(colour, "Gauge Disc color");
    show_value_prop = add(boolean, "Show value");
    show_legend_prop = add(boolean, "Show legend");

    // The connection is made last, so every value and attribute set above runs before the slot is
    // connected, and building the sheet records no edit.
    connect(this, &QtVariantPropertyManager::valueChanged, this, &msch_props_editor::on_change);
}

msch_props_editor::~msch_props_editor()
{
    // Only the lists of row pointers are emptied; the rows themselves are not deleted here.
    limit_props.clear();
    trend_channel_props.clear();
    trend_color_props.clear();
    name_value_props.clear();
    number_props.clear();
    priority_limit_props.clear();
}
