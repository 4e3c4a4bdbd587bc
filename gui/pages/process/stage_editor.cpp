/*
 * Edits one stage of a cyclogram: its switches, start and stop outputs, length, next stage, loops,
 * timed start and week days, plus its list of parameters, each with a target and a table of
 * points. load fills the widgets and records what they showed in shown_. store writes back only
 * the fields edited since then, after checking the caption. Caption, enable and panel edits are
 * written into the stage at once and announced through the emitter. The parameter list and point
 * table are item models over the stage. point_delegate supplies and writes the cell editors
 * straight into the points. update_ctrls sets which actions and fields take input from the counts,
 * the target and the processor.
 */
#include "gui/pages/process/stage_editor.h"

#include "ui_stage_editor.h"

#include "common/exception.h"
#include "common/float_equal.h"
#include "common/s11n_xml.h"
#include "common/translation.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/list_pages.h"
#include "gui/framework/panel_line.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/models/channels_model.h"
#include "gui/models/cyclogram_model.h"
#include "gui/models/prog_tasks_model.h"
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"
#include "gui/pages/process/pstage_editor.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel.h"
#include "zelta7/panels/panel_list.h"
#include "zelta7/panels/rig_list.h"
#include "zelta7/process/cyclogram.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/zelta7.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolBar>

#include <algorithm>

namespace {

// Durations allow any two-digit hour from 00 to 99, while times of day stop at 23; minutes and
// seconds run 00 to 59 in both.
const char duration_rx[] = "^[0-9]{2}:[0-5][0-9]:[0-5][0-9]$";
const char time_of_day_rx[] = "^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$";
// Every position is a required digit, and the ";0" makes blank positions show as '0' rather than a
// space.
const char hms_mask[] = "99:99:99;0";
// Matches an output name such as "DO3.12" in either case, capturing the letters, the first number
// and the number after the dot; it is not anchored, so callers wrap it as needed.
const char discrete_outputs_rx[] = "([dD][oO])(\\d+)[.](\\d+)";

// Column indices of the point table, shared by the delegate and the page.
enum point_column : int { type_column = 0, time_column = 1, event_column = 2, action_column = 3, value_column = 4 };

// field_widget numbers 0 to 4 are fixed fields, then one number per parameter, then
// points_per_param numbers for each parameter's points, parameter by parameter.
constexpr int first_param_field = 5;
constexpr int first_point_field = first_param_field + static_cast<int>(stage::max_params);
constexpr int points_per_param = static_cast<int>(stage_param::max_points);
constexpr int action_column_width = 250;
// Processors whose letter is 'C' or later have the archive switch; 'A' and 'B' do not.
constexpr char processor_letter_with_archive = 'C';

// Discrete outputs other than a rim's.
constexpr int event_outputs = proxy_model::not_rim_outputs;
// What a parameter may name: inputs, analog outputs, regulators heading no cascade, stages and
// discrete outputs other than a rim's.
constexpr int param_targets = proxy_model::analog_inputs | proxy_model::analog_outputs | proxy_model::discrete_inputs
    | proxy_model::uncascaded_regulators | proxy_model::stages | proxy_model::not_rim_outputs;

// Wraps each pattern in parentheses and joins them as alternatives, e.g. {"a", "b"} gives
// "(a)|(b)"; no anchors are added.
QString either(std::initializer_list<std::string> patterns)
{
    QStringList parts;
    for (const std::string& p : patterns)
        parts << QStringLiteral("(%1)").arg(to_qstring(p));
    return parts.join(QLatin1Char('|'));
}

// The validator is parented to the given object, so Qt deletes it with that object.
QRegularExpressionValidator* hms_validator(QObject* parent, const char* rx)
{
    return new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(rx)), parent);
}

// The mask is set before the text so "00:00:00" is laid into the mask's digit positions; the
// validator then adds the range rules the mask cannot express.
void set_hms_field(QLineEdit* edit, const char* rx)
{
    edit->setInputMask(QString::fromLatin1(hms_mask));
    edit->setText(QStringLiteral("00:00:00"));
    edit->setValidator(hms_validator(edit, rx));
}

// Without a root this returns a default-constructed version that lives for the whole run, so
// callers can always hold a reference.
const version& processor_of(const zelta7* root)
{
    static const version none;
    return root != nullptr ? root->cpu.ver : none;
}

// index.model() is const; the cast is needed to reach the model's non-const param(). It gives null
// for any model that is not a stage_points_model.
stage_points_model* points_model_of(const QModelIndex& index)
{
    return qobject_cast<stage_points_model*>(const_cast<QAbstractItemModel*>(index.model()));
}

