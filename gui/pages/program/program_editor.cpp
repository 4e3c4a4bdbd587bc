/*
 * Edits the list of subprograms of the bound program through a table view backed by program_model,
 * with toolbar buttons that on_sub_clicked enables according to the current row's type and view.
 * Each action changes the bound program, often between the model's begin_reset and end_reset, then
 * calls announce to write back the insert-id box and notify listeners, then on_sub_clicked to
 * refresh the buttons. load builds a new model for each program shown, and store writes the box
 * back. prog_delegate gives column 2 a combo box of subprogram types.
 */
#include "gui/pages/program/program_editor.h"

#include "ui_program_editor.h"

#include "gui/framework/confirm_remove.h"
#include "gui/framework/gui_helpers.h"
#include "gui/framework/list_pages.h"
#include "gui/framework/user_input.h"
#include "gui/models/program_model.h"
#include "gui/pages/program/gen_blocks_dlg.h"
#include "gui/pages/program/program_toolbar.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/shell/prompt.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/text/program_listing.h"
#include "zelta7/text/ref_replacement.h"
#include "zelta7/zelta7.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMainWindow>

#include <stdexcept>

namespace {

// A subprogram nobody has written anything into: removing it loses nothing. The comparison
// alone passes over a text whose blocks were not rebuilt yet, and over a schema's records.
bool equals_empty(const subprogram& s)
{
    return s.compare(nullptr, subprogram(), nullptr) && s.get_text().empty() && s.poses.empty()
        && s.comments.empty();
}

bool is_group_member(const program& p, const subprogram& s)
{
    // A subprogram is a group member when the program finds a group member block for the hash of
    // its caption.
    return p.group_member_block(name_hash(s.caption())) != nullptr;
}

// The identifier of a reference text; empty for a text that names no reference or one
// without identifier.
std::string identifier_of(const program& p, const std::string& text)
{
    try {
        // Both a text the parser rejects with std::out_of_range and a reference without an
        // identifier give an empty string. rewrite_program leaves such pin names unchanged.
        return p.get_prog_id(cnumber::parse(text), false).id;
    } catch (const std::out_of_range&) {
        return std::string();
    }
}

// The standard name of the reference an identifier text names; empty for any other text.
std::string standard_name_of(const program& p, const std::string& text)
{
    const cnumber c = p.find_prog_id(false, text);
    // An empty result tells rewrite_program to leave the pin name as it is.
    return c.is_valid() ? c.to_text() : std::string();
}

} // namespace

// Column 2 holds the subprogram type and gets a combo box delegate. Its model_changed signal runs
// the same announce-and-refresh path as the toolbar actions.
program_editor::program_editor(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::program_editor>())
{
    make_emitter(this);
    ui_->setupUi(this);
    toolbar_ = new program_toolbar(this);
    ui_->subprograms->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* types = new prog_delegate(this);
    connect(types, &delegate::model_changed, this, &program_editor::model_changed);
    ui_->subprograms->setItemDelegateForColumn(2, types);
    // Activation is forwarded to the main window's on_activate only if a main window is found
    // while the page is being built.
    if (QMainWindow* window = main_window_of(this))
        connect(ui_->subprograms, SIGNAL(activated(const QModelIndex&)), window, SLOT(on_activate(const QModelIndex&)));
    connect(ui_->subprograms, &QTableView::clicked, this, &program_editor::on_sub_clicked);
    connect(ui_->generated_blocks, &QPushButton::clicked, this, &program_editor::on_generated_blocks);
    connect(ui_->to_id, &QPushButton::clicked, this, &program_editor::on_toid_clicked);
    connect(ui_->to_chans, &QPushButton::clicked, this, &program_editor::on_tochans_clicked);
}

program_editor::~program_editor() = default;

::program* program_editor::bound_program() const
{
    // Null when no unit is bound or the bound unit is not a program.
    return dynamic_cast<::program*>(bound());
}

