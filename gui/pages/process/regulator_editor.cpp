/*
 * The page of one regulator, together with the regulator after it in the list when this one is a
 * cascade master (the external loop). load fills the fields, channel pickers, coefficient tables,
 * panel settings and task components, then remembers them in shown_ (shown_ext_ for the partner).
 * store runs every check before the first write and then writes only the fields that changed.
 * Several slots write a single choice straight into the bound regulator and notify the emitter.
 * update_controls derives what is enabled and visible from the fields, the CPU's letter and
 * cascade position, and does nothing while loading_ is set.
 */
#include "gui/pages/process/regulator_editor.h"

#include "ui_regulator_editor.h"

#include "common/translation.h"
#include "gui/framework/caption_check.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/event_filters.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/list_pages.h"
#include "gui/framework/identifiers.h"
#include "gui/framework/number_validators.h"
#include "gui/framework/panel_line.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/models/list_edits.h"
#include "gui/models/proxy_model.h"
#include "gui/models/regulators_model.h"
#include "gui/pages/process/pregulators_editor.h"
#include "gui/pages/process/task_comp_editor.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/rig_list.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/zelta7.h"

#include <boost/format.hpp>

#include <QButtonGroup>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace {

// The caption check throws this text in the page's context; marked here for the translators.
[[maybe_unused]] constexpr const char* caption_used_text = QT_TRANSLATE_NOOP("regulator_editor", "Same caption already exist");

// The description field's length limit, applied through set_max_length.
constexpr int max_descr_line = 100;
constexpr int max_id_length = 20;
// A CPU with this type code gets the dead space and ramp fields whatever its software letter.
constexpr std::uint32_t device_801 = 801;

// The picker kinds of the page's fields.
constexpr int analog_channels = proxy_model::analog_inputs | proxy_model::analog_outputs;
// Task sources are programmed tasks plus analog inputs and outputs.
constexpr int task_sources = proxy_model::prog_tasks | analog_channels;
// Outputs are PWM outputs and analog outputs.
constexpr int outputs = proxy_model::pwm_outputs | proxy_model::analog_outputs;

// Joins the patterns as alternatives, each in its own group. Example: {"a", "b"} gives "(a)|(b)".
// An empty list gives an empty text.
QString either(std::initializer_list<std::string> patterns)
{
    std::string joined;
    for (const std::string& p : patterns)
        joined += (joined.empty() ? "(" : "|(") + p + ")";
    return to_qstring(joined);
}

// A number field: its validator (a decimal of the given form within the range) and the
// focus keeper.
void make_number_field(QLineEdit* edit, QObject* focuser, int decimals, int digits, float lower, float upper)
{
    // The validator is created with the edit as its parent.
    edit->setValidator(new rx_validator(edit, decimal_regexp(decimals, digits), digits, lower, upper));
    edit->installEventFilter(focuser);
}

void show_number(QLineEdit* edit, float value)
{
    // The value is rounded to five decimals before it is shown.
    set_edit_number(edit, list_edits::five_decimals(value));
}

float shown_float(float value)
{
    return list_edits::five_decimals(value);
}

// The field's name in a message: its label's text without the mnemonic.
QString field_name(const QWidget* label)
{
    if (const auto* l = qobject_cast<const QLabel*>(label))
        return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(label))
        return b->text();
    return QString();
}

bool is_pwm_output(const zelta7* root, const cnumber& ref)
{
    // True only when ref resolves to a discrete output of PWM type. A null root, an unknown
    // reference or any other channel kind gives false.
    const auto* out = root != nullptr ? dynamic_cast<const discrete_output*>(root->chans.find_channel(ref)) : nullptr;
    return out != nullptr && out->type.value() == out_type_definition::pwm;
}

} // namespace

// ---- regulator_coeff_delegate ------------------------------------------------------------

QWidget* regulator_coeff_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    struct column_rule {
        int decimals;
        float lower;
        float upper;
    };
    // Ko, Kp, Ti, Td; any other column as Kp.
    static const column_rule rules[] = { { 2, -9999.0f, 9999.0f }, { 2, 0.0f, 9999.0f }, { 0, 0.0f, 999.9f },
        { 2, 0.0f, 9999.0f } };
    // Columns 0 to 3 take their own rule, and any other column takes Kp's rule. Example: column 2
    // (Ti) accepts 4 digits, no decimals, from 0 to 999.9.
    const column_rule& rule = index.column() >= 0 && index.column() < 4 ? rules[index.column()] : rules[1];
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new rx_validator(edit, decimal_regexp(rule.decimals, 4), 4, rule.lower, rule.upper));
    return edit;
}

void regulator_coeff_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        set_edit_number(edit, index.data(Qt::DisplayRole).toFloat());
}

void regulator_coeff_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // An untouched cell keeps the coefficient with the digits it could not show.
    if (edit == nullptr || edit->text().isEmpty()
        || edit->text() == edit_number_text(edit, index.data(Qt::DisplayRole).toFloat()))
        return;
    model->setData(index, edit_number(edit), Qt::EditRole);
}

// ---- regulator_editor --------------------------------------------------------------------

