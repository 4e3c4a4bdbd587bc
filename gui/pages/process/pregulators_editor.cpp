/*
 * Fills a regulator's panel settings into a form: which panels show it, the trend period, the
 * precisions, the valve view and the task limits. get_params writes back only the fields edited
 * since the fill. set_params binds the regulator and must come first, because update_ctrls and the
 * handlers read it through reg_. For a regulator that can be a cascade master, the extended fields
 * belong to the next regulator in its list, and get_params writes them there only while the
 * regulator is cascaded. update_ctrls enables fields from the panel checks, the two limit groups
 * and the cascade state. A valve-view choice goes straight into the bound regulator.
 */
#include "gui/pages/process/pregulators_editor.h"

#include "ui_pregulators_editor.h"

#include "gui/framework/combo_helpers.h"
#include "gui/framework/event_filters.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/number_validators.h"
#include "gui/models/list_edits.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/devices/modules.h"
#include "zelta7/panels/panel.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include <QFormLayout>
#include <QSpacerItem>

#include <optional>

namespace {

// From this software version a 1553 or 1585 panel shows the valve position as chosen.
constexpr std::uint32_t valve_view_software = 72;

// The regulator after r in its list; null without one.
regulator* partner_of(const regulator& r)
{
    auto* list = dynamic_cast<regulator_list*>(r.parent());
    const int i = r.index();
    // The last regulator, one outside a list, or one without an index has no partner. Index 3 in a
    // list of 4 gives 3 + 1 >= 4, so null.
    if (list == nullptr || i < 0 || static_cast<std::size_t>(i) + 1 >= list->size())
        return nullptr;
    return &list->at(static_cast<std::size_t>(i) + 1);
}

bool cascaded(const regulator& r)
{
    // The cascade flag counts only when the regulator can be a master at all.
    return r.casc && r.can_be_cascade_master();
}

const module* module_at(const zelta7& root, std::uint32_t address)
{
    return root.modules.find_by_address(address);
}

// True as soon as the bus holds a 1601 panel module. It is also true for a 1553 or 1585 module
// whose panel entry, found by address minus first_panel_address, runs software 72 or later.
bool new_valve_view(const zelta7& root)
{
    for (std::size_t i = 0; i < root.modules.child_count(); ++i) {
        const auto* m = dynamic_cast<const module*>(&root.modules.child(i));
        if (m == nullptr)
            continue;
        const std::uint32_t code = m->modif.value();
        if (code == device_code::panel_1601)
            return true;
        if (code != device_code::panel_1553 && code != device_code::panel_1585)
            continue;
        // n wraps round for an address below first_panel_address; the address test ahead of it in
        // the condition keeps that n from being used.
        const std::uint32_t n = m->address - first_panel_address;
        if (m->address >= first_panel_address && n < root.panels.size()
            && root.panels[n].ver.modpo >= valve_view_software)
            return true;
    }
    return false;
}

void show_number(QLineEdit* edit, float value)
{
    set_edit_number(edit, list_edits::five_decimals(value));
}

} // namespace

