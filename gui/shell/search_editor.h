// The results table of the last search, the widget of the "Search results" dock: one row per
// hit with the object and the text found (and the line, in a subprogram). Clicking a row, or
// Up and Down, asks the main window to show that hit; the window moves the current row itself
// when it shows the hit, so the table always points at what the editor shows.
#pragma once

#include "gui/shell/search.h"

#include <QObject>
#include <QTableWidget>

#include <vector>

class zelta7;

class search_editor : public QTableWidget {
    Q_OBJECT
public:
    explicit search_editor(QWidget* parent = nullptr);

    // Refills the table; no signal of the page or of the table leaves while it does.
    void set_results(const zelta7* root, const std::vector<search_hit>& hits);
    // Makes cell (row, 0) current.
    void select_row(int row);

    QTableWidget* table() const { return table_; }
    const zelta7* results_root() const { return root_; }

signals:
    void selected(int row, int column);

private:
    QTableWidget* table_ = nullptr;
    const zelta7* root_ = nullptr;
};

// The key filter of the results table: Up and Down (and any other key) choose a row through
// the table's cellClicked, so that the keyboard goes to hits exactly as a click does.
class sater : public QObject {
    Q_OBJECT
public:
    explicit sater(QTableWidget* table);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
