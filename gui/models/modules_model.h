// The modules page's tables: every module of a working copy of the module list with its
// state against what the device last reported, the channel group bound to each channel type
// of one module, and the four sub-module slots of a 1169 communication module.
//
// Unlike the unit models these hold their own copies, which the page fills from the
// configuration when it loads and writes back when it stores.
#pragma once

#include "zelta7/devices/modules.h"
#include "zelta7/devices/qxc_module.h"
#include "zelta7/devices/version.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>

class modules_model : public QAbstractTableModel {
    Q_OBJECT
public:
    // How a module's configured modification stands to the one its device reported.
    enum class row_state { same, new_module, absent, changed };

    // Bus addresses and counts that add_module keeps to.
    static constexpr std::uint32_t max_io_modules = 31;
    static constexpr std::uint32_t first_io_address = 1;
    static constexpr std::uint32_t max_panels = 8;

    // The list holds the processor alone.
    explicit modules_model(QObject* parent = nullptr);

    const module_list& modules() const { return list_; }
    // Replaces the copy, resetting the model.
    void set_modules(const module_list& list);

    static row_state state_of(const module& m);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // User role only: the address (column 0) or the modification (column 2), which is then
    // also taken as the one the device reported. A modification that would need another class
    // of module object (one with ports for a plain module, or the other way) is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The processor is never removed.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Adds a module of the modification at the lowest free address of its kind, or adopts the
    // module a device reported at current when it is of that kind and not yet configured.
    // The index of the added or adopted row; invalid when the kind has no room.
    QModelIndex add_module(std::uint32_t modification, const QModelIndex& current);

private:
    void row_changed(int row);

    module_list list_;
};

class module_model : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit module_model(QObject* parent = nullptr);

    const module& shown() const { return *module_; }
    // Shows a copy of m; panel_version gives the button counts of the 1553 and 1585 panels.
    void set_module(const module& m, const version& panel_version);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 1, edit role: the group name of the row's channel type.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The group formats of the module's own channel type.
    QStringList mimeTypes() const override;
    // A group of that kind dropped on a row binds it.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;

private:
    // The channel types the module's modification brings, in order.
    std::vector<std::uint32_t> rows() const;
    // The channels of a type as shown: the panel buttons of a 1553 or 1585 from the panel
    // version's list.
    unsigned shown_count(std::uint32_t type) const;

    std::unique_ptr<module> module_;
    version version_;
};

class qxc_module_model : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int slot_count = 4;

    explicit qxc_module_model(QObject* parent = nullptr);

    const qxc_module& shown() const { return module_; }
    void set_module(const qxc_module& m);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edit or user role: column 1 takes the kind at a position of the kind table, columns 2
    // and 3 the group names the slot's kind carries.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;

private:
    rvm_module& slot(int row);
    const rvm_module& slot(int row) const;

    qxc_module module_;
};
