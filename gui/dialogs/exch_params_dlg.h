// How the tool reaches one device: RS-485 through a serial port or Ethernet at an IP address,
// optionally with a bus address. Edits a copy of the device's exchange settings; the caller
// takes the copy after the dialog was accepted.
#pragma once

#include "comm/exch_params.h"
#include "zelta7/devices/version.h"

#include <QDialog>

#include <memory>

namespace Ui {
class exch_params_dlg;
}

class exch_params_dlg : public QDialog {
    Q_OBJECT
public:
    // fixed: no Ethernet, no address, nothing saved in the registry.
    exch_params_dlg(QWidget* parent, const exch_params& settings, bool processor, const version& ver,
                    bool fixed);
    ~exch_params_dlg() override;

    // The edited copy.
    const exch_params& params() const { return settings_; }

    // The buttons' handlers. Not declared as slots: the form's by-name connection would take
    // their "on_" names for its own and complain.
    void on_rs485();
    void on_ethernet();
    void on_use_addr();
    void on_ok();
    void on_cancel();

private:
    void load_widgets();
    void update_enabled();
    // False when the address field holds a bad part: the user was told, nothing changed.
    bool store_widgets();

    std::unique_ptr<Ui::exch_params_dlg> ui_;
    exch_params settings_;
    bool processor_;
    version version_;
    bool fixed_;
};
