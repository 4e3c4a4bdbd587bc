/*
 * Edits one trend. fill copies a trend into the widgets and keeps the shown values in shown_, and
 * store later writes back only the fields that differ from that snapshot. The enabled box,
 * caption, period and length handlers also write straight to the bound trend and notify. Period
 * and length changes are checked against the panel's trend flash before and after the change, and
 * are rolled back when they newly overflow it. update_controls enables the analog-only fields and
 * greys out length rows that would not fit. The panel is found through the trend's parent list;
 * without one, memory checks pass and every length is offered.
 */
#include "gui/pages/panels/trend_editor.h"

#include "ui_trend_editor.h"

#include "common/float_equal.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/edited_fields.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/multi_line_edit.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/models/proxy_model.h"
#include "gui/models/unit_model.h"
#include "gui/pages/channels/channel_fields.h"
#include "gui/shell/clipboard.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channels.h"
#include "zelta7/channels/discrete_input.h"
#include "zelta7/channels/discrete_output.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/zelta7.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// Characters per caption line, given to the multi-line caption field.
constexpr int caption_line_length = 10;
// The channels a trend records: analog inputs and outputs, discrete inputs, and discrete
// outputs other than the "rim" ones.
constexpr int channel_kinds = proxy_model::analog_inputs | proxy_model::analog_outputs
    | proxy_model::discrete_inputs | proxy_model::plain_outputs;
// What a combo item's flags become: selectable and enabled, or neither.
constexpr int offered_item = Qt::ItemIsSelectable | Qt::ItemIsEnabled;

bool is_analog(const cnumber& c)
{
    return c.is_ai() || c.is_ao();
}

bool is_1601(const panel& p)
{
    return p.ver.modif.value() == device_code::panel_1601;
}

// The trend's own share of the panel's flash, by the rule the panel's type counts with.
double own_percent(const trend& t, const panel& p)
{
    // A 1601 panel counts only by its software version; other panels count by version and flash
    // size.
    return is_1601(p) ? t.memory_percent_1601(p.ver.verpo) : t.memory_percent(p.ver, p.flash_size.value());
}

float rounded(float v)
{
    return round_to_step(v, 0.00001f);
}

} // namespace

trend_editor::trend_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::trend_editor>())
{
    ui_->setupUi(this);
    ui_->caption->set_max_length(caption_line_length);
    // The pattern set here is read back in fill and passed along with each new tree source.
    ui_->channel->set_pattern(to_qstring(channel::name_regex(false)));
    fill_combo<trend_period_definition>(ui_->period);
    fill_combo<trend_length_definition>(ui_->length);
    fill_combo<trend_store_definition>(ui_->store);
    fill_combo<trend_sample_definition>(ui_->sample);
    make_number_fields(this, { ui_->scale_low, ui_->scale_hi });

    connect(ui_->enabled, &QGroupBox::clicked, this, &trend_editor::enable);
    connect(ui_->channel, &TreeBox::valueChanged, this, &trend_editor::change_channel);
    // activated is emitted only on the user's choice, so the combos that fill and set_lengths
    // refill and select do not re-enter change_period or change_length.
    connect(ui_->period, QOverload<int>::of(&QComboBox::activated), this, &trend_editor::change_period);
    connect(ui_->length, QOverload<int>::of(&QComboBox::activated), this, &trend_editor::change_length);
    connect(ui_->copy_settings, &QPushButton::clicked, this, &trend_editor::copy_settings);
    connect(ui_->caption, &MultiLineEdit::textEdited, this, &trend_editor::on_id_changed);
}

trend_editor::~trend_editor() = default;

trend* trend_editor::bound_trend() const
{
    // Null when nothing is bound or the bound unit is not a trend.
    return dynamic_cast<trend*>(bound());
}

const panel* trend_editor::trend_panel() const
{
    const trend* t = bound_trend();
    // The trend's parent must be a trend_list; any other parent gives no panel.
    const auto* list = t != nullptr ? dynamic_cast<const trend_list*>(t->parent()) : nullptr;
    return list != nullptr ? list->owner_panel() : nullptr;
}

void trend_editor::load(unit& u)
{
    fill(dynamic_cast<trend&>(u));
}