program_model* program_editor::model() const
{
    return qobject_cast<program_model*>(ui_->subprograms->model());
}

int program_editor::current_row() const
{
    return ::current_row(*ui_->subprograms);
}

subprogram* program_editor::current_subprogram() const
{
    ::program* p = bound_program();
    const int row = current_row();
    // Row −1 (no selection) or a row past the program's end gives null, so callers can test one
    // pointer.
    if (!p || row < 0 || row >= static_cast<int>(p->size()))
        return nullptr;
    return &p->at(static_cast<std::size_t>(row));
}

void program_editor::make_current(int row)
{
    set_current_row(*ui_->subprograms, row);
}

void program_editor::announce()
{
    ::program* p = bound_program();
    if (!p)
        return;
    const int row = current_row();
    // The window shows the page again when the project tree lost the program in a reset of
    // its rows: that load must find the box and the current row as the user left them.
    p->insert_id = ui_->insert_id->isChecked();
    // The insert-id box is written back before notifying, so listeners read the current value.
    emitter().notify(*p, 1);
    if (program_model* m = model()) {
        // If the view's model is replaced while this signal is handled, the saved row is made
        // current again on the new model.
        emit m->set_curr_index(*p);
        if (model() != m)
            make_current(row);
    }
}

void program_editor::load(unit& u)
{
    auto& p = dynamic_cast<::program&>(u);
    // A new model is made for every load. on_sub_clicked then sets the buttons for the new current
    // row.
    set_view_model(ui_->subprograms, new program_model(this, &p));
    ui_->insert_id->setChecked(p.insert_id);
    on_sub_clicked();
}

void program_editor::store(unit& u)
{
    auto& p = dynamic_cast<::program&>(u);
    p.insert_id = ui_->insert_id->isChecked();
}

void program_editor::on_sub_clicked()
{
    const ::program* p = bound_program();
    const program_model* m = model();
    const int rows = m ? m->rowCount() : 0;
    const int row = current_row();
    const subprogram* s = current_subprogram();
    const bool usual = s && s->type.value() == SUBPROGRAM_USUAL;
    // For example, with 3 rows and row 2 current, move down is off and move up is on. Set group
    // needs a usual subprogram outside every group. Set simple needs a group.
    toolbar_->remove->setEnabled(rows > 0);
    toolbar_->move_up->setEnabled(rows > 1 && row != 0);
    toolbar_->move_down->setEnabled(rows > 1 && row >= 0 && row < rows - 1);
    toolbar_->set_group->setEnabled(rows > 0 && usual && !is_group_member(*p, *s));
    toolbar_->set_simple->setEnabled(rows > 0 && s && s->type.value() == SUBPROGRAM_GROUP);
    toolbar_->set_text->setEnabled(rows > 0 && usual && s->view.value() == SUBPROGRAM_SCHEMA);
    // A text whose blocks were not rebuilt yet has none, and the schema would lose it.
    toolbar_->set_schema->setEnabled(rows > 0 && usual && s->view.value() == SUBPROGRAM_TEXT && s->size() == 0
        && s->get_text().empty());
}

void program_editor::model_changed()
{
    announce();
    on_sub_clicked();
}

void program_editor::on_insert_unit_clicked()
{
    const QModelIndex before = ui_->subprograms->currentIndex();
    if (program_model* m = model()) {
        // A new row is always appended at the end. The selection then returns to the row that was
        // current before, or to row 0.
        m->insertRow(m->rowCount());
        make_current(before.isValid() ? before.row() : 0);
        announce();
    }
    on_sub_clicked();
}

