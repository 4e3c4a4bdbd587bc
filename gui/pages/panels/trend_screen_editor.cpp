/*
 * Edits a trend screen: a caption, sliders for vertical shift, vertical scale and period, and a
 * table of slots whose trend, line colour and text colour cells are edited through
 * trend_screen_delegate. The slot model edits the bound screen directly, and each change notifies
 * and re-checks the period. The caption is written on every edit, while the slider values reach
 * the screen only through store, which compares them with the shown_ snapshot taken at fill. The
 * period is kept no faster than the slowest trend used in any slot, and shift plus scale is kept
 * at 100 at most.
 */
#include "gui/pages/panels/trend_screen_editor.h"

#include "ui_trend_screen_editor.h"

#include "common/text_encoding.h"
#include "common/translation.h"
#include "common/validator.h"
#include "gui/framework/color_combo.h"
#include "gui/framework/combo_helpers.h"
#include "gui/framework/edited_fields.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/panel_line.h"
#include "gui/models/trend_screens_model.h"
#include "gui/models/trends_model.h"
#include "zelta7/devices/device_codes.h"
#include "zelta7/panels/panel.h"
#include "zelta7/panels/rig_list.h"
#include "zelta7/panels/trend.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <vector>

namespace {

enum slot_column { trend_column = 0, colour_column = 1, text_colour_column = 2 };

// The sum of the vertical shift and scale the sliders keep to.
constexpr int most_shift_and_scale = 100;
// The panel shows this many characters of a trend screen's caption.
constexpr int caption_length = 19;

double seconds_of(const trend_period& p)
{
    return p.definition().seconds;
}

// The time span text of a span in minutes: "1h 40m", "5h", "50m".
QString span_text(std::uint32_t minutes)
{
    const std::uint32_t h = minutes / 60;
    const std::uint32_t r = minutes % 60;
    if (h != 0 && r != 0)
        return to_qstring(tr_utf8("trend_screen_editor", "%1h %2m")).arg(h).arg(r);
    if (r == 0)
        return to_qstring(tr_utf8("trend_screen_editor", "%1h")).arg(h);
    return to_qstring(tr_utf8("trend_screen_editor", "%1m")).arg(r);
}

const trend_list* trends_of(const trend_screen* s)
{
    const panel* p = s != nullptr ? find_parent_panel(*s) : nullptr;
    return p != nullptr ? &p->trends : nullptr;
}

} // namespace

// ---- trend_screen_delegate -------------------------------------------------------------------

QWidget* trend_screen_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    QComboBox* editor = nullptr;
    switch (index.column()) {
    case trend_column: {
        const auto* slot_model = qobject_cast<const trend_screen_model*>(index.model());
        // The trend combo lists the trends of the panel that holds the edited screen.
        const trend_list* list = trends_of(slot_model != nullptr ? slot_model->screen() : nullptr);
        editor = new QComboBox(parent);
        editor->setModel(new trend_list_model(editor, const_cast<trend_list*>(list)));
        break;
    }
    case colour_column: {
        auto* box = new QwwColorComboBox(parent);
        // The standard 565 palette is offered, and the colour dialog allows any other colour.
        box->setColorDialogEnabled(true);
        for (std::uint16_t c : color565_standard_palette)
            box->addColor(color565_to_qcolor(c), QString());
        editor = box;
        break;
    }
    case text_colour_column:
        editor = new QComboBox(parent);
        fill_combo<tr_scr_txt_color_definition>(editor);
        break;
    default:
        return nullptr;
    }
    // Each combo's user choice is passed to delegate::item_activated.
    connect(editor, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&delegate::item_activated));
    return editor;
}

void trend_screen_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Qt::UserRole holds the raw value: a combo index for the trend and text colour cells, and a
    // 565 colour for the colour cell.
    const QVariant raw = index.data(Qt::UserRole);
    switch (index.column()) {
    case trend_column:
    case text_colour_column:
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(raw.toInt() < combo->count() ? raw.toInt() : -1);
        break;
    case colour_column:
        if (auto* box = qobject_cast<QwwColorComboBox*>(editor))
            box->setCurrentColor(color565_to_qcolor(static_cast<std::uint16_t>(raw.toUInt())));
        break;
    default:
        break;
    }
}

void trend_screen_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    switch (index.column()) {
    case trend_column:
    case text_colour_column:
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentIndex(), Qt::EditRole);
        break;
    case colour_column:
        if (auto* box = qobject_cast<QwwColorComboBox*>(editor)) {
            const QColor c = box->currentColor();
            // An invalid colour is not written.
            if (c.isValid())
                model->setData(index, static_cast<unsigned>(color565_load(color565_from_qcolor(c))), Qt::EditRole);
        }
        break;
    default:
        break;
    }
}

void trend_screen_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    switch (index.column()) {
    case trend_column:
    case text_colour_column:
        delegate::paint(painter, option, index);
        break;
    case colour_column: {
        // A square of swatch_side is centred in the cell and filled with the slot's colour.
        QRect square(0, 0, swatch_side, swatch_side);
        square.moveCenter(option.rect.center());
        painter->fillRect(square, color565_to_qcolor(static_cast<std::uint16_t>(index.data(Qt::UserRole).toUInt())));
        break;
    }
    default:
        break;
    }
}