regulator_editor::regulator_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::regulator_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);

    // The panel settings live inside the Enabled group. The task components sit on a holder that
    // is appended only when the panel settings' layout is a box layout.
    pregs_ = new pregulators_editor(ui_->enabled);
    // The task editor lays itself out on a widget of its own inside the panel settings.
    auto* holder = new QWidget(pregs_->panel_settings());
    task_comps_ = new task_comp_editor(holder);
    if (auto* box = qobject_cast<QBoxLayout*>(pregs_->panel_settings()->layout()))
        box->addWidget(holder);
    connect(task_comps_, &task_comp_editor::dataChanged, this, &regulator_editor::on_task_comp_list_changed);
    connect(pregs_, &pregulators_editor::penabled, this, &regulator_editor::penabled);

    fill_combo<regulator_type_definition>(ui_->regulator_type);
    fill_combo<regulator_type_definition>(ui_->regulator_type_ext);
    fill_combo<regulator_valve_definition>(ui_->valve_type);
    fill_combo<regulator_signal_definition>(ui_->signal_type);
    fill_combo<regulator_alg_definition>(ui_->alg_type);
    fill_combo<valve_control_type_definition>(ui_->valve_control);

    ui_->chan->set_pattern(to_qstring(channel::name_regex(false)));
    ui_->chan_ext->set_pattern(to_qstring(channel::name_regex(false)));
    // The signal type is hidden but still loaded and stored like any other field.
    ui_->signal_type->hide();
    ui_->sig_type_label->hide();

    for (QTableView* table : { ui_->cgroups, ui_->cgroups_ext }) {
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table->setItemDelegate(new regulator_coeff_delegate(this));
        // The coefficient tables take no focus and no Tab navigation, so Tab passes over them.
        table->setFocusPolicy(Qt::NoFocus);
        table->setTabKeyNavigation(false);
    }

    // One focus keeper is shared by every number field.
    auto* focuser = new Focuser(this);
    for (QLineEdit* e : { ui_->alg_D1, ui_->alg_D2, ui_->alg_Kp })
        make_number_field(e, focuser, 2, 4, 0.0f, 9999.0f);
    make_number_field(ui_->alg_Ko, focuser, 2, 4, -9999.0f, 9999.0f);
    make_number_field(ui_->alg_Ti, focuser, 0, 4, 0.0f, 999.9f);
    make_number_field(ui_->dead_space, focuser, 2, 4, 0.0f, 9999.0f);
    make_number_field(ui_->dead_space_ext, focuser, 2, 4, 0.0f, 9999.0f);
    make_number_field(ui_->ramp, focuser, 3, 5, -99999.0f, 99999.0f);
    make_number_field(ui_->ramp_ext, focuser, 3, 5, -99999.0f, 99999.0f);

    // Each group makes its two buttons exclusive. Only the second button of each group is tracked
    // for edits, and cgroup_idx is derived from it as 1 or 0.
    int_groups_ = new QButtonGroup(this);
    int_groups_->addButton(ui_->int_gr1);
    int_groups_->addButton(ui_->int_gr2);
    ext_groups_ = new QButtonGroup(this);
    ext_groups_->addButton(ui_->ext_gr1);
    ext_groups_->addButton(ui_->ext_gr2);

    ui_->prog_id->setMaxLength(max_id_length);
    // The id cannot be typed in. A click on the field, through the press filter, or the edit_id
    // button opens the id editor instead.
    ui_->prog_id->setReadOnly(true);
    auto* press = new mouse_press_flt(ui_->prog_id);
    ui_->prog_id->installEventFilter(press);
    connect(press, &mouse_press_flt::clicked, this, &regulator_editor::on_edit_id);
    ui_->prog_id_descr->set_max_length(max_descr_line);

    // Tx runs from 10 to 6553.5 in steps of one decimal.
    ui_->tx->setMaximum(6553.5);
    ui_->tx->setMinimum(10);
    ui_->tx->setDecimals(1);

    connect(ui_->enabled, &QGroupBox::clicked, this, &regulator_editor::enabled);
    connect(ui_->is_casc, &QCheckBox::clicked, this, &regulator_editor::casc);
    connect(ui_->alg_type, QOverload<int>::of(&QComboBox::activated), this, &regulator_editor::change_alg_type);
    connect(ui_->output, &TreeBox::activated, this, &regulator_editor::out_changed);
    connect(ui_->task_chan, &TreeBox::activated, this, &regulator_editor::task_chan_changed);
    connect(ui_->regulator_type, QOverload<int>::of(&QComboBox::activated), this, &regulator_editor::type_changed);
    connect(ui_->regulator_type_ext, QOverload<int>::of(&QComboBox::activated), this, &regulator_editor::type_changed);
    connect(ui_->valve_type, QOverload<int>::of(&QComboBox::activated), this, &regulator_editor::valve_changed);
    connect(ui_->stop_chan, &TreeBox::activated, this, &regulator_editor::update_controls);
    connect(ui_->restr_auto, &QCheckBox::clicked, this, &regulator_editor::update_controls);
    connect(ui_->has_ramp, &QCheckBox::clicked, this, &regulator_editor::update_controls);
    connect(ui_->has_ramp_ext, &QCheckBox::clicked, this, &regulator_editor::update_controls);
    connect(ui_->prog_id, &QLineEdit::textEdited, this, &regulator_editor::on_id_changed);
    keep_panel_line(*ui_->caption);
    // Caption keystrokes go to on_id_changed, which checks and writes the caption together with
    // the id.
    connect(ui_->caption, &QLineEdit::textEdited, this, &regulator_editor::on_id_changed);
    connect(ui_->edit_id, &QPushButton::clicked, this, &regulator_editor::on_edit_id);
}

