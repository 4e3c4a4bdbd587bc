// The cell editors of the bar, info and state screen tables: a reference picker over what the
// cell may show, whose choice is written into the cell at once. The empty text empties the
// cell; a whole channel group chosen there changes nothing.
#pragma once

#include "gui/framework/delegate.h"

#include <array>

class QAbstractItemView;

class screen_cell_delegate : public delegate {
    Q_OBJECT
public:
    using delegate::delegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    // Any channel but the discrete outputs of the RIM and PWM types, over the configuration
    // of the index's screen, its popup at least 400 pixels wide.
    QWidget* channel_picker(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The picker's choice goes into the cell.
    QWidget* wired(QWidget* picker) const;
};

class info_screen_delegate : public screen_cell_delegate {
    Q_OBJECT
public:
    using screen_cell_delegate::screen_cell_delegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Analog channels and, where the screen shows them, regulators (bar_cell_choices).
class bar_screen_delegate : public screen_cell_delegate {
    Q_OBJECT
public:
    using screen_cell_delegate::screen_cell_delegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// One of the four group tables of a state screen page: a cell whose editing starts leaves
// the only current cell of the page, the other three tables' current cells cleared.
class state_screen_group_delegate : public screen_cell_delegate {
    Q_OBJECT
public:
    state_screen_group_delegate(QObject* parent, const std::array<QAbstractItemView*, 4>& views, int own);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::array<QAbstractItemView*, 4> views_;
    int own_;
};
