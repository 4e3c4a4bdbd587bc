/*
 * Edits an info screen. Its kind combo and a two-dimensional cell table are both applied to the
 * screen through a model created at each load. That model also asks, through the base class,
 * before a dropped group overwrites cells, and it can clear the table's current cell. The caption
 * and kind are copied into a store only when edited since the load. A validator field number
 * selects its cell column by column.
 */
#include "gui/pages/panels/info_screen_editor.h"

#include "ui_info_screen_editor.h"

#include "common/validator.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/panel_line.h"
#include "gui/models/screen_cell_models.h"
#include "gui/pages/panels/screen_cell_delegates.h"
#include "zelta7/panels/info_screen.h"
#include "zelta7/panels/rig_list.h"

info_screen_editor::info_screen_editor(QWidget* parent)
    : fixed_screen_editor(parent, "info_screen_editor", rig_area_infos), ui_(std::make_unique<Ui::info_screen_editor>())
{
    ui_->setupUi(this);
    fill_combo<info_screen_kind_definition>(ui_->kind);
    delegate_ = new info_screen_delegate(this);
    ui_->data->setItemDelegate(delegate_);
    connect(ui_->kind, QOverload<int>::of(&QComboBox::activated), this, &info_screen_editor::kind_changed);
    connect(delegate_, &delegate::model_changed, this, &info_screen_editor::model_changed);
    keep_panel_line(*ui_->caption);
    connect(ui_->caption, &QLineEdit::textEdited, this, &info_screen_editor::on_id_changed);
}

info_screen_editor::~info_screen_editor() = default;

info_screen& info_screen_editor::screen() const
{
    return dynamic_cast<info_screen&>(*bound());
}

void info_screen_editor::load(unit& u)
{
    info_screen& s = dynamic_cast<info_screen&>(u);
    ui_->caption->setText(to_qstring(s.caption));
    select_combo_data(ui_->kind, static_cast<int>(s.kind.value()));
    model_ = new info_screen_model(this, &s);
    set_view_model(ui_->data, model_);
    // These connections are made again for each new model, because load replaces the model every
    // time.
    connect(model_, &screen_cells_model::cell_used, this, &info_screen_editor::on_model_cell_used);
    connect(model_, &screen_cells_model::clear_focus, this, &info_screen_editor::on_model_clear_focus);
    // The model takes its kind from the combo, which was set just above, so the table's layout
    // matches the loaded screen.
    model_->set_kind(combo_value<info_screen_kind_definition>(ui_->kind).value());
    // Must follow every field update in load, because it snapshots what the fields show for later
    // edited() checks.
    loaded(ui_->rigs);
}

bool info_screen_editor::can_paste(const unit& u)
{
    return dynamic_cast<const info_screen*>(&u) != nullptr;
}

void info_screen_editor::focus_field(const validator_message& m)
{
    // Field numbers outside 0 to slot_count - 1, or a page with no model, fall back to the base
    // class's focus handling.
    if (m.field < 0 || m.field >= static_cast<int>(info_screen::slot_count) || model_ == nullptr) {
        fixed_screen_editor::focus_field(m);
        return;
    }
    const int rows = static_cast<int>(info_screen::rows);
    // Cells are numbered down each column first. With, say, 8 rows, field 10 gives row 10 % 8 = 2
    // and column 10 / 8 = 1.
    ui_->data->setCurrentIndex(model_->index(m.field % rows, m.field / rows));
}

void info_screen_editor::kind_changed(int)
{
    // The new kind takes effect in the screen at once. The combo still counts as edited for the
    // next store.
    if (model_ != nullptr)
        model_->set_kind(combo_value<info_screen_kind_definition>(ui_->kind).value());
}

void info_screen_editor::on_model_clear_focus()
{
    // An invalid index leaves the table with no current cell.
    ui_->data->setCurrentIndex(QModelIndex());
}

std::unique_ptr<unit> info_screen_editor::edited_copy() const
{
    // The copy already holds the cells edited in place. Only the caption and kind, when edited,
    // overwrite the bound screen's values.
    auto s = std::make_unique<info_screen>(screen());
    if (edited(ui_->caption))
        s->set_caption(to_std_string(ui_->caption->text()));
    if (edited(ui_->kind))
        s->kind = combo_value<info_screen_kind_definition>(ui_->kind);
    return s;
}

void info_screen_editor::assign(unit& target, const unit& source) const
{
    // Throws std::bad_cast unless both units are info screens.
    dynamic_cast<info_screen&>(target) = dynamic_cast<const info_screen&>(source);
}

void info_screen_editor::show_kept(unit& stored)
{
    // Kind is a combo, not a text field, so only the caption is reshown as it was kept.
    show_kept_caption(*ui_->caption, stored);
}

QList<QWidget*> info_screen_editor::fields() const
{
    return { ui_->caption, ui_->kind };
}