regulator_editor::~regulator_editor() = default;

regulator* regulator_editor::bound_regulator() const
{
    // Null when the bound unit is not a regulator, and every slot below returns on that.
    return dynamic_cast<regulator*>(bound());
}

regulator* regulator_editor::partner_of(const regulator& r) const
{
    auto* list = dynamic_cast<regulator_list*>(r.parent());
    const int i = r.index();
    // The partner is the next regulator in the same list. There is none without a regulator_list
    // parent, with a negative index, or for the last one. Example: list size 4, index 3 gives
    // null.
    if (list == nullptr || i < 0 || static_cast<std::size_t>(i) + 1 >= list->size())
        return nullptr;
    return &list->at(static_cast<std::size_t>(i) + 1);
}

bool regulator_editor::cascaded(const regulator& r) const
{
    // A flag without a regulator after it, as a file or a move may leave it, is no cascade.
    return r.casc && r.can_be_cascade_master();
}

QList<QWidget*> regulator_editor::field_widgets() const
{
    // These are the widgets whose shown values store compares against to decide what to write. A
    // widget left out here would be written on every store or on none.
    return { ui_->enabled, ui_->caption, ui_->prog_id_descr, ui_->is_casc, ui_->Umin, ui_->Umax, ui_->valve_type,
        ui_->valve_control, ui_->signal_type, ui_->chan, ui_->output, ui_->task_chan, ui_->restr_auto, ui_->int_gr2,
        ui_->Tf, ui_->regulator_type, ui_->alg_type, ui_->alg_D1, ui_->alg_D2, ui_->alg_Ko, ui_->alg_Kp, ui_->alg_Ti,
        ui_->out_plus, ui_->out_minus, ui_->lim_up, ui_->lim_down, ui_->pos_chan, ui_->stop_chan, ui_->freq,
        ui_->pvmin, ui_->pvmax, ui_->stop_time, ui_->tx, ui_->has_ramp, ui_->ramp, ui_->dead_space, ui_->load_cold_task,
        ui_->load_cold_coef, ui_->cycle_stage, ui_->restore_auto, ui_->save_task };
}

QList<QWidget*> regulator_editor::ext_field_widgets() const
{
    // The external loop's fields are tracked separately in shown_ext_, because they are remembered
    // only when the partner is loaded.
    return { ui_->regulator_type_ext, ui_->Umin_ext, ui_->Umax_ext, ui_->chan_ext, ui_->Tf_ext, ui_->ext_gr2,
        ui_->dead_space_ext, ui_->has_ramp_ext, ui_->ramp_ext };
}

void regulator_editor::set_up_picker(TreeBox* box, bool whole_configuration, int kind_mask, const QString& pattern,
                                     const cnumber& value)
{
    zelta7* r = root();
    // A whole-configuration picker lists the entire root; any other lists only the channels.
    // Without a root only the pattern is set. The current value is selected last.
    unit* source = r == nullptr ? nullptr : whole_configuration ? static_cast<unit*>(r) : static_cast<unit*>(&r->chans);
    if (source != nullptr)
        set_tree_box_source(*box, new unit_model(box, source, true), kind_mask, proxy_model::kind_mask_mode, pattern);
    else
        box->set_pattern(pattern);
    treebox_set_signal(*box, value);
}

