// The "Device settings" dialog: the service operations of one device that are no part of its
// configuration (clock, archives, passwords). Each operation opens its own connection, checks
// the device's identity, works and closes the connection again.
#pragma once

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class device_settings_dlg;
}
class QIntValidator;
class QPushButton;
class module_unit;
class protocol;
class zelta7;

class device_settings_dlg : public QDialog {
    Q_OBJECT
public:
    device_settings_dlg(QWidget* parent, zelta7* root);
    ~device_settings_dlg() override;

    // The processor for index 0 or below, else panel index - 1.
    module_unit* selected_module() const;
    void update_controls();

public:
    // The handlers of the buttons, the selector and the timer. They are not declared as
    // slots: the form's by-name connection would take their "on_" names for its own and
    // complain.
    void on_change_parameters();
    void on_change_module(int index);
    void on_write_current_time();
    void on_write_time();
    void on_read_time();
    void on_timer();
    void on_clear_event_archive();
    void on_clear_stat();
    void on_clear_trends();
    void on_write_pass();
    void on_read_pass();
    void on_write_pass_proc();
    void on_read_pass_proc();
    void on_help();

public:
    // How long a panel takes to store a written password before it answers again; tests
    // shorten it.
    std::uint32_t pass_write_wait_ms = 5000;

private:
    // Opens the chosen device, checks its identity (and, when asked, its panel number), runs
    // op on it and closes it again. False when the panel number refused the device.
    bool run_operation(bool wait_cursor, bool panel_number_check,
                       const std::function<void(protocol&, module_unit&)>& op);
    // The "Clear" question; true unless the user cancelled.
    bool confirm_clear(const char* text);
    void show_password_written();
    void refresh_parameters();

    std::unique_ptr<Ui::device_settings_dlg> ui_;
    zelta7* root_;
    bool time_read_ = false;
    QTimer timer_;
    QIntValidator* pass_validator_ = nullptr;
    QIntValidator* admin_pass_validator_ = nullptr;
};
