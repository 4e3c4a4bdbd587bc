/*
 * Edits one value table: its caption, its program identifier, its description, the is_cold flag
 * and its rows of values. load fills the widgets, remembers what they show and keeps a copy of the
 * table in loaded_. store first runs the caption and identifier checks, then writes only the
 * fields the user changed. When the values differ from loaded_, it copies them into the hand
 * limits of the analog channels that point at this table. paste takes numbers from clipboard text,
 * or a whole table, and keeps the old loaded_ so the next store still syncs the limits.
 */
#include "gui/pages/process/table_editor.h"

#include "ui_table_editor.h"

#include "common/exception.h"
#include "common/translation.h"
#include "gui/framework/caption_check.h"
#include "gui/framework/panel_line.h"
#include "gui/framework/event_filters.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/list_pages.h"
#include "gui/framework/identifiers.h"
#include "gui/framework/units_toolbar.h"
#include "gui/models/list_edits.h"
#include "gui/models/tables_model.h"
#include "gui/shell/prompt.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/channels/channel_limits.h"
#include "zelta7/channels/channels.h"
#include "zelta7/process/pasted_numbers.h"
#include "zelta7/process/table.h"
#include "zelta7/zelta7.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QMimeData>

#include <cmath>

namespace {

constexpr int max_descr_line = 100;
constexpr double value_limit = 100000.0;
constexpr int value_decimals = 5;

// The key for this table in the program identifiers, built from table_code and the table's index.
// get_prog_id, check_ids, store_id and edit_id all take the same key.
cnumber reference_of(const table& t)
{
    return cnumber(cnumber::table_code, static_cast<std::uint32_t>(t.index()));
}

// The letter handed to the identifier checks comes from the root's cpu.ver.modpo, and is 'A' when
// there is no root.
char letter_of(const zelta7* root)
{
    return root != nullptr ? static_cast<char>(root->cpu.ver.modpo) : 'A';
}

bool same_values(const table& a, const table& b)
{
    if (a.count() != b.count())
        return false;
    for (std::size_t i = 0; i < a.count(); ++i)
        if (!(a.value(i) == b.value(i)) && !(std::isnan(a.value(i)) && std::isnan(b.value(i))))
            return false;
    return true;
}

} // namespace

// Copies cell values into every enabled, editable hand limit of an enabled channel whose tbl_num
// is this table's index plus one. cell_num is one-based. Example: for index 2, a limit with
// tbl_num 3 and cell_num 4 takes t.value(3). A cell_num of 0 or past count() leaves the limit as
// it is.
void sync_table_limits(channels& chans, std::size_t index, const table& t)
{
    const auto sync = [&](auto& ch) {
        if (!ch.enabled)
            return;
        for (limit_param& limit : ch.limits)
            if (limit.enabled && limit.editable && limit.is_hand && limit.tbl_num == index + 1 && limit.cell_num >= 1
                && limit.cell_num <= t.count())
                limit.value = t.value(limit.cell_num - 1);
    };
    // Both analog inputs and analog outputs can carry limits that point at a table.
    chans.analog_inputs().for_each_channel(sync);
    chans.analog_outputs().for_each_channel(sync);
}

// ---- table_value_delegate ----------------------------------------------------------------

QWidget* table_value_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // An invalid index gets no editor.
    if (!index.isValid())
        return nullptr;
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(value_decimals);
    box->setRange(-value_limit, value_limit);
    return box;
}

void table_value_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QDoubleSpinBox*>(editor))
        box->setValue(index.data(Qt::DisplayRole).toDouble());
}

void table_value_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = qobject_cast<QDoubleSpinBox*>(editor);
    if (box == nullptr)
        return;
    // The cell is written only when spin_box_edited reports the box against the value the cell
    // shows.
    if (spin_box_edited(*box, index.data(Qt::DisplayRole).toDouble()))
        model->setData(index, box->value(), Qt::EditRole);
}

// ---- table_editor ------------------------------------------------------------------------