void regulator_editor::load(unit& u)
{
    regulator& r = dynamic_cast<regulator&>(u);
    zelta7* root_config = root();
    // While this is set, update_controls returns at once, so the half-filled form is not judged.
    // It runs once at the end instead.
    loading_ = true;

    const bool slave = r.is_cascade_slave();
    // A slave shows its master's enabled state, the master being the regulator just before it.
    const regulator* master = slave ? &dynamic_cast<const regulator&>(r.parent()->child(static_cast<std::size_t>(r.index()) - 1)) : nullptr;
    ui_->enabled->setChecked(master != nullptr ? master->enabled : r.enabled);
    ui_->caption->setText(to_qstring(r.caption_or_default()));
    id_text_ = root_config != nullptr ? to_qstring(root_config->prog.get_prog_id(cnumber::from_regulator(r), false).id)
                                      : QString();
    ui_->prog_id->setText(id_text_);
    ui_->prog_id_descr->set_text(to_qstring(r.descr));

    regulator* partner = partner_of(r);
    const bool is_master = cascaded(r);
    ui_->is_casc->setChecked(is_master);
    // The external loop is loaded only for a master. Otherwise its fields keep whatever they
    // showed before, and casc loads them when the box is checked.
    if (is_master)
        load_ext_loop(*partner);

    ui_->Umin->setValue(shown_float(r.Umin));
    ui_->Umax->setValue(shown_float(r.Umax));
    const QString analog = either({ analog_input::name_regex(), analog_output::name_regex() });
    set_up_picker(ui_->chan, false, analog_channels, analog, r.chan);
    set_up_picker(ui_->task_chan, true, task_sources,
                  either({ analog_input::name_regex(), analog_output::name_regex(), prog_task::id_pattern() }), r.task_chan);
    ui_->restr_auto->setChecked(r.restr_auto);
    ui_->restore_auto->setChecked(r.is_restore_auto);
    ui_->save_task->setChecked(r.is_save_task);
    ui_->load_cold_task->setChecked(r.load_hot_task);
    ui_->load_cold_coef->setChecked(r.load_hot_coef);
    select_combo_data(ui_->valve_type, static_cast<int>(r.valve.value()));
    select_combo_data(ui_->signal_type, static_cast<int>(r.signal.value()));
    set_up_picker(ui_->output, false, outputs, either({ analog_output::name_regex(), discrete_output::name_regex() }),
                  r.output);
    ui_->Tf->setValue(r.Tf);

    set_view_model(ui_->cgroups, new regulator_coeffs_model(this, &r));
    ui_->int_gr1->setChecked(r.cgroup_idx == 0);
    ui_->int_gr2->setChecked(r.cgroup_idx != 0);
    select_combo_data(ui_->regulator_type, static_cast<int>(r.type.value()));
    select_combo_data(ui_->alg_type, static_cast<int>(r.alg.value()));

    const QString rim = to_qstring(discrete_output::name_regex());
    set_up_picker(ui_->out_plus, false, proxy_model::rim_outputs, rim, r.out_plus);
    set_up_picker(ui_->out_minus, false, proxy_model::rim_outputs, rim, r.out_min);
    set_up_picker(ui_->stop_chan, false, proxy_model::rim_outputs, rim, r.stop_chan);
    const QString inputs = to_qstring(discrete_input::name_regex());
    set_up_picker(ui_->lim_up, false, proxy_model::discrete_inputs, inputs, r.lim_up);
    set_up_picker(ui_->lim_down, false, proxy_model::discrete_inputs, inputs, r.lim_down);
    set_up_picker(ui_->pos_chan, false, proxy_model::analog_inputs, to_qstring(analog_input::name_regex()), r.pos_chan);

    select_combo_data(ui_->valve_control, static_cast<int>(r.valve_control_type.value()));
    ui_->stop_time->setValue(r.stopt);
    ui_->tx->setValue(r.Tx);
    // PVmin and PVmax show at most 100. Because store writes only edited fields, an untouched
    // larger value stays as stored.
    ui_->pvmin->setValue(static_cast<int>(std::min<std::uint32_t>(r.PVmin, 100)));
    ui_->pvmax->setValue(static_cast<int>(std::min<std::uint32_t>(r.PVmax, 100)));
    ui_->freq->setValue(r.Fon);

    show_number(ui_->alg_D1, r.alg_coeff.D1);
    show_number(ui_->alg_D2, r.alg_coeff.D2);
    show_number(ui_->alg_Ko, r.alg_coeff.Ko);
    show_number(ui_->alg_Kp, r.alg_coeff.Kp);
    show_number(ui_->alg_Ti, r.alg_coeff.Ti);
    show_number(ui_->dead_space, r.dead_space);
    ui_->has_ramp->setChecked(r.has_ramp);
    show_number(ui_->ramp, r.ramp);

    if (root_config != nullptr)
        pregs_->set_params(r, *root_config);
    task_comps_->root = root_config;
    task_comps_->set_list(r.panel.task_chans);

    ui_->cycle_stage->clear();
    // Item 0 stands for no stage, and stage i carries data i + 1. Example: cycle_stage 3 selects
    // the third stage, index 2.
    ui_->cycle_stage->addItem(to_qstring(tr_utf8("regulators", "<No>")), 0);
    if (root_config != nullptr)
        for (std::size_t i = 0; i < root_config->stages.size(); ++i)
            ui_->cycle_stage->addItem(to_qstring(root_config->stages.at(i).display_name()), static_cast<int>(i + 1));
    select_combo_data(ui_->cycle_stage, static_cast<int>(r.cycle_stage));

    loading_ = false;
    update_controls();
    // Remembering comes last, so everything load and update_controls put into the fields is the
    // baseline for store.
    shown_.remember(field_widgets());
}

void regulator_editor::load_ext_loop(regulator& partner)
{
    select_combo_data(ui_->regulator_type_ext, static_cast<int>(partner.type.value()));
    ui_->Umin_ext->setValue(shown_float(partner.Umin));
    ui_->Umax_ext->setValue(shown_float(partner.Umax));
    set_up_picker(ui_->chan_ext, false, analog_channels,
                  either({ analog_input::name_regex(), analog_output::name_regex() }), partner.chan);
    ui_->Tf_ext->setValue(partner.Tf);
    set_view_model(ui_->cgroups_ext, new regulator_coeffs_model(this, &partner));
    ui_->ext_gr1->setChecked(partner.cgroup_idx == 0);
    ui_->ext_gr2->setChecked(partner.cgroup_idx != 0);
    // The first cell of the external table is selected.
    ui_->cgroups_ext->setCurrentIndex(ui_->cgroups_ext->model()->index(0, 0));
    show_number(ui_->dead_space_ext, partner.dead_space);
    ui_->has_ramp_ext->setChecked(partner.has_ramp);
    show_number(ui_->ramp_ext, partner.ramp);
    shown_ext_.remember(ext_field_widgets());
}

