// The page of the configuration's links: the fixed list of 32 links, which the user only
// reorders, shown while a link module is on the bus. Activating a row opens that link's page.
#pragma once

#include "gui/framework/editor.h"

#include <QWidget>

#include <memory>

namespace Ui {
class links_editor;
}
class links_model;
class units_toolbar;

class links_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit links_editor(QWidget* parent = nullptr);
    ~links_editor() override;

    // u must be a link list (std::bad_cast otherwise): a new model over it, then the refresh.
    void load(unit& u) override;
    // Hands an open cell editor's value in; the page writes nothing itself.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}

    // The tool bar's actions from the row count, the capacity and the current row, and the
    // table shown only while the bus holds a link module. Not a Qt slot: the form's connection
    // by name would take its "on_" name for its own.
    void on_clicked();

public slots:
    // Each acts on the table's current row (insert also without one) and ends with the refresh.
    void insert_unit_clicked();
    void remove_unit_clicked();
    void move_up_unit_clicked();
    void move_down_unit_clicked();

private:
    links_model* model() const;

    std::unique_ptr<Ui::links_editor> ui_;
    units_toolbar* toolbar_ = nullptr;
};
