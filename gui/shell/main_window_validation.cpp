// Validating the configuration into the "Validator errors" dock, and the ways from a message,
// a debugger point, a reference text or a program symbol to the object they are about.
#include "gui/shell/main_window.h"

#include "gui/framework/gui_helpers.h"

#include "common/validator.h"
#include "gui/dialogs/device_settings_dlg.h"
#include "gui/framework/editor.h"
#include "gui/framework/user_input.h"
#include "gui/models/proxy_model.h"
#include "gui/pages/program/subprogram_editor.h"
#include "gui/pages/program/subprogram_group_editor.h"
#include "gui/shell/prompt.h"
#include "gui/shell/validator_editor.h"
#include "zelta7/channels/channel.h"
#include "zelta7/cnumber.h"
#include "zelta7/debugger/break_point.h"
#include "zelta7/devices/configuration_validation.h"
#include "zelta7/program/name_hash.h"
#include "zelta7/zelta7.h"

#include <QApplication>
#include <QDockWidget>
#include <QTreeView>

#include <stdexcept>
#include <typeinfo>

namespace {

// A reference text from a page or a program: a number too large for the reference ends in
// no reference rather than in an error box.
cnumber reference_of_symbol(const std::string& text)
{
    // Only std::out_of_range is caught here; any other exception thrown by cnumber::parse reaches
    // the caller.
    try {
        return cnumber::parse(text);
    } catch (const std::out_of_range&) {
        return cnumber();
    }
}

// The block of a group subprogram that calls the subprogram; null when no group calls it.
const block* group_call_block_of(const program& prog, const subprogram& s)
{
    // The group is looked up by the name_hash of the subprogram's caption, so subprograms with the
    // same caption lead to the same block.
    return prog.group_member_block(name_hash(s.caption()));
}

} // namespace

void main_window::validate()
{
    // While a device operation runs, the command does nothing; otherwise it validates
    // interactively, so success and warnings are shown in boxes.
    if (device_operation_running())
        return;
    validate(true);
}

bool main_window::validate(bool is_interactive)
{
    idle_scope idle(*this);
    if (!root_)
        return false;
    {
        const busy_cursor cursor;
        // The editor of the current page is committed first so that its values are part of the
        // tree that gets validated.
        commit_editor();
        show_current_editor();
    }
    // The validator is made once and kept; its root is set again on every run because root_ may
    // have been replaced since, and clear() drops the messages of the run before.
    if (!validation_)
        validation_ = std::make_unique<validator>(root_.get());
    validation_->root = root_.get();
    validation_->clear();
    {
        const busy_cursor cursor;
        root_->validate(*validation_);
    }

    const QString title = tr("Validation");
    if (validation_->empty()) {
        // The dock's table would otherwise go on showing rows of the emptied store.
        if (validator_view_->store() == validation_.get())
            validator_view_->update_model();
        // Without the interactive flag a configuration with no messages returns true with no box
        // at all.
        if (is_interactive)
            inform(this, title, tr("Validation success"));
        return true;
    }

    validation_->unique();
    // The objects of the messages are kept so that on_validator_select and validation() can later
    // tell which of them have gone from the tree.
    validation_objects_.keep(validation_->messages);
    validator_dock_->show();
    validator_view_->set_validator(validation_.get());

    const std::size_t errors = validation_->error_count();
    const std::size_t warnings = validation_->warning_count();
    const QString text = tr("There is %1 errors and %2 warnings").arg(errors).arg(warnings);
    const Qt::WindowFlags fixed = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
    const QString cancel = tr("Cancel");
    const QString go_on = tr("Continue");

    // With errors the result is always false, whichever button is pressed: interactively the box
    // has only Cancel; otherwise Continue is shown but disabled (index 0) and Cancel (index 1) is
    // both default and escape.
    if (errors > 0) {
        prompt_box box;
        box.icon = QMessageBox::Information;
        box.title = title;
        box.text = text;
        box.flags = fixed;
        if (is_interactive) {
            box.buttons << cancel;
            box.default_button = 0;
            box.escape_button = 0;
        } else {
            box.buttons << go_on << cancel;
            box.disabled_buttons << 0;
            box.default_button = 1;
            box.escape_button = 1;
        }
        prompt::current().message(nullptr, box);
        return false;
    }
    // Warnings alone: interactively an information box and true; otherwise a question whose result
    // is true only for Continue (index 0), while Cancel (1) or closing the box (-1) gives false.
    if (warnings > 0) {
        if (is_interactive) {
            inform(this, title, text);
            return true;
        }
        prompt_box box;
        box.icon = QMessageBox::Question;
        box.title = title;
        box.text = text;
        box.flags = fixed;
        box.buttons << go_on << cancel;
        box.default_button = 0;
        box.escape_button = 1;
        return prompt::current().message(nullptr, box) == 0;
    }
    // Reached when messages remain but none of them counts as an error or a warning.
    return true;
}

