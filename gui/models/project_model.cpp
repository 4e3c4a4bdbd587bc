/*
 * Shapes the configuration root's children into the project tree's top level and makes some
 * objects leaves. The top-level rows are the root's children, except that the last row holds the
 * root's valves member instead of its last child; index and row_of map both ways the same way, so
 * rows and indexes agree. rowCount gives no children to module lists, stages, screens and
 * non-group subprograms. The two factories wrap a source model in a proxy that deletes it.
 */
#include "gui/models/project_model.h"

#include "gui/models/proxy_model.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel_screens.h"
#include "zelta7/process/stage.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/zelta7.h"

project_model::project_model(QObject* parent, zelta7* root) : unit_model(parent, root, false) {}

int project_model::valves_row() const
{
    // With N children the valves take row N-1, so the root's last child gets no row.
    return static_cast<int>(root_->child_count()) - 1;
}

QModelIndex project_model::index(int row, int column, const QModelIndex& parent) const
{
    // Only top-level cells of column 0 are built here; every other cell falls to the base model.
    if (!parent.isValid() && row >= 0 && column == 0 && row < rowCount()) {
        if (row == valves_row())
            return createIndex(row, column, &static_cast<zelta7*>(root_)->valves);
        return createIndex(row, column, &root_->child(static_cast<std::size_t>(row)));
    }
    return unit_model::index(row, column, parent);
}

int project_model::row_of(const unit& u) const
{
    if (root_ && &u == &static_cast<const zelta7*>(root_)->valves)
        return valves_row();
    const int row = unit_model::row_of(u);
    // The processor, the last child, has no row: the valves take its place.
    return u.parent() == root_ && row >= valves_row() ? -1 : row;
}

int project_model::rowCount(const QModelIndex& parent) const
{
    if (!root_)
        return 0;
    if (!parent.isValid())
        return valves_row() + 1;
    if (parent.column() > 0)
        return 0;
    const unit* u = unit_at(parent);
    // These kinds show as leaves even when they have children.
    if (dynamic_cast<const module_list*>(u) || dynamic_cast<const stage*>(u) || dynamic_cast<const msch_screen*>(u))
        return 0;
    if (const auto* s = dynamic_cast<const subprogram*>(u))
        if (s->type != SUBPROGRAM_GROUP)
            return 0;
    return unit_model::rowCount(parent);
}

proxy_model* make_project_tree_proxy(QObject* parent, zelta7* root)
{
    // Mask 0 because project-tree mode ignores the mask.
    auto* proxy = new proxy_model(parent, 0);
    proxy->set_mode(proxy_model::project_tree_mode);
    proxy->setSourceModel(new project_model(parent, root));
    return proxy;
}

proxy_model* make_elements_proxy(QObject* parent, zelta7* root)
{
    // The mask is free_subprograms | prog_tasks | all_channels | tables | regulators: 0x200000 +
    // 0x010000 + 0x80 + 0x20 + 0x10.
    auto* proxy = new proxy_model(parent, 0x2100b0);
    proxy->setSourceModel(new draggable_unit_model(parent, root));
    return proxy;
}
