// The control program in the editor pages: the program's subprograms as a table, and the rows
// of one group subprogram, each a call of a usual subprogram named by the hash of its caption.
//
// Both change their lists only inside the base's reset pair followed by `expand` of their
// root, so that the main window's project tree follows; they add or remove one element per
// call whatever the count asks for.
#pragma once

#include "gui/models/unit_model.h"

#include <cstdint>

class block;
class program;
class subprogram;

class program_model : public unit_model {
    Q_OBJECT
public:
    program_model(QObject* parent, program* root);

    program& prog() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // One new usual subprogram before row (at the end for the row count), its caption made
    // distinct from every other by name hash.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // The one subprogram at row.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // A usual subprogram that some group subprogram calls.
    static bool referenced_by_group(const program& p, const subprogram& s);
};

class subprogram_group_model : public unit_model {
    Q_OBJECT
public:
    // The argument of a row that calls nothing yet: 2^32, whose low 32 bits are 0.
    static constexpr float unset_call = 4294967296.0f;
    // The user-role value of a row that calls no subprogram.
    static constexpr std::uint32_t no_hash = 0xFFFFFFFFu;

    subprogram_group_model(QObject* parent, subprogram* group);

    subprogram& group() const;
    // The program holding the group; null when it stands alone.
    program* prog() const;
    // The subprogram a row calls; null for none.
    const subprogram* called(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Column 0, edit or user role: the value is a position in the program's subprogram list,
    // and the row then calls that subprogram.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // Takes a subprogram dragged out of the same program: onto a row it replaces the call,
    // beside the rows it appends one. A subprogram the group already calls changes nothing.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;
    // Appends one unset row; row must lie within the rows or at their end.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // Swap a row with the one above (below) it, by copy, removal and re-insertion.
    bool move_up(int row);
    bool move_down(int row);

signals:
    void dropped();

private:
    bool append_row();
    // Inserts a copy of b at row inside a reset pair.
    void reinsert(int row, const block& b);
};
