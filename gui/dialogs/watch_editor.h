// The debugger's watch table, shown in the main window's dock "Parameters states and
// values". Row i is watch i of the root's debugger data: the user picks a kind and a
// parameter per row, drops channel references on the parameter column and adds, removes and
// moves rows; while debugging, the table shows each watch's value and status, and a double
// click on the value of an output that takes hand values asks the window to set one.
#pragma once

#include "zelta7/cnumber.h"
#include "zelta7/debugger/debug_data.h"

#include <QStyledItemDelegate>
#include <QTableWidget>

class QTableWidgetItem;
class units_toolbar;
class zelta7;

// The inner table: takes only single channel references, as plain text, on the Param column.
class watch_table : public QTableWidget {
    Q_OBJECT
public:
    using QTableWidget::QTableWidget;

    // The handlers are public so that the drags of other views and tests reach them alike.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Closes the cell editor open in the table, if any, without writing it into its cell; the
    // keyboard it held goes back to the table.
    void drop_editor();
};

// The editors of the Type column (the kinds the configuration offers) and of the Param
// column (the regulator parameters for a regulator row, else free text).
class watchComboBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Not owned; null until the editor's first fill.
    zelta7* root = nullptr;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;

    // The Type column's entries (text, code) for the configuration, in the order offered.
    static QList<QPair<QString, int>> kinds(const zelta7* root);

public slots:
    void on_changed(int);
};

class watch_editor : public QTableWidget {
    Q_OBJECT
public:
    using watch_list = decltype(debug_data::watches);

    enum column : int { type_column = 0, param_column = 1, value_column = 2, status_column = 3 };
    // The background of a Value cell whose row takes a hand value.
    static QColor hand_value_colour();

    explicit watch_editor(QWidget* parent = nullptr);

    // Remembers root (not owned) and fills the table from watches. Over the same root an open
    // editor in a Type or Param cell stays as it is, unless its row goes; over another root
    // the table lets go of the one it showed first (let_go). The delegate has the root before
    // any row changes, and a refill opens no editor of its own accord.
    void set_watches(zelta7* root, const watch_list& watches);
    // Lets go of the configuration before it goes or is replaced: an open cell editor closes
    // without writing into the rows, the rows go, and neither the table nor its delegate
    // refers to the configuration until the next set_watches.
    void let_go();
    // The configuration the rows were filled from; null after let_go.
    const zelta7* watches_root() const { return root_; }
    // Stores the rows into watches, which takes the row count (at most its capacity).
    void get_watches(watch_list& watches) const;

    watch_table* table() const { return table_; }
    units_toolbar* toolbar() const { return toolbar_; }

signals:
    void changed();
    void set_hand_value(cnumber& cnum, const QString& curr_val, const QString& txt);

public slots:
    void insert_unit_clicked();
    void remove_unit_clicked();
    void move_up_unit_clicked();
    void move_down_unit_clicked();
    void on_item_dblclicked(QTableWidgetItem* item);

private:
    std::uint32_t run_state() const;
    void fill_row(int r, const watch_list& watches);
    void place(int r, int column, QTableWidgetItem* item);
    void move_row(int from, int to);
    void update_actions();

    watch_table* table_ = nullptr;
    units_toolbar* toolbar_ = nullptr;
    watchComboBoxDelegate* delegate_ = nullptr;
    zelta7* root_ = nullptr;
};
