/*
 * The discrete output page. fill gathers facts about the output's surroundings into flags: whether
 * it is on an output module, on the five-output module, driven by a program, digital through a
 * port mode, or on a port. It then copies the output's fields into the form and records
 * read_form() as shown_. update_ctrls derives every widget's enabled and visible state from these
 * flags, the version letter and the form's current values, and each handler reruns it. store goes
 * through edited_output, which takes only the fields whose form value differs from shown_; the two
 * formulas are compared as text. Changing the type stores and refills the page at once, and the
 * enabled flag is written immediately.
 */
#include "gui/pages/channels/do_editor.h"

#include "ui_do_editor.h"

#include "common/float_equal.h"
#include "gui/dialogs/dout_formula_edit.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/edited_fields.h"
#include "gui/framework/event_filters.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/channels/channel_fields.h"
#include "gui/pages/channels/net_par_editor.h"
#include "gui/pages/channels/pchannels_editor.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/zelta7.h"

#include <QMouseEvent>

namespace {

using out_type = out_type_definition;

constexpr float five_decimals = 1.0f / 100000.0f;
constexpr int max_id_length = 20;
constexpr int max_descr_line = 100;
constexpr double max_delay = 100.0;
constexpr double max_force_off = 10000.0;
constexpr int max_mem_cell = 199;

// PWM and RIM outputs are the pulse types. For them update_ctrls disables delays, force-off,
// archive, inversion, the formula and the initial value.
bool pulse_type(std::uint32_t t)
{
    return t == out_type::pwm || t == out_type::rim;
}

// Puts a formula field in place of the form's plain text box, which knows no clicks.
dout_formula_text* replace_formula_field(QPlainTextEdit*& field)
{
    // The field is taken by reference, so the Ui pointer is repointed at the new widget. The new
    // text is placed first in the group's box layout in the old field's place.
    QWidget* group = field->parentWidget();
    auto* text = new dout_formula_text(group);
    text->setObjectName(field->objectName());
    text->setReadOnly(true);
    text->setTabChangesFocus(true);
    auto* layout = qobject_cast<QBoxLayout*>(group->layout());
    // Deleting the old widget also removes it from its layout, so it leaves no empty slot behind.
    delete field;
    field = text;
    layout->insertWidget(0, text);
    return text;
}

} // namespace

void dout_formula_text::mousePressEvent(QMouseEvent* event)
{
    // The signal is emitted before the base handling, so a click on the read-only text opens the
    // formula editor.
    emit clicked();
    QPlainTextEdit::mousePressEvent(event);
}

do_editor::do_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::do_editor>()), net_(new net_par_editor)
{
    make_emitter(this);
    ui_->setupUi(this);
    // The replacements must come before setTabOrder, which has to name the new widgets.
    formula_ = replace_formula_field(ui_->formula);
    formula_off_ = replace_formula_field(ui_->formula_off);
    setTabOrder(ui_->init_value, formula_);
    setTabOrder(formula_, ui_->formula_edit);

    fill_combo<out_type_definition>(ui_->type);
    fill_combo<out_break_type_definition>(ui_->break_type);
    fill_combo<break_state_definition>(ui_->break_state);
    ui_->formLayout->addRow(net_);
    pchannels_ = new pchannels_editor(ui_->enabled, false);

    ui_->prog_id->setMaxLength(max_id_length);
    ui_->prog_id_descr->set_max_length(max_descr_line);
    ui_->delay_on->setMaximum(max_delay);
    ui_->delay_off->setMaximum(max_delay);
    ui_->force_off->setMaximum(max_force_off);
    // The memory cell spin box accepts 0 to 199.
    ui_->mem_cell->setRange(0, max_mem_cell);
    ui_->prog_id->setReadOnly(true);
    auto* press = new mouse_press_flt(ui_->prog_id);
    ui_->prog_id->installEventFilter(press);

    connect(formula_, &dout_formula_text::clicked, this, &do_editor::edit_formula);
    connect(ui_->formula_edit, &QPushButton::clicked, this, &do_editor::edit_formula);
    connect(formula_off_, &dout_formula_text::clicked, this, &do_editor::edit_formula_off);
    connect(ui_->formula_edit_off, &QPushButton::clicked, this, &do_editor::edit_formula_off);
    connect(press, &mouse_press_flt::clicked, this, &do_editor::on_edit_id);
    connect(ui_->edit_id, &QPushButton::clicked, this, &do_editor::on_edit_id);
    connect(ui_->enabled, &QGroupBox::clicked, this, &do_editor::toggle_checkbox);
    // activated fires only on a choice by the user, not when fill sets the index, so filling never
    // triggers set_type.
    connect(ui_->type, qOverload<int>(&QComboBox::activated), this, &do_editor::set_type);
    // These buttons only rerun update_ctrls; their values reach the output at the next store.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(ui_->use_phys), static_cast<QAbstractButton*>(ui_->break_continues),
                               static_cast<QAbstractButton*>(ui_->break_discontinues), static_cast<QAbstractButton*>(ui_->is_hand),
                               static_cast<QAbstractButton*>(ui_->is_dsc_reg)})
        connect(b, &QAbstractButton::clicked, this, qOverload<>(&do_editor::update_ctrls));
    connect(ui_->mem_block_gr, &QGroupBox::clicked, this, &do_editor::on_set_mem);
    connect(ui_->prog_id, &QLineEdit::textEdited, this, &do_editor::on_id_changed);
    connect(pchannels_, &pchannels_editor::nameChanged, this, &do_editor::on_id_changed);
}

