#include "gui/pages/editor_pages.h"

#include "gui/pages/channels/ai_editor.h"
#include "gui/pages/channels/ao_editor.h"
#include "gui/pages/panels/panel_editor.h"
#include "gui/pages/panels/trend_editor.h"
#include "gui/pages/panels/trend_screen_editor.h"
#include "gui/pages/panels/trends_editor.h"
#include "gui/shell/editor_registry.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/trend.h"
#include "zelta7/panels/trend_screen.h"

#include <typeindex>

// The main window creates the pages in the order of the rows, and the order is part of what
// it shows (the pages' state is saved and restored in it). The pages, in that order: modules,
// node, node list, channels, channel group, discrete input, analog input, discrete output,
// analog output, program, subprogram, subprogram group, cyclogram, stage, programmed tasks,
// programmed task, tables, table, regulators, regulator, panels, panel, trends, trend,
// screens, trend screen, bar screen, info screen, state screen, statistics, scheme screen,
// links, link, valves, valve.
void register_editor_pages()
{
    auto& rows = editor_registry();
    rows.push_back({ [](QWidget* parent) -> view_editor* { return new ai_editor(parent); },
        { std::type_index(typeid(analog_input)) } });
    rows.push_back({ [](QWidget* parent) -> view_editor* { return new ao_editor(parent); },
        { std::type_index(typeid(analog_output)) } });
    rows.push_back({ [](QWidget* parent) -> view_editor* { return new panel_editor(parent); },
        { std::type_index(typeid(panel)) } });
    rows.push_back({ [](QWidget* parent) -> view_editor* { return new trends_editor(parent); },
        { std::type_index(typeid(trend_list)) } });
    rows.push_back({ [](QWidget* parent) -> view_editor* { return new trend_editor(parent); },
        { std::type_index(typeid(trend)) } });
    rows.push_back({ [](QWidget* parent) -> view_editor* { return new trend_screen_editor(parent); },
        { std::type_index(typeid(trend_screen)) } });
}