void regulator_editor::store(unit& u)
{
    regulator& r = dynamic_cast<regulator&>(u);
    zelta7* root_config = r.root();
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };
    const auto ext_edited = [this](const QWidget* w) { return shown_ext_.edited(w); };

    // An open coefficient cell hands its value in first.
    commit_open_editor(*ui_->cgroups);

    // Every check before anything is written.
    const std::string caption = kept_caption(r);
    if (edited(ui_->caption))
        if (const auto* list = dynamic_cast<const regulator_list*>(r.parent()))
            check_caption_unused(*list, r.index(), caption, "regulator_editor");
    const cnumber ref = cnumber::from_regulator(r);
    const std::string id = to_std_string(left_trimmed(ui_->prog_id->text()));
    // The letter is the CPU's software level taken as a character. Without a root it is 'A'.
    const char letter = root_config != nullptr ? static_cast<char>(root_config->cpu.ver.modpo) : 'A';
    // The id is checked only when it differs from the one the program list now holds for this
    // regulator.
    if (root_config != nullptr && id != root_config->prog.get_prog_id(ref, false).id)
        check_ids(root_config->prog, id, letter, ref);

    // Each number is checked here, before any write. An unedited field gives nullopt and is left
    // alone below.
    const auto number = [&](QLineEdit* edit, const QWidget* label) -> std::optional<float> {
        if (!edited(edit))
            return std::nullopt;
        return static_cast<float>(checked_edit_number(edit, field_name(label)));
    };
    const std::optional<float> D1 = number(ui_->alg_D1, ui_->label_14);
    const std::optional<float> D2 = number(ui_->alg_D2, ui_->label_15);
    const std::optional<float> Ko = number(ui_->alg_Ko, ui_->label_11);
    const std::optional<float> Kp = number(ui_->alg_Kp, ui_->label_12);
    const std::optional<float> Ti = number(ui_->alg_Ti, ui_->label_13);
    const std::optional<float> dead_space = number(ui_->dead_space, ui_->dead_space_lb);
    const std::optional<float> ramp = number(ui_->ramp, ui_->has_ramp);
    // The partner is written only while the cascade box is checked and r can be a cascade master.
    regulator* partner = ui_->is_casc->isChecked() && r.can_be_cascade_master() ? partner_of(r) : nullptr;
    std::optional<float> dead_space_ext;
    std::optional<float> ramp_ext;
    if (partner != nullptr) {
        if (ext_edited(ui_->dead_space_ext))
            dead_space_ext = static_cast<float>(checked_edit_number(ui_->dead_space_ext, field_name(ui_->dead_space_ext_lb)));
        if (ext_edited(ui_->ramp_ext))
            ramp_ext = static_cast<float>(checked_edit_number(ui_->ramp_ext, field_name(ui_->has_ramp_ext)));
    }
    // The panel settings check their own limits before they write.
    pregs_->get_params(r);

    // store_id runs whenever there is a root, whether or not the id was edited.
    if (root_config != nullptr)
        store_id(root_config->prog, ref, ui_->prog_id->text(), letter);
    // The description and caption show as kept at once.
    if (edited(ui_->prog_id_descr)) {
        r.set_descr(to_std_string(ui_->prog_id_descr->text()));
        show_kept_text(*ui_->prog_id_descr, to_qstring(r.descr));
    }
    if (edited(ui_->caption)) {
        r.set_caption(caption);
        show_kept_text(*ui_->caption, to_qstring(r.caption));
    }
    // A slave's Enabled box shows its master's state, so it is never written into the slave.
    if (edited(ui_->enabled) && !r.is_cascade_slave())
        r.enabled = ui_->enabled->isChecked();
    if (edited(ui_->is_casc))
        r.casc = ui_->is_casc->isChecked();
    if (partner != nullptr) {
        if (ext_edited(ui_->regulator_type_ext))
            partner->type = combo_value<regulator_type_definition>(ui_->regulator_type_ext);
        if (ext_edited(ui_->Umin_ext))
            partner->Umin = static_cast<float>(ui_->Umin_ext->value());
        if (ext_edited(ui_->Umax_ext))
            partner->Umax = static_cast<float>(ui_->Umax_ext->value());
        if (ext_edited(ui_->chan_ext))
            partner->chan = treebox_get_signal(*ui_->chan_ext);
        if (ext_edited(ui_->Tf_ext))
            partner->Tf = static_cast<std::uint8_t>(ui_->Tf_ext->value());
        if (ext_edited(ui_->ext_gr2))
            partner->cgroup_idx = ui_->ext_gr2->isChecked() ? 1 : 0;
        if (dead_space_ext)
            partner->dead_space = *dead_space_ext;
        if (ext_edited(ui_->has_ramp_ext))
            partner->has_ramp = ui_->has_ramp_ext->isChecked();
        if (ramp_ext)
            partner->ramp = *ramp_ext;
    }

    if (edited(ui_->Umin))
        r.Umin = static_cast<float>(ui_->Umin->value());
    if (edited(ui_->Umax))
        r.Umax = static_cast<float>(ui_->Umax->value());
    if (edited(ui_->chan))
        r.chan = treebox_get_signal(*ui_->chan);
    if (edited(ui_->task_chan))
        r.task_chan = treebox_get_signal(*ui_->task_chan);
    if (edited(ui_->valve_type))
        r.valve = combo_value<regulator_valve_definition>(ui_->valve_type);
    if (edited(ui_->signal_type))
        r.signal = combo_value<regulator_signal_definition>(ui_->signal_type);
    if (edited(ui_->Tf))
        r.Tf = static_cast<std::uint8_t>(ui_->Tf->value());
    if (edited(ui_->output))
        r.output = treebox_get_signal(*ui_->output);
    if (edited(ui_->int_gr2))
        r.cgroup_idx = ui_->int_gr2->isChecked() ? 1 : 0;
    if (edited(ui_->regulator_type))
        r.type = combo_value<regulator_type_definition>(ui_->regulator_type);
    if (edited(ui_->alg_type))
        r.alg = combo_value<regulator_alg_definition>(ui_->alg_type);

    if (edited(ui_->out_plus))
        r.out_plus = treebox_get_signal(*ui_->out_plus);
    if (edited(ui_->out_minus))
        r.out_min = treebox_get_signal(*ui_->out_minus);
    if (edited(ui_->lim_up))
        r.lim_up = treebox_get_signal(*ui_->lim_up);
    if (edited(ui_->lim_down))
        r.lim_down = treebox_get_signal(*ui_->lim_down);
    if (edited(ui_->stop_chan))
        r.stop_chan = treebox_get_signal(*ui_->stop_chan);
    if (edited(ui_->pos_chan))
        r.pos_chan = treebox_get_signal(*ui_->pos_chan);
    if (edited(ui_->stop_time))
        r.stopt = static_cast<float>(ui_->stop_time->value());
    if (edited(ui_->tx))
        r.Tx = static_cast<float>(ui_->tx->value());
    if (edited(ui_->pvmin))
        r.PVmin = static_cast<std::uint32_t>(ui_->pvmin->value());
    if (edited(ui_->pvmax))
        r.PVmax = static_cast<std::uint32_t>(ui_->pvmax->value());
    if (edited(ui_->freq))
        r.Fon = static_cast<float>(ui_->freq->value());
    if (edited(ui_->valve_control))
        r.valve_control_type = combo_value<valve_control_type_definition>(ui_->valve_control);

    if (D1)
        r.alg_coeff.D1 = *D1;
    if (D2)
        r.alg_coeff.D2 = *D2;
    if (Ko)
        r.alg_coeff.Ko = *Ko;
    if (Kp)
        r.alg_coeff.Kp = *Kp;
    if (Ti)
        r.alg_coeff.Ti = *Ti;
    if (edited(ui_->restr_auto))
        r.restr_auto = ui_->restr_auto->isChecked();
    if (dead_space)
        r.dead_space = *dead_space;
    if (edited(ui_->has_ramp))
        r.has_ramp = ui_->has_ramp->isChecked();
    if (ramp)
        r.ramp = *ramp;
    if (edited(ui_->restore_auto))
        r.is_restore_auto = ui_->restore_auto->isChecked();
    if (edited(ui_->save_task))
        r.is_save_task = ui_->save_task->isChecked();
    if (edited(ui_->load_cold_task))
        r.load_hot_task = ui_->load_cold_task->isChecked();
    if (edited(ui_->load_cold_coef))
        r.load_hot_coef = ui_->load_cold_coef->isChecked();
    if (edited(ui_->cycle_stage)) {
        const QVariant stage = ui_->cycle_stage->currentData();
        // A selection without data stores 0, the same value as the "<No>" item.
        r.cycle_stage = stage.isValid() ? static_cast<std::uint32_t>(stage.toInt()) : 0;
    }
}

