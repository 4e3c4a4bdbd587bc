/*
 * Shows one analog output in the form and writes back only what the user changed. fill puts the
 * output into the widgets, records the module serving it in module_ and ends by reading the form
 * into shown_. That snapshot is the baseline: edited_output compares it with a fresh read_form and
 * copies only the differing fields onto the stored output. update_ctrls enables and shows widgets
 * by the enabled flag, the module, the version letter and the processor type. Most handlers commit
 * through a store followed by a load, so shown_ and the controls follow the output; fill must run
 * before any store or copy.
 */
#include "gui/pages/channels/ao_editor.h"

#include "ui_ao_editor.h"

#include "common/float_equal.h"
#include "gui/dialogs/aout_formula_edit.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/edited_fields.h"
#include "gui/framework/event_filters.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/channels/channel_fields.h"
#include "gui/pages/channels/net_par_editor.h"
#include "gui/pages/channels/pchannels_editor.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/zelta7.h"

#include <QMouseEvent>

#include <optional>

namespace {

// The step fill rounds stored floats to before putting them into the widgets.
constexpr float five_decimals = 1.0f / 100000.0f;
// Only a processor of this type enables the zero value field (see update_ctrls).
constexpr std::uint32_t zero_value_processor = 801;
// The version letters that gate the page: the value on break from 'F', a voltage module's
// ranges from 'R'.
constexpr char break_value_letter = 'F';
// Both letters are compared with >=, so every later letter keeps what they enable.
constexpr char volt_ranges_letter = 'R';

// The calibration of the drive, as the output keeps it; none without a drive.
std::optional<std::uint32_t> calibration(const analog_output& out, ao_editor::drive d)
{
    // edited_output compares this value between the snapshot and the form to decide whether the
    // calibration combo changed.
    switch (d) {
    case ao_editor::drive::voltage: return out.volt_calibr.value();
    case ao_editor::drive::current: return out.curr_calibr_.value();
    default: return std::nullopt;
    }
}

} // namespace

void aout_formula_text::mousePressEvent(QMouseEvent* event)
{
    // Emitted before the base handling; it is connected to edit_formula, which ignores its
    // argument.
    emit clicked(false);
    QTextEdit::mousePressEvent(event);
}

// The module decides the drive, and a voltage-and-current module lets the output type decide. For
// example, module 664 with a volt type gives voltage, module 657 gives current whatever the type,
// and module 0 or an unknown module gives none.
ao_editor::drive ao_editor::drive_of(std::uint32_t module, std::uint32_t out_type)
{
    if (module == volt_module || (module == volt_curr_module && out_type == aout_out_type_definition::volt))
        return drive::voltage;
    if (module == curr_module || (module == volt_curr_module && out_type == aout_out_type_definition::curr))
        return drive::current;
    return drive::none;
}