// ---- trend_screen_editor ---------------------------------------------------------------------

trend_screen_editor::trend_screen_editor(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::trend_screen_editor>())
{
    ui_->setupUi(this);
    ui_->caption->setMaxLength(caption_length);
    keep_panel_line(*ui_->caption);
    // The form's label texts are kept as templates before update_labels overwrites them; their %1
    // is filled with each slider's value.
    shift_template_ = ui_->vertical_shift_label->text();
    scale_template_ = ui_->vertical_scale_label->text();
    period_template_ = ui_->period_label->text();
    // Each slider may reach max_vertical_scale; update_labels keeps their sum within
    // most_shift_and_scale.
    ui_->vertical_shift->setRange(0, static_cast<int>(trend_screen::max_vertical_scale));
    ui_->vertical_scale->setRange(0, static_cast<int>(trend_screen::max_vertical_scale));
    // The period slider's value is used directly as a period value.
    ui_->period->setRange(0, static_cast<int>(trend_period::definitions().size()) - 1);
    ui_->trends->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    delegate_ = new trend_screen_delegate(this);
    ui_->trends->setItemDelegate(delegate_);

    connect(delegate_, &delegate::model_changed, this, &trend_screen_editor::model_changed);
    // actionTriggered fires before the value changes, so update_labels reads sliderPosition to
    // clamp the new position.
    connect(ui_->vertical_shift, &QSlider::actionTriggered, this, &trend_screen_editor::slider_changed);
    connect(ui_->vertical_scale, &QSlider::actionTriggered, this, &trend_screen_editor::slider_changed);
    // valueChanged also fires on setValue, so the bump in slider_changed re-enters it once; on
    // that second pass chosen equals slowest and nothing more changes.
    connect(ui_->period, &QSlider::valueChanged, this, &trend_screen_editor::slider_changed);
    connect(ui_->set_default_colors, &QPushButton::clicked, this, &trend_screen_editor::on_set_default_colors);
    connect(ui_->caption, &QLineEdit::textEdited, this, &trend_screen_editor::on_id_changed);
}

trend_screen_editor::~trend_screen_editor() = default;

trend_screen* trend_screen_editor::bound_screen() const
{
    return dynamic_cast<trend_screen*>(bound());
}

void trend_screen_editor::load(unit& u)
{
    fill(dynamic_cast<trend_screen&>(u));
}

void trend_screen_editor::fill(const trend_screen& s)
{
    ui_->caption->setText(to_qstring(s.caption));
    // Stored values above 100 are shown as 100.
    ui_->vertical_shift->setValue(static_cast<int>(std::min<std::uint32_t>(s.vertical_shift, most_shift_and_scale)));
    ui_->vertical_scale->setValue(static_cast<int>(std::min<std::uint32_t>(s.vertical_scale, most_shift_and_scale)));
    const trend_period slowest = slowest_period();
    // The slower of the stored period and the slowest period used by the slots.
    const trend_period shown = seconds_of(slowest) > seconds_of(s.period) ? slowest : s.period;
    ui_->period->setValue(static_cast<int>(shown.value()));
    if (trend_screen* bound = bound_screen())
        set_view_model(ui_->trends, new trend_screen_model(this, bound));
    // With no sender, the sliders are not clamped; only the labels are updated.
    update_labels(nullptr);
    // Taken after the sliders are set, so store treats only the user's later moves as edits.
    shown_ = make_screen();
}

trend_period trend_screen_editor::slowest_period() const
{
    const trend_screen* s = bound_screen();
    const trend_list* list = trends_of(s);
    std::vector<trend_period> periods;
    if (list != nullptr)
        for (const tr_scr_element& slot : s->items)
            if (slot.num != 0 && slot.num <= trend_list::capacity)
                periods.push_back((*list)[slot.num - 1].period);
    // Sorted longest period first, so front() is the slowest.
    std::stable_sort(periods.begin(), periods.end(),
                     [](const trend_period& a, const trend_period& b) { return seconds_of(a) > seconds_of(b); });
    // With no panel or no used slot, the first period definition is returned.
    return periods.empty() ? trend_period(trend_period::definitions().front().value) : periods.front();
}

void trend_screen_editor::slider_changed(int)
{
    const trend_period chosen(static_cast<trend_period::value_type>(ui_->period->value()));
    const trend_period slowest = slowest_period();
    // A period faster than the slowest used trend is raised to it.
    if (seconds_of(chosen) < seconds_of(slowest))
        ui_->period->setValue(static_cast<int>(slowest.value()));
    update_labels(qobject_cast<const QSlider*>(sender()));
}

