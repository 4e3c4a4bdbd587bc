// The page of the module list: the processor, the I/O and link modules and the operator panels
// of one installation in a tree, and the module of the current row in a detail pane (its
// channel groups, its sub-modules, its ports, or the processor's page). Modules and panels are
// added within their address ranges and limits, removed, read from a device or cloned from
// what it reports; a module's address, modification and groups and a panel's version and
// serial number are edited here.
//
// The page edits a working copy of the list, which it writes into the project when it stores,
// after every add and delete, on every group choice and on a panel version change. A change
// that a check refuses or the user declines ends with the page reloaded from the project.
#pragma once

#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"

#include <QMessageBox>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

namespace Ui {
class modules_editor;
}
class QAction;
class QModelIndex;
class QToolBar;
class module;
class module_group_delegate;
class module_list;
class module_model;
class module_unit;
class modules_model;
class panel;
class processor_editor;
class protocol;
class qx310_editor;
class qxc_module_model;

// The widths of the sub-module table's four columns for an available width: the type takes two
// fifths, each group a fifth, the address a fifth and what the fifths leave over.
std::array<int, 4> rvm_column_widths(int available);

class modules_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit modules_editor(QWidget* parent = nullptr);
    ~modules_editor() override;

    // u must be a module_list (std::bad_cast otherwise).
    void load(unit& u) override;
    // Writes the detail pane into the working copy and the working copy into u; the output
    // groups the modules serve then drive their disabled channels. An address the pane cannot
    // read refuses the store with its message, u unchanged.
    void store(unit& u) override;
    // The processor's part of the page lets go of the processor too.
    void unbind() override;
    QWidget* widget() override { return this; }
    bool can_copy() override { return false; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}
    // Row field - 1 of the tree made current; null for fields below 1.
    QWidget* field_widget(int field) override;
    void save_state(QSettings& s) override;
    void restore_state(QSettings& s) override;

    // The module of the working copy at the tree's current row; null without one.
    module* current_module() const;
    // Asks whether the module at the bus address may change its modification: Yes or No.
    static QMessageBox::StandardButton confirm_modif_change(std::uint32_t address);

    // After the tree's address or modification delegate wrote a value: converts the panel and
    // processor objects that follow the change, or refuses it (the page then reloads the
    // project's list), and stores the page.
    void apply_module_change();
    // After a group cell was written.
    void group_committed();
    // Gives the analog inputs of the module's analog input group a kind and calibration that
    // the module's modification allows.
    void adapt_ai_group(const module& m);
    void load_module(module& m);
    // Writes the detail pane into m (a panel's version and serial into the project's panel)
    // and announces m; nothing for null.
    void store_module(module* m);
    void update_ctrls();

    // The handlers of the toolbar, the tree, the processor page and the version combo. Not
    // declared as slots: the form's by-name connection would take the "on_" names for its own
    // and complain.
    void add_input_module();
    void add_output_module();
    void add_link_module();
    void add_panel();
    // Removes the current module after asking; a module whose groups have enabled channels
    // names them in the question.
    void delete_module();
    // Replaces the list with what the device chosen in the device dialog holds.
    void read_modification();
    // Replaces the list with the modules the chosen device reports on its bus, keeping the
    // groups of those configured with the reported modification at the same address.
    void clone_info();
    void tree_item_changed(const QModelIndex& curr, const QModelIndex& prev);
    // Writes the working copy into the project at once.
    void on_del_changed();
    void on_reserve_clicked();
    // A version below 80 is refused for a panel at 80 or above whose screens need 80.
    void on_version_changed(int);

    processor_editor* processor_page() const { return processor_page_; }
    const modules_model& working_copy() const { return *modules_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void add_module(std::uint32_t modification);
    // The project's list into the page again, the working copy's changes dropped.
    void reload();
    module* module_at(const QModelIndex& index) const;
    // The project's panel at a panel module's bus address; null for any other address.
    panel* panel_at(std::uint32_t address) const;
    // Replaces the working copy and makes row 0 current.
    void show_list(const module_list& list);
    // Stores the list read from a device into the project.
    void take_device_list(const module_list& list);
    // The device chosen in the device dialog of the operation; null when it was cancelled.
    module_unit* choose_device(int operation);
    // A protocol to the device, whose version is read, checked and taken.
    std::unique_ptr<protocol> reach_device(module_unit& device);
    void read_column_widths();
    void write_column_widths();

    std::unique_ptr<Ui::modules_editor> ui_;
    modules_model* modules_ = nullptr;
    module_model* groups_ = nullptr;
    qxc_module_model* rvm_ = nullptr;
    module_group_delegate* group_delegate_ = nullptr;
    processor_editor* processor_page_ = nullptr;
    qx310_editor* ports_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QAction* add_input_ = nullptr;
    QAction* add_output_ = nullptr;
    QAction* add_link_ = nullptr;
    QAction* add_panel_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* read_ = nullptr;
    QAction* clone_ = nullptr;
    // The module shown in the detail pane, and its modification and address when shown.
    module* current_ = nullptr;
    std::uint32_t loaded_modif_ = 0;
    std::uint32_t loaded_address_ = 0;
    // The panel module whose type or address the user changed: its next store writes the
    // panel's version and type whatever the version combo shows.
    const module* retyped_ = nullptr;
    // The version and serial as load_module showed them.
    shown_values shown_;
    // While the tree goes back to a row it could not leave.
    bool reverting_ = false;
};
