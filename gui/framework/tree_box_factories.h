// Reference pickers: a TreeBox whose popup offers the objects of a kind mask (a proxy_model
// over a tree model of the configuration), whose line completes the names the proxy offers,
// and which takes a typed or initial text only when it matches the picker's pattern. Table
// delegates and forms of every subsystem make their pickers here.
#pragma once

#include "gui/models/unit_model.h"

#include <QString>

class QWidget;
class TreeBox;
class channels;
class unit;

// The tree of a bar screen's cell picker: with disable_cascade_masters, a regulator heading a
// cascade pair (even index, a regulator after it, its cascade flag set) is shown but cannot
// be picked; its partner can.
class bar_screen_cell_model : public unit_model {
    Q_OBJECT
public:
    bar_screen_cell_model(QObject* parent, unit* root, bool disable_cascade_masters);

    bool disable_cascade_masters() const { return disable_cascade_masters_; }
    void set_disable_cascade_masters(bool on) { disable_cascade_masters_ = on; }

    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool disable_cascade_masters_;
};

// Shows source (made with box as its parent) in box's popup through a new proxy_model of the
// kind mask and mode, completes the names the proxy offers and takes only texts matching
// pattern (an empty pattern takes any text). The box owns both models from then on; the ones
// it showed before are deleted.
void set_tree_box_source(TreeBox& box, unit_model* source, int kind_mask, int mode, const QString& pattern);

// Each makes a TreeBox on parent over root's objects of the kinds of kind_mask and shows text
// in it when the pattern takes it (an empty box otherwise).
// Channels, typed as a channel name (DI1.1, ao40.8).
TreeBox* create_unit_tree_box(QWidget* parent, unit* root, const QString& text, int kind_mask);
// Whole channel groups: the popup ends at the groups; typed as a group name (DI1, ao40).
TreeBox* create_channels_tree_box(QWidget* parent, channels* root, const QString& text, int kind_mask, int mode);
// Regulators and channels, typed as either name (REG3, AI1.2).
TreeBox* create_bar_cell_tree_box(QWidget* parent, unit* root, const QString& text, int kind_mask,
                                  bool disable_cascade_masters);
// Programmed tasks and analog channels in the popup; a task or any channel name is taken.
TreeBox* create_task_tree_box(QWidget* parent, unit* root, const QString& text);