pregulators_editor::pregulators_editor(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::pregulators_editor>())
{
    ui_->setupUi(this);
    fill_combo<trend_period_definition>(ui_->trend_period);
    fill_combo<regulator_precision_definition>(ui_->prec);
    fill_combo<regulator_precision_definition>(ui_->ext_prec);
    fill_combo<regulator_valve_view_definition>(ui_->valve_view);
    // Under a form-layout parent, the page adds itself as a row with an expanding spacer below it,
    // which keeps it at the top.
    if (auto* form = parent != nullptr ? qobject_cast<QFormLayout*>(parent->layout()) : nullptr) {
        form->addRow(this);
        form->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
    auto* focuser = new Focuser(this);
    for (QLineEdit* edit : { ui_->min_task, ui_->max_task, ui_->min_task_ext, ui_->max_task_ext }) {
        edit->setValidator(new rx_validator(edit, decimal_regexp(2, 4), 4, -999.0f, 9999.0f));
        edit->installEventFilter(focuser);
    }
    // Both limit groups share one handler, which only re-enables fields; their checked state is
    // written by get_params.
    connect(ui_->restr_task, &QGroupBox::clicked, this, &pregulators_editor::restr_task_ext_clicked);
    connect(ui_->restr_task_ext, &QGroupBox::clicked, this, &pregulators_editor::restr_task_ext_clicked);
    // A valve-view choice is written to the regulator at once, not held for the store.
    connect(ui_->valve_view, QOverload<int>::of(&QComboBox::activated), this, &pregulators_editor::valve_view_changed);
    for (int i = 0; i < panel_count; ++i)
        connect(enabled_check(i), &QCheckBox::clicked, this, &pregulators_editor::penabled);
}

pregulators_editor::~pregulators_editor() = default;

QCheckBox* pregulators_editor::enabled_check(int i) const
{
    // Check i is found by object name, counted from 1: i = 0 looks for enabled_1.
    return findChild<QCheckBox*>(QStringLiteral("enabled_%1").arg(i + 1));
}

bool pregulators_editor::any_panel() const
{
    for (int i = 0; i < panel_count; ++i)
        if (enabled_check(i)->isChecked())
            return true;
    return false;
}

QGroupBox* pregulators_editor::panel_settings() const
{
    return ui_->panel_sett_gr;
}

QList<QWidget*> pregulators_editor::field_widgets() const
{
    // Every widget whose edit get_params tests. set_params remembers them all once the fill is
    // done.
    QList<QWidget*> fields { ui_->trend_period, ui_->prec, ui_->ext_prec, ui_->valve_view, ui_->restr_task,
        ui_->min_task, ui_->max_task, ui_->restr_task_ext, ui_->min_task_ext, ui_->max_task_ext };
    for (int i = 0; i < panel_count; ++i)
        fields << enabled_check(i);
    return fields;
}

void pregulators_editor::set_params(regulator& r, zelta7& root)
{
    reg_ = &r;
    for (int i = 0; i < panel_count; ++i) {
        QCheckBox* box = enabled_check(i);
        // The first panel check stands in for the whole page when it takes focus.
        if (i == 0)
            setFocusProxy(box);
        const auto n = static_cast<std::size_t>(i);
        const bool type_1585 = n < root.panels.size() && root.panels[n].is_device_type_1585();
        // A check is usable only when a module sits at that panel's address and the panel is not a
        // 1585 type. A 1585 panel's check is also shown unchecked whatever the regulator stores.
        box->setEnabled(!type_1585 && module_at(root, first_panel_address + static_cast<std::uint32_t>(i)) != nullptr);
        box->setChecked(!type_1585 && r.panel.panel_enabled[n]);
    }
    select_combo_data(ui_->trend_period, static_cast<int>(r.panel.trend_dsc.value()));
    select_combo_data(ui_->prec, static_cast<int>(r.panel.prec.value()));
    const bool differential = r.valve.value() == regulator_valve_definition::diff;
    // A differential valve always shows the open-percent view, whatever the regulator stores.
    select_combo_data(ui_->valve_view, differential ? static_cast<int>(regulator_valve_view_definition::open_percent)
                                                    : static_cast<int>(r.panel.valve_view.value()));
    const regulator* partner = partner_of(r);
    // A cascaded regulator with a partner shows the partner's precision as the extended one;
    // otherwise the field repeats the regulator's own.
    select_combo_data(ui_->ext_prec, static_cast<int>(cascaded(r) && partner != nullptr ? partner->panel.prec.value()
                                                                                        : r.panel.prec.value()));
    ui_->restr_task->setChecked(r.panel.is_restr_task);
    show_number(ui_->min_task, r.panel.min_task);
    show_number(ui_->max_task, r.panel.max_task);
    // The extended limit fields are filled only for a possible master with a partner; otherwise
    // they keep what the previous fill left.
    if (r.can_be_cascade_master() && partner != nullptr) {
        ui_->restr_task_ext->setChecked(partner->panel.is_restr_task);
        show_number(ui_->min_task_ext, partner->panel.min_task);
        show_number(ui_->max_task_ext, partner->panel.max_task);
    }
    // Precision fields are shown only when the CPU's software version compares at or above the
    // character 'C'.
    const bool precisions = root.cpu.ver.modpo >= 'C';
    for (QWidget* w : std::initializer_list<QWidget*> { ui_->prec, ui_->ext_prec, ui_->label_2, ui_->label_3 })
        w->setVisible(precisions);
    update_ctrls(cascaded(r));
    // Remembered after every field is set, so the fill itself counts as no edit.
    shown_.remember(field_widgets());
}

void pregulators_editor::get_params(regulator& r)
{
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };
    // The partner is written only while cascaded. A possible master that is not cascaded leaves
    // its partner unchanged even when the extended fields were edited.
    regulator* partner = cascaded(r) ? partner_of(r) : nullptr;
    // The limits first: a refused one leaves both regulators as they were.
    const auto limit = [&](QLineEdit* edit, QLabel* label, QGroupBox* group) -> std::optional<float> {
        if (!edited(edit))
            return std::nullopt;
        // Each value is checked under a name made of the group title, a space and the label text.
        return static_cast<float>(checked_edit_number(edit, group->title() + QStringLiteral(" ") + label->text()));
    };
    const std::optional<float> min_task = limit(ui_->min_task, ui_->label_37, ui_->restr_task);
    const std::optional<float> max_task = limit(ui_->max_task, ui_->label_38, ui_->restr_task);
    std::optional<float> min_ext;
    std::optional<float> max_ext;
    // The extended limits are read only when the partner will be written, so a bad text in them is
    // otherwise never checked.
    if (partner != nullptr) {
        min_ext = limit(ui_->min_task_ext, ui_->label_35, ui_->restr_task_ext);
        max_ext = limit(ui_->max_task_ext, ui_->label_36, ui_->restr_task_ext);
    }

    regulator_panel_settings& p = r.panel;
    // Only the checks the user toggled are written. The others keep their stored flags, including
    // one shown unchecked for a 1585 panel.
    for (int i = 0; i < panel_count; ++i)
        if (edited(enabled_check(i)))
            p.panel_enabled[static_cast<std::size_t>(i)] = enabled_check(i)->isChecked();
    if (edited(ui_->trend_period))
        p.trend_dsc = combo_value<trend_period_definition>(ui_->trend_period);
    if (edited(ui_->prec))
        p.prec = combo_value<regulator_precision_definition>(ui_->prec);
    if (edited(ui_->valve_view))
        p.valve_view = combo_value<regulator_valve_view_definition>(ui_->valve_view);
    if (edited(ui_->restr_task))
        p.is_restr_task = ui_->restr_task->isChecked();
    if (min_task)
        p.min_task = *min_task;
    if (max_task)
        p.max_task = *max_task;
    // Without a cascaded partner, the extended fields are ignored.
    if (partner == nullptr)
        return;
    regulator_panel_settings& e = partner->panel;
    if (edited(ui_->ext_prec))
        e.prec = combo_value<regulator_precision_definition>(ui_->ext_prec);
    if (edited(ui_->restr_task_ext))
        e.is_restr_task = ui_->restr_task_ext->isChecked();
    if (min_ext)
        e.min_task = *min_ext;
    if (max_ext)
        e.max_task = *max_ext;
}

