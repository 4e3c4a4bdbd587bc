// The choice of one device to export to USB media: the processor or a panel the module list
// places, the serial number its image goes under, the folder, and the passwords that go with
// the image. The dialog writes nothing and checks neither the folder nor the passwords; the
// caller does both.
#pragma once

#include "gui/dialogs/export_usb_types.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

namespace Ui {
class export_usb_dlg;
}
class QLineEdit;
class module_unit;
class zelta7;

class export_usb_dlg : public QDialog {
    Q_OBJECT
public:
    // current: the processor or a panel of root (null counts as the processor); dir: the
    // folder the directory field starts with. root is kept, not owned.
    export_usb_dlg(QWidget* parent, zelta7* root, module_unit* current, const QString& dir);
    ~export_usb_dlg() override;

    // The processor for row 0, else the panel of the chosen row.
    module_unit* module() const;
    // The serial number and the folder as typed.
    usb_export_dest directory() const;
    // The chosen device's password field (user or admin), present only while the Password box
    // is enabled and checked. A processor has one password: it answers it for both.
    std::optional<password_field> passwords(bool admin) const;

    // The handlers. Not declared as slots: the form's by-name connection would take their
    // "on_" names for its own and complain.
    void on_browse();
    void on_pass_chk_clicked(bool checked);
    void on_ok();
    void on_cancel();
    void on_change_module(int index);

private:
    void update_ctrls();
    int current_row() const;

    std::unique_ptr<Ui::export_usb_dlg> ui_;
    zelta7* root_;
    // Owned by the dialog; set on both fields while the device has 8-character passwords.
    QValidator* digits_;
};

// The password limits of one device on a user and an admin field: its maximum length, and for
// an 8-character device the digits validator (shared, not owned), none for a 16-character one.
// A shorter limit cuts a longer text.
void set_password_limits(QLineEdit& pass, QLineEdit& admin_pass, unsigned length, const QValidator* digits);

// Offers the folders of the file system as completions of a directory field (folders only).
void set_directory_completer(QLineEdit& edit);

// Asks for an existing folder starting at the field's text; a chosen folder replaces the text,
// a cancelled question keeps it.
void browse_directory(QWidget* parent, const QString& caption, QLineEdit& edit);

// Runs the dialog modally (through run_dialog) and reads its choice; empty unless accepted.
std::optional<usb_export_choice> run_export_usb_dlg(QWidget* parent, zelta7* root, module_unit* current,
                                                    const QString& dir);
