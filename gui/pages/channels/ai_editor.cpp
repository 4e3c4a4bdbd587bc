/*
 * Edits one analog input channel in a form with nested editors for panel records, network
 * parameters and pulse settings. fill copies the channel into the widgets, adjusting the shown
 * kind to what the group's module allows, and keeps the form's read-back as shown_.
 * update_controls then enables and shows widgets by kind, module, port and processor. store
 * compares the form with shown_ and writes only the changed fields into the channel, then makes
 * the new form the baseline. Most check boxes store and reload at once, so the channel follows the
 * form as it is edited.
 */
#include "gui/pages/channels/ai_editor.h"

#include "ui_ai_editor.h"

#include "common/float_equal.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/edited_fields.h"
#include "gui/framework/event_filters.h"
#include "gui/framework/gui_helpers.h"
#include "gui/pages/channels/channel_fields.h"
#include "gui/pages/channels/net_par_editor.h"
#include "gui/pages/channels/pchannels_editor.h"
#include "gui/pages/channels/pulse_editor.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/channels/channels.h"
#include "zelta7/zelta7.h"

#include <QStandardItemModel>

#include <algorithm>
#include <optional>

namespace {

using kind = analog_input_definition;

// The step that loaded numbers are rounded to, which is five decimal places.
constexpr float five_decimals = 1.0f / 100000.0f;
// Module and processor types, compared with what channel_environment and the channel context
// report.
constexpr std::uint32_t pulse_pair_module = 355;
constexpr std::uint32_t no_adc_module = 408;
constexpr std::uint32_t zero_value_processor = 801;

bool resistance_kind(std::uint32_t k)
{
    // These are the three kinds that share the tr calibration table and get the per-kind filter in
    // type_changed.
    return k == kind::tr3 || k == kind::tr4 || k == kind::termopr;
}

bool contains(const std::vector<std::uint32_t>& values, std::uint32_t v)
{
    return std::find(values.begin(), values.end(), v) != values.end();
}

// The calibration an input of kind k keeps; none for the kinds without one.
std::optional<std::uint32_t> calibration(const analog_input& in, std::uint32_t k)
{
    // pn and freq have no case here, so their calibration is neither read nor written through
    // these helpers.
    switch (k) {
    case kind::tp: return in.tp_calibr_.value();
    case kind::tr3: return in.tr3_calibr.value();
    case kind::tr4: return in.tr4_calibr.value();
    case kind::cur: return in.curr_calibr_.value();
    case kind::volt: return in.volt_calibr_.value();
    case kind::termopr: return in.tpr2_calibr.value();
    default: return std::nullopt;
    }
}

void set_calibration(analog_input& in, std::uint32_t k, std::uint32_t v)
{
    switch (k) {
    case kind::tp: in.tp_calibr_ = tp_calibr(v); break;
    case kind::tr3: in.tr3_calibr = tr_calibr(v); break;
    case kind::tr4: in.tr4_calibr = tr_calibr(v); break;
    case kind::cur: in.curr_calibr_ = curr_calibr(v); break;
    case kind::volt: in.volt_calibr_ = volt_calibr(v); break;
    case kind::termopr: in.tpr2_calibr = tr_calibr(v); break;
    default: break;
    }
}

// The calibration of kind k that the combo shows, as its table reads it back.
std::optional<std::uint32_t> combo_calibration(const QComboBox* combo, std::uint32_t k)
{
    // tr3, tr4 and termopr all read through the tr table, matching how type_changed fills the
    // combo.
    switch (k) {
    case kind::tp: return combo_value<tp_calibr_definition>(combo).value();
    case kind::tr3:
    case kind::tr4:
    case kind::termopr: return combo_value<tr_calibr_definition>(combo).value();
    case kind::cur: return combo_value<curr_calibr_definition>(combo).value();
    case kind::volt: return combo_value<volt_calibr_definition>(combo).value();
    default: return std::nullopt;
    }
}

} // namespace