// Null when there is no points model, no parameter behind it, or the row is outside the
// parameter's points (a row equal to size() included).
stage_point* point_at(const QModelIndex& index)
{
    stage_points_model* m = points_model_of(index);
    if (m == nullptr || m->param() == nullptr || index.row() < 0
        || static_cast<std::size_t>(index.row()) >= m->param()->size())
        return nullptr;
    return &m->param()->at(static_cast<std::size_t>(index.row()));
}

// Targets whose group is 120 or more but below cnumber::regulator_code are treated as analog
// outputs by the value column.
bool analog_output_target(const cnumber& ref)
{
    return ref.group >= 120 && ref.group < cnumber::regulator_code;
}

// The value cell's editor depends on the action chosen in the same row, read from the action
// cell's UserRole.
int row_action(const QModelIndex& index)
{
    return index.sibling(index.row(), action_column).data(Qt::UserRole).toInt();
}

// Only the hand and auto value actions take a number in the value cell.
bool regulator_number_action(int action)
{
    return action == stage_point_action_definition::set_hand_value
        || action == stage_point_action_definition::set_auto_value;
}

// Fills actions[0..3] with add, delete, move up and move down, so the array needs room for four.
// The spacer, stretched by spread, separates the first pair from the moves. The bar goes first in
// the group's layout only when that layout is a box layout.
QToolBar* list_toolbar(QWidget* page, QGroupBox* group, const char* add, const char* del, QSizePolicy::Policy spread,
                       QAction** actions)
{
    auto* bar = new QToolBar(group);
    const auto action = [&](const char* icon, const char* text) {
        auto* a = new QAction(QIcon(QString::fromLatin1(icon)), to_qstring(tr_utf8("stage_editor", text)), bar);
        bar->addAction(a);
        return a;
    };
    actions[0] = action(":/images/add.png", add);
    actions[1] = action(":/images/delete.png", del);
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(spread, QSizePolicy::Minimum);
    bar->addWidget(spacer);
    actions[2] = action(":/images/msch_z_up.png", "Move item up");
    actions[3] = action(":/images/msch_z_down.png", "Move item down");
    if (auto* box = qobject_cast<QBoxLayout*>(group->layout()))
        box->insertWidget(0, bar);
    (void)page;
    return bar;
}

// Ctrl+C and Ctrl+V that no child took copy and paste the current parameter, not objects of
// the project.
class pater : public QObject {
public:
    // Parented to the page, so the filter is deleted with it.
    explicit pater(stage_editor* page) : QObject(page), page_(page) {}

    // The filter is installed on the page itself, so events meant for other objects pass
    // untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != page_ || event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Only plain Ctrl is taken: Ctrl+Shift+C and similar combinations fall through.
        if (key->modifiers() != Qt::ControlModifier || (key->key() != Qt::Key_C && key->key() != Qt::Key_V))
            return false;
        if (key->key() == Qt::Key_C)
            page_->copy_param();
        else
            page_->paste_param();
        // Accepting the override and filtering it keeps any shortcut on the same keys from firing
        // as well.
        event->accept();
        return true;
    }

private:
    stage_editor* page_;
};

} // namespace

// Goes through the whole seconds count, so days of a long duration add to the hours shown.
QString hms_text(const boost::posix_time::time_duration& d)
{
    return duration_text(d.total_seconds());
}

// Takes the first "dd:dd:dd" found anywhere in the text. Text without one gives a zero duration.
// For example, "01:30:05" yields 1 h 30 min 5 s, that is 5405 seconds.
boost::posix_time::time_duration parse_hms(const QString& text)
{
    static const QRegularExpression rx(QStringLiteral("([0-9]{2}):([0-9]{2}):([0-9]{2})"));
    const QRegularExpressionMatch m = rx.match(text);
    if (!m.hasMatch())
        return boost::posix_time::time_duration();
    return boost::posix_time::hours(m.captured(1).toInt()) + boost::posix_time::minutes(m.captured(2).toInt())
        + boost::posix_time::seconds(m.captured(3).toInt());
}

// ---- point_delegate ----------------------------------------------------------------------

point_delegate::point_delegate(QAbstractItemView* view) : delegate(view) {}