ao_editor::ao_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::ao_editor>()), net_(new net_par_editor)
{
    make_emitter(this);
    ui_->setupUi(this);
    rows_ = find_limit_rows(*this);

    // The formula field takes the place of the form's text box, which knows no clicks.
    formula_ = new aout_formula_text(ui_->formula_group);
    formula_->setObjectName(QStringLiteral("formula"));
    formula_->setEnabled(true);
    formula_->setReadOnly(true);
    // The form's text box is deleted and ui_->formula is pointed at the new field, so nothing
    // keeps a dangling pointer. The new field goes first in the layout, and the tab order is
    // rebuilt around it.
    delete ui_->formula;
    ui_->formula = formula_;
    ui_->verticalLayout->insertWidget(0, formula_);
    setTabOrder(ui_->init_value_chk, formula_);
    setTabOrder(formula_, ui_->edit_formula);
    connect(formula_, &aout_formula_text::clicked, this, &ao_editor::edit_formula);

    ui_->formLayout_4->addRow(net_);
    ui_->delay_on->setMaximum(100);
    ui_->delay_off->setMaximum(100);
    // The panels sub-form gets the enabled group box.
    pchannels_ = new pchannels_editor(ui_->enabled, true);

    // The limit values are added in code order, LL to HH, because rows_ is indexed by limit code.
    std::vector<QLineEdit*> number_fields {ui_->scale_low, ui_->scale_hi, ui_->zero_value};
    for (std::uint32_t code : {limit_definition::LL, limit_definition::L, limit_definition::LT, limit_definition::H,
                               limit_definition::HT, limit_definition::HH})
        number_fields.push_back(rows_[code].value);
    number_fields.push_back(ui_->hyster_val);
    number_fields.push_back(ui_->init_value);
    make_number_fields(this, number_fields);

    ui_->prog_id->setMaxLength(20);
    ui_->prog_id->setReadOnly(true);
    ui_->prog_id_descr->set_max_length(100);
    // A click on the read-only identifier opens the rename, just like the edit button.
    auto* press = new mouse_press_flt(ui_->prog_id);
    ui_->prog_id->installEventFilter(press);

    fill_combo<break_value_definition>(ui_->break_value);
    fill_combo<aout_out_type_definition>(ui_->out_type);

    connect(ui_->enabled, &QGroupBox::clicked, this, &ao_editor::checkbox_toggled);
    connect(ui_->hyster, &QAbstractButton::clicked, this, &ao_editor::checkbox_toggled);
    connect(ui_->edit_formula, &QPushButton::clicked, this, &ao_editor::edit_formula);
    connect_limit_rows(rows_, this, &ao_editor::checkbox_toggled, &ao_editor::on_tbl_ref_finished);
    connect(ui_->is_hand, &QAbstractButton::clicked, this, &ao_editor::update_ctrls);
    connect(ui_->use_phys, &QAbstractButton::clicked, this, &ao_editor::update_ctrls);
    connect(ui_->prog_id, &QLineEdit::textEdited, this, &ao_editor::on_id_changed);
    connect(pchannels_, &pchannels_editor::nameChanged, this, &ao_editor::on_id_changed);
    connect(ui_->edit_id, &QPushButton::clicked, this, &ao_editor::on_edit_id);
    connect(press, &mouse_press_flt::clicked, this, &ao_editor::on_edit_id);
    // activated fires only on a user's choice, not on select_combo_data, so fill never triggers
    // this handler.
    connect(ui_->out_type, qOverload<int>(&QComboBox::activated), this, &ao_editor::on_out_type_changed);
}

ao_editor::~ao_editor() = default;

analog_output* ao_editor::output() const
{
    // Null when nothing is bound or the bound unit is not an analog output; every handler returns
    // early then.
    return dynamic_cast<analog_output*>(bound());
}

void ao_editor::load(unit& u)
{
    // A unit that is not an analog output makes the reference cast throw std::bad_cast.
    fill(dynamic_cast<analog_output&>(u));
}

void ao_editor::show_calibration(drive d, const analog_output& out)
{
    // Any drive other than voltage, none included, shows the current ranges.
    if (d == drive::voltage) {
        fill_combo<aout_volt_calibr_definition>(ui_->calibr);
        select_combo_data(ui_->calibr, static_cast<int>(out.volt_calibr.value()));
    } else {
        fill_combo<curr_calibr_definition>(ui_->calibr);
        select_combo_data(ui_->calibr, static_cast<int>(out.curr_calibr_.value()));
    }
}

