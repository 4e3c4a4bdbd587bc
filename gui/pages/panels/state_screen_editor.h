// The page of a state screen: its caption, and its four groups of 100 cells, each with its
// caption and its table of ten by ten, filled by picking, typing and dropping channels and
// groups. One cell of the four tables is current at a time.
#pragma once

#include "gui/pages/panels/fixed_screen_editor.h"

#include <array>
#include <memory>

namespace Ui {
class state_screen_editor;
}
class QLineEdit;
class QTableView;
class state_screen;
class state_screen_group_model;

class state_screen_editor : public fixed_screen_editor {
    Q_OBJECT
public:
    explicit state_screen_editor(QWidget* parent = nullptr);
    ~state_screen_editor() override;

    // u must be a state_screen (std::bad_cast otherwise).
    void load(unit& u) override;
    bool can_paste(const unit& u) override;

    void on_model_clear_focus();

protected:
    std::unique_ptr<unit> edited_copy() const override;
    void assign(unit& target, const unit& source) const override;
    QList<QWidget*> fields() const override;
    void show_kept(unit& stored) override;

private:
    std::unique_ptr<Ui::state_screen_editor> ui_;
    std::array<QLineEdit*, 4> group_captions_ {};
    std::array<QTableView*, 4> tables_ {};
};