void pregulators_editor::update_ctrls(bool is_cascaded)
{
    // With no panel checked, every panel setting is disabled.
    const bool any = any_panel();
    ui_->prec->setEnabled(any);
    ui_->restr_task->setEnabled(any);
    ui_->trend_period->setEnabled(any);
    // The own limits can be edited only while their group is checked.
    const bool own = any && ui_->restr_task->isChecked();
    ui_->min_task->setEnabled(own);
    ui_->max_task->setEnabled(own);
    // The extended fields follow the cascade state the caller passes in.
    const bool ext = any && is_cascaded;
    ui_->ext_prec->setEnabled(ext);
    ui_->restr_task_ext->setEnabled(ext);
    const bool ext_limits = ext && ui_->restr_task_ext->isChecked();
    ui_->min_task_ext->setEnabled(ext_limits);
    ui_->max_task_ext->setEnabled(ext_limits);
    const zelta7* root = reg_ != nullptr ? reg_->root() : nullptr;
    // The valve view can be edited only with a bound, non-differential regulator whose
    // configuration new_valve_view accepts.
    const bool view = any && reg_ != nullptr && reg_->valve.value() != regulator_valve_definition::diff
        && root != nullptr && new_valve_view(*root);
    ui_->valve_view->setEnabled(view);
    ui_->valve_view_lb->setEnabled(view);
}

void pregulators_editor::restr_task_ext_clicked(bool)
{
    // Re-enables fields using the bound regulator's current cascade state, or as not cascaded when
    // nothing is bound.
    update_ctrls(reg_ != nullptr && cascaded(*reg_));
}

void pregulators_editor::valve_view_changed(int)
{
    // Written straight into the regulator without waiting for get_params.
    if (reg_ != nullptr)
        reg_->panel.valve_view = combo_value<regulator_valve_view_definition>(ui_->valve_view);
}