unit* regulator_editor::copy()
{
    regulator* r = bound_regulator();
    if (r == nullptr)
        return nullptr;
    // The form is stored first, so the copy carries what is on screen.
    store(*r);
    return new regulator(*r);
}

bool regulator_editor::can_paste(const unit& u)
{
    const auto* pasted = dynamic_cast<const regulator*>(&u);
    if (pasted == nullptr)
        return false;
    const regulator* r = bound_regulator();
    // A non-cascade regulator can always be pasted, and so can any regulator when nothing is
    // bound. A cascade master only lands where the bound regulator can be one.
    if (!pasted->casc || r == nullptr)
        return true;
    return r->can_be_cascade_master();
}

void regulator_editor::paste(const unit& u)
{
    regulator* r = bound_regulator();
    const auto* pasted = dynamic_cast<const regulator*>(&u);
    if (r == nullptr || pasted == nullptr)
        return;
    *r = *pasted;
    load(*r);
    emitter().notify(*r, 1);
}

QWidget* regulator_editor::field_widget(int n)
{
    QWidget* const fields[] = { ui_->task_chan, ui_->chan, ui_->output, ui_->chan_ext, ui_->cycle_stage, ui_->out_minus,
        ui_->out_plus, ui_->lim_up, ui_->lim_down, ui_->pos_chan, ui_->stop_chan, ui_->pvmin, ui_->pvmax, ui_->tx,
        ui_->stop_time };
    // n indexes this fixed list of 15 fields. Anything outside 0 to 14 gives null.
    return n >= 0 && n < static_cast<int>(std::size(fields)) ? fields[n] : nullptr;
}

// ---- control logic -----------------------------------------------------------------------

void regulator_editor::change_alg_type(int)
{
    update_controls();
}

void regulator_editor::enabled(bool on)
{
    regulator* r = bound_regulator();
    if (r == nullptr)
        return;
    if (!on) {
        // A regulator switched off is on no panel any more.
        pregs_->get_params(*r);
        r->panel.panel_enabled.fill(false);
        if (zelta7* root_config = root())
            pregs_->set_params(*r, *root_config);
        task_comps_->set_list(r->panel.task_chans);
    }
    r->enabled = on;
    emitter().notify(*r, 1);
    update_controls();
}

void regulator_editor::casc(bool on)
{
    regulator* r = bound_regulator();
    if (r == nullptr)
        return;
    regulator* partner = partner_of(*r);
    if (on && partner != nullptr)
        load_ext_loop(*partner);
    // The flag is written straight into r, not left for store. The external loop is loaded on
    // checking, so its fields show the partner.
    r->casc = ui_->is_casc->isChecked();
    update_controls();
}

