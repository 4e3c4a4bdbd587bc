// The subprogram page bound to a group: the member table, its toolbar and the group's checks,
// and the order of the program that keeps every group followed by its members.
#include "gui/pages/program/subprogram_editor.h"

#include "ui_subprogram_editor.h"

#include "common/exception.h"
#include "common/translation.h"
#include "gui/framework/confirm_remove.h"
#include "gui/framework/gui_helpers.h"
#include "gui/models/program_model.h"
#include "gui/pages/program/subprogram_toolbars.h"
#include "gui/shell/prompt.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/program/program.h"
#include "zelta7/program/subprogram.h"
#include "zelta7/text/program_text_writer.h"

#include <QAction>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// A temporary program model tells the main window about a change of the program's structure.
template <class F>
void tell_window(QObject* parent, program& prog, F&& f)
{
    // The model exists only for this call: it is built on the program, handed to f so f can emit
    // its signals or edit rows through it, and deleted as the function returns, so f must not keep
    // a pointer or reference to it.
    const std::unique_ptr<program_model> model = std::make_unique<program_model>(parent, &prog);
    f(*model);
}

} // namespace

// Null whenever the member table holds no group model, as after show_members(nullptr), so every
// caller checks the result before use.
subprogram_group_model* subprogram_editor::group_model() const
{
    return qobject_cast<subprogram_group_model*>(ui_->groups->model());
}

::subprogram* subprogram_editor::current_member() const
{
    subprogram_group_model* model = group_model();
    ::program* prog = bound_program();
    const QModelIndex current = ui_->groups->currentIndex();
    // The row-count test catches a current index left in the view that lies past the model's rows.
    if (!model || !prog || !current.isValid() || current.row() >= model->rowCount())
        return nullptr;
    ::subprogram& group = model->group();
    const block& row = group.at(static_cast<std::size_t>(current.row()));
    std::uint32_t h = 0;
    // A row whose first argument yields no hash, or yields the model's no_hash marker as an empty
    // row does, names no member, so the result is null; otherwise the program is searched by that
    // hash, which may also give null.
    if (!first_arg_hash(row, h) || h == subprogram_group_model::no_hash)
        return nullptr;
    return prog->find_subprogram_by_hash(h);
}

void subprogram_editor::store_group(::subprogram& group)
{
    // Rows count as changed when a toolbar action or drop set rows_edited_, or when the group's
    // blocks differ from the copy taken at load or at the last store; with neither, and the
    // caption field as loaded, there is nothing to store.
    const bool rows_changed
        = rows_edited_ || !std::equal(group.begin(), group.end(), loaded_rows_.begin(), loaded_rows_.end());
    if (!rows_changed && ui_->caption->text() == loaded_field_)
        return;
    ::program* prog = dynamic_cast<::program*>(group.parent());
    // The membership checks run only for a group inside a program, row by row; the first failing
    // row throws, the rows stay unstored, and store puts the old caption back before passing the
    // exception on.
    if (prog) {
        std::set<std::uint32_t> seen;
        const std::uint32_t own = name_hash(group.caption());
        for (std::size_t i = 0; i < group.size(); ++i) {
            const block& row = group.at(i);
            std::uint32_t h = 0;
            const bool has_hash = first_arg_hash(row, h);
            const ::subprogram* member = has_hash ? prog->find_subprogram_by_hash(h) : nullptr;
            // The message counts rows from one, so a third row naming no subprogram reports
            // element 3.
            if (!member)
                THROW_LOGGED(exception(tr_format("program", "Group element %d doestn't exist", static_cast<int>(i + 1))));
            // The set's insert gives false in .second for a hash already seen, so the second row
            // naming the same member throws.
            if (!seen.insert(h).second)
                THROW_LOGGED(exception(tr_utf8("subprogram_editor", "Subprogram duplication in group")));
            // own is the hash of the group's own caption, so a row naming the group itself is
            // refused.
            if (h == own)
                THROW_LOGGED(exception(tr_utf8("subprogram_editor", "Self subprogram in group")));
            if (prog->group_member_block(h, &row))
                THROW_LOGGED(exception(tr_format("program", "%s already used in some group", member->caption())));
        }
    }
    if (rows_changed) {
        // The rows are written out as text, one per line; only when that text differs from the
        // stored one are the rows rebuilt from it, so rows that write the same text leave the
        // blocks as they are.
        const std::string text = subprogram_text(group, "\n");
        if (text != group.get_text()) {
            // The text builds the rows afresh: the member table lets go of the old ones first,
            // and shows the new ones with the same row current.
            const bool shown = group_model() != nullptr;
            const int current = ui_->groups->currentIndex().row();
            show_members(nullptr);
            group.set_text(text, true, true);
            if (shown) {
                show_members(&group);
                if (current >= 0 && current < group_model()->rowCount())
                    ui_->groups->setCurrentIndex(group_model()->index(current, 0));
            }
        }
        // The snapshot now matches the stored rows, so the next store sees no change until they
        // are edited again.
        loaded_rows_.assign(group.begin(), group.end());
        rows_edited_ = false;
    }
    const std::string caption = ui_->caption->text().toStdString();
    // The caption is set only when the field was edited and says something other than the current
    // caption, so an untouched field never overwrites the project's caption.
    if (ui_->caption->text() != loaded_field_ && group.caption() != caption)
        group.set_caption(caption);
}