ai_editor::ai_editor(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ai_editor>()), net_(new net_par_editor), pulse_(new pulse_editor)
{
    make_emitter(this);
    ui_->setupUi(this);
    ui_->formLayout->addRow(net_);
    // The pulse editor goes in at form row 3, and the network editor goes at the end.
    ui_->formLayout->insertRow(3, pulse_);
    pchannels_ = new pchannels_editor(ui_->enabled, true);
    rows_ = find_limit_rows(*this);

    fill_combo<analog_input_definition>(ui_->type);
    ui_->delay_on->setMaximum(100);
    ui_->delay_off->setMaximum(100);

    std::vector<QLineEdit*> number_fields {ui_->scale_low, ui_->scale_hi, ui_->zero_value};
    for (const limit_row& row : rows_)
        number_fields.push_back(row.value);
    number_fields.push_back(ui_->hyster_val);
    make_number_fields(this, number_fields);

    ui_->prog_id->setMaxLength(20);
    // The program id cannot be typed in: a click on it, caught by the event filter, opens the id
    // edit just as the Edit button does.
    ui_->prog_id->setReadOnly(true);
    auto* press = new mouse_press_flt(ui_->prog_id);
    ui_->prog_id->installEventFilter(press);
    connect(press, &mouse_press_flt::clicked, this, &ai_editor::on_edit_id);
    ui_->prog_id_descr->set_max_length(100);

    // activated fires only on the user's choice, so setting the combos in fill does not re-enter
    // these slots; fill calls them itself.
    connect(ui_->type, qOverload<int>(&QComboBox::activated), this, &ai_editor::type_changed);
    connect(ui_->calibr, qOverload<int>(&QComboBox::activated), this, &ai_editor::calibr_changed);
    connect(ui_->enabled, &QGroupBox::clicked, this, &ai_editor::checkbox_toggled);
    for (QAbstractButton* box : {static_cast<QAbstractButton*>(ui_->square), static_cast<QAbstractButton*>(ui_->filter)})
        connect(box, &QAbstractButton::clicked, this, &ai_editor::checkbox_toggled);
    connect(ui_->hyster, &QAbstractButton::clicked, this, &ai_editor::checkbox_toggled);
    connect_limit_rows(rows_, this, &ai_editor::checkbox_toggled, &ai_editor::on_tbl_ref_finished);
    connect(ui_->prog_id, &QLineEdit::textEdited, this, &ai_editor::on_id_changed);
    connect(pchannels_, &pchannels_editor::nameChanged, this, &ai_editor::on_id_changed);
    connect(ui_->edit_id, &QPushButton::clicked, this, &ai_editor::on_edit_id);
}

ai_editor::~ai_editor() = default;

analog_input* ai_editor::input() const
{
    return dynamic_cast<analog_input*>(bound());
}

std::uint32_t ai_editor::kind() const
{
    return combo_value<analog_input_definition>(ui_->type).value();
}

void ai_editor::load(unit& u)
{
    fill(dynamic_cast<analog_input&>(u));
}