void ao_editor::fill(analog_output& out)
{
    const channel_context c = context_of(out);
    // Set before anything else, because drive_of, the output type choice and update_ctrls all read
    // module_.
    module_ = channel_environment::current().output_module_type_of(out);

    ui_->enabled->setChecked(out.enabled);
    ui_->prog_id->setText(channel_id_text(out));
    ui_->prog_id_descr->set_text(to_qstring(out.descr));
    select_combo_data(ui_->break_value, static_cast<int>(out.break_value.value()));
    ui_->is_arch->setChecked(out.arch);
    ui_->delay_on->setValue(round_to_step(out.del_on, five_decimals));
    ui_->delay_off->setValue(round_to_step(out.del_off, five_decimals));
    set_edit_number(ui_->scale_low, round_to_step(out.scale.low, five_decimals));
    set_edit_number(ui_->scale_hi, round_to_step(out.scale.high, five_decimals));
    set_edit_number(ui_->zero_value, round_to_step(out.zero_value, five_decimals));
    // A drive of none shows the current ranges, just as show_calibration would.
    show_calibration(drive_of(module_, out.out_type.value()) == drive::voltage ? drive::voltage : drive::current, out);

    ui_->out_type_lb->setEnabled(ui_->enabled->isChecked() && module_ == volt_curr_module);
    // The type shown is fixed by the module: volt for a voltage module, the output's own type for
    // a voltage-and-current module, and curr for any other module.
    std::uint32_t type = aout_out_type_definition::curr;
    if (module_ == volt_module)
        type = aout_out_type_definition::volt;
    else if (module_ == volt_curr_module)
        type = out.out_type.value();
    select_combo_data(ui_->out_type, static_cast<int>(type));

    // Without a root the limits are shown against an empty table list.
    if (c.root)
        show_limits(rows_, out.limits, out, c.root->tables, c.letter);
    else
        show_limits(rows_, out.limits, out, table_list(), c.letter);
    ui_->hyster->setChecked(out.hyster);
    set_edit_number(ui_->hyster_val, round_to_step(out.hyster_value, five_decimals));
    ui_->edited_load->setChecked(out.edited_hot);
    ui_->m->setValue(out.m);
    ui_->n->setValue(out.n);
    ui_->use_phys->setChecked(out.use_phys);

    pchannels_->set_channel(&out, c.root);
    net_->set_params(&out);
    ui_->is_hand->setChecked(out.is_hand);
    ui_->init_value_chk->setChecked(out.has_init_value);
    set_edit_number(ui_->init_value, round_to_step(out.init_value, five_decimals));
    formula_->setPlainText(to_qstring(out.formula.text));
    update_ctrls();
    // Read after update_ctrls and from the widgets, so the baseline holds the rounded values
    // actually shown. An untouched field then compares equal and its stored, unrounded value is
    // not overwritten.
    shown_ = read_form();
}

void ao_editor::update_ctrls()
{
    analog_output* out = output();
    if (!out)
        return;
    const channel_context c = context_of(*out);
    const channel_environment& env = channel_environment::current();
    const bool on = ui_->enabled->isChecked();
    const char v = c.letter;
    const std::uint32_t m = module_;

    // The limit rows are updated first, because the delays, hysteresis and hot-edit states depend
    // on which limits are checked.
    update_limits(rows_, *out, c.table_count, v);
    const bool limits = any_limit_checked(rows_);
    ui_->delays->setEnabled(on && limits);
    ui_->hyster->setEnabled(limits);
    ui_->hyster_val->setEnabled(limits && ui_->hyster->isChecked());
    ui_->edited_load->setEnabled(hot_edit_applies(rows_, v));

    // A channel reached through a node's group or a qx port hides the coefficients and shows the
    // digital labels.
    const bool digital = env.node_refers_to_group(*out) || bool(env.qx_port_of(*out));
    ui_->coeff->setVisible(!digital);
    ui_->dig_label->setVisible(digital);
    ui_->ltype_label->setVisible(digital);
    net_->update_ctrls(out);

    // Using physical values, and the break value that depends on it, needs a serving module (m
    // non-zero).
    ui_->use_phys->setEnabled(on && m != 0);
    ui_->break_value->setVisible(v >= break_value_letter);
    ui_->break_value_lb->setVisible(v >= break_value_letter);
    ui_->break_value->setEnabled(on && ui_->use_phys->isChecked() && m != 0);

    const auto status = out->formula.status(c.prog);
    ui_->status->setText(to_qstring(aout_formula_status_text(status)));
    const bool no_formula = formula_->toPlainText().isEmpty();
    const bool hand = ui_->is_hand->isChecked();
    // An initial value is allowed when the formula checks as ok, or in hand mode when there is no
    // formula.
    ui_->init_value_chk->setEnabled(on && (status.first.value() == aout_formula::ok || (no_formula && hand)));
    // Hand mode and a formula exclude each other: hand mode locks the formula, and hand mode can
    // be chosen only while the formula is empty.
    formula_->setEnabled(on && !hand);
    ui_->edit_formula->setEnabled(on && !hand);
    ui_->is_hand->setEnabled(on && no_formula);

    const bool zero = c.cpu_type == zero_value_processor;
    ui_->zero_value->setEnabled(zero);
    ui_->zero_value_lb->setEnabled(zero);
    // A voltage-and-current module always allows a calibration choice while the output is enabled,
    // and a voltage module does so from letter R on. The combo is hidden only for other modules;
    // for example, module 641 on letter Q shows it disabled, and module 657 hides it.
    const bool calibrated = on && ((v >= volt_ranges_letter && m == volt_module) || m == volt_curr_module);
    const bool calibration_shown = m == 0 || m == volt_module || m == volt_curr_module;
    for (QWidget* w : {static_cast<QWidget*>(ui_->calibr_lb), static_cast<QWidget*>(ui_->calibr)}) {
        w->setEnabled(calibrated);
        w->setVisible(calibration_shown);
    }
    ui_->out_type_lb->setEnabled(on && m == volt_curr_module);
    ui_->out_type->setEnabled(on && m == volt_curr_module);
}

