/*
 * Finds the help topic for an object of the project tree by trying a fixed table of rows in order,
 * each pairing a class test with a topic function. help_topic_of stops at the first row whose
 * class test matches, and help_topics gathers every topic the rows declare they can give, in table
 * order.
 */
#include "gui/shell/help_topics.h"

#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/node.h"
#include "zelta7/devices/node_list.h"
#include "zelta7/panels/bar_screen.h"
#include "zelta7/panels/info_screen.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/panels/state_screen.h"
#include "zelta7/panels/statistica.h"
#include "zelta7/panels/trend.h"
#include "zelta7/panels/trend_screen.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/stage.h"
#include "zelta7/process/table.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_screen.h"

namespace {

// A row of the topic table: its class test and the topic of a matching object, empty when
// none of the row's conditions holds. The rows are tried in order; the first whose class
// the object is of decides, even when it then gives no topic.
struct topic_row {
    // True when the object's dynamic class is, or derives from, one of the row's classes.
    bool (*is)(const unit&);
    // Called only after is matched, so it may cast the object to the row's class.
    const char* (*topic)(const unit&);
    // The topics the row can give, for help_topics; unused places are null.
    const char* topics[3];
};

template <class... T>
bool is_of_any_class(const unit& u)
{
    // The fold stops at the first match; because dynamic_cast also accepts derived classes, an
    // object of a class derived from an earlier row's class is decided by that earlier row.
    return (... || (dynamic_cast<const T*>(&u) != nullptr));
}

const char* subprogram_topic(const unit& u)
{
    // The cast holds because this function sits only in the subprogram row, whose test has already
    // passed.
    const auto& s = static_cast<const subprogram&>(u);
    // A generated subprogram gets its topic whatever its view.
    if (s.is_generated())
        return "generate_prog";
    switch (s.view.value()) {
    case SUBPROGRAM_TEXT:
        return "logic_edit";
    case SUBPROGRAM_SCHEMA:
        return "logic_fbd";
    default:
        // An empty literal becomes an empty QString in help_topic_of, which means the start page.
        return "";
    }
}

const char* panel_topic(const unit& u)
{
    switch (static_cast<const panel&>(u).type_code()) {
    case device_code::panel_1553:
    case device_code::panel_1585:
        return "mwa_common_pu1-3";
    case device_code::panel_1601:
        return "mwa_common_pu4";
    default:
        // Every other panel type gives the start page.
        return "";
    }
}

// Builds a row with one fixed topic. The lambda captures nothing, so it converts to the row's
// function pointer, and the two unused topics places are set to null by aggregate initialisation.
#define TOPIC_ROW(topic, ...)                                                                      \
    topic_row                                                                                      \
    {                                                                                              \
        &is_of_any_class<__VA_ARGS__>, [](const unit&) -> const char* { return topic; }, { topic }         \
    }

// Order matters only where one row's class derives from another's; the earlier row wins.
const topic_row topic_table[] = {
    TOPIC_ROW("mwa_chennels", channels),
    TOPIC_ROW("mwa_analog_inp", analog_input, analog_input_group, analog_input_groups),
    TOPIC_ROW("mwa_analog_out", analog_output, analog_output_group, analog_output_groups),
    TOPIC_ROW("mwa_diskr_inp", discrete_input, discrete_input_group, discrete_input_groups),
    TOPIC_ROW("mwa_diskr_out", discrete_output, discrete_output_group, discrete_output_groups),
    TOPIC_ROW("mwa_modification", module_list),
    TOPIC_ROW("mwa_ligic_program", program),
    topic_row { &is_of_any_class<subprogram>, &subprogram_topic, { "generate_prog", "logic_edit", "logic_fbd" } },
    TOPIC_ROW("mwa_regulators", regulator_list, regulator),
    TOPIC_ROW("mwa_circle", cyclogram, stage),
    TOPIC_ROW("mwa_prog_tables", prog_tasks_list, prog_task),
    TOPIC_ROW("mwa_tables", table_list, table),
    TOPIC_ROW("node_settings", node_list, node),
    TOPIC_ROW("ip-settings", link_list, lnk),
    TOPIC_ROW("mwa_common_settings", panel_list),
    topic_row { &is_of_any_class<panel>, &panel_topic, { "mwa_common_pu1-3", "mwa_common_pu4" } },
    TOPIC_ROW("mwa_trends_settings", trend_list, trend),
    TOPIC_ROW("mwa_hozuch_settings", statistica),
    TOPIC_ROW("user_screens_settings", panel_screens),
    TOPIC_ROW("panal_trends_settings", trend_screens, trend_screen),
    TOPIC_ROW("mwa_bargraph_settings", bar_screens, bar_screen),
    TOPIC_ROW("mwa_signal_settings", info_screens, info_screen),
    TOPIC_ROW("condition_panel_settings", state_screens, state_screen),
    TOPIC_ROW("mwa_mnemocheme", msch_screens, msch_screen),
};

#undef TOPIC_ROW

} // namespace

QString help_topic_of(const unit* u)
{
    if (!u)
        return QString();
    // Returns on the first matching row even when its topic is empty, so later rows are not tried.
    for (const topic_row& row : topic_table)
        if (row.is(*u))
            return QString::fromLatin1(row.topic(*u));
    return QString();
}

QStringList help_topics()
{
    QStringList topics;
    for (const topic_row& row : topic_table)
        for (const char* topic : row.topics)
            if (topic)
                topics << QString::fromLatin1(topic);
    return topics;
}