void regulator_editor::on_task_comp_list_changed()
{
    // The list is the regulator's own, edited in place.
    update_controls();
}

void regulator_editor::type_changed(int)
{
    regulator* r = bound_regulator();
    if (r == nullptr)
        return;
    // The sender decides which loop changed. Each branch writes the type, builds a new coefficient
    // model for that regulator and shows its group selection again.
    if (sender() == ui_->regulator_type_ext) {
        if (regulator* partner = partner_of(*r)) {
            partner->type = combo_value<regulator_type_definition>(ui_->regulator_type_ext);
            set_view_model(ui_->cgroups_ext, new regulator_coeffs_model(this, partner));
            ui_->ext_gr2->setChecked(partner->cgroup_idx != 0);
        }
    } else {
        r->type = combo_value<regulator_type_definition>(ui_->regulator_type);
        set_view_model(ui_->cgroups, new regulator_coeffs_model(this, r));
        ui_->int_gr2->setChecked(r->cgroup_idx != 0);
    }
    update_controls();
}

void regulator_editor::out_changed()
{
    regulator* r = bound_regulator();
    if (r == nullptr)
        return;
    r->output = treebox_get_signal(*ui_->output);
    const bool differential =
        combo_value<regulator_valve_definition>(ui_->valve_type).value() == regulator_valve_definition::diff;
    // A differential valve needs a PWM output. For any other output the valve combo falls back to
    // open, and r->valve follows only at the next store.
    if (differential && !is_pwm_output(root(), r->output))
        select_combo_data(ui_->valve_type, static_cast<int>(regulator_valve_definition::open));
    update_controls();
}

void regulator_editor::task_chan_changed()
{
    regulator* r = bound_regulator();
    if (r == nullptr)
        return;
    // A full store with all its checks runs here, not only the task channel's write.
    store(*r);
    update_controls();
}

void regulator_editor::valve_changed(int)
{
    regulator* r = bound_regulator();
    if (r == nullptr)
        return;
    r->valve = combo_value<regulator_valve_definition>(ui_->valve_type);
    if (zelta7* root_config = root())
        pregs_->set_params(*r, *root_config);
    update_controls();
}

void regulator_editor::penabled(bool)
{
    regulator* r = bound_regulator();
    if (r == nullptr)
        return;
    pregs_->get_params(*r);
    update_controls();
}

// The checks judge the caption as it is kept: as the panels show it, and the default caption,
// as the list gives it on opening, when that is empty.
std::string regulator_editor::kept_caption(const regulator& r) const
{
    const std::string caption = to_panel_text(to_std_string(ui_->caption->text()));
    // An empty caption stands for the list's default caption at this regulator's index.
    return caption.empty() ? regulator::default_caption(static_cast<std::uint32_t>(r.index())) : caption;
}

void regulator_editor::on_id_changed(const QString&)
{
    regulator* r = bound_regulator();
    zelta7* root_config = root();
    if (r == nullptr)
        return;
    const std::string caption = kept_caption(*r);
    const auto* list = dynamic_cast<const regulator_list*>(r->parent());
    // A caption that another regulator already uses writes nothing, not even the id.
    if (list != nullptr && caption_used(*list, r->index(), caption))
        return;
    const cnumber ref = cnumber::from_regulator(*r);
    const std::string id = to_std_string(left_trimmed(ui_->prog_id->text()));
    const char letter = root_config != nullptr ? static_cast<char>(root_config->cpu.ver.modpo) : 'A';
    if (root_config != nullptr && id != root_config->prog.get_prog_id(ref, false).id) {
        try {
            check_ids(root_config->prog, id, letter, ref);
        } catch (const exception&) {
            // The store names the refusal; the text typed so far is written by no one.
            return;
        }
        // The id is written only after it passes the check, so a half-typed id that fails leaves
        // the program list as it was.
        root_config->prog.set_prog_id(ref, id);
    }
    r->set_caption(caption);
    emitter().notify(*r, 1);
}

void regulator_editor::on_edit_id()
{
    regulator* r = bound_regulator();
    zelta7* root_config = root();
    if (r == nullptr || root_config == nullptr)
        return;
    edit_id(this, root_config->prog, cnumber::from_regulator(*r), ui_->prog_id,
            static_cast<char>(root_config->cpu.ver.modpo));
    // id_text_ follows the id editor's result.
    id_text_ = ui_->prog_id->text();
    emitter().notify(*r, 1);
}

