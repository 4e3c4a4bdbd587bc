/*
 * Implements the list pages declared in the header. process_list_editor builds the table and tool
 * bar in set_up, puts a new model over the list in load, and turns each tool bar click into an
 * insert, a removal or a move, refreshing the tool bar afterwards. For regulators, tables and
 * tasks, remove_current and move_current first get reference and block usage reports from the
 * configuration root and ask the user; only then do they change the model and renumber every
 * reference through a removal or exchange map. referenced_list_editor supplies the captions and
 * model moves these steps need. The valves page replaces both actions with plain model calls.
 */
#include "gui/pages/process/process_list_editors.h"

#include "ui_prog_tasks_editor.h"
#include "ui_regulators_editor.h"
#include "ui_tables_editor.h"
#include "ui_valves_editor.h"

#include "common/translation.h"
#include "gui/framework/confirm_remove.h"
#include "gui/framework/delegate.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/list_pages.h"
#include "gui/framework/units_toolbar.h"
#include "gui/models/links_valves_model.h"
#include "gui/models/prog_tasks_model.h"
#include "gui/models/regulators_model.h"
#include "gui/models/tables_model.h"
#include "gui/pages/process/cyclogram_editor.h"
#include "gui/shell/prompt.h"
#include "zelta7/process/prog_task.h"
#include "zelta7/process/regulator.h"
#include "zelta7/process/regulator_list.h"
#include "zelta7/process/table.h"
#include "zelta7/process/valve.h"
#include "zelta7/schemes/screen_buttons.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QHeaderView>
#include <QMainWindow>
#include <QSpinBox>
#include <QTableView>

#include <algorithm>

namespace {

// The caption of the last moved regulator. It lives at file scope so every regulators page shares
// it; move_current compares it with the element's caption to skip the move question.
std::string last_moved_regulator;
// The same memory for the tables pages. The tasks pages pass null instead, so they never ask
// before a move.
std::string last_moved_table;

// The column of a list's element sizes: a spin box from minimum to 256.
class element_size_delegate : public delegate {
public:
    // minimum is 1 for tables and 2 for tasks.
    element_size_delegate(QObject* parent, int minimum) : delegate(parent), minimum_(minimum) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QSpinBox(parent);
        box->setRange(minimum_, maximum);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QSpinBox*>(editor))
            box->setValue(index.data(Qt::DisplayRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QSpinBox*>(editor))
            model->setData(index, std::clamp(box->value(), minimum_, maximum), Qt::EditRole);
    }

private:
    static constexpr int maximum = 256;
    int minimum_;
};

constexpr int size_column = 1;
// ask returns the index of the chosen button in yes_no_cancel, so 0 means Yes, and any other
// answer, including Cancel, stops the action.
constexpr int yes_button = 0;

QStringList yes_no_cancel()
{
    return { to_qstring(tr_utf8("cyclo", "Yes")), to_qstring(tr_utf8("cyclo", "No")),
        to_qstring(tr_utf8("cyclo", "Cancel")) };
}

// e equals a new element, or a new element given the caption an element without one shows at
// e's place (what the pages store after an insertion).
template <class Element, class SetCaption>
bool equals_new_element(Element& e, SetCaption set_caption)
{
    // A default-constructed element needs no caption comparison.
    if (e == Element())
        return true;
    // The caption is emptied only for a moment, to learn the default text caption_or_default gives
    // an element without its own caption at e's place. It is then put back, so e ends up
    // unchanged.
    const std::string kept = e.caption;
    e.caption.clear();
    const std::string shown = e.caption_or_default();
    e.caption = kept;
    Element fresh;
    set_caption(fresh, shown);
    // Example: after an insertion, inserted() stored the default caption in the new element. Here
    // it is not equal to Element(), but it is equal to a fresh element given that same caption, so
    // it counts as new.
    return e == fresh;
}

// The caption setter for tables and tasks, which have no set_caption and only assign the field.
template <class Element>
void assign_caption(Element& e, const std::string& text)
{
    e.caption = text;
}


} // namespace

void forget_last_moved_captions()
{
    last_moved_regulator.clear();
    last_moved_table.clear();
    // The stage memory is kept elsewhere and is cleared here too, so one call forgets every page
    // kind.
    forget_last_moved_stage();
}

// ---- process_list_editor -----------------------------------------------------------------

