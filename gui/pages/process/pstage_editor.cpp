/*
 * The stage page's per-panel sub-form. The list holds one item per panel address, and the fields
 * show the record of the selected row. load copies the stage's records and copy flag into records_
 * and copy_. When the selection moves, save_panel takes the fields edited on the old row into that
 * copy, and show_panel fills the fields from the new row. Both end with shown_.remember, so only
 * changes made after that count as edits. store and every caption keystroke write the copy back
 * into the stage, and only once changed_ is set.
 */
#include "gui/pages/process/pstage_editor.h"

#include "ui_pstage_editor.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/panel_line.h"
#include "zelta7/devices/module_catalogue.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include <QBoxLayout>
#include <QListWidget>

namespace {

// From this software version a panel asks the operator to confirm a stage's commands.
constexpr std::uint32_t confirm_software = 80;

// Rows run from 0 to stage::panels - 1. currentRow() gives -1 when nothing is selected, and
// callers pass that straight in.
bool valid_row(int row)
{
    return row >= 0 && row < static_cast<int>(stage::panels);
}

} // namespace

pstage_editor::pstage_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::pstage_editor>())
{
    ui_->setupUi(this);
    for (std::uint32_t i = 0; i < stage::panels; ++i)
        ui_->panels->addItem(to_qstring(device_address_caption(first_panel_address + i)));
    // Qt calls slots in the order they were connected, so enabled_toggled has already updated the
    // record before penabled is emitted to the outside.
    connect(ui_->panels, &QListWidget::currentItemChanged, this, &pstage_editor::panel_changed);
    connect(ui_->enabled, &QGroupBox::clicked, this, &pstage_editor::enabled_toggled);
    connect(ui_->enabled, &QGroupBox::clicked, this, &pstage_editor::penabled);
    connect(ui_->copy, &QCheckBox::clicked, this, &pstage_editor::copy_toggled);
    keep_panel_line(*ui_->caption);
    connect(ui_->caption, &QLineEdit::textEdited, this, &pstage_editor::on_cap_changed);
    // The form places itself only when the parent's layout is a box layout; under any other parent
    // it stays unplaced.
    if (auto* box = parent != nullptr ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr)
        box->addWidget(this);
}

pstage_editor::~pstage_editor() = default;

QList<QWidget*> pstage_editor::field_widgets() const
{
    return { ui_->enabled, ui_->caption, ui_->arch, ui_->start, ui_->pause, ui_->confirm, ui_->copy };
}

int pstage_editor::current_row() const
{
    return ui_->panels->currentRow();
}

void pstage_editor::load(stage& s, zelta7& root)
{
    stage_ = &s;
    root_ = &root;
    records_ = s.psettings;
    copy_ = s.copy;
    // Nothing has been taken yet, so store writes nothing back until a field is edited.
    changed_ = false;
    // set_item_state reads root_, which must already be set at this point.
    for (std::size_t i = 0; i < stage::panels; ++i)
        set_item_state(static_cast<int>(i), records_[i].enabled);
    // With no valid selection, setCurrentRow(0) changes the current item, and panel_changed then
    // shows row 0. With a valid one the selection does not move, so that row is redrawn directly
    // from the new records.
    if (!valid_row(current_row()))
        ui_->panels->setCurrentRow(0);
    else
        show_panel(current_row());
    update_ctrls();
}

void pstage_editor::store(stage& s)
{
    // The shown panel is saved first, so edits still sitting in the fields are counted before
    // changed_ is tested.
    save_panel(current_row());
    if (!changed_)
        return;
    s.psettings = records_;
    s.copy = copy_;
}

void pstage_editor::save_panel(int row)
{
    if (!valid_row(row))
        return;
    stage_panel_settings& r = records_[static_cast<std::size_t>(row)];
    // A field counts as edited only when its widget differs from what shown_ remembered at the
    // last show or save.
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };
    bool any = false;
    const auto take = [&](bool& field, const QWidget* w, bool value) {
        if (edited(w)) {
            field = value;
            any = true;
        }
    };
    take(r.enabled, ui_->enabled, ui_->enabled->isChecked());
    take(r.arch, ui_->arch, ui_->arch->isChecked());
    take(r.start_enabled, ui_->start, ui_->start->isChecked());
    take(r.pause_enabled, ui_->pause, ui_->pause->isChecked());
    take(r.confirm, ui_->confirm, ui_->confirm->isChecked());
    // The copy flag belongs to the whole stage, not to a record, but it is taken along with
    // whichever panel is shown.
    take(copy_, ui_->copy, ui_->copy->isChecked());
    if (edited(ui_->caption)) {
        r.set_caption(to_std_string(ui_->caption->text()));
        any = true;
    }
    if (!any)
        return;
    changed_ = true;
    // The fields are remembered again, so the same edit is not taken a second time on the next
    // save.
    shown_.remember(field_widgets());
    const int first = first_enabled();
    // When copying is on, the first enabled record is the caption source. Example: with records 2
    // and 5 enabled, record 2's caption goes into every record, disabled ones included.
    if (ui_->copy->isChecked() && first >= 0)
        copy_caption(first);
}

