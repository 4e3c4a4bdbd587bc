/*
 * Edits the pulse_par record of an analog input. set_params fills the frequency spin and the two
 * combos and keeps what they show in shown_, and take_edited hands edited_fields each field's
 * shown and current value. update_visibility has to run before set_params, since kind_applies_
 * decides whether the stored pulse kind or contact is shown. update_ctrls, which also runs when
 * the kind combo is activated, enables the kind only where it applies and the threshold only for a
 * kind other than contact.
 */
#include "gui/pages/channels/pulse_editor.h"

#include "ui_pulse_editor.h"

#include "gui/framework/combo_helpers.h"
#include "gui/framework/edited_fields.h"

#include <algorithm>

pulse_editor::pulse_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::pulse_editor>())
{
    ui_->setupUi(this);
    fill_combo<pulse_type_definition>(ui_->type);
    fill_combo<pulse_lim_definition>(ui_->lim);
    connect(ui_->type, qOverload<int>(&QComboBox::activated), this, qOverload<int>(&pulse_editor::update_ctrls));
}

pulse_editor::~pulse_editor() = default;

bool pulse_editor::pulse_module(std::uint32_t modif)
{
    // Modification 354 has pulse inputs but no pulse kinds; 353 and 355 have both.
    return modif == 353 || modif == 354 || modif == 355;
}

bool pulse_editor::pulse_kind_module(std::uint32_t modif)
{
    return modif == 353 || modif == 355;
}

void pulse_editor::update_visibility(std::uint32_t modif)
{
    setVisible(pulse_module(modif));
    kind_applies_ = pulse_kind_module(modif);
    update_ctrls();
}

void pulse_editor::set_params(const pulse_par& settings)
{
    // Clamped so a stored frequency above the int maximum cannot turn negative in the conversion.
    ui_->freq->setValue(static_cast<int>(std::min<std::uint32_t>(settings.freq, 0x7FFFFFFF)));
    // The forced contact is also what shown_ records, so on such a module the stored kind counts
    // as unedited and stays in the channel.
    select_combo_data(ui_->type, kind_applies_ ? static_cast<int>(settings.type.value())
                                               : static_cast<int>(pulse_type_definition::contact));
    select_combo_data(ui_->lim, static_cast<int>(settings.lim.value()));
    update_ctrls();
    shown_ = get_params();
}

pulse_par pulse_editor::get_params() const
{
    pulse_par p;
    p.freq = static_cast<std::uint32_t>(ui_->freq->value());
    p.type = combo_value<pulse_type_definition>(ui_->type);
    p.lim = combo_value<pulse_lim_definition>(ui_->lim);
    return p;
}

void pulse_editor::take_edited(edited_fields& fields, pulse_par& target) const
{
    const pulse_par now = get_params();
    fields.take(target.freq, shown_.freq, now.freq);
    fields.take(target.type, shown_.type, now.type);
    fields.take(target.lim, shown_.lim, now.lim);
}

void pulse_editor::update_ctrls(int)
{
    update_ctrls();
}

void pulse_editor::update_ctrls()
{
    ui_->type->setEnabled(kind_applies_);
    ui_->type_lab->setEnabled(kind_applies_);
    // The threshold applies only to a kind other than contact, on modules that have kinds.
    const bool lim = kind_applies_ && combo_value<pulse_type_definition>(ui_->type).value() != pulse_type_definition::contact;
    ui_->lim->setEnabled(lim);
    ui_->lim_lab->setEnabled(lim);
}