void main_window::on_validator_select()
{
    // A message whose object went since the validation is no longer in the dock; the row
    // clicked may have been such a one.
    if (validator_view_->store() == validation_.get() && validation_) {
        // refresh compares the kept objects with the tree; only a removal rebuilds the table and
        // returns, because the selected row may no longer exist.
        const kept_objects::change change = validation_objects_.refresh(validation_->messages);
        if (change == kept_objects::change::removed) {
            validator_view_->update_model();
            update_actions();
            return;
        }
    }
    const validator_message& m = validator_view_->current_message();
    // Rows without an object, or no configuration loaded, select nothing.
    if (!m.object || !root_)
        return;
    // The message may outlive a change of the tree below; it is copied before the tree moves,
    // and its object is asked for again afterwards: leaving the page stores it, which may
    // change the configuration.
    validator_message message = m;
    const unit_ref object(message.object);
    const unit_ref before(current_unit());
    const std::type_info* page_class = nullptr;

    // The page is chosen by where the object is found: a unit of the project tree opens a page of
    // its own class; a subprogram outside the tree but called by a group opens the block page of
    // the calling block; any other object leaves page_class null and no field is focused.
    if (project_proxy_) {
        const QModelIndex row = project_proxy_->index_of(message.object);
        if (row.isValid()) {
            page_class = &typeid(*message.object);
            // Setting the current index switches the page, and leaving a page stores it.
            project_tree_->setCurrentIndex(row);
        } else if (const auto* s = dynamic_cast<const subprogram*>(message.object)) {
            if (const block* call = group_call_block_of(root_->prog, *s)) {
                const QModelIndex call_row = project_proxy_->index_of(call);
                if (call_row.isValid()) {
                    page_class = &typeid(block);
                    project_tree_->setCurrentIndex(call_row);
                }
            }
        }
    }
    // Asked for again after the switch; it is null if the object went while the page was stored,
    // and then no field is focused.
    message.object = object.get();
    if (page_class && message.object) {
        if (view_editor* page = page_for(*page_class))
            page->focus_field(message);
    }
    // History records the unit shown before the jump, with no source text.
    remember_in_history(before.get(), QString());
    update_actions();
}

void main_window::navigate(const break_point& bp)
{
    idle_scope idle(*this);
    if (bp.type != break_point::at_block || !root_)
        return;
    program& prog = root_->prog;
    unit* target = nullptr;
    // A valid subprogram index leads to that subprogram, or to its group's calling block when a
    // group calls it; no index but a hash leads to the generated program; an index out of range,
    // or neither set, leads nowhere.
    if (bp.snum != break_point::none && bp.snum < prog.size()) {
        subprogram& s = prog.at(bp.snum);
        const block* call = group_call_block_of(prog, s);
        target = call ? const_cast<block*>(call) : static_cast<unit*>(&s);
    } else if (bp.snum == break_point::none && bp.hash != break_point::none) {
        target = &prog.generated();
    }
    if (!target || !project_proxy_)
        return;
    const QModelIndex row = project_proxy_->index_of(target);
    if (!row.isValid())
        return;
    project_tree_->setCurrentIndex(row);
    // The page is found by the dynamic class of the target, so a block target and a subprogram
    // target reach different editors.
    if (view_editor* page = page_for(typeid(*target)))
        subprogram_go_to_symbol(*page, bp);
}

