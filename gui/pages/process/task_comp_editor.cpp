/*
 * Shows a regulator's task sources in a one-column table whose cells are edited with a tree-box
 * picker of the configuration's analog channels and tasks. set_list wraps the given list in a new
 * task_comp_model bound to root, and the editor relays the model's row insertions, row removals
 * and data changes as its single dataChanged signal. The Add and Delete actions go through the
 * model, appending a row or removing the current one, and then re-enable the controls from the new
 * row count. get_list copies the shown entries into another list.
 */
#include "gui/pages/process/task_comp_editor.h"

#include "ui_task_comp_editor.h"

#include "common/translation.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/tree_box.h"
#include "gui/framework/tree_box_factories.h"
#include "gui/models/task_comp_model.h"
#include "zelta7/channels/analog_input.h"
#include "zelta7/channels/analog_output.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/task_comp.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QHeaderView>
#include <QToolBar>
#include <QVBoxLayout>

#include <boost/format.hpp>

namespace {

// The table shows about ten rows.
constexpr int shown_rows = 10;

const task_comp_model* model_of(const QModelIndex& index)
{
    return qobject_cast<const task_comp_model*>(index.model());
}

} // namespace

// ---- task_comp_delegate ------------------------------------------------------------------

QWidget* task_comp_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const task_comp_model* m = model_of(index);
    // The picker starts from the cell's UserRole text; an index whose model is not a
    // task_comp_model gives the picker no root.
    TreeBox* box = create_task_tree_box(parent, m != nullptr ? m->root() : nullptr, index.data(Qt::UserRole).toString());
    // The three regexes become alternatives of one pattern, so the box takes a name that fits any
    // one of the three kinds.
    box->set_pattern(to_qstring((boost::format("(%s)|(%s)|(%s)") % analog_input::name_regex()
                                 % analog_output::name_regex() % prog_task::id_pattern())
                                    .str()));
    // Activating an entry in the box goes to delegate's item_activated.
    connect(box, &TreeBox::activated, this, QOverload<>::of(&delegate::item_activated));
    return box;
}

void task_comp_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<TreeBox*>(editor))
        treebox_set_signal(*box, cnumber::parse(to_std_string(index.data(Qt::UserRole).toString())));
}

void task_comp_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The picked signal goes back to the model as text under EditRole.
    if (auto* box = qobject_cast<TreeBox*>(editor))
        model->setData(index, to_qstring(treebox_get_signal(*box).to_text()), Qt::EditRole);
}

// ---- task_comp_editor --------------------------------------------------------------------

task_comp_editor::task_comp_editor(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::task_comp_editor>())
{
    ui_->setupUi(this);
    ui_->items->setItemDelegate(new task_comp_delegate(this));
    ui_->items->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui_->items->setAcceptDrops(true);

    add_ = new QAction(QIcon(QStringLiteral(":/images/add.png")), to_qstring(tr_utf8("task_comp_editor", "Add item")), this);
    delete_ = new QAction(QIcon(QStringLiteral(":/images/delete.png")),
                          to_qstring(tr_utf8("task_comp_editor", "Delete item")), this);
    auto* bar = new QToolBar(this);
    bar->addAction(add_);
    bar->addAction(delete_);
    // The tool bar goes above the table only when the group box has a box layout; with any other
    // layout it is not placed in it.
    if (auto* box = qobject_cast<QBoxLayout*>(ui_->groupBox->layout()))
        box->insertWidget(0, bar);
    connect(add_, &QAction::triggered, this, &task_comp_editor::add_item);
    connect(delete_, &QAction::triggered, this, &task_comp_editor::del_item);

    // The new layout is installed on parent and holds only this editor, which is why parent must
    // not already have a layout.
    auto* outer = new QVBoxLayout(parent);
    outer->addWidget(this);
    setFocusProxy(ui_->items);
}

task_comp_editor::~task_comp_editor() = default;

int task_comp_editor::rows() const
{
    const QAbstractItemModel* m = ui_->items->model();
    // Before set_list there is no model, and the count is 0.
    return m != nullptr ? m->rowCount() : 0;
}

void task_comp_editor::enable(int count, bool usable)
{
    // Delete needs at least one row. Add needs fewer rows than capacity: 24 rows enable it, 25
    // disable it. The table is kept at least ten font lines high.
    delete_->setEnabled(usable && count != 0);
    add_->setEnabled(usable && count < capacity);
    ui_->items->setEnabled(usable);
    ui_->items->setMinimumHeight(shown_rows * ui_->items->fontMetrics().height());
}

void task_comp_editor::set_list(task_comp_list& list)
{
    // root is read here, so it must be set before this call. Each call builds a fresh model that
    // is a child of the editor.
    auto* m = new task_comp_model(this, &list, root);
    set_view_model(ui_->items, m);
    // Remembered so that get_list can copy from the list being edited.
    shown_ = &list;
    connect(m, &QAbstractItemModel::rowsInserted, this, &task_comp_editor::row_added);
    connect(m, &QAbstractItemModel::rowsRemoved, this, &task_comp_editor::row_removed);
    connect(m, &QAbstractItemModel::dataChanged, this, &task_comp_editor::data_changed);
    // The controls start usable, with the list's own size.
    enable(static_cast<int>(list.size()), true);
}

void task_comp_editor::update_controls(int count, bool blocked, bool allowed)
{
    // Blocked wins over allowed: blocked=true disables everything even when allowed is true.
    enable(count, allowed && !blocked);
}

void task_comp_editor::get_list(task_comp_list& list) const
{
    // Copying a list into itself would clear it before reading it, so a list that is the shown one
    // is left as it is.
    if (shown_ == nullptr || shown_ == &list)
        return;
    list.clear();
    for (const task_comp_item& item : *shown_)
        list.push_back(item);
}

void task_comp_editor::add_item()
{
    if (QAbstractItemModel* m = ui_->items->model())
        m->insertRow(m->rowCount());
    // After an add or a delete the controls are recomputed as usable, whatever an earlier
    // update_controls passed.
    enable(rows(), true);
}

void task_comp_editor::del_item()
{
    const QModelIndex current = ui_->items->currentIndex();
    // Without a current cell nothing is removed, but the controls are still refreshed.
    if (current.isValid() && current.model() != nullptr)
        ui_->items->model()->removeRow(current.row());
    enable(rows(), true);
}

void task_comp_editor::row_removed(const QModelIndex&, int, int)
{
    emit dataChanged();
}

void task_comp_editor::row_added(const QModelIndex&, int, int)
{
    emit dataChanged();
}

void task_comp_editor::data_changed(const QModelIndex&, const QModelIndex&)
{
    emit dataChanged();
}
