#include "gui/pages/program/program_scene.h"

#include "common/string_case.h"
#include "gui/framework/editor.h"
#include "gui/pages/program/program_arrow.h"
#include "gui/pages/program/program_block.h"
#include "zelta7/program/subprogram.h"

program_scene::program_scene(QObject* parent, bool schema)
    : QGraphicsScene(parent), editor(dynamic_cast<view_editor*>(parent)), is_schema(schema)
{
    setSceneRect(0, 0, route_grid::scene_width, route_grid::scene_height);
    grid.build_axes();
    // Without an index the item list keeps the order of adding, which the loaders rely on.
    setItemIndexMethod(QGraphicsScene::NoIndex);
}

program_scene::~program_scene()
{
    // The items' destructors must not find a half-destroyed scene behind scene().
    clear();
}

::subprogram* program_scene::subprogram() const
{
    return dynamic_cast<::subprogram*>(unit());
}

::unit* program_scene::unit() const
{
    return editor ? editor->bound() : nullptr;
}

schema_settings program_scene::settings() const
{
    if (const ::subprogram* s = subprogram())
        return is_schema ? s->scheme_settings : s->view_settings;
    return schema_settings();
}

std::vector<program_block*> program_scene::blocks() const
{
    std::vector<program_block*> out;
    for (QGraphicsItem* item : items(Qt::DescendingOrder))
        if (auto* b = dynamic_cast<program_block*>(item))
            out.push_back(b);
    return out;
}

std::vector<program_arrow*> program_scene::arrows(const program_block* to_block, const program_block* from_block,
                                                  int to_pin, int from_pin) const
{
    std::vector<program_arrow*> out;
    for (QGraphicsItem* item : items(Qt::DescendingOrder)) {
        auto* a = dynamic_cast<program_arrow*>(item);
        if (a == nullptr)
            continue;
        if (to_block == nullptr && from_block == nullptr) {
            out.push_back(a);
            continue;
        }
        if (to_block && a->target == to_block && (to_pin == -1 || to_pin == a->input))
            out.push_back(a);
        if (from_block && a->source == from_block && (from_pin == -1 || from_pin == a->output))
            out.push_back(a);
    }
    return out;
}

program_block* program_scene::find_block(const std::string& name) const
{
    const std::string wanted = to_upper(name);
    for (program_block* b : blocks())
        if (to_upper(b->name) == wanted)
            return b;
    return nullptr;
}

void program_scene::drop_junctions(const std::vector<int>&) {}