void main_window::navigate(const QString& text)
{
    idle_scope idle(*this);
    if (root_) {
        const cnumber ref = reference_of_symbol(text.toStdString());
        // Channels are searched first; a regulator is tried only when no channel matches, the
        // reference's group is the regulator code and its index lies within regs.
        unit* target = root_->chans.find_channel(ref);
        if (!target && ref.group == cnumber::regulator_code && ref.index < root_->regs.size())
            target = &root_->regs.at(ref.index);
        if (target && project_proxy_) {
            const QModelIndex row = project_proxy_->index_of(target);
            if (row.isValid()) {
                // The unit shown before the jump becomes the back target, and only when the jump
                // actually happens.
                back_target_ = unit_ref(current_unit());
                project_tree_->setCurrentIndex(row);
            }
        }
    }
    // Actions are updated even when nothing was found or no configuration is loaded.
    update_actions();
}

void main_window::on_go_to(const unit& src, const std::string& sym, const std::string& body)
{
    if (!root_)
        return;
    program& prog = root_->prog;
    // The symbol is resolved in turn as a program identifier, then as a parsed reference, then,
    // when neither resolves to a unit, through a public name record whose caption hash names a
    // subprogram.
    cnumber ref = prog.find_prog_id(false, sym);
    if (!ref.is_valid())
        ref = reference_of_symbol(sym);

    const unit* target = ref.is_valid() ? ref.resolve(static_cast<const zelta7*>(root_.get())) : nullptr;
    if (!target) {
        check_public_declarations(prog);
        if (const name_hash_record* record = prog.find_name_record(sym, std::string()))
            target = prog.find_subprogram_by_hash(record->cap_hash);
    }
    if (!target) {
        update_actions();
        return;
    }
    // Going there stores the page being left, which may change the tree; the source is
    // asked for again afterwards.
    const unit_ref source(&src);
    const QString source_text = QString::fromStdString(body);
    on_navigate(*target, sym, true);
    // History records the source unit with the body text, using the source asked for again after
    // on_navigate.
    remember_in_history(source.get(), source_text);
    update_actions();
}

validator* main_window::validation()
{
    // Any change of the kept objects, not only a removal, rebuilds the dock's table, but only
    // while the dock shows this validator.
    if (validation_ && validation_objects_.refresh(validation_->messages) != kept_objects::change::none
        && validator_view_->store() == validation_.get())
        validator_view_->update_model();
    return validation_.get();
}

validator* main_window::verification()
{
    // Unlike validation(), the verification's kept objects are refreshed but no table is rebuilt
    // here.
    if (verification_)
        verification_objects_.refresh(verification_->messages);
    return verification_.get();
}

void main_window::settings()
{
    // Like validate(), nothing happens while a device operation runs; otherwise the settings
    // dialog runs inside an idle scope and a device operation scope that last until it closes.
    if (device_operation_running())
        return;
    idle_scope idle(*this);
    device_operation_scope busy(*this);
    run_device_settings();
}

void main_window::subprogram_go_to_symbol(view_editor& page, const break_point& bp)
{
    // Pages that are neither a subprogram editor nor a group editor ignore the break point; a
    // group editor hands it to its inner page.
    if (auto* sub = dynamic_cast<subprogram_editor*>(&page))
        sub->go_to_symbol(bp);
    else if (auto* group = dynamic_cast<subprogram_group_editor*>(&page))
        group->page.go_to_symbol(bp);
}

void main_window::run_device_settings()
{
    device_settings_dlg dlg(this, root_.get());
    run_dialog(dlg);
}