// Returns an editor fitted to the column. A null return makes the cell read-only, which is what
// happens without a points model, without a parameter, or for a value cell that takes nothing.
// Each editor reports its choice through item_activated.
QWidget* point_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    stage_points_model* m = points_model_of(index);
    if (!index.isValid() || m == nullptr || m->param() == nullptr)
        return nullptr;
    // The parameter's target decides which actions are offered and what the value cell edits.
    const cnumber chan = m->param()->chan;
    switch (index.column()) {
    case type_column: {
        auto* combo = new QComboBox(parent);
        fill_combo<stage_point_type_definition>(combo);
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&delegate::item_activated));
        return combo;
    }
    case time_column: {
        auto* edit = new QLineEdit(parent);
        set_hms_field(edit, duration_rx);
        connect(edit, &QLineEdit::editingFinished, this, QOverload<>::of(&delegate::item_activated));
        return edit;
    }
    case event_column: {
        // Without a root the box cannot list outputs and only checks typed names against the
        // pattern; empty input is refused in both cases.
        auto* box = new TreeBox(parent);
        if (root_ != nullptr)
            set_tree_box_source(*box, new draggable_channels_model(box, &root_->chans), event_outputs,
                                proxy_model::kind_mask_mode, QStringLiteral("(%1)").arg(QLatin1String(discrete_outputs_rx)));
        else
            box->set_pattern(QStringLiteral("(%1)").arg(QLatin1String(discrete_outputs_rx)));
        box->set_allow_empty(false);
        connect(box, &TreeBox::activated, this, QOverload<>::of(&delegate::item_activated));
        return box;
    }
    case action_column: {
        auto* combo = new QComboBox(parent);
        // Only the actions allowed for this target on this processor are offered.
        const std::vector<tagged_enum_row> rows = stage_point::allowed_actions(chan, processor_of(root_));
        fill_combo<stage_point_action_definition>(combo, rows.begin(), rows.end());
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&delegate::item_activated));
        return combo;
    }
    case value_column:
        if (analog_output_target(chan)) {
            // Default range is ±999999 with five decimals. When the output is found, the range
            // becomes its scale, each end rounded to a step of 0.00001.
            auto* box = new QDoubleSpinBox(parent);
            box->setDecimals(5);
            box->setRange(-999999.0, 999999.0);
            if (root_ != nullptr)
                if (const auto* out = dynamic_cast<const analog_output*>(root_->chans.find_channel(chan)))
                    box->setRange(round_to_step(out->scale.low.value(), 1.0f / 100000.0f),
                                  round_to_step(out->scale.high.value(), 1.0f / 100000.0f));
            return box;
        }
        // For regulators the editor follows the row's current action: a number for hand or auto
        // values, a task picker for the task function, and nothing for other actions.
        if (chan.is_regulator()) {
            const int action = row_action(index);
            if (regulator_number_action(action)) {
                auto* box = new QDoubleSpinBox(parent);
                box->setDecimals(5);
                box->setRange(-999999.0, 999999.0);
                return box;
            }
            if (action == stage_point_action_definition::set_task_func) {
                TreeBox* box = create_task_tree_box(parent, root_, QString());
                connect(box, &TreeBox::activated, this, QOverload<>::of(&delegate::item_activated));
                return box;
            }
        }
        return nullptr;
    default: return nullptr;
    }
}

// Each editor is picked by its widget type. Combos select by the cell's UserRole value; line edits
// and spin boxes take the displayed text or number.
void point_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        select_combo_data(combo, index.data(Qt::UserRole).toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(index.data(Qt::DisplayRole).toString());
    } else if (auto* number = qobject_cast<QDoubleSpinBox*>(editor)) {
        number->setValue(index.data(Qt::DisplayRole).toDouble());
    } else if (auto* box = qobject_cast<TreeBox*>(editor)) {
        // Cells other than the event cell keep the reference as text in UserRole, which is parsed
        // back into a cnumber.
        const QString text =
            index.column() == event_column ? index.data(Qt::DisplayRole).toString() : index.data(Qt::UserRole).toString();
        const stage_point* p = point_at(index);
        // The event cell shows an output's display name; the point's own reference is exact.
        treebox_set_signal(*box, index.column() == event_column && p != nullptr ? p->event
                                                                                : cnumber::parse(to_std_string(text)));
    }
}

// Writes straight into the point, not through the model's setData. target_changed then tells the
// model its data moved. Without a point at the index nothing is written.
void point_delegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    stage_point* p = point_at(index);
    if (p == nullptr)
        return;
    switch (index.column()) {
    case type_column:
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            p->type = combo_value<stage_point_type_definition>(combo);
        break;
    case time_column:
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            p->time = parse_hms(edit->displayText());
        break;
    case event_column:
        if (auto* box = qobject_cast<TreeBox*>(editor))
            p->event = treebox_get_signal(*box);
        break;
    case action_column:
        // Changing the action can change what the value cell shows or edits, so the cell is
        // repainted. This works only when the delegate's parent is the view.
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            p->action = combo_value<stage_point_action_definition>(combo);
            if (auto* view = qobject_cast<QAbstractItemView*>(parent()))
                view->update(index.sibling(index.row(), value_column));
        }
        break;
    case value_column:
        if (auto* number = qobject_cast<QDoubleSpinBox*>(editor)) {
            // An untouched box keeps the point's value with all its digits.
            if (spin_box_edited(*number, index.data(Qt::DisplayRole).toDouble()))
                p->value = static_cast<float>(number->value());
        } else if (auto* box = qobject_cast<TreeBox*>(editor)) {
            p->func = treebox_get_signal(*box);
        }
        break;
    default: break;
    }
    // Runs after every column, even when the editor was of an unexpected type and nothing was
    // written.
    if (auto* m = points_model_of(index))
        m->target_changed();
}

