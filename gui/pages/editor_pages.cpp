#include "gui/pages/editor_pages.h"

#include "gui/pages/channels/ai_editor.h"
#include "gui/pages/channels/ao_editor.h"
#include "gui/pages/channels/channels_editor.h"
#include "gui/pages/channels/channels_group_editor.h"
#include "gui/pages/channels/di_editor.h"
#include "gui/pages/channels/do_editor.h"
#include "gui/pages/devices/modules_editor.h"
#include "gui/pages/devices/node_editor.h"
#include "gui/pages/devices/node_list_editor.h"
#include "gui/pages/panels/bar_screen_editor.h"
#include "gui/pages/panels/info_screen_editor.h"
#include "gui/pages/panels/panel_editor.h"
#include "gui/pages/panels/panels_editor.h"
#include "gui/pages/panels/screens_editor.h"
#include "gui/pages/panels/stat_editor.h"
#include "gui/pages/panels/state_screen_editor.h"
#include "gui/pages/panels/trend_editor.h"
#include "gui/pages/panels/trend_screen_editor.h"
#include "gui/pages/panels/trends_editor.h"
#include "gui/pages/process/cyclogram_editor.h"
#include "gui/pages/process/link_editor.h"
#include "gui/pages/process/links_editor.h"
#include "gui/pages/process/process_list_editors.h"
#include "gui/pages/process/prog_task_editor.h"
#include "gui/pages/process/regulator_editor.h"
#include "gui/pages/process/stage_editor.h"
#include "gui/pages/process/table_editor.h"
#include "gui/pages/process/valve_editor.h"
#include "gui/pages/program/prog_block_dlg.h"
#include "gui/pages/program/program_editor.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/pages/program/subprogram_group_editor.h"
#include "gui/pages/schemes/msch_screen_editor.h"
#include "gui/shell/editor_registry.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/modules.h"
#include "zelta7/devices/node_list.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/panels/trend.h"
#include "zelta7/panels/trend_screen.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/link_list.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/process/valve.h"
#include "zelta7/program/block.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/schemes/msch_screen.h"

#include <typeindex>

namespace {

// One row: the page made with the editor stack as parent, for the objects of the classes.
template <class Page, class... Classes>
void add_page()
{
    editor_registry().push_back({ [](QWidget* parent) -> view_editor* { return new Page(parent); },
        { std::type_index(typeid(Classes))... } });
}

} // namespace

// The main window creates the pages in the order of the rows, and the order is part of what
// it shows (the pages' state is saved and restored in it). The pages, in that order: modules,
// node, node list, channels, channel group, discrete input, analog input, discrete output,
// analog output, program, subprogram, subprogram group, cyclogram, stage, programmed tasks,
// programmed task, tables, table, regulators, regulator, panels, panel, trends, trend,
// screens, trend screen, bar screen, info screen, state screen, statistics, scheme screen,
// links, link, valves, valve.
void register_editor_pages()
{
    add_page<modules_editor, module_list>();
    add_page<node_editor, node>();
    add_page<node_list_editor, node_list>();
    add_page<channels_editor, channels, discrete_input_groups, analog_input_groups, discrete_output_groups,
        analog_output_groups>();
    add_page<channels_group_editor, discrete_input_group, analog_input_group, discrete_output_group,
        analog_output_group>();
    add_page<di_editor, discrete_input>();
    add_page<ai_editor, analog_input>();
    add_page<do_editor, discrete_output>();
    add_page<ao_editor, analog_output>();
    add_page<program_editor, program>();
    editor_registry().push_back({ [](QWidget* parent) -> view_editor* { return new subprogram_editor(parent, false); },
        { std::type_index(typeid(subprogram)) } });
    add_page<subprogram_group_editor, block>();
    // A flow node's code is edited on a subprogram page of its own in the node's dialog.
    install_subprogram_editor_maker([](QWidget* parent) { return new subprogram_editor(parent, true); });
    add_page<cyclogram_editor, cyclogram>();
    add_page<stage_editor, stage>();
    add_page<prog_tasks_editor, prog_tasks_list>();
    add_page<prog_task_editor, prog_task>();
    add_page<tables_editor, table_list>();
    add_page<table_editor, table>();
    add_page<regulators_editor, regulator_list>();
    add_page<regulator_editor, regulator>();
    add_page<panels_editor, panel_list>();
    add_page<panel_editor, panel>();
    add_page<trends_editor, trend_list>();
    add_page<trend_editor, trend>();
    add_page<screens_editor, panel_screens, trend_screens, bar_screens, info_screens, msch_screens, msch_faces,
        state_screens>();
    add_page<trend_screen_editor, trend_screen>();
    add_page<bar_screen_editor, bar_screen>();
    add_page<info_screen_editor, info_screen>();
    add_page<state_screen_editor, state_screen>();
    add_page<stat_editor, statistica>();
    add_page<msch_screen_editor, msch_screen, msch_face>();
    add_page<links_editor, link_list>();
    add_page<link_editor, lnk>();
    add_page<valves_editor, valve_list>();
    add_page<valve_editor, valve>();
}