void ai_editor::fill(analog_input& ch)
{
    const channel_context c = context_of(ch);
    // module_ is set first because the kind items, the shown kind and update_controls all depend
    // on it.
    module_ = channel_environment::current().group_module_type(ch);

    ui_->enabled->setChecked(ch.enabled);
    ui_->prog_id->setText(channel_id_text(ch));
    ui_->prog_id_descr->set_text(to_qstring(ch.descr));
    ui_->arch->setChecked(ch.arch);
    ui_->brk->setChecked(ch.break_);
    // An ADC number beyond the combo's entries selects nothing.
    ui_->adc->setCurrentIndex(ch.adc < static_cast<std::uint32_t>(ui_->adc->count()) ? static_cast<int>(ch.adc) : -1);
    ui_->delay_on->setValue(round_to_step(ch.del_on, five_decimals));
    ui_->delay_off->setValue(round_to_step(ch.del_off, five_decimals));

    update_kind_items();
    const std::vector<std::uint32_t> allowed = analog_input_kinds(module_);
    std::uint32_t shown = ch.type.value();
    // Pulse modules always show freq. Otherwise a stored kind that the module does not allow is
    // replaced by its first allowed kind, unless the module is 0 or allows no kinds.
    if (pulse_editor::pulse_module(module_))
        shown = kind::freq;
    else if (!(module_ == 0 || contains(allowed, shown) || allowed.empty()))
        shown = allowed.front();
    select_combo_data(ui_->type, static_cast<int>(shown));
    // The calibration combo is filled for the shown kind before a calibration is selected in it.
    type_changed(0);
    // The stored kind's calibration, also where another kind is shown.
    if (ch.type.value() == kind::pn)
        select_combo_data(ui_->calibr, 0);
    else if (ch.type.value() == kind::freq)
        select_combo_data(ui_->calibr, static_cast<int>(ch.volt_calibr_.value()));
    else if (const std::optional<std::uint32_t> stored = calibration(ch, ch.type.value()))
        select_combo_data(ui_->calibr, static_cast<int>(*stored));

    set_edit_number(ui_->scale_low, round_to_step(ch.scale.low, five_decimals));
    set_edit_number(ui_->scale_hi, round_to_step(ch.scale.high, five_decimals));
    set_edit_number(ui_->zero_value, round_to_step(ch.zero_value, five_decimals));
    // Without a configuration, the limits are shown against an empty table list.
    if (c.root)
        show_limits(rows_, ch.limits, ch, c.root->tables, c.letter);
    else
        show_limits(rows_, ch.limits, ch, table_list(), c.letter);

    ui_->hyster->setChecked(ch.hyster);
    set_edit_number(ui_->hyster_val, round_to_step(ch.hyster_value, five_decimals));
    ui_->edited_load->setChecked(ch.edited_hot);
    ui_->m->setValue(ch.m);
    ui_->n->setValue(ch.n);
    ui_->square->setChecked(ch.square);
    ui_->oversize_low->setValue(round_to_step(ch.oversize.low, five_decimals));
    ui_->oversize_high->setValue(round_to_step(ch.oversize.high, five_decimals));
    ui_->filter->setChecked(ch.filter > 0);
    // A filter of 0 means off; larger values are clamped to the spin box's int range.
    if (ch.filter > 0)
        ui_->filter_val->setValue(static_cast<int>(std::min<std::uint32_t>(ch.filter, 0x7FFFFFFF)));
    else
        ui_->filter_val->setValue(ui_->filter_val->minimum());

    pchannels_->set_channel(&ch, c.root);
    net_->set_params(&ch);
    // The pulse kind is shown where the module has kinds, which the visibility decides.
    pulse_->update_visibility(module_);
    pulse_->set_params(ch.pulse);
    // update_controls runs once every widget holds the channel's values. shown_ is read last, so
    // it holds the form as displayed, after rounding and kind substitution.
    calibr_changed(0);
    shown_ = read_form();
}

void ai_editor::update_kind_items()
{
    const std::vector<std::uint32_t> allowed = analog_input_kinds(module_);
    auto* items = qobject_cast<QStandardItemModel*>(ui_->type->model());
    const auto& rows = analog_input_kind::definitions();
    // Items are disabled rather than removed, so combo rows keep matching the definitions; with
    // module 0 every kind stays enabled.
    for (int i = 0; i < ui_->type->count() && static_cast<std::size_t>(i) < rows.size(); ++i)
        if (QStandardItem* item = items ? items->item(i) : nullptr)
            item->setEnabled(module_ == 0 || contains(allowed, rows[static_cast<std::size_t>(i)].value));
    // The kind can be changed only on an enabled channel whose module allows more than one kind.
    ui_->type->setEnabled(ui_->enabled->isChecked() && allowed.size() > 1);
}