// ---- stage_editor ------------------------------------------------------------------------

stage_editor::stage_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::stage_editor>())
{
    // The emitter is what later load, paste and live edits announce changes through.
    make_emitter(this);
    ui_->setupUi(this);
    // The panel sub-form lives inside the enable group box, so it follows that group's check
    // state.
    pstage_ = new pstage_editor(ui_->is_enabled);

    // list_toolbar fills these in the order add, delete, up, down.
    QAction* params[4] = {};
    list_toolbar(this, ui_->parameters, "Add param", "Delete param", QSizePolicy::Maximum, params);
    add_param_ = params[0];
    del_param_ = params[1];
    up_param_ = params[2];
    down_param_ = params[3];
    QAction* points[4] = {};
    list_toolbar(this, ui_->param_points, "Add point", "Delete point", QSizePolicy::Expanding, points);
    add_point_ = points[0];
    del_point_ = points[1];
    up_point_ = points[2];
    down_point_ = points[3];
    connect(add_param_, &QAction::triggered, this, &stage_editor::add_param);
    connect(del_param_, &QAction::triggered, this, &stage_editor::del_param);
    connect(up_param_, &QAction::triggered, this, &stage_editor::move_up_param);
    connect(down_param_, &QAction::triggered, this, &stage_editor::move_down_param);
    connect(add_point_, &QAction::triggered, this, &stage_editor::add_point);
    connect(del_point_, &QAction::triggered, this, &stage_editor::del_point);
    connect(up_point_, &QAction::triggered, this, &stage_editor::move_up_point);
    connect(down_point_, &QAction::triggered, this, &stage_editor::move_down_point);

    const QString channel_rx = to_qstring(channel::name_regex(false));
    ui_->start_channel->set_pattern(channel_rx);
    ui_->stop_channel->set_pattern(channel_rx);
    // The order Monday to Sunday matches bit indices 0 to 6 of the stage's days, as load and store
    // use them.
    QWidget* const days[] = { ui_->monday, ui_->tuesday, ui_->wednesday, ui_->thursday, ui_->friday, ui_->saturday,
        ui_->sunday };
    std::copy(std::begin(days), std::end(days), std::begin(days_));
    // Length allows up to 99 hours, and start time is a time of day up to 23:59:59.
    set_hms_field(ui_->length, duration_rx);
    set_hms_field(ui_->start_time, time_of_day_rx);

    // A parameter target may be typed as a channel name, a regulator identifier or a stage
    // identifier.
    ui_->param_chan->set_pattern(either({ channel::name_regex(false), regulator::id_pattern(false), stage::id_pattern() }));
    connect(ui_->param_chan, &TreeBox::activated, this, &stage_editor::param_chan_changed);
    // The delegate is built on the points view, which setModelData looks up again as its parent.
    points_delegate_ = new point_delegate(ui_->points);
    ui_->points->setItemDelegate(points_delegate_);
    ui_->points->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui_->points->horizontalHeader()->setStretchLastSection(true);
    ui_->points->setAcceptDrops(true);

    connect(ui_->is_enabled, &QGroupBox::clicked, this, &stage_editor::enabled_clicked);
    connect(pstage_, &pstage_editor::penabled, this, &stage_editor::penabled);
    connect(pstage_, &pstage_editor::nameChanged, this, &stage_editor::on_id_changed);
    // A caption is one line: a pasted tab or line feed is a blank, or the file, which cannot
    // keep a padded text with one, would give back another caption.
    keep_panel_line(*ui_->caption);
    connect(ui_->caption, &QLineEdit::textEdited, this, &stage_editor::on_caption_changed);
    // The filter object is owned by the page and watches the page's own shortcut events.
    installEventFilter(new pater(this));
}

stage_editor::~stage_editor() = default;

// Null when nothing is bound or the bound unit is not a stage.
stage* stage_editor::bound_stage() const
{
    return dynamic_cast<stage*>(bound());
}