process_list_editor::process_list_editor(QWidget* parent, std::optional<process_list> kind, std::string* last_moved)
    : QWidget(parent), kind_(kind), last_moved_(last_moved)
{
    // Gives this page the emitter that tables_editor::inserted uses to announce the changed list.
    make_emitter(this);
}

process_list_editor::~process_list_editor() = default;

void process_list_editor::set_up(QTableView* view, bool refresh_on_click)
{
    view_ = view;
    toolbar_ = new units_toolbar(this, true, true);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // This uses the string-based connection because the main window's on_activate is only named,
    // not typed, here. Without a main window, activating a row does nothing.
    if (QMainWindow* window = main_window_of(this))
        connect(view_, SIGNAL(activated(const QModelIndex&)), window, SLOT(on_activate(const QModelIndex&)));
    if (refresh_on_click)
        connect(view_, &QTableView::clicked, this, &process_list_editor::update_toolbar);
}

unit_model* process_list_editor::model() const
{
    return qobject_cast<unit_model*>(view_->model());
}

void process_list_editor::load(unit& u)
{
    // A new model replaces the old one on every load, so rows, captions and the current row come
    // from u as it is now.
    set_view_model(view_, make_model(u));
    update_toolbar();
}

void process_list_editor::store(unit&)
{
    commit_open_editor(*view_);
}

void process_list_editor::update_toolbar()
{
    const unit_model* m = model();
    // Without a model the tool bar is set as if the list were empty.
    const int rows = m != nullptr ? m->rowCount() : 0;
    enable_list_actions(*toolbar_, rows, limit(), current_row(*view_));
    // The valves page can move from any row, including the first and the last. This replaces the
    // per-row states that enable_list_actions gave the two move actions.
    if (moves_from_any_row()) {
        toolbar_->move_up_action->setEnabled(rows >= 2);
        toolbar_->move_down_action->setEnabled(rows >= 2);
    }
}

void process_list_editor::insert_unit_clicked()
{
    if (unit_model* m = model()) {
        // With no current row (-1), the element is inserted at row 0.
        const int row = std::max(current_row(*view_), 0);
        // inserted() runs only when the model accepted the row, for example not when the list is
        // full. The current row is set in either case.
        if (m->insertRow(row))
            inserted();
        set_current_row(*view_, row);
    }
    update_toolbar();
}

void process_list_editor::remove_unit_clicked()
{
    // Both the base removal and the valves override assume a model, so there is nothing to do
    // without one.
    if (model() != nullptr)
        remove_current();
    update_toolbar();
}

void process_list_editor::move_up_unit_clicked()
{
    if (model() != nullptr)
        move_current(-1);
    update_toolbar();
}

void process_list_editor::move_down_unit_clicked()
{
    if (model() != nullptr)
        move_current(1);
    update_toolbar();
}

void process_list_editor::remove_current()
{
    // Only pages with a list kind get here, because only those lists are named by position.
    if (!kind_)
        return;
    const process_list kind = *kind_;
    unit_model* m = model();
    zelta7* r = root();
    const int row = current_row(*view_);
    if (m == nullptr || r == nullptr || row < 0 || row >= m->rowCount())
        return;
    const auto i = static_cast<std::size_t>(row);

    // Other configuration parts still naming the element block the removal outright: only a Close
    // button is offered.
    const std::string references = reference_usage_report(*r, kind, i);
    if (!references.empty()) {
        ask(this, QMessageBox::Information, to_qstring(tr_utf8("cyclo", "Remove can't possible")),
            to_qstring(references), { to_qstring(tr_utf8("cyclo", "Close")) }, 0, 0);
        return;
    }
    // Program blocks using the element only prompt a question; answering Yes removes the element
    // anyway.
    const std::string blocks = block_usage_report(r->prog, kind, i);
    if (!blocks.empty()
        && ask(this, QMessageBox::Question, to_qstring(tr_utf8("cyclo", "Removing")),
               to_qstring(blocks + "\n" + tr_utf8("cyclo", "Remove element?")), yes_no_cancel(), yes_button, 2)
            != yes_button)
        return;
    // Elements that are still equal to a new one go without the confirm_remove question.
    if (!is_default(i) && !confirm_remove(this, m->unit_at(m->index(row, 0))->display_name()))
        return;

    // The size before the removal: removal_map needs the old count to map each old index to its
    // new one.
    const std::size_t count = static_cast<std::size_t>(m->rowCount());
    if (!m->removeRow(row))
        return;
    set_current_row(*view_, std::max(row - 1, 0));
    // References are renumbered only after the model removed the row, so a refused removal leaves
    // every reference as it was.
    renumber_references(*r, kind, removal_map(count, i));
}

