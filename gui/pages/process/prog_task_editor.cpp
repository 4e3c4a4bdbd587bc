/*
 * Edits one programmed task: its caption, its cycle flag, and a table of points, each with a
 * duration, a running "through" time and a value. Times are entered as hh:mm:ss through
 * mtime_editor and converted to seconds by parse_task_time. task_point_delegate writes each point
 * into the task directly, turning an edited through time into the point's own duration.
 * prog_task_editor loads the task into the form and tracks the shown caption and cycle flag so
 * that store writes only fields the user changed. It also applies caption and cycle changes
 * immediately and keeps the row count within 2 to max_points.
 */
#include "gui/pages/process/prog_task_editor.h"

#include "ui_prog_task_editor.h"

#include "common/translation.h"
#include "gui/framework/caption_check.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/list_pages.h"
#include "gui/framework/units_toolbar.h"
#include "gui/models/prog_tasks_model.h"
#include "zelta7/process/prog_task.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QRegularExpression>

namespace {

constexpr double value_limit = 99999.0;
constexpr int value_decimals = 5;
enum task_column : int { duration_column = 0, through_column = 1, value_column = 2 };

const QRegularExpression& task_time_rx()
{
    // The function-local static compiles the expression once; parse_task_time and the validator
    // share it.
    static const QRegularExpression rx(task_time_pattern());
    return rx;
}

} // namespace

QString task_time_pattern()
{
    // Two hour digits, then minutes and seconds from 00 to 59, with each part captured for
    // parse_task_time.
    return QStringLiteral("([0-9]{2}):([0-5]{1}[0-9]{1}):([0-5]{1}[0-9]{1})");
}

std::int32_t parse_task_time(const QString& text)
{
    const QRegularExpressionMatch m = task_time_rx().match(text);
    if (!m.hasMatch())
        return 0;
    // Example: "01:02:03" gives 1*3600 + 2*60 + 3 = 3723 seconds.
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
}

QValidator::State mtime_validator::validate(QString& input, int&) const
{
    // Returns only Acceptable or Invalid, never Intermediate, so a keystroke that breaks the
    // pattern, such as a 6 as the first minute digit, is refused.
    return task_time_rx().match(input).hasMatch() ? Acceptable : Invalid;
}

mtime_editor::mtime_editor(QWidget* parent) : QLineEdit(parent)
{
    setInputMask(QStringLiteral("00:00:00;0"));
    setValidator(new mtime_validator(this));
    connect(this, &QLineEdit::textChanged, this, &mtime_editor::on_change);
}

void mtime_editor::on_change(const QString&)
{
    // Every text change counts as an activation; the delegate forwards it to item_activated.
    emit activated(0);
}

// ---- task_point_delegate -----------------------------------------------------------------

QWidget* task_point_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    switch (index.column()) {
    case duration_column:
    case through_column: {
        auto* editor = new mtime_editor(parent);
        connect(editor, &mtime_editor::activated, this, QOverload<int>::of(&delegate::item_activated));
        // Durations and through times share one editor; the difference between them is applied
        // when the value is written back.
        return editor;
    }
    case value_column: {
        auto* box = new QDoubleSpinBox(parent);
        box->setDecimals(value_decimals);
        box->setRange(-value_limit, value_limit);
        return box;
    }
    default: return nullptr;
    }
}

void task_point_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<mtime_editor*>(editor)) {
        // Loading the cell's text must not emit activated as if the user had typed it.
        const QSignalBlocker quiet(edit);
        edit->setText(index.data(Qt::DisplayRole).toString());
    } else if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
        box->setValue(index.data(Qt::DisplayRole).toDouble());
    }
}

void task_point_delegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    // The model parameter is unused: the point is written in the task itself, and only rows that
    // exist in the task are written.
    if (task_ == nullptr || !index.isValid() || static_cast<std::uint32_t>(index.row()) >= task_->count())
        return;
    task_item& p = task_->point(static_cast<std::size_t>(index.row()));
    if (auto* edit = qobject_cast<mtime_editor*>(editor)) {
        std::int32_t t = parse_task_time(edit->displayText());
        if (index.column() == through_column)
            t -= parse_task_time(index.sibling(index.row() - 1, through_column).data(Qt::DisplayRole).toString());
        p.time = t;
    } else if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
        // The value is written only when spin_box_edited reports a change from the shown value.
        if (spin_box_edited(*box, index.data(Qt::DisplayRole).toDouble()))
            p.value = static_cast<float>(box->value());
    }
}

// ---- prog_task_editor --------------------------------------------------------------------

prog_task_editor::prog_task_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::prog_task_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
    toolbar_ = new units_toolbar(this, false, true);
    ui_->values->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    delegate_ = new task_point_delegate(ui_->values);
    ui_->values->setItemDelegate(delegate_);
    // model_changed only repaints the current row.
    connect(delegate_, &delegate::model_changed, this, &prog_task_editor::model_changed);
    connect(ui_->count, QOverload<int>::of(&QSpinBox::valueChanged), this, &prog_task_editor::change_count);
    connect(ui_->is_cycle, &QCheckBox::clicked, this, &prog_task_editor::on_cycle_clicked);
    // Each keystroke in the caption goes through on_id_changed at once, before store runs.
    connect(ui_->caption, &MultiLineEdit::textEdited, this, &prog_task_editor::on_id_changed);
}

