// The discrete output formula dialog: the operation and a table of arguments (inversion,
// channel, limit), edited in place in the formula the caller hands in. The caller hands in a
// copy and keeps it only when the dialog is accepted.
#pragma once

#include "gui/framework/delegate.h"

#include <QAbstractItemModel>
#include <QDialog>

#include <memory>

class QAction;
class dout_formula;
class zelta7;

namespace Ui {
class dout_formula_dlg;
}

// The arguments of a formula, one row each: inversion (check state), channel, limit code.
class dout_formula_model : public QAbstractItemModel {
    Q_OBJECT
public:
    // Stands for "no limit code" in the user role and the limit editor.
    static constexpr int no_limit_value = 99;

    dout_formula_model(QObject* parent, dout_formula* formula);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // One argument (ai1.1, LL) appended at the end whatever row and count say; refused when
    // the formula is full.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // The one row at row whatever count says.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    dout_formula* formula_;
};

// The channel column's tree box and the limit column's combo, both committing at once.
class arg_delegate : public delegate {
    Q_OBJECT
public:
    arg_delegate(zelta7* root, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    zelta7* root_;
};

class dout_formula_dlg : public QDialog {
    Q_OBJECT
public:
    // formula and root must outlive the dialog.
    dout_formula_dlg(QWidget* parent, dout_formula* formula, zelta7* root);
    ~dout_formula_dlg() override;

    QAction* add_action() const { return add_; }
    QAction* delete_action() const { return delete_; }

public slots:
    void accept() override;
    void on_cancel();
    void add_item();
    void del_item();
    void clear();
    void on_help();

private:
    void fill_operations();
    void create_toolbar();
    void update_actions();
    void load_settings();
    void save_settings();

    std::unique_ptr<Ui::dout_formula_dlg> ui_;
    dout_formula* formula_;
    dout_formula_model* model_;
    QAction* add_ = nullptr;
    QAction* delete_ = nullptr;
};