void subprogram_editor::update_group_toolbar()
{
    subprogram_group_model* model = group_model();
    ::program* prog = bound_program();
    if (!model || !prog)
        return;
    const int n = model->rowCount();
    const QModelIndex current = ui_->groups->currentIndex();
    // No current row becomes the largest unsigned value, so each test below of the form cur < n
    // fails for it.
    const unsigned cur = current.isValid() ? static_cast<unsigned>(current.row()) : 0xFFFFFFFFu;

    bool free_usual = false;
    // Adding a member is offered only while some usual subprogram belongs to no group.
    for (const ::subprogram& s : *prog)
        if (s.type.value() == SUBPROGRAM_USUAL && !prog->group_member_block(name_hash(s.caption())))
            free_usual = true;

    const ::subprogram* member = current_member();
    subprogram_toolbar* bar = sub_toolbar_;
    bar->add_to_group_action->setEnabled(free_usual);
    bar->remove_from_group_action->setEnabled(n > 0);
    // Removing needs a current row inside the table: with three rows, row 2 enables it, row 3 does
    // not.
    bar->remove_action->setEnabled(n > 0 && cur < static_cast<unsigned>(n));
    bar->move_up_action->setEnabled(n > 1 && cur != 0);
    // Moving down needs a row above the last: with three rows, rows 0 and 1 enable it, row 2 does
    // not.
    bar->move_down_action->setEnabled(n > 1 && cur < static_cast<unsigned>(n - 1));
    bar->set_text_action->setEnabled(member && member->view.value() == SUBPROGRAM_SCHEMA);
    // The blocks of a text-view member are rebuilt from its text only when needed, so having
    // none says nothing about its program: only an empty text can take a schema without
    // losing it.
    bar->set_schema_action->setEnabled(member && member->view.value() == SUBPROGRAM_TEXT
                                       && member->get_text().empty());
    bar->add_action->setEnabled(true);
}

void subprogram_editor::announce_program(const unit* current)
{
    ::program* prog = bound_program();
    if (!prog)
        return;
    // Listeners hear of the program's change first; only then, and only for a non-null unit, is
    // the main window's current item moved to it.
    emitter().notify(*prog, 1);
    if (current)
        tell_window(this, *prog, [current](program_model& m) { emit m.set_curr_index(*current); });
}

void subprogram_editor::show_members(::subprogram* group)
{
    // A null group gives the view a null model, which takes the table off any group.
    subprogram_group_model* fresh = nullptr;
    if (group) {
        // The model is parented to the page; its dropped signal reaches on_dropped_sub, which
        // marks the rows as edited.
        fresh = new subprogram_group_model(this, group);
        connect(fresh, &subprogram_group_model::dropped, this, &subprogram_editor::on_dropped_sub);
    }
    set_view_model(ui_->groups, fresh);
}

