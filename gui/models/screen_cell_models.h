// The cells of a bar, info or state screen as a table: each cell a reference to a channel (a
// regulator too on bar screens), edited in place through the page's pickers and filled by
// drops. A channel group dropped on an info or state table fills one cell per channel from the
// cell under the cursor on, down the columns, or along the rows while Alt is held; the page is
// asked before cells that show something are overwritten.
#pragma once

#include "gui/models/configuration_model.h"

#include "zelta7/cnumber.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>

#include <cstddef>

class bar_screen;
class info_screen;
class state_screen;

// What the picker of a bar cell offers: analog channels, and where the screen shows
// regulators (not on "Horizontal 12" screens, not on 1585 panels) the regulators but cascade
// slaves; a regulator heading a cascade pair needs the next bar too, so it is offered but
// cannot be picked where that bar is taken (the last row, or a next cell holding a reference).
struct bar_cell_choice {
    int kind_mask = 0; // proxy_model kind bits
    bool disable_cascade_masters = false;
};
bar_cell_choice bar_cell_choices(const bar_screen& s, int row);
// A cell at row r > 0 after an enabled cascade regulator: the regulator's pair takes that bar.
bool bar_cell_reserved(const bar_screen& s, int row);
// Whether the cell at row takes ref as its picker would offer it; never a reserved cell.
bool bar_cell_accepts(const bar_screen& s, int row, const cnumber& ref);

class bar_screen_model : public QAbstractListModel, public configuration_model {
    Q_OBJECT
public:
    bar_screen_model(QObject* parent, bar_screen* screen);

    bar_screen* screen() const { return screen_; }
    // Rows as the orientation shows bars; every cell stays stored whatever it shows.
    void set_orientation(std::uint32_t value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    // Only what the cell's picker would take.
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    bar_screen* screen_;
};

// What the info and state tables share: cells by table position, their texts, editing and the
// drops of channels and whole channel groups.
class screen_cells_model : public QAbstractTableModel, public configuration_model {
    Q_OBJECT
public:
    // The screen whose cells the table shows.
    virtual const unit* owner() const = 0;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // A dropped group would overwrite cells that show something: the page puts the pressed
    // button (QMessageBox::Yes, No or Cancel) into answer.
    void cell_used(int& answer);
    // At the start of every drop taken.
    void clear_focus();

protected:
    explicit screen_cells_model(QObject* parent);

    // The cell of a table position; null outside the table.
    virtual cnumber* cell_at(int row, int column) const = 0;

private:
    void fill_from_group(const cnumber& group, int row, int column);
};

class info_screen_model : public screen_cells_model {
    Q_OBJECT
public:
    info_screen_model(QObject* parent, info_screen* screen);

    info_screen* screen() const { return screen_; }
    const unit* owner() const override;
    // The table takes the kind's rows and columns; every cell stays stored.
    void set_kind(std::uint32_t value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

protected:
    cnumber* cell_at(int row, int column) const override;

private:
    info_screen* screen_;
};

// Group g (0 to 3) of a state screen: ten rows by ten columns, cell r + 10 c + 100 g.
class state_screen_group_model : public screen_cells_model {
    Q_OBJECT
public:
    state_screen_group_model(QObject* parent, state_screen* screen, int group);

    state_screen* screen() const { return screen_; }
    const unit* owner() const override;
    int group() const { return group_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    cnumber* cell_at(int row, int column) const override;

private:
    state_screen* screen_;
    int group_;
};