void trend_editor::fill(const trend& t)
{
    ui_->enabled->setChecked(t.enabled);
    ui_->caption->set_text(to_qstring(t.caption));

    // The channel tree is rebuilt from the root's channels on every fill, filtered by
    // channel_kinds; with no root the old source stays.
    if (zelta7* r = root())
        set_tree_box_source(*ui_->channel, new unit_model(ui_->channel, &r->chans, false), channel_kinds,
                            proxy_model::kind_mask_mode, ui_->channel->pattern());
    treebox_set_signal(*ui_->channel, t.channel);

    set_edit_number(ui_->scale_low, rounded(t.scale.low));
    set_edit_number(ui_->scale_hi, rounded(t.scale.high));
    select_combo_data(ui_->period, static_cast<int>(t.period.value()));
    // The length rows depend on the period, so the period is selected before the lengths are
    // refilled.
    set_lengths(allowed_lengths(t.period.value()), t.length.value());
    select_combo_data(ui_->store, static_cast<int>(t.store.value()));
    select_combo_data(ui_->sample, static_cast<int>(t.sample.value()));
    update_controls();
    // Taken after the widgets are set, so store counts as edited only what differs from what was
    // shown. fill is also reached from rollbacks and pastes, which reset this snapshot.
    shown_ = make_trend();
}

std::pair<std::uint32_t, std::uint32_t> trend_editor::allowed_lengths(std::uint32_t period) const
{
    const panel* p = trend_panel();
    if (p == nullptr)
        return { 0, static_cast<std::uint32_t>(trend_length::definitions().size()) };
    return trend::allowed_lengths(period, p->trends.get_count(), p->ver);
}

void trend_editor::set_lengths(std::pair<std::uint32_t, std::uint32_t> range, std::uint32_t length)
{
    const auto& rows = trend_length::definitions();
    // Clamped so both ends fit the table. For example, range {2, 20} with 10 rows offers rows 2 to
    // 9, and range {12, 20} gives first = last = 10 and an empty combo.
    const std::size_t last = std::min<std::size_t>(range.second, rows.size());
    const std::size_t first = std::min<std::size_t>(range.first, last);
    fill_combo<trend_length_definition>(ui_->length, rows.begin() + static_cast<std::ptrdiff_t>(first),
                                        rows.begin() + static_cast<std::ptrdiff_t>(last));
    select_combo_data(ui_->length, static_cast<int>(length));
    // A length that is not among the offered rows leaves no selection, so the first row is chosen;
    // an empty combo stays at -1.
    if (ui_->length->currentIndex() < 0 && ui_->length->count() > 0)
        ui_->length->setCurrentIndex(0);
}

void trend_editor::update_controls()
{
    trend* t = bound_trend();
    if (t == nullptr)
        return;
    emitter().notify(*t, 1);

    const cnumber c = treebox_get_signal(*ui_->channel);
    const bool on = ui_->enabled->isChecked();
    // Scale, store and sample apply only to an enabled trend on an analog channel.
    const bool analog = on && is_analog(c);
    ui_->scale->setEnabled(analog);
    ui_->store->setEnabled(analog);
    ui_->sample->setEnabled(analog);
    // Copying is offered only for an enabled trend whose channel group is below
    // cnumber::channel_codes.
    ui_->copy_settings->setEnabled(on && c.group < cnumber::channel_codes);

    const panel* p = trend_panel();
    if (p == nullptr)
        return;
    // How long a history of the shown period the flash still holds for this trend, once the
    // other trends in use have taken theirs.
    const trend_period period = combo_value<trend_period_definition>(ui_->period);
    const trend_length length = combo_value<trend_length_definition>(ui_->length);
    const double period_seconds = period.definition().seconds;
    const double total = p->trends.memory_percent(p->ver);
    const double own = own_percent(*t, *p);
    // At least one sample, so a length shorter than the period still counts as one. Example: a
    // period of 10 s and a length of 3600 s give 360 samples; with own 2 % and total 50 %,
    // per_sample is 2/360 %, free_samples is (100 - 48) / (2/360) = 9360, and the limit is 93600
    // s.
    const auto samples = std::max<std::int64_t>(1, static_cast<std::int64_t>(length.definition().seconds() / period_seconds));
    const double per_sample = own / static_cast<double>(samples);
    const double free_samples = (100.0 - (total - own)) / per_sample;
    const double limit = period_seconds * free_samples;

    const auto range = allowed_lengths(period.value());
    std::uint32_t fitting = 0;
    // Counts rows from range.first and stops at the first length over the limit; a later, shorter
    // row is not counted. The combo rows are the same range, so count r matches combo row r.
    for (std::uint32_t v = range.first; v < range.second; ++v) {
        if (trend_length::find(v).seconds() > limit)
            break;
        ++fitting;
    }
    auto* items = qobject_cast<QStandardItemModel*>(ui_->length->model());
    for (int r = 0; items != nullptr && r < ui_->length->count(); ++r) {
        // On a 1601 panel every row stays offered.
        const bool offered = static_cast<std::uint32_t>(r) < fitting || is_1601(*p);
        // Qt::UserRole - 1 is the role through which QComboBox's standard item model holds item
        // flags; 0 makes the row unselectable and disabled.
        items->setData(items->index(r, 0), offered ? offered_item : 0, Qt::UserRole - 1);
    }
}

