// The page of one panel's statistics: a table of items, each an analog channel and a kind of
// statistic, under the list tool bar. Which kinds a panel computes follows its software
// version; an item keeps a kind its panel no longer offers until the user picks another.
#pragma once

#include "gui/framework/delegate.h"
#include "gui/framework/editor.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>

namespace Ui {
class stat_editor;
}
class statistica;
class units_toolbar;
class stat_editor;

// The Channel cells: a picker of analog inputs and outputs; a whole group is not taken.
class stat_chan_delegate : public delegate {
    Q_OBJECT
public:
    explicit stat_chan_delegate(stat_editor* page);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    stat_editor* page_;
};

// The Stat type cells: the kinds the owning panel's version offers.
class stat_type_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit stat_type_delegate(stat_editor* page);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    stat_editor* page_;
};

class stat_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit stat_editor(QWidget* parent = nullptr);
    ~stat_editor() override;

    // u must be a statistics list (std::bad_cast otherwise).
    void load(unit& u) override;
    // Hands an open cell editor's value in; the items are written as they are edited.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}
    // A message about item n (below 72) selects its row.
    void focus_field(const validator_message& m) override;

    statistica* list() const;
    // The software version of the panel that owns the list; 0 without one.
    unsigned panel_version() const;

public slots:
    void insert_unit_clicked();
    void remove_unit_clicked();
    void move_up_unit_clicked();
    void move_down_unit_clicked();

private:
    void update_ctrls();

    std::unique_ptr<Ui::stat_editor> ui_;
    units_toolbar* toolbar_ = nullptr;
};