do_editor::~do_editor() = default;

discrete_output* do_editor::output() const
{
    return dynamic_cast<discrete_output*>(bound());
}

std::uint32_t do_editor::shown_type() const
{
    return combo_value<out_type_definition>(ui_->type).value();
}

void do_editor::load(unit& u)
{
    fill(dynamic_cast<discrete_output&>(u));
}

void do_editor::show_output_picker(TreeBox* box, zelta7* root, int kind_mask, const cnumber& ref)
{
    if (root) {
        // Without a root, the picker keeps whatever source it had and only its selected signal is
        // set.
        set_tree_box_source(*box, new unit_model(box, &root->chans, true), kind_mask, proxy_model::kind_mask_mode,
                            QStringLiteral("(%1)").arg(to_qstring(discrete_output::name_regex())));
    }
    treebox_set_signal(*box, ref);
}

void do_editor::fill(discrete_output& out)
{
    const channel_context c = context_of(out);
    const channel_environment& env = channel_environment::current();
    // A module type code of 0 means the output is not on an output module.
    on_output_module_ = env.output_module_type_of(out) != 0;
    on_five_output_module_ = env.group_module_type(out) == five_output_module;
    driven_by_program_ = driven_by_phy_dsc(c.prog, cnumber::from_channel(out));
    digital_ = qx_port_mode_1(out) || qx_port_mode_2(out);
    on_port_ = bool(channel_port_of(out));

    ui_->enabled->setChecked(out.enabled);
    select_combo_data(ui_->break_state, static_cast<int>(out.break_state.value()));
    ui_->prog_id->setText(channel_id_text(out));
    ui_->prog_id_descr->set_text(to_qstring(out.descr));
    select_combo_data(ui_->type, static_cast<int>(out.type.value()));
    ui_->arch->setChecked(out.arch);
    ui_->inv->setChecked(out.inv);
    formula_->setPlainText(to_qstring(out.fml.str()));
    ui_->delay_on->setValue(round_to_step(out.del_on, five_decimals));
    ui_->delay_off->setValue(round_to_step(out.del_off, five_decimals));
    ui_->force_off->setValue(round_to_step(out.force_off, five_decimals));
    ui_->pvmin->setValue(static_cast<int>(out.pvmin));
    ui_->pvmax->setValue(static_cast<int>(out.pvmax));
    ui_->freq->setValue(static_cast<int>(out.freq));
    ui_->mem_block_gr->setChecked(out.is_mem);
    ui_->mem_cell->setValue(static_cast<int>(out.mem_cell));
    ui_->is_dsc_reg->setChecked(out.is_dsc_reg);
    ui_->prior_off->setChecked(out.off_priority);
    formula_off_->setPlainText(to_qstring(out.off_fml.str()));
    // Only a whole output name such as DO1.1 is taken, never a group or an input.
    show_output_picker(ui_->mem_reset, c.root, proxy_model::plain_outputs, out.mem_reset);
    // A RIM output always shows physical use checked. read_form reports false for RIM in both the
    // baseline and the form, so the stored flag is not changed by this.
    ui_->use_phys->setChecked(out.type.value() == out_type::rim || out.use_phys);
    select_combo_data(ui_->break_type, static_cast<int>(out.break_type.value()));
    ui_->is_clear_confirm->setChecked(out.is_clear_confirm);
    show_output_picker(ui_->break_chan, c.root, proxy_model::not_rim_outputs, out.break_chan);
    ui_->break_continues->setChecked(out.is_continues_break);
    // The two radio buttons mirror one flag, and only break_continues is read back.
    ui_->break_discontinues->setChecked(!out.is_continues_break);
    ui_->break_up_len->setValue(round_to_step(out.break_up_len, five_decimals));
    ui_->break_down_len->setValue(round_to_step(out.break_down_len, five_decimals));
    ui_->is_hand->setChecked(out.is_hand);
    ui_->has_init_value->setChecked(out.has_init_value);
    ui_->init_value->setCurrentIndex(out.init_value ? 1 : 0);

    pchannels_->set_channel(&out, c.root);
    net_->set_params(&out);
    update_ctrls();
    // The baseline is taken after update_ctrls, so it records the form exactly as the user first
    // sees it.
    shown_ = read_form();
}

