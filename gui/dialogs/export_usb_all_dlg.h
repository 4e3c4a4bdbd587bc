// The choice of several devices to export to USB media in one go: the processor and the panels
// the module list holds, each with its serial number and passwords, into one folder. Which rows
// were ticked and where the window stood are remembered per user on every way out.
#pragma once

#include "gui/dialogs/export_usb_types.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ui {
class export_usb_all_dlg;
}
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QValidator;
class zelta7;

class export_usb_all_dlg : public QDialog {
    Q_OBJECT
public:
    // dir: the folder the directory field starts with. root is kept, not owned.
    export_usb_all_dlg(QWidget* parent, zelta7* root, const QString& dir);
    ~export_usb_all_dlg() override;

    // The folder as typed.
    std::u16string directory() const;
    // The ticked devices: the processor first, then the panels in the order of their modules
    // in the module list. A password is present only while its row's Password box is enabled
    // and checked; the processor never has an admin password.
    std::vector<usb_export_target> targets() const;

    // Saves the settings, then closes as rejected; Escape and the window's close button come
    // here too.
    void reject() override;

    // The handlers. Not declared as slots: the form's by-name connection would take their
    // "on_" names for its own and complain.
    void on_browse();
    void on_pass_chk_clicked(bool checked);
    void on_ok();
    void on_cancel();
    void set_proc();
    void set_panel(int index);

private:
    static constexpr std::size_t rows = 8;

    void update_ctrls();
    void write_settings();
    void read_settings();
    // The panel of each row whose panel module (kind panel, address 41 to 48) is in the module
    // list, in the order of those modules; each row once.
    std::vector<std::size_t> present_rows() const;

    std::unique_ptr<Ui::export_usb_all_dlg> ui_;
    zelta7* root_;
    // The form's widgets of each panel row, by panel index; the form owns them.
    std::array<QGroupBox*, rows> panel_groups_ {};
    std::array<QGroupBox*, rows> has_pass_ {};
    std::array<QSpinBox*, rows> serials_ {};
    std::array<QLabel*, rows> pass_lbs_ {};
    std::array<QLineEdit*, rows> passes_ {};
    std::array<QLabel*, rows> admin_pass_lbs_ {};
    std::array<QLineEdit*, rows> admin_passes_ {};
    // Owned by the dialog; set on the fields of the panels with 8-character passwords.
    QValidator* digits_;
};

// Runs the dialog modally (through run_dialog) and reads its choice; empty unless accepted.
std::optional<usb_export_all_choice> run_export_usb_all_dlg(QWidget* parent, zelta7* root, const QString& dir);
