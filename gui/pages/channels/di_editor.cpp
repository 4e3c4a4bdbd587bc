/*
 * The discrete input page. fill copies an input into the form, binds the panel-settings and
 * network sub-forms to it, and records read_form() as shown_, the baseline that stores are
 * compared against. store goes through store_channel_page with edited_input. edited_input starts
 * from the stored input and takes only the fields whose form value differs from shown_.
 * update_controls derives widget visibility and enabled states from the form, the module type and
 * the version letter; handlers rerun it after changing flags. The enabled box, the limit switch
 * and the identifier handlers act on the bound input at once.
 */
#include "gui/pages/channels/di_editor.h"

#include "ui_di_editor.h"

#include "common/float_equal.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/edited_fields.h"
#include "gui/framework/event_filters.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/panel_line.h"
#include "gui/pages/channels/channel_fields.h"
#include "gui/pages/channels/net_par_editor.h"
#include "gui/pages/channels/pchannels_editor.h"
#include "zelta7/channels/channel_environment.h"
#include "zelta7/zelta7.h"

namespace {

// fill rounds the stored floats to five decimals before showing them in the spin boxes.
constexpr float five_decimals = 1.0f / 100000.0f;
constexpr int namur_index = 0;
constexpr int electro_index = 1;
constexpr int max_id_length = 20;
constexpr int max_limit_length = 5;
constexpr int max_descr_line = 100;
constexpr double max_delay = 100.0;

} // namespace

di_editor::di_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::di_editor>()), net_(new net_par_editor)
{
    make_emitter(this);
    ui_->setupUi(this);
    fill_combo<limit_definition>(ui_->limit_type);
    fill_combo<contact_type_definition>(ui_->contact);
    ui_->formLayout->addRow(net_);
    // The panel-settings sub-form is built inside the enabled group box.
    pchannels_ = new pchannels_editor(ui_->enabled, true);

    ui_->prog_id->setMaxLength(max_id_length);
    ui_->limit_str->setMaxLength(max_limit_length);
    ui_->delay_on->setMaximum(max_delay);
    ui_->delay_off->setMaximum(max_delay);
    ui_->prog_id_descr->set_max_length(max_descr_line);
    keep_panel_line(*ui_->limit_str);
    // The field stays read-only. A click, caught by the press filter, or the edit button opens the
    // rename dialog instead.
    ui_->prog_id->setReadOnly(true);
    auto* press = new mouse_press_flt(ui_->prog_id);
    ui_->prog_id->installEventFilter(press);

    connect(press, &mouse_press_flt::clicked, this, &di_editor::on_edit_id);
    connect(ui_->enabled, &QGroupBox::clicked, this, &di_editor::checkbox_toggled);
    connect(ui_->limit, &QGroupBox::clicked, this, &di_editor::on_limit);
    connect(ui_->prog_id, &QLineEdit::textEdited, this, &di_editor::on_id_changed);
    connect(pchannels_, &pchannels_editor::nameChanged, this, &di_editor::on_id_changed);
    connect(ui_->edit_id, &QPushButton::clicked, this, &di_editor::on_edit_id);
}

di_editor::~di_editor() = default;

discrete_input* di_editor::input() const
{
    return dynamic_cast<discrete_input*>(bound());
}

bool di_editor::contact_only() const
{
    // module_ is set by fill, so this answer holds only for the input last filled.
    return module_ == contact_module || module_ == contact_220_module;
}

void di_editor::load(unit& u)
{
    fill(dynamic_cast<discrete_input&>(u));
}

void di_editor::fill(discrete_input& in)
{
    const channel_context c = context_of(in);
    // module_ must be set before the sensor index and update_controls below read contact_only().
    module_ = channel_environment::current().group_module_type(in);

    ui_->enabled->setChecked(in.enabled);
    ui_->prog_id->setText(channel_id_text(in));
    ui_->prog_id_descr->set_text(to_qstring(in.descr));
    ui_->arch->setChecked(in.arch);
    // Contact modules always show the electro sensor. For example, a module 274 input stored with
    // break_ true shows index 1. read_form then yields break_ false in both shown_ and the form,
    // so a store leaves break_ true unless the user picks a sensor.
    ui_->sensor->setCurrentIndex(contact_only() || !in.break_ ? electro_index : namur_index);
    select_combo_data(ui_->contact, static_cast<int>(in.contact.value()));
    ui_->limit->setChecked(in.limit.enabled);
    select_combo_data(ui_->limit_type, static_cast<int>(in.limit.type.value()));
    ui_->limit_str->setText(to_qstring(in.limit.value));
    ui_->bounce->setValue(round_to_step(in.bounce, five_decimals));
    ui_->delay_on->setValue(round_to_step(in.del_on, five_decimals));
    ui_->delay_off->setValue(round_to_step(in.del_off, five_decimals));

    pchannels_->set_channel(&in, c.root);
    net_->set_params(&in);
    update_controls();
    // The baseline is taken last, after every widget and sub-form holds the input's values.
    shown_ = read_form();
}