// The int overload lets signals that carry an index reuse the plain update.
void do_editor::update_ctrls(int)
{
    update_ctrls();
}

void do_editor::update_ctrls()
{
    discrete_output* out = output();
    if (!out)
        return;
    const char letter = context_of(*out).letter;
    const bool e = ui_->enabled->isChecked();
    const std::uint32_t t = shown_type();
    const bool q = letter >= trigger_letter;
    const bool f = !formula_->toPlainText().isEmpty();
    const bool fo = !formula_off_->toPlainText().isEmpty();
    const bool trigger = ui_->is_dsc_reg->isChecked();
    // Hand mode is offered only for an enabled control output that has no formula and is not a
    // trigger.
    const bool h = e && t == out_type::control && !f && !trigger;
    const bool hh = h && ui_->is_hand->isChecked();
    const bool pulse = pulse_type(t);

    // The memory block needs version letter trigger_letter or later, a block output and a
    // non-empty formula.
    ui_->mem_block_gr->setEnabled(e && q && t == out_type::block && f);
    // For example, an enabled control trigger with only an off formula enables the delays.
    // delay_on stays disabled because there is no formula, while delay_off follows the non-empty
    // off formula.
    const bool delays = e && !pulse && (f || (t == out_type::control && trigger && fo));
    ui_->delays->setEnabled(delays);
    ui_->delay_on->setEnabled(delays && (t != out_type::control || !trigger || f));
    const bool memory = t == out_type::block && ui_->mem_block_gr->isEnabled() && ui_->mem_block_gr->isChecked();
    // Outside the trigger case, the off delay is disabled while a block output's memory is on;
    // set_type and on_set_mem also zero it.
    ui_->delay_off->setEnabled(delays && (t == out_type::control && trigger ? fo : !memory));
    ui_->force_off->setEnabled(e && !pulse && t != out_type::block && (f || hh));
    ui_->arch->setEnabled(e && !pulse);
    ui_->pwm->setEnabled(e && t == out_type::pwm);

    ui_->pwm->setVisible(!digital_);
    ui_->ltype_label->setVisible(digital_);
    ui_->dig_label->setVisible(digital_);
    fill_type_items();
    net_->update_ctrls(out);

    // On the five-output module, only channels with an index below five_output_channels may use
    // the physical output.
    ui_->use_phys->setEnabled(e && t != out_type::rim && on_output_module_
                              && (!on_five_output_module_ || out->index() < five_output_channels));
    ui_->inv->setEnabled(e && !pulse && (on_output_module_ || driven_by_program_));
    const bool break_state = letter >= break_state_letter;
    ui_->break_state->setVisible(break_state);
    ui_->break_state_lb->setVisible(break_state);
    ui_->break_state->setEnabled(e && t != out_type::pwm && on_output_module_);
    ui_->formula_status->setText(f ? tr("Formula valid") : tr("Formula empty"));
    ui_->formula_status_off->setText(fo ? tr("Formula valid") : tr("Formula empty"));
    // This reads use_phys's enabled state, which was set just above, so the order of these lines
    // matters.
    ui_->break_params->setEnabled(ui_->use_phys->isEnabled() && ui_->use_phys->isChecked() && t == out_type::signal
                                  && f);
    // The up and down lengths apply only to a discontinuous break.
    const bool lengths = !ui_->break_continues->isChecked();
    ui_->break_up_len->setEnabled(lengths);
    ui_->break_down_len->setEnabled(lengths);
    ui_->is_hand->setEnabled(h);
    const bool formula = e && !hh && !pulse;
    formula_->setEnabled(formula);
    ui_->formula_edit->setEnabled(formula);
    ui_->has_init_value->setEnabled(e && (f || hh) && !pulse);
    ui_->is_dsc_reg->setEnabled(e && q && t == out_type::control && !hh);
    // This depends on is_dsc_reg's enabled state from the line above, so off priority and the off
    // formula also need hand mode off.
    const bool off = e && q && t == out_type::control && ui_->is_dsc_reg->isEnabled() && trigger;
    ui_->prior_off->setEnabled(off);
    formula_off_->setEnabled(off);
    ui_->formula_edit_off->setEnabled(off);
    const int panel = pchannels_->current_panel();
    // The panel settings are refreshed only for an index within panel_count; a negative index
    // means no panel is selected.
    if (panel >= 0 && panel < static_cast<int>(panel_settings::panel_count))
        pchannels_->update_enabled(panel);
}

