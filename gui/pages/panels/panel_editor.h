// The page of one operator panel: its display options, RS-485 address and protocol, Ethernet
// settings, the connection through an Ethernet converter 650, backlight, work shift, the three
// custom buttons, the use of user rights (with the users dialog), the flash size (chosen, or
// read from the panel) and the image library. Which fields show and take input follows the
// panel's device type, its software version and the other fields.
#pragma once

#include "gui/framework/editor.h"
#include "gui/framework/shown_values.h"

#include <QWidget>

#include <array>
#include <memory>

namespace Ui {
class panel_editor;
}
class MultiLineEdit;
struct line_combos;
class QCheckBox;
class panel;

class panel_editor : public QWidget, public view_editor {
    Q_OBJECT
public:
    explicit panel_editor(QWidget* parent = nullptr);
    ~panel_editor() override;

    // u must be a panel (std::bad_cast otherwise).
    void load(unit& u) override;
    // Writes the fields the user changed since load. Every edited address and the MAC are read
    // first: one that is not an address refuses the whole store with a message naming its
    // field, the panel unchanged.
    void store(unit& u) override;
    QWidget* widget() override { return this; }
    // The main window copies the whole panel.
    bool can_copy() override { return true; }
    unit* copy() override { return nullptr; }
    bool can_paste(const unit&) override { return false; }
    void paste(const unit&) override {}

    // The handlers of the fields, buttons and combos. Not declared as slots: the form's
    // by-name connection would take the "on_" names for its own and complain.
    void change_net_type(int);
    void change_con_type(int);
    void enable_button(bool);
    void change_button_mode(int);
    // Tries the chosen size on a scratch copy of the panel; a size under which the trends
    // outgrow the flash is refused with the trend memory box and the combo goes back.
    void on_change_flash_size(int);
    void change_button_tumbler(bool);
    // The users and rights dialog over a copy of the panel's users, taken when accepted.
    void change_rights(bool);
    // Stores the page, checks that the device is exactly the panel's version and takes the
    // flash size the device reports. Device errors leave the slot; the size is then unchanged.
    void on_read_flash_size(bool);
    void on_lib(bool);
    void update_ctrls();

private:
    panel* bound_panel() const;
    line_combos line() const;
    // Whether the page treats the bound panel as a 1601 panel: the type of the module at its
    // bus address, as for every other choice by type on the page.
    bool is_1601() const;
    QList<QWidget*> field_widgets() const;

    std::unique_ptr<Ui::panel_editor> ui_;
    std::array<MultiLineEdit*, 3> button_texts_ {};
    std::array<QCheckBox*, 3> button_enabled_ {};
    std::array<QCheckBox*, 3> button_tumblers_ {};
    shown_values shown_;
    // While load fills the widgets, their signals' slots leave update_ctrls to its end.
    bool loading_ = false;
};
