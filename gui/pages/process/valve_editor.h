// The page of one valve: fifteen channel pickers, each offering only channels of the kind its
// reference needs (discrete outputs, discrete inputs or analog outputs). Kinds are not
// enforced when the page is stored: a hand-typed reference of another kind is kept, and the
// valve's validation names it with the field's number.
#pragma once

#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"

#include <QWidget>

#include <memory>

namespace Ui {
class valve_editor;
}
class TreeBox;

class valve_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit valve_editor(QWidget* parent = nullptr);
    ~valve_editor() override;

    // u must be a valve (std::bad_cast otherwise).
    void load(unit& u) override;
    // The references whose pickers the user changed; never refuses.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}
    // The picker of field n (0 to 14, the valve's field order); none for another n.
    QWidget* field_widget(int n) override;

private:
    QList<QWidget*> pickers() const;

    std::unique_ptr<Ui::valve_editor> ui_;
    shown_values shown_;
};