void do_editor::fill_type_items()
{
    // An output on a port cannot be set to PWM or RIM, so both entries are disabled there.
    for (std::uint32_t t : {out_type::pwm, out_type::rim})
        set_combo_item_enabled(ui_->type, static_cast<int>(t), !on_port_);
}

do_editor::form_state do_editor::read_form() const
{
    form_state form;
    discrete_output& out = form.out;
    out.enabled = ui_->enabled->isChecked();
    out.break_state = combo_value<break_state_definition>(ui_->break_state);
    out.set_descr(to_std_string(ui_->prog_id_descr->text()));
    out.type = combo_value<out_type_definition>(ui_->type);
    out.arch = ui_->arch->isChecked();
    out.inv = ui_->inv->isChecked();
    // The formulas are kept as text beside the output, so edited_output can compare them as
    // strings.
    form.fml = to_std_string(formula_->toPlainText());
    out.del_on = static_cast<float>(ui_->delay_on->value());
    out.del_off = static_cast<float>(ui_->delay_off->value());
    out.force_off = static_cast<float>(ui_->force_off->value());
    out.pvmin = static_cast<std::uint32_t>(ui_->pvmin->value());
    out.pvmax = static_cast<std::uint32_t>(ui_->pvmax->value());
    out.freq = static_cast<std::uint32_t>(ui_->freq->value());
    out.is_mem = ui_->mem_block_gr->isChecked();
    out.mem_cell = static_cast<std::uint32_t>(ui_->mem_cell->value());
    out.mem_reset = treebox_get_signal(*ui_->mem_reset);
    out.is_dsc_reg = ui_->is_dsc_reg->isChecked();
    out.off_priority = ui_->prior_off->isChecked();
    form.off_fml = to_std_string(formula_off_->toPlainText());
    // A RIM output never drives the physical output, whatever the box shows.
    out.use_phys = out.type.value() != out_type::rim && ui_->use_phys->isChecked();
    out.break_type = combo_value<out_break_type_definition>(ui_->break_type);
    out.is_clear_confirm = ui_->is_clear_confirm->isChecked();
    out.break_chan = treebox_get_signal(*ui_->break_chan);
    out.is_continues_break = ui_->break_continues->isChecked();
    out.break_up_len = static_cast<float>(ui_->break_up_len->value());
    out.break_down_len = static_cast<float>(ui_->break_down_len->value());
    out.is_hand = ui_->is_hand->isChecked();
    out.has_init_value = ui_->has_init_value->isChecked();
    out.init_value = ui_->init_value->currentIndex() != 0;
    return form;
}

discrete_output do_editor::edited_output(const discrete_output& stored) const
{
    const form_state form = read_form();
    const discrete_output& now = form.out;
    const discrete_output& was = shown_.out;
    // The stored output is the base, so every field left out of the takes below keeps its stored
    // value.
    discrete_output out = stored;
    edited_fields fields;
    take_edited(fields, static_cast<channel&>(out), was, now);
    fields.take(out.break_state, was.break_state, now.break_state);
    fields.take(out.type, was.type, now.type);
    fields.take(out.inv, was.inv, now.inv);
    // A formula is rewritten only when its text changed since load; otherwise the stored formula
    // object is left untouched.
    if (form.fml != shown_.fml)
        out.fml.set_str(form.fml);
    fields.take(out.pvmin, was.pvmin, now.pvmin);
    fields.take(out.pvmax, was.pvmax, now.pvmax);
    fields.take(out.freq, was.freq, now.freq);
    fields.take(out.force_off, was.force_off, now.force_off);
    fields.take(out.is_mem, was.is_mem, now.is_mem);
    fields.take(out.mem_cell, was.mem_cell, now.mem_cell);
    fields.take(out.mem_reset, was.mem_reset, now.mem_reset);
    fields.take(out.is_dsc_reg, was.is_dsc_reg, now.is_dsc_reg);
    fields.take(out.off_priority, was.off_priority, now.off_priority);
    if (form.off_fml != shown_.off_fml)
        out.off_fml.set_str(form.off_fml);
    // use_phys is taken first, so the RIM rule below can override whatever the form says.
    fields.take(out.use_phys, was.use_phys, now.use_phys);
    // Turned into a RIM output by the user, the output gives up the physical output.
    if (now.type.value() == out_type::rim && was.type.value() != out_type::rim)
        out.use_phys = false;
    fields.take(out.break_type, was.break_type, now.break_type);
    fields.take(out.is_clear_confirm, was.is_clear_confirm, now.is_clear_confirm);
    fields.take(out.break_chan, was.break_chan, now.break_chan);
    fields.take(out.is_continues_break, was.is_continues_break, now.is_continues_break);
    fields.take(out.break_up_len, was.break_up_len, now.break_up_len);
    fields.take(out.break_down_len, was.break_down_len, now.break_down_len);
    fields.take(out.is_hand, was.is_hand, now.is_hand);
    fields.take(out.has_init_value, was.has_init_value, now.has_init_value);
    fields.take(out.init_value, was.init_value, now.init_value);
    pchannels_->take_edited(fields, out.psettings);
    net_->take_edited(fields, out.net_par);
    return out;
}

