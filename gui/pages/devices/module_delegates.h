// The cell editors of the modules page: a module's bus address and modification in the module
// tree, a sub-module's slot and kind in the 1169 table, and the channel group of a cell in the
// groups table, the sub-module table and the port tables. A delegate writes the editor's value
// into the model and hands the follow-up (checks, conversions, storing) to the page. The views
// open an editor on every cell made current; one closed as it was shown writes nothing.
#pragma once

#include "gui/framework/delegate.h"

#include <QString>

class QComboBox;
class channels;
class modules_editor;

// Tree column 0: a spin box of 1 to 31 for input, output and link modules, a combo of the
// eight panel addresses for panels, nothing for any other row.
class module_address_delegate : public delegate {
    Q_OBJECT
public:
    explicit module_address_delegate(modules_editor* page);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // An address the editor left as it was writes nothing and changes nothing, also one the
    // editor could not show (beyond its range).
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    modules_editor* page_;
};

// Tree column 2: the modifications of the row's module kind whose module objects are of the
// row's class (with ports and sub-modules, or plain), so that a change never needs another
// object; the row's own modification is offered too.
class module_modif_delegate : public delegate {
    Q_OBJECT
public:
    explicit module_modif_delegate(modules_editor* page);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The same modification again writes nothing. A module bound to groups asks first; after
    // No the old modification is written back. The page's follow-up runs in both cases.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    modules_editor* page_;
};

// Sub-module table column 0: the four slot addresses 1.1 to 2.2.
class rvm_address_delegate : public delegate {
    Q_OBJECT
public:
    explicit rvm_address_delegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// Sub-module table column 1: the sub-module kinds.
class rvm_type_delegate : public delegate {
    Q_OBJECT
public:
    explicit rvm_type_delegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// A group cell: a picker of the channel groups of the kinds the cell accepts. A choice is
// written at once and the page stores the module list.
class module_group_delegate : public delegate {
    Q_OBJECT
public:
    // Kind bits of group_kinds.
    static constexpr int di_groups = 512;
    static constexpr int do_groups = 1024;
    static constexpr int ai_groups = 2048;
    static constexpr int ao_groups = 4096;

    // protocol: the combo of the port whose table the delegate serves; none on the page's own
    // tables.
    explicit module_group_delegate(modules_editor* page, QComboBox* protocol = nullptr);

    // The channels whose groups the pickers offer; set by whoever loads the tables.
    void set_channels(channels* chans) { channels_ = chans; }
    channels* chans() const { return channels_; }

    // The group kinds the cell accepts: analog inputs in the sub-module table; on a qx310 or
    // qx320 port all four kinds while the port speaks Modbus, else all but analog outputs; on
    // the qx410 port all four; in the groups table the kind of the row's channel type.
    int group_kinds(const QModelIndex& index) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Commits the sending picker's group.
    void on_del_changed();

private:
    modules_editor* page_;
    QComboBox* protocol_;
    channels* channels_ = nullptr;
};
