// The "Device settings" dialog: the service operations of one device that are no part of its
// configuration (clock, archives, passwords). Each operation opens its own connection, checks
// the device's identity, works and closes the connection again.
#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui {
class device_settings_dlg;
}
class module_unit;
class zelta7;

class device_settings_dlg : public QDialog {
    Q_OBJECT
public:
    device_settings_dlg(QWidget* parent, zelta7* root);
    ~device_settings_dlg() override;

    // The processor for index 0 or below, else panel index - 1.
    module_unit* selected_module() const;
    void update_controls();

public slots:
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

private:
    std::unique_ptr<Ui::device_settings_dlg> ui_;
    zelta7* root_;
    bool time_read_ = false;
    QTimer timer_;
};