table_editor::table_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::table_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
    toolbar_ = new units_toolbar(this, false, true);
    ui_->values->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui_->values->setItemDelegate(new table_value_delegate(ui_->values));
    // The identifier cannot be typed. A click on it, or on the edit_id button, opens on_edit_id
    // instead.
    ui_->prog_id->setReadOnly(true);
    auto* press = new mouse_press_flt(ui_->prog_id);
    ui_->prog_id->installEventFilter(press);
    connect(press, &mouse_press_flt::clicked, this, &table_editor::on_edit_id);
    connect(ui_->edit_id, &QPushButton::clicked, this, &table_editor::on_edit_id);
    ui_->prog_id_descr->set_max_length(max_descr_line);
    connect(ui_->count, QOverload<int>::of(&QSpinBox::valueChanged), this, &table_editor::change_count);
    // A caption is one line: a pasted tab or line feed is a blank, or the file, which cannot
    // keep a padded text with one, would give back another caption.
    keep_panel_line(*ui_->caption);
    connect(ui_->caption, &QLineEdit::textEdited, this, &table_editor::on_id_changed);
    connect(ui_->prog_id, &QLineEdit::textEdited, this, &table_editor::on_id_changed);
}

table_editor::~table_editor() = default;

table* table_editor::bound_table() const
{
    return dynamic_cast<table*>(bound());
}

QList<QWidget*> table_editor::field_widgets() const
{
    return { ui_->caption, ui_->prog_id_descr, ui_->is_cold };
}

void table_editor::load(unit& u)
{
    // Throws std::bad_cast when u is not a table.
    table& t = dynamic_cast<table&>(u);
    const zelta7* r = root();
    ui_->caption->setText(to_qstring(t.caption_or_default()));
    ui_->prog_id->setText(r != nullptr ? to_qstring(r->prog.get_prog_id(reference_of(t), false).id) : QString());
    ui_->prog_id_descr->set_text(to_qstring(t.descr));
    ui_->is_cold->setChecked(t.is_load);
    set_view_model(ui_->values, new table_model(this, &t));
    // The baseline that store compares values against when it decides whether to sync the limits.
    loaded_ = t;
    update_ctrls();
    // Remembered after the widgets are filled, so edited() later reports only what the user
    // changed.
    shown_.remember(field_widgets());
}

void table_editor::store(unit& u)
{
    table& t = dynamic_cast<table&>(u);
    zelta7* r = root();
    const auto edited = [this](const QWidget* w) { return shown_.edited(w); };

    // An open cell hands its value in first.
    commit_open_editor(*ui_->values);

    // Every check before anything is written.
    const std::string caption = kept_caption(t);
    // The caption is checked only when it was edited, and only against the other tables of the
    // same table_list.
    if (edited(ui_->caption))
        if (const auto* list = dynamic_cast<const table_list*>(t.parent()))
            check_caption_unused(*list, t.index(), caption, "table_editor");
    const cnumber ref = reference_of(t);
    const std::string id = to_std_string(left_trimmed(ui_->prog_id->text()));
    // The identifier is checked only when its left-trimmed text differs from the one stored for
    // this table.
    if (r != nullptr && id != r->prog.get_prog_id(ref, false).id)
        check_ids(r->prog, id, letter_of(r), ref);

    // The caption and the description (as the panels show it) show as kept at once.
    if (edited(ui_->caption)) {
        t.caption = caption;
        show_kept_text(*ui_->caption, to_qstring(t.caption));
    }
    if (edited(ui_->is_cold))
        t.is_load = ui_->is_cold->isChecked();
    // Runs on every store that has a root, and takes the untrimmed text.
    if (r != nullptr)
        store_id(r->prog, ref, ui_->prog_id->text(), letter_of(r));
    if (edited(ui_->prog_id_descr)) {
        t.set_descr(to_std_string(ui_->prog_id_descr->text()));
        show_kept_text(*ui_->prog_id_descr, to_qstring(t.descr));
    }
    // Remembered again, so the next store sees only the edits made after this one.
    shown_.remember(field_widgets());

    // After a sync, loaded_ takes the stored values, so unchanged values do not sync again.
    if (r != nullptr && t.index() >= 0 && !same_values(t, loaded_)) {
        sync_table_limits(r->chans, static_cast<std::size_t>(t.index()), t);
        loaded_ = t;
    }
}