void program_editor::on_remove_unit_clicked()
{
    ::program* p = bound_program();
    program_model* m = model();
    subprogram* s = current_subprogram();
    // Only a subprogram that holds something asks for confirmation. Its names are removed first,
    // then, for a usual subprogram, its group memberships, and then the row. The previous row
    // becomes current.
    if (p && m && s && (equals_empty(*s) || confirm_remove(this, s->display_name()))) {
        const int row = current_row();
        const std::string caption = s->caption();
        p->remove_subprogram_names(caption);
        if (s->type.value() == SUBPROGRAM_USUAL)
            p->remove_from_groups(name_hash(caption));
        m->removeRow(row);
        make_current(row > 0 ? row - 1 : 0);
        // The undo rings must not bring the removed subprogram back.
        if (QMainWindow* window = main_window_of(this))
            for (subprogram_editor* page : window->findChildren<subprogram_editor*>())
                page->clear_histories();
    }
    announce();
    on_sub_clicked();
}

void program_editor::on_generated_blocks()
{
    zelta7* r = root();
    if (!r)
        return;
    gen_blocks_dlg dialog(this, to_qstring(program_listing(*r)));
    run_dialog(dialog);
}

// Builds a copy that keeps the program's other settings, empties its list, and refills it with row
// and target swapped. For example, with 4 rows, row 2 and target 0 give the order 2, 1, 0, 3. It
// is then regrouped inside one model reset. Callers check the program and the model first.
void program_editor::swap_and_arrange(int row, int target)
{
    ::program* p = bound_program();
    program_model* m = model();
    ::program copy(*p);
    while (copy.size() > 0)
        copy.remove(copy.size() - 1);
    for (int i = 0; i < static_cast<int>(p->size()); ++i)
        copy.push_back(p->at(static_cast<std::size_t>(i == row ? target : i == target ? row : i)));
    m->begin_reset();
    *p = copy;
    *p = p->grouped_copy();
    m->end_reset();
}

void program_editor::move_up_unit(int row)
{
    ::program* p = bound_program();
    if (!p || !model())
        return;
    // The scan runs from the end downward, so the first hit is the nearest row above that is not a
    // group member. For example, at row 3 with row 2 in a group and row 1 free, rows 3 and 1 swap.
    // If there is no such row, nothing moves.
    for (int i = static_cast<int>(p->size()) - 1; i >= 0; --i)
        if (i < row && !is_group_member(*p, p->at(static_cast<std::size_t>(i)))) {
            swap_and_arrange(row, i);
            return;
        }
}

void program_editor::move_down_unit(int row)
{
    ::program* p = bound_program();
    if (!p || !model())
        return;
    // Picks the nearest row below that is not a group member.
    for (int i = 0; i < static_cast<int>(p->size()); ++i)
        if (i > row && !is_group_member(*p, p->at(static_cast<std::size_t>(i)))) {
            swap_and_arrange(row, i);
            return;
        }
}

void program_editor::move_current(void (program_editor::*move)(int))
{
    if (const subprogram* s = current_subprogram()) {
        // The caption hash is taken before the move, since the regrouping can reorder rows. The
        // moved subprogram is then found again by that hash and selected.
        const std::uint32_t h = name_hash(s->caption());
        (this->*move)(current_row());
        if (const subprogram* moved = bound_program()->find_subprogram_by_hash(h))
            ui_->subprograms->setCurrentIndex(model()->index_of(moved));
    }
    announce();
    on_sub_clicked();
}

void program_editor::on_move_up_unit_clicked()
{
    move_current(&program_editor::move_up_unit);
}

void program_editor::on_move_down_unit_clicked()
{
    move_current(&program_editor::move_down_unit);
}

void program_editor::on_set_group_clicked()
{
    program_model* m = model();
    if (subprogram* s = current_subprogram(); s && m) {
        const int row = current_row();
        // A group cannot keep text. Only the first answer, "Yes", lets a subprogram with text go
        // on; an empty one is turned into a group without asking.
        if (!s->get_text().empty()
            && ask(this, QMessageBox::Question, tr("Creating group"), tr("Blocks will be lost. Continue?"),
                   { tr("Yes"), tr("No"), tr("Cancel") }) != 0)
            return;
        m->begin_reset();
        // The group starts with no blocks and an empty text, and is marked valid.
        s->clear_blocks();
        s->set_text(std::string(), true, true);
        s->valid = true;
        s->type = subprogram_type(SUBPROGRAM_GROUP);
        m->end_reset();
        make_current(row);
    }
    announce();
    on_sub_clicked();
}

