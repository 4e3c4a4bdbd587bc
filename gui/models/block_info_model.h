// The block palette ("Elements"): the catalogue's algorithms as a flat list that drags block
// types into subprograms and formulas, and the proxy that sorts it by key and offers only
// what the group combo and the context (formula or schema) allow.
#pragma once

#include <QAbstractListModel>
#include <QSortFilterProxyModel>

#include <cstdint>

// May stand in an analog output formula: the formula language's functions and the calls it
// joins itself.
bool block_allowed_in_formula(std::uint32_t type);
// May be drawn in a block schema: everything but jumps, references, exceptions, forcing and
// the switches of logic and regulator modes.
bool block_allowed_in_schema(std::uint32_t type);

class block_info_model : public QAbstractListModel {
    Q_OBJECT
public:
    explicit block_info_model(QObject* parent = nullptr);

    // The catalogue without RETURN, NONE and END.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The key shown, the opcode under the user role.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The first index's algorithm, its plain text the key.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
};

class block_info_proxy_model : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Builds its own catalogue model as the source, sorted by key.
    block_info_proxy_model(QObject* parent, bool formula_mode);

    // A block group value; 0 (all) shows every group.
    std::uint32_t group() const { return group_; }
    void set_group(std::uint32_t group);
    bool formula_mode() const { return formula_mode_; }
    bool schema_mode() const { return schema_mode_; }
    void set_schema_mode(bool on);

protected:
    // The formula context wins over the schema context.
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    std::uint32_t group_;
    const bool formula_mode_;
    bool schema_mode_ = false;
};