void process_list_editor::move_current(int step)
{
    if (!kind_)
        return;
    const process_list kind = *kind_;
    std::string* last_moved = last_moved_;
    unit_model* m = model();
    zelta7* r = root();
    const int row = current_row(*view_);
    if (m == nullptr || r == nullptr || row < 0 || row >= m->rowCount())
        return;
    const auto i = static_cast<std::size_t>(row);

    // Without a memory (the tasks page), blocks never cause a question before a move.
    if (last_moved != nullptr) {
        const std::string blocks = block_usage_report(r->prog, kind, i);
        // The question is skipped when this element was the last one moved, so moving one element
        // several places in a row asks only once.
        if (!blocks.empty() && caption_of(i) != *last_moved
            && ask(this, QMessageBox::Question, to_qstring(tr_utf8("cyclo", "Moving")),
                   to_qstring(blocks + "\n" + tr_utf8("cyclo", "Move element?")), yes_no_cancel(), yes_button, 2)
                != yes_button)
            return;
    }

    const int count = m->rowCount();
    const int target = row + step;
    // A refused move puts the current row back and leaves both the references and the memory as
    // they were.
    if (!model_move(row, step)) {
        set_current_row(*view_, row);
        return;
    }
    // The clamp keeps the selection inside the list. row is already known to be valid, so count is
    // at least 1.
    set_current_row(*view_, std::clamp(target, 0, count - 1));
    if (last_moved != nullptr)
        *last_moved = caption_of(static_cast<std::size_t>(target));
    // Example: moving row 3 up with count 5 gives target 2, and exchange_map(5, 3, 2) swaps the
    // indices 3 and 2 in every reference.
    renumber_references(*r, kind,
        exchange_map(static_cast<std::size_t>(count), i, static_cast<std::size_t>(target)));
}

// ---- referenced_list_editor --------------------------------------------------------------

template <class Model>
std::string referenced_list_editor<Model>::caption_of(std::size_t row) const
{
    // at throws std::out_of_range for a row outside the list. The callers check the row against
    // the model's row count first.
    return static_cast<Model*>(model())->list().at(row).caption_or_default();
}

template <class Model>
bool referenced_list_editor<Model>::model_move(int row, int step)
{
    auto* m = static_cast<Model*>(model());
    // A negative step moves up and any other step moves down; the model decides whether the move
    // is possible at the list's edge.
    return step < 0 ? m->move_up(row) : m->move_down(row);
}

// The explicit instantiations match the header's extern declarations, so the member definitions
// above are compiled only in this file.
template class referenced_list_editor<regulators_model>;
template class referenced_list_editor<tables_model>;
template class referenced_list_editor<prog_tasks_model>;

// ---- regulators_editor -------------------------------------------------------------------

regulators_editor::regulators_editor(QWidget* parent)
    : referenced_list_editor(parent, process_list::regulators, &last_moved_regulator),
      ui_(std::make_unique<Ui::regulators_editor>())
{
    ui_->setupUi(this);
    set_up(ui_->regulators, true);
}

regulators_editor::~regulators_editor() = default;

unit_model* regulators_editor::make_model(unit& list)
{
    // dynamic_cast to a reference throws std::bad_cast when load is given something other than a
    // regulator list.
    return new regulators_model(this, &dynamic_cast<regulator_list&>(list));
}

std::size_t regulators_editor::limit() const
{
    return regulators_model::max_regulators;
}

void regulators_editor::inserted()
{
    // Removals and moves find no element by caption, but the names the user saw stay the
    // names of the elements after others joined or left the list.
    regulator_list& list = static_cast<regulators_model*>(model())->list();
    // Each caption_or_default result is stored as the regulator's own caption, which fixes it
    // against later index changes.
    for (std::size_t i = 0; i < list.size(); ++i)
        list.at(i).set_caption(list.at(i).caption_or_default());
}