unit* table_editor::copy()
{
    table* t = bound_table();
    if (t == nullptr)
        return nullptr;
    // Stores first, so the copy carries what the widgets still hold.
    store(*t);
    return new table(*t);
}

bool table_editor::can_paste(const unit& u)
{
    return dynamic_cast<const table*>(&u) != nullptr;
}

void table_editor::paste(const unit& u)
{
    table* t = bound_table();
    if (t == nullptr)
        return;
    const QMimeData* data = QApplication::clipboard() != nullptr ? QApplication::clipboard()->mimeData() : nullptr;
    const QModelIndex current = ui_->values->currentIndex();
    // Clipboard text with a current cell pastes numbers; otherwise a table unit that is not this
    // one replaces the whole table.
    if (data != nullptr && data->hasText() && current.isValid()) {
        const QString text = data->text();
        // Empty text pastes nothing, and the table unit is not used either.
        if (text.isEmpty())
            return;
        const pasted_numbers numbers = parse_pasted_numbers(to_std_string(text));
        // A refused token stops the paste before any value is written.
        if (numbers.refused) {
            show_error(this, to_qstring(tr_utf8("table_editor", "Paste")),
                       to_qstring(tr_format("table_editor", "\"%s\" is not a number", *numbers.refused)));
            return;
        }
        // Values fill downward from the current row, and any beyond the last row are dropped.
        // Example: with 5 rows, current row 3 and three numbers, rows 3 and 4 are set and the
        // third number is lost.
        std::size_t row = static_cast<std::size_t>(current.row());
        for (float v : numbers.values) {
            if (row >= t->count())
                break;
            t->set_value(row++, v);
        }
    } else if (const auto* pasted = dynamic_cast<const table*>(&u); pasted != nullptr && pasted != t) {
        *t = *pasted;
    }
    // The pasted values are the user's edit: the bound limits follow them at the next store.
    const table before = loaded_;
    load(*t);
    loaded_ = before;
    emitter().notify(*t, 1);
}

void table_editor::update_ctrls()
{
    const int rows = ui_->values->model() != nullptr ? ui_->values->model()->rowCount() : 0;
    // The row count is kept between 1 and table::max_values.
    show_row_count(*ui_->count, *toolbar_, rows, 1, static_cast<int>(table::max_values));
}

void table_editor::change_count(int new_count)
{
    // The controls are refreshed only when resize_rows reports that it resized.
    if (QAbstractItemModel* m = ui_->values->model(); m != nullptr && resize_rows(*m, new_count, 1, static_cast<int>(table::max_values)))
        update_ctrls();
}

void table_editor::insert_unit_clicked()
{
    insert_at_current_row(*ui_->values);
    update_ctrls();
}

void table_editor::remove_unit_clicked()
{
    remove_current_row(*ui_->values);
    update_ctrls();
}

// The checks judge the caption as it is kept: an empty one is the default caption, as the list
// gives it on opening.
std::string table_editor::kept_caption(const table& t) const
{
    const std::string caption = to_std_string(ui_->caption->text());
    // Example: an empty caption on the table at index 2 is judged as table::default_caption(2).
    return caption.empty() ? table::default_caption(static_cast<std::uint32_t>(t.index())) : caption;
}

void table_editor::on_id_changed(const QString&)
{
    table* t = bound_table();
    if (t == nullptr)
        return;
    const std::string caption = kept_caption(*t);
    const auto* list = dynamic_cast<const table_list*>(t->parent());
    // A caption already used by another table is not written here. The check in store reports it.
    if (list != nullptr && caption_used(*list, t->index(), caption))
        return;
    t->caption = caption;
    emitter().notify(*t, 1);
}

void table_editor::on_edit_id()
{
    table* t = bound_table();
    zelta7* r = root();
    if (t == nullptr || r == nullptr)
        return;
    edit_id(this, r->prog, reference_of(*t), ui_->prog_id, letter_of(r));
    emitter().notify(*t, 1);
}