bool trend_editor::check_memory(bool warn) const
{
    const panel* p = trend_panel();
    if (p == nullptr)
        return true;
    // The panel's trends as the project holds them now, with no trial change.
    if (trend_memory_after(*p, nullptr) > 100.0) {
        if (warn)
            show_trends_memory_exceeded();
        return false;
    }
    return true;
}

void trend_editor::change_period(int)
{
    trend* t = bound_trend();
    if (t == nullptr)
        return;
    const trend_period old_period = t->period;
    const trend_length old_length = t->length;
    // Taken before the change, so a list that was already over its limit is not rolled back.
    const bool fitted = check_memory(false);
    t->period = combo_value<trend_period_definition>(ui_->period);
    // The current length is kept if the new period allows it; otherwise set_lengths picks the
    // first row, so the length is read back from the combo.
    set_lengths(allowed_lengths(t->period.value()), combo_value<trend_length_definition>(ui_->length).value());
    t->length = combo_value<trend_length_definition>(ui_->length);
    // A list already over its memory takes the change: refusing it would leave no way out.
    if (fitted && !check_memory(true)) {
        t->period = old_period;
        t->length = old_length;
        // fill redraws the restored values and resets shown_ to them.
        fill(*t);
        emitter().notify(*t, 1);
    }
    update_controls();
}

void trend_editor::change_length(int)
{
    trend* t = bound_trend();
    if (t == nullptr)
        return;
    const trend_length old_length = t->length;
    // Same rule as for the period: only a change that newly overflows the flash is refused.
    const bool fitted = check_memory(false);
    t->length = combo_value<trend_length_definition>(ui_->length);
    if (fitted && !check_memory(true)) {
        t->length = old_length;
        fill(*t);
        emitter().notify(*t, 1);
    }
    update_controls();
}

void trend_editor::enable(bool on)
{
    trend* t = bound_trend();
    if (t == nullptr)
        return;
    // Written at once, unlike the channel, scale, store and sample, which wait for store.
    t->enabled = on;
    emitter().notify(*t, 1);
    update_controls();
}

void trend_editor::change_channel()
{
    // The channel is not written here; only the dependent controls are updated.
    update_controls();
}

void trend_editor::on_id_changed(const QString&)
{
    trend* t = bound_trend();
    if (t == nullptr)
        return;
    t->set_caption(to_std_string(ui_->caption->text()));
    emitter().notify(*t, 1);
}