void regulator_editor::update_controls()
{
    regulator* r = bound_regulator();
    zelta7* root_config = root();
    if (loading_ || r == nullptr)
        return;
    const bool en = ui_->enabled->isChecked();
    const bool slave = r->is_cascade_slave();
    const char letter = root_config != nullptr ? static_cast<char>(root_config->cpu.ver.modpo) : 'A';

    // A slave's page is disabled as a whole, and its own loop group is hidden.
    setEnabled(!slave);
    ui_->int_loop->setVisible(!slave);
    if (!slave) {
        const std::uint32_t alg = combo_value<regulator_alg_definition>(ui_->alg_type).value();
        const std::uint32_t type = combo_value<regulator_type_definition>(ui_->regulator_type).value();
        // The algorithm applies only to PI regulators. D1, D2, Kp and Ti are enabled for any
        // algorithm but sa3, which uses only Ko.
        ui_->alg_type->setEnabled(type == regulator_type_definition::pi);
        const bool special = alg != regulator_alg_definition::none && type == regulator_type_definition::pi;
        for (QLineEdit* e : { ui_->alg_D1, ui_->alg_D2, ui_->alg_Kp, ui_->alg_Ti })
            e->setEnabled(special && alg != regulator_alg_definition::sa3);
        ui_->alg_Ko->setEnabled(special && alg == regulator_alg_definition::sa3);

        const bool task_valid = treebox_get_signal(*ui_->task_chan).is_valid();
        // A cascade can be chosen only on an enabled regulator that can be a master and has no
        // task channel.
        ui_->is_casc->setEnabled(en && r->can_be_cascade_master() && !task_valid);
        const bool is_casc = ui_->is_casc->isChecked();
        ui_->alg_group->setVisible(!is_casc);
        ui_->ext_loop->setVisible(is_casc);
        ui_->regulator_type_ext->setVisible(!is_casc);
        ui_->label_16->setVisible(!is_casc);

        const bool task_on = en && !is_casc;
        ui_->task_chan->setEnabled(task_on);
        ui_->load_cold_task->setEnabled(task_on && task_valid);
        ui_->cycle_stage->setEnabled(task_on && task_valid);

        // Restriction needs some task source: the cascade, the task channel, or a valid channel
        // among the panel's task components.
        bool any_source = is_casc || r->task_chan.is_valid();
        for (const task_comp_item& item : r->panel.task_chans)
            any_source = any_source || item.cnum.is_valid();
        ui_->restr_auto->setEnabled(any_source);
        // The regulator type is fixed while the output is a PWM output.
        ui_->regulator_type->setEnabled(!is_pwm_output(root_config, r->output));

        pregs_->show();
        pregs_->update_ctrls(is_casc);
        task_comps_->show();
        task_comps_->update_controls(static_cast<int>(r->panel.task_chans.size()), is_casc, pregs_->any_panel());
        ui_->load_cold_coef->show();

        // Dead space and ramp need the 801 CPU or software letter 'R' or above. Each ramp value
        // also needs its own box checked.
        const bool new_features =
            (root_config != nullptr && root_config->cpu.type_code() == device_801) || letter >= 'R';
        for (QWidget* w : std::initializer_list<QWidget*> { ui_->dead_space, ui_->has_ramp, ui_->dead_space_ext,
                 ui_->has_ramp_ext })
            w->setEnabled(new_features);
        ui_->ramp->setEnabled(new_features && ui_->has_ramp->isChecked());
        ui_->ramp_ext->setEnabled(new_features && ui_->has_ramp_ext->isChecked());
    } else {
        for (QWidget* w : std::initializer_list<QWidget*> { ui_->ext_loop, ui_->alg_group, pregs_, task_comps_,
                 ui_->load_cold_coef })
            w->hide();
    }

    for (QTableView* table : { ui_->cgroups, ui_->cgroups_ext }) {
        if (table == ui_->cgroups_ext && ui_->ext_loop->isHidden())
            continue;
        // A table must show two rows. Example: header 24 and row 30 give a minimum of 24 + 60 + 3
        // = 87.
        const int row = table->model() != nullptr && table->model()->rowCount() > 0 ? table->rowHeight(0) : 0;
        table->setMinimumHeight(table->horizontalHeader()->height() + 2 * row + 3);
        table->viewport()->update();
    }
    for (QWidget* w : std::initializer_list<QWidget*> { ui_->caption, ui_->cap_label, ui_->prog_id, ui_->prog_id_label,
             ui_->prog_id_descr, ui_->prog_descr_label, ui_->is_casc, ui_->tasker_groupBox, ui_->cycle_stage,
             ui_->cycle_stg_label })
        w->setVisible(!slave);

    const bool differential =
        combo_value<regulator_valve_definition>(ui_->valve_type).value() == regulator_valve_definition::diff
        && ui_->valve_type->currentIndex() >= 0;
    // The rim settings are shown only for a differential valve. The output picker is disabled
    // then, since the rim outputs drive it.
    ui_->rim_settings->setVisible(!slave && differential);
    ui_->output->setEnabled(!differential);
    ui_->stop_time->setEnabled(treebox_get_signal(*ui_->stop_chan).is_valid());
    ui_->save_task->setVisible(letter >= 'D');
    ui_->restore_auto->setVisible(!slave && letter >= 'D');
    // Restriction counts only while its box is enabled.
    const bool restricted = ui_->restr_auto->isEnabled() && ui_->restr_auto->isChecked();
    ui_->save_task->setEnabled(!restricted);
    ui_->restore_auto->setEnabled(en && !restricted);

    const std::vector<const panel*> panels =
        root_config != nullptr ? configured_panels(*static_cast<const zelta7*>(root_config)) : std::vector<const panel*>();
    ui_->rigs->setText(to_qstring(rig_list::channel_rights_text(panels, rig_area_regs, r->index())));
    ui_->rigs->setEnabled(!slave && en);
    ui_->valve_control_lb->setVisible(letter >= 'N');
    ui_->valve_control->setVisible(letter >= 'N');

    // The regulator is notified on every call. For a slave, the regulator after it is notified
    // too.
    emitter().notify(*r, 1);
    if (slave)
        if (regulator* next = partner_of(*r))
            emitter().notify(*next, 1);
}
