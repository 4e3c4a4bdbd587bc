// The channel groups of the ports of the link modules, one column of group names per table:
// a qx310 port carries 8 groups, a qx320 port and the qx410's one port 16. The port page fills
// them from the module and reads them back when it stores; the group delegate edits the cells.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <string>
#include <vector>

// What the three models share: a fixed number of names in one column.
class port_groups_model : public QAbstractTableModel {
    Q_OBJECT
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Column 0, display or edit role: the name, announced as changed.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<std::string>& names() const { return names_; }

protected:
    port_groups_model(QObject* parent, std::size_t rows);
    // The names in a reset.
    template <std::size_t N>
    void set_names(const std::array<std::string, N>& names)
    {
        beginResetModel();
        names_.assign(names.begin(), names.end());
        endResetModel();
    }
    template <std::size_t N>
    std::array<std::string, N> names_array() const
    {
        std::array<std::string, N> out;
        for (std::size_t i = 0; i < N && i < names_.size(); ++i)
            out[i] = names_[i];
        return out;
    }

private:
    std::vector<std::string> names_;
};

// One port of a qx310 (1073).
class qx310_module_model : public port_groups_model {
    Q_OBJECT
public:
    explicit qx310_module_model(QObject* parent = nullptr);
    void set_groups(const std::array<std::string, 8>& names) { set_names(names); }
    std::array<std::string, 8> groups() const { return names_array<8>(); }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

// One port of a qx320 (1074).
class qx320_module_model : public port_groups_model {
    Q_OBJECT
public:
    explicit qx320_module_model(QObject* parent = nullptr);
    void set_groups(const std::array<std::string, 16>& names) { set_names(names); }
    std::array<std::string, 16> groups() const { return names_array<16>(); }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

// The port of a qx410 (1089).
class qx410_module_model : public port_groups_model {
    Q_OBJECT
public:
    explicit qx410_module_model(QObject* parent = nullptr);
    void set_groups(const std::array<std::string, 16>& names) { set_names(names); }
    std::array<std::string, 16> groups() const { return names_array<16>(); }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