void ai_editor::type_changed(int)
{
    const std::uint32_t k = kind();
    switch (k) {
    case kind::tp: fill_combo<tp_calibr_definition>(ui_->calibr); break;
    case kind::tr3:
    case kind::tr4:
    case kind::termopr: fill_combo<tr_calibr_definition>(ui_->calibr); break;
    case kind::cur: fill_combo<curr_calibr_definition>(ui_->calibr); break;
    // pn's table is filled and its value 0 is selected at once.
    case kind::pn:
        fill_combo<pn_calibr_definition>(ui_->calibr);
        select_combo_data(ui_->calibr, 0);
        break;
    case kind::volt:
    case kind::freq: fill_combo<volt_calibr_definition>(ui_->calibr); break;
    default: ui_->calibr->clear(); break;
    }
    // For tr3, tr4 and termopr on a known module, the calibrations that are not in
    // tr_calibrations_for are greyed out.
    if (resistance_kind(k) && module_ != 0) {
        const std::vector<std::uint32_t> allowed = tr_calibrations_for(k);
        auto* items = qobject_cast<QStandardItemModel*>(ui_->calibr->model());
        for (int i = 0; items && i < ui_->calibr->count(); ++i)
            if (QStandardItem* item = items->item(i))
                item->setEnabled(contains(allowed, static_cast<std::uint32_t>(ui_->calibr->itemData(i).toInt())));
    }
    calibr_changed(0);
}

void ai_editor::calibr_changed(int)
{
    analog_input* ch = input();
    // Without a bound channel there is nothing to update, and update_controls needs one.
    if (!ch)
        return;
    update_controls();
}

void ai_editor::update_controls()
{
    analog_input& ch = *input();
    const channel_context c = context_of(ch);
    const channel_environment& env = channel_environment::current();
    const bool on = ui_->enabled->isChecked();
    const std::uint32_t k = kind();

    // The odd channel of a pulse pair takes its settings from the even one before it.
    ui_->enabled->setEnabled(!(module_ == pulse_pair_module && ch.index() % 2 == 1));
    update_kind_items();
    update_limits(rows_, ch, c.table_count, c.letter);
    const bool limits = any_limit_checked(rows_);
    ui_->delays->setEnabled(on && limits);
    ui_->hyster->setEnabled(limits);
    ui_->hyster_val->setEnabled(limits && ui_->hyster->isChecked());
    ui_->edited_load->setEnabled(hot_edit_applies(rows_, c.letter));
    ui_->brk->setEnabled(on && (k == kind::tp || resistance_kind(k)));
    // Oversize limits apply only to enabled current inputs with the m4_20 calibration.
    ui_->oversize->setEnabled(on && k == kind::cur
                              && combo_value<curr_calibr_definition>(ui_->calibr).value() == curr_calibr_definition::m4_20);
    ui_->m->setEnabled(!(k == kind::cur && ui_->square->isChecked()));
    ui_->filter_val->setEnabled(ui_->filter->isChecked());

    // A channel on a module port or in either qx port mode has its filter settings hidden.
    const bool on_port = qx_port_mode_1(ch) || qx_port_mode_2(ch) || bool(env.module_port_of(ch));
    ui_->filter->setVisible(!on_port);
    ui_->filter_val->setVisible(!on_port);
    const bool networked = env.node_refers_to_group(ch);
    ui_->square->setEnabled(on_port || networked || k == kind::cur || k == kind::pn || k == kind::freq);

    const bool digital = on_port || networked;
    // The freq kind and digital channels hide the calibration, ADC, oversize and break widgets;
    // digital channels also swap the kind combo for the digital label.
    const bool no_converter = k == kind::freq || digital;
    for (QWidget* w : std::initializer_list<QWidget*> {ui_->calibr, ui_->calib_label, ui_->adc, ui_->adc_label, ui_->oversize,
                                                       ui_->brk})
        w->setVisible(!no_converter);
    ui_->type->setVisible(!digital);
    ui_->type_label->setVisible(!digital);
    ui_->ltype_label->setVisible(digital);
    ui_->dig_label->setVisible(digital);
    ui_->adc->setEnabled(on && k != kind::pn && module_ != no_adc_module);

    net_->update_ctrls(&ch);
    pulse_->update_visibility(module_);
    // The panel records are loaded again only for another channel: reloading would drop the
    // user's changes of the panel shown.
    if (pchannels_->shown_channel() != &ch)
        pchannels_->set_channel(&ch, c.root);

    // The zero value applies only on the processor type zero_value_processor.
    const bool zero = c.cpu_type == zero_value_processor;
    ui_->zero_value->setEnabled(zero);
    ui_->zero_value_lb->setEnabled(zero);
}