prog_task_editor::~prog_task_editor() = default;

prog_task* prog_task_editor::bound_task() const
{
    // Null when the bound unit is missing or is not a task.
    return dynamic_cast<prog_task*>(bound());
}

QList<QWidget*> prog_task_editor::field_widgets() const
{
    // The fields whose shown values decide what store writes. The point table is written by its
    // delegate instead.
    return { ui_->caption, ui_->is_cycle };
}

void prog_task_editor::load(unit& u)
{
    prog_task& t = dynamic_cast<prog_task&>(u);
    ui_->caption->set_text(to_qstring(t.caption_or_default()));
    ui_->is_cycle->setChecked(t.cycle);
    delegate_->set_task(&t);
    set_view_model(ui_->values, new prog_task_model(this, &t));
    update_ctrls();
    // Remembered after the fields are filled, so store sees only changes made after the load.
    shown_.remember(field_widgets());
}

void prog_task_editor::store(unit& u)
{
    prog_task& t = dynamic_cast<prog_task&>(u);
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };
    // The check judges the caption as the task keeps it.
    const std::string caption = blank_control_characters(to_std_string(ui_->caption->text()));
    // The check runs only for an edited caption, and only when the task belongs to a tasks list.
    if (edited(ui_->caption))
        if (const auto* list = dynamic_cast<const prog_tasks_list*>(t.parent()))
            check_caption_unused(*list, t.index(), caption, "prog_task_editor");
    // The lines show as a load cuts the kept caption: a line's trailing blanks are padding.
    if (edited(ui_->caption)) {
        t.set_caption(caption);
        show_kept_text(*ui_->caption, to_qstring(t.caption));
    }
    if (edited(ui_->is_cycle))
        t.cycle = ui_->is_cycle->isChecked();
    // Remembering again makes the next store write only changes made after this one.
    shown_.remember(field_widgets());

    // An open cell editor hands its value to the delegate last.
    commit_open_editor(*ui_->values);
}

unit* prog_task_editor::copy()
{
    prog_task* t = bound_task();
    if (t == nullptr)
        return nullptr;
    // Storing first puts the form's pending changes into the copy.
    store(*t);
    return new prog_task(*t);
}

bool prog_task_editor::can_paste(const unit& u)
{
    return dynamic_cast<const prog_task*>(&u) != nullptr;
}

void prog_task_editor::update_ctrls()
{
    const int rows = ui_->values->model() != nullptr ? ui_->values->model()->rowCount() : 0;
    // Shows the row count and sets the tool bar for it: at least 2 rows and at most
    // prog_task::max_points.
    show_row_count(*ui_->count, *toolbar_, rows, 2, static_cast<int>(prog_task::max_points));
}

void prog_task_editor::change_count(int new_count)
{
    // The controls change only when resize_rows reports that it resized, which may not happen when
    // the count is outside 2 to max_points.
    if (QAbstractItemModel* m = ui_->values->model(); m != nullptr && resize_rows(*m, new_count, 2, static_cast<int>(prog_task::max_points)))
        update_ctrls();
}

void prog_task_editor::insert_unit_clicked()
{
    insert_at_current_row(*ui_->values);
    update_ctrls();
}

void prog_task_editor::remove_unit_clicked()
{
    remove_current_row(*ui_->values);
    update_ctrls();
}

void prog_task_editor::on_cycle_clicked(bool checked)
{
    if (checked) {
        // Checking the box adds a point at the current row; unchecking it selects the last row and
        // removes it.
        insert_unit_clicked();
    } else if (QAbstractItemModel* m = ui_->values->model()) {
        ui_->values->setCurrentIndex(m->index(m->rowCount() - 1, 0));
        remove_unit_clicked();
    }
    if (prog_task* t = bound_task()) {
        // The flag goes into the task at once and is announced. store writes it again only if the
        // box differs from its remembered state.
        t->cycle = ui_->is_cycle->isChecked();
        emitter().notify(*t, 1);
    }
}

void prog_task_editor::model_changed()
{
    // A repaint, not a change of the model's data: the open editor keeps what is being typed.
    const QModelIndex i = ui_->values->currentIndex();
    if (QAbstractItemModel* m = ui_->values->model(); m != nullptr && i.isValid())
        for (int column = 0; column < m->columnCount(); ++column)
            ui_->values->update(m->index(i.row(), column));
}

void prog_task_editor::on_id_changed(const QString&)
{
    prog_task* t = bound_task();
    if (t == nullptr)
        return;
    const std::string caption = blank_control_characters(to_std_string(ui_->caption->text()));
    const auto* list = dynamic_cast<const prog_tasks_list*>(t->parent());
    // A caption that another task in the list already uses is not applied. The text stays in the
    // field, so store can check it again.
    if (list != nullptr && caption_used(*list, t->index(), caption))
        return;
    t->set_caption(caption);
    emitter().notify(*t, 1);
}
