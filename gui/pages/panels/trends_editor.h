// The page of a panel's trend list: how many of its 72 trends are in use (24, 48 or 72), the
// size of the panel's trend flash, and the trends in use as a table whose rows lead to the
// trends' own pages. Every change applies to the list at once.
#pragma once

#include "gui/framework/editor.h"

#include <QWidget>

#include <memory>

namespace Ui {
class trends_editor;
}
class trend_list;

class trends_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit trends_editor(QWidget* parent = nullptr);
    ~trends_editor() override;

    // u must be a trend list (std::bad_cast otherwise).
    void load(unit& u) override;
    // The count applies when it is chosen: nothing is left to store.
    void store(unit&) override {}
    QWidget* widget() override { return this; }
    bool can_copy() override { return list_ != nullptr; }
    // A copy of all 72 trends and the count in use.
    unit* copy() override;
    bool can_paste(const unit& u) override;
    // The list takes all 72 trends and the count of u, which must be a trend list.
    void paste(const unit& u) override;

    // The count item chosen: 24 x (index + 1) trends in use.
    void max_trends_count_changed(int index);

private:
    void update_flash_size();

    std::unique_ptr<Ui::trends_editor> ui_;
    trend_list* list_ = nullptr;
};
