/*
 * Builds the state screen page on fixed_screen_editor: a main caption, four group caption fields
 * and four tables, each table with a group delegate that knows all four views, and each loaded
 * with its own group model over the bound screen. Cells are edited through the models, while
 * captions go through edited_copy, which takes only the caption fields the user edited. The
 * models' clear_focus signal empties the current index of every table, and their cell_used signal
 * goes to on_model_cell_used.
 */
#include "gui/pages/panels/state_screen_editor.h"

#include "ui_state_screen_editor.h"

#include "gui/framework/gui_helpers.h"
#include "gui/framework/panel_line.h"
#include "gui/models/screen_cell_models.h"
#include "gui/pages/panels/screen_cell_delegates.h"
#include "zelta7/panels/rig_list.h"
#include "zelta7/panels/state_screen.h"

#include <QHeaderView>

state_screen_editor::state_screen_editor(QWidget* parent)
    : fixed_screen_editor(parent, "state_screen_editor", rig_area_states), ui_(std::make_unique<Ui::state_screen_editor>())
{
    ui_->setupUi(this);
    group_captions_ = { ui_->cp1, ui_->cp2, ui_->cp3, ui_->cp4 };
    keep_panel_line(*ui_->caption);
    for (QLineEdit* text : group_captions_)
        keep_panel_line(*text);
    tables_ = { ui_->gr1, ui_->gr2, ui_->gr3, ui_->gr4 };
    // Each delegate is given all four views as well as its own group index g, 0 to 3.
    const std::array<QAbstractItemView*, 4> views { ui_->gr1, ui_->gr2, ui_->gr3, ui_->gr4 };
    for (int g = 0; g < 4; ++g) {
        QTableView* table = tables_[static_cast<std::size_t>(g)];
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        auto* d = new state_screen_group_delegate(this, views, g);
        table->setItemDelegate(d);
        // A delegate's model_changed is passed on as the page's own model_changed.
        connect(d, &delegate::model_changed, this, &state_screen_editor::model_changed);
    }
    connect(ui_->caption, &QLineEdit::textEdited, this, &state_screen_editor::on_id_changed);
}

state_screen_editor::~state_screen_editor() = default;

void state_screen_editor::load(unit& u)
{
    state_screen& s = dynamic_cast<state_screen&>(u);
    ui_->caption->setText(to_qstring(s.caption));
    for (std::size_t g = 0; g < state_screen::group_count; ++g) {
        group_captions_[g]->setText(to_qstring(s.group_captions[g]));
        // Every load makes a fresh model for each group, parented to the page; the group index
        // tells it which of the screen's groups it shows.
        auto* model = new state_screen_group_model(this, &s, static_cast<int>(g));
        set_view_model(tables_[g], model);
        connect(model, &screen_cells_model::cell_used, this, &state_screen_editor::on_model_cell_used);
        connect(model, &screen_cells_model::clear_focus, this, &state_screen_editor::on_model_clear_focus);
    }
    loaded(ui_->rigs);
}

bool state_screen_editor::can_paste(const unit& u)
{
    // Any state_screen may be pasted; every other kind of unit is refused.
    return dynamic_cast<const state_screen*>(&u) != nullptr;
}

void state_screen_editor::on_model_clear_focus()
{
    // Runs for every table, the one that sent the signal included.
    for (QTableView* table : tables_)
        table->setCurrentIndex(QModelIndex());
}

std::unique_ptr<unit> state_screen_editor::edited_copy() const
{
    // Starts from a full copy of the bound screen, which must be a state_screen (std::bad_cast
    // otherwise), so the cells and any caption the user has not edited keep their bound values.
    auto s = std::make_unique<state_screen>(dynamic_cast<const state_screen&>(*bound()));
    if (edited(ui_->caption))
        s->set_caption(to_std_string(ui_->caption->text()));
    for (std::size_t g = 0; g < state_screen::group_count; ++g)
        if (edited(group_captions_[g]))
            s->set_group_caption(g, to_std_string(group_captions_[g]->text()));
    return s;
}

void state_screen_editor::assign(unit& target, const unit& source) const
{
    // Whole-object assignment; both units must be state screens.
    dynamic_cast<state_screen&>(target) = dynamic_cast<const state_screen&>(source);
}

void state_screen_editor::show_kept(unit& stored)
{
    show_kept_caption(*ui_->caption, stored);
    const auto& s = dynamic_cast<const state_screen&>(stored);
    // Only group captions the user has edited show the stored text; the others are left as they
    // were loaded.
    for (std::size_t g = 0; g < state_screen::group_count; ++g)
        if (edited(group_captions_[g]))
            show_kept_text(*group_captions_[g], to_qstring(s.group_captions[g]));
}

QList<QWidget*> state_screen_editor::fields() const
{
    // The tables are not listed, only the five caption fields.
    return { ui_->caption, ui_->cp1, ui_->cp2, ui_->cp3, ui_->cp4 };
}
