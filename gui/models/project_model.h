// The main window's project tree: the configuration root's parts as top-level rows, the
// processor left out, the valves (a part but no child of the root) last, and leaves where
// objects are edited whole on their own page.
#pragma once

#include "gui/models/unit_model.h"

class zelta7;

class project_model : public unit_model {
    Q_OBJECT
public:
    project_model(QObject* parent, zelta7* root);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

protected:
    int row_of(const unit& u) const override;

private:
    // The top-level row of the valves: after every child but the processor.
    int valves_row() const;
};

class proxy_model;

// The two trees of a configuration root: the project tree's proxy in project-tree mode and
// the elements view's proxy with the draggable kinds. Each proxy owns its source model.
proxy_model* make_project_tree_proxy(QObject* parent, zelta7* root);
proxy_model* make_elements_proxy(QObject* parent, zelta7* root);