bool regulators_editor::is_default(std::size_t row) const
{
    return equals_new_element(static_cast<regulators_model*>(model())->list().at(row),
                              [](regulator& r, const std::string& text) { r.set_caption(text); });
}

// ---- tables_editor -----------------------------------------------------------------------

tables_editor::tables_editor(QWidget* parent)
    : referenced_list_editor(parent, process_list::tables, &last_moved_table), ui_(std::make_unique<Ui::tables_editor>())
{
    ui_->setupUi(this);
    set_up(ui_->tables, true);
    // Table sizes start at 1.
    ui_->tables->setItemDelegateForColumn(size_column, new element_size_delegate(this, 1));
}

tables_editor::~tables_editor() = default;

unit_model* tables_editor::make_model(unit& list)
{
    const zelta7* r = root();
    // Without a configuration root, the model gets no processor version.
    return new tables_model(this, &dynamic_cast<table_list&>(list), r != nullptr ? &r->cpu.ver : nullptr);
}

std::size_t tables_editor::limit() const
{
    const auto* m = static_cast<tables_model*>(model());
    // Without a model the limit is 0, so insertion stays disabled.
    return m != nullptr ? static_cast<std::size_t>(m->max_tables()) : 0;
}

void tables_editor::inserted()
{
    table_list& list = static_cast<tables_model*>(model())->list();
    // A service-table watch whose run index differs from the new table count is reset to an empty
    // watch.
    if (zelta7* r = root())
        for (watch& w : r->debug.watches)
            if (w.kind() == watch::kind_service_table && w.run_index != static_cast<std::int32_t>(list.size()))
                w = watch();
    for (std::size_t i = 0; i < list.size(); ++i)
        list.at(i).caption = list.at(i).caption_or_default();
    // Other views learn that the table list changed, its watches included.
    emitter().notify(list, 1);
}

bool tables_editor::is_default(std::size_t row) const
{
    return equals_new_element(static_cast<tables_model*>(model())->list().at(row), assign_caption<table>);
}

// ---- prog_tasks_editor -------------------------------------------------------------------

prog_tasks_editor::prog_tasks_editor(QWidget* parent)
    : referenced_list_editor(parent, process_list::tasks, nullptr), ui_(std::make_unique<Ui::prog_tasks_editor>())
{
    ui_->setupUi(this);
    set_up(ui_->tables, true);
    // Task sizes start at 2, the fewest points prog_task_editor allows.
    ui_->tables->setItemDelegateForColumn(size_column, new element_size_delegate(this, 2));
}

prog_tasks_editor::~prog_tasks_editor() = default;

unit_model* prog_tasks_editor::make_model(unit& list)
{
    return new prog_tasks_model(this, &dynamic_cast<prog_tasks_list&>(list));
}

std::size_t prog_tasks_editor::limit() const
{
    return prog_tasks_model::max_tasks;
}

void prog_tasks_editor::inserted()
{
    prog_tasks_list& list = static_cast<prog_tasks_model*>(model())->list();
    for (std::size_t i = 0; i < list.size(); ++i)
        list.at(i).caption = list.at(i).caption_or_default();
}

bool prog_tasks_editor::is_default(std::size_t row) const
{
    return equals_new_element(static_cast<prog_tasks_model*>(model())->list().at(row), assign_caption<prog_task>);
}

// ---- valves_editor -----------------------------------------------------------------------

valves_editor::valves_editor(QWidget* parent)
    : process_list_editor(parent, std::nullopt, nullptr), ui_(std::make_unique<Ui::valves_editor>())
{
    ui_->setupUi(this);
    // Clicks do not refresh the tool bar here, because the valves page's move states do not depend
    // on the current row.
    set_up(ui_->valves, false);
}

valves_editor::~valves_editor() = default;

unit_model* valves_editor::make_model(unit& list)
{
    return new valves_model(this, &dynamic_cast<valve_list&>(list));
}

std::size_t valves_editor::limit() const
{
    return valve_list::capacity;
}

void valves_editor::remove_current()
{
    // Neither usage reports nor questions apply here: nothing is renumbered after a valve is
    // removed.
    const int row = current_row(*view());
    if (row < 0)
        return;
    model()->removeRow(row);
    set_current_row(*view(), std::max(row - 1, 0));
}

void valves_editor::move_current(int step)
{
    move_current_row(*view(), *static_cast<valves_model*>(model()), step);
}