analog_input ai_editor::read_form() const
{
    analog_input in;
    in.enabled = ui_->enabled->isChecked();
    in.set_descr(to_std_string(ui_->prog_id_descr->text()));
    in.arch = ui_->arch->isChecked();
    in.break_ = ui_->brk->isChecked();
    in.adc = static_cast<std::uint32_t>(ui_->adc->currentIndex());
    in.del_on = static_cast<float>(ui_->delay_on->value());
    in.del_off = static_cast<float>(ui_->delay_off->value());
    const std::uint32_t k = kind();
    in.type = analog_input_kind(k);
    // The calibration is read only for kinds that have one; the others keep the default of a fresh
    // analog_input.
    if (const std::optional<std::uint32_t> v = combo_calibration(ui_->calibr, k))
        set_calibration(in, k, *v);
    in.scale.low = static_cast<float>(edit_number(ui_->scale_low));
    in.scale.high = static_cast<float>(edit_number(ui_->scale_hi));
    in.zero_value = static_cast<float>(edit_number(ui_->zero_value));
    in.limits = read_limits(rows_);
    in.hyster = ui_->hyster->isChecked();
    in.hyster_value = static_cast<float>(edit_number(ui_->hyster_val));
    in.edited_hot = ui_->edited_load->isChecked();
    in.m = ui_->m->value();
    in.n = ui_->n->value();
    in.square = ui_->square->isChecked();
    in.oversize.low = static_cast<float>(ui_->oversize_low->value());
    in.oversize.high = static_cast<float>(ui_->oversize_high->value());
    // An unchecked filter reads as 0, which fill treats as off.
    in.filter = ui_->filter->isChecked() ? static_cast<std::uint32_t>(ui_->filter_val->value()) : 0;
    return in;
}

analog_input ai_editor::edited_input(const analog_input& ch, bool& edited) const
{
    const analog_input form = read_form();
    // The result starts as the stored channel. Each take gets the field's value at load and in the
    // form, so the fields the user left alone keep their stored values.
    analog_input out = ch;
    edited_fields fields;
    take_edited(fields, static_cast<channel&>(out), shown_, form);
    // A channel that is not a universal input keeps its kind whatever the combo shows.
    if (ch.uni)
        fields.take(out.type, shown_.type, form.type);
    // The calibration is written when the kind changed or the kind's calibration differs. For
    // example, switching from volt to cur stores the cur calibration even if the combo's value is
    // the same.
    const std::uint32_t was = shown_.type.value();
    const std::uint32_t now = form.type.value();
    const std::optional<std::uint32_t> calibr = calibration(form, now);
    if (calibr && (was != now || calibration(shown_, was) != calibr)) {
        set_calibration(out, now, *calibr);
        fields.mark();
    }
    take_edited(fields, out.scale, shown_.scale, form.scale);
    fields.take(out.zero_value, shown_.zero_value, form.zero_value);
    take_edited(fields, out.limits, shown_.limits, form.limits);
    fields.take(out.hyster, shown_.hyster, form.hyster);
    fields.take(out.hyster_value, shown_.hyster_value, form.hyster_value);
    fields.take(out.edited_hot, shown_.edited_hot, form.edited_hot);
    fields.take(out.m, shown_.m, form.m);
    fields.take(out.n, shown_.n, form.n);
    fields.take(out.square, shown_.square, form.square);
    fields.take(out.oversize.low, shown_.oversize.low, form.oversize.low);
    fields.take(out.oversize.high, shown_.oversize.high, form.oversize.high);
    fields.take(out.adc, shown_.adc, form.adc);
    fields.take(out.filter, shown_.filter, form.filter);
    fields.take(out.break_, shown_.break_, form.break_);
    pchannels_->take_edited(fields, out.psettings);
    net_->take_edited(fields, out.net_par);
    pulse_->take_edited(fields, out.pulse);
    // edited is true when any take, or the calibration step, recorded a change.
    edited = fields.any();
    return out;
}