// The widgets whose shown state is recorded after load and store, and which store tests with
// shown_.edited.
QList<QWidget*> stage_editor::field_widgets() const
{
    QList<QWidget*> fields { ui_->is_enabled, ui_->caption, ui_->description, ui_->arch, ui_->start_channel,
        ui_->stop_channel, ui_->is_infinite, ui_->length, ui_->loop_count, ui_->next, ui_->is_timed, ui_->start_time,
        ui_->autorun };
    for (QWidget* day : days_)
        fields << day;
    return fields;
}

// Item 0 is "None" and item k is the k-th stage of the cyclogram, so s.next is used directly as
// the combo index. For example, next = 2 selects the second stage. A next beyond the list leaves
// nothing selected, and store then keeps the stage's value.
void stage_editor::fill_next_stages(const stage& s)
{
    ui_->next->clear();
    ui_->next->addItem(to_qstring(tr_utf8("stage_editor", "None")));
    if (const auto* list = dynamic_cast<const cyclogram*>(s.parent()))
        for (const stage& other : *list)
            ui_->next->addItem(to_qstring(other.display_name()));
    ui_->next->setCurrentIndex(s.next < static_cast<std::uint32_t>(ui_->next->count()) ? static_cast<int>(s.next) : -1);
}

void stage_editor::load(unit& u)
{
    // Throws std::bad_cast when u is not a stage.
    stage& s = dynamic_cast<stage&>(u);
    zelta7* r = root();
    ui_->is_enabled->setChecked(s.is_enabled);
    ui_->caption->setText(to_qstring(s.caption_or_default()));
    ui_->description->setPlainText(to_qstring(s.description));
    ui_->arch->setChecked(s.is_arch);
    points_delegate_->set_root(r);

    const QString outputs_rx = QString::fromLatin1(discrete_outputs_rx);
    // Start and stop pick from non-rim discrete outputs; without a root they only check typed
    // names against the pattern.
    for (TreeBox* box : { ui_->start_channel, ui_->stop_channel }) {
        if (r != nullptr)
            set_tree_box_source(*box, new unit_model(box, &r->chans, true), event_outputs, proxy_model::kind_mask_mode,
                                outputs_rx);
        else
            box->set_pattern(outputs_rx);
    }
    treebox_set_signal(*ui_->start_channel, s.start);
    treebox_set_signal(*ui_->stop_channel, s.stop);
    // The box is checked for a finite stage; store inverts it back.
    ui_->is_infinite->setChecked(!s.is_infinite);
    ui_->length->setText(hms_text(s.length));
    fill_next_stages(s);
    // Shows at most 99 loops. A larger stored count survives unless the user edits this field.
    ui_->loop_count->setValue(static_cast<int>(std::min<std::uint32_t>(s.loop_count, 99)));
    ui_->is_timed->setChecked(s.is_timed);
    ui_->start_time->setText(hms_text(s.start_time));
    for (std::size_t i = 0; i < 7; ++i)
        static_cast<QCheckBox*>(days_[i])->setChecked(s.days.test(i));
    ui_->autorun->setChecked(s.is_auto);

    // A new parameter model replaces the old one, and the point table starts empty until a
    // parameter is chosen. The selection model belongs to the new model, so the connection is made
    // again on each load.
    set_view_model(ui_->params, new stage_params_model(this, &s));
    set_view_model(ui_->points, nullptr);
    connect(ui_->params->selectionModel(), &QItemSelectionModel::currentChanged, this, &stage_editor::param_changed);
    const QString targets = either({ channel::name_regex(false), regulator::id_pattern(false), stage::id_pattern() });
    if (r != nullptr)
        set_tree_box_source(*ui_->param_chan, new unit_model(ui_->param_chan, r, true), param_targets,
                            proxy_model::kind_mask_mode, targets);
    // Choosing row 0 fires currentChanged and so fills the target and points. An empty stage has
    // no row 0, so param_changed is called directly to clear them.
    ui_->params->setCurrentIndex(ui_->params->model()->index(0, 0));
    if (s.empty())
        param_changed(QModelIndex(), QModelIndex());

    if (r != nullptr)
        pstage_->load(s, *r);
    // Recorded after every field is filled, so store sees only the user's changes as edits.
    shown_.remember(field_widgets());
    update_ctrls();
}

// True when another stage in the same cyclogram has the same caption after trimming, e.g. " Stage
// 1 " against "Stage 1". A stage outside a cyclogram never clashes.
bool stage_editor::has_same_caption(const stage& s, const QString& text)
{
    const auto* list = dynamic_cast<const cyclogram*>(s.parent());
    if (list == nullptr)
        return false;
    const QString wanted = text.trimmed();
    for (const stage& other : *list)
        if (&other != &s && to_qstring(other.caption_or_default()).trimmed() == wanted)
            return true;
    return false;
}