void pstage_editor::copy_caption(int row)
{
    if (!valid_row(row))
        return;
    const std::string text = records_[static_cast<std::size_t>(row)].caption();
    for (stage_panel_settings& r : records_)
        r.set_caption(text);
    changed_ = true;
}

void pstage_editor::show_panel(int row)
{
    if (valid_row(row)) {
        const stage_panel_settings& r = records_[static_cast<std::size_t>(row)];
        // The Enabled and Copy boxes can only be used when the bus holds at least one panel
        // module.
        const bool panels_on_bus = root_ != nullptr && root_->modules.count_of_kind(module_type_definition::panel) > 0;
        ui_->enabled->setEnabled(panels_on_bus);
        ui_->copy->setEnabled(panels_on_bus);
        ui_->enabled->setChecked(r.enabled);
        ui_->caption->setText(to_qstring(r.caption()));
        ui_->arch->setChecked(r.arch);
        ui_->start->setChecked(r.start_enabled);
        ui_->pause->setChecked(r.pause_enabled);
        ui_->confirm->setChecked(r.confirm);
        ui_->copy->setChecked(copy_);
        // The values just shown become the baseline for edit detection. On an invalid row the
        // fields are left as they are.
        shown_.remember(field_widgets());
    }
    update_ctrls();
}

void pstage_editor::set_item_state(int row, bool enabled)
{
    QListWidgetItem* item = ui_->panels->item(row);
    if (item == nullptr)
        return;
    QFont font = item->font();
    font.setBold(enabled);
    item->setFont(font);
    // An address with no module on the bus makes its item unselectable and disabled. A bold font
    // marks an enabled record.
    const bool on_bus =
        root_ != nullptr && root_->modules.find_by_address(first_panel_address + static_cast<std::uint32_t>(row)) != nullptr;
    item->setFlags(on_bus ? item->flags() | Qt::ItemIsEnabled | Qt::ItemIsSelectable
                          : item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
}

int pstage_editor::first_enabled() const
{
    for (std::size_t i = 0; i < stage::panels; ++i)
        if (records_[i].enabled)
            return static_cast<int>(i);
    // Returns -1 when no record is enabled.
    return -1;
}

void pstage_editor::panel_changed(QListWidgetItem* current, QListWidgetItem* previous)
{
    // Save must come before show, because show_panel overwrites the fields and remembers them,
    // which would drop the previous row's edits.
    save_panel(previous != nullptr ? ui_->panels->row(previous) : -1);
    show_panel(current != nullptr ? ui_->panels->row(current) : -1);
    update_ctrls();
}

void pstage_editor::enabled_toggled(bool on)
{
    const int row = current_row();
    if (!valid_row(row))
        return;
    set_item_state(row, on);
    save_panel(row);
    show_panel(row);
}

void pstage_editor::copy_toggled(bool)
{
    const int row = current_row();
    if (!valid_row(row))
        return;
    save_panel(row);
    // The shown row's caption is copied into every record, whether the box was checked or cleared.
    copy_caption(row);
    show_panel(row);
}

void pstage_editor::on_cap_changed(const QString&)
{
    save_panel(current_row());
    // The working copy goes into the loaded stage at once, without waiting for store.
    if (stage_ != nullptr && changed_) {
        stage_->psettings = records_;
        stage_->copy = copy_;
    }
    emit nameChanged(QString());
}

void pstage_editor::update_ctrls()
{
    const int row = current_row();
    const int first = first_enabled();
    // The caption can be edited only on a valid row that is enabled, and, while copying is on,
    // only on the copy source. Example: with Copy checked and record 2 the first enabled, the
    // caption is greyed on row 5 but editable on row 2.
    ui_->caption->setEnabled(valid_row(row) && ui_->enabled->isChecked()
                             && (!ui_->copy->isChecked() || first < 0 || row == first));
    // The confirm box is shown when the panel's software is at least confirm_software. For rows
    // beyond root_->panels its visibility is left unchanged.
    if (root_ != nullptr && row >= 0 && static_cast<std::size_t>(row) < root_->panels.size())
        ui_->confirm->setVisible(root_->panels[static_cast<std::size_t>(row)].ver.modpo >= confirm_software);
}
