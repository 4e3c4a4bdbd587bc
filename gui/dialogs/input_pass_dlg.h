// Making sure the user knows the password a device holds before the program writes into it or
// touches its passwords: the stored password is read through the open protocol and, when one
// is set, asked for and compared inside the program (nothing is sent to unlock the device).
#pragma once

#include "gui/dialogs/password_fields.h"

#include <QDialog>

#include <memory>

namespace Ui {
class input_pass_dlg;
}
class module_unit;
class protocol;
class version;

class input_pass_dlg : public QDialog {
    Q_OBJECT
public:
    // ver: the version record whose password length applies (not owned).
    input_pass_dlg(QWidget* parent, const version& ver);
    ~input_pass_dlg() override;

    // The entered field after exec returned 1.
    const password_field& entered() const { return entered_; }

public:
    // The Check button's handler. Not declared as a slot: the form's by-name connection
    // would take its "on_" name for its own and complain.
    void on_check();

private:
    std::unique_ptr<Ui::input_pass_dlg> ui_;
    const version& version_;
    password_field entered_ {};
};

// True when the operation may go on: no password is set, or the user entered the one set.
bool check_device_password(QWidget* parent, protocol& p, module_unit& device);