void stage_editor::store(unit& u)
{
    stage& s = dynamic_cast<stage&>(u);
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };
    // The check judges the caption as it is kept: an empty one is the default caption, as
    // the cyclogram gives it on opening.
    QString caption = ui_->caption->text();
    if (caption.isEmpty())
        caption = to_qstring(stage::default_caption(static_cast<std::uint32_t>(s.index())));
    // The duplicate check runs before any field is written, so a refused caption throws with the
    // stage unchanged.
    if (edited(ui_->caption) && has_same_caption(s, caption))
        throw exception(tr_utf8("stage_editor", "Stage same caption already exist"));

    if (edited(ui_->is_enabled))
        s.is_enabled = ui_->is_enabled->isChecked();
    // The caption shows as kept at once; so does the description, kept as the file gives it
    // back.
    if (edited(ui_->caption)) {
        s.caption = to_std_string(caption);
        show_kept_text(*ui_->caption, caption);
    }
    if (edited(ui_->description)) {
        s.description = s11n::xml::read_back(to_std_string(ui_->description->toPlainText()));
        show_kept_text(*ui_->description, to_qstring(s.description));
    }
    if (edited(ui_->arch))
        s.is_arch = ui_->arch->isChecked();
    if (edited(ui_->start_channel))
        s.start = treebox_get_signal(*ui_->start_channel);
    if (edited(ui_->stop_channel))
        s.stop = treebox_get_signal(*ui_->stop_channel);
    if (edited(ui_->is_infinite))
        s.is_infinite = !ui_->is_infinite->isChecked();
    if (edited(ui_->length))
        s.length = parse_hms(ui_->length->displayText());
    // With nothing selected, the stage keeps its next stage.
    if (edited(ui_->next) && ui_->next->currentIndex() >= 0)
        s.next = static_cast<std::uint32_t>(ui_->next->currentIndex());
    if (edited(ui_->loop_count))
        s.loop_count = static_cast<std::uint32_t>(ui_->loop_count->value());
    if (edited(ui_->is_timed))
        s.is_timed = ui_->is_timed->isChecked();
    if (edited(ui_->start_time))
        s.start_time = parse_hms(ui_->start_time->displayText());
    for (std::size_t i = 0; i < 7; ++i)
        if (edited(days_[i]))
            s.days.set(i, static_cast<QCheckBox*>(days_[i])->isChecked());
    if (edited(ui_->autorun))
        s.is_auto = ui_->autorun->isChecked();
    // The panel sub-form is stored every time, whether or not a field of this page was edited.
    pstage_->store(s);
    // Recording the stored values makes the next store compare against what is now in the stage.
    shown_.remember(field_widgets());

    // Finishes an open point-cell edit so its value reaches the point. Points are not tracked by
    // shown_.
    commit_open_editor(*ui_->points);
}

// Stores first so the copy includes edits not yet written. A refused caption throws from here too.
// The new stage belongs to the caller.
unit* stage_editor::copy()
{
    stage* s = bound_stage();
    if (s == nullptr)
        return nullptr;
    store(*s);
    return new stage(*s);
}

bool stage_editor::can_paste(const unit& u)
{
    return dynamic_cast<const stage*>(&u) != nullptr;
}

// The whole stage is replaced, then reloaded into the widgets. The change is announced for the
// stage and for its list, because the captions in the list may have changed.
void stage_editor::paste(const unit& u)
{
    stage* s = bound_stage();
    const auto* pasted = dynamic_cast<const stage*>(&u);
    if (s == nullptr || pasted == nullptr)
        return;
    *s = *pasted;
    load(*s);
    s->is_enabled = ui_->is_enabled->isChecked();
    emitter().notify(*s, 1);
    if (s->parent() != nullptr)
        emitter().notify(*s->parent(), 1);
}

// Numbers from first_param_field select the parameter n - first_param_field and return the target
// box. Higher numbers select parameter p and point row k in the time column, returning the table.
// For example, n = first_point_field + 2 * points_per_param + 3 gives p = 2 and k = 3. Numbers
// past the last point give null.
QWidget* stage_editor::field_widget(int n)
{
    switch (n) {
    case 0: return ui_->start_channel;
    case 1: return ui_->stop_channel;
    case 2: return ui_->loop_count;
    case 3: return ui_->length;
    case 4: return ui_->next;
    default: break;
    }
    if (n < first_param_field || n >= first_point_field + static_cast<int>(stage::max_params) * points_per_param)
        return nullptr;
    QAbstractItemModel* params = ui_->params->model();
    if (n < first_point_field) {
        if (params != nullptr)
            ui_->params->setCurrentIndex(params->index(n - first_param_field, 0));
        return ui_->param_chan;
    }
    const int p = (n - first_point_field) / points_per_param;
    const int k = (n - first_point_field) % points_per_param;
    if (params != nullptr)
        ui_->params->setCurrentIndex(params->index(p, 0));
    if (QAbstractItemModel* points = ui_->points->model())
        ui_->points->setCurrentIndex(points->index(k, 1));
    return ui_->points;
}

