// The choices of a debugging start on the emulator: the emulator program, its own settings
// file, the operator panel that runs beside the processor and whether the program starts
// stopped. What "Run" accepts is remembered per user for the next start.
#pragma once

#include "comm/debugger/emulator_settings.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class emul_dlg;
}
class zelta7;

class emul_dlg : public QDialog {
    Q_OBJECT
public:
    // root: whose panels the selector offers; null offers "None" alone.
    emul_dlg(QWidget* parent, const zelta7* root);
    ~emul_dlg() override;

    // What the dialog shows, read by the window after it was accepted.
    QString path() const;
    QString settings_path() const;
    // 0 "None", n the configuration's panel n - 1.
    int panel_index() const;
    bool init_stop() const;
    // The four choices as the emulator start takes them.
    emulator_settings chosen() const;

    // The buttons' handlers. Not declared as slots: the form's by-name connection would take
    // their "on_" names for its own and complain.
    void on_ok();
    void on_cancel();
    void on_sett_browse();
    void on_path_browse();

private:
    void update_run();

    std::unique_ptr<Ui::emul_dlg> ui_;
};
