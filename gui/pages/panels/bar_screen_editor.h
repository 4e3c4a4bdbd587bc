// The page of a bar screen: its caption, its orientation (6 or 8 vertical bars, 12
// horizontal ones) and its bars, each an analog channel or, where the screen shows them, a
// regulator, picked, typed or dropped.
#pragma once

#include "gui/pages/panels/fixed_screen_editor.h"

#include <QPointer>

#include <memory>

namespace Ui {
class bar_screen_editor;
}
class bar_screen;
class bar_screen_delegate;
class bar_screen_model;

class bar_screen_editor : public fixed_screen_editor {
    Q_OBJECT
public:
    explicit bar_screen_editor(QWidget* parent = nullptr);
    ~bar_screen_editor() override;

    // u must be a bar_screen (std::bad_cast otherwise).
    void load(unit& u) override;
    bool can_paste(const unit& u) override;
    // Cells below 12 select their row of the table.
    void focus_field(const validator_message& m) override;

    // The orientation chosen goes into the screen at once; the table takes its rows.
    void orientation_changed(int);

protected:
    std::unique_ptr<unit> edited_copy() const override;
    void assign(unit& target, const unit& source) const override;
    QList<QWidget*> fields() const override;
    void show_kept(unit& stored) override;

private:
    bar_screen& screen() const;

    std::unique_ptr<Ui::bar_screen_editor> ui_;
    bar_screen_delegate* delegate_;
    // The views let their models go when the page lets its screen go.
    QPointer<bar_screen_model> model_;
};