// ---- live edits --------------------------------------------------------------------------

void stage_editor::enabled_clicked(bool on)
{
    // The switch is written and announced at once rather than waiting for store, and the controls
    // follow it.
    if (stage* s = bound_stage()) {
        s->is_enabled = on;
        emitter().notify(*s, 1);
    }
    update_ctrls();
}

void stage_editor::penabled(bool)
{
    // The panel sub-form's change is written into the stage at once.
    if (stage* s = bound_stage())
        pstage_->store(*s);
    update_ctrls();
}

void stage_editor::on_id_changed(const QString&)
{
    if (stage* s = bound_stage())
        emitter().notify(*s, 1);
}

// Typing writes the caption live so the list shows it as it is typed.
void stage_editor::on_caption_changed(const QString& text)
{
    stage* s = bound_stage();
    // A caption another stage shows is refused at the next store; until then the stage keeps
    // its last accepted one.
    if (s == nullptr || has_same_caption(*s, text))
        return;
    s->caption = to_std_string(text);
    emitter().notify(*s, 1);
}

// ---- parameters and points ---------------------------------------------------------------

int stage_editor::current_param_row() const
{
    // -1 when no row is current or the row is past the stage's parameters, e.g. during a model
    // reset.
    const QModelIndex i = ui_->params->currentIndex();
    const stage* s = bound_stage();
    if (!i.isValid() || s == nullptr || static_cast<std::size_t>(i.row()) >= s->size())
        return -1;
    return i.row();
}

stage_param* stage_editor::current_param() const
{
    const int row = current_param_row();
    // Valid only until the stage's parameters change; callers use it at once.
    return row < 0 ? nullptr : &bound_stage()->at(static_cast<std::size_t>(row));
}

// A parameter without a valid target gets no point table. The action column width is set again
// because each new model resets the widths.
void stage_editor::show_points()
{
    stage_param* p = current_param();
    if (p != nullptr && p->chan.is_valid())
        set_view_model(ui_->points, new stage_points_model(this, p, &processor_of(root())));
    else
        set_view_model(ui_->points, nullptr);
    ui_->points->setColumnWidth(action_column, action_column_width);
    update_ctrls();
}

// Called for each change of the current parameter, and directly by load and del_param.
void stage_editor::param_changed(const QModelIndex& current, const QModelIndex&)
{
    // Looking at a parameter writes nothing: a target the field cannot show (a table) stays.
    const stage* s = bound_stage();
    if (s != nullptr && current.isValid() && static_cast<std::size_t>(current.row()) < s->size())
        treebox_set_signal(*ui_->param_chan, s->at(static_cast<std::size_t>(current.row())).chan);
    else
        treebox_set_signal(*ui_->param_chan, cnumber());
    show_points();
}

void stage_editor::param_chan_changed()
{
    // Writes the picked target into the current parameter. With a valid target, every point whose
    // action is not allowed for it on this processor falls back to the default action. An invalid
    // target leaves the actions as they were.
    if (stage_param* p = current_param()) {
        const cnumber chan = treebox_get_signal(*ui_->param_chan);
        p->chan = chan;
        if (chan.is_valid()) {
            const std::vector<tagged_enum_row> allowed = stage_point::allowed_actions(chan, processor_of(root()));
            for (stage_point& point : *p)
                if (std::none_of(allowed.begin(), allowed.end(),
                                 [&](const tagged_enum_row& r) { return r.value == point.action.value(); }))
                    point.action = tagged_enum<stage_point_action_definition>();
        }
        // Repaints the parameter row so the list shows the new target.
        if (auto* params = ui_->params->model())
            emit params->dataChanged(ui_->params->currentIndex(), ui_->params->currentIndex());
    }
    show_points();
}

// Inserts at the current row, or at 0 when none is current. update_ctrls disables this action once
// the stage holds max_params.
void stage_editor::add_param()
{
    if (auto* m = qobject_cast<stage_params_model*>(ui_->params->model()))
        m->insertRow(std::max(ui_->params->currentIndex().row(), 0));
    update_ctrls();
}

// After removal the view picks a new current row; param_changed makes the target box and points
// follow it.
void stage_editor::del_param()
{
    const int row = current_param_row();
    if (auto* m = qobject_cast<stage_params_model*>(ui_->params->model()); m != nullptr && row >= 0) {
        m->removeRow(row);
        param_changed(ui_->params->currentIndex(), QModelIndex());
    }
    update_ctrls();
}