void trend_screen_editor::update_labels(const QSlider* sender)
{
    QSlider* shift = ui_->vertical_shift;
    QSlider* scale = ui_->vertical_scale;
    // Only the slider that moved is pulled back. For example, with the scale at 70 and the shift
    // dragged to 45, the sum is 115, so the shift is set to 30. A move of the period slider, or no
    // sender, clamps nothing.
    if (shift->sliderPosition() + scale->sliderPosition() > most_shift_and_scale) {
        if (sender == shift)
            shift->setSliderPosition(most_shift_and_scale - scale->sliderPosition());
        else if (sender == scale)
            scale->setSliderPosition(most_shift_and_scale - shift->sliderPosition());
    }
    ui_->vertical_shift_label->setText(shift_template_.arg(shift->sliderPosition()));
    ui_->vertical_scale_label->setText(scale_template_.arg(scale->sliderPosition()));

    const trend_period period(static_cast<trend_period::value_type>(ui_->period->value()));
    const trend_screen* s = bound_screen();
    const panel* p = s != nullptr ? find_parent_panel(*s) : nullptr;
    const auto& span = tagged_enum<trend_period_length_definition>::find(period.value());
    // A 1601 panel has its own history length for each period.
    const bool type_1601 = p != nullptr && p->ver.modif.value() == device_code::panel_1601;
    ui_->period_label->setText(to_qstring(tr_utf8("trend_screen_editor", "%1 (Length = %2)"))
                                   .arg(period_template_.arg(to_qstring(period.caption())),
                                        span_text(type_1601 ? span.minutes_1601 : span.minutes)));
    // The rights text needs both the panel and the screen's index.
    if (p != nullptr && s != nullptr)
        ui_->rigs->setText(to_qstring(rig_list::rights_text(p->ver.modpo, *p, rig_area_trends, s->index())));
}

void trend_screen_editor::model_changed()
{
    if (trend_screen* s = bound_screen())
        emitter().notify(*s, 1);
    // A slot's trend may have changed, so the period is re-checked against the new slowest trend.
    // The sender here is the delegate, which is not a slider, so no slider is clamped.
    slider_changed(0);
}

void trend_screen_editor::on_set_default_colors(bool)
{
    trend_screen& s = dynamic_cast<trend_screen&>(*bound());
    // A default-constructed screen supplies each slot's default line and text colours; the trends
    // in the slots are kept.
    const trend_screen defaults;
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        s.items[i].color = defaults.items[i].color;
        s.items[i].txt_color = defaults.items[i].txt_color;
    }
    fill(s);
}

void trend_screen_editor::on_id_changed(const QString& text)
{
    trend_screen* s = bound_screen();
    if (s == nullptr)
        return;
    // The caption is written and notified on every edit.
    s->set_caption(to_std_string(text));
    emitter().notify(*s, 1);
}

trend_screen trend_screen_editor::make_screen() const
{
    trend_screen s;
    // The bound screen's slots are carried over, since the page holds no copy of them; the widgets
    // then override the caption, sliders and period.
    if (const trend_screen* bound = bound_screen()) {
        s.caption = bound->caption;
        s.items = bound->items;
        s.vertical_shift = bound->vertical_shift;
        s.vertical_scale = bound->vertical_scale;
        s.period = bound->period;
    }
    s.set_caption(to_std_string(ui_->caption->text()));
    s.vertical_shift = static_cast<std::uint32_t>(ui_->vertical_shift->value());
    s.vertical_scale = static_cast<std::uint32_t>(ui_->vertical_scale->value());
    s.period = trend_period(static_cast<trend_period::value_type>(ui_->period->value()));
    return s;
}

void trend_screen_editor::store(unit& u)
{
    trend_screen& s = dynamic_cast<trend_screen&>(u);
    const trend_screen edited = make_screen();
    edited_fields fields;
    fields.take(s.caption, shown_.caption, edited.caption);
    fields.take(s.vertical_shift, shown_.vertical_shift, edited.vertical_shift);
    fields.take(s.vertical_scale, shown_.vertical_scale, edited.vertical_scale);
    fields.take(s.period, shown_.period, edited.period);
    // The bound screen's slots are already edited in place through the model, so slots are copied
    // only into some other target.
    if (&s != bound())
        s.items = edited.items;
}

bool trend_screen_editor::can_copy()
{
    return bound_screen() != nullptr;
}

unit* trend_screen_editor::copy()
{
    // Includes the bound screen's slots along with the page's values.
    return new trend_screen(make_screen());
}

bool trend_screen_editor::can_paste(const unit& u)
{
    return dynamic_cast<const trend_screen*>(&u) != nullptr;
}

void trend_screen_editor::paste(const unit& u)
{
    const trend_screen& pasted = dynamic_cast<const trend_screen&>(u);
    trend_screen* s = bound_screen();
    if (s == nullptr)
        return;
    s->caption = pasted.caption;
    s->items = pasted.items;
    s->vertical_shift = pasted.vertical_shift;
    s->vertical_scale = pasted.vertical_scale;
    s->period = pasted.period;
    // fill redraws the pasted values and resets shown_, so store does not write them a second
    // time.
    fill(*s);
    emitter().notify(*s, 1);
}

void trend_screen_editor::focus_field(const validator_message& m)
{
    // A message about a slot selects its row; the base then handles the message as well.
    if (m.field >= 0 && m.field < static_cast<int>(trend_screen::slot_count))
        ui_->trends->selectRow(m.field);
    view_editor::focus_field(m);
}