analog_output ao_editor::read_form() const
{
    analog_output out;
    out.enabled = ui_->enabled->isChecked();
    out.set_descr(to_std_string(ui_->prog_id_descr->text()));
    out.arch = ui_->is_arch->isChecked();
    out.del_on = static_cast<float>(ui_->delay_on->value());
    out.del_off = static_cast<float>(ui_->delay_off->value());
    out.break_value = combo_value<break_value_definition>(ui_->break_value);
    out.scale.low = static_cast<float>(edit_number(ui_->scale_low));
    out.scale.high = static_cast<float>(edit_number(ui_->scale_hi));
    out.zero_value = static_cast<float>(edit_number(ui_->zero_value));
    out.out_type = combo_value<aout_out_type_definition>(ui_->out_type);
    // Only the calibration of the form's drive is read from the combo; the other one, or both when
    // the drive is none, keep their defaults.
    switch (drive_of(module_, out.out_type.value())) {
    case drive::voltage: out.volt_calibr = combo_value<aout_volt_calibr_definition>(ui_->calibr); break;
    case drive::current: out.curr_calibr_ = combo_value<curr_calibr_definition>(ui_->calibr); break;
    case drive::none: break;
    }
    out.limits = read_limits(rows_);
    out.hyster = ui_->hyster->isChecked();
    out.hyster_value = static_cast<float>(edit_number(ui_->hyster_val));
    out.edited_hot = ui_->edited_load->isChecked();
    out.use_phys = ui_->use_phys->isChecked();
    out.m = ui_->m->value();
    out.n = ui_->n->value();
    out.is_hand = ui_->is_hand->isChecked();
    out.has_init_value = ui_->init_value_chk->isChecked();
    out.init_value = static_cast<float>(edit_number(ui_->init_value));
    out.formula.text = to_std_string(formula_->toPlainText());
    return out;
}

analog_output ao_editor::edited_output(const analog_output& stored) const
{
    const analog_output form = read_form();
    // Starts from the stored output, so every field the user did not change keeps its stored
    // value.
    analog_output out = stored;
    edited_fields fields;
    take_edited(fields, static_cast<channel&>(out), shown_, form);
    fields.take(out.break_value, shown_.break_value, form.break_value);
    take_edited(fields, out.scale, shown_.scale, form.scale);
    fields.take(out.zero_value, shown_.zero_value, form.zero_value);
    fields.take(out.out_type, shown_.out_type, form.out_type);
    // The calibration follows the drive: a new drive takes the combo's range, which shows the
    // output's own range of that drive.
    const drive was = drive_of(module_, shown_.out_type.value());
    const drive now = drive_of(module_, form.out_type.value());
    // With no drive, calibr is empty and neither calibration is written.
    const std::optional<std::uint32_t> calibr = calibration(form, now);
    if (calibr && (was != now || calibration(shown_, was) != calibr)) {
        if (now == drive::voltage)
            out.volt_calibr = form.volt_calibr;
        else
            out.curr_calibr_ = form.curr_calibr_;
    }
    take_edited(fields, out.limits, shown_.limits, form.limits);
    fields.take(out.hyster, shown_.hyster, form.hyster);
    fields.take(out.hyster_value, shown_.hyster_value, form.hyster_value);
    fields.take(out.edited_hot, shown_.edited_hot, form.edited_hot);
    fields.take(out.use_phys, shown_.use_phys, form.use_phys);
    fields.take(out.m, shown_.m, form.m);
    fields.take(out.n, shown_.n, form.n);
    fields.take(out.is_hand, shown_.is_hand, form.is_hand);
    fields.take(out.has_init_value, shown_.has_init_value, form.has_init_value);
    fields.take(out.init_value, shown_.init_value, form.init_value);
    fields.take(out.formula.text, shown_.formula.text, form.formula.text);
    // The sub-forms add their own changes, measured against their own snapshots.
    pchannels_->take_edited(fields, out.psettings);
    net_->take_edited(fields, out.net_par);
    return out;
}

