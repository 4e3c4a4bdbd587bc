// The dialog before every single-device operation: which device (the processor or one panel),
// its exchange parameters, and for a write to the processor the soft restart. It talks to no
// device; the caller runs the operation on what it chose.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class read_write_dlg;
}
class module_unit;
class zelta7;

class read_write_dlg : public QDialog {
    Q_OBJECT
public:
    // mode: 0 "Read", 1 "Write", 2 "Verify", 3 "Read modification", 4 "Create modification",
    // 5 "Verify and debug", 6 "Hot check". current: the device preselected.
    read_write_dlg(QWidget* parent, int mode, zelta7* root, module_unit* current);
    ~read_write_dlg() override;

    // The processor for index 0 or below, else panel index - 1.
    module_unit* selected_module() const;
    // Empty when the soft-restart box is disabled, else its state.
    std::optional<bool> soft_restart() const;
    // The operation number the dialog was opened with.
    int mode() const { return mode_; }

    // The handlers of the buttons and the selector. Not declared as slots: the form's
    // by-name connection would take their "on_" names for its own and complain.
    void on_change_parameters();
    void on_change_module(int index);
    void on_ok();
    void on_debug();
    void on_cancel();

private:
    // The chosen device's exchange parameters into the read-only line.
    void refresh_parameters();

    std::unique_ptr<Ui::read_write_dlg> ui_;
    int mode_;
    zelta7* root_;
};