void di_editor::update_controls()
{
    discrete_input* in = input();
    if (!in)
        return;
    const bool on = ui_->enabled->isChecked();
    // The delays apply only when the input is enabled and its limit is switched on.
    ui_->delays->setEnabled(on && ui_->limit->isChecked());

    // A network-bound input hides the sensor, bounce and contact rows and shows the two labels in
    // their place.
    const bool digital = is_network_bound(*in);
    for (QWidget* w : {static_cast<QWidget*>(ui_->sensor), static_cast<QWidget*>(ui_->sensor_label),
                       static_cast<QWidget*>(ui_->bounce), static_cast<QWidget*>(ui_->bounce_label),
                       static_cast<QWidget*>(ui_->contact), static_cast<QWidget*>(ui_->contact_label)})
        w->setVisible(!digital);
    ui_->ltype_label->setVisible(digital);
    ui_->dig_label->setVisible(digital);

    const bool sensor = on && !contact_only();
    ui_->sensor->setEnabled(sensor);
    ui_->sensor_label->setEnabled(sensor);
    net_->update_ctrls(in);

    // Letters are compared in order. For example, letter 'B' disables the LT and HT entries, while
    // 'C' and any later letter enable every limit type.
    const bool tendencies = context_of(*in).letter >= tendency_limits_letter;
    for (const auto& row : limit_definition::values())
        set_combo_item_enabled(ui_->limit_type, static_cast<int>(row.value),
                               tendencies || (row.value != limit_definition::LT && row.value != limit_definition::HT));
}

discrete_input di_editor::read_form() const
{
    discrete_input in;
    in.enabled = ui_->enabled->isChecked();
    in.set_descr(to_std_string(ui_->prog_id_descr->text()));
    in.arch = ui_->arch->isChecked();
    // Index 0 (Namur) maps to break_ true; any other index maps to false.
    in.break_ = ui_->sensor->currentIndex() == namur_index;
    in.contact = combo_value<contact_type_definition>(ui_->contact);
    in.bounce = static_cast<float>(ui_->bounce->value());
    discrete_limit limit;
    limit.enabled = ui_->limit->isChecked();
    limit.type = combo_value<limit_definition>(ui_->limit_type);
    limit.value = to_std_string(ui_->limit_str->text());
    in.set_limit(limit);
    in.del_on = static_cast<float>(ui_->delay_on->value());
    in.del_off = static_cast<float>(ui_->delay_off->value());
    return in;
}

discrete_input di_editor::edited_input(const discrete_input& stored) const
{
    const discrete_input form = read_form();
    discrete_input in = stored;
    edited_fields fields;
    // The cast selects the channel overload, which takes the enabled flag, description, delays and
    // archive flag.
    take_edited(fields, static_cast<channel&>(in), shown_, form);
    fields.take(in.break_, shown_.break_, form.break_);
    fields.take(in.contact, shown_.contact, form.contact);
    fields.take(in.bounce, shown_.bounce, form.bounce);
    fields.take(in.limit.enabled, shown_.limit.enabled, form.limit.enabled);
    fields.take(in.limit.type, shown_.limit.type, form.limit.type);
    fields.take(in.limit.value, shown_.limit.value, form.limit.value);
    // The sub-forms compare against their own baselines, which mark_stored resets after a store of
    // the bound input.
    pchannels_->take_edited(fields, in.psettings);
    net_->take_edited(fields, in.net_par);
    return in;
}

void di_editor::store(unit& u)
{
    store_channel_page<discrete_input>(
        u, bound(), ui_->prog_id->text(), [this](const discrete_input& in) { return edited_input(in); },
        [this] {
            // This runs only when the stored unit is the bound one, so the next store compares
            // against what was just written.
            shown_ = read_form();
            pchannels_->mark_stored();
            net_->mark_stored();
        });
}

unit* di_editor::copy()
{
    discrete_input* in = input();
    // The copy carries the page's unstored edits over the stored input, and the input itself is
    // left unchanged.
    return in ? new discrete_input(edited_input(*in)) : nullptr;
}

bool di_editor::can_paste(const unit& u)
{
    return dynamic_cast<const discrete_input*>(&u) != nullptr;
}

void di_editor::paste(const unit& u)
{
    // fill resets shown_ to the pasted values, so the pasted fields do not count as edits at the
    // next store.
    paste_channel<discrete_input>(bound(), u, emitter(), [this](discrete_input& in) { fill(in); });
}

void di_editor::checkbox_toggled(bool on)
{
    discrete_input* in = input();
    if (!in)
        return;
    // Only the enabled box writes at once. Setting shown_.enabled as well keeps the next store
    // from seeing this as a fresh edit.
    if (sender() == ui_->enabled) {
        in->enabled = on;
        shown_.enabled = on;
        announce_with_group(emitter(), *in);
    }
    update_controls();
}

void di_editor::on_limit()
{
    discrete_input* in = input();
    if (!in)
        return;
    // What the page stores becomes what it shows, so a later store starts from here.
    store(*in);
    fill(*in);
}

void di_editor::on_id_changed(const QString&)
{
    // Does nothing when the page has no bound channel.
    take_channel_id(emitter(), bound(), ui_->prog_id);
}

void di_editor::on_edit_id()
{
    rename_and_announce(this, emitter(), bound(), ui_->prog_id);
}