void ao_editor::store(unit& u)
{
    store_channel_page<analog_output>(
        u, bound(), ui_->prog_id->text(), [this](const analog_output& out) { return edited_output(out); },
        [this] {
            // Runs only after a successful write. It moves every baseline to what was just stored,
            // so a later store compares against that.
            shown_ = read_form();
            pchannels_->mark_stored();
            net_->mark_stored();
        });
}

unit* ao_editor::copy()
{
    analog_output* out = output();
    if (!out)
        return nullptr;
    // The copy is built before the identifier is stored. It is released only after
    // store_channel_id returns, so a throw there frees it.
    auto copied = std::make_unique<analog_output>(edited_output(*out));
    store_channel_id(*out, ui_->prog_id->text());
    return copied.release();
}

bool ao_editor::can_paste(const unit& u)
{
    // Any analog output can be pasted, whatever its module.
    return dynamic_cast<const analog_output*>(&u) != nullptr;
}

void ao_editor::paste(const unit& u)
{
    // The pasted output is shown through fill, which also resets shown_.
    paste_channel<analog_output>(bound(), u, emitter(), [this](analog_output& out) { fill(out); });
}

QWidget* ao_editor::field_widget(int n)
{
    // The numbering differs from the input page: here 2 is the formula and 3 the zero value.
    switch (n) {
    case 0: return ui_->scale_low;
    case 1: return ui_->scale_hi;
    case 2: return formula_;
    case 3: return ui_->zero_value;
    default: return nullptr;
    }
}

void ao_editor::checkbox_toggled(bool on)
{
    analog_output* out = output();
    if (!out)
        return;
    // The enabled flag is written into the output at once and announced together with its group.
    // The other checkboxes reach the output only through the store below.
    if (sender() == ui_->enabled) {
        out->enabled = on;
        announce_with_group(emitter(), *out);
    }
    // Storing and then loading makes the change take effect and leaves shown_, the panels sub-form
    // and the controls matching the output.
    store(*out);
    load(*out);
    pchannels_->set_channel(out, out->root());
    update_ctrls();
}

void ao_editor::edit_formula(bool)
{
    analog_output* out = output();
    if (!out)
        return;
    const channel_context c = context_of(*out);
    // A cancelled dialog returns nothing and leaves the output unchanged. Otherwise the text goes
    // into the output at once, while shown_ keeps the old text, so the next store writes the same
    // text again.
    if (const std::optional<std::string> text = edit_aout_formula(this, to_std_string(formula_->toPlainText()), c.prog)) {
        out->formula.text = *text;
        formula_->setPlainText(to_qstring(*text));
    }
    update_ctrls();
}

void ao_editor::on_id_changed(const QString&)
{
    // The identifier follows each edit of the field and each rename from the panels sub-form.
    take_channel_id(emitter(), bound(), ui_->prog_id);
}

void ao_editor::on_tbl_ref_finished(const QString&)
{
    analog_output* out = output();
    if (!out)
        return;
    // A finished table reference is committed at once and the page is reloaded to show the result.
    store(*out);
    load(*out);
}

void ao_editor::on_edit_id()
{
    rename_and_announce(this, emitter(), bound(), ui_->prog_id);
}

void ao_editor::on_out_type_changed(int)
{
    analog_output* out = output();
    if (!out)
        return;
    // The type goes into the output at once, while shown_ keeps the old type. edited_output
    // therefore sees a changed drive and takes the calibration from the refilled combo, which
    // shows the output's own range for the new drive.
    out->out_type = combo_value<aout_out_type_definition>(ui_->out_type);
    const drive d = drive_of(module_, out->out_type.value());
    if (d != drive::none)
        show_calibration(d, *out);
}