void subprogram_editor::arrange()
{
    ::subprogram* group = subprogram();
    ::program* prog = bound_program();
    if (!group || !prog)
        return;
    // The table is shown again after the copy only if it was showing before.
    const bool shown = group_model() != nullptr;
    // The caption is copied now because the copy below replaces the subprogram the pointer names.
    const std::string caption = group->caption();
    // The copy below replaces every subprogram, the group too.
    show_members(nullptr);
    // The window's model reset brackets the assignment, begin before and end after, so views let
    // go of indexes into the old subprograms.
    tell_window(this, *prog, [](program_model& m) { emit m.begin_reset_model(); });
    *prog = prog->grouped_copy();
    // The page follows its group to where the copy put it: by its caption's hash, or, for a
    // caption being typed that names no subprogram alone (an empty one), by the caption among
    // the groups. None found leaves the page without a group.
    group = prog->find_subprogram_by_hash(name_hash(caption));
    // A group captioned A found through the hash of A is kept; a hash hit whose caption differs,
    // or no hit, falls back to a search of the groups by caption.
    if (group == nullptr || group->caption() != caption) {
        group = nullptr;
        for (::subprogram& s : *prog)
            if (s.type.value() == SUBPROGRAM_GROUP && s.caption() == caption) {
                group = &s;
                break;
            }
    }
    // Binding null leaves the page unbound when neither search found the group.
    bind(group);
    if (shown && group != nullptr)
        show_members(group);
    tell_window(this, *prog, [](program_model& m) { emit m.end_reset_model(); });
    // Once the reset is over, the window's tree opens the group so its members show.
    if (group != nullptr)
        tell_window(this, *prog, [group](program_model& m) { emit m.expand(*group); });
}

void subprogram_editor::model_changed()
{
    // The flag is set before anything else, so the next store treats the rows as changed and a
    // later load rebuilds them from the group's text.
    rows_edited_ = true;
    ::subprogram* group = subprogram();
    if (!group)
        return;
    // The caption is read before arrange rebinds the page, so the announcement can find the group
    // again by its caption's hash.
    const std::string caption = group->caption();
    arrange();
    update_controls(nullptr);
    ::program* prog = bound_program();
    announce_program(prog ? prog->find_subprogram_by_hash(name_hash(caption)) : nullptr);
}

void subprogram_editor::on_insert_unit_clicked()
{
    rows_edited_ = true;
    ::program* prog = bound_program();
    subprogram_group_model* model = group_model();
    if (!prog || !model)
        return;
    // The window's model adds a row at the program's end; the table's new last row is then given
    // the value size − 1, the index of the program's last subprogram.
    tell_window(this, *prog, [prog](program_model& m) { m.insertRow(static_cast<int>(prog->size())); });
    model->insertRow(model->rowCount());
    model->setData(model->index(model->rowCount() - 1, 0), static_cast<int>(prog->size() - 1), Qt::EditRole);
    // arrange moves the new member to follow its group; as the newest row it is the table's last,
    // which the next line makes current.
    arrange();
    if (subprogram_group_model* now = group_model())
        ui_->groups->setCurrentIndex(now->index(now->rowCount() - 1, 0));
    update_controls(nullptr);
    announce_program(subprogram());
}

void subprogram_editor::on_remove_unit_clicked()
{
    ::program* prog = bound_program();
    subprogram_group_model* model = group_model();
    const QModelIndex current = ui_->groups->currentIndex();
    if (prog && model && current.isValid()) {
        // The row's user-role data is the member's name hash; when no subprogram has it, the row's
        // shown text names the row in the confirmation instead.
        const auto h = current.data(Qt::UserRole).toUInt();
        const ::subprogram* member = prog->find_subprogram_by_hash(h);
        const std::string name = member ? member->display_name() : current.data(Qt::DisplayRole).toString().toStdString();
        if (!confirm_remove(this, name))
            return;
        rows_edited_ = true;
        // The group's own hash is taken before any removal, so the group can be found again if the
        // removal leaves the page without its binding.
        const std::uint32_t own = name_hash(subprogram()->caption());
        // The row always leaves the table; only a row naming a real subprogram also takes that
        // subprogram out of the program.
        model->removeRow(current.row());
        if (member) {
            const int position = member->index();
            // The removal moves the subprograms after the member, the group among them.
            show_members(nullptr);
            tell_window(this, *prog, [position](program_model& m) { m.removeRow(position); });
            // Snapshots of the removed subprogram must not come back through an undo.
            clear_histories();
            // The page follows its group to where the removal moved it: its binding moved
            // with it, whatever its caption being typed says.
            ::subprogram* group = subprogram();
            if (group == nullptr)
                group = prog->find_subprogram_by_hash(own);
            if (group != nullptr) {
                bind(group);
                show_members(group);
            }
        }
    }
    // Controls and listeners are refreshed even when nothing was removed or the user declined.
    update_controls(nullptr);
    announce_program(subprogram());
}

