#include "gui/pages/editor_pages.h"

#include "gui/pages/channels/ai_editor.h"
#include "gui/pages/channels/ao_editor.h"
#include "gui/pages/channels/channels_editor.h"
#include "gui/pages/channels/channels_group_editor.h"
#include "gui/pages/channels/di_editor.h"
#include "gui/pages/channels/do_editor.h"
#include "gui/shell/editor_registry.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"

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
    rows.push_back({[](QWidget* parent) -> view_editor* { return new channels_editor(parent); },
                    {std::type_index(typeid(channels)), std::type_index(typeid(discrete_input_groups)),
                     std::type_index(typeid(analog_input_groups)), std::type_index(typeid(discrete_output_groups)),
                     std::type_index(typeid(analog_output_groups))}});
    rows.push_back({[](QWidget* parent) -> view_editor* { return new channels_group_editor(parent); },
                    {std::type_index(typeid(discrete_input_group)), std::type_index(typeid(analog_input_group)),
                     std::type_index(typeid(discrete_output_group)), std::type_index(typeid(analog_output_group))}});
    rows.push_back({[](QWidget* parent) -> view_editor* { return new di_editor(parent); },
                    {std::type_index(typeid(discrete_input))}});
    rows.push_back({[](QWidget* parent) -> view_editor* { return new ai_editor(parent); },
                    {std::type_index(typeid(analog_input))}});
    rows.push_back({[](QWidget* parent) -> view_editor* { return new do_editor(parent); },
                    {std::type_index(typeid(discrete_output))}});
    rows.push_back({[](QWidget* parent) -> view_editor* { return new ao_editor(parent); },
                    {std::type_index(typeid(analog_output))}});
}