// move_up fails on the first row; only a real move takes the selection along.
void stage_editor::move_up_param()
{
    const int row = current_param_row();
    if (auto* m = qobject_cast<stage_params_model*>(ui_->params->model()); m != nullptr && row >= 0 && m->move_up(row))
        ui_->params->setCurrentIndex(m->index(row - 1, 0));
    update_ctrls();
}

void stage_editor::move_down_param()
{
    const int row = current_param_row();
    if (auto* m = qobject_cast<stage_params_model*>(ui_->params->model()); m != nullptr && row >= 0 && m->move_down(row))
        ui_->params->setCurrentIndex(m->index(row + 1, 0));
    update_ctrls();
}

// Inserts at the current point row or at the top. The action is enabled only with a target and
// fewer than points_per_param points.
void stage_editor::add_point()
{
    if (auto* m = qobject_cast<stage_points_model*>(ui_->points->model()))
        m->insertRow(std::max(ui_->points->currentIndex().row(), 0));
    update_ctrls();
}

void stage_editor::del_point()
{
    const QModelIndex i = ui_->points->currentIndex();
    if (auto* m = qobject_cast<stage_points_model*>(ui_->points->model()); m != nullptr && i.isValid())
        m->removeRow(i.row());
    update_ctrls();
}

void stage_editor::move_up_point()
{
    const QModelIndex i = ui_->points->currentIndex();
    if (auto* m = qobject_cast<stage_points_model*>(ui_->points->model());
        m != nullptr && i.isValid() && m->move_up(i.row()))
        ui_->points->setCurrentIndex(m->index(i.row() - 1, i.column()));
    update_ctrls();
}

void stage_editor::move_down_point()
{
    const QModelIndex i = ui_->points->currentIndex();
    if (auto* m = qobject_cast<stage_points_model*>(ui_->points->model());
        m != nullptr && i.isValid() && m->move_down(i.row()))
        ui_->points->setCurrentIndex(m->index(i.row() + 1, i.column()));
    update_ctrls();
}

// The copy stays in copied_ across loads, so it can be pasted into a parameter of another stage.
void stage_editor::copy_param()
{
    if (const stage_param* p = current_param())
        copied_ = std::make_unique<stage_param>(*p);
}

// Only the point list and the target are copied. The base-class assignment leaves any other member
// of the parameter as it was.
void stage_editor::paste_param()
{
    stage_param* p = current_param();
    if (p == nullptr || copied_ == nullptr)
        return;
    using points = item_list<stage_point, std::deque<stage_point>>;
    static_cast<points&>(*p) = static_cast<const points&>(*copied_);
    p->chan = copied_->chan;
    treebox_set_signal(*ui_->param_chan, p->chan);
    // Runs the target change, which drops any pasted action the target does not allow and
    // refreshes the table and controls.
    param_chan_changed();
}

// Enables each control from the current state and is rerun after every change on the page.
void stage_editor::update_ctrls()
{
    const stage* s = bound_stage();
    const zelta7* r = root();
    const bool enabled = ui_->is_enabled->isChecked();
    // The archive switch needs both an enabled stage and a processor letter of 'C' or later.
    ui_->arch->setEnabled(enabled && static_cast<char>(processor_of(r).modpo) >= processor_letter_with_archive);
    const std::vector<const panel*> panels = r != nullptr ? configured_panels(*r) : std::vector<const panel*>();
    // With no stage bound, the index passed is -1.
    ui_->rigs->setText(to_qstring(rig_list::channel_rights_text(panels, rig_area_cycle, s != nullptr ? s->index() : -1)));
    ui_->rigs->setEnabled(enabled);

    const std::size_t params = s != nullptr ? s->size() : 0;
    // Adding stops at max_params. Deleting needs one parameter, and moving needs two.
    add_param_->setEnabled(s != nullptr && params < stage::max_params);
    del_param_->setEnabled(params != 0);
    up_param_->setEnabled(params >= 2);
    down_param_->setEnabled(params >= 2);

    const stage_param* p = current_param();
    // Point actions depend on the target shown in the box as well as on a parameter being current.
    const bool target = p != nullptr && treebox_get_signal(*ui_->param_chan).is_valid();
    const QAbstractItemModel* points = ui_->points->model();
    const int count = points != nullptr ? points->rowCount() : 0;
    add_point_->setEnabled(target && count < points_per_param);
    del_point_->setEnabled(target && count != 0);
    up_point_->setEnabled(count >= 2);
    down_point_->setEnabled(count >= 2);
    ui_->param_chan->setEnabled(p != nullptr);
    ui_->param_points->setEnabled(target);
}
