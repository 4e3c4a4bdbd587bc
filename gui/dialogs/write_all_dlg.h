// The dialog of reading or writing the whole installation: the processor and each present
// panel, ticked one by one, each with its exchange parameters; it refuses two ticked devices on
// one TCP host and remembers the ticks.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class write_all_dlg;
}
class QCheckBox;
class QLineEdit;
class QPushButton;
class module_unit;
class panel;
class zelta7;

class write_all_dlg : public QDialog {
    Q_OBJECT
public:
    // present: the panels the module list places, in module-list order; kept by the caller
    // while the dialog lives.
    write_all_dlg(QWidget* parent, int mode, zelta7* root, const std::vector<panel*>& present);
    ~write_all_dlg() override;

    // The processor first when ticked, then the ticked panels of the caller's list in its order.
    std::vector<module_unit*> checked_panels() const;
    std::optional<bool> soft_restart() const;
    // The operation number the dialog was opened with.
    int mode() const { return mode_; }

    // The buttons' handlers. Not declared as slots: the form's by-name connection would take
    // their "on_" names for its own and complain.
    void on_change_parameters();
    void on_ok();
    void on_cancel();

private:
    // The device of row i: 0 the processor, n the panel at position n - 1.
    module_unit* row_device(int row) const;
    void fill_parameters();
    void save_settings() const;
    void restore_settings();

    std::unique_ptr<Ui::write_all_dlg> ui_;
    int mode_;
    zelta7* root_;
    std::vector<panel*> present_;
    QLineEdit* params_[9] = {};
    QPushButton* buttons_[9] = {};
    QCheckBox* boxes_[9] = {};
};