void program_editor::on_reset_group_clicked()
{
    program_model* m = model();
    if (subprogram* s = current_subprogram(); s && m) {
        const int row = current_row();
        m->begin_reset();
        // Turning a group back into a usual subprogram only changes its type, and keeps whatever
        // else it holds.
        s->type = subprogram_type(SUBPROGRAM_USUAL);
        m->end_reset();
        make_current(row);
    }
    announce();
    on_sub_clicked();
}

void program_editor::on_set_text_clicked()
{
    if (subprogram* s = current_subprogram()) {
        const int row = current_row();
        // Without placed blocks the view changes without a question; otherwise only the answer
        // "Yes" changes it.
        if (s->poses.empty()
            || ask(nullptr, QMessageBox::Question, tr("Changing view type"),
                   tr("Graphics blocks will be cleared. Continue?"), { tr("Yes"), tr("No"), tr("Cancel") })
                == 0) {
            s->view = subprogram_view(SUBPROGRAM_TEXT);
            make_current(row);
        }
    }
    announce();
    on_sub_clicked();
}

void program_editor::on_set_schema_clicked()
{
    if (subprogram* s = current_subprogram()) {
        const int row = current_row();
        // Switching to a schema clears the called and dyn flags and the blocks, so the schema
        // starts empty.
        s->view = subprogram_view(SUBPROGRAM_SCHEMA);
        s->called = false;
        s->dyn = false;
        s->clear_blocks();
        make_current(row);
    }
    announce();
    on_sub_clicked();
}

// text rewrites a whole subprogram text and argument rewrites one pin name, returning empty for
// "unchanged". Only texts that differ are set again. The notice is shown only when something
// changed.
void program_editor::rewrite_program(QString (*text)(const ::program&, const QString&),
    std::string (*argument)(const ::program&, const std::string&), const QString& done)
{
    ::program* p = bound_program();
    if (!p)
        return;
    bool changed = false;
    {
        // The busy cursor ends with this block, before announce runs and the notice appears.
        busy_cursor wait;
        for (subprogram& s : *p) {
            const QString old = to_qstring(s.get_text());
            const QString now = text(*p, old);
            if (now != old) {
                s.set_text(to_std_string(now), false, true);
                changed = true;
            }
            for (schema_block& pose : s.poses)
                for (schema_pin& pin : pose.pins)
                    if (const std::string written = argument(*p, pin.name); !written.empty()) {
                        pin.name = written;
                        changed = true;
                    }
        }
    }
    if (changed) {
        announce();
        inform(this, tr("Identicators"), done);
    }
}

void program_editor::on_toid_clicked()
{
    rewrite_program(identifier_text, identifier_of, tr("User id insltalled"));
}

void program_editor::on_tochans_clicked()
{
    rewrite_program(standard_names_text, standard_name_of, tr("Standart id insltalled"));
}

// ---- prog_delegate ------------------------------------------------------------------------

QWidget* prog_delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Only column 2 gets an editor. Each entry stores its type value as item data.
    if (index.column() != 2)
        return nullptr;
    auto* combo = new QComboBox(parent);
    // Choosing an entry is forwarded at once through the delegate's item_activated signal.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, QOverload<int>::of(&delegate::item_activated));
    for (const tagged_enum_row& row : subprogram_type_choices())
        combo->addItem(to_qstring(row.caption), static_cast<int>(row.value));
    return combo;
}

void prog_delegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && index.column() == 2)
        combo->setCurrentIndex(index.data(Qt::UserRole).toInt());
}

void prog_delegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && index.column() == 2)
        model->setData(index, combo->currentIndex(), Qt::EditRole);
}
