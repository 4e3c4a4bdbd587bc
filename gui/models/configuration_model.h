// The mark of an item model whose rows are configuration objects or parts of them. A view
// reads its model even out of sight (a delayed layout, a scroll, an open cell editor losing
// the focus), so a page that lets its object go also lets such models go: its views show
// nothing until the page is loaded again (view_editor::unbind). Models over a page's own
// working data (a copy of a list, the block catalogue) carry no mark and stay.
#pragma once

class QAbstractItemModel;

class configuration_model {
public:
    virtual ~configuration_model();
};

// True when model, or a model a proxy chain of it reads, is over configuration objects.
bool shows_configuration(const QAbstractItemModel* model);