void ai_editor::store(unit& u)
{
    analog_input& ch = dynamic_cast<analog_input&>(u);
    bool edited = false;
    const analog_input result = edited_input(ch, edited);
    // The program id is stored whether or not other fields changed.
    store_channel_id(ch, ui_->prog_id->text());
    zelta7* root = ch.root();
    // On a pulse-pair module, the partner channel gets the result before the result replaces this
    // channel.
    if (edited && root && channel_environment::current().group_module_type(ch) == pulse_pair_module)
        copy_to_pair_partner(ch, root->chans.analog_inputs(), result);
    if (edited)
        ch = result;
    // Only the channel shown in the form resets the baselines; storing another unit leaves them as
    // they are.
    if (&u == bound()) {
        // What was stored is the base of the next store: an edit made after it, even back to
        // the value shown at load, is the user's change.
        shown_ = read_form();
        pchannels_->mark_stored();
        net_->mark_stored();
        pulse_->mark_stored();
    }
}

bool ai_editor::can_copy()
{
    return bound() != nullptr;
}

unit* ai_editor::copy()
{
    analog_input* ch = input();
    if (!ch)
        return nullptr;
    bool edited = false;
    // The copy is built from the form's changes over the channel, but the channel itself only gets
    // its id stored; the released unit is no longer owned here.
    auto out = std::make_unique<analog_input>(edited_input(*ch, edited));
    store_channel_id(*ch, ui_->prog_id->text());
    return out.release();
}

bool ai_editor::can_paste(const unit& u)
{
    // Any analog input can be pasted, whatever its kind.
    return dynamic_cast<const analog_input*>(&u) != nullptr;
}

void ai_editor::paste(const unit& u)
{
    paste_channel<analog_input>(bound(), u, emitter(), [this](analog_input& ch) { fill(ch); });
}

QWidget* ai_editor::field_widget(int n)
{
    switch (n) {
    case 0: return ui_->scale_low;
    case 1: return ui_->scale_hi;
    case 2: return ui_->zero_value;
    default: return nullptr;
    }
}

void ai_editor::checkbox_toggled(bool on)
{
    analog_input* ch = input();
    if (!ch)
        return;
    // The enabled box is written straight into the channel and announced with its group before the
    // rest of the form is stored.
    if (sender() == ui_->enabled) {
        ch->enabled = on;
        announce_with_group(emitter(), *ch);
    }
    // store and then load bring the form and shown_ in line with the channel. The panel records
    // are reloaded here because update_controls reloads them only for another channel.
    store(*ch);
    load(*ch);
    pchannels_->set_channel(ch, ch->root());
    update_controls();
}

void ai_editor::on_id_changed(const QString&)
{
    take_channel_id(emitter(), bound(), ui_->prog_id);
}

void ai_editor::on_tbl_ref_finished(const QString&)
{
    analog_input* ch = input();
    if (!ch)
        return;
    // A finished table reference is applied by storing and reloading, so the limit rows show the
    // stored result.
    store(*ch);
    load(*ch);
}

void ai_editor::on_edit_id()
{
    rename_and_announce(this, emitter(), bound(), ui_->prog_id);
}