void subprogram_editor::on_insert_ref_clicked()
{
    rows_edited_ = true;
    // An empty row is appended, and arrange then orders the program with it.
    if (subprogram_group_model* model = group_model())
        model->insertRow(model->rowCount());
    arrange();
    update_controls(nullptr);
    announce_program(subprogram());
}

void subprogram_editor::on_remove_ref_clicked()
{
    // Only a row removed changes the group: without a current row the group stays as the
    // project holds it, its text included.
    subprogram_group_model* model = group_model();
    const QModelIndex current = ui_->groups->currentIndex();
    if (model && current.isValid() && model->removeRow(current.row()))
        rows_edited_ = true;
    update_controls(nullptr);
    announce_program(subprogram());
}

namespace {

std::uint32_t row_hash(const subprogram_group_model& model, int row)
{
    std::uint32_t h = subprogram_group_model::no_hash;
    // A row outside the table and a row without a hash both give no_hash.
    if (row >= 0 && row < model.rowCount() && !first_arg_hash(model.group().at(static_cast<std::size_t>(row)), h))
        h = subprogram_group_model::no_hash;
    return h;
}

} // namespace

void subprogram_editor::move_member(bool down)
{
    rows_edited_ = true;
    subprogram_group_model* model = group_model();
    const QModelIndex current = ui_->groups->currentIndex();
    if (!model || !current.isValid())
        return;
    // The hash is read before the move, since the member's row number changes with the move and
    // may change again with arrange.
    const std::uint32_t h = row_hash(*model, current.row());
    if (down)
        model->move_down(current.row());
    else
        model->move_up(current.row());
    arrange();
    // An empty row cannot be found again by hash, so the current row stays where arrange left it.
    if (h == subprogram_group_model::no_hash)
        return;
    // The member stays current where the move and the new order put it.
    if (subprogram_group_model* now = group_model())
        for (int r = 0; r < now->rowCount(); ++r)
            if (row_hash(*now, r) == h) {
                ui_->groups->setCurrentIndex(now->index(r, 0));
                break;
            }
}

void subprogram_editor::on_move_up_ref_clicked()
{
    move_member(false);
    update_controls(nullptr);
    announce_program(subprogram());
}

void subprogram_editor::on_move_down_ref_clicked()
{
    move_member(true);
    // Moving down also stores the group at once and announces no current item; moving up leaves
    // the store for later.
    if (::subprogram* group = subprogram())
        store(*group);
    update_controls(nullptr);
    announce_program(nullptr);
}

void subprogram_editor::on_set_text_clicked()
{
    ::subprogram* member = current_member();
    if (member) {
        bool go_on = true;
        // Only a member with graphics records is asked first; answer 0 is Yes, so No and Cancel
        // both keep the schema view.
        if (!member->poses.empty()) {
            const int answer = ask(this, QMessageBox::Question, tr("Changing view type"),
                                   tr("Graphics blocks will be cleared. Continue?"),
                                   { tr("Yes"), tr("No"), tr("Cancel") });
            go_on = answer == 0;
        }
        if (go_on)
            member->view = subprogram_view(SUBPROGRAM_TEXT);
    }
    // The group is notified whether or not the view changed, so views redraw either way.
    if (::subprogram* group = subprogram())
        emitter().notify(*group, 1);
    update_controls(nullptr);
}

void subprogram_editor::on_set_schema_clicked()
{
    if (::subprogram* member = current_member()) {
        // The switch to a schema also clears called and dyn and drops the member's blocks, so the
        // schema starts with none.
        member->view = subprogram_view(SUBPROGRAM_SCHEMA);
        member->called = false;
        member->dyn = false;
        member->clear_blocks();
    }
    if (::subprogram* group = subprogram())
        emitter().notify(*group, 1);
    update_controls(nullptr);
}

void subprogram_editor::on_dropped_sub()
{
    // A drop onto the member table changed the rows, so they count as edited and are checked on
    // the next store.
    rows_edited_ = true;
    update_controls(nullptr);
    announce_program(nullptr);
}