void trend_editor::copy_settings()
{
    const panel* p = trend_panel();
    zelta7* r = root();
    // The chosen channel is resolved against the project root; with no root ch stays null.
    const unit* object = r != nullptr ? treebox_get_signal(*ui_->channel).resolve(r) : nullptr;
    const auto* ch = dynamic_cast<const channel*>(object);
    const scale* range = nullptr;
    if (const auto* ao = dynamic_cast<const analog_output*>(ch))
        range = &ao->scale;
    else if (const auto* ai = dynamic_cast<const analog_input*>(ch))
        range = &ai->scale;
    if (range != nullptr) {
        set_edit_number(ui_->scale_low, rounded(range->low));
        set_edit_number(ui_->scale_hi, rounded(range->high));
    }
    // Every channel kind the trend records has per-panel captions; other units clear the caption.
    const bool captioned = range != nullptr || dynamic_cast<const discrete_input*>(ch) != nullptr
        || dynamic_cast<const discrete_output*>(ch) != nullptr;
    const int i = p != nullptr ? p->index() : -1;
    // The panel's index selects this channel's per-panel settings item; a missing panel or a short
    // list clears the caption.
    if (captioned && i >= 0 && static_cast<std::size_t>(i) < ch->psettings.items.size())
        ui_->caption->set_text(to_qstring(ch->psettings.items[static_cast<std::size_t>(i)].caption));
    else
        ui_->caption->set_text(QString());
}

trend trend_editor::make_trend() const
{
    trend t;
    t.enabled = ui_->enabled->isChecked();
    t.set_caption(to_std_string(ui_->caption->text()));
    t.channel = treebox_get_signal(*ui_->channel);
    // A non-analog channel always gets the scale 0 to 100, whatever the scale fields hold.
    if (is_analog(t.channel)) {
        t.scale.low = static_cast<float>(edit_number(ui_->scale_low));
        t.scale.high = static_cast<float>(edit_number(ui_->scale_hi));
    } else {
        t.scale.low = 0.0f;
        t.scale.high = 100.0f;
    }
    t.period = combo_value<trend_period_definition>(ui_->period);
    t.length = combo_value<trend_length_definition>(ui_->length);
    t.store = combo_value<trend_store_definition>(ui_->store);
    t.sample = combo_value<trend_sample_definition>(ui_->sample);
    return t;
}

void trend_editor::store(unit& u)
{
    trend& t = dynamic_cast<trend&>(u);
    const trend edited = make_trend();
    edited_fields fields;
    // Each field is written only when the page's value differs from the one shown at fill, so a
    // field the user left alone does not overwrite a change made elsewhere.
    fields.take(t.enabled, shown_.enabled, edited.enabled);
    fields.take(t.caption, shown_.caption, edited.caption);
    fields.take(t.channel, shown_.channel, edited.channel);
    take_edited(fields, t.scale, shown_.scale, edited.scale);
    fields.take(t.period, shown_.period, edited.period);
    fields.take(t.length, shown_.length, edited.length);
    fields.take(t.store, shown_.store, edited.store);
    fields.take(t.sample, shown_.sample, edited.sample);
}

unit* trend_editor::copy()
{
    // Built from the page's values, so edits not yet stored are included.
    return new trend(make_trend());
}

bool trend_editor::can_paste(const unit& u)
{
    return dynamic_cast<const trend*>(&u) != nullptr;
}

void trend_editor::paste(const unit& u)
{
    const trend& pasted = dynamic_cast<const trend&>(u);
    trend* t = bound_trend();
    const panel* p = trend_panel();
    if (t == nullptr)
        return;
    if (p != nullptr) {
        const std::size_t at = static_cast<std::size_t>(t->index());
        // The check runs on a trial panel with the pasted trend at this trend's index. It is
        // refused only when the result exceeds 100 % by more than clipboard_trend_tolerance.
        const double memory = trend_memory_after(*p, [&](panel& trial) { trial.trends[at] = pasted; });
        if (100.0 - memory < -clipboard_trend_tolerance) {
            show_trends_memory_exceeded();
            return;
        }
    }
    // The pasted trend is shown first and then read back, so the trend gets the page's normalised
    // values: for example, a length the panel does not allow becomes the first allowed row, and a
    // non-analog scale becomes 0 to 100.
    fill(pasted);
    // Pasting is the user's edit of every field: the page's values replace the trend's.
    const trend edited = make_trend();
    t->enabled = edited.enabled;
    t->caption = edited.caption;
    t->channel = edited.channel;
    t->scale = edited.scale;
    t->period = edited.period;
    t->length = edited.length;
    t->store = edited.store;
    t->sample = edited.sample;
    emitter().notify(*t, 1);
}

QWidget* trend_editor::field_widget(int n)
{
    switch (n) {
    // The numbers match the validator's field numbers for a trend.
    case 0: return ui_->channel;
    case 1: return ui_->length;
    default: return nullptr;
    }
}
