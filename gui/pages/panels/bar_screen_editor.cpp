/*
 * Edits a bar screen in place. Load shows the caption and orientation and binds a new cell model
 * to the screen, so the bars table and the orientation combo change the screen directly. The
 * caption's keystrokes reach the screen through the base handler. On store, copy or paste, the
 * base class calls edited_copy, assign and show_kept, and these carry over the caption and
 * orientation only when they were edited since the load.
 */
#include "gui/pages/panels/bar_screen_editor.h"

#include "ui_bar_screen_editor.h"

#include "common/validator.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/panel_line.h"
#include "gui/models/screen_cell_models.h"
#include "gui/pages/panels/screen_cell_delegates.h"
#include "zelta7/panels/bar_screen.h"
#include "zelta7/panels/rig_list.h"

bar_screen_editor::bar_screen_editor(QWidget* parent)
    : fixed_screen_editor(parent, "bar_screen_editor", rig_area_bars), ui_(std::make_unique<Ui::bar_screen_editor>())
{
    ui_->setupUi(this);
    // The combo is filled once here, because load selects the screen's orientation in it by item
    // data.
    fill_combo<bar_orientation_definition>(ui_->orientation);
    delegate_ = new bar_screen_delegate(this);
    ui_->data->setItemDelegate(delegate_);
    connect(ui_->orientation, QOverload<int>::of(&QComboBox::activated), this, &bar_screen_editor::orientation_changed);
    // An edit made through a bar's picker is announced by the base class against the bound screen.
    connect(delegate_, &delegate::model_changed, this, &bar_screen_editor::model_changed);
    keep_panel_line(*ui_->caption);
    connect(ui_->caption, &QLineEdit::textEdited, this, &bar_screen_editor::on_id_changed);
}

bar_screen_editor::~bar_screen_editor() = default;

bar_screen& bar_screen_editor::screen() const
{
    return dynamic_cast<bar_screen&>(*bound());
}

void bar_screen_editor::load(unit& u)
{
    bar_screen& s = dynamic_cast<bar_screen&>(u);
    ui_->caption->setText(to_qstring(s.caption));
    select_combo_data(ui_->orientation, static_cast<int>(s.orientation.value()));
    // Each load makes a fresh model for the screen just loaded, with this page as its parent.
    model_ = new bar_screen_model(this, &s);
    set_view_model(ui_->data, model_);
    // Must come last: loaded remembers what the fields show now, and edited() compares later
    // values against that snapshot.
    loaded(ui_->rigs);
}

bool bar_screen_editor::can_paste(const unit& u)
{
    return dynamic_cast<const bar_screen*>(&u) != nullptr;
}

void bar_screen_editor::focus_field(const validator_message& m)
{
    // Field numbers outside 0 to slot_count - 1, or a page with no model yet, go to the base
    // class's focus handling.
    if (m.field < 0 || m.field >= static_cast<int>(bar_screen::slot_count) || model_ == nullptr) {
        fixed_screen_editor::focus_field(m);
        return;
    }
    // One column: the row is its one cell.
    ui_->data->setCurrentIndex(model_->index(m.field, 0));
}

void bar_screen_editor::orientation_changed(int)
{
    // Before the first load there is no model, so choosing an orientation changes nothing.
    if (model_ != nullptr)
        model_->set_orientation(combo_value<bar_orientation_definition>(ui_->orientation).value());
}

std::unique_ptr<unit> bar_screen_editor::edited_copy() const
{
    // Starts from the bound screen, whose bars and typed caption are already in it. Only fields
    // edited since the load overwrite this copy.
    auto s = std::make_unique<bar_screen>(screen());
    if (edited(ui_->caption))
        s->set_caption(to_std_string(ui_->caption->text()));
    if (edited(ui_->orientation))
        s->orientation = combo_value<bar_orientation_definition>(ui_->orientation);
    return s;
}

void bar_screen_editor::assign(unit& target, const unit& source) const
{
    // Throws std::bad_cast if either unit is not a bar_screen. paste is only offered for units
    // that can_paste accepts.
    dynamic_cast<bar_screen&>(target) = dynamic_cast<const bar_screen&>(source);
}

void bar_screen_editor::show_kept(unit& stored)
{
    show_kept_caption(*ui_->caption, stored);
}

QList<QWidget*> bar_screen_editor::fields() const
{
    return { ui_->caption, ui_->orientation };
}
