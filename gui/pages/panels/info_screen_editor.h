// The page of an info screen: its caption, its kind (48 values on 8 rows by 6 columns, or 24
// on 6 by 4) and its cells, filled by picking, typing and dropping channels and groups.
#pragma once

#include "gui/pages/panels/fixed_screen_editor.h"

#include <QPointer>

#include <memory>

namespace Ui {
class info_screen_editor;
}
class info_screen;
class info_screen_delegate;
class info_screen_model;

class info_screen_editor : public fixed_screen_editor {
    Q_OBJECT
public:
    explicit info_screen_editor(QWidget* parent = nullptr);
    ~info_screen_editor() override;

    // u must be an info_screen (std::bad_cast otherwise).
    void load(unit& u) override;
    bool can_paste(const unit& u) override;
    // Cells below 48 become current in the table (row: index mod 8, column: index div 8).
    void focus_field(const validator_message& m) override;

    // The kind chosen goes into the screen at once; the table takes its geometry.
    void kind_changed(int);
    void on_model_clear_focus();

protected:
    std::unique_ptr<unit> edited_copy() const override;
    void assign(unit& target, const unit& source) const override;
    QList<QWidget*> fields() const override;
    void show_kept(unit& stored) override;

private:
    info_screen& screen() const;

    std::unique_ptr<Ui::info_screen_editor> ui_;
    info_screen_delegate* delegate_;
    // The views let their models go when the page lets its screen go.
    QPointer<info_screen_model> model_;
};