void do_editor::store(unit& u)
{
    store_channel_page<discrete_output>(
        u, bound(), ui_->prog_id->text(), [this](const discrete_output& out) { return edited_output(out); },
        [this] {
            shown_ = read_form();
            pchannels_->mark_stored();
            net_->mark_stored();
        });
}

unit* do_editor::copy()
{
    discrete_output* out = output();
    // The copy is of the stored output as it is, without the page's unstored edits.
    return out ? new discrete_output(*out) : nullptr;
}

bool do_editor::can_paste(const unit& u)
{
    return dynamic_cast<const discrete_output*>(&u) != nullptr;
}

void do_editor::paste(const unit& u)
{
    paste_channel<discrete_output>(bound(), u, emitter(), [this](discrete_output& out) { fill(out); });
}

// Maps an index to the widget that shows it: 0 and 1 are the two formulas, and 2 to 6 are the
// fields listed. Any other index gives null.
QWidget* do_editor::field_widget(int n)
{
    switch (n) {
    case 0: return formula_;
    case 1: return formula_off_;
    case 2: return ui_->break_chan;
    case 3: return ui_->use_phys;
    case 4: return ui_->mem_reset;
    case 5: return ui_->is_dsc_reg;
    case 6: return ui_->mem_block_gr;
    default: return nullptr;
    }
}

void do_editor::toggle_checkbox(bool on)
{
    discrete_output* out = output();
    if (!out)
        return;
    // Only the enabled box writes at once. Updating shown_ as well keeps the next store from
    // counting the flag as an edit.
    if (sender() == ui_->enabled) {
        out->enabled = on;
        shown_.out.enabled = on;
        announce_with_group(emitter(), *out);
    }
    update_ctrls();
}

void do_editor::edit_formula_in(QPlainTextEdit* field)
{
    discrete_output* out = output();
    if (!out)
        return;
    // The dialog works on a fresh formula parsed from the field's text. The field is replaced only
    // when edit_dout_formula returns true.
    dout_formula formula;
    formula.set_str(to_std_string(field->toPlainText()));
    if (edit_dout_formula(this, formula, out->root()))
        field->setPlainText(to_qstring(formula.str()));
    // A non-empty formula, or off formula, clears hand mode, which update_ctrls allows only
    // without a formula.
    if (!field->toPlainText().isEmpty())
        ui_->is_hand->setChecked(false);
    update_ctrls();
}

void do_editor::edit_formula()
{
    edit_formula_in(formula_);
}

void do_editor::edit_formula_off()
{
    edit_formula_in(formula_off_);
}

void do_editor::set_type(int)
{
    discrete_output* out = output();
    if (!out)
        return;
    // The new type is written and the form rebuilt, so shown_ holds the new state. The resets
    // below change only the form after that, and so count as edits. For example, a block output
    // stored with force-off 2.5 shows 0, and the next store writes 0.
    store(*out);
    fill(*out);
    const std::uint32_t t = shown_type();
    if (t != out_type::control)
        ui_->is_hand->setChecked(false);
    if (t == out_type::block) {
        ui_->force_off->setValue(0.0);
        if (ui_->mem_block_gr->isChecked())
            ui_->delay_off->setValue(0.0);
    }
    update_ctrls();
}

void do_editor::on_set_mem()
{
    // A block output with memory on keeps no off delay; the zero is written at the next store.
    if (shown_type() == out_type::block && ui_->mem_block_gr->isChecked())
        ui_->delay_off->setValue(0.0);
    update_ctrls();
}

void do_editor::on_id_changed(const QString&)
{
    take_channel_id(emitter(), bound(), ui_->prog_id);
}

void do_editor::on_edit_id()
{
    rename_and_announce(this, emitter(), bound(), ui_->prog_id);
}
